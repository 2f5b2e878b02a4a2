#pragma once

#include "common/db/table.h"

#include <QString>

// The rzjl rows of a room stay that has not ended: the check-out time still
// holds the open-stay mark.
Filter OpenStayFilter(qint64 order, const QString &room);
