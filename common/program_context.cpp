/*
 * Holds the status captions, announcing each set through changed(), and gives programs their
 * business time and server session.
 */
#include "common/program_context.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/text/text_formats.h"

void StatusCaptions::setDate(const QString &text)
{
    date_ = text;
    emit changed();
}

void StatusCaptions::setTime(const QString &text)
{
    time_ = text;
    emit changed();
}

void StatusCaptions::setOperatorCaption(const QString &text)
{
    operator_ = text;
    emit changed();
}

void StatusCaptions::setRole(const QString &text)
{
    role_ = text;
    emit changed();
}

QDateTime BusinessNow(const StatusCaptions &captions, const Clock &clock)
{
    // The computer clock serves only when the captions do not parse as a date and time.
    if (const auto now = TextFormats::parseDateTime(captions.date(), captions.time()))
        return *now;
    return clock.now();
}

DbSession *ConnectedServer(ProgramContext &context)
{
    if (context.server)
        return context.server;
    // Reconnecting may fail too, so callers must still test the result for null.
    if (context.reconnect)
        context.reconnect();
    else
        context.messages->information(kNotConnected);
    return context.server;
}
