#pragma once

class Clock;
class DbSession;

// Days of the month from `firstDay` on have not been audited yet this month:
// their occupancy counts go back to 0.
void ResetOccupancyFromDay(DbSession &session, int firstDay);

// Clears the shortfall flag of every room before the charges are recomputed.
void ResetShortfallFlags(DbSession &session);

// The data steps of showing the board after a login, in one transaction:
// clear the shortfall flags and the occupancy counts from today on.
void PrepareBoardAfterLogin(DbSession &session, const Clock &clock);
