/*
 * Checks which report each printing action chooses and which text it puts in each slot. Tests
 * store orders, rooms and bills through the fixture, call a filler and compare the pages it
 * returns; nothing is drawn. Many comparisons use the complete slot map, so a slot written by
 * mistake fails just as a missing one does. The cases cover check-in, added rooms, top-ups,
 * check-out and reprints, for orders paid directly and for signed ones, as well as the orders that
 * must be refused.
 */
#include "common/db/db_error.h"
#include "common/db/table.h"
#include "frontdesk/print/template_fillers.h"
#include "frontdesk/print/tests/stay_fixture.h"

#include <gtest/gtest.h>

using namespace TemplateFillers;
using namespace PrintFixture;

namespace {

using Slots = QHash<QString, QString>;

// Builds the slot name from its number: 16 gives "QRLabel16".
QString label(int n) { return QStringLiteral("QRLabel%1").arg(n); }

// Slots of the check-in sheet's room rows, row 1 to 7.
const int kSheetRoom[] = {28, 29, 30, 31, 32, 33, 34};
// The label numbers follow no single formula. From row 2 on, type, price and time are neighbours
// (53, 54, 55, then 56, 57, 58), but row 1 has 23, 24 and 52, so each column needs its own table.
const int kSheetType[] = {23, 53, 56, 59, 62, 65, 68};
const int kSheetPrice[] = {24, 54, 57, 60, 63, 66, 69};
const int kSheetTime[] = {52, 55, 58, 61, 64, 67, 70};

} // namespace

TEST_F(FillerTest, CheckInSheetOfOneDailyRoom)
{
    addOrder("现金");
    addRooms("现金", {{"101", "标准间", "180", "天"}});
    const TemplatePrint print = checkIn(s(), kOrder, kStamp);
    ASSERT_EQ(print.size(), 1u);
    EXPECT_EQ(print[0].report, TemplateReport::CheckInSheet);
    // The two times come from different places: the print time is from the stamp and has seven
    // spaces, the check-in time is from the stored room and has five.
    const Slots expected = {
        {label(16), "30001"},
        {label(25), kStampOperator},
        {label(17), "李雷"},
        {label(19), " ￥520"},
        {label(26), "2024-3-5       18:30:00"},
        {label(28), "101"},
        {label(23), "标准间"},
        {label(24), "￥180元/天"},
        {label(52), "2024-3-4     14:05:09"},
    };
    EXPECT_EQ(print[0].slotTexts, expected);
}

// Fills all seven rows and mixes the billing modes, so that the unit has to be carried from row to
// row: 103 takes the hourly unit of 102, and 202, with an empty mode, the daily unit of 201.
TEST_F(FillerTest, CheckInSheetOfSevenRoomsDailyAndHourly)
{
    addOrder("信用卡", "88.5");
    addRooms("信用卡", {{"101", "标准间", "180", "天"},
                        {"102", "钟点房", "30.5", "小时"},
                        {"103", "钟点房", "40", "特价"},   // neither: the hourly unit before it
                        {"201", "套房", "388", "天"},
                        {"202", "套房", "388", ""},
                        {"203", "单人间", "120", "天"},
                        {"301", "单人间", "0", "小时"}},
             1, "88.5");
    // Another order's room must not show.
    addOrder("现金", "100", 30002);
    addRooms("现金", {{"401", "标准间", "180", "天"}}, 1, "100", 30002);

    const TemplatePrint print = checkIn(s(), kOrder, kStamp);
    ASSERT_EQ(print.size(), 1u);
    const Slots &texts = print[0].slotTexts;
    EXPECT_EQ(texts.value(label(19)), " ￥88.5");
    const char *roomsExpected[] = {"101", "102", "103", "201", "202", "203", "301"};
    const char *prices[] = {"￥180元/天", "￥30.5元/小时", "￥40元/小时", "￥388元/天",
                            "￥388元/天", "￥120元/天", "￥0元/小时"};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_EQ(texts.value(label(kSheetRoom[k])), QString::fromUtf8(roomsExpected[k]));
        EXPECT_EQ(texts.value(label(kSheetPrice[k])), QString::fromUtf8(prices[k]));
        // Checks only that a type is present; its exact text is compared in the one-room test.
        EXPECT_FALSE(texts.value(label(kSheetType[k])).isEmpty());
        EXPECT_EQ(texts.value(label(kSheetTime[k])), "2024-3-4     14:05:09");
    }
    // Five header slots (16, 17, 19, 25 and 26) plus four for each of the seven rooms make 33. A
    // larger number would mean that something from the other order got in.
    EXPECT_EQ(texts.size(), 5 + 7 * 4);
}

TEST_F(FillerTest, PaymentKindChoosesTheSheet)
{
    // Four payment kinds share the one-page sheet and "签单" gets the triple sheet. With 0 pages the
    // report is never compared, so the value given there has no effect.
    struct Case {
        const char *payment;
        size_t pages;
        TemplateReport report;
    } cases[] = {
        {"现金", 1, TemplateReport::CheckInSheet},   {"信用卡", 1, TemplateReport::CheckInSheet},
        {"支票", 1, TemplateReport::CheckInSheet},   {"会员卡", 1, TemplateReport::CheckInSheet},
        {"签单", 3, TemplateReport::TripleSheet}, {"挂账", 0, TemplateReport::CheckInSheet},
        {"", 0, TemplateReport::CheckInSheet},
    };
    // Each case gets its own order number, because the rows of earlier cases stay in the database.
    qint64 order = kOrder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payment);
        const QString payment = QString::fromUtf8(c.payment);
        addOrder(payment, "0", order);
        addRooms(payment, {{QStringLiteral("%1").arg(order), "标准间", "180", "天"}}, 1, "0", order);
        // Check-in prints nothing for another kind; a reprint refuses it by name.
        if (c.pages == 0) {
            try {
                checkInSheetReprint(s(), order, kStamp);
                // Reached only if the reprint did not throw, so a missing refusal is reported
                // instead of passing unnoticed.
                ADD_FAILURE() << "reprinted";
            } catch (const Refused &e) {
                EXPECT_TRUE(e.text().contains(QString::number(order))) << qPrintable(e.text());
            }
        }
        // A refused kind gets an empty print here, so that the loop below can expect c.pages pages
        // from the check-in and the reprint alike.
        const TemplatePrint sheetReprint = c.pages ? checkInSheetReprint(s(), order, kStamp).pages : TemplatePrint();
        for (const TemplatePrint &print : {checkIn(s(), order, kStamp), sheetReprint}) {
            ASSERT_EQ(print.size(), c.pages);
            for (const TemplatePage &page : print)
                EXPECT_EQ(page.report, c.report);
        }
        ++order;
    }
}

TEST_F(FillerTest, TripleCopiesDifferOnlyInTheCopyMark)
{
    addOrder("签单", "0");
    addRooms("签单", {{"101", "标准间", "180", "天"}, {"102", "钟点房", "30", "小时"}}, 1, "0");
    const TemplatePrint print = checkIn(s(), kOrder, kStamp);
    ASSERT_EQ(print.size(), 3u);

    // The operator and the time come from the stored check-in, not from the stamp, and the time
    // has three spaces where the one-page sheet has five. The triple sheet shows no room type or
    // prepayment.
    const Slots common = {
        {label(191), "30001"},
        {label(192), "李雷"},
        {label(197), "星光公司"},
        {label(199), "2024-3-4   14:05:09"},
        {label(190), "张敏"},
        {label(194), "101"},
        {label(205), "￥180元/天"},
        {label(195), "102"},
        {label(206), "￥30元/小时"},
    };
    const char *marks[3][3] = {{"一", "结", "账"}, {"二", "会", "计"}, {"三", "存", "根"}};
    for (int copy = 0; copy < 3; ++copy) {
        SCOPED_TRACE(copy + 1);
        EXPECT_EQ(print[copy].report, TemplateReport::TripleSheet);
        Slots texts = print[copy].slotTexts;
        // take() removes each mark from the map, so that what is left can be compared with the
        // slots common to all three copies.
        EXPECT_EQ(texts.take(label(369)), QString::fromUtf8(marks[copy][0]));
        EXPECT_EQ(texts.take(label(371)), QString::fromUtf8(marks[copy][1]));
        EXPECT_EQ(texts.take(label(372)), QString::fromUtf8(marks[copy][2]));
        EXPECT_EQ(texts, common);
    }
}

TEST_F(FillerTest, MoreThanSevenRoomsAreRefused)
{
    addOrder("现金");
    // Eight rooms are one more than the sheet has rows. Each action has to refuse the whole order
    // instead of leaving the last room off without a word.
    addRooms("现金", rooms(8));
    EXPECT_THROW(checkIn(s(), kOrder, kStamp), DbError);
    // Seven rows already printed plus one new room also make eight, so the limit counts the rows
    // on the paper and not just the new ones.
    EXPECT_THROW(addRoom(s(), kOrder, 7, kStamp), DbError);
    EXPECT_THROW(topUp(s(), kOrder, kStamp), DbError);
    EXPECT_THROW(checkInSheetReprint(s(), kOrder, kStamp), DbError);

    std::vector<Line> lines;
    // Eight lines of 180 add up to the 1440 of the bill, so the number of lines is the only thing
    // wrong with it.
    for (int i = 1; i <= 8; ++i)
        lines.push_back({QString::number(100 + i), "天", "1", "180", "0", "0", "0", "180", i});
    addBill("现金", lines, {{"应收金额", "1440"}, {"合计预收款", "1500"}});
    EXPECT_THROW(checkOut(s(), kOrder, {Amount::fromInt(1500), Amount::fromInt(1440), false}, kStamp), DbError);
    EXPECT_THROW(billReprint(s(), kOrder, kStamp), DbError);
}

// The triple sheet has the same limit of seven rows as the one-page sheet, both at check-in and on
// a reprint.
TEST_F(FillerTest, SignedOrderOfEightRoomsIsRefusedToo)
{
    addOrder("签单", "0");
    addRooms("签单", rooms(8), 1, "0");
    EXPECT_THROW(checkIn(s(), kOrder, kStamp), DbError);
    EXPECT_THROW(checkInSheetReprint(s(), kOrder, kStamp), DbError);
}

TEST_F(FillerTest, AddRoomPassesPutTheNewRoomsAfterTheRowsOnTheSheets)
{
    addOrder("签单", "0");
    addRooms("签单", {{"101", "标准间", "180", "天"}, {"102", "标准间", "180", "天"}}, 1, "0");
    // Added later: places 3 and 4.
    addRooms("签单", {{"201", "钟点房", "30", "小时"}, {"202", "套房", "388", "其他"}}, 3, "0");

    // The 2 says that two rows are on the sheets already, so printing starts in row 3 with labels
    // 270 and 278.
    const TemplatePrint print = addRoom(s(), kOrder, 2, kStamp);
    ASSERT_EQ(print.size(), 3u);
    // Room 202 has the mode "其他" and so takes the hourly unit of 201 above it. Nothing is written
    // for 101 and 102, since the overlay goes onto paper that already shows them.
    const Slots expected = {
        {label(270), "201"},
        {label(278), "￥30元/小时"},
        {label(271), "202"},
        {label(279), "￥388元/小时"},
    };
    for (const TemplatePage &page : print) {
        EXPECT_EQ(page.report, TemplateReport::AddRoomSheet);
        EXPECT_EQ(page.slotTexts, expected);
    }

    // Rows 1 to n stay blank but count towards the seven.
    addRooms("签单", rooms(4), 5, "0");
    EXPECT_THROW(addRoom(s(), kOrder, 4, kStamp), DbError);
}

// Without a signed bill there is no overlay: the sheet is printed again from the first row. That
// is why room 101 is expected even though addRoom is told that one row was there before.
TEST_F(FillerTest, AddRoomAndTopUpOfACashOrderReprintTheWholeSheet)
{
    addOrder("会员卡", "800");
    addRooms("会员卡", {{"101", "标准间", "180", "天"}, {"102", "标准间", "180", "天"}}, 1, "800");
    for (const TemplatePrint &print : {addRoom(s(), kOrder, 1, kStamp), topUp(s(), kOrder, kStamp)}) {
        ASSERT_EQ(print.size(), 1u);
        EXPECT_EQ(print[0].report, TemplateReport::CheckInSheet);
        EXPECT_EQ(print[0].slotTexts.value(label(19)), " ￥800");
        EXPECT_EQ(print[0].slotTexts.value(label(25)), kStampOperator);
        EXPECT_EQ(print[0].slotTexts.value(label(28)), "101");
        EXPECT_EQ(print[0].slotTexts.value(label(29)), "102");
    }
}

// The triple sheet shows no prepayment, so a top-up changes nothing on it and the result is an
// empty print, not an error.
TEST_F(FillerTest, TopUpOfASignedOrderPrintsNothing)
{
    addOrder("签单", "0");
    addRooms("签单", rooms(1), 1, "0");
    EXPECT_TRUE(topUp(s(), kOrder, kStamp).empty());
}

TEST_F(FillerTest, CheckOutBillInPrintPositionOrder)
{
    // Stored out of order; the bill sorts them by 打印位置.
    addBill("现金",
            {{"102", "小时", "5", "150", "12.5", "3", "0", "165.5", 2},
             {"101", "天", "2", "360", "0", "0", "50", "410", 1},
             {"103", "套餐", "1", "100", "0", "0", "0", "100", 3}},
            {{"应收金额", "675.5"}});
    // Amount units are ten-thousandths, so 6755000 is 675.5. That equals the receivable, so no
    // room was settled earlier and the prepayment of 800 prints unchanged.
    const TemplatePrint print = checkOut(s(), kOrder, {Amount::fromInt(800), Amount::fromUnits(6755000), false}, kStamp);
    ASSERT_EQ(print.size(), 1u);
    EXPECT_EQ(print[0].report, TemplateReport::Bill);
    // The balance is 675.5 - 800 = -124.5, a refund. The settlement time in 78 comes from the
    // stored bill, while the print time in 97 and the operator in 96 come from the stamp.
    const Slots expected = {
        {label(89), "30001"},
        {label(96), kStampOperator},
        {label(90), "韩梅梅"},
        {label(78), "2024-3-6       11:02:03"},
        {label(43), "￥800"},
        {label(42), "退款："},
        {label(44), "￥-124.5"},
        {label(177), "￥675.5"},
        {label(97), "2024-3-5       18:30:00"},
        // row 1
        {label(99), "101"}, {label(123), "￥180元/天"}, {label(124), "2天"}, {label(125), "￥360"},
        {label(116), "￥0"}, {label(117), "￥0"}, {label(147), "￥50"}, {label(148), "￥410"},
        // row 2
        {label(100), "102"}, {label(126), "￥180元/小时"}, {label(127), "5小时"}, {label(128), "￥150"},
        {label(149), "￥12.5"}, {label(156), "￥3"}, {label(163), "￥0"}, {label(170), "￥165.5"},
        // row 3: the unit of the row before
        {label(101), "103"}, {label(135), "￥180元/小时"}, {label(136), "1小时"}, {label(137), "￥100"},
        {label(150), "￥0"}, {label(157), "￥0"}, {label(164), "￥0"}, {label(171), "￥100"},
    };
    EXPECT_EQ(print[0].slotTexts, expected);
}

TEST_F(FillerTest, CheckOutBalanceOnAccountPrintsZeroBlank)
{
    // One stored bill serves all the cases; only the figures passed to checkOut change.
    addBill("现金", {{"101", "天", "3", "300", "0", "0", "0", "300", 1}}, {{"应收金额", "300"}});
    // With a receivable of 300, a prepayment of 500 gives -200 and one of 100 gives 200. Settling
    // off cash replaces that amount with "0 " but leaves the prepayment and the caption as they
    // are.
    struct Case {
        const char *name;
        int shown;
        bool offCash;
        const char *prepayment;
        const char *caption;
        const char *balance;
    } cases[] = {
        {"refund in cash", 500, false, "￥500", "退款：", "￥-200"},
        {"refund left as bad debt", 500, true, "￥500", "退款：", "0 "},
        {"extra in cash", 100, false, "￥100", "补款：", "￥200"},
        {"extra on account", 100, true, "￥100", "补款：", "0 "},
        {"even", 300, false, "￥300", "退款：", "￥0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The second figure equals the stored receivable of 300, so the prepayment shown is the
        // first figure itself.
        const TemplatePrint print = checkOut(s(), kOrder, {Amount::fromInt(c.shown), Amount::fromInt(300), c.offCash}, kStamp);
        ASSERT_EQ(print.size(), 1u);
        EXPECT_EQ(print[0].slotTexts.value(label(43)), QString::fromUtf8(c.prepayment));
        EXPECT_EQ(print[0].slotTexts.value(label(42)), QString::fromUtf8(c.caption));
        EXPECT_EQ(print[0].slotTexts.value(label(44)), QString::fromUtf8(c.balance));
    }
}

TEST_F(FillerTest, SignedBillPassesAtCheckOutAndOnReprint)
{
    // 实收金额 is not written for a signed order: it reads as 0.
    addBill("签单",
            {{"101", "天", "2", "360", "10", "0", "0", "370", 1}, {"102", "小时", "3", "90", "0", "5", "0", "95", 2}},
            {{"应收金额", "465"}});
    // Only lengths and amounts are written: the room numbers and prices are on the triple sheet
    // already. The units still follow each line's billing mode, "2天" and then "3小时".
    const Slots rows = {
        {label(284), "2天"}, {label(292), "￥360"}, {label(300), "￥10"}, {label(308), "￥0"},
        {label(316), "￥0"}, {label(324), "￥370"},
        {label(285), "3小时"}, {label(293), "￥90"}, {label(301), "￥0"}, {label(309), "￥5"},
        {label(317), "￥0"}, {label(325), "￥95"},
    };
    // Both ways must fill the same rows and totals. They differ only in time and operator:
    // check-out takes them from the stamp, the reprint from the stored bill.
    struct Case {
        const char *name;
        TemplatePrint print;
        const char *settleTime;
        QString operatorText;
    } cases[] = {
        {"check-out", checkOut(s(), kOrder, {Amount(), Amount::fromInt(465), false}, kStamp), "2024-3-5   18:30:00",
         kStampOperator},
        {"reprint", billReprint(s(), kOrder, kStamp).pages, "2024-3-6   11:02:03", QStringLiteral("赵六")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.print.size(), 3u);
        Slots expected = rows;
        // Receivable 465 less 0 received leaves 465 outstanding, so the first and third totals are
        // equal here.
        expected.insert(label(21), "￥465");
        expected.insert(label(20), "￥0");
        expected.insert(label(333), "￥465");
        expected.insert(label(343), QString::fromUtf8(c.settleTime));
        expected.insert(label(345), c.operatorText);
        for (const TemplatePage &page : c.print) {
            EXPECT_EQ(page.report, TemplateReport::SignedBill);
            EXPECT_EQ(page.slotTexts, expected);
        }
    }
}

TEST_F(FillerTest, BillReprintTakesTheStoredValues)
{
    // A reprint has no figures from the check-out screen, so the way the balance was settled is
    // read from the bill: an amount of 200 stored as bad debt or on account makes the balance
    // print as "0 ".
    struct Case {
        const char *name;
        RowValues bill;
        const char *caption;
        const char *balance;
    } cases[] = {
        {"refund in cash", {{"应收金额", "300"}, {"合计预收款", "500"}}, "退款：", "￥-200"},
        {"bad debt", {{"应收金额", "300"}, {"合计预收款", "500"}, {"呆账金额", "200"}}, "退款：", "0 "},
        {"on account", {{"应收金额", "300"}, {"合计预收款", "100"}, {"挂账金额", "200"}}, "补款：", "0 "},
        {"a stored prepayment of 0", {{"应收金额", "300"}, {"合计预收款", "0"}}, "补款：", "￥300"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same order number, so the lines and the bill of the previous case have
        // to go first.
        s().exec("DELETE FROM tfzk");
        s().exec("DELETE FROM ywdzk");
        addBill("支票", {{"101", "天", "3", "300", "0", "0", "0", "300", 1}}, c.bill);
        const TemplatePrint print = billReprint(s(), kOrder, kStamp).pages;
        ASSERT_EQ(print.size(), 1u);
        // Operator and settlement time are those of the original check-out; only the print time,
        // in 97, is that of the reprint.
        EXPECT_EQ(print[0].slotTexts.value(label(96)), "赵六");
        EXPECT_EQ(print[0].slotTexts.value(label(78)), "2024-3-6       11:02:03");
        EXPECT_EQ(print[0].slotTexts.value(label(97)), "2024-3-5       18:30:00");
        EXPECT_EQ(print[0].slotTexts.value(label(42)), QString::fromUtf8(c.caption));
        EXPECT_EQ(print[0].slotTexts.value(label(44)), QString::fromUtf8(c.balance));
    }
}

TEST_F(FillerTest, BillReprintRefusesWhatCannotBeFilled)
{
    // Not found.
    EXPECT_THROW(billReprint(s(), kOrder, kStamp), DbError);
    // A bill without room lines.
    AddRow(s(), "ywdzk", {{"业务单编号", kOrder}, {"付款方式", "现金"}, {"合计预收款", "0"}});
    EXPECT_THROW(billReprint(s(), kOrder, kStamp), DbError);

    // These bills have a line and a total and fail for one reason each. An amount stored on
    // account does not make up for the missing prepayment, as the credit card case shows.
    struct Case {
        const char *name;
        QString payment;
        RowValues bill;
        QStringList mentions;
    } cases[] = {
        // Filled, it would show a prepayment of 0 and ask the whole bill again.
        {"cash without a stored prepayment", "现金", {{"应收金额", "180"}}, {"30001", "合计预收款"}},
        {"credit card without a stored prepayment", "信用卡", {{"应收金额", "180"}, {"挂账金额", "180"}},
         {"30001", "合计预收款"}},
        {"another payment kind", "挂账", {{"应收金额", "180"}, {"合计预收款", "180"}}, {"30001", "挂账", "结账单"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s().exec("DELETE FROM tfzk");
        s().exec("DELETE FROM ywdzk");
        addBill(c.payment, {{"101", "天", "1", "180", "0", "0", "0", "180", 1}}, c.bill);
        try {
            billReprint(s(), kOrder, kStamp);
            ADD_FAILURE() << "reprinted";
        } catch (const Refused &e) {
            // The message has to name the order and what stands in the way, so that the person at
            // the desk can find the record.
            for (const QString &mention : c.mentions)
                EXPECT_TRUE(e.text().contains(mention)) << qPrintable(e.text());
        }
    }
}

TEST_F(FillerTest, CheckInSheetReprintFromTheRecords)
{
    // Room 102 was added later and 101 has since left the house: both are
    // records of the order. Stored out of order; printed by 打印位置.
    addRooms("现金", {{"102", "钟点房", "30", "小时"}}, 2, "650");
    // No order row is stored in this test, and the next line removes the in-house rows, so the
    // sheet can only be filled from the check-in records.
    addRooms("现金", {{"101", "标准间", "180", "天"}}, 1, "650");
    s().exec("DELETE FROM krrzk");

    const TemplatePrint print = checkInSheetReprint(s(), kOrder, kStamp).pages;
    ASSERT_EQ(print.size(), 1u);
    // Room 101 comes first although it was stored second. The prepayment of 650 and the guest's
    // name also come from the room records; only the print time is from the stamp.
    const Slots expected = {
        {label(16), "30001"},
        {label(25), "张敏"},   // the check-in operator, not the one reprinting
        {label(17), "李雷"},
        {label(19), " ￥650"},
        {label(26), "2024-3-5       18:30:00"},
        {label(28), "101"}, {label(23), "标准间"}, {label(24), "￥180元/天"}, {label(52), "2024-3-4     14:05:09"},
        {label(29), "102"}, {label(53), "钟点房"}, {label(54), "￥30元/小时"}, {label(55), "2024-3-4     14:05:09"},
    };
    EXPECT_EQ(print[0].slotTexts, expected);
    // An order without any check-in record is refused and does not give an empty sheet.
    EXPECT_THROW(checkInSheetReprint(s(), 30009, kStamp), DbError);
}

TEST_F(FillerTest, CheckInSheetReprintOfASignedOrder)
{
    // Again without an order row: the company, the operator and the check-in time have to come
    // from the room's own rows.
    addRooms("签单", {{"101", "标准间", "180", "天"}}, 1, "0");
    const TemplatePrint print = checkInSheetReprint(s(), kOrder, kStamp).pages;
    ASSERT_EQ(print.size(), 3u);
    // One copy is enough here, since another test shows that the three differ only in the copy
    // mark.
    const TemplatePage &page = print[0];
    EXPECT_EQ(page.slotTexts.value(label(191)), "30001");
    EXPECT_EQ(page.slotTexts.value(label(197)), "星光公司");
    EXPECT_EQ(page.slotTexts.value(label(199)), "2024-3-4   14:05:09");
    EXPECT_EQ(page.slotTexts.value(label(190)), "张敏");
    EXPECT_EQ(page.slotTexts.value(label(194)), "101");
    EXPECT_EQ(page.slotTexts.value(label(205)), "￥180元/天");
}
