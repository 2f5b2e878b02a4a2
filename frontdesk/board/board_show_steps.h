#pragma once

class Clock;
class DbSession;

// Days of the month from `firstDay` on have not been audited yet this month:
// their occupancy counts go back to 0.
void ResetOccupancyFromDay(DbSession &session, int firstDay);

// The data step of showing the board after a login: clear the occupancy
// counts from today on. The rooms' shortfall flags are reset by the charge
// recompute, in the same transaction that sets them again.
void PrepareBoardAfterLogin(DbSession &session, const Clock &clock);
