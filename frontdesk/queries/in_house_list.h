#pragma once

#include <QDateTime>

class DbSession;

// Brings every in-house order's 当前房费, 剩余款 and 费用不足 (zzkrk) up to
// `now`, the business date and time captions, by the board's stay-charge
// recompute; the room flags of krrzk and kfztk stay as they are, so opening
// the list never recolours the board. One unit of work: an unreadable stay
// or an invalid `now` throws StayDataError (naming the order and room), a
// failed write DbError, and every row keeps its former values.
void RecomputeInHouseList(DbSession &session, const QDateTime &now);
