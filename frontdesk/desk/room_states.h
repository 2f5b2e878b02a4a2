#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The stored texts of kfztk.客房状态.
namespace RoomState {
inline const QString kClean = QStringLiteral("清洁");
inline const QString kHeld = QStringLiteral("开房中");
inline const QString kOccupied = QStringLiteral("有客");
inline const QString kBeingCleaned = QStringLiteral("清扫中");
inline const QString kRepair = QStringLiteral("维修中");
// A room kept for a reservation.
inline const QString kReserved = QStringLiteral("预订");
} // namespace RoomState

// PNG bytes of a state's picture, stored in 客房状态图 beside the state.
// An empty source leaves the stored picture alone.
using StatePictureSource = std::function<QByteArray(const QString &state)>;
