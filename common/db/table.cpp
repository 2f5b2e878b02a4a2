/*
 * Keeps a cursor over rows of one server table: filter and sort become a SELECT, its result stays
 * in memory, and edits go back one row at a time. SqlValue turns values from program form to
 * engine form and back. After open(), append() or edit() fills a buffer, set() changes it and
 * notes the column, and post() writes the noted columns or cancel() drops them. Two numberings run
 * side by side: the buffer and the noted columns use a column's index in the definition, loaded
 * rows its place among the columns read; read_ and place_ translate between them.
 */
#include "common/db/table.h"

#include "common/db/day_keys.h"
#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/text/text_formats.h"

#include <QSqlQuery>

namespace {

const QStringList &allowedOperators()
{
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                    QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")};
    return ops;
}

// A value read, in the form that matches it again when bound: the driver's
// own, except PostgreSQL's time stamps, which Qt would send with a time zone.
QVariant asRead(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QDateTime && !stored.isNull())
        return TextFormats::storedDateTime(stored.toDateTime());
    return stored;
}

// Each server table's columns by name, built once.
int indexIn(const TableDef &def, const QString &column)
{
    // Keyed by the definition's address, so only the objects inside ServerTables() are found; a
    // copy of a TableDef gives -1 for each column name. The addresses stay valid because that
    // vector is static and const.
    static const QHash<const TableDef *, QHash<QString, int>> indexes = [] {
        QHash<const TableDef *, QHash<QString, int>> all;
        for (const TableDef &table : ServerTables()) {
            QHash<QString, int> &byName = all[&table];
            for (size_t i = 0; i < table.columns.size(); ++i)
                byName.insert(table.columns[i].name, int(i));
        }
        return all;
    }();
    const auto table = indexes.constFind(&def);
    if (table == indexes.constEnd())
        return -1;
    return table->value(column, -1);
}

} // namespace

namespace SqlValue {

QVariant toDatabase(ColumnType type, const QVariant &value, DbEngine engine)
{
    // Tested before the type, so an unset flag or number is bound as NULL and does not turn into
    // 0. The null is given a string type whatever the column's type is.
    if (value.isNull() || !value.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    switch (type) {
    case ColumnType::Flag:
        if (engine == DbEngine::Postgres)
            return value.toBool();
        return value.toBool() ? 1 : 0;
    case ColumnType::DateTime:
        // Only a real QDateTime is formatted here; a value already given as text goes to the
        // database as it stands.
        if (value.typeId() == QMetaType::QDateTime)
            return TextFormats::storedDateTime(value.toDateTime());
        return value;
    case ColumnType::Decimal:
        // A cleared field is no amount, not 0. Text and numbers alike pass
        // through Amount, which refuses what the column cannot keep exactly.
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return QVariant(QMetaType(QMetaType::QString));
        return Amount::fromVariant(value).toSqlText();
    default:
        return value;
    }
}

QVariant fromDatabase(ColumnType type, const QVariant &value)
{
    // NULL becomes an empty QVariant for each column type, so value() can still tell a NULL flag
    // from false and a NULL integer from 0.
    if (value.isNull())
        return {};
    switch (type) {
    case ColumnType::Flag:
        return value.toBool();
    case ColumnType::Key:
    case ColumnType::Integer:
        return value.toLongLong();
    case ColumnType::DateTime:
        // PostgreSQL's driver hands TIMESTAMP back in local time; business
        // date-times are naive, as SQLite's text reads them.
        if (value.typeId() == QMetaType::QDateTime) {
            // Takes the date and clock time as they read and drops the zone: 14:30 from the driver
            // stays 14:30.
            const QDateTime read = value.toDateTime();
            return TextFormats::naiveDateTime(read.date(), read.time());
        }
        return TextFormats::parseStoredDateTime(value.toString());
    default:
        return value;
    }
}

} // namespace SqlValue

namespace {

// A text the database cannot hold is refused here, where its field is
// known (the session refuses it too, without the name).
QVariant boundValue(const ColumnDef &column, const QVariant &value, DbEngine engine)
{
    if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
        throw TextRefused(QStringLiteral("“%1”中含有空字符 (U+0000)，不能保存").arg(column.name));
    return SqlValue::toDatabase(column.type, value, engine);
}

} // namespace

Filter Filter::equals(const QString &column, const QVariant &value)
{
    Filter f;
    f.andEquals(column, value);
    return f;
}

Filter &Filter::andEquals(const QString &column, const QVariant &value)
{
    return andCompare(column, QStringLiteral("="), value);
}

Filter &Filter::andIn(const QString &column, const QVariantList &values)
{
    conditions_.push_back({column, QStringLiteral("IN"), values});
    return *this;
}

// The operator is pasted into the SQL text by toSql(), since it cannot be bound like a value, so
// only the listed ones may enter a condition.
Filter &Filter::andCompare(const QString &column, const QString &op, const QVariant &value)
{
    // So that one filter's conditions can be copied onto another.
    if (op == QLatin1String("IN"))
        return andIn(column, value.toList());
    if (!allowedOperators().contains(op))
        throw DbError(QStringLiteral("不支持的比较: %1").arg(op));
    conditions_.push_back({column, op, value});
    return *this;
}

// Terms and values are appended in the same order, which is what ties each question mark to its
// value. For example, A = 5 followed by B in (1, 2) gives A = ? AND B IN (?, ?) and appends 5, 1,
// 2. The values pass through boundValue(), so they are compared in the form the engine stores. A
// column the table lacks throws before its name reaches the SQL.
QString Filter::toSql(const TableDef &table, DbEngine engine, QVariantList &values) const
{
    QStringList terms;
    for (const Condition &c : conditions_) {
        const ColumnDef *column = table.column(c.column);
        if (!column)
            throw DbError(QStringLiteral("表 %1 没有列 %2").arg(table.name, c.column));
        if (c.op == QLatin1String("IN")) {
            const QVariantList listed = c.value.toList();
            if (listed.isEmpty()) {
                // An empty list becomes a condition that is false for each row and binds nothing;
                // leaving the term out would match all rows instead.
                terms << QStringLiteral("1 = 0");
                continue;
            }
            QStringList marks;
            for (const QVariant &v : listed) {
                marks << QStringLiteral("?");
                values << boundValue(*column, v, engine);
            }
            terms << QuoteIdentifier(column->name) + QStringLiteral(" IN (") + marks.join(QStringLiteral(", "))
                    + QLatin1Char(')');
            continue;
        }
        terms << QuoteIdentifier(column->name) + QLatin1Char(' ') + c.op + QStringLiteral(" ?");
        values << boundValue(*column, c.value, engine);
    }
    return terms.join(QStringLiteral(" AND "));
}

Table::Table(DbSession &session, const QString &tableName)
    : session_(session), def_(RequireServerTable(tableName))
{
    // Until the first open() the columns read are simply all of them, so field() already answers
    // on a new table.
    for (int i = 0; i < int(def_.columns.size()); ++i) {
        read_.push_back(i);
        place_.push_back(i);
    }
}

int Table::columnIndex(const QString &column) const
{
    const int index = indexIn(def_, column);
    if (index < 0)
        throw DbError(QStringLiteral("表 %1 没有列 %2").arg(def_.name, column));
    return index;
}

// Marks the wanted columns by index, then collects them in definition order, so duplicates in the
// request vanish and its order does not matter. Asking for C, A, C in a table of ID, A, B, C gives
// indexes 0, 1, 3. An unknown name throws before wanted_ is touched, and rows already loaded keep
// their own layout in read_.
void Table::setColumns(const QStringList &columns)
{
    std::vector<int> wanted;
    if (!columns.isEmpty()) {
        std::vector<bool> asked(def_.columns.size(), false);
        asked[columnIndex(QStringLiteral("ID"))] = true;
        for (const QString &column : columns)
            asked[columnIndex(column)] = true;
        for (int i = 0; i < int(asked.size()); ++i) {
            if (asked[i])
                wanted.push_back(i);
        }
    }
    wanted_ = std::move(wanted);
}

// The order of this list is the order in which readRow() takes the values, so both must work from
// the same index vector.
QString Table::selectList(const std::vector<int> &read) const
{
    QStringList columns;
    for (int index : read)
        columns << QuoteIdentifier(def_.columns[index].name);
    return columns.join(QStringLiteral(", "));
}

// Comparing sizes is enough because the index list holds no duplicates and is in definition order.
// When it passes, a column's place in a row equals its index in the definition, which edit(),
// remove() and whereUnchanged() rely on.
void Table::requireWholeRow() const
{
    if (read_.size() != def_.columns.size())
        throw DbError(QStringLiteral("表 %1 只读取了部分列，不能修改或删除记录").arg(def_.name));
}

// Expects the query to stand on a row whose columns were selected in the order of read_.
Table::Row Table::readRow(const QSqlQuery &query) const
{
    Row row;
    // A table read without all its columns never edits, so it keeps no values to compare.
    const bool keepStored = read_.size() == def_.columns.size();
    row.values.reserve(read_.size());
    if (keepStored)
        row.stored.reserve(read_.size());
    for (int i = 0; i < int(read_.size()); ++i) {
        QVariant stored = query.value(i);
        // SQLite gives a zero-length BLOB as a null QByteArray, which would be
        // bound as NULL and so never match the row again.
        if (stored.typeId() == QMetaType::QByteArray && stored.toByteArray().isNull() && !query.isNull(i))
            stored = QByteArray("");
        if (keepStored)
            row.stored.push_back(stored);
        row.values.push_back(SqlValue::fromDatabase(def_.columns[read_[i]].type, stored));
    }
    return row;
}

// Builds the condition that makes an edit or delete fail if the row changed since it was read. The
// values are appended after those already in the list, so an UPDATE must bind its SET values
// first. For columns ID, A, B with none computed, setting B binds new B, then the old ID, A and B.
// NULLs need the special comparison, since a plain = is never true for them and a row with an
// empty column could never be saved.
QString Table::whereUnchanged(const Row &row, const QSet<int> &setColumns, QVariantList &values) const
{
    // SQLite's IS compares NULLs like IS NOT DISTINCT FROM does.
    const QString same =
        session_.engine() == DbEngine::Sqlite ? QStringLiteral(" IS ?") : QStringLiteral(" IS NOT DISTINCT FROM ?");
    requireWholeRow();
    const int key = columnIndex(QStringLiteral("ID"));
    QStringList terms = {QStringLiteral("\"ID\" = ?")};
    values << row.stored[key];
    for (int i = 0; i < int(def_.columns.size()); ++i) {
        if (i == key || (def_.columns[i].computed && !setColumns.contains(i)))
            continue;
        terms << QuoteIdentifier(def_.columns[i].name) + same;
        values << asRead(row.stored[i]);
    }
    return terms.join(QStringLiteral(" AND "));
}

// Called after a statement matched no row; this second query only chooses between the two
// messages.
void Table::throwChangedOrDeleted(qint64 rowId) const
{
    const bool exists =
        session_.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE \"ID\" = ?").arg(QuoteIdentifier(def_.name)), {rowId}).isValid();
    throw DbError(exists ? QStringLiteral("记录已被其他工作站修改，请刷新后重试")
                         : QStringLiteral("记录已被其他工作站删除，请刷新后重试"));
}

std::vector<int> Table::columnsToRead() const
{
    std::vector<int> read = wanted_;
    if (read.empty()) {
        for (int i = 0; i < int(def_.columns.size()); ++i)
            read.push_back(i);
    }
    return read;
}

// Must run whenever the layout of loaded rows changes. With five columns and read_ = {0, 2, 3},
// place_ becomes {0, -1, 1, 2, -1}.
void Table::setRead(std::vector<int> read)
{
    read_ = std::move(read);
    place_.assign(def_.columns.size(), -1);
    for (int i = 0; i < int(read_.size()); ++i)
        place_[read_[i]] = i;
}

void Table::open()
{
    std::vector<int> read = columnsToRead();
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(read), QuoteIdentifier(def_.name));

    QVariantList values;
    const QString where = filter_.toSql(def_, session_.engine(), values);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;

    QStringList order;
    for (const SortKey &key : sort_) {
        // Called only for its check: the sort column's name goes into the SQL text, and an unknown
        // one throws here.
        columnIndex(key.column);
        order << QuoteIdentifier(key.column) + (key.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    // The ID comes last as a tie-breaker, so rows with equal sort values come back in the same
    // order each time.
    order << QStringLiteral("\"ID\" ASC");
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));

    QSqlQuery query = session_.exec(sql, values);
    // Switched only once the query has run: if it throws, the old rows, their layout and the
    // cursor are all still in place.
    setRead(std::move(read));
    rows_.clear();
    while (session_.next(query))
        rows_.push_back(readRow(query));
    cursor_ = 0;
    state_ = State::Browse;
    open_ = true;
}

void Table::openForAppend(const QStringList &columns)
{
    // The column choice stays set, so a later open() on this table reads the same columns unless
    // setColumns() is called again.
    setColumns(columns);
    setRead(columnsToRead());
    rows_.clear();
    cursor_ = 0;
    state_ = State::Browse;
    open_ = true;
}

// Filter, sort and chosen columns are kept, so open() can run the same query again.
void Table::close()
{
    rows_.clear();
    cursor_ = 0;
    state_ = State::Browse;
    open_ = false;
}

bool Table::first() { return moveTo(0); }
bool Table::last() { return moveTo(count() - 1); }
bool Table::next()
{
    if (cursor_ < count())
        ++cursor_;
    return !atEnd();
}

// A row out of range puts the cursor at the end, where there is no current record. On an empty
// table last() asks for row -1 and lands there too.
bool Table::moveTo(int row)
{
    if (row < 0 || row >= count()) {
        cursor_ = count();
        return false;
    }
    cursor_ = row;
    return true;
}

// The value is first converted as if read from the database, so the text "5" finds 5 in an integer
// column. When nothing matches, the cursor stays where it was, unlike in moveTo().
bool Table::locate(const QString &column, const QVariant &value)
{
    const int index = columnIndex(column);
    const int place = field(column);
    const QVariant wanted = SqlValue::fromDatabase(def_.columns[index].type, value);
    for (int i = 0; i < count(); ++i) {
        if (rows_[i].values[place] == wanted) {
            cursor_ = i;
            return true;
        }
    }
    return false;
}

void Table::requireCursor() const
{
    if (!open_ || cursor_ < 0 || cursor_ >= count())
        throw DbError(QStringLiteral("表 %1 没有当前记录").arg(def_.name));
}

// The cursor does not move until post() succeeds, so cancel() leaves the table on the row it was
// on.
void Table::append()
{
    if (!open_)
        throw DbError(QStringLiteral("表 %1 未打开").arg(def_.name));
    buffer_.assign(def_.columns.size(), QVariant());
    changed_.clear();
    state_ = State::Insert;
}

void Table::edit()
{
    requireCursor();
    requireWholeRow();
    // Row values can be copied straight into the buffer only because all columns were read, which
    // makes both numberings the same.
    buffer_ = rows_[cursor_].values;
    changed_.clear();
    state_ = State::Edit;
}

void Table::set(const QString &column, const QVariant &value)
{
    if (state_ == State::Browse)
        throw DbError(QStringLiteral("表 %1 不在编辑状态").arg(def_.name));
    const int index = columnIndex(column);
    if (def_.columns[index].type == ColumnType::Key)
        throw DbError(QStringLiteral("ID 由数据库分配"));
    if (def_.isDayKey(column))
        throw DbError(QStringLiteral("列 %1 随日期和时间填写，不能单独修改").arg(column));
    // The value is kept as given; conversion, and any refusal of it, comes in post(). The column
    // counts as changed even if the value equals the old one.
    buffer_[index] = value;
    changed_.insert(index);
}

void Table::set(const QString &column, Amount value)
{
    set(column, QVariant(value.toSqlText()));
}

// Writes the noted columns and replaces the loaded row with what the database returns. The state
// goes back to Browse only at the end, so after an exception the buffer is still there to correct
// and post again, or to cancel.
void Table::post()
{
    if (state_ == State::Browse)
        return;
    const DbEngine engine = session_.engine();
    QStringList columns;
    QVariantList values;
    // Has to come before the changed columns are collected, because it adds the day keys to them.
    setDayKeys();
    QList<int> indexes = changed_.values();
    // A QSet has no fixed order; sorting gives the same SQL text for the same set of columns.
    std::sort(indexes.begin(), indexes.end());
    for (int index : indexes) {
        columns << QuoteIdentifier(def_.columns[index].name);
        values << boundValue(def_.columns[index], buffer_[index], engine);
    }

    // The statement itself returns the row as stored (defaults, conversions),
    // so the row shows what the database holds without reading it again.
    const QString returning = QStringLiteral(" RETURNING ") + selectList(read_);
    QString sql;
    if (state_ == State::Insert) {
        if (columns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteIdentifier(def_.name));
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QuoteIdentifier(def_.name), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
    } else {
        const qint64 rowId = rows_[cursor_].values[place_[columnIndex(QStringLiteral("ID"))]].toLongLong();
        // An edit that set nothing writes nothing: it reads the row again by ID, which refreshes
        // it or reports it as deleted.
        if (columns.isEmpty()) {
            sql = QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" = ?").arg(selectList(read_), QuoteIdentifier(def_.name));
            values = {rowId};
        } else {
            QStringList assignments;
            for (const QString &c : columns)
                assignments << c + QStringLiteral(" = ?");
            // Appends to the values already holding the new ones, matching the SET marks that
            // stand before WHERE in the statement.
            const QString where = whereUnchanged(rows_[cursor_], changed_, values);
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                      .arg(QuoteIdentifier(def_.name), assignments.join(QStringLiteral(", ")), where);
        }
    }
    if (!sql.startsWith(QLatin1String("SELECT")))
        sql += returning;

    QSqlQuery query = session_.exec(sql, values);
    if (!session_.next(query)) {
        if (state_ == State::Insert)
            throw DbError(QStringLiteral("表 %1 的新记录没有保存").arg(def_.name));
        throwChangedOrDeleted(rows_[cursor_].values[place_[columnIndex(QStringLiteral("ID"))]].toLongLong());
    }
    // Must be read before the loop below moves the query past it.
    Row row = readRow(query);
    while (session_.next(query)) {
    }   // to its end: the statement is then done and can be reused
    if (state_ == State::Insert) {
        rows_.push_back(std::move(row));
        cursor_ = count() - 1;
    } else {
        rows_[cursor_] = std::move(row);
    }
    state_ = State::Browse;
    changed_.clear();
}

// A day key follows its texts: written whenever one of them is, and on
// every insert (a text may come from its default).
void Table::setDayKeys()
{
    // On insert an unset text counts as its column's default, which is what the database will
    // store. On edit the buffer holds the whole row, so changing only the day combines the new day
    // with the time as loaded.
    const auto textOf = [&](const QString &column) -> QVariant {
        if (column.isEmpty())
            return {};
        const int index = columnIndex(column);
        if (state_ == State::Insert && !changed_.contains(index))
            return def_.columns[index].defaultValue;
        return buffer_[index];
    };
    for (const DayKeyDef &key : def_.dayKeys) {
        const int day = columnIndex(key.day);
        const bool timeSet = !key.time.isEmpty() && changed_.contains(columnIndex(key.time));
        if (state_ != State::Insert && !changed_.contains(day) && !timeSet)
            continue;
        const int column = columnIndex(key.column);
        buffer_[column] = DayKeyValue(key, textOf(key.day), textOf(key.time));
        // Noting the key as changed is what puts it into the statement; set() refuses day key
        // columns, so this is the one place they are filled.
        changed_.insert(column);
    }
}

void Table::cancel()
{
    state_ = State::Browse;
    changed_.clear();
}

void Table::remove()
{
    requireCursor();
    requireWholeRow();
    QVariantList values;
    const QString where = whereUnchanged(rows_[cursor_], {}, values);
    QSqlQuery query =
        session_.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QuoteIdentifier(def_.name), where), values);
    if (query.numRowsAffected() != 1)
        throwChangedOrDeleted(rows_[cursor_].values[columnIndex(QStringLiteral("ID"))].toLongLong());
    // The cursor keeps its number and so stands on the following row, or at the end after the last
    // one. With three rows and the cursor on 1, the old row 2 is now current, so a loop that
    // deletes must not also call next().
    rows_.erase(rows_.begin() + cursor_);
    state_ = State::Browse;
}

QVariant Table::value(const QString &column) const
{
    const int index = columnIndex(column);
    // While editing, the value comes from the buffer and is converted as if read back, so the
    // caller sees the column's usual type before post().
    if (state_ != State::Browse)
        return SqlValue::fromDatabase(def_.columns[index].type, buffer_[index]);
    return value(field(column));
}

// The number returned is a place among the columns read, not the definition index; it holds until
// the table is opened with other columns.
int Table::field(const QString &column) const
{
    const int place = place_[columnIndex(column)];
    if (place < 0)
        throw DbError(QStringLiteral("表 %1 没有读取列 %2").arg(def_.name, column));
    return place;
}

QVariant Table::value(int field) const
{
    if (field < 0 || field >= int(read_.size()))
        throw DbError(QStringLiteral("表 %1 没有第 %2 个读取列").arg(def_.name).arg(field));
    if (state_ != State::Browse)
        return SqlValue::fromDatabase(def_.columns[read_[field]].type, buffer_[read_[field]]);
    requireCursor();
    return rows_[cursor_].values[field];
}

// Shows the row as loaded even while it is being edited; pending changes appear only through
// value().
QVariant Table::valueAt(int row, int field) const
{
    if (row < 0 || row >= count() || field < 0 || field >= int(read_.size()))
        throw DbError(QStringLiteral("表 %1 没有第 %2 行第 %3 个读取列").arg(def_.name).arg(row).arg(field));
    return rows_[row].values[field];
}

// These turn NULL into an ordinary value: text() gives an empty string, integer() 0 and flag()
// false. Use value() where NULL must be told apart.
QString Table::text(const QString &column) const { return value(column).toString(); }
qint64 Table::integer(const QString &column) const { return value(column).toLongLong(); }
Amount Table::amount(const QString &column) const { return Amount::fromVariant(value(column)); }
bool Table::flag(const QString &column) const { return value(column).toBool(); }
QDateTime Table::dateTime(const QString &column) const { return value(column).toDateTime(); }
