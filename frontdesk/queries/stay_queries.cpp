#include "frontdesk/queries/stay_queries.h"

#include "common/records/signing_units.h"
#include "frontdesk/desk/front_desk_context.h"

namespace {

const QString kOrderNumber = QStringLiteral("业务单编号");
const QString kGuest = QStringLiteral("客人姓名");

QStringList columns(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromUtf8(name);
    return list;
}

// By order number; rows of one order in the order they were written.
std::vector<SortKey> byOrderNumber()
{
    return {{kOrderNumber, true}, {QStringLiteral("ID"), true}};
}

// Landscape, column titles on every page, lines round every cell.
GridPrint::Options landscapePrint(const QString &title, const QString &headerCenter, bool pageTotals)
{
    GridPrint::Options print = RecordQueryPrint(title);
    print.headerCenter = headerCenter;
    print.companyCaption = QStringLiteral("业务单消费查询");
    print.landscape = true;
    print.columnTitlesOnEveryPage = true;
    print.tableLines = true;
    print.pageTotals = pageTotals;
    return print;
}

// Every signing unit's name, in the order they were added.
QStringList unitNames(DbSession &session)
{
    QStringList names;
    for (const SigningUnit &unit : SigningUnitsInTableOrder(session))
        names << unit.name;
    return names;
}

// The charges of a settled room line: what a page total adds up.
QStringList chargeSums()
{
    return columns({"房费", "房间消费商品价", "房间设施损坏赔偿", "电话费", "应收款"});
}

// Show all, by day and time of `dateColumn`, by exact name, by order
// number: the stay and check-out queries differ in their texts only.
RecordQueryDescription byKind(int form, const QString &caption, const QString &table, const QString &dateColumn,
                              const QString &timeColumn, const QStringList &gridColumns)
{
    RecordQueryDescription d = LogDescription(form, caption, table, dateColumn, gridColumns);
    d.timeColumn = timeColumn;
    d.sort = byOrderNumber();
    // The pickers start at 0:00:01, so a stay begun at midnight is left to the day before.
    d.timePickers = true;
    d.fromSeconds = 1;
    d.toSeconds = 86399;
    d.kindGroups = RecordQueryDescription::KindGroups::ShownWhileChosen;
    return d;
}

std::vector<MenuQuery> stayQueries()
{
    std::vector<MenuQuery> queries;

    RecordQueryDescription d = byKind(
        22, QStringLiteral("入住记录查询"), QStringLiteral("rzjl"), QStringLiteral("开房日期"),
        QStringLiteral("开房时间"),
        columns({"业务单编号", "所开房间号", "客人姓名", "房间类型", "开房价", "计费方式", "开房日期", "开房时间",
                 "付款方式", "签单单位", "开户银行", "信用卡号", "支票账号", "预收款", "开房操作员", "开房备注"}));
    d.kinds = {RecordQueryKind::all(QStringLiteral("显示所有入住记录")),
               RecordQueryKind::dayRange(QStringLiteral("按入住日期查询"), {}, QStringLiteral("的所有客人入住记录")),
               RecordQueryKind::exactText(QStringLiteral("按入住客人姓名查询"), kGuest,
                                          QStringLiteral("请输入入住客人姓名:")),
               RecordQueryKind::orderNumber(QStringLiteral("按入住业务单号查询"),
                                            QStringLiteral("请输入入住业务单编号:"))};
    d.pageCaption = QStringLiteral("历史入住记录查询");
    d.print = landscapePrint(QStringLiteral("入住记录查询"), QStringLiteral("历史客人入住记录列表"), false);
    queries.push_back({QStringLiteral("actStayQuery"), d});

    d = byKind(23, QStringLiteral("退房记录查询"), QStringLiteral("tfzk"), QStringLiteral("退房日期"),
               QStringLiteral("退房时间"),
               columns({"业务单编号", "房间号", "客人姓名", "房间类型", "开房价", "开房日期", "开房时间", "付款方式",
                        "签单单位", "开房操作员", "退房日期", "退房时间", "在住时间", "计费方式", "房费",
                        "房间消费商品价", "房间设施损坏赔偿", "电话费", "应收款", "退房操作员", "开户银行",
                        "信用卡号", "支票账号", "查房人员", "备注"}));
    // The list's reset text is no unit: querying it finds nothing.
    const RecordQueryKind::Pick unit{QStringLiteral("签单单位"), QStringLiteral("请选择签单单位:"), unitNames,
                                     QStringLiteral("签单单位列表")};
    d.kinds = {RecordQueryKind::all(QStringLiteral("显示所有退房记录")),
               RecordQueryKind::dayRange(QStringLiteral("按退房日期查询"), {}, QStringLiteral("的所有客人退房记录")),
               RecordQueryKind::exactText(QStringLiteral("按退房客人姓名查询"), kGuest,
                                          QStringLiteral("请输入退房客人姓名:")),
               RecordQueryKind::orderNumber(QStringLiteral("按业务单号查询"), QStringLiteral("请输入业务单编号:")),
               RecordQueryKind::pickList(QStringLiteral("按签单单位查询"), unit)};
    d.print = landscapePrint(QStringLiteral("退房记录查询"), QStringLiteral("退房记录列表"), true);
    d.printSums = chargeSums();
    queries.push_back({QStringLiteral("actCheckOutQuery"), d});

    // Settled orders above, the room lines of the selected one below; no
    // query button, only a locate by number.
    d = RecordQueryDescription{};
    d.objectName = QStringLiteral("Form24");
    d.caption = QStringLiteral("业务单查询");
    d.table = QStringLiteral("ywdzk");
    d.columns = columns({"业务单编号", "客人姓名", "地址", "证件类型", "证件号码", "结算日期", "结算时间", "付款方式",
                         "签单单位", "结算操作员", "应收金额", "实收金额", "呆账金额", "呆账核销", "呆账核销日期",
                         "呆账核销时间", "挂账金额", "挂账核销", "挂账核销日期", "挂账核销时间", "挂账核销操作员",
                         "签单核销", "签单核销日期", "签单核销时间", "签单核销操作员", "结算备注", "呆账核销备注",
                         "挂账核销备注", "签单核销备注"});
    d.sort = byOrderNumber();
    d.detail = RecordQueryDetail{
        QStringLiteral("tfzk"),
        columns({"业务单编号", "房间号", "客人姓名", "房间类型", "开房价", "开房日期", "开房时间", "付款方式", "签单单位",
                 "开房操作员", "退房日期", "退房时间", "在住时间", "房费", "房间消费商品价", "房间设施损坏赔偿",
                 "电话费", "应收款", "退房操作员", "计费方式", "查房人员", "备注"}),
        {{kOrderNumber, kOrderNumber}},
        {{QStringLiteral("ID"), true}}};
    d.locate = RecordQueryDescription::Locate{kOrderNumber, QStringLiteral("请输入业务单编号:"), 10000,
                                              QStringLiteral("在数据库中无此业务单编号,请检查输入是否有误.")};
    d.printCaption = QStringLiteral("    打印列表");
    d.printDetail = true;
    d.print = landscapePrint(QStringLiteral("业务单查询"), {}, true);
    d.printSums = chargeSums();
    queries.push_back({QStringLiteral("actOrderQuery"), d});

    return queries;
}

} // namespace

const std::vector<MenuQuery> &FrontDeskStayQueries()
{
    static const std::vector<MenuQuery> queries = stayQueries();
    return queries;
}
