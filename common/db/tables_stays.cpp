#include "common/db/server_tables.h"

#include "common/text/text_formats.h"

namespace ServerTableGroups {

namespace {

ColumnDef shortageFlag()
{
    return computed({QStringLiteral("费用不足"), ColumnType::Text, true, QStringLiteral("否")});
}

// The guest and payment columns every stay table repeats.
std::vector<ColumnDef> guestAndPaymentColumns()
{
    return {text(QStringLiteral("客人姓名")), text(QStringLiteral("证件类型")), text(QStringLiteral("证件号码")),
            text(QStringLiteral("性别")), text(QStringLiteral("国籍")), text(QStringLiteral("性质")),
            text(QStringLiteral("地址")), text(QStringLiteral("付款方式")), decimal(QStringLiteral("预收款")),
            text(QStringLiteral("签单单位")), text(QStringLiteral("开户银行")), text(QStringLiteral("信用卡号")),
            text(QStringLiteral("支票账号")), text(QStringLiteral("会员卡号"))};
}

// The room columns of a room stay, in house or in the history.
std::vector<ColumnDef> roomStayColumns()
{
    return {text(QStringLiteral("开房备注")), text(QStringLiteral("开房操作员")),
            text(QStringLiteral("开房日期")), text(QStringLiteral("开房时间")),
            requiredText(QStringLiteral("所开房间号")), text(QStringLiteral("房间类型")),
            decimal(QStringLiteral("开房价")), text(QStringLiteral("计费方式")), integer(QStringLiteral("预住时间"))};
}

TableDef withColumns(TableDef table, const std::vector<ColumnDef> &more)
{
    table.columns.insert(table.columns.end(), more.begin(), more.end());
    return table;
}

// One row per in-house business order.
TableDef inHouseOrderTable()
{
    TableDef t{QStringLiteral("zzkrk"), {key(), {QStringLiteral("业务单编号"), ColumnType::Integer, true, {}}}, {}, {}};
    t = withColumns(t, guestAndPaymentColumns());
    t = withColumns(t, {text(QStringLiteral("开房日期")), text(QStringLiteral("开房时间")),
                        computed(decimal(QStringLiteral("当前房费"))), computed(decimal(QStringLiteral("剩余款"))),
                        shortageFlag()});
    t.uniques = {{QStringLiteral("业务单编号")}};
    return t;
}

// One row per room of an in-house order; a room is in at most one of them.
TableDef inHouseRoomTable()
{
    TableDef t{QStringLiteral("krrzk"), {key(), {QStringLiteral("业务单编号"), ColumnType::Integer, true, {}}}, {}, {}};
    t = withColumns(t, guestAndPaymentColumns());
    t = withColumns(t, roomStayColumns());
    t = withColumns(t, {shortageFlag()});
    t.uniques = {{QStringLiteral("所开房间号")}};
    return t;
}

// The permanent check-in history, one row per room stay.
TableDef stayHistoryTable()
{
    TableDef t{QStringLiteral("rzjl"), {key(), {QStringLiteral("业务单编号"), ColumnType::Integer, true, {}}}, {}, {}};
    t = withColumns(t, guestAndPaymentColumns());
    t = withColumns(t, roomStayColumns());
    t = withColumns(t, {integer(QStringLiteral("打印位置")),
                        {QStringLiteral("退房时间"), ColumnType::DateTime, true, TextFormats::kOpenStayMark},
                        queryMark()});
    // Check-out finds a room stay by the first four and the open-stay mark.
    // The end belongs to the key: a room change may move an open stay into
    // a room the same order checked in together and has settled since.
    t.uniques = {{QStringLiteral("业务单编号"), QStringLiteral("所开房间号"), QStringLiteral("开房日期"),
                  QStringLiteral("开房时间"), QStringLiteral("退房时间")}};
    // The daily audit reads only the stays that end on or after its date.
    t.indexes = {{QStringLiteral("退房时间")}};
    return withDayKeys(t, {{QStringLiteral("开房日期"), {}}, {QStringLiteral("开房日期"), QStringLiteral("开房时间")}});
}

// The guest file: one row per name and ID number.
TableDef guestFileTable()
{
    return {QStringLiteral("lskr"),
            {key(), requiredText(QStringLiteral("姓名")), text(QStringLiteral("证件类型")),
             {QStringLiteral("证件号码"), ColumnType::Text, true, QVariant(QStringLiteral(""))}, text(QStringLiteral("性别")),
             text(QStringLiteral("籍贯")), text(QStringLiteral("地址")), text(QStringLiteral("类别")),
             text(QStringLiteral("习惯"))},
            {{QStringLiteral("姓名"), QStringLiteral("证件号码")}},
            {}};
}

// Rooms picked on the check-in and add-room forms before confirmation.
TableDef pickedRoomTable()
{
    return {QStringLiteral("kflsk"),
            {key(), text(QStringLiteral("客房号")), text(QStringLiteral("房间类型")), decimal(QStringLiteral("开房价")),
             integer(QStringLiteral("预住时间")), text(QStringLiteral("计费方式")),
             decimal(QStringLiteral("单间预计费用"))},
            {},
            {}};
}

// The front desk's cash ledger, an append-only running balance. Every row
// carries its balances: the next posting goes on from the last one.
TableDef frontDeskCashTable()
{
    const auto balance = [](const QString &name) { return ColumnDef{name, ColumnType::Decimal, true, {}}; };
    const TableDef ledger{QStringLiteral("dqxjk"),
                          {key(), text(QStringLiteral("类别")), balance(QStringLiteral("原现金数")),
                           balance(QStringLiteral("收支现金数")), balance(QStringLiteral("当前现金")),
                           text(QStringLiteral("日期")), text(QStringLiteral("时间")), text(QStringLiteral("操作员")),
                           integer(QStringLiteral("业务单编号")), queryMark()},
                          {},
                          {}};
    // Postings append by a statement of their own: a range read gives their
    // rows the key before it counts on it.
    return withDayKeys(ledger, {{QStringLiteral("日期"), {}}});
}

// One row per shift handover and per hand-in to the finance office; each
// moves the till in the cash ledger too.
TableDef shiftHandoverTable()
{
    return {QStringLiteral("jjb"),
            {key(), text(QStringLiteral("交接班日期")), text(QStringLiteral("交接班时间")),
             text(QStringLiteral("交班人员")), text(QStringLiteral("接班人员")), decimal(QStringLiteral("应交现金数")),
             decimal(QStringLiteral("实交现金数")), integer(QStringLiteral("应交卡数")),
             integer(QStringLiteral("实交卡数")), text(QStringLiteral("交接班备注")), queryMark()},
            {},
            {}};
}

TableDef handInTable()
{
    return {QStringLiteral("jkjl"),
            {key(), text(QStringLiteral("缴款日期")), text(QStringLiteral("缴款时间")), text(QStringLiteral("交款人员")),
             text(QStringLiteral("收款人员")), decimal(QStringLiteral("缴款金额")), text(QStringLiteral("备注")),
             queryMark()},
            {},
            {}};
}

// One settled room line per room, written at check-out.
TableDef settledRoomTable()
{
    TableDef t{QStringLiteral("tfzk"), {key(), {QStringLiteral("业务单编号"), ColumnType::Integer, true, {}}}, {}, {}};
    t = withColumns(t, {text(QStringLiteral("开房日期")), text(QStringLiteral("开房时间")),
                        text(QStringLiteral("客人姓名")), text(QStringLiteral("地址")),
                        text(QStringLiteral("会员卡号")), text(QStringLiteral("房间号")),
                        text(QStringLiteral("房间类型")), decimal(QStringLiteral("开房价")),
                        text(QStringLiteral("计费方式")), decimal(QStringLiteral("预收款")),
                        text(QStringLiteral("退房日期")), text(QStringLiteral("退房时间")),
                        decimal(QStringLiteral("在住时间")), decimal(QStringLiteral("房费")),
                        decimal(QStringLiteral("房间消费商品价")), decimal(QStringLiteral("电话费")),
                        decimal(QStringLiteral("房间设施损坏赔偿")), decimal(QStringLiteral("应收款")),
                        text(QStringLiteral("备注")), text(QStringLiteral("付款方式")),
                        text(QStringLiteral("签单单位")), text(QStringLiteral("开户银行")),
                        text(QStringLiteral("信用卡号")), text(QStringLiteral("支票账号")),
                        text(QStringLiteral("开房操作员")), text(QStringLiteral("退房操作员")),
                        text(QStringLiteral("查房人员")),
                        // The quantity recomputed from the stored times, as
                        // general-format text, beside the operator's values.
                        text(QStringLiteral("系统计时")), decimal(QStringLiteral("系统房费")),
                        text(QStringLiteral("费用改动")), integer(QStringLiteral("打印位置")), queryMark()});
    // The daily audit fetches the lines of one day's stays by order.
    t.indexes = {{QStringLiteral("业务单编号")}};
    return withDayKeys(t, {{QStringLiteral("退房日期"), {}},
                           {QStringLiteral("开房日期"), QStringLiteral("开房时间")},
                           {QStringLiteral("退房日期"), QStringLiteral("退房时间")}});
}

// One business bill per closed order, with the write-off columns of the
// bad-debt, on-account and signed-bill forms.
TableDef businessBillTable()
{
    // Check-out leaves some amounts unwritten; they must read as 0.
    const auto zero = [](const QString &name) { return ColumnDef{name, ColumnType::Decimal, true, 0}; };
    TableDef t{QStringLiteral("ywdzk"), {key(), {QStringLiteral("业务单编号"), ColumnType::Integer, true, {}}}, {}, {}};
    t = withColumns(t, {text(QStringLiteral("结算日期")), text(QStringLiteral("结算时间")),
                        text(QStringLiteral("客人姓名")), text(QStringLiteral("证件类型")),
                        text(QStringLiteral("证件号码")), text(QStringLiteral("性别")),
                        text(QStringLiteral("国籍")), text(QStringLiteral("地址")),
                        text(QStringLiteral("结算备注")), text(QStringLiteral("结算操作员")),
                        text(QStringLiteral("付款方式")), text(QStringLiteral("信用卡号")),
                        text(QStringLiteral("支票账号")), text(QStringLiteral("开户银行")),
                        text(QStringLiteral("签单单位")), zero(QStringLiteral("应收金额")),
                        zero(QStringLiteral("实收金额")), zero(QStringLiteral("呆账金额")),
                        zero(QStringLiteral("挂账金额")),
                        // Written with a cash-type bill at check-out; a signed
                        // bill has none, and a reprint must not take that for 0.
                        decimal(QStringLiteral("合计预收款"))});
    for (const QString &kind : {QStringLiteral("呆账"), QStringLiteral("挂账"), QStringLiteral("签单")}) {
        t = withColumns(t, {{kind + QStringLiteral("核销"), ColumnType::Text, false, QStringLiteral("  ?")},
                            text(kind + QStringLiteral("核销日期")), text(kind + QStringLiteral("核销时间")),
                            text(kind + QStringLiteral("核销操作员")), text(kind + QStringLiteral("核销备注"))});
    }
    t = withColumns(t, {queryMark()});
    t.uniques = {{QStringLiteral("业务单编号")}};
    return t;
}

// The daily audit's revenue rows, one per room stay charged on an audit
// date; the revenue statistics select them by 审核日期.
TableDef auditRevenueTable()
{
    TableDef t{QStringLiteral("ywk"),
               {key(), {QStringLiteral("业务单编号"), ColumnType::Integer, true, {}}, text(QStringLiteral("房间号")),
                text(QStringLiteral("客人姓名")), text(QStringLiteral("入住时间")), text(QStringLiteral("退房时间")),
                text(QStringLiteral("付款方式")), decimal(QStringLiteral("房费")), decimal(QStringLiteral("商品费")),
                decimal(QStringLiteral("电话费")), decimal(QStringLiteral("赔偿费")), decimal(QStringLiteral("合计金额")),
                requiredText(QStringLiteral("审核日期"))},
               {},
               {}};
    t.indexes = {{QStringLiteral("审核日期")}};
    return t;
}

// One row per room change, read by the room-change record query.
TableDef roomChangeLogTable()
{
    return {QStringLiteral("hflsk"),
            {key(), {QStringLiteral("业务单编号"), ColumnType::Integer, true, {}}, text(QStringLiteral("客人姓名")),
             text(QStringLiteral("原房间号")), text(QStringLiteral("现房间号")), decimal(QStringLiteral("原房间价")),
             decimal(QStringLiteral("现房间价")), text(QStringLiteral("计费方式")), text(QStringLiteral("换房日期")),
             text(QStringLiteral("换房时间")), text(QStringLiteral("操作员")), queryMark()},
            {},
            {}};
}

// One row per prepayment top-up, read by the top-up record query.
TableDef topUpRecordTable()
{
    return {QStringLiteral("xfjlk"),
            {key(), {QStringLiteral("业务单编号"), ColumnType::Integer, true, {}}, text(QStringLiteral("客人姓名")),
             text(QStringLiteral("续费日期")), text(QStringLiteral("续费时间")), decimal(QStringLiteral("续费金额")),
             text(QStringLiteral("操作员")), text(QStringLiteral("备注")), queryMark()},
            {},
            {}};
}

// One row per further guest card written for an in-house room, read by the
// re-issue record query. 刷卡结果 is the encoder's answer, so a row whose
// card failed is not read as a card written.
TableDef cardReissueLogTable()
{
    return {QStringLiteral("bkjl"),
            {key(), {QStringLiteral("业务单编号"), ColumnType::Integer, true, {}}, text(QStringLiteral("房间号")),
             text(QStringLiteral("补刷卡原因")), text(QStringLiteral("补刷卡日期")), text(QStringLiteral("补刷卡时间")),
             text(QStringLiteral("补刷卡操作员")), text(QStringLiteral("卡起始日期")),
             text(QStringLiteral("卡起始时间")), text(QStringLiteral("卡失效日期")), text(QStringLiteral("卡失效时间")),
             text(QStringLiteral("刷卡结果")), queryMark()},
            {},
            {}};
}

// One row per correction of settled business, with its reason.
TableDef adjustmentLogTable()
{
    return {QStringLiteral("sjtzjl"),
            {key(), integer(QStringLiteral("业务单编号")), text(QStringLiteral("房间号")),
             text(QStringLiteral("调整项目")), decimal(QStringLiteral("调整金额")), text(QStringLiteral("调整日期")),
             text(QStringLiteral("调整时间")), text(QStringLiteral("操作员")), text(QStringLiteral("调整备注")),
             queryMark()},
            {},
            {}};
}

// One row per corrected check-in or check-out time; its record query
// selects by 修改时间.
TableDef timeChangeLogTable()
{
    TableDef t{QStringLiteral("sjgdjl"),
               {key(), integer(QStringLiteral("业务单编号")), text(QStringLiteral("客房号")),
                text(QStringLiteral("客人姓名")), dateTime(QStringLiteral("原入住时间")),
                dateTime(QStringLiteral("原退房时间")), dateTime(QStringLiteral("现入住时间")),
                dateTime(QStringLiteral("现退房时间")), text(QStringLiteral("修改人员")),
                dateTime(QStringLiteral("修改时间")), text(QStringLiteral("修改备注")),
                text(QStringLiteral("修改类别")), queryMark()},
               {},
               {}};
    t.indexes = {{QStringLiteral("修改时间")}};
    return t;
}

// One row per charge added to a settled line after check-out.
TableDef extraChargeLogTable()
{
    return {QStringLiteral("fyzj"),
            {key(), text(QStringLiteral("追加日期")), text(QStringLiteral("追加时间")), text(QStringLiteral("操作员")),
             decimal(QStringLiteral("追加金额")), integer(QStringLiteral("业务单编号")), text(QStringLiteral("房间号")),
             text(QStringLiteral("追加类别")), text(QStringLiteral("追加对象付款方式")), text(QStringLiteral("备注")),
             queryMark()},
            {},
            {}};
}

// One row per reprinted bill or check-in sheet, read by the reprint log
// query. The order number is kept as text: the catering bill reprint writes
// its own bill numbers here.
TableDef reprintLogTable()
{
    return {QStringLiteral("bdyjlk"),
            {key(), text(QStringLiteral("补打印日期")), text(QStringLiteral("补打印时间")),
             text(QStringLiteral("补打印类别")), text(QStringLiteral("补打印操作员")),
             text(QStringLiteral("补打印业务单号")), text(QStringLiteral("补打印原因")), queryMark()},
            {},
            {}};
}

} // namespace

std::vector<TableDef> StayTables()
{
    return {inHouseOrderTable(), inHouseRoomTable(), stayHistoryTable(), guestFileTable(), pickedRoomTable(),
            frontDeskCashTable(), shiftHandoverTable(), handInTable(), settledRoomTable(), businessBillTable(),
            auditRevenueTable(), roomChangeLogTable(), topUpRecordTable(), cardReissueLogTable(),
            adjustmentLogTable(), timeChangeLogTable(), extraChargeLogTable(), reprintLogTable()};
}

} // namespace ServerTableGroups
