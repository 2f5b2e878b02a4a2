#pragma once

#include <QObject>
#include <QString>

class MessageService;
class QLocalServer;

// One running copy per program title and user: the first start listens on a
// local socket; a later start finds it there, may tell it to come to the
// front, and gives up.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &title, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first; false when another one runs.
    bool claim();
    // Asks the running copy to come to the front; false when none answers.
    bool activateRunning();
    QString socketName() const { return name_; }

signals:
    void activationRequested();

private:
    bool contactRunning(const QByteArray &message);

    QString name_;
    QLocalServer *server_ = nullptr;
};

// The box that says another copy runs: the program's information box, or
// the platform's plain one.
enum class RefusalBox { Information, Plain };

// False, after showing `alreadyRunning`, when another copy runs already;
// the running copy is then asked to come to the front.
bool ClaimSingleInstance(SingleInstance &guard, MessageService &messages, const QString &alreadyRunning,
                         RefusalBox box = RefusalBox::Information);
