/*
 * Stores sale records in a test database, opens the goods query forms by menu action, works their
 * widgets as a user would and compares the rows the grid then lists. The fixture supplies the
 * session, form context and recorded messages; open() builds a form from them, query() presses its
 * button and listed() flattens one grid column into a text. Rows carry a label in one column, a
 * room letter or a remark, so an expected "A F G" names the exact rows and their order.
 */
#include "frontdesk/queries/sales_queries.h"

#include "common/tests/support/table_rows.h"
#include "common/text/text_formats.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kName = QStringLiteral("商品名称");

class SalesQueriesTest : public ::testing::Test, public DeskFormContext {
protected:
    // Uses EXPECT and a null return because the ASSERT macros need a function returning void;
    // callers check the pointer instead. The caller owns the form, which must go before the
    // session and context it was given.
    std::unique_ptr<RecordQueryForm> open(const char *action)
    {
        const MenuQuery *query = FindMenuQuery(FrontDeskSalesQueries(), QString::fromLatin1(action));
        EXPECT_NE(query, nullptr) << action;
        if (!query)
            return nullptr;
        std::unique_ptr<RecordQueryForm> form(NewMenuQueryForm(*query, db.session(), context));
        form->show();
        return form;
    }

    void addCatalogue(const QString &table, const QStringList &names)
    {
        // Price, quantity and department are the same for each item, as the tests tell goods apart
        // by name only.
        for (const QString &name : names)
            AddRow(db.session(), table,
                   {{kName, name}, {QStringLiteral("价格"), QStringLiteral("5")}, {QStringLiteral("数量"), 10},
                    {QStringLiteral("所属部门"), QStringLiteral("客房部")}});
    }

    // One column of the grid, top to bottom, as one text.
    static std::string listed(const RecordRowsModel *rows, const QString &column)
    {
        QStringList texts;
        const int c = int(rows->columns().indexOf(column));
        for (int row = 0; row < rows->rowCount(); ++row)
            texts << rows->index(row, c).data().toString();
        return texts.join(QLatin1Char(' ')).toStdString();
    }

    // Directly connected handlers run before click() returns, so the grid can be read on the next
    // line.
    static void query(RecordQueryForm &form) { form.findChild<QPushButton *>(QStringLiteral("QueryButton"))->click(); }
};

} // namespace

// The department box cannot leave "客房部": other departments' goods are
// listed by show-all and by order number, never by the combined query; the
// order number starts at 30000.
TEST_F(SalesQueriesTest, RoomGoodsQueryKeepsTheRoomDepartment)
{
    addCatalogue(QStringLiteral("kfspk"), {QStringLiteral("啤酒"), QStringLiteral("香烟")});
    // G sells a name the catalogue lacks, and H has a blank day, so it falls in no date range.
    // Both lines of 30001 are outside 客房部: a department filter applied to the number query would
    // leave nothing of "C D".
    const struct {
        int order;
        const char *room;
        const char *goods;
        const char *day;
        const char *department;
    } rows[] = {
        {30000, "A", "啤酒", "2026-12-17", "客房部"}, {30000, "B", "啤酒", "2026-12-17", "娱乐部"},
        {30001, "C", "香烟", "2026-12-17", "餐饮部"}, {30001, "D", "香烟", "2026-12-17", "水吧"},
        {30002, "E", "香烟", "2026-12-16", "客房部"}, {30002, "F", "香烟", "2026-12-17", "客房部"},
        {30003, "G", "旧商品", "2026-12-17", "客房部"}, {30003, "H", "啤酒", " ", "客房部"},
    };
    for (const auto &r : rows)
        AddRow(db.session(), QStringLiteral("spxfzk"),
               {{QStringLiteral("业务单编号"), r.order},
                {QStringLiteral("消费房间号"), QString::fromUtf8(r.room)},
                {kName, QString::fromUtf8(r.goods)},
                {QStringLiteral("消费日期"), QString::fromUtf8(r.day)},
                {QStringLiteral("所属部门"), QString::fromUtf8(r.department)}});
    auto form = open("actRoomGoodsQuery");
    ASSERT_TRUE(form);
    const QString room = QStringLiteral("消费房间号");
    EXPECT_EQ(listed(form->rows(), room), "A B C D E F G H") << "on show";
    EXPECT_EQ(form->kind(2).number->value(), 30000);
    QComboBox *department = form->kind(1).shown;
    ASSERT_NE(department, nullptr);
    EXPECT_EQ(department->currentText(), QStringLiteral("客房部"));
    EXPECT_FALSE(department->isEnabled());
    EXPECT_EQ(form->kind(1).pick->itemText(0), QStringLiteral("所有商品"));

    // Null goods, an invalid date and order 0 leave that widget as the form set it. For 2026-12-17
    // alone A, F and G pass: B, C and D belong to other departments, E is a day earlier and H has
    // no day.
    const struct {
        const char *name;
        int kind;
        const char *goods;
        QDate from;
        int order;
        std::string listed;
    } cases[] = {
        {"all goods today: 客房部 only, a removed goods name too", 1, "所有商品", QDate(2026, 12, 17), 0, "A F G"},
        {"one goods over two days", 1, "香烟", QDate(2026, 12, 16), 0, "E F"},
        {"order number at its default, any department", 2, nullptr, {}, 0, "A B"},
        {"another order number", 2, nullptr, {}, 30001, "C D"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form->close();
        form->show();
        form->kind(c.kind).radio->click();
        if (c.goods)
            form->kind(c.kind).pick->setCurrentText(QString::fromUtf8(c.goods));
        // The upper date is left at the form's own value; the expected rows need it to be no
        // earlier than 2026-12-17.
        if (c.from.isValid())
            form->fromPicker()->setDate(c.from);
        if (c.order)
            form->kind(c.kind).number->setValue(c.order);
        query(*form);
        EXPECT_EQ(listed(form->rows(), room), c.listed);
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

// A counter sale's day runs from 0:00:01 to 23:59:59 on its stored time.
TEST_F(SalesQueriesTest, CounterSalesDayRunsFromOneSecondPastMidnight)
{
    addCatalogue(QStringLiteral("qtspk"), {QStringLiteral("矿泉水"), QStringLiteral("口香糖")});
    const auto at = [](int day, int h, int m, int s) {
        return TextFormats::naiveDateTime(QDate(2026, 12, day), QTime(h, m, s));
    };
    // The remark repeats the sale time and serves as the row's label in the expected lists.
    const struct {
        const char *remark;
        const char *goods;
        QDateTime soldAt;
    } sales[] = {
        {"16日0:00:00", "矿泉水", at(16, 0, 0, 0)},  {"16日0:00:01", "矿泉水", at(16, 0, 0, 1)},
        {"17日23:30", "口香糖", at(17, 23, 30, 0)},   {"17日23:59:59", "矿泉水", at(17, 23, 59, 59)},
        {"18日0:00:00", "矿泉水", at(18, 0, 0, 0)},
    };
    for (const auto &s : sales)
        AddRow(db.session(), QStringLiteral("qtxsk"),
               {{kName, QString::fromUtf8(s.goods)}, {QStringLiteral("销售时间"), s.soldAt},
                {QStringLiteral("数量"), 1}, {QStringLiteral("备注"), QString::fromUtf8(s.remark)}});
    auto form = open("actDeskGoodsQuery");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->kind(1).shown->currentText(), QStringLiteral("前台"));

    // For 16 to 17, the midnight rows 16日0:00:00 and 18日0:00:00 each miss the range by one second
    // and the other three are listed. Asking for 矿泉水 also drops 17日23:30, a 口香糖 sale.
    const struct {
        const char *name;
        const char *goods;
        int from;
        int to;
        std::string listed;
    } cases[] = {
        {"0:00:00 of the first day out, 0:00:01 and 23:59:59 of the last in", "所有商品", 16, 17,
         "16日0:00:01 17日23:30 17日23:59:59"},
        {"one day: its midnight and the next one out", "所有商品", 17, 17, "17日23:30 17日23:59:59"},
        {"one goods name", "矿泉水", 16, 17, "16日0:00:01 17日23:59:59"},
    };
    // Each case sets the goods and both dates itself, so the form can stay open with no input
    // carried over.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form->kind(1).radio->click();
        form->kind(1).pick->setCurrentText(QString::fromUtf8(c.goods));
        form->fromPicker()->setDate(QDate(2026, 12, c.from));
        form->toPicker()->setDate(QDate(2026, 12, c.to));
        query(*form);
        EXPECT_EQ(listed(form->rows(), QStringLiteral("备注")), c.listed);
    }
}

