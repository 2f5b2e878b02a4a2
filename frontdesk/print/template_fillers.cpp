/*
 * Builds the pages of the front desk's printed documents from one order's stored rows. Each entry
 * point reads through openOrderRows, lets paymentKind choose the document and hands plain structs
 * to the page builders, which put finished strings into slotTexts by slot name. A missing order or
 * too many rooms throws before a page is returned, so a caller never gets half a print. No state
 * is kept between calls, and the rows are read as they stand, so the form's commit has to come
 * first. Reprints show the operator stored with the order instead of the one in the PrintStamp.
 */
#include "frontdesk/print/template_fillers.h"

#include "common/db/db_error.h"
#include "common/db/table.h"
#include "common/text/text_formats.h"
#include "frontdesk/print/print_templates.h"
#include "frontdesk/print/template_fill.h"
#include "frontdesk/stay/stay_values.h"

#include <algorithm>
#include <array>
#include <optional>

namespace TemplateFillers {

namespace {

using PrintTemplates::Column;
using namespace TemplateFill;

// openOrderRows filters on this column, so a table passed to it must have it.
const QString kOrder = QStringLiteral("业务单编号");

// Chooses the document: Cash leads to the check-in sheet and the bill, Signed to the triple sheet
// and the signed bill, Other to an empty print or, in a reprint, a refusal.
enum class PaymentKind { Cash, Signed, Other };

PaymentKind paymentKind(const QString &payment)
{
    if (payment == StayValue::kSigned)
        return PaymentKind::Signed;
    // The prepaid ways count as Cash even when no notes change hands, because they share the same
    // documents. The text has to match a list entry exactly.
    if (StayValue::kPrepaidWays.contains(payment))
        return PaymentKind::Cash;
    return PaymentKind::Other;
}

QString orderText(qint64 order) { return QString::number(order); }

// A reprint of an order whose payment way has no document of that kind.
QString noDocumentFor(qint64 order, const QString &payment, const QString &document)
{
    return QStringLiteral("业务单 %1 的付款方式“%2”不是现金、信用卡、支票、会员卡或签单，没有可补打印的%3。")
        .arg(orderText(order), payment, document);
}

QString operatorStamp(const PrintStamp &stamp) { return TextFormats::operatorStamp(stamp.operatorCaption); }

// A room of an in-house row (krrzk) or a check-in record (rzjl).
struct StayRow {
    QString room;
    QString roomType;
    Amount price;
    QString billingMode;
    QString date;
    QString time;
    QString checkInOperator;
};

// A settled room line (tfzk).
struct BillLine {
    QString guest;
    QString payment;
    QString room;
    Amount price;
    QString billingMode;
    // Counted in days or hours, as billingMode says; RowUnits adds the unit when it is printed.
    Amount length;
    Amount roomCharge;
    Amount goods;
    Amount phone;
    Amount damage;
    // Printed as the row's subtotal.
    Amount due;
};

StayRow readStayRow(const Table &t)
{
    // The values go in by position, so this order must match the fields of StayRow. Two swapped
    // texts would still compile and print in each other's column.
    return {t.text(QStringLiteral("所开房间号")), t.text(QStringLiteral("房间类型")), t.amount(QStringLiteral("开房价")),
            t.text(QStringLiteral("计费方式")),  t.text(QStringLiteral("开房日期")), t.text(QStringLiteral("开房时间")),
            t.text(QStringLiteral("开房操作员"))};
}

// Rows in "打印位置 ASC" order, ties and rows without a place in table
// order; rows without a place first on both engines.
template <typename Row>
std::vector<Row> readByPrintPosition(Table &t, Row (*read)(const Table &))
{
    // The place is kept beside the row because Row has no field for it; it is dropped again after
    // sorting.
    std::vector<std::pair<std::optional<qint64>, Row>> rows;
    for (bool more = t.first(); more; more = t.next()) {
        const QVariant place = t.value(QStringLiteral("打印位置"));
        // A null place has to stay apart from 0: toLongLong() turns null into 0, which would mix
        // unplaced rows with a row really placed at 0.
        rows.emplace_back(place.isNull() ? std::nullopt : std::optional<qint64>(place.toLongLong()), read(t));
    }
    // An empty optional compares less than any number, which puts unplaced rows in front, and the
    // stable sort keeps ties as they were read. Places 2, null, 1 come out as null, 1, 2.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Row> sorted;
    for (auto &row : rows)
        sorted.push_back(std::move(row.second));
    return sorted;
}

std::vector<StayRow> inHouseRooms(DbSession &session, qint64 order)
{
    // These rows stay in table order; the sort by 打印位置 is applied to rzjl and tfzk, not to krrzk.
    Table t = openOrderRows(session, QStringLiteral("krrzk"), order);
    std::vector<StayRow> rows;
    for (bool more = t.first(); more; more = t.next())
        rows.push_back(readStayRow(t));
    return rows;
}

BillLine readBillLine(const Table &t)
{
    // Filled by position like StayRow. The last six fields are all amounts, so the compiler cannot
    // notice if two of them change places here or in BillLine.
    return {t.text(QStringLiteral("客人姓名")),        t.text(QStringLiteral("付款方式")),
            t.text(QStringLiteral("房间号")),          t.amount(QStringLiteral("开房价")),
            t.text(QStringLiteral("计费方式")),        t.amount(QStringLiteral("在住时间")),
            t.amount(QStringLiteral("房费")),          t.amount(QStringLiteral("房间消费商品价")),
            t.amount(QStringLiteral("电话费")),        t.amount(QStringLiteral("房间设施损坏赔偿")),
            t.amount(QStringLiteral("应收款"))};
}

// More rooms than a sheet has rows would leave rooms off a sheet whose
// totals count them.
void requireRowsFit(qint64 order, int rows)
{
    // A count equal to kRows still fits. The check throws instead of cutting the list, and it has
    // to run before rowSlot is asked for a row beyond the last.
    if (rows > PrintTemplates::kRows) {
        throw Refused(QStringLiteral("业务单 %1 有 %2 间房，单据最多只能打印 %3 间，未打印。")
                          .arg(order)
                          .arg(rows)
                          .arg(PrintTemplates::kRows));
    }
}

// The slot of a row (0-based) of a column of the report.
QString rowSlot(TemplateReport report, Column column, int row)
{
    const QStringList names = PrintTemplates::rowSlots(report, column);
    // The list's length depends on the report and the column, so a column the report does not have
    // ends here as a DbError instead of an out-of-range at(). The message counts rows from 1.
    if (row < 0 || row >= names.size())
        throw DbError(QStringLiteral("单据模板缺少第 %1 行的栏位。").arg(row + 1));
    return names.at(row);
}

// The order's in-house order row (zzkrk).
struct OrderRow {
    QString guest;
    QString payment;
    Amount prepayment;
    QString signingUnit;
};

OrderRow inHouseOrder(DbSession &session, qint64 order)
{
    Table t = openOrderRows(session, QStringLiteral("zzkrk"), order);
    // One row stands for the order: the first in table order is read and any further ones are
    // ignored.
    if (!t.first())
        throw Refused(QStringLiteral("在住客人中无业务单 %1，无法打印。").arg(order));
    return {t.text(QStringLiteral("客人姓名")), t.text(QStringLiteral("付款方式")), t.amount(QStringLiteral("预收款")),
            t.text(QStringLiteral("签单单位"))};
}

// QuickRep1: header and the room rows.
TemplatePage checkInSheet(qint64 order, const QString &guest, Amount prepayment, const QString &operatorText,
                          const PrintStamp &stamp, const std::vector<StayRow> &rows)
{
    requireRowsFit(order, int(rows.size()));
    const TemplateReport r = TemplateReport::CheckInSheet;
    TemplatePage page{r, {}};
    page.slotTexts.insert(QStringLiteral("QRLabel16"), orderText(order));
    page.slotTexts.insert(QStringLiteral("QRLabel25"), operatorText);
    page.slotTexts.insert(QStringLiteral("QRLabel17"), guest);
    page.slotTexts.insert(QStringLiteral("QRLabel19"), prepaymentMoney(prepayment));
    page.slotTexts.insert(QStringLiteral("QRLabel26"), printTime(stamp.dateCaption, stamp.timeCaption));
    // Created per page, so the first row of a sheet starts without a unit and cannot inherit one
    // from an earlier print.
    RowUnits units;
    for (int k = 0; k < int(rows.size()); ++k) {
        const StayRow &row = rows[k];
        units.take(row.billingMode);
        page.slotTexts.insert(rowSlot(r, Column::Room, k), row.room);
        page.slotTexts.insert(rowSlot(r, Column::RoomType, k), row.roomType);
        // Relies on the take() above: a price of 100 billed "天" becomes ￥100元/天.
        page.slotTexts.insert(rowSlot(r, Column::Price, k), units.price(row.price));
        page.slotTexts.insert(rowSlot(r, Column::CheckInTime, k), joinDateTime(row.date, row.time, 5));
    }
    return page;
}

// Room and price of rows `first`.. of a page (the triple sheet or its
// add-room overlay).
void fillRoomAndPrice(TemplatePage &page, const std::vector<StayRow> &rows, int first)
{
    RowUnits units;
    for (int k = 0; k < int(rows.size()); ++k) {
        units.take(rows[k].billingMode);
        // `first` moves the slots, not the rows: with first = 2, rows[0] lands in slot index 2,
        // the third line of the sheet, below the two rooms already printed there.
        page.slotTexts.insert(rowSlot(page.report, Column::Room, first + k), rows[k].room);
        page.slotTexts.insert(rowSlot(page.report, Column::Price, first + k), units.price(rows[k].price));
    }
}

struct TripleHeader {
    QString guest;
    QString signingUnit;
    QString checkInTime;
    QString checkInOperator;
};

// QuickRep3 in three copies: 第一联 结账联, 第二联 会计联, 第三联 存根联.
TemplatePrint tripleSheets(qint64 order, const TripleHeader &header, const std::vector<StayRow> &rows)
{
    requireRowsFit(order, int(rows.size()));
    // One entry per copy, holding the three characters that differ between copies. They are
    // null-terminated literals, which fromUtf16 needs when it is given no length.
    static const std::array<std::array<const char16_t *, 3>, 3> marks = {
        {{u"一", u"结", u"账"}, {u"二", u"会", u"计"}, {u"三", u"存", u"根"}}};
    TemplatePrint print;
    for (const auto &mark : marks) {
        TemplatePage page{TemplateReport::TripleSheet, {}};
        page.slotTexts.insert(QStringLiteral("QRLabel191"), orderText(order));
        page.slotTexts.insert(QStringLiteral("QRLabel192"), header.guest);
        page.slotTexts.insert(QStringLiteral("QRLabel197"), header.signingUnit);
        page.slotTexts.insert(QStringLiteral("QRLabel199"), header.checkInTime);
        page.slotTexts.insert(QStringLiteral("QRLabel190"), header.checkInOperator);
        page.slotTexts.insert(QStringLiteral("QRLabel369"), QString::fromUtf16(mark[0]));
        page.slotTexts.insert(QStringLiteral("QRLabel371"), QString::fromUtf16(mark[1]));
        page.slotTexts.insert(QStringLiteral("QRLabel372"), QString::fromUtf16(mark[2]));
        // Starts at row 0 and refills the rooms for each copy, with a fresh RowUnits inside, so
        // the three copies come out with the same units.
        fillRoomAndPrice(page, rows, 0);
        print.push_back(std::move(page));
    }
    return print;
}

// The check-in sheet of an in-house order with all its rooms (add room and
// top-up of a cash-kind order).
TemplatePrint inHouseCheckInSheet(DbSession &session, qint64 order, const OrderRow &head, const PrintStamp &stamp)
{
    // The operator comes from the stamp, the person at the desk now, and not from the room rows,
    // whose operator may belong to an earlier check-in.
    return {checkInSheet(order, head.guest, head.prepayment, operatorStamp(stamp), stamp,
                         inHouseRooms(session, order))};
}

// The order's bill row (ywdzk) and its settled room lines (tfzk).
struct SettledOrder {
    QString settleDate;
    QString settleTime;
    QString settleOperator;
    Amount receivable;            // 应收金额
    Amount received;              // 实收金额
    QVariant totalPrepayment;     // 合计预收款, null until stored
    Amount onAccount;             // 挂账金额
    Amount badDebt;               // 呆账金额
    std::vector<BillLine> lines;  // sorted by 打印位置
};

SettledOrder settledOrder(DbSession &session, qint64 order)
{
    Table bill = openOrderRows(session, QStringLiteral("ywdzk"), order);
    if (!bill.first())
        throw Refused(QStringLiteral("在已结算业务单中无业务单 %1，无法打印。").arg(order));
    SettledOrder s;
    s.settleDate = bill.text(QStringLiteral("结算日期"));
    s.settleTime = bill.text(QStringLiteral("结算时间"));
    s.settleOperator = bill.text(QStringLiteral("结算操作员"));
    s.receivable = bill.amount(QStringLiteral("应收金额"));
    s.received = bill.amount(QStringLiteral("实收金额"));
    // Read as a raw value so that "not stored" stays distinct from a stored zero; billReprint
    // refuses the first and prints the second.
    s.totalPrepayment = bill.value(QStringLiteral("合计预收款"));
    s.onAccount = bill.amount(QStringLiteral("挂账金额"));
    s.badDebt = bill.amount(QStringLiteral("呆账金额"));

    Table lines = openOrderRows(session, QStringLiteral("tfzk"), order);
    s.lines = readByPrintPosition(lines, &readBillLine);
    // From here on `lines` is not empty. checkOut, billReprint and bill call lines.front() without
    // a test of their own and depend on this.
    if (s.lines.empty())
        throw Refused(QStringLiteral("业务单 %1 没有已结算的房间，无法打印。").arg(order));
    // bill and signedBills do not count the rows themselves, so this check covers both.
    requireRowsFit(order, int(s.lines.size()));
    return s;
}

// The charge columns shared by the bill and the signed-bill bill.
void fillCharges(TemplatePage &page, const std::vector<BillLine> &lines)
{
    const TemplateReport r = page.report;
    // Signed-bill pages go over triple sheets that already carry room and price, so those two
    // columns are left out there.
    const bool withRoom = r == TemplateReport::Bill;
    RowUnits units;
    for (int k = 0; k < int(lines.size()); ++k) {
        const BillLine &line = lines[k];
        // Needed on the signed bill as well, although it prints no price: units.length() below
        // uses the same unit.
        units.take(line.billingMode);
        if (withRoom) {
            page.slotTexts.insert(rowSlot(r, Column::Room, k), line.room);
            page.slotTexts.insert(rowSlot(r, Column::Price, k), units.price(line.price));
        }
        page.slotTexts.insert(rowSlot(r, Column::Time, k), units.length(line.length));
        page.slotTexts.insert(rowSlot(r, Column::RoomCharge, k), money(line.roomCharge));
        page.slotTexts.insert(rowSlot(r, Column::Goods, k), money(line.goods));
        page.slotTexts.insert(rowSlot(r, Column::Phone, k), money(line.phone));
        page.slotTexts.insert(rowSlot(r, Column::Damage, k), money(line.damage));
        page.slotTexts.insert(rowSlot(r, Column::Subtotal, k), money(line.due));
    }
}

// QuickRep2.
TemplatePage bill(qint64 order, const SettledOrder &s, const QString &operatorText, Amount totalPrepayment,
                  bool settledOffCash, const PrintStamp &stamp)
{
    TemplatePage page{TemplateReport::Bill, {}};
    page.slotTexts.insert(QStringLiteral("QRLabel89"), orderText(order));
    page.slotTexts.insert(QStringLiteral("QRLabel96"), operatorText);
    // The guest of the first line by print position stands for the whole bill, even if other lines
    // name someone else.
    page.slotTexts.insert(QStringLiteral("QRLabel90"), s.lines.front().guest);
    page.slotTexts.insert(QStringLiteral("QRLabel78"), joinDateTime(s.settleDate, s.settleTime, 7));
    page.slotTexts.insert(QStringLiteral("QRLabel43"), money(totalPrepayment));
    // The balance uses the total passed in, not s.totalPrepayment, which may be null. Receivable
    // 500 against a total of 350 gives "补款：" and ￥150, or "0 " if settled off cash.
    const BalanceTexts balance = billBalance(s.receivable, totalPrepayment, settledOffCash);
    page.slotTexts.insert(QStringLiteral("QRLabel42"), balance.caption);
    page.slotTexts.insert(QStringLiteral("QRLabel44"), balance.amount);
    page.slotTexts.insert(QStringLiteral("QRLabel177"), money(s.receivable));
    // The time of this printing, which on a reprint is later than the settlement time in
    // QRLabel78.
    page.slotTexts.insert(QStringLiteral("QRLabel97"), printTime(stamp.dateCaption, stamp.timeCaption));
    fillCharges(page, s.lines);
    return page;
}

// QuickRep4, three passes over the three sheets.
TemplatePrint signedBills(const SettledOrder &s, const QString &settleTime, const QString &operatorText)
{
    TemplatePrint print;
    // The three pages are identical; unlike the triple sheets they carry no copy marks, since
    // those are already on the paper.
    for (int pass = 0; pass < 3; ++pass) {
        TemplatePage page{TemplateReport::SignedBill, {}};
        page.slotTexts.insert(QStringLiteral("QRLabel21"), money(s.receivable));
        page.slotTexts.insert(QStringLiteral("QRLabel20"), money(s.received));
        // The part still open: receivable 500 with 200 received prints ￥300.
        page.slotTexts.insert(QStringLiteral("QRLabel333"), money(s.receivable - s.received));
        page.slotTexts.insert(QStringLiteral("QRLabel343"), settleTime);
        page.slotTexts.insert(QStringLiteral("QRLabel345"), operatorText);
        fillCharges(page, s.lines);
        print.push_back(std::move(page));
    }
    return print;
}

} // namespace

Table openOrderRows(DbSession &session, const QString &table, qint64 order, Filter filter, const QStringList &columns)
{
    Table t(session, table);
    t.setColumns(columns);
    // The order condition is added to whatever the caller passed, so no caller can read another
    // order's rows by leaving it out. `filter` is a by-value parameter, and the caller's own
    // object stays unchanged.
    t.setFilter(filter.andEquals(kOrder, order));
    t.open();
    // Handed over open; callers move to the first row themselves and treat a false first() as "no
    // such order" or "no rows".
    return t;
}

TemplatePrint checkIn(DbSession &session, qint64 order, const PrintStamp &stamp)
{
    const OrderRow head = inHouseOrder(session, order);
    switch (paymentKind(head.payment)) {
    case PaymentKind::Cash:
        return inHouseCheckInSheet(session, order, head, stamp);
    case PaymentKind::Signed: {
        const std::vector<StayRow> rows = inHouseRooms(session, order);
        // Tested before rows.front(), which is undefined on an empty vector.
        if (rows.empty())
            throw Refused(QStringLiteral("业务单 %1 没有在住房间，无法打印。").arg(order));
        // Every room of one check-in carries the same time and operator.
        const StayRow &first = rows.front();
        const TripleHeader header{head.guest, head.signingUnit, joinDateTime(first.date, first.time, 3),
                                     first.checkInOperator};
        return tripleSheets(order, header, rows);
    }
    case PaymentKind::Other:
        break;
    }
    // Reached for PaymentKind::Other. The empty print is no error: TQRLabelForm::print takes it as
    // nothing to do.
    return {};
}

TemplatePrint addRoom(DbSession &session, qint64 order, int roomsBefore, const PrintStamp &stamp)
{
    const OrderRow head = inHouseOrder(session, order);
    switch (paymentKind(head.payment)) {
    case PaymentKind::Cash:
        return inHouseCheckInSheet(session, order, head, stamp);
    case PaymentKind::Signed: {
        // The added rooms are the check-in records placed after the ones the
        // order had.
        Filter after;
        // With roomsBefore = 2 this selects places 3 and up. It depends on the earlier rooms
        // holding places 1 to roomsBefore, and on the caller counting them before the new ones
        // were stored.
        after.andCompare(QStringLiteral("打印位置"), QStringLiteral(">"), roomsBefore);
        Table records = openOrderRows(session, QStringLiteral("rzjl"), order, after);
        const std::vector<StayRow> fresh = readByPrintPosition(records, &readStayRow);
        if (fresh.empty())
            throw Refused(QStringLiteral("业务单 %1 没有新加的房间，无法打印。").arg(order));
        // Counts the rooms already on the paper too: 5 before and 3 new make 8, which is checked
        // against kRows although this page holds 3.
        requireRowsFit(order, roomsBefore + int(fresh.size()));
        TemplatePrint print;
        for (int pass = 0; pass < 3; ++pass) {
            TemplatePage page{TemplateReport::AddRoomSheet, {}};
            // Just rooms and prices are filled, because the order's header is already printed on
            // the sheets this goes over.
            fillRoomAndPrice(page, fresh, roomsBefore);
            print.push_back(std::move(page));
        }
        return print;
    }
    case PaymentKind::Other:
        break;
    }
    return {};
}

TemplatePrint topUp(DbSession &session, qint64 order, const PrintStamp &stamp)
{
    // Read after the top-up was stored, so head.prepayment is already the raised sum and nothing
    // is added to it here.
    const OrderRow head = inHouseOrder(session, order);
    // Signed-bill orders take no prepayment: no sheet for them.
    if (paymentKind(head.payment) != PaymentKind::Cash)
        return {};
    return inHouseCheckInSheet(session, order, head, stamp);
}

TemplatePrint checkOut(DbSession &session, qint64 order, const CheckOutFigures &figures, const PrintStamp &stamp)
{
    const SettledOrder s = settledOrder(session, order);
    // The first line by print position decides the document for the whole order; the payment of
    // later lines is not looked at.
    switch (paymentKind(s.lines.front().payment)) {
    case PaymentKind::Cash: {
        // Worked out from the form's figures instead of read from the bill row, so it does not
        // depend on s.totalPrepayment. The same total is printed and used for the balance.
        const Amount total = checkOutTotalPrepayment(s.receivable, figures.prepaymentShown, figures.workListDue);
        return {bill(order, s, operatorStamp(stamp), total, figures.settledOffCash, stamp)};
    }
    case PaymentKind::Signed:
        // Takes the captions of the moment as settlement time, where billReprint takes the stored
        // date and time.
        return signedBills(s, joinDateTime(stamp.dateCaption, stamp.timeCaption, 3), operatorStamp(stamp));
    case PaymentKind::Other:
        break;
    }
    return {};
}

Reprint billReprint(DbSession &session, qint64 order, const PrintStamp &stamp)
{
    const SettledOrder s = settledOrder(session, order);
    const BillLine &first = s.lines.front();
    switch (paymentKind(first.payment)) {
    case PaymentKind::Cash: {
        // Without the prepayment the bill would ask the whole amount again.
        if (s.totalPrepayment.isNull())
            throw Refused(QStringLiteral("业务单 %1 的结账单没有存储合计预收款，无法补打印。").arg(order));
        // Safe to convert once the null case is refused above; a stored zero passes and prints as
        // a zero prepayment.
        const Amount total = Amount::fromVariant(s.totalPrepayment);
        // The form's flag is not at hand on a reprint, so it is derived from the row: an amount
        // above zero on account or in bad debt means the balance was not settled in cash.
        const bool offCash = s.onAccount > Amount() || s.badDebt > Amount();
        return {{bill(order, s, s.settleOperator, total, offCash, stamp)}, first.guest};
    }
    case PaymentKind::Signed:
        return {signedBills(s, joinDateTime(s.settleDate, s.settleTime, 3), s.settleOperator), first.guest};
    case PaymentKind::Other:
        break;
    }
    // Other ends here. A first print stays silent for such an order, but a reprint was asked for
    // by name and has to say why nothing comes.
    throw Refused(noDocumentFor(order, first.payment, QStringLiteral("结账单")));
}

Reprint checkInSheetReprint(DbSession &session, qint64 order, const PrintStamp &stamp)
{
    Table records = openOrderRows(session, QStringLiteral("rzjl"), order);
    if (!records.first())
        throw Refused(QStringLiteral("在入住记录中无业务单 %1，无法打印。").arg(order));
    // The first record in table order stands for the order.
    const QString guest = records.text(QStringLiteral("客人姓名"));
    // These header values are copied out now because readByPrintPosition walks the same table
    // again and leaves it past this record.
    const QString payment = records.text(QStringLiteral("付款方式"));
    const Amount prepayment = records.amount(QStringLiteral("预收款"));
    const QString signingUnit = records.text(QStringLiteral("签单单位"));
    const QString checkInOperator = records.text(QStringLiteral("开房操作员"));
    const QString checkInTime =
        joinDateTime(records.text(QStringLiteral("开房日期")), records.text(QStringLiteral("开房时间")), 3);
    // Sorted for printing, so the sheet's first room need not belong to the record that gave guest
    // and payment.
    const std::vector<StayRow> rows = readByPrintPosition(records, &readStayRow);

    switch (paymentKind(payment)) {
    case PaymentKind::Cash:
        // The inner braces make a print of one page, the outer ones pair it with the guest;
        // checkInSheet checks the room count before it fills a row.
        return {{checkInSheet(order, guest, prepayment, checkInOperator, stamp, rows)}, guest};
    case PaymentKind::Signed:
        return {tripleSheets(order, {guest, signingUnit, checkInTime, checkInOperator}, rows), guest};
    case PaymentKind::Other:
        break;
    }
    throw Refused(noDocumentFor(order, payment, QStringLiteral("入住单")));
}

} // namespace TemplateFillers
