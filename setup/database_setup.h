#pragma once

#include <QString>
#include <vector>

class DbSession;

// A DbError when the administrator's initial password is empty or longer
// than the login box takes. Blanks count as typed: nothing is trimmed.
void CheckInitialAdminPassword(const QString &password);

// Makes a server database ready for use: every table with its initial rows,
// and the administrator account "admin" with all permissions, whose password
// is the deployment's (stored hashed). Existing tables and rows are kept;
// a cash-ledger row without a balance is a DbError naming it, and then
// nothing is changed.
void InitialiseServerDatabase(DbSession &session, const QString &adminPassword);

// The setup tool's initialise: every table of the suite the database holds
// is dropped and made afresh, with its first rows and the administrator, in
// one transaction, so all earlier data is gone, or, on any error, all of it
// is still there. A database that holds tables but none of the suite's is
// refused untouched: it is another system's.
void ReplaceWithInitialDatabase(DbSession &session, const QString &adminPassword);

// A check-in history row (rzjl) still marked open whose order holds no
// in-house row (krrzk) of its room and start: a stay an earlier version
// failed to close at check-out, which the daily audit would bill every day.
struct StayLeftOpen {
    qint64 id = 0;
    qint64 order = 0;      // 业务单编号
    QString room;          // 所开房间号
    QString startDate;     // 开房日期
    QString startTime;     // 开房时间
};

// Those rows in ID order. Reads only: which end such a stay had is known to
// the hotel, not to the database, so nothing is guessed or changed here.
std::vector<StayLeftOpen> StaysLeftOpen(DbSession &session);

// Links to their stay that an earlier version did not store, filled where
// the rows allow one answer only, in one transaction: settled goods
// (spxfzk) without their settled line get the order's only settled line
// (tfzk) of that room as 结算房间ID; goods and damage lines (splsk, shlsk)
// whose start is not their stay's (an in-house check-in time corrected
// before the lines followed it) get the start of the order's stay in house
// (krrzk) in that room. Everything else is left as it is. Returns the
// rows filled.
int FillStayLinks(DbSession &session);
