/*
 * Drives the phone billing form with simulated clicks and checks what reaches the local settings
 * file. The form has two ways of storing: a click on the link box is written at once, whereas the
 * path is written only by the confirm button. Each check therefore reads the file through a
 * separate LocalSettings object instead of asking the form or the object it works on.
 */
#include "frontdesk/settings/phone_billing_form.h"

#include "common/db/local_settings.h"
#include "common/message_service.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PhoneBillingFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its settings file.
        ASSERT_TRUE(dir_.isValid());
        LocalSettingsRow row;
        row.serverName = QStringLiteral("(local)");
        row.databaseName = QStringLiteral("hotel");
        row.hasCardWriter = 1;
        row.phoneBillingPath = QStringLiteral("D:\\话费\\bill.mdb");
        LocalSettings::create(path(), row);
        settings_ = std::make_unique<LocalSettings>(path());
    }

    QString path() const { return dir_.filePath(QStringLiteral("sj.mdb")); }

    // The row as another reader of the file sees it.
    LocalSettingsRow storedRow() const { return LocalSettings(path()).read(); }

    // Declared before settings_ and so destroyed after it: the directory is removed once the
    // object working on a file in it is gone.
    QTemporaryDir dir_;
    std::unique_ptr<LocalSettings> settings_;
    ScriptedMessages messages_;
};

} // namespace

TEST_F(PhoneBillingFormTest, EachClickIsStoredAndSurvivesClosingByTheFrame)
{
    struct Case {
        const char *label;
        int storedBefore;
        int storedAfterClick;
    };
    // Any value but 0 shows as ticked. A stored 7 is thus cleared by the click and becomes 0; the
    // 7 is not brought back by a later tick.
    const Case cases[] = {{"ticked", 0, 1}, {"cleared", 1, 0}, {"any other value counts as ticked", 7, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        LocalSettingsRow row = settings_->read();
        row.usesPhoneBilling = c.storedBefore;
        settings_->write(row);

        PhoneBillingForm form(*settings_, messages_);
        form.show();
        EXPECT_EQ(form.linkBox()->isChecked(), c.storedBefore != 0);
        // Typed before the click, so that storing the link is caught if it takes the unconfirmed
        // path along.
        form.pathEdit()->setText(QStringLiteral("E:\\其他"));
        QTest::mouseClick(form.linkBox(), Qt::LeftButton);
        EXPECT_EQ(storedRow().usesPhoneBilling, c.storedAfterClick);
        // Closed by the frame: the link stays, the typed path does not.
        form.close();
        const LocalSettingsRow after = storedRow();
        EXPECT_EQ(after.usesPhoneBilling, c.storedAfterClick);
        EXPECT_EQ(after.phoneBillingPath, QStringLiteral("D:\\话费\\bill.mdb"));
        EXPECT_EQ(after.hasCardWriter, 1);
        // The same form is shown again and must reflect the stored link.
        form.show();
        EXPECT_EQ(form.linkBox()->isChecked(), c.storedAfterClick != 0);
    }
    EXPECT_TRUE(messages_.shown.isEmpty());
}

TEST_F(PhoneBillingFormTest, ConfirmStoresThePathAsTypedAndCloses)
{
    struct Case {
        const char *label;
        QString typed;
    };
    // The share path ends in a blank on purpose: the text is stored untrimmed. The empty case
    // comes last because the raw query below looks at the row it leaves.
    const Case cases[] = {{"a share", QStringLiteral("\\\\话费机\\共享\\calls.mdb ")}, {"empty", QString()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        PhoneBillingForm form(*settings_, messages_);
        form.show();
        EXPECT_EQ(form.pathEdit()->text(), storedRow().phoneBillingPath);
        form.pathEdit()->setText(c.typed);
        auto *ok = form.findChild<QPushButton *>(QStringLiteral("OkButton"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("   确  定  &C"));
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(storedRow().phoneBillingPath, c.typed);
    }
    // Stored as an empty text, not as no value.
    {
        // The inner block ends the life of the connection handle and the query before
        // removeDatabase is called; Qt warns about a connection still in use otherwise.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("phone-raw"));
        raw.setDatabaseName(path());
        ASSERT_TRUE(raw.open());
        QSqlQuery query(QStringLiteral("SELECT \"计费系统路径\" IS NULL, \"计费系统路径\" FROM dbsetup"), raw);
        ASSERT_TRUE(query.next());
        // The first column is the result of IS NULL, so 0 means a value is present. Reading the
        // text alone could not tell, as toString gives an empty string for NULL too.
        EXPECT_EQ(query.value(0).toInt(), 0);
        EXPECT_EQ(query.value(1).toString(), QString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("phone-raw"));
}

TEST_F(PhoneBillingFormTest, TheNoteHasItsEightLinesAndIsReadOnly)
{
    PhoneBillingForm form(*settings_, messages_);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("话费计费设置"));
    EXPECT_EQ(form.linkBox()->text(), QStringLiteral("本机退房时自动调用话费计费数据库路径分拣话单，计算话费。         "));
    const QStringList lines = form.note()->toPlainText().split(QLatin1Char('\n'));
    // Fatal, because the lines below index up to 7.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("话费自动计费设置注意事项："));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[4], QString());
    EXPECT_EQ(lines[7], QStringLiteral("，点选上面的勾，暂时不使用自动计费功能，即可正常进入退房功能。。"));
    EXPECT_TRUE(form.note()->isReadOnly());
}
