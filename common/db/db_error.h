#pragma once

#include "common/text/text_formats.h"

#include <QString>
#include <stdexcept>

// A failed statement, connection or transaction. The text names the step
// and carries the driver's message; it never holds bound values.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message) : std::runtime_error(TextFormats::showingNul(message).toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// A text the database cannot store (a NUL character in it), refused before
// anything is sent. The person can correct what was typed, so forms show
// this refusal rather than their step's failure.
class TextRefused : public DbError {
public:
    using DbError::DbError;
};

// What a form shows for a step that threw `error`: the refusal of a typed
// text as it is, any other failure as the step's own message.
inline QString FailureMessage(const std::exception &error, const QString &stepFailure)
{
    if (const auto *refused = dynamic_cast<const TextRefused *>(&error))
        return refused->text();
    return stepFailure;
}
