/*
 * Sends synthetic double-clicks straight to a widget, or to the middle of a tile, for tests of the
 * board.
 */
#pragma once

#include "common/ui/tile_grid.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>

// Press, release, double-click, release, as a window system delivers them.
inline void DoubleClickAt(QWidget *widget, const QPoint &at)
{
    const QPointF local(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // The held buttons are those still down after the event, so a release carries none.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, widget->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

inline void DoubleClickTile(TileGrid *grid, int row)
{
    QWidget *viewport = grid->view()->viewport();
    // tileRect() is mapped from grid coordinates, because the viewport is what receives the mouse
    // events.
    DoubleClickAt(viewport, viewport->mapFrom(grid, grid->tileRect(row).center()));
}
