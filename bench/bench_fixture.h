#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class DbSession;

// One size of the benchmark hotel: rooms on the board, in-house room stays
// and cash ledger rows, in the proportions 300 : 1,000 : 100,000.
struct BenchSize {
    int rooms = 300;
    int stays() const { return rooms * 10 / 3; }
    int ledgerRows() const { return rooms * 1000 / 3; }
};

// Fills a fresh database (the schema's initial rows in place) with the
// rooms, orders, stays, reservations, a year of the usage calendar and the
// ledger. Every order has a current charge, so the recompute has real work.
void FillBenchHotel(DbSession &session, const BenchSize &size);

// Adds `count` clean rooms beside the board's, numbered after
// `firstNumber`, for operations that use rooms up; returns their numbers.
QStringList AddBenchCleanRooms(DbSession &session, int count, int firstNumber);

// The month the board shows in the benchmark ("2026-12").
QString BenchMonth();

// A fresh database's login log (dljl) filled with `rows` rows spread evenly
// over 2026, in date order as a log grows; one row in 10,000 has the blank
// date. Day texts are written as the program writes them ("2026-3-5").
void FillBenchLoginLog(DbSession &session, int rows);

// The day after the audited date of the history benchmark.
QDate BenchAuditToday();

struct BenchHistory {
    int endedStays = 0;   // rzjl rows with their settled tfzk line
    int openStays = 0;    // rzjl rows still open on `today`
};

// A fresh database's check-in history of `rooms` rooms over `years` years up
// to `today`: each room's days drawn from its number and the date alone, so
// the last days of every history length are the same stays. About six room
// days in ten are sold (a tenth of them by the hour); stays still running on
// `today` stay open and have no settled line.
BenchHistory FillBenchStayHistory(DbSession &session, int rooms, int years, const QDate &today);

// The day after the last day of the write-off statistics benchmark.
QDate BenchLedgerToday();

// A fresh database's cash ledger (dqxjk) over `years` years up to the day
// before `today`, `perDay` rows a day in ID order as the ledger grows; each
// row drawn from its day and its place in the day alone, so every history
// length ends with the same rows. About one row in twelve is a write-off or
// a change of one. Returns the rows written.
int FillBenchCashLedger(DbSession &session, int years, int perDay, const QDate &today);

struct BenchRevenue {
    int auditRows = 0;     // ywk rows
    int settledRows = 0;   // their tfzk lines
};

// A fresh database's audited revenue (ywk) over `years` years of 365 days
// up to the day before `today`, one stay a day for each of `rooms` rooms:
// in the afternoon before, out that morning, audited on its check-out day,
// with the matching settled line (tfzk). Ways spread over the five and one
// other; amounts with fen; each row drawn from its room and day alone.
BenchRevenue FillBenchRevenue(DbSession &session, int rooms, int years, const QDate &today);
