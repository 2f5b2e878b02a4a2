#pragma once

#include "common/tests/support/process_events.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

// The tooltip `widget` shows when `point` is hovered; empty when none.
inline QString ToolTipAt(QWidget *widget, const QPoint &point)
{
    // An earlier tip goes only after a short delay.
    QToolTip::hideText();
    ProcessEventsFor(1000, [] { return !QToolTip::isVisible(); });
    QHelpEvent help(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}
