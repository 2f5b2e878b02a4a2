#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per program title and user: the first start listens on a
// local socket; a later start tells it to come to the front and gives up.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &title, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first; false when another one runs (it
    // has been asked to come to the front).
    bool claim();
    QString socketName() const { return name_; }

signals:
    void activationRequested();

private:
    bool askRunningToActivate();

    QString name_;
    QLocalServer *server_ = nullptr;
};
