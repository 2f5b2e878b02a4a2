#pragma once

#include "frontdesk/charges/cleaning_entry_form.h"

// "在住房间清洁登记": the cleaning of an occupied room registered; the room
// stays occupied.
class TForm72 : public CleaningEntryForm {
    Q_OBJECT
public:
    explicit TForm72(FrontDeskContext &context);

    // Set before the form is shown: the board's current occupied room.
    void setRoom(const QString &room) { room_ = room; }
    const QString &room() const { return room_; }

protected:
    void takeRooms(DbSession &session) override;
    CleaningResult registerCleaning(DbSession &session, const CleaningEntry &entry) override;

private:
    QString room_;
};
