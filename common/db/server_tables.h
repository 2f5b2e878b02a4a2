#pragma once

// Building blocks for the table definitions, one file per group of tables.
#include "common/db/schema.h"

namespace ServerTableGroups {

inline ColumnDef key() { return {QStringLiteral("ID"), ColumnType::Key, true, {}}; }
inline ColumnDef text(const QString &name) { return {name, ColumnType::Text, false, {}}; }
inline ColumnDef requiredText(const QString &name) { return {name, ColumnType::Text, true, {}}; }
inline ColumnDef integer(const QString &name) { return {name, ColumnType::Integer, false, {}}; }
inline ColumnDef decimal(const QString &name) { return {name, ColumnType::Decimal, false, {}}; }
inline ColumnDef dateTime(const QString &name) { return {name, ColumnType::DateTime, false, {}}; }
inline ColumnDef blob(const QString &name) { return {name, ColumnType::Blob, false, {}}; }
inline ColumnDef flag(const QString &name) { return {name, ColumnType::Flag, true, false}; }
// 0/1, written only by the record queries; new rows leave it empty.
inline ColumnDef queryMark() { return {QStringLiteral("查询标志"), ColumnType::Integer, false, {}}; }
inline ColumnDef computed(ColumnDef column)
{
    column.computed = true;
    return column;
}

// The table with a day key (DayKeyDef) over each pair of a text date and its
// time column (an empty time: the day alone), each key an integer column.
inline TableDef withDayKeys(TableDef table, const std::vector<std::pair<QString, QString>> &texts)
{
    for (const auto &[day, time] : texts) {
        const QString column = time.isEmpty() ? day + QStringLiteral("_日序") : day + QStringLiteral("_") + time
                + QStringLiteral("_序");
        table.columns.push_back(integer(column));
        table.dayKeys.push_back({day, time, column});
    }
    return table;
}

// One function per group; server_tables.cpp lists them all.
std::vector<TableDef> OperatorTables();   // tables_operators.cpp
std::vector<TableDef> RoomTables();       // tables_rooms.cpp: rooms, counters, board and audit tables
std::vector<TableDef> StayTables();       // tables_stays.cpp: stays, guests, cash ledger
std::vector<TableDef> UnitAndMemberTables();   // tables_units_members.cpp: signing units, members
std::vector<TableDef> GoodsTables();           // tables_goods.cpp: goods lists, stock-in, stay goods and damage

} // namespace ServerTableGroups
