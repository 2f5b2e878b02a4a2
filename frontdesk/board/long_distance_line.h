#pragma once

#include <QString>

class DbSession;

// Opens or closes the long-distance line of an occupied room. Returns false
// and changes nothing when the room is not (or no longer) occupied.
bool SetLongDistanceLine(DbSession &session, const QString &room, bool open);
