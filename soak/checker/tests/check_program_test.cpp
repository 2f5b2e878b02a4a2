// hotel-check run as a process on a prepared working directory.
#include "common/db/local_settings.h"
#include "common/security/secret_store.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_workdir.h"
#include "soak/checker/tests/clean_books.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Holds what one finished run left behind; exitCode stays -1 unless the process ended by itself,
// so a crash cannot pass for one of the codes 0 to 3 the tests expect.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the tool with the caller's environment plus the given secrets file, and blocks until it
// ends, so both output streams are complete when they are read.
ToolRun runCheck(const QStringList &arguments, const QString &secretsFile)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOTEL_SECRETS_FILE"), secretsFile);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(HOTEL_CHECK_TOOL), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    // QProcess gives a valid exit code only after a normal exit, hence the check of exitStatus
    // first.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

class CheckProgram : public ::testing::Test {
protected:

    TestDatabase db;
    // Built from db, so it must be declared after it; the two references below point into place
    // and must follow it in turn.
    TestWorkdir place{db};
    const QString &workdir = place.directory;
    const QString &secrets = place.secretsFile;
};

TEST_F(CheckProgram, ExitsZeroOnCleanBooksAndOneWithTheViolations)
{
    const CleanBooks books = WriteCleanBooks(db.session());
    const ToolRun clean = runCheck({workdir}, secrets);
    EXPECT_EQ(clean.exitCode, 0) << clean.out.toStdString() << clean.err.toStdString();
    // The 11 is the number of checks run, so adding or removing one changes this text.
    EXPECT_EQ(clean.out, QStringLiteral("no violations (11 checks)\n"));

    // Room 102 leaves the state 有客 while its krrzk row stays, which breaks the room-occupancy rule
    // alone: one violation line and the total, two lines printed.
    db.session().exec(QStringLiteral("UPDATE \"kfztk\" SET \"客房状态\" = '清洁' WHERE \"客房号\" = '102'"));
    const ToolRun broken = runCheck({workdir}, secrets);
    EXPECT_EQ(broken.exitCode, 1) << broken.err.toStdString();
    const QStringList printed = broken.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Stops the test here on a wrong count, since at(0) and at(1) below need both lines.
    ASSERT_EQ(printed.size(), 2) << broken.out.toStdString();
    EXPECT_TRUE(printed.at(0).startsWith(QStringLiteral("room-occupancy: krrzk ID ")));
    EXPECT_TRUE(printed.at(0).contains(QStringLiteral("(业务单编号 %1) is in room 102").arg(books.stayingOrder)));
    EXPECT_EQ(printed.at(1), QStringLiteral("1 violations"));
}

TEST_F(CheckProgram, HasItsOwnExitCodesForNoDatabaseAndWrongArguments)
{
    QTemporaryDir empty;
    const ToolRun noSettings = runCheck({empty.path()}, secrets);
    EXPECT_EQ(noSettings.exitCode, 3);
    EXPECT_TRUE(noSettings.err.startsWith(QStringLiteral("cannot check the database: ")));

    // sj.mdb naming a database that is not there.
    LocalSettingsRow row;
    row.serverName = QStringLiteral("(local)");
    row.databaseName = QStringLiteral("missing");
    row.loginUser = QStringLiteral("sa");
    LocalSettings::create(QDir(empty.path()).filePath(QStringLiteral("sj.mdb")), row);
    const ToolRun noDatabase = runCheck({empty.path()}, secrets);
    EXPECT_EQ(noDatabase.exitCode, 3);
    // A failed run must not create the database file it was looking for.
    EXPECT_FALSE(QFile::exists(QDir(empty.path()).filePath(QStringLiteral("missing.db"))));

    // Exactly one argument, the working directory, is accepted: none and two both give 2.
    EXPECT_EQ(runCheck({}, secrets).exitCode, 2);
    EXPECT_EQ(runCheck({workdir, workdir}, secrets).exitCode, 2);
}

} // namespace
