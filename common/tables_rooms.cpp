/*
 * Defines three tables: the rooms, the room counts per state, and the single row of counters and
 * billing rules. Each builder fills a TableDef with its name, columns, unique column sets and
 * initial rows, and RoomTables() hands the three over as one list. The rooms start without rows,
 * while the other two definitions carry the rows that the program expects to find.
 */
#include "common/server_tables.h"

namespace ServerTableParts {

namespace {

// One row per room.
TableDef roomTable()
{
    // 客房号 is both required and unique, so a room number identifies exactly one row. 长途开通 and 费用不足
    // are required texts that default to 否.
    return {QStringLiteral("kfztk"),
            {key(), requiredText(QStringLiteral("客房号")), text(QStringLiteral("房间类型")),
             decimal(QStringLiteral("房间单价")), decimal(QStringLiteral("钟点房价")),
             text(QStringLiteral("客房状态")), blob(QStringLiteral("客房状态图")), text(QStringLiteral("客房代码")),
             {QStringLiteral("长途开通"), ColumnType::Text, true, QStringLiteral("否")},
             {QStringLiteral("费用不足"), ColumnType::Text, true, QStringLiteral("否")},
             text(QStringLiteral("刷卡参数")), decimal(QStringLiteral("保洁工费"))},
            {{QStringLiteral("客房号")}},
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
    // The position in this list decides the 序号: 清扫中 is 1, 清洁 2, 维修中 3 and 有客 4. Reordering or
    // inserting a state would renumber the rows that are addressed by that number.
    const QStringList states = {QStringLiteral("清扫中"), QStringLiteral("清洁"), QStringLiteral("维修中"), QStringLiteral("有客")};
    // The index starts at 0 and 序号 at 1, hence i + 1; each count begins at 0.
    for (int i = 0; i < states.size(); ++i)
        t.initialRows.push_back({{QStringLiteral("序号"), i + 1}, {QStringLiteral("客房状态"), states[i]}, {QStringLiteral("房间数"), 0}});
    return t;
}

// The one row of counters, billing rules, default deposit and audit time.
TableDef parameterTable()
{
    // No unique column set is declared, so nothing here but the ID tells rows apart; the
    // definition supplies just one row.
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
    // The fractions are given as the text "0.5", not as doubles. The audit time has no leading
    // zero in its hour, which matters in a text comparison: "3:00:00" and "03:00:00" are different
    // values.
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

} // namespace

std::vector<TableDef> RoomTables()
{
    return {roomTable(), stateCountTable(), parameterTable()};
}

} // namespace ServerTableParts
