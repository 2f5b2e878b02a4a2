#pragma once

#include "frontdesk/charges/cleaning_entry_form.h"

// "房间清扫登记": the cleaning of one room waiting for it, or of all of
// them, registered; the rooms turn 清洁.
class TForm68 : public CleaningEntryForm {
    Q_OBJECT
public:
    explicit TForm68(FrontDeskContext &context);

    // Set before the form is shown: one room (the board's current room of
    // the cleaning tab), or all rooms waiting when the form shows.
    void setRooms(CleaningScope scope, const QString &room = {});

protected:
    void takeRooms(DbSession &session) override;
    CleaningResult registerCleaning(DbSession &session, const CleaningEntry &entry) override;

private:
    CleaningScope scope_ = CleaningScope::OneRoom;
    QString room_;
    QStringList rooms_;
};
