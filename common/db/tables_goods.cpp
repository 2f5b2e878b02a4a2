#include "common/db/server_tables.h"

namespace ServerTableGroups {

namespace {

// A goods price list with its stock; the room and the desk list share it.
// One name per department, so a stay's goods name finds one price.
TableDef goodsCatalogue(const QString &name)
{
    return {name,
            {key(), requiredText(QStringLiteral("商品名称")), {QStringLiteral("价格"), ColumnType::Decimal, true, {}},
             {QStringLiteral("数量"), ColumnType::Integer, true, 0}, requiredText(QStringLiteral("所属部门"))},
            {{QStringLiteral("商品名称"), QStringLiteral("所属部门")}},
            {}};
}

// Breakable room items and what a guest pays for each, in whole yuan.
TableDef breakableTable()
{
    return {QStringLiteral("kfyswpk"),
            {key(), requiredText(QStringLiteral("损坏现象")), integer(QStringLiteral("参考赔偿金额"))},
            {{QStringLiteral("损坏现象")}},
            {}};
}

// One row per stock-in, with its sign.
TableDef stockInTable()
{
    return {QStringLiteral("rkjl"),
            {key(), text(QStringLiteral("入库日期")), text(QStringLiteral("入库时间")), text(QStringLiteral("商品名称")),
             integer(QStringLiteral("入库数量")), text(QStringLiteral("操作员")), text(QStringLiteral("所属部门")),
             queryMark()},
            {},
            {}};
}

// The stay a line belongs to: order and room, with the guest and start.
std::vector<ColumnDef> stayColumns()
{
    return {{QStringLiteral("业务单编号"), ColumnType::Integer, true, {}}, requiredText(QStringLiteral("房间号")),
            text(QStringLiteral("客人姓名")), text(QStringLiteral("开房日期")), text(QStringLiteral("开房时间"))};
}

const QStringList kStayIndex = {QStringLiteral("业务单编号"), QStringLiteral("房间号")};

// Goods consumed in a room during a stay; 编号 names the kfspk row whose
// stock it took, so a removal gives it back there.
TableDef goodsLineTable()
{
    TableDef t{QStringLiteral("splsk"), {key()}, {}, {}};
    for (ColumnDef &c : stayColumns())
        t.columns.push_back(std::move(c));
    for (ColumnDef c : {text(QStringLiteral("消费商品名称")), text(QStringLiteral("所属部门")),
                        integer(QStringLiteral("编号")), decimal(QStringLiteral("单价")), integer(QStringLiteral("数量")),
                        decimal(QStringLiteral("合计"))})
        t.columns.push_back(std::move(c));
    t.indexes = {kStayIndex, {QStringLiteral("编号")}};
    return t;
}

// Settled goods, written at check-out and by the later charge forms.
// 结算房间ID names the settled room line (tfzk) the goods were billed on:
// an order that took a settled room back holds that room twice. Rows
// written before it came are found by their order and room.
TableDef settledGoodsTable()
{
    TableDef t{QStringLiteral("spxfzk"),
               {key(), integer(QStringLiteral("业务单编号")), text(QStringLiteral("消费房间号")),
                text(QStringLiteral("商品名称")), decimal(QStringLiteral("消费价格")), integer(QStringLiteral("数量")),
                decimal(QStringLiteral("消费金额")), text(QStringLiteral("消费日期")), text(QStringLiteral("所属部门")),
                flag(QStringLiteral("标志")), queryMark(), integer(QStringLiteral("结算房间ID"))},
               {},
               {}};
    t.indexes = {{QStringLiteral("业务单编号")}, {QStringLiteral("结算房间ID")}};
    return t;
}

// Damage a guest pays for, in whole yuan, during a stay's check-out.
TableDef damageLineTable()
{
    TableDef t{QStringLiteral("shlsk"), {key()}, {}, {}};
    for (ColumnDef &c : stayColumns())
        t.columns.push_back(std::move(c));
    for (ColumnDef c : {text(QStringLiteral("房间设施损坏现象")), integer(QStringLiteral("赔偿金额")),
                        integer(QStringLiteral("损坏数量")), integer(QStringLiteral("合计"))})
        t.columns.push_back(std::move(c));
    t.indexes = {kStayIndex};
    return t;
}

// One row per front-desk sale for cash; the sales query lists them by time.
TableDef deskSaleTable()
{
    TableDef t{QStringLiteral("qtxsk"),
               {key(), text(QStringLiteral("商品名称")), decimal(QStringLiteral("销售价格")),
                dateTime(QStringLiteral("销售时间")), integer(QStringLiteral("数量")), decimal(QStringLiteral("金额")),
                text(QStringLiteral("备注")), queryMark()},
               {},
               {}};
    t.indexes = {{QStringLiteral("销售时间")}};
    return t;
}

} // namespace

std::vector<TableDef> GoodsTables()
{
    return {goodsCatalogue(QStringLiteral("kfspk")), goodsCatalogue(QStringLiteral("qtspk")), breakableTable(),
            stockInTable(), goodsLineTable(), settledGoodsTable(), damageLineTable(), deskSaleTable()};
}

} // namespace ServerTableGroups
