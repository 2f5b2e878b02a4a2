/*
 * Shows Qt's file dialogs, with no starting directory given.
 */
#include "setup/dbsetup/file_chooser.h"

#include <QFileDialog>

QString DialogFileChooser::saveFileName(QWidget *parent, const QString &title, const QString &filter)
{
    // Qt's own overwrite question would concern the typed name, before any extension is added.
    return QFileDialog::getSaveFileName(parent, title, QString(), filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

QString DialogFileChooser::openFileName(QWidget *parent, const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}
