#pragma once

#include <QString>
#include <optional>

class DbSession;

// Commands that need a room in a given state before their form may open.
// Returns the message that refuses the command, or nothing when it may go on.
std::optional<QString> CommandRefusal(DbSession &session, const QString &actionName);
