#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class DbSession;

enum class ColumnType {
    Key,       // integer key assigned by the database
    Text,
    Integer,
    Real,      // binary floating point: never for amounts
    Decimal,   // exact, four places (Amount)
    DateTime,
    Flag,      // boolean
    Blob,
};

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    bool notNull = false;
    QVariant defaultValue;    // null: no default
    // Rewritten by any desk at any time (stay charges, shortfall flags; the
    // last writer wins), so an edit's check of the row read leaves it out
    // unless the edit sets it.
    bool computed = false;
};

using RowValues = std::vector<std::pair<QString, QVariant>>;

// A sortable copy of a text date ("yyyy-M-d"), or of a text date and its
// time of day ("H:mm:ss"), kept in an integer column beside the texts so the
// database can range-scan it: yyyymmdd, or yyyymmddHHMMSS with a time. NULL
// where the texts do not read (a date of " ", none, or an unreadable one).
// The texts stay what is shown and printed; the key follows them and is
// never set on its own (day_keys.h).
struct DayKeyDef {
    QString day;
    QString time;      // empty: the day alone
    QString column;    // the key's own column
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<QStringList> uniques;
    // Rows every new database starts with (written only into an empty table).
    std::vector<RowValues> initialRows;
    // Plain indexes, each over these columns, for the look-ups that need them.
    std::vector<QStringList> indexes = {};
    // Each key's column is also in `columns`, with an index of its own.
    std::vector<DayKeyDef> dayKeys = {};

    const ColumnDef *column(const QString &columnName) const;
    const DayKeyDef *dayKey(const QString &day, const QString &time = {}) const;
    bool isDayKey(const QString &columnName) const;
};

// The one definition of every server table.
const std::vector<TableDef> &ServerTables();
const TableDef *FindServerTable(const QString &name);
// The table's definition or a DbError naming it.
const TableDef &RequireServerTable(const QString &name);

// Quotes an identifier that comes from the schema.
QString QuoteIdentifier(const QString &name);
// A table's or a column's quoted name, checked against the schema (DbError
// for a name the schema does not hold), for statements written by hand.
QString SqlTable(const QString &table);
QString SqlColumn(const QString &table, const QString &column);

// CREATE TABLE text for one engine.
QString CreateTableSql(const TableDef &table, DbSession &session);
// CREATE INDEX IF NOT EXISTS texts of the table's indexes: its plain ones,
// one per day key and, on a table with day keys, one over the rows whose
// query mark is set or not yet written, so a record query finds the marks it
// must clear without reading the whole table.
QStringList CreateIndexSql(const TableDef &table);
// The record queries' mark column, and the condition of its rows that a
// query may have to clear (set, or not written yet), as the index has it.
inline const QString kQueryMarkColumn = QStringLiteral("查询标志");
QString QueryMarkNotClearSql();
// A unique key of the definition that a table made by an earlier version
// cannot take yet: rows it holds repeat the key. They are kept, and the key
// is added by the first run after a person has mended them.
struct UniqueKeyHeldBack {
    QString table;
    QStringList columns;
    // The repeated values (the first few), each key's columns joined by " / ".
    QStringList repeated;
};

// Creates every server table that does not exist yet, adds to existing ones
// the columns and unique keys defined since (with their defaults), and fills
// the empty ones that have initial rows, in one transaction. Returns the
// unique keys held back.
std::vector<UniqueKeyHeldBack> CreateServerSchema(DbSession &session);
// Gives an existing table the NOT NULL its definition asks for, where an
// older definition created the table without it. A row holding NULL there
// is a DbError naming the column and the rows' IDs, and nothing changes: a
// person mends the rows, since no value can be guessed for them. SQLite
// rebuilds the table for it: a stored column the definition does not know
// is a DbError naming it, and nothing changes.
void ApplyRequiredColumns(DbSession &session, const QString &tableName);
