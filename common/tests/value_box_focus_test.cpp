/*
 * Checks that a value box selects its figure when it gains the focus, so that typed digits replace
 * the old value. Form builds a small window around one kind of box, kWays lists the ways the focus
 * can arrive, and the first test tries each kind with each way. The others cover the currency
 * sign, a second click, and boxes that must not be selected. Focus counts only in an active
 * window, so each test waits for that first.
 */
#include "common/ui/amount_box.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

// The test program installs the behaviour on its application as the
// programs do (SelectValuesOnFocus in the test main).

namespace {

// A form of one text box and one value box after it, the value box showing
// an old value; the text box passes the focus on with Enter.
struct Form {
    // Declared first because the initialiser of the text box below takes its address. As parent it
    // also deletes the child widgets.
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    QWidget *box = nullptr;
    std::function<QString()> value;

    // A kind not named in the branches gets the validated line edit. The starting figures differ
    // from the digits typed later, so an old value left in place shows up in the result.
    explicit Form(const char *kind)
    {
        // Wrapped so that == compares the characters; two const char pointers would compare
        // addresses.
        const QByteArray k(kind);
        if (k == "amount") {
            auto *amount = NewAmountBox(QStringLiteral("box"), &window);
            amount->setValue(388);
            box = amount;
            value = [amount] { return QString::number(amount->value()); };
        } else if (k == "currency") {
            auto *amount = NewCurrencyBox(QStringLiteral("box"), &window);
            amount->setValue(486);
            box = amount;
            value = [amount] { return QString::number(amount->value()); };
        } else if (k == "count") {
            auto *count = new QSpinBox(&window);
            // A spin box stops at 99 by default, which would keep out the 105 typed in the
            // second-click test.
            count->setRange(0, 9999);
            count->setValue(10);
            box = count;
            value = [count] { return QString::number(count->value()); };
        } else {
            auto *edit = new QLineEdit(QStringLiteral("0.00"), &window);
            // At most two decimals are allowed, so "0.00" takes no further digit at its end:
            // typing 180 there without a selection would change nothing.
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}(\\.\\d{0,2})?")), edit));
            box = edit;
            value = [edit] { return edit->text(); };
        }
        box->setMinimumWidth(200);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(box);
        // setFocus has an overload taking a focus reason; qOverload<> picks the one without
        // arguments.
        QObject::connect(before, &QLineEdit::returnPressed, box, qOverload<>(&QWidget::setFocus));
    }

    // Where a click lands: the text of a spin box is its line edit's.
    QWidget *text() const
    {
        // A plain line edit has no line edit inside it, so the search finds nothing and the box
        // itself takes the click.
        auto *edit = box->findChild<QLineEdit *>();
        return edit ? edit : box;
    }
    void click(int x) const { QTest::mouseClick(text(), Qt::LeftButton, {}, QPoint(x, text()->height() / 2)); }

    void show(QWidget *first)
    {
        // Set before the window is shown, so the widget receives the focus when the window becomes
        // active. This is how the case of a form opening on its value box comes about.
        first->setFocus();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

struct Way {
    const char *name;
    std::function<void(Form &)> focus;
};

// Apart from the form opening on the box, the ways start with the focus in the text box, so the
// value box really gains it.
const Way kWays[] = {
    {"Tab", [](Form &f) {
         f.show(f.before);
         QTest::keyClick(f.before, Qt::Key_Tab);
     }},
    {"Enter in the box before", [](Form &f) {
         f.show(f.before);
         QTest::keyClick(f.before, Qt::Key_Return);
     }},
    {"a step of the program", [](Form &f) {
         f.show(f.before);
         f.box->setFocus();
     }},
    {"the form opening on it", [](Form &f) { f.show(f.box); }},
    {"a click left of the figure", [](Form &f) {
         f.show(f.before);
         f.click(2);
     }},
    {"a click right of the figure", [](Form &f) {
         f.show(f.before);
         f.click(f.text()->width() - 2);
     }},
};

} // namespace

TEST(ValueBoxFocus, TypedDigitsReplaceTheOldValueHoweverTheFocusComes)
{
    const struct {
        const char *kind;
        const char *typed;
        QString expected;
    } boxes[] = {
        {"amount", "350", QStringLiteral("350")},
        {"currency", "400", QStringLiteral("400")},
        {"count", "35", QStringLiteral("35")},
        {"validated text", "180", QStringLiteral("180")},
    };
    for (const auto &b : boxes) {
        for (const Way &way : kWays) {
            SCOPED_TRACE(std::string(b.kind) + " by " + way.name);
            // A new form for each way, so no typed value or selection carries over.
            Form form(b.kind);
            way.focus(form);
            // For a spin box this is the box and not its inner line edit, which hands its focus to
            // the box, even after a click on the text.
            ASSERT_EQ(QApplication::focusWidget(), form.box);
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(b.typed));
            EXPECT_EQ(form.value(), b.expected);
        }
    }
}

TEST(ValueBoxFocus, TheSelectionHoldsTheFigureWithoutItsCurrencySign)
{
    Form form("currency");
    form.show(form.before);
    QTest::keyClick(form.before, Qt::Key_Return);
    auto *edit = form.box->findChild<QLineEdit *>();
    EXPECT_EQ(edit->text(), QStringLiteral("¥486.00"));
    // The text includes the sign but the selection begins after it, so typing replaces 486.00 and
    // leaves the sign in place.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("486.00"));
}

// A click into a box that has the focus already places the cursor, so one
// digit can be corrected.
TEST(ValueBoxFocus, ASecondClickPlacesTheCursor)
{
    Form form("count");
    form.show(form.before);
    // Measured after show(), once the layout has given the box its width.
    const int pastTheFigure = form.text()->width() - 2;
    form.click(pastTheFigure);
    // Without a selection from the first click, finding none after the second would prove nothing.
    ASSERT_TRUE(form.box->findChild<QLineEdit *>()->hasSelectedText());
    // Not so soon that it makes a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    form.click(pastTheFigure);
    EXPECT_FALSE(form.box->findChild<QLineEdit *>()->hasSelectedText());
    QTest::keyClicks(form.box, "5");
    // 10 with a 5 after it is 105; a selection still in place would have given 5, a cursor at the
    // front 510.
    EXPECT_EQ(form.value(), QStringLiteral("105"));
}

// Text boxes and boxes nobody types into keep Qt's own behaviour.
TEST(ValueBoxFocus, OtherBoxesAreLeftAlone)
{
    {
        SCOPED_TRACE("text box");
        QWidget window;
        auto *before = new QLineEdit(&window);
        auto *name = new QLineEdit(QStringLiteral("王"), &window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(name);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        name->setFocus();
        QTest::keyClicks(name, "x");
        // A selected name would have been replaced, leaving only "x".
        EXPECT_EQ(name->text(), QStringLiteral("王x"));
    }
    {
        SCOPED_TRACE("read-only value box");
        Form form("amount");
        // Set before the form is shown, so the box is already read-only when the focus reaches it.
        static_cast<QDoubleSpinBox *>(form.box)->setReadOnly(true);
        form.show(form.before);
        form.box->setFocus();
        EXPECT_FALSE(form.box->findChild<QLineEdit *>()->hasSelectedText());
    }
}
