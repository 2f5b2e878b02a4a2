/*
 * Drives the member window and the card-type window over it by their named widgets, on a test
 * database with a fixed clock. A test first stores its types and members, then calls open(), which
 * builds and shows the window and picks up its grid. Clicks and typed text go through FormDriver,
 * results are read from the grid's model, the boxes and the database, and messages from
 * ScriptedMessages. The shown messages add up within a test, so later expectations repeat the
 * earlier ones.
 */
#include "admin/members/card_type_window.h"
#include "admin/members/member_cards.h"
#include "admin/members/member_window.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/program_context.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/ui/chinese_look.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace MemberMessages;

namespace {

// The clock stands at this moment, so it is the issue time of cards added through the window, the
// start value of both date pickers and the print date.
const QDateTime kNow(QDate(2026, 12, 17), QTime(9, 30, 0));

QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The window is not built in the constructor, so that each test can fill the tables before the
// window reads them.
class MemberWindowTest : public ::testing::Test {
protected:
    MemberWindowTest()
    {
        context.server = &db.session();
        context.clock = &clock;
        context.messages = &messages;
        context.captions = &captions;
    }

    void addTypes(const QStringList &types)
    {
        for (const QString &type : types)
            EXPECT_EQ(AddCardType(db.session(), type), std::nullopt);
    }
    // Goes straight to AddMember and not through the panel, so a card can carry an issue date
    // other than the clock's. The discount is fixed at 90 because AddMember refuses 0.
    void addMember(const QString &card, const QString &type, const QString &name, const QDateTime &issued = kNow)
    {
        MemberRecord m;
        m.cardNumber = card;
        m.cardType = type;
        m.name = name;
        m.sex = QStringLiteral("男");
        m.issuedAt = issued;
        EXPECT_EQ(AddMember(db.session(), m, Amount::fromInt(90)), std::nullopt);
    }
    void open()
    {
        window = std::make_unique<MemberWindow>(context);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Fetched again at each open(): a second call destroys the earlier window, and its grid
        // with it.
        grid = drive.child<QTableView>("DBGrid1");
    }
    // Reads the display text from the model, so rows scrolled out of view are included.
    QStringList gridColumn(int column) const
    {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }
    // The box that has, or gets when its window is active, the focus.
    static QString focusIn(const QWidget *form)
    {
        return form->focusWidget() ? form->focusWidget()->objectName() : QString();
    }
    QString focused() const { return focusIn(window.get()); }

    // Order matters here: the context points to the members above it and the window uses the
    // context, so the window has to be declared after them and is destroyed before them.
    TestDatabase db;
    FixedClock clock{kNow};
    ScriptedMessages messages;
    StatusCaptions captions;
    ProgramContext context;
    std::unique_ptr<MemberWindow> window;
    // The driver asks for the window at each use, because there is none yet when the fixture is
    // built and open() may replace it.
    FormDriver drive{[this] { return window.get(); }};
    QTableView *grid = nullptr;
};

} // namespace

TEST_F(MemberWindowTest, OnShowTheTypeListsHoldEveryTypeWithTheFirstChosen)
{
    const struct {
        const char *name;
        QStringList types;
    } cases[] = {{"two types", {"金卡", "银卡"}}, {"no type yet", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the types of the case before; the fixture and its database are shared by both
        // cases.
        db.session().exec("DELETE FROM hyklx");
        addTypes(c.types);
        open();
        for (const char *box : {"CardTypeBox", "SearchTypeBox"}) {
            SCOPED_TRACE(box);
            EXPECT_EQ(itemsOf(drive.child<QComboBox>(box)), c.types);
            // value(0) gives an empty string for an empty list, which is also the current text of
            // a box without items, so one line serves both cases.
            EXPECT_EQ(drive.child<QComboBox>(box)->currentText(), c.types.value(0));
        }
        EXPECT_EQ(drive.child<QDateEdit>("FromPicker")->date(), kNow.date());
        EXPECT_EQ(drive.child<QDateEdit>("ToPicker")->date(), kNow.date());
        EXPECT_TRUE(drive.child<QRadioButton>("ByTypeRadio")->isChecked());
        EXPECT_EQ(drive.child<QComboBox>("IdTypeBox")->currentText(), "身份证");
        EXPECT_EQ(focused(), "CardNumberEdit");
    }
}

TEST_F(MemberWindowTest, AddingListsTheMemberAndEmptiesThePanel)
{
    addTypes({"金卡", "银卡"});
    addMember("M0001", "金卡", "张三");
    open();
    // The choices below differ from the ones the panel starts with: second type, female, 驾驶证.
    // Otherwise the checks for a reset panel further down could not tell a reset from a value left
    // alone.
    drive.type("CardNumberEdit", "M0002");
    drive.child<QComboBox>("CardTypeBox")->setCurrentIndex(1);
    drive.child<QDoubleSpinBox>("DiscountBox")->setValue(85);
    drive.type("NameEdit", "李四");
    drive.child<QRadioButton>("FemaleRadio")->setChecked(true);
    drive.type("PhoneEdit", "13800000000");
    drive.type("AddressEdit", "北京路1号");
    drive.child<QComboBox>("IdTypeBox")->setCurrentText("驾驶证");
    drive.type("IdNumberEdit", "D123");
    drive.type("EmployerEdit", "东方公司");
    drive.type("RemarkEdit", "老客户");
    drive.click("AddButton");

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    QStringList row;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        row << grid->model()->index(1, column).data().toString();
    // The columns in the order the grid shows them. The issue time was not typed: it comes from
    // the clock, and its hour is written as 9, without a leading zero.
    EXPECT_EQ(row, QStringList({"M0002", "银卡", "李四", "女", "85", "13800000000", "东方公司", "北京路1号", "驾驶证",
                                "D123", "2026-12-17 9:30:00", "老客户"}));
    // The new member becomes the current row; M0001 is row 0, so M0002 is row 1.
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // The name column in green, the others in the grid's own colour.
    EXPECT_EQ(grid->model()->index(1, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0x00, 0x80, 0x00));
    EXPECT_FALSE(grid->model()->index(1, 0).data(Qt::ForegroundRole).isValid());

    // Ready for the next member: nothing of this one is left to pass again.
    for (const char *edit : {"CardNumberEdit", "NameEdit", "PhoneEdit", "AddressEdit", "IdNumberEdit", "EmployerEdit",
                             "RemarkEdit"})
        EXPECT_EQ(drive.child<QLineEdit>(edit)->text(), "") << edit;
    EXPECT_EQ(drive.child<QComboBox>("CardTypeBox")->currentText(), "金卡");
    // Zero is a discount AddMember refuses, so the operator has to enter one for each new card.
    EXPECT_EQ(drive.child<QDoubleSpinBox>("DiscountBox")->value(), 0);
    EXPECT_TRUE(drive.child<QRadioButton>("MaleRadio")->isChecked());
    EXPECT_EQ(drive.child<QComboBox>("IdTypeBox")->currentText(), "身份证");
    EXPECT_EQ(focused(), "CardNumberEdit");

    // The reset panel adds nobody.
    drive.click("AddButton");
    EXPECT_EQ(messages.shown, QStringList{kCardEmpty});
    drive.type("CardNumberEdit", "M0003");
    drive.click("AddButton");
    // The card is now filled and the reset panel has 金卡 chosen, so the next check to fail is the
    // discount. The name is empty too, but it is checked later.
    EXPECT_EQ(messages.shown, QStringList({kCardEmpty, kDiscountNotPositive}));
    EXPECT_EQ(drive.child<QLineEdit>("CardNumberEdit")->text(), "M0003");   // as it was
    EXPECT_EQ(grid->model()->rowCount(), 2);
}

TEST_F(MemberWindowTest, ASearchStaysInForceUntilTheNext)
{
    addTypes({"金卡", "银卡"});
    // The times lie on the edges of the date search below: from 1 to 3 December takes M1 at
    // midnight and M2 at 23:59:59, while M3, one second after M2, is out.
    addMember("M1", "金卡", "张三", TextFormats::naiveDateTime(QDate(2026, 12, 1), QTime(0, 0, 0)));
    addMember("M2", "银卡", "O'Brien", TextFormats::naiveDateTime(QDate(2026, 12, 3), QTime(23, 59, 59)));
    addMember("M3", "金卡", "王五", TextFormats::naiveDateTime(QDate(2026, 12, 4), QTime(0, 0, 0)));
    open();
    EXPECT_EQ(gridColumn(0), QStringList({"M1", "M2", "M3"}));

    // Nothing is entered first: the window opens with the search by type selected and 金卡 as the
    // type.
    drive.click("SearchButton");   // by the first type
    EXPECT_EQ(gridColumn(0), QStringList({"M1", "M3"}));

    drive.child<QRadioButton>("ByNameRadio")->setChecked(true);
    drive.click("SearchButton");
    EXPECT_EQ(messages.shown, QStringList{kSearchNameEmpty});
    EXPECT_EQ(gridColumn(0), QStringList({"M1", "M3"}));   // the list stays
    drive.type("SearchNameEdit", "O'Brien");
    drive.click("SearchButton");
    EXPECT_EQ(gridColumn(0), QStringList{"M2"});

    drive.child<QRadioButton>("ByCardRadio")->setChecked(true);
    drive.type("SearchCardEdit", "M3");
    drive.click("SearchButton");
    EXPECT_EQ(gridColumn(0), QStringList{"M3"});

    drive.child<QRadioButton>("ByDateRadio")->setChecked(true);
    drive.child<QDateEdit>("FromPicker")->setDate(QDate(2026, 12, 1));
    drive.child<QDateEdit>("ToPicker")->setDate(QDate(2026, 12, 3));
    drive.click("SearchButton");
    EXPECT_EQ(gridColumn(0), QStringList({"M1", "M2"}));

    // Adding keeps the search: a card issued today is outside these days.
    drive.type("CardNumberEdit", "M4");
    drive.child<QDoubleSpinBox>("DiscountBox")->setValue(90);
    drive.type("NameEdit", "赵六");
    drive.click("AddButton");
    // No new message means that M4 was stored, although the list does not show it: its issue date
    // is 17 December and the search covers 1 to 3 December.
    EXPECT_EQ(messages.shown, QStringList{kSearchNameEmpty});
    EXPECT_EQ(gridColumn(0), QStringList({"M1", "M2"}));
    // The changed date does nothing until the search button is pressed; then the range reaches 17
    // December and M4 appears.
    drive.child<QDateEdit>("ToPicker")->setDate(kNow.date());
    drive.click("SearchButton");
    EXPECT_EQ(gridColumn(0), QStringList({"M1", "M2", "M3", "M4"}));
}

TEST_F(MemberWindowTest, DeletingRemovesTheCurrentMemberAtOnce)
{
    addTypes({"金卡"});
    for (const char *card : {"M1", "M2", "M3"})
        addMember(QString::fromLatin1(card), "金卡", "会员");
    open();
    // Row 1 is M2.
    grid->selectRow(1);
    drive.click("DeleteButton");
    // Deleting asks no question, so one click is final.
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_EQ(gridColumn(0), QStringList({"M1", "M3"}));
    // With M2 gone, M3 has moved up to row 1 and is current, so the next click deletes it. After
    // that just M1 is left.
    EXPECT_EQ(grid->currentIndex().row(), 1);   // the row after it
    drive.click("DeleteButton");
    EXPECT_EQ(gridColumn(0), QStringList{"M1"});
    // The grid could be right while the table is not, so the rows in hyzl are counted too.
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM hyzl").toInt(), 1);
}

TEST_F(MemberWindowTest, TheCardTypeWindowHoldsTheMemberWindowUntilItCloses)
{
    addTypes({"金卡", "银卡"});
    open();
    // Chooses 银卡, the second type, so that it can be followed through the changes made in the
    // other window.
    drive.child<QComboBox>("CardTypeBox")->setCurrentIndex(1);
    // The click returns while the card-type window is open. The member window is held back by
    // being disabled, not by a nested event loop, and so has to be enabled again on closing.
    drive.click("CardTypesButton");
    CardTypeWindow *types = window->cardTypeWindow();
    ASSERT_TRUE(types->isVisible());
    EXPECT_EQ(types->windowTitle(), "会员类型设置");
    EXPECT_FALSE(window->isEnabled());
    // Both windows have a DBGrid1, an AddButton and a DeleteButton, so each needs a driver that
    // looks inside its own window.
    FormDriver typesDrive([types] { return types; });
    auto *typeGrid = typesDrive.child<QTableView>("DBGrid1");
    EXPECT_EQ(typeGrid->model()->rowCount(), 2);
    EXPECT_EQ(focusIn(types), "CardTypeEdit");

    typesDrive.click("AddButton");
    EXPECT_EQ(messages.shown, QStringList{kCardTypeEmpty});
    typesDrive.type("CardTypeEdit", "钻石卡");
    typesDrive.click("AddButton");
    EXPECT_EQ(messages.shown, QStringList({kCardTypeEmpty, "新增会员卡类型：钻石卡成功!   "}));
    EXPECT_EQ(typesDrive.child<QLineEdit>("CardTypeEdit")->text(), "");
    EXPECT_EQ(focusIn(types), "CardTypeEdit");
    ASSERT_EQ(typeGrid->model()->rowCount(), 3);
    EXPECT_EQ(typeGrid->currentIndex().row(), 2);

    // Row 0 is 金卡, the type listed before the chosen one. Deleting it moves 银卡 from index 1 to
    // index 0.
    typeGrid->selectRow(0);
    typesDrive.click("DeleteButton");
    EXPECT_EQ(MemberCardTypes(db.session()), QStringList({"银卡", "钻石卡"}));

    typesDrive.click("CloseButton");
    EXPECT_FALSE(types->isVisible());
    EXPECT_TRUE(window->isEnabled());
    // The types as they are now, the one chosen still chosen.
    EXPECT_EQ(itemsOf(drive.child<QComboBox>("CardTypeBox")), QStringList({"银卡", "钻石卡"}));
    // The choice is kept by its text. Kept by index 1, the box would now show 钻石卡.
    EXPECT_EQ(drive.child<QComboBox>("CardTypeBox")->currentText(), "银卡");
    // The search box had 金卡 chosen, which no longer exists, so it falls back to the first type in
    // the list.
    EXPECT_EQ(drive.child<QComboBox>("SearchTypeBox")->currentText(), "银卡");
}

TEST_F(MemberWindowTest, ThePrintedListHasTheTitleHeaderAndFooter)
{
    addTypes({"金卡"});
    addMember("M1", "金卡", "张三");
    addMember("M2", "金卡", "李四");
    open();
    const Printed out = printBoth(window->gridPrint());
    // Asserted, because the checks below read page 0. Two members fit on one page, which gives 第
    // 1/1 页 and 共有 2 条记录.
    ASSERT_EQ(out.pages.size(), 1);
    for (const char *text : {"会员管理", "第 1/1 页", "打印日期: 2026-12-17 9:30:00", "共有 2 条记录", "会员卡号",
                             "办卡时间", "张三", "李四"})
        EXPECT_TRUE(out.pages[0].contains(QString::fromUtf8(text))) << text;
    // The recorded text carries its colour and font, so the print can be checked for the same
    // green name column that the grid shows.
    const std::optional<TextRecorder::Text> name = findText(out.texts[0], "张三");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->colour, QColor(0x00, 0x80, 0x00));
    EXPECT_EQ(name->font.family(), kChineseSerifFamily);
    EXPECT_EQ(name->font.pixelSize(), 12);
    // The PDF itself says it too.
    EXPECT_TRUE(pdfPageTexts(out.pdf).join('\n').contains("会员管理"));
}

// The program ends with its member window, and no window of it stays open.
TEST_F(MemberWindowTest, ClosingTheMemberWindowClosesTheCardTypeWindow)
{
    open();
    drive.click("CardTypesButton");
    ASSERT_TRUE(window->cardTypeWindow()->isVisible());
    // The card-type window is still open and the member window disabled at this point; close()
    // must take both away without a message.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->cardTypeWindow()->isVisible());
    EXPECT_TRUE(messages.shown.isEmpty());
}
