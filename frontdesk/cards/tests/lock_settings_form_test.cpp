/*
 * Drives TForm62 through its child widgets and checks the flag in a settings file in a temporary
 * directory. The fixture creates the file with the flag at 0 and keeps one LocalSettings that it
 * shares with the form. Checks of the stored flag go through a second LocalSettings opened on the
 * same path, so a value held only by the shared one would not pass.
 */
#include "frontdesk/cards/lock_settings_form.h"

#include "common/db/local_settings.h"
#include "common/message_service.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LockSettingsFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        LocalSettingsRow row;
        row.serverName = QStringLiteral("(local)");
        row.databaseName = QStringLiteral("hotel");
        // A field the form has no widget for; it shows whether a click keeps the rest of the row.
        row.phoneBillingPath = QStringLiteral("C:\\计费");
        row.hasCardWriter = 0;
        LocalSettings::create(path(), row);
        settings_ = std::make_unique<LocalSettings>(path());
    }

    QString path() const { return dir_.filePath(QStringLiteral("sj.mdb")); }

    // The flag as another reader of the file sees it.
    int storedFlag() const { return LocalSettings(path()).read().hasCardWriter; }

    void setStoredFlag(int flag)
    {
        LocalSettingsRow row = settings_->read();
        row.hasCardWriter = flag;
        settings_->write(row);
    }

    QTemporaryDir dir_;
    std::unique_ptr<LocalSettings> settings_;
    ScriptedMessages messages_;
};

} // namespace

TEST_F(LockSettingsFormTest, EachClickWritesTheFlagAtOnce)
{
    TForm62 form(*settings_, messages_);
    form.show();
    // The form's members are private, so widgets are found by the object names its constructor
    // sets; both sides must change together.
    auto *box = form.findChild<QCheckBox *>(QStringLiteral("cardWriterBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), TForm62::kCardWriterCaption);
    EXPECT_FALSE(box->isChecked());

    // Simulates the user's click because the form writes on clicked, which setChecked would not
    // emit.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(storedFlag(), 1);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(storedFlag(), 0);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(storedFlag(), 1);
    // The rest of the row stays as it was.
    EXPECT_EQ(settings_->read().phoneBillingPath, QStringLiteral("C:\\计费"));
    EXPECT_TRUE(messages_.shown.isEmpty());
}

TEST_F(LockSettingsFormTest, ShowReadsTheFlagAfresh)
{
    struct Case {
        const char *label;
        int stored;
        bool ticked;
    };
    // 5 tells a nonzero test from a comparison with 1. The last row follows a ticked one, so the
    // box must also be cleared again.
    const Case cases[] = {{"off", 0, false}, {"on", 1, true}, {"any other value is on", 5, true}, {"off again", 0, false}};
    // One form serves all rows, so a flag read only at construction would fail from the second row
    // on.
    TForm62 form(*settings_, messages_);
    auto *box = form.findChild<QCheckBox *>(QStringLiteral("cardWriterBox"));
    ASSERT_NE(box, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        setStoredFlag(c.stored);
        form.show();
        EXPECT_EQ(box->isChecked(), c.ticked);
        // Showing writes nothing.
        EXPECT_EQ(storedFlag(), c.stored);
        // A widget already visible gets no new showEvent from show(), so it is hidden before the
        // next row.
        form.hide();
    }
}

TEST_F(LockSettingsFormTest, ListsTheLockModelsAndClosesOnOk)
{
    TForm62 form(*settings_, messages_);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("IC门锁设置"));
    auto *models = form.findChild<QListWidget *>(QStringLiteral("lockModelList"));
    ASSERT_NE(models, nullptr);
    // The count and the first and last entries pin the list's length and both its ends.
    ASSERT_EQ(models->count(), 20);
    EXPECT_EQ(models->item(0)->text(), QStringLiteral("科布尔 IC门锁 16.0"));
    EXPECT_EQ(models->item(19)->text(), QStringLiteral("IC-NK"));
    // Selects a maker before closing, so the check at the end covers a form with a choice made.
    models->setCurrentRow(3);
    auto *ok = form.findChild<QPushButton *>(QStringLiteral("okButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("   确  定  &C"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    // The pick is for reference: nothing stored.
    EXPECT_EQ(storedFlag(), 0);
}
