/*
 * Pins down how a typed backup name gets its extension, the texts of the two file filters, and the
 * refusal of a backup mode and a restore mode. The cases need no database: names go through a
 * plain function, and the components are called without ever being connected.
 */
#include "common/db/db_error.h"
#include "common/tests/support/test_steps.h"
#include "common/tests/support/text_print.h"
#include "setup/backup/backup_file_name.h"
#include "setup/backup/database_backup.h"

#include <gtest/gtest.h>

TEST(BackupFileName, AddsTheExtensionOnlyToANameTypedWithoutOne)
{
    struct Case {
        const char *name;
        QString typed;
        QString expected;
    };
    const Case cases[] = {
        {"bare name", QStringLiteral("/srv/备份/hotel"), QStringLiteral("/srv/备份/hotel.vkb")},
        {"already .vkb", QStringLiteral("/srv/hotel.vkb"), QStringLiteral("/srv/hotel.vkb")},
        {"an extension of its own", QStringLiteral("/srv/hotel.bak"), QStringLiteral("/srv/hotel.bak")},
        {"dot in a folder name only", QStringLiteral("/srv/v1.2/hotel"), QStringLiteral("/srv/v1.2/hotel.vkb")},
        {"trailing dot", QStringLiteral("hotel."), QStringLiteral("hotel.vkb")},
        {"nothing typed", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithBackupExtension(c.typed), c.expected);
    }
    EXPECT_EQ(kBackupFileFilter, QStringLiteral("数据库文件|*.vkb"));
    EXPECT_EQ(BackupFileDialogFilter(), QStringLiteral("数据库文件 (*.vkb)"));
}

TEST(BackupModes, ThoseWithoutACounterpartAreRefusedBeforeAnythingRuns)
{
    DatabaseBackup backup;
    backup.backupMode = BackupMode::Differential;
    // The component is unconnected, so an error about the mode shows that the mode is checked
    // before the connection.
    EXPECT_NE(DbErrorText([&] { backup.backup(QStringLiteral("/nonexistent/x.vkb")); }).find("差异备份"),
              std::string::npos);
    DatabaseRestore restore;
    restore.restoreMode = RestoreMode::RestoreLog;
    EXPECT_NE(DbErrorText([&] { restore.restore(QStringLiteral("/nonexistent/x.vkb")); }).find("日志备份"),
              std::string::npos);
}
