#pragma once

#include "common/db/db_error.h"
#include "common/message_service.h"

#include <QDebug>
#include <QString>
#include <exception>

// How a form's step that commits money or stays ended.
enum class CommitEnd {
    Done,
    Failed,           // nothing was written; the person may do it again
    OutcomeUnknown,   // the connection went at COMMIT: maybe saved, maybe not
};

// Runs a form's step that commits money or stays, and says how it ended
// where it did not end well. A connection lost at COMMIT shows that the
// outcome is unknown and must be checked after a refresh before the step is
// done again: the server may have saved it, and doing it again could check
// a guest in twice or pay a refund twice. A refused text (a NUL typed)
// shows its refusal, so the person can correct it; any other error shows
// `failedText`, the form's own failure message (nothing was written), or,
// without one, the error's own text.
template <typename Step>
CommitEnd CommittingStep(MessageService &messages, const QString &failedText, Step &&step)
{
    try {
        step();
        return CommitEnd::Done;
    } catch (const CommitOutcomeUnknown &unknown) {
        qWarning() << "CommittingStep:" << unknown.text();
        messages.information(unknown.text());
        return CommitEnd::OutcomeUnknown;
    } catch (const std::exception &error) {
        qWarning() << "CommittingStep:" << error.what();
        messages.information(failedText.isEmpty() ? QString::fromUtf8(error.what()) : FailureMessage(error, failedText));
        return CommitEnd::Failed;
    }
}
