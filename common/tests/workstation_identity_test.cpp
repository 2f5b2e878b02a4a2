#include "common/db/db_error.h"
#include "common/db/workstation_identity.h"
#include "common/tests/support/file_modes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace {

QString IdentityFile(const QTemporaryDir &dir)
{
    return dir.filePath(QString::fromLatin1(WorkstationIdentity::kFileName));
}

void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

// Made once per working directory, owner-only, and the same at every start;
// two directories on one host, as two PCs cloned from one image, differ.
TEST(WorkstationIdentity, EachDirectoryKeepsItsOwn)
{
    const ScopedUmask loose(022);
    QTemporaryDir first;
    QTemporaryDir second;
    const QString a = WorkstationIdentity::Load(first.path());
    const QString b = WorkstationIdentity::Load(second.path());
    EXPECT_FALSE(a.isEmpty());
    EXPECT_FALSE(a.contains('/')) << "a holder is the identity, '/' and a form";
    EXPECT_NE(a, b);
    EXPECT_EQ(WorkstationIdentity::Load(first.path()), a);
    EXPECT_EQ(FileMode(IdentityFile(first)), kOwnerReadWrite);
    EXPECT_NE(WorkstationIdentity::ForThisRun(), WorkstationIdentity::ForThisRun());
}

// A file that cannot serve is made again rather than trusted: one copied
// from another machine, an empty one, one whose identity could not stand in
// a holder.
TEST(WorkstationIdentity, AFileThatCannotServeIsMadeAgain)
{
    const QByteArray machine = QSysInfo::machineUniqueId();
    const struct {
        const char *name;
        QByteArray content;
        bool kept;
    } cases[] = {
        {"made here", "desk-1234\n" + machine + "\n", true},
        {"made on another machine", "desk-1234\nanother-machine\n", machine.isEmpty()},
        {"empty", "", false},
        {"an identity with a slash", "desk/1234\n" + machine + "\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        WriteFile(IdentityFile(dir), c.content);
        const QString identity = WorkstationIdentity::Load(dir.path());
        EXPECT_EQ(identity == "desk-1234", c.kept) << identity.toStdString();
        EXPECT_EQ(WorkstationIdentity::Load(dir.path()), identity);
    }
}

// Something at its place that cannot be read is an error and stays as it is.
TEST(WorkstationIdentity, AFileThatCannotBeReadIsAnError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(WorkstationIdentity::kFileName)));
    EXPECT_THROW(WorkstationIdentity::Load(dir.path()), DbError);
    EXPECT_TRUE(QFileInfo(IdentityFile(dir)).isDir());
}

// A kept file that others may read (made by a copy, an unzip, an older
// version) is made owner-only when it is read, its identity kept.
TEST(WorkstationIdentity, AKeptFileIsMadeOwnerOnly)
{
    QTemporaryDir dir;
    WriteFile(IdentityFile(dir), "desk-1234\n" + QSysInfo::machineUniqueId() + "\n");
    ASSERT_TRUE(QFile::setPermissions(IdentityFile(dir), kOwnerReadWrite | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_EQ(WorkstationIdentity::Load(dir.path()), QStringLiteral("desk-1234"));
    EXPECT_EQ(FileMode(IdentityFile(dir)), kOwnerReadWrite);
}

// Two desks started at once in one new working directory (the launcher
// started twice) end with one identity: the one whose file came first.
TEST(WorkstationIdentity, DesksStartedTogetherShareTheFirstIdentity)
{
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir dir;
        std::latch start(2);
        QString identities[2];
        std::thread other([&] {
            start.arrive_and_wait();
            identities[1] = WorkstationIdentity::Load(dir.path());
        });
        start.arrive_and_wait();
        identities[0] = WorkstationIdentity::Load(dir.path());
        other.join();
        ASSERT_EQ(identities[0].toStdString(), identities[1].toStdString());
        ASSERT_EQ(WorkstationIdentity::Load(dir.path()).toStdString(), identities[0].toStdString());
    }
}
