/*
 * Takes the list of rooms when the base form asks for it and later registers that same list, so
 * the rooms shown and the rooms registered agree.
 */
#include "frontdesk/charges/room_cleaning_form.h"

#include "frontdesk/desk/room_state_pictures.h"

TForm68::TForm68(FrontDeskContext &context)
    : CleaningEntryForm(context, QStringLiteral("Form68"), QStringLiteral("房间清扫登记"))
{
}

void TForm68::setRooms(CleaningScope scope, const QString &room)
{
    scope_ = scope;
    room_ = room;
}

void TForm68::takeRooms(DbSession &session)
{
    // All rooms: the ones waiting now, and only those, whatever comes later.
    rooms_ = scope_ == CleaningScope::OneRoom ? QStringList{room_} : RoomsWaitingForCleaning(session);
    showRooms(rooms_);
}

CleaningResult TForm68::registerCleaning(DbSession &session, const CleaningEntry &entry)
{
    // The picture function lets the registration store each cleaned room's new picture.
    return RegisterRoomCleaning(session, scope_, rooms_, entry, &RoomStatePictures::png);
}
