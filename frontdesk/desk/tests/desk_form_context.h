#pragma once

#include "common/clock.h"
#include "common/message_service.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/desk/front_desk_context.h"

// What a front-desk form under test is opened with: a fresh database, the
// clock and the captions at 2026-12-17 9:30:00, scripted messages, an
// operator whose name is longer than the records keep, and workstation WS01.
struct DeskFormContext {
    DeskFormContext()
    {
        captions.setOperatorCaption("前台操作员甲乙丙丁");
        captions.setDate("2026-12-17");
        captions.setTime("9:30:00");
        context.server = &db.session();
        context.clock = &clock;
        // Leases too: a test moves them with the clock.
        context.leaseClock = &clock;
        context.messages = &messages;
        context.captions = &captions;
        context.workstation = QStringLiteral("WS01");
    }

    TestDatabase db;
    FixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0))};
    ScriptedMessages messages;
    StatusCaptions captions;
    FrontDeskContext context;
};
