#pragma once

#include "common/db/local_settings.h"
#include "common/db/schema.h"
#include "setup/backup/backup_events.h"

#include <QString>
#include <vector>

class SecretStore;

// Where the setup tool works: the workstation's settings file, and the
// directory the embedded database and its backups are found from.
struct SetupWorkplace {
    QString settingsPath = QString::fromLatin1(LocalSettings::kFileName);
    QString directory = QStringLiteral(".");
};

// The server database the settings row names, backed up into `file` with
// the row's login and the password the secret store keeps for it. A
// missing or refused server password is a DbError naming the store and
// the key.
void BackUpWorkplaceDatabase(const SetupWorkplace &place, const SecretStore &secrets, const QString &file,
                             const BackupEvents &events);

// The same database restored from `file`, then brought up to date with
// the tables and columns a backup of an earlier version lacks. Returns
// the unique keys its rows keep from being added yet. A refused or failed
// restore leaves the database as it was.
std::vector<UniqueKeyHeldBack> RestoreWorkplaceDatabase(const SetupWorkplace &place, const SecretStore &secrets,
                                                        const QString &file, const BackupEvents &events);

// The same database made afresh: every table with its first rows and the
// administrator "admin" with `adminPassword`. The embedded database's file,
// or the server's database, is created when missing.
void InitialiseWorkplaceDatabase(const SetupWorkplace &place, const SecretStore &secrets, const QString &adminPassword);
