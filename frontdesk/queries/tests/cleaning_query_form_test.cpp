/*
 * Drives the cleaning-record query form through its widgets and compares what it lists, prints,
 * reports and stores. The fixture adds the operators and builds the form; each test then adds its
 * rows to "bj" before the first show, since showing fills both the list and the cleaner boxes. A
 * correction takes a fixed path: select a row, press CorrectButton, confirm as a manager in the
 * second window, edit the panel, save. Messages collect in messages.shown, so a test clears them
 * before a step whose own message matters. Stored rows are read back from the table, apart from
 * what the form displays.
 */
#include "frontdesk/queries/cleaning_query_form.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/security/operator_password.h"
#include "common/security/operator_roles.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/supervisor_confirmation.h"
#include "frontdesk/desk/supervisor_form.h"
#include "frontdesk/desk/tests/desk_form_context.h"
#include "frontdesk/queries/cleaning_records.h"
#include "frontdesk/settings/tests/room_values.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace CleaningRecordMessages;

namespace {

// The form takes its default days from this clock: yesterday and today, so 16 to 17 December. Rows
// on those days fall into a query, while the rows the tests put on 10 December do not.
const QDateTime kNow = TextFormats::naiveDateTime(QDate(2026, 12, 17), QTime(10, 30));

// Month and year are fixed to those of kNow, so a test names a row's place in the query range by
// its day alone.
QDateTime at(int day, int hour, int minute, int second)
{
    return TextFormats::naiveDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

// The session, clock, captions and recorded messages come from the DeskFormContext base, which is
// complete before this constructor body runs and can therefore be used in it.
class CleaningQueryFormTest : public ::testing::Test, public DeskFormContext {
protected:
    CleaningQueryFormTest()
    {
        // The captions as before the first login: no business date, the
        // default operator.
        clock.set(kNow);
        captions.setDate({});
        captions.setTime({});
        captions.setOperatorCaption(QStringLiteral("操作员"));
        // One operator for each role the tests need: zs and ww belong in the cleaner lists, zl may
        // approve a correction, and ls and zs are refused for their role.
        addOperator("zs", "张三", OperatorRoles::kWaiter);
        addOperator("ls", "李四", OperatorRoles::kOperator);
        addOperator("ww", "王五", OperatorRoles::kCleaner);
        addOperator("zl", "赵六", OperatorRoles::kManager);
        addOperator("qq", "钱七", OperatorRoles::kSystemAdmin);
        // Built but not shown: each test first adds its records, then calls show(), which reads
        // them.
        form = std::make_unique<TForm69>(db.session(), context);
    }

    void addOperator(const char *user, const char *name, const QString &role)
    {
        // The password is "pw-" and the user name, stored hashed, so zl confirms with pw-zl. Tests
        // that need a wrong password use another operator's.
        AddRow(db.session(), QStringLiteral("czyglk"),
               {{QStringLiteral("用户名"), QString::fromUtf8(user)},
                {QStringLiteral("姓名"), QString::fromUtf8(name)},
                {QStringLiteral("密码"), HashOperatorPassword(QStringLiteral("pw-") + QString::fromUtf8(user))},
                {QStringLiteral("权限"), role}});
    }

    // The remark names the row in these tests.
    qint64 addCleaning(const char *cleaner, const QDateTime &when, const char *remark, const char *fee = "5")
    {
        // The room is stored with six blanks before its number, nine characters for 101. The panel
        // is expected to show it without them.
        AddRow(db.session(), QStringLiteral("bj"),
               {{QStringLiteral("保洁员"), QString::fromUtf8(cleaner)},
                {QStringLiteral("房间号"), blanks(6) + "101"},
                {QStringLiteral("清洁时间"), when},
                {QStringLiteral("保洁工费"), QString::fromLatin1(fee)},
                {QStringLiteral("备注"), QString::fromUtf8(remark)}});
        // The new row has the highest ID as long as IDs grow with each insert and nobody else
        // inserts in between.
        return db.session().scalar(QStringLiteral("SELECT MAX(\"ID\") FROM \"bj\"")).toLongLong();
    }

    template <typename W>
    W *child(const char *name) const
    {
        // A wrong object name is reported here by name. EXPECT is used because ASSERT cannot stand
        // in a function that returns a value, so the test runs on with the null pointer.
        W *w = form->findChild<W *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    void click(const char *button) { child<QPushButton>(button)->click(); }

    void query(const char *cleaner)
    {
        // The dates stay as the form set them when shown, so each query covers 16 to 17 December.
        form->cleanerBox()->setCurrentText(QString::fromUtf8(cleaner));
        click("QueryButton");
    }

    // Column 4 holds the remark. The rows are read in the order listed, so comparing the result
    // checks the order as well as the content.
    QStringList listedRemarks() const
    {
        QStringList remarks;
        for (int row = 0; row < form->rows()->rowCount(); ++row)
            remarks << form->rows()->index(row, 4).data().toString();
        return remarks;
    }

    // Types into the confirmation window and presses its confirm button.
    void confirmAs(const QString &user, const QString &password)
    {
        // The window belongs to the form and has to be opened with CorrectButton first. Its fields
        // are reached by object name: Edit1 takes the user, Edit2 the password.
        TForm66 &window = form->confirmation();
        window.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(user);
        window.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(password);
        window.findChild<QPushButton *>(QStringLiteral("TeThemeButton1"))->click();
    }

    // Presses " 修  改 " on the row and lets a manager approve it.
    void approveCorrection(int row)
    {
        form->grid()->selectRow(row);
        click("CorrectButton");
        // A failed ASSERT leaves only this helper, not the test that called it, so later failures
        // in that test may merely follow from this one.
        ASSERT_TRUE(form->confirmation().isVisible());
        confirmAs(QStringLiteral("zl"), QStringLiteral("pw-zl"));
        ASSERT_TRUE(form->editPanel()->isVisible());
    }

    // Types the fee into the open panel and saves; what the form said.
    QStringList saveWithFee(double fee)
    {
        // The value goes through the box, whose range would clamp it. The negative-fee test relies
        // on -1 getting through to the save.
        child<QDoubleSpinBox>("FeeBox")->setValue(fee);
        // Drops the message of the approval before it, so the returned list holds only what the
        // save said.
        messages.shown.clear();
        click("SaveCorrectionButton");
        return messages.shown;
    }

    // A member of the derived class is destroyed before the base, so the form goes while the
    // session and context it was given still exist.
    std::unique_ptr<TForm69> form;
};

} // namespace

TEST_F(CleaningQueryFormTest, QueryListsOneCleanerStrictlyInsideTheDaysAndPrintsThem)
{
    struct Row {
        const char *name;
        const char *cleaner;
        QDateTime at;
        bool listed;
    };
    // Both limits are exclusive: 0:00:00 of the first day is out and 0:00:01 is in, 23:59:58 of
    // the last day is in and 23:59:59 is out. The last row is inside the days but has another
    // cleaner.
    const Row rows[] = {
        {"yesterday 0:00:00", "张三", at(16, 0, 0, 0), false},
        {"yesterday 0:00:01", "张三", at(16, 0, 0, 1), true},
        {"today noon", "张三", at(17, 12, 0, 0), true},
        {"today 23:59:58", "张三", at(17, 23, 59, 58), true},
        {"today 23:59:59", "张三", at(17, 23, 59, 59), false},
        {"the day before", "张三", at(15, 12, 0, 0), false},
        {"tomorrow", "张三", at(18, 8, 0, 0), false},
        {"another cleaner", "王五", at(17, 9, 0, 0), false},
    };
    for (const Row &r : rows)
        addCleaning(r.cleaner, r.at, r.name);
    form->show();
    EXPECT_EQ(form->fromPicker()->date(), QDate(2026, 12, 16));
    EXPECT_EQ(form->toPicker()->date(), QDate(2026, 12, 17));
    // Before a query neither the dates nor the cleaner filter anything, so all eight rows are
    // there.
    EXPECT_EQ(listedRemarks().size(), int(std::size(rows))) << "every row before a query";

    query("张三");
    // The three rows expected were added in order of time, so the comparison holds whether the
    // list is sorted by ID or by time.
    QStringList expected;
    for (const Row &r : rows) {
        if (r.listed)
            expected << QString::fromUtf8(r.name);
    }
    EXPECT_EQ(listedRemarks(), expected);

    const Printed printed = printBoth(form->gridPrint());
    const QString text = printed.pages.join(QString());
    EXPECT_GE(printed.pdfPages, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("清洁房间记录查询"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("共有 %1 条记录").arg(expected.size()))) << text.toStdString();
    // No name is contained in another, so finding one in the printed text proves that very row was
    // printed. Rows outside the query must be missing from the page too.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(text.contains(QString::fromUtf8(r.name)), r.listed);
    }
    // The time is printed to the second, which is what tells the rows at the limits apart.
    EXPECT_TRUE(text.contains(QStringLiteral("2026-12-17 23:59:58"))) << text.toStdString();

    // A cleaner of the old role is found too.
    query("王五");
    EXPECT_EQ(listedRemarks(), QStringList{QStringLiteral("another cleaner")});
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

TEST_F(CleaningQueryFormTest, CleanerListsOfferWaitersAndCleanersOnlyAndAQueryNeedsOne)
{
    addCleaning("张三", at(17, 9, 0, 0), "今天");
    form->show();
    // In the order the operators were added; the operator, the manager and the system
    // administrator are left out.
    const QStringList cleaners{QStringLiteral("张三"), QStringLiteral("王五")};
    for (const char *box : {"CleanerBox", "PanelCleanerBox"}) {
        SCOPED_TRACE(box);
        QComboBox *list = child<QComboBox>(box);
        QStringList offered;
        for (int i = 0; i < list->count(); ++i)
            offered << list->itemText(i);
        EXPECT_EQ(offered, cleaners);
        // Nobody is picked in advance, and that is why the query pressed below without a choice is
        // refused.
        EXPECT_EQ(list->currentIndex(), -1);
    }
    EXPECT_EQ(child<QPushButton>("PrintButton")->text(), QStringLiteral("  打 印"));

    click("QueryButton");
    EXPECT_EQ(messages.shown, QStringList{kNoCleaner});
    EXPECT_EQ(listedRemarks(), QStringList{QStringLiteral("今天")}) << "the list stays as it was";

    // Every show reads the operators anew and picks nobody.
    query("张三");
    form->close();
    addOperator("sb", "孙八", OperatorRoles::kWaiter);
    form->show();
    // Two names before, three now: the operator added while the form was closed comes last.
    EXPECT_EQ(form->cleanerBox()->count(), 3);
    EXPECT_EQ(form->cleanerBox()->itemText(2), QStringLiteral("孙八"));
    EXPECT_EQ(form->cleanerBox()->currentIndex(), -1);
}

TEST_F(CleaningQueryFormTest, OneConfirmationCorrectsTheRowItWasGivenFor)
{
    const qint64 early = addCleaning("张三", at(16, 9, 0, 0), "早班");
    // A fee other than the default 5, so the panel's fee can only have come from this row.
    const qint64 late = addCleaning("张三", at(17, 15, 20, 5), "晚班", "6.5");
    form->show();
    query("张三");
    ASSERT_EQ(listedRemarks(), (QStringList{QStringLiteral("早班"), QStringLiteral("晚班")}));

    // Row 1 is the late shift, not the first row, so a form that took the first row instead would
    // be noticed.
    form->grid()->selectRow(1);
    click("CorrectButton");
    EXPECT_TRUE(form->confirmation().isVisible());
    EXPECT_FALSE(form->isEnabled()) << "the form waits for the confirmation";
    confirmAs(QStringLiteral("zl"), QStringLiteral("pw-zl"));
    EXPECT_FALSE(form->confirmation().isVisible());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(messages.shown, QStringList{kSupervisorConfirmed});
    ASSERT_TRUE(form->editPanel()->isVisible());
    // The panel is bound to the ID of the record, not to its place in the grid; the save further
    // down depends on it.
    EXPECT_EQ(form->boundRecord(), late);
    EXPECT_EQ(child<QComboBox>("PanelCleanerBox")->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(child<QLineEdit>("RoomEdit")->text(), QStringLiteral("101"));
    EXPECT_EQ(child<QLineEdit>("CleaningTimeEdit")->text(), QStringLiteral("2026-12-17 15:20:05"));
    EXPECT_EQ(child<QDoubleSpinBox>("FeeBox")->value(), 6.5);
    EXPECT_EQ(child<QLineEdit>("RemarkEdit")->text(), QStringLiteral("晚班"));

    // Moving the cursor meanwhile does not move the correction.
    form->grid()->selectRow(0);
    child<QDoubleSpinBox>("FeeBox")->setValue(9.5);
    // A day outside the queried range: the row must stay listed after the save but drop out at the
    // next query.
    child<QLineEdit>("CleaningTimeEdit")->setText(QStringLiteral("2026-12-10 15:20:05"));
    messages.shown.clear();
    click("SaveCorrectionButton");
    EXPECT_EQ(messages.shown, QStringList{kCorrected});
    EXPECT_FALSE(form->editPanel()->isVisible());
    // 0 stands for no record bound. The binding ends with the save, so the approval cannot serve a
    // second one.
    EXPECT_EQ(form->boundRecord(), 0);
    EXPECT_EQ(ReadCleaningRecord(db.session(), late)->fee, yuan("9.5"));
    EXPECT_EQ(ReadCleaningRecord(db.session(), late)->cleanedAt, at(10, 15, 20, 5));
    // The cursor was on this row during the save, so a form that wrote to the selected row would
    // have changed it.
    EXPECT_EQ(ReadCleaningRecord(db.session(), early)->fee, yuan("5"));
    EXPECT_EQ(ReadCleaningRecord(db.session(), early)->cleanedAt, at(16, 9, 0, 0));

    // Listed with its new values until the next query.
    EXPECT_EQ(listedRemarks(), (QStringList{QStringLiteral("早班"), QStringLiteral("晚班")}));
    EXPECT_EQ(form->rows()->index(1, 3).data().toString(), QStringLiteral("9.5"));
    // The selection returns to the corrected row, although the cursor had been moved to row 0.
    EXPECT_TRUE(form->grid()->selectionModel()->isRowSelected(1, {}));
    // The cleaner and the dates are unchanged, but the late shift now lies on 10 December, so only
    // the early one is left.
    click("QueryButton");
    EXPECT_EQ(listedRemarks(), QStringList{QStringLiteral("早班")});

    // The next correction asks again.
    messages.shown.clear();
    click("CorrectButton");
    EXPECT_TRUE(form->confirmation().isVisible());
    EXPECT_FALSE(form->editPanel()->isVisible());
    EXPECT_EQ(form->boundRecord(), 0);
    // Closing the window without confirming must enable the form again, or it would stay locked.
    form->confirmation().close();
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(CleaningQueryFormTest, RefusedConfirmationOpensNoPanel)
{
    addCleaning("张三", at(17, 9, 0, 0), "今天");
    form->show();
    struct Case {
        const char *name;
        QString user, password, message;
    };
    // The first two give their right passwords, so only the role can refuse them. The manager has
    // the right role but types the password of ls.
    const Case cases[] = {
        {"an operator", "ls", "pw-ls", QStringLiteral("必须管理员或系统管理员才具备权限!    ")},
        {"a waiter", "zs", "pw-zs", QStringLiteral("必须管理员或系统管理员才具备权限!    ")},
        {"a manager's wrong password", "zl", "pw-ls", QStringLiteral("密码不正确,请重新输入!    ")},
        {"nobody", "xx", "pw-xx", QStringLiteral("无此用户!    ")},
    };
    const QStringList before = TableRowsAsText(db.session(), QStringLiteral("bj"));
    click("CorrectButton");
    // All cases type into the same window, opened once above, so each refusal has to leave it open
    // for the next attempt.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        confirmAs(c.user, c.password);
        EXPECT_EQ(messages.shown, QStringList{c.message});
        EXPECT_TRUE(form->confirmation().isVisible());
        EXPECT_FALSE(form->editPanel()->isVisible());
        EXPECT_FALSE(form->isEnabled());
    }
    // The window's other button gives up the confirmation: the form is enabled again with no panel
    // open and nothing bound.
    form->confirmation().findChild<QPushButton *>(QStringLiteral("TeThemeButton2"))->click();
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(form->editPanel()->isVisible());
    EXPECT_EQ(form->boundRecord(), 0);
    EXPECT_EQ(TableRowsAsText(db.session(), QStringLiteral("bj")), before);
}

TEST_F(CleaningQueryFormTest, NoRowNoConfirmation)
{
    // 10 December lies before the queried days, so the query leaves an empty list and
    // CorrectButton has no row to work on. It must say so before asking for a manager.
    addCleaning("张三", at(10, 9, 0, 0), "上周");
    form->show();
    query("张三");
    ASSERT_TRUE(listedRemarks().isEmpty());
    click("CorrectButton");
    EXPECT_EQ(messages.shown, QStringList{kNothingToCorrect});
    EXPECT_FALSE(form->confirmation().isVisible());
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(CleaningQueryFormTest, AFailedSaveKeepsTheRowAndThePanel)
{
    const qint64 id = addCleaning("张三", at(17, 9, 0, 0), "今天");
    // A second row, so that the comparison of the whole table would also show a write to the wrong
    // record.
    addCleaning("王五", at(17, 10, 0, 0), "另一条");
    form->show();
    // Before any query the whole table is listed and can be corrected.
    approveCorrection(0);
    const QStringList before = TableRowsAsText(db.session(), QStringLiteral("bj"));

    struct Case {
        const char *name;
        QString time;
        bool failWrites;
        QString message;
    };
    // The failing write comes last because nothing in this test switches the forced failure off
    // again. The first time has 65 minutes and is refused as unreadable; the second is readable
    // and gets as far as the UPDATE.
    const Case cases[] = {
        {"unreadable time", "2026-12-17 9:65:00", false, kUnreadableTime},
        {"write fails", "2026-12-17 9:05:00", true, "forced failure"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failWrites)
            FailEvery(db, QStringLiteral("bj"), QStringLiteral("UPDATE"));
        child<QLineEdit>("CleaningTimeEdit")->setText(c.time);
        messages.shown.clear();
        click("SaveCorrectionButton");
        ASSERT_EQ(messages.shown.size(), 1);
        // Only part of the text is compared, since a database error may carry more than the forced
        // message.
        EXPECT_TRUE(messages.shown[0].contains(c.message)) << messages.shown[0].toStdString();
        EXPECT_EQ(TableRowsAsText(db.session(), QStringLiteral("bj")), before);
        EXPECT_TRUE(form->editPanel()->isVisible());
        // Still bound to the same record, so the user can put the entry right and save again
        // without a new approval.
        EXPECT_EQ(form->boundRecord(), id);
    }
}

TEST_F(CleaningQueryFormTest, ARowDeletedBeforeTheApprovalIsReportedWithoutTheApprovalMessage)
{
    const qint64 id = addCleaning("张三", at(17, 10, 0, 0), "早班");
    form->show();
    query("张三");
    form->grid()->selectRow(0);
    click("CorrectButton");
    // Another desk deletes the row while the manager is typing.
    db.session().exec("DELETE FROM bj WHERE \"ID\" = ?", {id});
    // The password is right, so the approval itself succeeds. The list must then hold the missing
    // record's message alone, without kSupervisorConfirmed.
    messages.shown.clear();
    confirmAs(QStringLiteral("zl"), QStringLiteral("pw-zl"));
    EXPECT_EQ(messages.shown, QStringList{CleaningRecordMessages::kRecordGone});
    EXPECT_FALSE(form->confirmation().isVisible());
    EXPECT_FALSE(form->editPanel()->isVisible());
    EXPECT_TRUE(form->isEnabled());
}

// A cleaner who has left the staff is still offered for the records that
// name him, so the rest of such a record can be corrected; other records
// offer the staff alone.
TEST_F(CleaningQueryFormTest, ARecordOfACleanerWhoLeftKeepsItsCleaner)
{
    // 孙八 is not among the operators of the fixture, so the name exists only in this record.
    const qint64 id = addCleaning("孙八", at(17, 9, 0, 0), "离职前");
    addCleaning("张三", at(17, 10, 0, 0), "在职");
    form->show();
    approveCorrection(0);
    auto *cleaners = child<QComboBox>("PanelCleanerBox");
    EXPECT_EQ(cleaners->currentText(), QStringLiteral("孙八"));
    // Saving the fee must not demand a cleaner from the staff, nor put another name in place of
    // the one stored.
    EXPECT_EQ(saveWithFee(7), QStringList{kCorrected});
    EXPECT_EQ(ReadCleaningRecord(db.session(), id)->cleaner, QStringLiteral("孙八"));
    EXPECT_EQ(ReadCleaningRecord(db.session(), id)->fee, yuan("7"));

    // The same box is filled again for the second record, and the name added for the first must be
    // gone from it.
    approveCorrection(1);
    QStringList offered;
    for (int i = 0; i < cleaners->count(); ++i)
        offered << cleaners->itemText(i);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("张三"), QStringLiteral("王五")}));
    EXPECT_EQ(cleaners->currentText(), QStringLiteral("张三"));
}

// Another desk corrects the row while this panel is open: the save writes
// nothing, says so and shows the row as it is now; saved again, it lands.
TEST_F(CleaningQueryFormTest, ACorrectionMadeElsewhereMeanwhileIsShownNotOverwritten)
{
    const qint64 id = addCleaning("张三", at(17, 9, 0, 0), "早班");
    form->show();
    approveCorrection(0);
    auto deskB = db.openSession();
    // Built from a fresh read in the second session, so it matches the stored row and lands. The
    // panel in the form still holds the row as it was before.
    CleaningCorrection other{*ReadCleaningRecord(*deskB, id), QStringLiteral("王五"), QStringLiteral("102"),
                             QStringLiteral("2026-12-17 9:00:00"), yuan("6"), QStringLiteral("B 改")};
    ASSERT_TRUE(CorrectCleaningRecord(*deskB, other).corrected);

    // The typed 9 is not written: the table keeps the other desk's 6, and the panel's box goes
    // from 9 to 6 as well.
    EXPECT_EQ(saveWithFee(9), QStringList{kRecordChanged});
    EXPECT_EQ(ReadCleaningRecord(db.session(), id)->remark, QStringLiteral("B 改"));
    EXPECT_EQ(ReadCleaningRecord(db.session(), id)->fee, yuan("6"));
    ASSERT_TRUE(form->editPanel()->isVisible());
    EXPECT_EQ(child<QComboBox>("PanelCleanerBox")->currentText(), QStringLiteral("王五"));
    EXPECT_EQ(child<QLineEdit>("RoomEdit")->text(), QStringLiteral("102"));
    EXPECT_EQ(child<QDoubleSpinBox>("FeeBox")->value(), 6);
    EXPECT_EQ(child<QLineEdit>("RemarkEdit")->text(), QStringLiteral("B 改"));
    EXPECT_EQ(listedRemarks(), QStringList{QStringLiteral("B 改")});

    // The refusal left the panel based on the row as it now stands, so the same save passes this
    // time. It keeps the remark "B 改" because the panel had taken it over.
    EXPECT_EQ(saveWithFee(9), QStringList{kCorrected});
    EXPECT_EQ(ReadCleaningRecord(db.session(), id)->fee, yuan("9"));
    EXPECT_EQ(ReadCleaningRecord(db.session(), id)->remark, QStringLiteral("B 改"));
}

TEST_F(CleaningQueryFormTest, ANegativeFeeIsRefusedAndThePanelStays)
{
    const qint64 id = addCleaning("张三", at(17, 9, 0, 0), "早班");
    form->show();
    approveCorrection(0);
    const QStringList before = TableRowsAsText(db.session(), QStringLiteral("bj"));
    // The refusal comes before any write, and the panel stays bound for another try.
    EXPECT_EQ(saveWithFee(-1), QStringList{QStringLiteral("保洁工费不能为负数!")});
    EXPECT_EQ(TableRowsAsText(db.session(), QStringLiteral("bj")), before);
    EXPECT_TRUE(form->editPanel()->isVisible());
    EXPECT_EQ(form->boundRecord(), id);
}

// The server may have saved the correction when the connection went at its
// commit: as after a save, the panel closes and the rows are listed as the
// server holds them, so the same figures are not saved again unchecked.
TEST_F(CleaningQueryFormTest, AConnectionLostAtCommitClosesThePanelAndListsTheRowsAsStored)
{
    const qint64 id = addCleaning("张三", at(17, 9, 0, 0), "早班");
    // This row is changed by another desk after listing. Only a list read anew can show "B 改",
    // which proves the form did not just repaint its old rows.
    const qint64 other = addCleaning("王五", at(17, 10, 0, 0), "另一条");
    form->show();
    approveCorrection(0);
    ASSERT_EQ(form->boundRecord(), id);
    // Another desk, after the rows were listed.
    db.openSession()->exec("UPDATE bj SET \"备注\" = 'B 改' WHERE \"ID\" = ?", {other});
    // Set up after the approval, so the commit that fails is the one of the save. Where the
    // connection cannot be lost this way, the test is skipped.
    if (!LoseConnectionAtCommit(db, QStringLiteral("bj")))
        GTEST_SKIP() << "a server connection only";
    EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(saveWithFee(9)));
    EXPECT_FALSE(form->editPanel()->isVisible());
    EXPECT_EQ(form->boundRecord(), 0);
    EXPECT_EQ(listedRemarks(), (QStringList{QStringLiteral("早班"), QStringLiteral("B 改")}));
    // Column 3 is the fee: the stored 5 is listed, not the 9 that was typed.
    EXPECT_EQ(form->rows()->index(0, 3).data().toString(), QStringLiteral("5")) << "the server rolled it back";
}
