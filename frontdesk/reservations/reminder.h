#pragma once

#include "common/money/amount.h"

#include <QDateTime>
#include <QString>
#include <vector>

class DbSession;

// Which reservations the reminder lists.
enum class ReminderKind { Today, Tomorrow, Expired };

// One reserved room type (ydfxk) of a listed reservation.
struct ReminderRoomType {
    qint64 reservation = 0;
    QString type;
    qint64 count = 0;
    Amount price;
    QDateTime arrival;
    QDateTime departure;
};

// A listed reservation (ydk) with every one of its room types, not only the
// ones that passed.
struct ReminderReservation {
    qint64 number = 0;
    QString name;
    QString phone;
    QString address;
    QString remark;
    QString clerk;
    QDateTime registered;
    std::vector<ReminderRoomType> roomTypes;   // in the order they were entered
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
