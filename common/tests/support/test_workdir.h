#pragma once

#include "common/db/local_settings.h"
#include "common/security/secret_store.h"
#include "common/tests/support/test_database.h"

#include <QDir>
#include <QTemporaryDir>

// A working directory whose sj.mdb names the test database as the setup
// tools would, with the server password in a secret store of its own
// (HOTEL_SECRETS_FILE for the programs started on it).
class TestWorkdir {
public:
    explicit TestWorkdir(const TestDatabase &db)
    {
        LocalSettingsRow row;
        row.loginUser = QStringLiteral("sa");
        if (db.engine() == DbEngine::Sqlite) {
            row.serverName = QStringLiteral("(local)");
            row.databaseName = QStringLiteral("hotel");   // hotel.db beside sj.mdb
            directory = db.directory();
        } else {
            row.serverName = QStringLiteral("%1:%2").arg(db.target().host).arg(db.target().port);
            row.databaseName = db.target().databaseName;
            row.loginUser = db.target().user;
            directory = own_.path();
        }
        LocalSettings::create(QDir(directory).filePath(QStringLiteral("sj.mdb")), row);
        secretsFile = own_.filePath(QStringLiteral("secrets.json"));
        SecretStore(secretsFile)
            .put(SecretStore::serverPasswordKey(row.serverName, row.databaseName, row.loginUser), db.target().password);
    }

private:
    QTemporaryDir own_;

public:
    QString directory;     // where sj.mdb lies
    QString secretsFile;
};
