#pragma once

#include "common/money/amount.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariant>
#include <vector>


// Conditions AND-ed together; columns must belong to the table, values are
// always bound.
class Filter {
public:
    struct Condition {
        QString column;
        QString op;
        QVariant value;
    };

    Filter() = default;
    static Filter equals(const QString &column, const QVariant &value);
    Filter &andEquals(const QString &column, const QVariant &value);
    // op is one of = <> < <= > >=
    Filter &andCompare(const QString &column, const QString &op, const QVariant &value);
    // The column holds one of `values`; no value matches no row. Kept as
    // the condition "IN" with the list as its value.
    Filter &andIn(const QString &column, const QVariantList &values);

    const std::vector<Condition> &conditions() const { return conditions_; }
    // The conditions as SQL over `table` ("" when there are none); their
    // values, in the engine's stored form, are appended to `values`.
    QString toSql(const TableDef &table, DbEngine engine, QVariantList &values) const;
    bool isEmpty() const { return conditions_.empty(); }

private:
    std::vector<Condition> conditions_;
};

struct SortKey {
    QString column;
    bool ascending = true;
};

// Table access in the spirit of a dataset: open with a filter and sort
// (run in the database), move a cursor, locate, append, edit, post, delete.
class Table {
public:
    Table(DbSession &session, const QString &tableName);

    const TableDef &definition() const { return def_; }

    // Reads only these columns (and ID) from the next open(): a column the
    // table lacks is a DbError naming it. Such a table appends but does not
    // edit or delete, which check the whole row as read. Empty: every column.
    void setColumns(const QStringList &columns);
    void setFilter(const Filter &filter) { filter_ = filter; }
    void setSort(const std::vector<SortKey> &keys) { sort_ = keys; }
    void open();
    // Opened on no row, for appending only: nothing is read, and a posted
    // row comes back with its ID and these columns (every column when empty).
    void openForAppend(const QStringList &columns);
    void close();
    bool isOpen() const { return open_; }

    int count() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    int position() const { return cursor_; }
    bool atEnd() const { return cursor_ >= int(rows_.size()); }
    bool first();
    bool last();
    bool next();
    bool moveTo(int row);
    // Moves to the first loaded row whose column equals value.
    bool locate(const QString &column, const QVariant &value);

    void append();
    void edit();
    void set(const QString &column, const QVariant &value);
    void set(const QString &column, Amount value);
    // An edit's post() and remove() hold only while the row still holds
    // every value read (another workstation may have changed or deleted it),
    // computed columns only where the edit sets them; otherwise they throw
    // DbError and change nothing.
    void post();
    void cancel();
    void remove();
    bool isEditing() const { return state_ != State::Browse; }

    QVariant value(const QString &column) const;
    // For loops over many rows: the field of a column, looked up once, then
    // read by it.
    int field(const QString &column) const;
    QVariant value(int field) const;
    // A loaded row's field without moving the cursor, for grids.
    QVariant valueAt(int row, int field) const;
    QString text(const QString &column) const;
    qint64 integer(const QString &column) const;
    Amount amount(const QString &column) const;
    bool flag(const QString &column) const;
    QDateTime dateTime(const QString &column) const;
    qint64 id() const { return integer(QStringLiteral("ID")); }

private:
    enum class State { Browse, Edit, Insert };
    // A loaded row: the program's values and, for the check that nobody
    // changed it since, the values as the driver gave them.
    struct Row {
        std::vector<QVariant> values;
        std::vector<QVariant> stored;
    };
    // The column's place in the definition (DbError if the table lacks it).
    int columnIndex(const QString &column) const;
    // The columns asked for by setColumns(), all when none.
    std::vector<int> columnsToRead() const;
    void setRead(std::vector<int> read);
    void requireWholeRow() const;
    QString selectList(const std::vector<int> &read) const;
    void requireCursor() const;
    Row readRow(const class QSqlQuery &query) const;
    // The row's ID and every value read, except computed columns the
    // statement does not set.
    QString whereUnchanged(const Row &row, const QSet<int> &setColumns, QVariantList &values) const;
    [[noreturn]] void throwChangedOrDeleted(qint64 rowId) const;
    void setDayKeys();

    DbSession &session_;
    const TableDef &def_;
    Filter filter_;
    std::vector<int> wanted_;     // columns asked for; empty: all
    // Of the rows loaded: the columns read, and each column's place in a
    // row (-1: not read).
    std::vector<int> read_;
    std::vector<int> place_;
    std::vector<SortKey> sort_;
    bool open_ = false;
    std::vector<Row> rows_;
    int cursor_ = 0;
    State state_ = State::Browse;
    std::vector<QVariant> buffer_;
    QSet<int> changed_;
};

// Conversions between the program's values and what each engine stores.
namespace SqlValue {
QVariant toDatabase(ColumnType type, const QVariant &value, DbEngine engine);
QVariant fromDatabase(ColumnType type, const QVariant &value);
}
