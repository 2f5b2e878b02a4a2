#pragma once

#include <QString>

class QAbstractButton;
class QAction;
class QMenu;

// One command may be offered in several places under several captions; each
// place runs the command's action and follows its enabled state.
void BindButtonToAction(QAbstractButton *button, QAction *action);
QAction *AddProxyEntry(QMenu *menu, const QString &caption, QAction *command);
