/*
 * Forwards clicks and menu choices to a shared action and mirrors its enabled state back.
 */
#include "common/ui/action_binding.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

void BindButtonToAction(QAbstractButton *button, QAction *action)
{
    // enabledChanged reports only later changes, so the present state is copied first.
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
    QObject::connect(action, &QAction::enabledChanged, button, &QAbstractButton::setEnabled);
}

QAction *AddProxyEntry(QMenu *menu, const QString &caption, QAction *command)
{
    QAction *entry = menu->addAction(caption);
    entry->setEnabled(command->isEnabled());
    // With the command as context, the connection ends when the command is destroyed.
    QObject::connect(entry, &QAction::triggered, command, [command] { command->trigger(); });
    QObject::connect(command, &QAction::enabledChanged, entry, &QAction::setEnabled);
    return entry;
}
