/*
 * Returns an empty list, so this part contributes no tables.
 */
#include "common/server_tables.h"

namespace ServerTableParts {

std::vector<TableDef> StayTables()
{
    return {};
}

} // namespace ServerTableParts
