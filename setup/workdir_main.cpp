// Prepares a working directory for the suite on the embedded database:
// sj.mdb pointing at "(local)" and an initialised database beside it.
// The administrator's initial password is read from the first line of
// standard input, so it never shows in a process list. A directory prepared
// by an earlier version gets the tables it lacks (and their first rows);
// the links of stay lines an earlier version did not store are filled where
// only one answer is possible; nothing else it holds changes, and the stays
// an earlier version left open, and the rows that repeat a value now kept
// unique, are reported for the hotel to correct.
#include "common/db/db_error.h"
#include "common/db/local_settings.h"
#include "common/db/schema.h"
#include "common/db/server_connection.h"
#include "setup/database_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <iostream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::cerr << "usage: hotel-workdir DIRECTORY   (administrator password on standard input)\n";
        return 2;
    }
    const QDir dir(args.at(1));
    const QString settingsPath = dir.filePath(QString::fromLatin1(LocalSettings::kFileName));
    if (QFile::exists(settingsPath)) {
        try {
            LocalSettings settings(settingsPath);
            DbSession session(ConnectionTarget(settings.read(), QString(), dir.path()));
            for (const UniqueKeyHeldBack &key : CreateServerSchema(session)) {
                std::cerr << QStringLiteral("warning: rows of %1 repeat %2, so it is not yet kept unique; "
                                           "nothing was changed (leave one row per value, then run this again): %3\n")
                                 .arg(key.table, key.columns.join(QStringLiteral(" / ")),
                                      key.repeated.join(QStringLiteral(", ")))
                                 .toStdString();
            }
            if (const int filled = FillStayLinks(session))
                std::cout << "stay lines linked to their stay: " << filled << "\n";
            for (const StayLeftOpen &stay : StaysLeftOpen(session)) {
                std::cerr << QStringLiteral("warning: check-in history row left open without an in-house stay, "
                                           "not changed (correct the check-out time of its settled line): "
                                           "rzjl ID %1, 业务单编号 %2, 所开房间号 %3, 开房 %4 %5\n")
                                 .arg(stay.id)
                                 .arg(stay.order)
                                 .arg(stay.room, stay.startDate, stay.startTime)
                                 .toStdString();
            }
        } catch (const DbError &error) {
            std::cerr << error.text().toStdString() << "\n";
            return 1;
        }
        std::cout << "already prepared, tables up to date: " << settingsPath.toStdString() << "\n";
        return 0;
    }
    QTextStream in(stdin);
    // Taken as given, blanks included: the login box compares what is typed.
    const QString password = in.readLine();
    try {
        CheckInitialAdminPassword(password);
        QDir().mkpath(dir.path());
        LocalSettingsRow row;
        row.serverName = kLocalServerName;
        row.databaseName = QStringLiteral("hotel");
        row.loginUser = QStringLiteral("sa");
        DbTarget target = ConnectionTarget(row, QString(), dir.path());
        target.createSqliteFile = true;
        DbSession session(target);
        InitialiseServerDatabase(session, password);
        LocalSettings::create(settingsPath, row);
    } catch (const DbError &error) {
        std::cerr << error.text().toStdString() << "\n";
        return 1;
    }
    std::cout << "prepared: " << dir.absolutePath().toStdString() << "\n";
    return 0;
}
