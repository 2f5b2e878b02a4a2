/*
 * Stores each status text and then emits changed(), so a listener that reads the captions on the
 * signal sees the new value.
 */
#include "frontdesk/shell/front_desk_context.h"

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
