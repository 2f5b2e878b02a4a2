#pragma once

#include "frontdesk/queries/log_queries.h"

#include <QString>
#include <vector>

// The stay, check-out and business-order queries: the record-query shell
// as it is, so each is a row of one table rather than a form class, opened
// with NewMenuQueryForm. Every such query, by form number.
const std::vector<MenuQuery> &FrontDeskStayQueries();


