#include "common/ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CenterOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void PlaceOnFirstOpening(QWidget *form)
{
    if (form->testAttribute(Qt::WA_Moved))
        return;
    if (!form->testAttribute(Qt::WA_Resized))
        form->adjustSize();
    // A size set in the form's constructor may be below what its layout
    // needs; showing would grow it and leave it off centre.
    form->resize(form->size().expandedTo(form->minimumSizeHint()));
    CenterOnScreen(form);
}
