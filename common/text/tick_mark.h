#pragma once

#include <QString>

// The mark of a written-off row as stored (an ideographic space, then a
// check mark); striped grids draw it as a tick.
inline const QString kTickMark = QStringLiteral("　√");
