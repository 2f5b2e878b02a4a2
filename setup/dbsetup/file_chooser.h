#pragma once

#include <QString>

class QWidget;

// The file dialogs the setup tool asks for a backup file with; tests put a
// scripted one in their place. An empty name means the person cancelled.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The caller asks before overwriting: the name it finally writes may
    // carry an extension added to what was typed.
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &filter) = 0;
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &filter) = 0;
};

// Qt's own file dialogs.
class DialogFileChooser : public FileChooser {
public:
    QString saveFileName(QWidget *parent, const QString &title, const QString &filter) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &filter) override;
};
