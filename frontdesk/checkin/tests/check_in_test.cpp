/*
 * Checks the confirmation behind the check-in form without any widget: a CheckInInput goes in, and
 * the result and the table rows are compared. The usual path is input(), then holdAll(), then
 * ConfirmCheckIn(), because a room is only checked in for the holder it is held for. Refusals and
 * failures are judged by snapshot() before and after, which must be equal. Two-desk tests run the
 * same calls at once from separate sessions, to show that a room goes to one desk and a number to
 * one order.
 */
#include "frontdesk/checkin/check_in.h"

#include "common/db/counters.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/stay/stay_values.h"

#include <QSqlQuery>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <gtest/gtest.h>

namespace {

// The operator's name has nine characters and the rows are expected to hold the first eight. Date
// and time carry no leading zeros and must be stored just so.
const CashStamp kStamp{"2026-3-5", "9:05:07", "前台操作员甲乙丙丁"};
const QString kDesk = RoomHolder("WS01", "TForm5");
const QString kOtherDesk = RoomHolder("WS02", "TForm5");
// Worked out from a fixed time, so the holds do not depend on when the tests run.
const QDateTime kLease = HoldLeaseEnd(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
const QStringList kAllRooms = {"101", "102", "103", "104", "105", "106", "107", "108"};

// The members are public because the case tables reach them through a CheckIn &. The test bodies
// are classes derived from this one, and C++ does not let those use protected members through a
// reference to the base.
class CheckIn : public ::testing::Test {
public:
    void SetUp() override { freshDatabase(); }

    // Each case of a table on a database of its own.
    void freshDatabase()
    {
        // The old database goes before the new one is made; a plain assignment would have both
        // alive for a moment.
        db.reset();
        db = std::make_unique<TestDatabase>();
        for (const QString &room : kAllRooms)
            AddRow(db->session(), "kfztk", {{"客房号", room}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean}});
        // The one signing unit and the one member card on file. Cases that need an unknown one use
        // a different name or number.
        AddRow(db->session(), "qddw", {{"签单单位名称", "东方公司"}, {"代码", "001"}});
        AddRow(db->session(), "hyzl", {{"会员卡号", "M0001"}, {"姓名", "李四"}});
    }

    CheckInInput input(int rooms, const QString &payment = StayValue::kCash)
    {
        // A complete input that passes as it stands for the payment ways named here; a test then
        // spoils one field, so that a refusal can only come from that field.
        CheckInInput in;
        in.name = "王五";
        in.idType = "身份证";
        in.idNumber = "110101199001011234";
        in.sex = "男";
        in.origin = "北京";
        in.kind = "散客";
        in.address = "北京路1号";
        in.remark = "靠窗";
        in.paymentWay = payment;
        // The same 520 for a signed bill as well, although none of it may be stored then; the
        // expected 0 shows that it was dropped.
        in.prepayment = Amount::fromInt(520);
        if (payment == StayValue::kSigned)
            in.signingUnit = "东方公司";
        if (payment == StayValue::kCreditCard || payment == StayValue::kCheque)
            in.bank = "工商银行";
        if (payment == StayValue::kCreditCard)
            in.number = "6222000011112222";
        if (payment == StayValue::kCheque)
            in.number = "ZP0099";
        if (payment == StayValue::kMemberCard)
            in.number = "M0001";
        // At most eight rooms, the length of kAllRooms. For three: 103 at 150 for 1, 102 at 151 by
        // the hour for 2, 101 at 152 for 3. Price and stay differ per room, so rows that got mixed
        // up are noticed.
        for (int i = 0; i < rooms; ++i) {
            // Out of room order, so the work-list order shows in 打印位置.
            const QString room = kAllRooms[rooms - 1 - i];
            in.rooms.push_back({room, "标准间", Amount::fromInt(150 + i), i == 1, 1 + i});
        }
        return in;
    }

    void holdAll(const CheckInInput &in, const QString &holder = kDesk)
    {
        // Must run after the last change to in.rooms: a room added later would not be held and
        // would be refused for that, not for what the test is about.
        for (const CheckInRoom &r : in.rooms)
            ASSERT_TRUE(HoldRoom(db->session(), r.room, holder, kLease)) << r.room.toStdString();
    }

    int count(const QString &table, const QString &where = "1 = 1", const QVariantList &values = {})
    {
        // Table and condition become part of the statement, the values are bound. The two-argument
        // arg() replaces both marks in one pass, so a % in the condition is not taken for a mark.
        return db->session().scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values).toInt();
    }

    QString roomState(const QString &room)
    {
        return db->session().scalar("SELECT \"客房状态\" FROM kfztk WHERE \"客房号\" = ?", {room}).toString();
    }

    qint64 counter() { return Counters::Current(db->session(), "ywdbh", "业务单编号"); }

    // Every table the confirmation writes, for "nothing changed".
    std::map<QString, QStringList> snapshot()
    {
        std::map<QString, QStringList> rows;
        // ywdbh is among them, so a refusal that used up an order number would show as a change,
        // and so would a guest left behind in lskr.
        for (const QString &t : QStringList{"kfztk", "krrzk", "rzjl", "zzkrk", "lskr", "dqxjk", "ywdbh"})
            rows[t] = TableRowsAsText(db->session(), t);
        return rows;
    }

    std::unique_ptr<TestDatabase> db;
};

TEST_F(CheckIn, ChecksInTheFormsOrderAndWritesNothingOnAProblem)
{
    struct Case {
        const char *name;
        std::function<void(CheckInInput &)> change;
        QString message;
        // True where only a look into the tables can tell, such as a unit that is not on file.
        // CheckInInputProblem then finds nothing and ConfirmCheckIn has to refuse.
        bool needsTheDatabase = false;   // the form's own checks pass it
    };
    const std::vector<Case> cases = {
        {"no name and no rooms: the name first", [](CheckInInput &in) { in.name.clear(); in.rooms.clear(); },
         CheckInMessage::kNoName},
        {"no rooms", [](CheckInInput &in) { in.rooms.clear(); }, CheckInMessage::kNoRooms},
        {"no rooms before a missing unit",
         [](CheckInInput &in) { in.rooms.clear(); in.paymentWay = StayValue::kSigned; },
         CheckInMessage::kNoRooms},
        {"signed, no unit", [](CheckInInput &in) { in.paymentWay = StayValue::kSigned; in.signingUnit.clear(); },
         CheckInMessage::kNoSigningUnit},
        {"signed, the list's prompt",
         [](CheckInInput &in) { in.paymentWay = StayValue::kSigned; in.signingUnit = "请选择签单单位名称"; },
         CheckInMessage::kNoSigningUnit},
        {"signed, a unit not on file",
         [](CheckInInput &in) { in.paymentWay = StayValue::kSigned; in.signingUnit = "西方公司"; },
         CheckInMessage::kNoSigningUnit, true},
        {"credit card, no bank",
         [](CheckInInput &in) { in.paymentWay = StayValue::kCreditCard; in.number = "6222"; },
         CheckInMessage::kNoBankCard},
        {"credit card, no number",
         [](CheckInInput &in) { in.paymentWay = StayValue::kCreditCard; in.bank = "工商银行"; in.number.clear(); },
         CheckInMessage::kNoBankCard},
        {"cheque, no bank", [](CheckInInput &in) { in.paymentWay = StayValue::kCheque; in.number = "ZP1"; },
         CheckInMessage::kNoCheque},
        {"cheque, no number",
         [](CheckInInput &in) { in.paymentWay = StayValue::kCheque; in.bank = "工商银行"; in.number.clear(); },
         CheckInMessage::kNoCheque},
        {"member card, no number", [](CheckInInput &in) { in.paymentWay = StayValue::kMemberCard; in.number.clear(); },
         CheckInMessage::kNoMemberCard},
        {"member card not on file",
         [](CheckInInput &in) { in.paymentWay = StayValue::kMemberCard; in.number = "M9999"; },
         CheckInMessage::kUnknownMemberCard, true},
        {"cash needs no bank or number", [](CheckInInput &) {}, QString()},
    };
    // One database serves the whole table, since a refused case must leave it as it was; the
    // snapshot taken here is good for each of them.
    const CheckInInput base = input(1);
    holdAll(base);
    const auto before = snapshot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CheckInInput in = base;
        // Bank and number start empty, so a case names just the part that is there and the other
        // part is the one missing.
        in.bank.clear();
        in.number.clear();
        c.change(in);
        EXPECT_EQ(CheckInInputProblem(in), c.needsTheDatabase ? QString() : c.message);
        // The cash case is checked for its input only. Confirming it would occupy the room and
        // spoil the snapshot for a case added after it.
        if (c.message.isEmpty())
            continue;
        const CheckInResult r = ConfirmCheckIn(db->session(), in, kDesk, kStamp);
        EXPECT_FALSE(r.confirmed);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(snapshot(), before);
    }
}

// What a person types for the deposit and each room's terms, through the
// confirmation: a refusal writes no stay, no cash and moves no room.
TEST_F(CheckIn, TypedAmountsAreCheckedBeforeAnythingIsWritten)
{
    // The limits come in pairs, the last value accepted and the first refused: 0 and -1,
    // 99999999.99 and 100000000, a stay of 1 to 9999 against 0 and 10000. The product has a limit
    // of its own: 10001 × 9999 = 99999999 still fits, while 10002 × 9999 = 100009998 does not,
    // though price and stay are each within range.
    const QString negativePrice = CheckInMessage::kNegativeRate;
    struct Case {
        const char *name;
        std::function<void(CheckInInput &)> change;
        QString message;   // empty: checked in
    };
    const std::vector<Case> cases = {
        {"deposit -300", [](CheckInInput &in) { in.prepayment = Amount::fromInt(-300); }, "预收款不能为负数!"},
        {"deposit -1", [](CheckInInput &in) { in.prepayment = Amount::fromInt(-1); }, "预收款不能为负数!"},
        {"deposit 0", [](CheckInInput &in) { in.prepayment = Amount(); }, {}},
        {"the largest deposit", [](CheckInInput &in) { in.prepayment = *Amount::parse("99999999.99"); }, {}},
        {"deposit one fen beyond", [](CheckInInput &in) { in.prepayment = *Amount::parse("100000000"); },
         "预收款不能大于99999999.99!"},
        // Not stored for a signed bill: whatever the hidden field holds.
        {"signed bill, deposit -300",
         [](CheckInInput &in) {
             in.paymentWay = StayValue::kSigned;
             in.signingUnit = "东方公司";
             in.prepayment = Amount::fromInt(-300);
         },
         {}},
        {"price -1", [](CheckInInput &in) { in.rooms[0].agreedPrice = Amount::fromInt(-1); }, negativePrice},
        {"price 0: a free room", [](CheckInInput &in) { in.rooms[0].agreedPrice = Amount(); }, {}},
        {"the largest price", [](CheckInInput &in) { in.rooms[0].agreedPrice = *Amount::parse("99999999.99"); }, {}},
        {"price one fen beyond", [](CheckInInput &in) { in.rooms[0].agreedPrice = *Amount::parse("100000000"); },
         "开房价不能大于99999999.99!"},
        {"stay -1", [](CheckInInput &in) { in.rooms[0].plannedStay = -1; }, "预住时间不能小于1!"},
        {"stay 0", [](CheckInInput &in) { in.rooms[0].plannedStay = 0; }, "预住时间不能小于1!"},
        {"the longest stay", [](CheckInInput &in) { in.rooms[0].plannedStay = 9999; }, {}},
        {"stay one beyond", [](CheckInInput &in) { in.rooms[0].plannedStay = 10000; }, "预住时间不能大于9999!"},
        {"the largest price × stay",
         [](CheckInInput &in) { in.rooms[0] = {"101", "标准间", Amount::fromInt(10001), false, 9999}; }, {}},
        {"price × stay beyond",
         [](CheckInInput &in) { in.rooms[0] = {"101", "标准间", Amount::fromInt(10002), false, 9999}; },
         "预计房费不能大于99999999.99!"},
        {"a later room's price",
         [](CheckInInput &in) {
             in.rooms.push_back({"102", "标准间", Amount::fromInt(-180), false, 1});
         },
         negativePrice},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Accepted cases occupy room 101, so each case needs its own database.
        freshDatabase();
        CheckInInput in = input(1);
        in.rooms[0].room = "101";
        // The change comes before holdAll(), so the room that the last case adds is held too and
        // only its price can be the reason for the refusal.
        c.change(in);
        holdAll(in);
        // These checks need no database, so the form can give the same message before it asks its
        // question.
        EXPECT_EQ(CheckInInputProblem(in), c.message);
        const auto before = snapshot();

        const CheckInResult r = ConfirmCheckIn(db->session(), in, kDesk, kStamp);

        if (c.message.isEmpty()) {
            ASSERT_TRUE(r.confirmed) << r.message.toStdString();
            EXPECT_EQ(count("krrzk"), 1);
            // Nothing is compared with the snapshot here: a case that checks in is meant to change
            // the tables.
            continue;
        }
        EXPECT_FALSE(r.confirmed);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(snapshot(), before);
    }
}

// Each payment way fills its own columns and leaves the others NULL. 签单单位 is the odd one: a single
// space for cash, card and cheque, but NULL for a member card.
TEST_F(CheckIn, WritesTheRowsOfEveryTableForEachPaymentWay)
{
    struct Case {
        const char *name;
        int rooms;
        QString payment;
        // 预收款, 签单单位, 开户银行, 信用卡号, 支票账号, 会员卡号; "NULL": not written.
        QStringList paymentColumns;
    };
    const std::vector<Case> cases = {
        {"one room, cash", 1, StayValue::kCash, {"520", " ", "NULL", "NULL", "NULL", "NULL"}},
        {"seven rooms, cash", 7, StayValue::kCash, {"520", " ", "NULL", "NULL", "NULL", "NULL"}},
        {"three rooms, signed", 3, StayValue::kSigned, {"0", "东方公司", "NULL", "NULL", "NULL", "NULL"}},
        {"two rooms, credit card", 2, StayValue::kCreditCard,
         {"520", " ", "工商银行", "6222000011112222", "NULL", "NULL"}},
        {"one room, cheque", 1, StayValue::kCheque, {"520", " ", "工商银行", "NULL", "ZP0099", "NULL"}},
        {"seven rooms, member card", 7, StayValue::kMemberCard, {"520", "NULL", "NULL", "NULL", "NULL", "M0001"}},
    };
    // Gives the state's own name as its picture, so the stored bytes tell for which state the
    // picture was fetched.
    const StatePictureSource pictures = [](const QString &state) { return state.toUtf8(); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        const CheckInInput in = input(c.rooms, c.payment);
        holdAll(in);
        const qint64 before = counter();

        const CheckInResult r = ConfirmCheckIn(db->session(), in, kDesk, kStamp, pictures);

        ASSERT_TRUE(r.confirmed) << r.message.toStdString();
        EXPECT_EQ(r.order, before + 1);
        EXPECT_EQ(counter(), before + 1);
        for (const QString &t : QStringList{"krrzk", "rzjl"}) {
            SCOPED_TRACE(t.toStdString());
            // Both tables carry these columns with equal values, one row per room. Sorting by ID
            // gives the order of writing, which must be that of the work list and not that of the
            // room numbers.
            QSqlQuery q = db->session().exec(
                QString("SELECT \"业务单编号\", \"所开房间号\", \"开房操作员\", \"开房日期\", \"开房时间\", \"开房价\", "
                        "\"计费方式\", \"预住时间\", \"客人姓名\", \"国籍\", \"开房备注\", \"预收款\", \"签单单位\", "
                        "\"开户银行\", \"信用卡号\", \"支票账号\", \"会员卡号\" FROM %1 ORDER BY \"ID\"").arg(t));
            for (int i = 0; i < c.rooms; ++i) {
                ASSERT_TRUE(db->session().next(q));
                const CheckInRoom &room = in.rooms[i];
                EXPECT_EQ(q.value(0).toLongLong(), r.order);
                EXPECT_EQ(q.value(1).toString(), room.room);
                EXPECT_EQ(q.value(2).toString(), "前台操作员甲乙丙");
                EXPECT_EQ(q.value(3).toString(), "2026-3-5");
                EXPECT_EQ(q.value(4).toString(), "9:05:07");
                EXPECT_EQ(Amount::fromVariant(q.value(5)), room.agreedPrice);
                // input() makes only the second room hourly, so a billing mode taken from the
                // wrong room would show.
                EXPECT_EQ(q.value(6).toString(), i == 1 ? "小时" : "天");
                EXPECT_EQ(q.value(7).toInt(), room.plannedStay);
                EXPECT_EQ(q.value(8).toString(), "王五");
                EXPECT_EQ(q.value(9).toString(), "北京");
                EXPECT_EQ(q.value(10).toString(), "靠窗");
                // The whole deposit stands on each room's row, not a share of it: seven rooms show
                // 520 seven times. Sums over these rows would count it several times.
                QStringList payment = {Amount::fromVariant(q.value(11)).toGeneralText()};
                // NULL is turned into a word, so that it differs from an empty text and from the
                // single space.
                for (int p = 12; p <= 16; ++p)
                    payment << (q.value(p).isNull() ? QString("NULL") : q.value(p).toString());
                EXPECT_EQ(payment, c.paymentColumns);
            }
            // No row beyond the rooms asked for.
            EXPECT_FALSE(db->session().next(q));
        }
        // 打印位置 counts from 1 in work-list order. With three rooms, 103 is at 1 and 101 at 3.
        QSqlQuery positions = db->session().exec("SELECT \"打印位置\" FROM rzjl ORDER BY \"ID\"");
        for (int i = 1; i <= c.rooms; ++i) {
            ASSERT_TRUE(db->session().next(positions));
            EXPECT_EQ(positions.value(0).toInt(), i);
        }
        QSqlQuery order = db->session().exec("SELECT \"业务单编号\", \"客人姓名\", \"付款方式\", \"开房日期\", \"开房时间\", "
                                            "\"预收款\", \"签单单位\" FROM zzkrk");
        // One row for the whole order, with the deposit once; the loop above has checked the rows
        // per room.
        ASSERT_TRUE(db->session().next(order));
        EXPECT_EQ(order.value(0).toLongLong(), r.order);
        EXPECT_EQ(order.value(2).toString(), c.payment);
        EXPECT_EQ(order.value(3).toString() + " " + order.value(4).toString(), "2026-3-5 9:05:07");
        EXPECT_EQ(Amount::fromVariant(order.value(5)).toGeneralText(), c.paymentColumns[0]);
        EXPECT_EQ(order.value(6).isNull() ? QString("NULL") : order.value(6).toString(), c.paymentColumns[1]);
        EXPECT_FALSE(db->session().next(order));
        EXPECT_EQ(count("lskr", "\"姓名\" = ? AND \"证件号码\" = ?", {"王五", "110101199001011234"}), 1);
        // Occupying a room also clears its hold, so a later release by the same desk finds nothing
        // of it.
        EXPECT_EQ(count("kfztk", "\"客房状态\" = ? AND \"开房占用\" IS NULL AND \"长途开通\" = ?",
                        {RoomState::kOccupied, "否"}),
                  c.rooms);
        EXPECT_EQ(count("kfztk", "\"客房状态\" = ? AND \"客房状态图\" = ?", {RoomState::kOccupied, QByteArray("有客")}),
                  c.rooms);
        EXPECT_EQ(count("kfztk", "\"客房状态\" = ?", {RoomState::kClean}), kAllRooms.size() - c.rooms);
        // A signed bill brings in no cash, so there is no ledger row. The other ways post the 520
        // once, however many rooms there are.
        if (c.payment == StayValue::kSigned) {
            EXPECT_EQ(count("dqxjk"), 0);
        } else {
            EXPECT_EQ(count("dqxjk", "\"类别\" = ? AND \"收支现金数\" = 520 AND \"业务单编号\" = ?", {"入住收款", r.order}), 1);
            EXPECT_EQ(count("dqxjk"), 1);
        }
    }
}

TEST_F(CheckIn, AGuestOnFileIsNotFiledAgain)
{
    // Same name and ID number but another address: the guest still counts as on file.
    AddRow(db->session(), "lskr", {{"姓名", "王五"}, {"证件号码", "110101199001011234"}, {"地址", "旧地址"}});
    const CheckInInput in = input(3);
    holdAll(in);
    ASSERT_TRUE(ConfirmCheckIn(db->session(), in, kDesk, kStamp).confirmed);
    EXPECT_EQ(count("lskr"), 1);
    EXPECT_EQ(count("krrzk"), 3);
}

// Rooms the form no longer holds are refused by name, every one of them,
// so the clerk can pick others; any other failure is the confirmation's.
TEST_F(CheckIn, AFailureInsideTheTransactionLeavesEveryTableAsBefore)
{
    struct Case {
        const char *name;
        std::function<void(CheckIn &)> arrange;
        QStringList lost;   // empty: the confirmation's failure
    };
    // Four ways to fail after the holds were taken. The first breaks a write and gives the general
    // failure; in the others a hold is no longer this desk's, and the result names the rooms.
    const std::vector<Case> cases = {
        {"the ledger posting fails", [](CheckIn &t) { FailEvery(*t.db, "dqxjk", "INSERT"); }, {}},
        {"a room was taken by another desk meanwhile",
         [](CheckIn &t) {
             t.db->session().exec("UPDATE kfztk SET \"开房占用\" = ? WHERE \"客房号\" = ?", {kOtherDesk, "102"});
         },
         {"102"}},
        {"a room is occupied meanwhile",
         [](CheckIn &t) {
             t.db->session().exec("UPDATE kfztk SET \"客房状态\" = ?, \"开房占用\" = NULL WHERE \"客房号\" = ?",
                                 {RoomState::kOccupied, "101"});
         },
         {"101"}},
        {"a hold freed meanwhile and another room taken",
         [](CheckIn &t) {
             ReleaseHolds(t.db->session(), kDesk, {"103"});
             t.db->session().exec("UPDATE kfztk SET \"开房占用\" = ? WHERE \"客房号\" = ?", {kOtherDesk, "101"});
         },
         {"101", "103"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        const CheckInInput in = input(3);
        holdAll(in);
        c.arrange(*this);
        // Taken after arrange(), so the other desk's doings belong to the state that must be kept.
        const auto before = snapshot();

        const CheckInResult r = ConfirmCheckIn(db->session(), in, kDesk, kStamp);

        EXPECT_FALSE(r.confirmed);
        EXPECT_EQ(r.message, c.lost.isEmpty() ? CheckInMessage::kFailed : RoomsNoLongerHeld(c.lost).text());
        EXPECT_EQ(r.lostRooms, c.lost);
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(RoomsNoLongerHeld({"101", "103"}).text(),
              "客房 101、103 已不再为本窗体保留(保留超时已被释放,或已被其他工作站使用),已从开房列表中移出,"
              "请另选房间后再确定!");
}

// A NUL pasted into a typed field gets the table layer's refusal rather
// than the confirmation's failure; nothing is written. The refusal names the
// field where a table row meets it first, not in the guest file's statement.
TEST_F(CheckIn, ATypedNulIsRefusedAndWritesNothing)
{
    // Built from a QChar, since a literal with \0 in it would end there when converted from const
    // char *.
    const QString nul(QChar(0));
    const QString unnamed = "文本中含有空字符 (U+0000)，不能保存";
    const struct {
        const char *field;
        std::function<void(CheckInInput &)> type;
        QString refusal;
    } cases[] = {
        {"guest name", [&](CheckInInput &in) { in.name = "王" + nul + "五"; }, unnamed},
        {"address", [&](CheckInInput &in) { in.address = "北京路" + nul; }, unnamed},
        {"remark", [&](CheckInInput &in) { in.remark = nul + "靠窗"; }, "“开房备注”中含有空字符 (U+0000)，不能保存"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        freshDatabase();
        CheckInInput in = input(2);
        c.type(in);
        // The holds are good and the amounts in range, so only the NUL can be the reason for the
        // refusal.
        holdAll(in);
        const auto before = snapshot();

        const CheckInResult r = ConfirmCheckIn(db->session(), in, kDesk, kStamp);

        EXPECT_FALSE(r.confirmed);
        // The clerk sees what is wrong with the text, not CheckInMessage::kFailed, which would
        // invite the same attempt again.
        EXPECT_EQ(r.message, c.refusal);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(CheckIn, TwoDesksHoldingAndConfirmingTheSameRoomOneSucceeds)
{
    std::array<CheckInResult, 2> results;
    const CheckInInput in = input(1);
    // Each desk has its own session and writes only its own element of results, and the input is
    // only read, so no lock is needed.
    const auto errors = RunTwoDesksAtOnce(*db, [&](int desk, DbSession &session) {
        const QString holder = RoomHolder(QString("WS0%1").arg(desk + 1), "TForm5");
        // The result is ignored on purpose: the desk that gets no hold goes on to confirm all the
        // same, and must be turned down there.
        HoldRoom(session, in.rooms[0].room, holder, kLease);
        results[desk] = ConfirmCheckIn(session, in, holder, kStamp);
    });
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    // Exactly one of the two succeeds; two successes and two refusals would both fail here.
    EXPECT_NE(results[0].confirmed, results[1].confirmed);
    for (const CheckInResult &r : results) {
        if (!r.confirmed) {
            EXPECT_EQ(r.lostRooms, QStringList{in.rooms[0].room});
        }
    }
    // One order, one stay and one posting: the losing desk left no rows behind.
    EXPECT_EQ(count("krrzk"), 1);
    EXPECT_EQ(count("zzkrk"), 1);
    EXPECT_EQ(count("dqxjk"), 1);
    EXPECT_EQ(roomState(in.rooms[0].room), RoomState::kOccupied);
}

// Two desks confirm check-ins of other rooms at once: each learns the
// number stored for its own rooms, and no number serves twice.
TEST_F(CheckIn, TwoDesksConfirmingAtOnceEachLearnTheNumberStoredForTheirRooms)
{
    const qint64 before = counter();
    // Both start with room 101; the second gets its own room, name and ID number, so the desks
    // compete for nothing but the order number.
    std::array<CheckInInput, 2> inputs = {input(1), input(1)};
    inputs[1].name = "赵六";
    inputs[1].idNumber = "110101199202022345";
    inputs[1].rooms[0].room = "102";
    const std::array<QString, 2> holders = {kDesk, kOtherDesk};
    // Held beforehand, one after the other, so that only the confirmations run at the same time.
    for (int desk = 0; desk < 2; ++desk)
        ASSERT_TRUE(HoldRoom(db->session(), inputs[desk].rooms[0].room, holders[desk], kLease));
    std::array<CheckInResult, 2> results;
    const auto errors = RunTwoDesksAtOnce(*db, [&](int desk, DbSession &session) {
        results[desk] = ConfirmCheckIn(session, inputs[desk], holders[desk], kStamp);
    });
    for (int desk = 0; desk < 2; ++desk) {
        SCOPED_TRACE(desk);
        EXPECT_EQ(errors[desk], "");
        ASSERT_TRUE(results[desk].confirmed) << results[desk].message.toStdString();
        // The number is looked up by room, so a desk that was told the other's number fails even
        // though both numbers exist.
        EXPECT_EQ(db->session()
                      .scalar("SELECT \"业务单编号\" FROM krrzk WHERE \"所开房间号\" = ?", {inputs[desk].rooms[0].room})
                      .toLongLong(),
                  results[desk].order);
        EXPECT_EQ(count("zzkrk", "\"业务单编号\" = ? AND \"客人姓名\" = ?", {results[desk].order, inputs[desk].name}), 1);
        EXPECT_EQ(count("dqxjk", "\"业务单编号\" = ?", {results[desk].order}), 1);
    }
    // Which desk comes first is open, hence sets. A number given twice would leave one element on
    // the left and not match the two on the right.
    EXPECT_EQ(std::set<qint64>({results[0].order, results[1].order}), std::set<qint64>({before + 1, before + 2}));
}

TEST_F(CheckIn, HoldsAreTakenFromCleanRoomsAndReleasedOnlyByTheirHolder)
{
    // Two rooms for one desk and one for the other, so that releasing by holder and releasing by
    // room give different counts.
    ASSERT_TRUE(HoldRoom(db->session(), "101", kDesk, kLease));
    ASSERT_TRUE(HoldRoom(db->session(), "102", kDesk, kLease));
    ASSERT_TRUE(HoldRoom(db->session(), "103", kOtherDesk, kLease));
    EXPECT_FALSE(HoldRoom(db->session(), "101", kOtherDesk, kLease));   // not clean any more
    db->session().exec("UPDATE kfztk SET \"客房状态\" = ? WHERE \"客房号\" = ?", {RoomState::kRepair, "104"});
    // A room under repair cannot be held either: being free of a holder is not enough, the state
    // must be clean.
    EXPECT_FALSE(HoldRoom(db->session(), "104", kDesk, kLease));

    // Naming another desk's room frees nothing of it.
    EXPECT_EQ(ReleaseHolds(db->session(), kOtherDesk, {"101"}), 0);
    // Without a list the holder's rooms are all released, here just 103; the two rooms of kDesk
    // stay held.
    EXPECT_EQ(ReleaseHolds(db->session(), kOtherDesk), 1);
    EXPECT_EQ(roomState("101"), RoomState::kHeld);
    EXPECT_EQ(roomState("102"), RoomState::kHeld);
    EXPECT_EQ(roomState("103"), RoomState::kClean);

    EXPECT_EQ(ReleaseHolds(db->session(), kDesk, {"102"}), 1);   // moved out of the work list
    EXPECT_EQ(roomState("101"), RoomState::kHeld);
    EXPECT_EQ(roomState("102"), RoomState::kClean);
    // Only 101 is left. A released room must lose its holder as well as its state.
    EXPECT_EQ(count("kfztk", "\"开房占用\" IS NOT NULL"), 1);
    EXPECT_EQ(ReleaseHolds(db->session(), kDesk), 1);
    // Seven of the eight: 104 is still under repair, since releasing touches only rooms that were
    // held.
    EXPECT_EQ(count("kfztk", "\"客房状态\" = ?", {RoomState::kClean}), kAllRooms.size() - 1);
}

} // namespace
