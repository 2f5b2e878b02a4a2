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

// The connection was lost at COMMIT: the server may have saved the
// transaction before the loss, or not. A caller that reports failures
// ("nothing was written, do it again") lets this one pass to its form,
// which says the outcome is unknown (see common/ui/committing_step.h).
class CommitOutcomeUnknown : public DbError {
public:
    // Followed by the driver's reason.
    static inline const QString kMessage =
        QStringLiteral("与服务器数据库的连接在提交时断开，无法确定本次操作是否已保存，请刷新核对后再操作。原因: ");
    explicit CommitOutcomeUnknown(const QString &reason) : DbError(kMessage + reason) {}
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
