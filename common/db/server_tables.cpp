// Every server table, defined once and created identically on both engines.
#include "common/db/server_tables.h"

const std::vector<TableDef> &ServerTables()
{
    static const std::vector<TableDef> tables = [] {
        using namespace ServerTableGroups;
        std::vector<TableDef> all;
        for (auto group : {OperatorTables, RoomTables, StayTables, UnitAndMemberTables, GoodsTables}) {
            for (TableDef &t : group())
                all.push_back(std::move(t));
        }
        return all;
    }();
    return tables;
}
