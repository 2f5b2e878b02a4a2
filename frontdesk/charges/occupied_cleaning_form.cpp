/*
 * Registers the cleaning of one occupied room by passing the room set beforehand to the shared
 * cleaning entry form.
 */
#include "frontdesk/charges/occupied_cleaning_form.h"

TForm72::TForm72(FrontDeskContext &context)
    : CleaningEntryForm(context, QStringLiteral("Form72"), QStringLiteral("在住房间清洁登记"))
{
}

void TForm72::takeRooms(DbSession &)
{
    showRooms({room_});
}

CleaningResult TForm72::registerCleaning(DbSession &session, const CleaningEntry &entry)
{
    return RegisterOccupiedCleaning(session, room_, entry);
}
