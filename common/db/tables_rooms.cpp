#include "common/db/server_tables.h"

namespace ServerTableGroups {

namespace {

// One row per room.
TableDef roomTable()
{
    return {QStringLiteral("kfztk"),
            {key(), requiredText(QStringLiteral("客房号")), text(QStringLiteral("房间类型")),
             decimal(QStringLiteral("房间单价")), decimal(QStringLiteral("钟点房价")),
             text(QStringLiteral("客房状态")), blob(QStringLiteral("客房状态图")), text(QStringLiteral("客房代码")),
             {QStringLiteral("长途开通"), ColumnType::Text, true, QStringLiteral("否")},
             computed({QStringLiteral("费用不足"), ColumnType::Text, true, QStringLiteral("否")}),
             text(QStringLiteral("刷卡参数")), decimal(QStringLiteral("保洁工费")),
             // Which workstation's form holds the room while it is 开房中,
             // and until when: the desk renews the lease while the form is
             // open, and any desk frees a hold whose lease ran out.
             text(QStringLiteral("开房占用")), computed(dateTime(QStringLiteral("开房占用期限")))},
            {{QStringLiteral("客房号")}},
            {}};
}

// Room types with their default prices; the form finds a type by its name.
TableDef roomTypeTable()
{
    return {QStringLiteral("fjlx"),
            {key(), requiredText(QStringLiteral("房型")), decimal(QStringLiteral("房价")),
             decimal(QStringLiteral("钟点房价"))},
            {{QStringLiteral("房型")}},
            {}};
}

// Room counts per state; the program addresses the four rows by 序号.
TableDef stateCountTable()
{
    TableDef t{QStringLiteral("kfztktj"),
               {key(), {QStringLiteral("序号"), ColumnType::Integer, true, {}}, text(QStringLiteral("客房状态")),
                {QStringLiteral("房间数"), ColumnType::Integer, true, 0}},
               {{QStringLiteral("序号")}},
               {}};
    const QStringList states = {QStringLiteral("清扫中"), QStringLiteral("清洁"), QStringLiteral("维修中"), QStringLiteral("有客")};
    for (int i = 0; i < states.size(); ++i)
        t.initialRows.push_back({{QStringLiteral("序号"), i + 1}, {QStringLiteral("客房状态"), states[i]}, {QStringLiteral("房间数"), 0}});
    return t;
}

// The one row of counters, billing rules, default deposit and audit time.
TableDef parameterTable()
{
    TableDef t{QStringLiteral("ywdbh"),
               {key(), integer(QStringLiteral("业务单编号")), integer(QStringLiteral("预订单号")),
                text(QStringLiteral("跳单")), integer(QStringLiteral("默认押金")), integer(QStringLiteral("时间一")),
                integer(QStringLiteral("时间二")), integer(QStringLiteral("时间三")), decimal(QStringLiteral("计费天数")),
                decimal(QStringLiteral("取舍时数")), decimal(QStringLiteral("最低时数")), decimal(QStringLiteral("最高时数")),
                integer(QStringLiteral("钟点最低房费")),
                // A time of day in the long time format, compared as text with the clock caption.
                text(QStringLiteral("自动审核时间"))},
               {},
               {}};
    t.initialRows.push_back({{QStringLiteral("业务单编号"), 10000},
                             {QStringLiteral("预订单号"), 0},
                             {QStringLiteral("跳单"), QStringLiteral("是")},
                             {QStringLiteral("默认押金"), 100},
                             {QStringLiteral("时间一"), 6},
                             {QStringLiteral("时间二"), 12},
                             {QStringLiteral("时间三"), 18},
                             {QStringLiteral("计费天数"), QStringLiteral("0.5")},
                             {QStringLiteral("取舍时数"), QStringLiteral("0.5")},
                             {QStringLiteral("最低时数"), 3},
                             {QStringLiteral("最高时数"), 3},
                             {QStringLiteral("钟点最低房费"), 1},
                             {QStringLiteral("自动审核时间"), QStringLiteral("3:00:00")}});
    return t;
}

// Reservations: one head row per reservation, any number of room types.
TableDef reservationTable()
{
    return {QStringLiteral("ydk"),
            {key(), integer(QStringLiteral("预订单号")), text(QStringLiteral("预订人姓名")), text(QStringLiteral("联系电话")),
             text(QStringLiteral("地址")), text(QStringLiteral("备注")), dateTime(QStringLiteral("预订登记时间")),
             text(QStringLiteral("登记操作员")), dateTime(QStringLiteral("预订修改时间")), text(QStringLiteral("修改操作员")),
             {QStringLiteral("预订有效否"), ColumnType::Text, true, QStringLiteral("是")},
             {QStringLiteral("标志"), ColumnType::Integer, true, 0}, queryMark(), text(QStringLiteral("预订日期")),
             // Shown by the reservation history; no form writes them yet.
             text(QStringLiteral("预订方式")), text(QStringLiteral("预计入住日期")), text(QStringLiteral("预计入住时间")),
             text(QStringLiteral("预订时间")), text(QStringLiteral("预订操作员")), text(QStringLiteral("删除预订日期")),
             text(QStringLiteral("删除预订时间")), text(QStringLiteral("删除预订操作员"))},
            {},
            {}};
}

TableDef reservedRoomTypeTable()
{
    return {QStringLiteral("ydfxk"),
            {key(), integer(QStringLiteral("预订单号")), text(QStringLiteral("房型")), integer(QStringLiteral("数量")),
             decimal(QStringLiteral("单价")), dateTime(QStringLiteral("预计入住时间")), dateTime(QStringLiteral("预计退房时间"))},
            {},
            {}};
}

// Room usage calendar: one row per room and month, a mark per day.
TableDef usageCalendarTable()
{
    TableDef t{QStringLiteral("fjsyb"),
               {key(), requiredText(QStringLiteral("房间号")), requiredText(QStringLiteral("年月"))},
               {{QStringLiteral("房间号"), QStringLiteral("年月")}},
               {}};
    for (int day = 1; day <= 31; ++day)
        t.columns.push_back(integer(QString::number(day)));
    return t;
}

// Charged rooms per day of the month. The audit only edits these rows, so
// every database starts with all 31.
TableDef occupancyCountTable()
{
    TableDef t{QStringLiteral("yzytj"),
               {key(), {QStringLiteral("日"), ColumnType::Integer, true, {}},
                {QStringLiteral("占用房间数"), ColumnType::Integer, true, 0}},
               {{QStringLiteral("日")}},
               {}};
    for (int day = 1; day <= 31; ++day)
        t.initialRows.push_back({{QStringLiteral("日"), day}, {QStringLiteral("占用房间数"), 0}});
    return t;
}

// Chart rows of the month and year revenue statistics, one per day or
// month number; the statistics rewrite them and add any that are missing.
TableDef revenueChartTable(const QString &name, const QString &slot, int rows)
{
    TableDef t{name,
               {key(), {slot, ColumnType::Integer, true, {}}, {QStringLiteral("营业额"), ColumnType::Decimal, true, 0}},
               {{slot}},
               {}};
    for (int i = 1; i <= rows; ++i)
        t.initialRows.push_back({{slot, i}, {QStringLiteral("营业额"), 0}});
    return t;
}

// Message board shared with the catering program.
TableDef messageBoardTable()
{
    return {QStringLiteral("lyb"),
            {key(), dateTime(QStringLiteral("时间")), text(QStringLiteral("留言人")), text(QStringLiteral("性质")),
             text(QStringLiteral("内容"))},
            {},
            {}};
}

// One row per room cleaned: who cleaned it, when, and the fee it paid then.
TableDef cleaningRecordTable()
{
    TableDef t{QStringLiteral("bj"),
               {key(), text(QStringLiteral("保洁员")), text(QStringLiteral("房间号")),
                dateTime(QStringLiteral("清洁时间")), decimal(QStringLiteral("保洁工费")), text(QStringLiteral("备注")),
                queryMark()},
               {},
               {}};
    t.indexes = {{QStringLiteral("保洁员"), QStringLiteral("清洁时间")}};
    return t;
}

} // namespace

std::vector<TableDef> RoomTables()
{
    return {roomTable(),          roomTypeTable(),      stateCountTable(),    parameterTable(),
            reservationTable(),   reservedRoomTypeTable(), usageCalendarTable(),
            occupancyCountTable(), messageBoardTable(), cleaningRecordTable(),
            revenueChartTable(QStringLiteral("yyytj"), QStringLiteral("日"), 31),
            revenueChartTable(QStringLiteral("ndyytj"), QStringLiteral("月"), 12)};
}

} // namespace ServerTableGroups
