#pragma once

#include "common/program_context.h"

#include <QString>

class Clock;

// What the front desk's forms share beyond any program's context.
struct FrontDeskContext : ProgramContext {
    // What room-hold leases are written and judged by: a clock every desk of
    // the server shares (ServerClock), as the computers' clocks may differ.
    const Clock *leaseClock = nullptr;
    // The identity of this working directory's desk, which its room holds
    // carry (WorkstationIdentity).
    QString workstation;
    // "总台核销": whether a signed-bill payment goes into this desk's till.
    // On at start; each login and handover sets it from the role.
    bool tillWriteOff = true;
};
