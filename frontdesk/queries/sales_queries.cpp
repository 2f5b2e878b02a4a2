/*
 * Describes the room goods and counter sales queries as data for the record query form. Each
 * starts from the shared log description with a common look added, gets its ways of searching, and
 * is stored with its menu action in a list built on first use.
 */
#include "frontdesk/queries/sales_queries.h"

#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/goods/goods_catalogues.h"

namespace {

const QString kGoodsName = QStringLiteral("商品名称");
const QString kDepartment = QStringLiteral("所属部门");

// Goods name (the catalogue's, "所有商品" for any), the two days and a
// department box that is only shown.
RecordQueryKind goodsKind(GoodsCatalogue catalogue, const QStringList &departments, const QString &department)
{
    RecordQueryKind kind;
    kind.caption = QStringLiteral("综合查询");
    kind.groupTitle = QStringLiteral("请输入查询商品名称及消费时间");
    // A function rather than a finished list, because no session exists while the table is being
    // built; the names are read from the session passed in when it is called. The catalogue is
    // captured by value since the function outlives this call.
    const auto goodsNames = [catalogue](DbSession &session) {
        QStringList names;
        for (const GoodsItem &item : ListGoods(session, catalogue))
            names << item.name;
        return names;
    };
    kind.pick = RecordQueryKind::Pick{kGoodsName, QStringLiteral("商品名称："), goodsNames, QStringLiteral("所有商品"),
                                      true};
    kind.days = RecordQueryKind::Days{};
    // This sets what the box displays and puts no condition on the rows; a caller that wants one
    // sets `also` on the returned kind.
    kind.shown = RecordQueryKind::Shown{QStringLiteral("所属部门："), departments, department};
    return kind;
}

RecordQueryDescription salesDescription(int form, const QString &caption, const QString &table,
                                        const QString &dateColumn, const QStringList &columns)
{
    RecordQueryDescription d = LogDescription(form, caption, table, dateColumn, columns);
    d.print.tableLines = true;
    d.printCaption = QStringLiteral("   打印列表");
    d.backCaption = QStringLiteral("   返回主界面");
    d.kindGroups = RecordQueryDescription::KindGroups::EnabledWhileChosen;
    return d;
}

std::vector<MenuQuery> salesQueries()
{
    std::vector<MenuQuery> queries;

    RecordQueryDescription d = salesDescription(
        27, QStringLiteral("房间商品消费查询"), QStringLiteral("spxfzk"), QStringLiteral("消费日期"),
        {QStringLiteral("业务单编号"), QStringLiteral("消费房间号"), kGoodsName, QStringLiteral("消费价格"),
         QStringLiteral("数量"), QStringLiteral("消费金额"), QStringLiteral("消费日期"), kDepartment});
    // The department box cannot be changed from "客房部", so the query keeps
    // that department whatever the rows hold.
    const QString roomDepartment = CatalogueDepartment(GoodsCatalogue::Room);
    RecordQueryKind goods = goodsKind(
        GoodsCatalogue::Room, QStringList{QStringLiteral("所有部门")} + CatalogueDepartments(GoodsCatalogue::Room),
        roomDepartment);
    // Set on the goods kind alone: showing all and searching by order number carry no department
    // condition.
    goods.also = Filter::equals(kDepartment, roomDepartment);
    // The prompt is left empty here and given as the group title instead.
    RecordQueryKind order = RecordQueryKind::orderNumber(QStringLiteral("按业务单编号查询"), {}, 30000);
    order.groupTitle = QStringLiteral("请输入业务单编号");
    // The kinds are copied into the list, so changes to `goods` or `order` must be made before
    // this line.
    d.kinds = {RecordQueryKind::all(QStringLiteral("显示所有商品消费记录")), goods, order};
    queries.push_back({QStringLiteral("actRoomGoodsQuery"), d});

    // Sales are stamped with a date-time; a day runs from 0:00:01 to 23:59:59.
    d = salesDescription(73, QStringLiteral("前台商品销售查询"), QStringLiteral("qtxsk"), QStringLiteral("销售时间"),
                         {kGoodsName, QStringLiteral("数量"), QStringLiteral("销售价格"), QStringLiteral("金额"),
                          QStringLiteral("销售时间"), QStringLiteral("备注")});
    d.dateTimeColumn = true;
    d.fromSeconds = 1;
    // The last second of a day: 23 × 3600 + 59 × 60 + 59 = 86399.
    d.toSeconds = 86399;
    // There is no order number kind and no department condition here, as this query lists neither
    // column.
    d.kinds = {RecordQueryKind::all(QStringLiteral("显示所有商品消费记录")),
               goodsKind(GoodsCatalogue::Desk, {QStringLiteral("前台")}, QStringLiteral("前台"))};
    queries.push_back({kDeskSalesAction, d});

    return queries;
}

} // namespace

const std::vector<MenuQuery> &FrontDeskSalesQueries()
{
    static const std::vector<MenuQuery> queries = salesQueries();
    return queries;
}
