#include "frontdesk/queries/log_queries.h"

#include "common/db/schema.h"
#include "common/message_service.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

QDate dec(int day) { return QDate(2026, 12, day); }

QDateTime at(int day, int hour, int minute, int second)
{
    return TextFormats::naiveDateTime(dec(day), QTime(hour, minute, second));
}

QVariant filler(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer:
        return 1;
    case ColumnType::Decimal:
    case ColumnType::Real:
        return QStringLiteral("0");
    case ColumnType::DateTime:
        return at(1, 0, 0, 0);
    case ColumnType::Flag:
        return false;
    default:
        return QStringLiteral("x");
    }
}

void put(RowValues &values, const QString &column, const QVariant &value)
{
    for (auto &[name, stored] : values) {
        if (name == column) {
            stored = value;
            return;
        }
    }
    values.emplace_back(column, value);
}

// The grid column that names a row in these tests: the first text column
// the form shows besides its date.
QString markerColumn(const RecordQueryDescription &d)
{
    const TableDef &table = RequireServerTable(d.table);
    for (const QString &column : d.columns) {
        const ColumnDef *def = table.column(column);
        if (column != d.dateColumn && def && def->type == ColumnType::Text)
            return column;
    }
    return {};
}

// A missing query fails its test instead of crashing the run.
const MenuQuery &logQuery(const QString &action)
{
    const MenuQuery *query = FindMenuQuery(FrontDeskLogQueries(), action);
    if (!query)
        throw std::runtime_error("no log query for " + action.toStdString());
    return *query;
}

class LogQueriesTest : public ::testing::Test, public DeskFormContext {
protected:
    // A row the query's own condition admits, with what its table requires,
    // on `date`, named by `marker`.
    void addRow(const RecordQueryDescription &d, const QVariant &date, const QString &marker,
                const RowValues &more = {})
    {
        RowValues values;
        for (const ColumnDef &c : RequireServerTable(d.table).columns) {
            if (c.type != ColumnType::Key && c.notNull && c.defaultValue.isNull())
                put(values, c.name, filler(c.type));
        }
        for (const Filter::Condition &c : d.extra.conditions()) {
            if (c.op == QLatin1String("="))
                put(values, c.column, c.value);
        }
        put(values, d.dateColumn, date);
        put(values, markerColumn(d), marker);
        for (const auto &[column, value] : more)
            put(values, column, value);
        AddRow(db.session(), d.table, values);
    }

    void open(const QString &action)
    {
        form.reset(NewMenuQueryForm(logQuery(action), db.session(), context));
        form->show();
    }

    void query(const QDate &from, const QDate &to)
    {
        form->fromPicker()->setDate(from);
        form->toPicker()->setDate(to);
        form->findChild<QPushButton *>(QStringLiteral("QueryButton"))->click();
    }

    QStringList listed(const QString &column) const
    {
        const int index = form->description().columns.indexOf(column);
        QStringList values;
        for (int row = 0; row < form->rows()->rowCount(); ++row)
            values << form->rows()->index(row, index).data().toString();
        return values;
    }

    std::string listedMarkers() const
    {
        QStringList markers = listed(markerColumn(form->description()));
        markers.sort();
        return markers.join(QStringLiteral(" | ")).toStdString();
    }

    std::unique_ptr<RecordQueryForm> form;
};

struct DatedRow {
    const char *name;
    QVariant date;
    bool listed;
};

std::string namesOf(const std::vector<DatedRow> &rows, bool listedOnly)
{
    QStringList names;
    for (const DatedRow &row : rows) {
        if (row.listed || !listedOnly)
            names << QString::fromUtf8(row.name);
    }
    names.sort();
    return names.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

// No two queries share an action (the menu test sees each has an entry).
TEST(LogQueries, EveryQueryHasItsOwnMenuAction)
{
    QSet<QString> actions;
    QSet<QString> names;
    for (const MenuQuery &query : FrontDeskLogQueries()) {
        SCOPED_TRACE(query.action.toStdString());
        EXPECT_FALSE(actions.contains(query.action));
        EXPECT_FALSE(names.contains(query.description.objectName));
        actions.insert(query.action);
        names.insert(query.description.objectName);
    }
    EXPECT_EQ(FindMenuQuery(FrontDeskLogQueries(), QStringLiteral("actCheckIn")), nullptr);
}

// Every query lists its whole log on show and, after a query from the 15th
// to the 16th, the rows of both days and nothing else: not the days around
// them, not a row without a date. The date-time query runs from 0:00:01 of
// the first day to the midnight that ends the last, that midnight included.
TEST_F(LogQueriesTest, QueryListsTheRowsOfThePickedDays)
{
    const std::vector<DatedRow> dayRows = {
        {"from day", TextFormats::shortDate(dec(15)), true},
        {"to day", TextFormats::shortDate(dec(16)), true},
        {"day before", TextFormats::shortDate(dec(14)), false},
        {"day after", TextFormats::shortDate(dec(17)), false},
        {"no date", QStringLiteral(" "), false},
    };
    const std::vector<DatedRow> timeRows = {
        {"midnight starting the from day", at(15, 0, 0, 0), false},
        {"first second counted", at(15, 0, 0, 1), true},
        {"inside", at(16, 12, 0, 0), true},
        {"midnight ending the to day", at(17, 0, 0, 0), true},
        {"a second after it", at(17, 0, 0, 1), false},
        {"day before", at(14, 23, 59, 59), false},
    };
    for (const MenuQuery &q : FrontDeskLogQueries()) {
        SCOPED_TRACE(q.action.toStdString());
        const RecordQueryDescription &d = q.description;
        ASSERT_FALSE(markerColumn(d).isEmpty());
        std::vector<DatedRow> rows = d.dateTimeColumn ? timeRows : dayRows;
        // Settled lines always carry a check-out day.
        if (d.table == QLatin1String("tfzk"))
            std::erase_if(rows, [](const DatedRow &row) { return row.date == QVariant(QStringLiteral(" ")); });
        for (const DatedRow &row : rows)
            addRow(d, row.date, QString::fromUtf8(row.name));

        open(q.action);
        EXPECT_EQ(listedMarkers(), namesOf(rows, false)) << "on show";
        query(dec(15), dec(16));
        EXPECT_EQ(listedMarkers(), namesOf(rows, true));
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
        form->close();
    }
}

// The changed-charge log lists only lines whose charge was changed (费用改动
// "是"), both on show and after a query.
TEST_F(LogQueriesTest, ChargeChangeLogListsOnlyChangedLines)
{
    const RecordQueryDescription &d = logQuery(QStringLiteral("actRoomPriceLog")).description;
    const QString changed = QStringLiteral("费用改动");
    addRow(d, TextFormats::shortDate(dec(15)), QStringLiteral("changed"));
    addRow(d, TextFormats::shortDate(dec(10)), QStringLiteral("changed earlier"));
    addRow(d, TextFormats::shortDate(dec(15)), QStringLiteral("unchanged"), {{changed, QStringLiteral("否")}});
    addRow(d, TextFormats::shortDate(dec(16)), QStringLiteral("never set"), {{changed, QVariant()}});

    const struct {
        const char *name;
        bool queried;
        std::string listed;
    } cases[] = {
        {"on show", false, "changed | changed earlier"},
        {"after a query", true, "changed"},
    };
    open(QStringLiteral("actRoomPriceLog"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.queried)
            query(dec(15), dec(16));
        EXPECT_EQ(listedMarkers(), c.listed);
    }
}

// Left at their first values, the stock-in pickers cover yesterday and today.
TEST_F(LogQueriesTest, StockInLogStartsAtYesterday)
{
    const RecordQueryDescription &d = logQuery(QStringLiteral("actStockInQuery")).description;
    const QDate today = clock.now().date();
    addRow(d, TextFormats::shortDate(today.addDays(-2)), QStringLiteral("day before yesterday"));
    addRow(d, TextFormats::shortDate(today.addDays(-1)), QStringLiteral("yesterday"));
    addRow(d, TextFormats::shortDate(today), QStringLiteral("today"));

    open(QStringLiteral("actStockInQuery"));
    form->findChild<QPushButton *>(QStringLiteral("QueryButton"))->click();
    EXPECT_EQ(listedMarkers(), "today | yesterday");
}

// The top-up log is read by order number, on show and after a query alike.
TEST_F(LogQueriesTest, TopUpLogIsSortedByOrderNumber)
{
    const RecordQueryDescription &d = logQuery(QStringLiteral("actTopUpLog")).description;
    const QString order = QStringLiteral("业务单编号");
    for (const int number : {30003, 30001, 30002})
        addRow(d, TextFormats::shortDate(dec(16)), QString::number(number), {{order, number}});

    // Shown as text, so a failure names the orders.
    const auto orders = [&] { return listed(order).join(QStringLiteral(" ")).toStdString(); };
    open(QStringLiteral("actTopUpLog"));
    EXPECT_EQ(orders(), "30001 30002 30003") << "on show";
    query(dec(16), dec(16));
    EXPECT_EQ(orders(), "30001 30002 30003");
}

// After a date query, querying by order number lists that order's rows
// whatever their marks, and no other order's.
TEST_F(LogQueriesTest, OrderNumberQueryIgnoresTheDateMarks)
{
    const struct {
        const char *action;
        bool kindChoice;   // radio buttons pick the kind; else a second button
    } cases[] = {
        {"actTopUpLog", true},
        {"actRoomChangeLog", true},
        {"actCashRecords", false},
    };
    const QString order = QStringLiteral("业务单编号");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        const RecordQueryDescription &d = logQuery(QString::fromLatin1(c.action)).description;
        addRow(d, TextFormats::shortDate(dec(15)), QStringLiteral("order on the day"), {{order, 30001}});
        addRow(d, TextFormats::shortDate(dec(10)), QStringLiteral("order earlier"), {{order, 30001}});
        addRow(d, TextFormats::shortDate(dec(15)), QStringLiteral("other order"), {{order, 30002}});

        open(QString::fromLatin1(c.action));
        query(dec(15), dec(15));
        ASSERT_EQ(listedMarkers(), "order on the day | other order");
        ASSERT_NE(form->orderNumberBox(), nullptr);
        form->orderNumberBox()->setValue(30001);
        if (c.kindChoice) {
            ASSERT_EQ(form->chosenKind(), 0) << "the day kind at every show";
            form->kind(1).radio->setChecked(true);
            form->findChild<QPushButton *>(QStringLiteral("QueryButton"))->click();
        } else {
            ASSERT_NE(form->orderQueryButton(), nullptr);
            form->orderQueryButton()->click();
        }
        EXPECT_EQ(listedMarkers(), "order earlier | order on the day");
        form->close();
    }
}
