#pragma once

#include "common/db/db_session.h"

// The day, month and year revenue statistics and the settlement report of
// one day over `years` years of audit rows of a 300-room hotel, each beside
// a hand-written aggregate (and, as the statistics read their grid rows
// too, beside the aggregate with the selection of those rows) or the
// selection of the same lines; reports both times (medians of three) and says
// loudly when the results differ. Throws DbError after the run when any did.
void RunRevenueBench(DbEngine engine, int years);
