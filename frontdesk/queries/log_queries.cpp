/*
 * Builds the front desk's log queries as a list of values, made on first use and then handed out
 * by reference. The local builder takes the shared fields from LogDescription, adjusts the few
 * that differ and pairs each description with its menu action. To open a query, an action name is
 * looked up with FindMenuQuery and the entry found is passed to NewMenuQueryForm, which puts a
 * generic record query form on it. Within the builder one description variable is reused, so it
 * has to be assigned afresh before another log's settings go in.
 */
#include "frontdesk/queries/log_queries.h"

#include "frontdesk/desk/front_desk_context.h"

namespace {

const QString kOrderNumber = QStringLiteral("业务单编号");

// The day kind, chosen at each show, or the rows of one order; both always in view.
void byOrderNumberChoice(RecordQueryDescription &d, const QString &dateKind, const QString &orderKind)
{
    // The date label is read from `d` at this point, so a caller that wants its own label must set
    // it before calling. Both callers here leave it as LogDescription returned it.
    d.kinds = {RecordQueryKind::dayRange(dateKind, d.dateLabel),
               RecordQueryKind::orderNumber(orderKind, QStringLiteral("请输入业务单编号："))};
    d.kindGroups = RecordQueryDescription::KindGroups::Inline;
}

std::vector<MenuQuery> logQueries()
{
    std::vector<MenuQuery> queries;
    // Takes the description by value: passing `d` stores a copy, so the variable can be changed
    // for the next log without touching the stored entry, while a temporary is moved in. The
    // action is read as Latin-1, so names outside that character set would come out garbled.
    const auto add = [&](const char *action, RecordQueryDescription d) {
        queries.push_back({QString::fromLatin1(action), std::move(d)});
    };

    // 预订日期 is written when a reservation is made; the other columns
    // belong to no form yet and show empty.
    RecordQueryDescription d = LogDescription(
        29, QStringLiteral("预订历史记录"), QStringLiteral("ydk"), QStringLiteral("预订日期"),
        {QStringLiteral("预订人姓名"), QStringLiteral("联系电话"), QStringLiteral("预订方式"),
         QStringLiteral("预计入住日期"), QStringLiteral("预计入住时间"), QStringLiteral("预订日期"),
         QStringLiteral("预订时间"), QStringLiteral("预订操作员"), QStringLiteral("删除预订日期"),
         QStringLiteral("删除预订时间"), QStringLiteral("删除预订操作员"), QStringLiteral("备注")});
    d.dateLabel = QStringLiteral("请输入预订日期：");
    add("actReservationLog", d);

    // Replaces the whole description, so the date label set for the reservation log does not carry
    // over into this one.
    d = LogDescription(30, QStringLiteral("客人续费记录"), QStringLiteral("xfjlk"), QStringLiteral("续费日期"),
                       {kOrderNumber, QStringLiteral("客人姓名"), QStringLiteral("续费金额"),
                        QStringLiteral("续费日期"), QStringLiteral("续费时间"), QStringLiteral("操作员"),
                        QStringLiteral("备注")});
    // Sorting on the order number keeps the top-ups of one order together, also when a day range
    // brings up many orders.
    d.sort = {{kOrderNumber, true}};
    byOrderNumberChoice(d, QStringLiteral("按续费日期查询"), QStringLiteral("按业务单号查询"));
    add("actTopUpLog", d);

    d = LogDescription(31, QStringLiteral("换房历史记录"), QStringLiteral("hflsk"), QStringLiteral("换房日期"),
                       {kOrderNumber, QStringLiteral("客人姓名"), QStringLiteral("原房间号"),
                        QStringLiteral("现房间号"), QStringLiteral("换房日期"), QStringLiteral("换房时间"),
                        QStringLiteral("原房间价"), QStringLiteral("现房间价"), QStringLiteral("操作员"),
                        QStringLiteral("计费方式")});
    byOrderNumberChoice(d, QStringLiteral("按换房日期查询"), QStringLiteral("按入住业务单号查询"));
    add("actRoomChangeLog", d);

    d = LogDescription(35, QStringLiteral("票据补打印记录"), QStringLiteral("bdyjlk"), QStringLiteral("补打印日期"),
                       {QStringLiteral("补打印日期"), QStringLiteral("补打印时间"), QStringLiteral("补打印类别"),
                        QStringLiteral("补打印业务单号"), QStringLiteral("补打印操作员"),
                        QStringLiteral("补打印原因")});
    d.dateLabel = QStringLiteral("请输入要查询的补打印日期：");
    add("actReprintLog", d);

    d = LogDescription(36, QStringLiteral("登录记录查询"), QStringLiteral("dljl"), QStringLiteral("登录日期"),
                       {QStringLiteral("登录日期"), QStringLiteral("登录时间"), QStringLiteral("登录名")},
                       QStringLiteral("登录记录"));
    // ID serves as the sort key only; it is not among the columns listed above.
    d.sort = {{QStringLiteral("ID"), true}};
    add("actLoginLog", d);

    // Nothing beyond the shared fields is needed here, so the description goes in as a temporary
    // and `d` keeps its old content until the next assignment.
    add("actHandoverLog",
        LogDescription(37, QStringLiteral("交接班记录查询"), QStringLiteral("jjb"), QStringLiteral("交接班日期"),
                       {QStringLiteral("交接班日期"), QStringLiteral("交接班时间"), QStringLiteral("交班人员"),
                        QStringLiteral("接班人员"), QStringLiteral("应交现金数"), QStringLiteral("实交现金数"),
                        QStringLiteral("应交卡数"), QStringLiteral("实交卡数"), QStringLiteral("交接班备注")}));

    add("actHandInLog",
        LogDescription(38, QStringLiteral("缴款记录查询"), QStringLiteral("jkjl"), QStringLiteral("缴款日期"),
                       {QStringLiteral("缴款日期"), QStringLiteral("缴款时间"), QStringLiteral("交款人员"),
                        QStringLiteral("收款人员"), QStringLiteral("缴款金额"), QStringLiteral("备注")}));

    d = LogDescription(43, QStringLiteral("现金收支记录查询"), QStringLiteral("dqxjk"), QStringLiteral("日期"),
                       {QStringLiteral("日期"), QStringLiteral("时间"), QStringLiteral("收支现金数"),
                        QStringLiteral("类别"), QStringLiteral("原现金数"), QStringLiteral("当前现金"),
                        QStringLiteral("操作员"), kOrderNumber});
    d.secondOrderButton = true;
    d.orderLabel = QStringLiteral("业务单编号:");
    add("actCashRecords", d);

    add("actExtraChargeLog",
        LogDescription(49, QStringLiteral("房间费用追加记录"), QStringLiteral("fyzj"), QStringLiteral("追加日期"),
                       {kOrderNumber, QStringLiteral("房间号"), QStringLiteral("追加对象付款方式"),
                        QStringLiteral("追加类别"), QStringLiteral("追加金额"), QStringLiteral("追加日期"),
                        QStringLiteral("追加时间"), QStringLiteral("操作员"), QStringLiteral("备注")}));

    // Reads tfzk, the same table as the check-out query, with the check-out date as its date
    // column, so a stay is found under the day it ended. The condition put on `extra` below is
    // what narrows the settled lines to a log of changes; without it every settled line would
    // qualify.
    d = LogDescription(52, QStringLiteral("入住天数及房费改动记录"), QStringLiteral("tfzk"), QStringLiteral("退房日期"),
                       {kOrderNumber, QStringLiteral("房间号"), QStringLiteral("客人姓名"),
                        QStringLiteral("开房日期"), QStringLiteral("开房时间"), QStringLiteral("开房操作员"),
                        QStringLiteral("退房日期"), QStringLiteral("退房时间"), QStringLiteral("系统计时"),
                        QStringLiteral("在住时间"), QStringLiteral("系统房费"), QStringLiteral("房费"),
                        QStringLiteral("计费方式"), QStringLiteral("退房操作员"), QStringLiteral("备注")});
    // Only the settled lines whose charge the operator changed.
    d.extra = Filter::equals(QStringLiteral("费用改动"), QStringLiteral("是"));
    add("actRoomPriceLog", d);

    add("actAdjustmentLog",
        LogDescription(54, QStringLiteral("数据调整记录"), QStringLiteral("sjtzjl"), QStringLiteral("调整日期"),
                       {kOrderNumber, QStringLiteral("房间号"), QStringLiteral("调整项目"),
                        QStringLiteral("调整金额"), QStringLiteral("调整日期"), QStringLiteral("调整时间"),
                        QStringLiteral("操作员"), QStringLiteral("调整备注")}));

    // 刷卡结果 last: a re-issue whose card failed must not pass for a card written.
    d = LogDescription(57, QStringLiteral("补刷卡记录查询"), QStringLiteral("bkjl"), QStringLiteral("补刷卡日期"),
                       {kOrderNumber, QStringLiteral("房间号"), QStringLiteral("补刷卡操作员"),
                        QStringLiteral("补刷卡日期"), QStringLiteral("补刷卡时间"), QStringLiteral("补刷卡原因"),
                        QStringLiteral("卡起始日期"), QStringLiteral("卡起始时间"), QStringLiteral("卡失效日期"),
                        QStringLiteral("卡失效时间"), QStringLiteral("刷卡结果")});
    d.dateLabel = QStringLiteral("请输入要查询的补刷卡日期：");
    add("actCardReissueLog", d);

    d = LogDescription(63, QStringLiteral("时间调整记录"), QStringLiteral("sjgdjl"), QStringLiteral("修改时间"),
                       {kOrderNumber, QStringLiteral("客房号"), QStringLiteral("客人姓名"),
                        QStringLiteral("修改类别"), QStringLiteral("原入住时间"), QStringLiteral("现入住时间"),
                        QStringLiteral("原退房时间"), QStringLiteral("现退房时间"), QStringLiteral("修改人员"),
                        QStringLiteral("修改时间"), QStringLiteral("修改备注")});
    // From 0:00:01 of the first day up to the midnight that ends the last,
    // that midnight included.
    d.dateTimeColumn = true;
    // For the single day 3 May these offsets give 3 May 0:00:01 up to 4 May 0:00:00, which is
    // 86400 seconds after the day began. A change stamped 3 May 0:00:00 therefore belongs to 2
    // May, and no midnight is counted for two days.
    d.fromSeconds = 1;
    d.toSeconds = 86400;
    add("actTimeAdjustmentLog", d);

    // Starting from a fresh description also drops the date-time setting and the second offsets of
    // the log above; this table's date and time are listed as separate columns.
    d = LogDescription(74, QStringLiteral("商品入库记录查询"), QStringLiteral("rkjl"), QStringLiteral("入库日期"),
                       {QStringLiteral("入库日期"), QStringLiteral("入库时间"), QStringLiteral("商品名称"),
                        QStringLiteral("入库数量"), QStringLiteral("所属部门"), QStringLiteral("操作员")});
    // Set for this log alone; the others keep the description's default.
    d.fromDaysBeforeToday = 1;
    add("actStockInQuery", d);

    return queries;
}

} // namespace

RecordQueryDescription LogDescription(int form, const QString &caption, const QString &table,
                                      const QString &dateColumn, const QStringList &columns,
                                      const QString &printTitle)
{
    RecordQueryDescription d;
    // The form number becomes the object name, so 29 gives "Form29".
    d.objectName = QStringLiteral("Form%1").arg(form);
    d.caption = caption;
    d.table = table;
    d.dateColumn = dateColumn;
    d.columns = columns;
    // Form 36 passes a title and prints as "登录记录"; form 37 passes none and prints under its
    // caption, "交接班记录查询".
    d.print = RecordQueryPrint(printTitle.isEmpty() ? caption : printTitle);
    return d;
}

const std::vector<MenuQuery> &FrontDeskLogQueries()
{
    // Built at the first call; C++ makes this initialisation safe against concurrent first calls.
    // A call from another file's static initialiser could come before kOrderNumber has been
    // constructed, so the list should be asked for only once the program is running.
    static const std::vector<MenuQuery> queries = logQueries();
    return queries;
}

const MenuQuery *FindMenuQuery(const std::vector<MenuQuery> &queries, const QString &action)
{
    // Returns the first match, so a second entry with the same action would never be reached. The
    // pointer leads into `queries` and holds only while that vector lives unchanged, which is so
    // for the static lists. Check it for nullptr before passing the entry to NewMenuQueryForm,
    // which takes a reference.
    for (const MenuQuery &query : queries) {
        if (query.action == action)
            return &query;
    }
    return nullptr;
}

RecordQueryForm *NewMenuQueryForm(const MenuQuery &query, DbSession &session, FrontDeskContext &context)
{
    // Both context pointers are dereferenced here, so the message service and the clock must be
    // set before a window is opened. With no parent given, no other object deletes the form until
    // it gets one.
    return new RecordQueryForm(session, *context.messages, *context.clock, query.description);
}
