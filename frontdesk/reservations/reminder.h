#pragma once

#include "frontdesk/reservations/reservations.h"

#include <QDateTime>
#include <vector>

class DbSession;

// Which reservations the reminder lists.
enum class ReminderKind { Today, Tomorrow, Expired };

// A listed reservation with every one of its room types, not only the ones
// that passed. The head holds what the reminder shows (not the modify stamp).
struct ReminderReservation {
    Reservation head;
    std::vector<ReservedRoomType> roomTypes;   // in the order they were entered
};

// The valid reservations with at least one room type that passes `kind`'s
// test, in the order they were entered. With D the date of `now` (the
// workstation clock), bounds included:
//   Today     D 00:00:00 ≤ arrival ≤ D 23:59:59
//   Tomorrow  the same for D + 1
//   Expired   arrival ≤ D 00:00:00 and departure ≤ now
// Read by one query that carries the test, so desks listing at the same time
// never see each other's selection. DbError on a failed statement.
std::vector<ReminderReservation> ListReminder(DbSession &session, ReminderKind kind, const QDateTime &now);
