#pragma once

#include "common/db/table.h"

#include <QString>

// The rzjl rows of a room stay that has not ended: the check-out time still
// holds the open-stay mark.
Filter OpenStayFilter(qint64 order, const QString &room);

// The open row of the stay that began at `startDate` `startTime`: a row an
// earlier version left open for the same order and room is another stay.
Filter OpenStayFilter(qint64 order, const QString &room, const QString &startDate, const QString &startTime);

// The open row of the stay the current krrzk row of `inHouse` stands for.
Filter OpenStayFilterOf(const Table &inHouse);
