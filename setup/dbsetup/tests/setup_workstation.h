#pragma once

#include "common/db/local_settings.h"
#include "common/message_service.h"
#include "common/security/secret_store.h"
#include "common/tests/support/test_database.h"
#include "setup/dbsetup/file_chooser.h"
#include "setup/dbsetup/maintenance.h"

#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>

// A workstation the setup tool runs on: sj.mdb in a working directory of
// its own, and the user's secret store. With a server database, the row
// points at the engine under test: an embedded file in the working
// directory, or a database of the test cluster whose password is in the
// store.
class SetupWorkstation {
public:
    static inline const QString kEntryPassword = QStringLiteral("进入口令1");
    static inline const QString kAdminPassword = QStringLiteral("adminpw");

    enum class Server { None, UnderTest };
    // `entryPassword` empty: none set yet.
    explicit SetupWorkstation(Server server = Server::None, const QString &entryPassword = kEntryPassword);

    const SetupWorkplace &place() const { return place_; }
    SecretStore secrets() const { return SecretStore(dir_.filePath(QStringLiteral("secrets.json"))); }
    LocalSettingsRow row() const { return LocalSettings(place_.settingsPath).read(); }
    QString file(const QString &name) const { return dir_.filePath(name); }
    bool onPostgres() const { return pg_ != nullptr; }

    // A connection of its own to the server database, for a test to look
    // with; closed before the tool replaces an embedded file.
    std::unique_ptr<DbSession> open() const;
    void addLogin(const QString &name) const;
    QStringList loginNames() const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<TestDatabase> pg_;
    SetupWorkplace place_;
};

// File dialogs answered from a script; every dialog opened is noted.
class ScriptedFiles : public FileChooser {
public:
    QString saveFileName(QWidget *, const QString &title, const QString &filter) override
    {
        return answer(saves, title, filter);
    }
    QString openFileName(QWidget *, const QString &title, const QString &filter) override
    {
        return answer(opens, title, filter);
    }

    std::deque<QString> saves;   // an empty name cancels; none left cancels
    std::deque<QString> opens;
    QStringList titles;
    QStringList filters;

private:
    QString answer(std::deque<QString> &script, const QString &title, const QString &filter)
    {
        titles << title;
        filters << filter;
        if (script.empty())
            return {};
        const QString name = script.front();
        script.pop_front();
        return name;
    }
};
