#pragma once

#include <QString>
#include <QStringList>

class DbSession;

// The small hotel a soak runs on: few rooms, so the workstations collide on
// them, the goods every stay and the counter sell, a signing unit, a member
// card and one operator per workstation. Added beside what the database
// holds; what is already there (an earlier run) is kept.
struct SoakHotel {
    int workstations = 4;
    int rooms = 12;
};

namespace SoakNames {
inline const QString kSigningUnit = QStringLiteral("浸泡测试公司");
inline const QString kMemberCard = QStringLiteral("SOAK0001");
inline const QString kPassword = QStringLiteral("soak-pass");
inline const QString kCleaner = QStringLiteral("浸泡保洁");
inline const QString kRoomType = QStringLiteral("浸泡标准间");
} // namespace SoakNames

// The operator account (用户名) of workstation `index` (0-based).
QString SoakOperator(int index);
// The soak's room numbers, in room order.
QStringList SoakRooms(const SoakHotel &hotel);

// Writes what is missing of the hotel, in one transaction per kind of row.
void PrepareSoakHotel(DbSession &session, const SoakHotel &hotel);
