/*
 * Runs the stay charge recomputation as of the given time, with writes limited to orders.
 */
#include "frontdesk/queries/in_house_list.h"

#include "frontdesk/stay/stay_charge_recompute.h"

void RecomputeInHouseList(DbSession &session, const QDateTime &now)
{
    RecomputeStayCharges(session, ChargeMode::Current, now, StayChargeWrites::OrdersOnly);
}
