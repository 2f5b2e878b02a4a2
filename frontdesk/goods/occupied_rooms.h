#pragma once

#include "common/money/amount.h"

#include <QString>
#include <vector>

class DbSession;

// A room of the occupied-room view (kfztk 客房状态 有客) with its in-house
// stay (krrzk), as the goods order picker lists them.
struct OccupiedRoom {
    QString room;          // 客房号, as stored
    QString type;          // 房间类型
    Amount dayPrice;       // 房间单价
    QString state;         // 客房状态
    // The stay; order 0 (the rest empty) when the room has no krrzk row.
    qint64 order = 0;      // 业务单编号
    QString guest;         // 客人姓名
    QString startDate;     // 开房日期
    QString startTime;     // 开房时间
    Amount stayPrice;      // 开房价
};

// Sorted by room number.
std::vector<OccupiedRoom> ListOccupiedRooms(DbSession &session);
