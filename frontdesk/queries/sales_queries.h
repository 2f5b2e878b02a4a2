#pragma once

#include "frontdesk/queries/log_queries.h"

#include <QString>
#include <vector>

// The goods sales queries (room goods settled at check-out, counter sales):
// descriptions over the record-query shell, each with the menu action that
// opens it.
const std::vector<MenuQuery> &FrontDeskSalesQueries();


// The tray menu's "开发手记" opens the counter sales query.
inline const QString kDeskSalesAction = QStringLiteral("actDeskGoodsQuery");

