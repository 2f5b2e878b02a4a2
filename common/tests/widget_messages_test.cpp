#include "common/ui/widget_messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct BoxCounts {
    int windowsMade = 0;   // native windows created (the id set from none)
    int shows = 0;
    int paints = 0;
};

// Counts, for every message box, the events that tell how its window was made,
// shown and drawn.
class BoxEvents : public QObject {
public:
    BoxEvents() { qApp->installEventFilter(this); }
    ~BoxEvents() override { qApp->removeEventFilter(this); }

    BoxCounts counts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (!box)
            return false;
        if (event->type() == QEvent::WinIdChange && box->internalWinId() != 0)
            ++counts.windowsMade;
        else if (event->type() == QEvent::Show)
            ++counts.shows;
        else if (event->type() == QEvent::Paint)
            ++counts.paints;
        return false;
    }
};

struct SeenBox {
    bool found = false;
    QString text;
    QStringList buttons;
    QString defaultButton;
    QWidget *owner = nullptr;
    bool active = false;
    bool modal = false;
    bool onTop = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    BoxCounts counts;   // as they stood when the box was answered
};

// Waits for the box to show, take the focus and be drawn, notes what it
// shows, then clicks the button with the given text.
void AnswerBox(QTimer &look, const QString &answer, SeenBox &seen, const BoxEvents &events)
{
    look.setInterval(20);
    int waited = 0;
    QObject::connect(&look, &QTimer::timeout, [=, &look, &seen, &events]() mutable {
        QMessageBox *box = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && qobject_cast<QMessageBox *>(window))
                box = static_cast<QMessageBox *>(window);
        }
        if (!box)
            return;
        if ((QApplication::activeWindow() != box || events.counts.paints == 0) && ++waited < 50)
            return;
        look.stop();
        seen.found = true;
        seen.text = box->text();
        for (QAbstractButton *button : box->buttons()) {
            if (button->isVisible())
                seen.buttons << button->text();
        }
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.owner = box->parentWidget();
        seen.active = QApplication::activeWindow() == box;
        seen.modal = QApplication::activeModalWidget() == box;
        seen.onTop = box->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        seen.icon = box->icon();
        seen.counts = events.counts;
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == answer)
                button->click();
        }
        // A box not answered above is closed as by its title bar, or
        // rejected when it refuses, so the test ends.
        if (box->isVisible())
            box->close();
        if (box->isVisible())
            box->reject();
    });
    look.start();
}

} // namespace

// The box is made and shown once, with the window that was in use as its
// owner, and is drawn before it is answered; a window flag changed after
// show() would hide it and make its native window again.
TEST(WidgetMessages, BoxIsMadeOnceDrawnAndAnsweredOverTheWindowInUse)
{
    enum class Kind { Information, Plain, Question, QuestionOrClose };
    struct Case {
        const char *label;
        Kind kind;
        const char *answer;
        QStringList buttons;
        const char *defaultButton;
        int result;   // of a question
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {"information", Kind::Information, "确定", {QStringLiteral("确定")}, "", 0, QMessageBox::Information},
        {"plain box", Kind::Plain, "确定", {QStringLiteral("确定")}, "", 0, QMessageBox::NoIcon},
        {"question answered yes", Kind::Question, "是", {QStringLiteral("是"), QStringLiteral("否")}, "是",
         MessageService::kYes, QMessageBox::Question},
        {"question answered no", Kind::Question, "否", {QStringLiteral("是"), QStringLiteral("否")}, "是",
         MessageService::kNo, QMessageBox::Question},
        {"question closed counts as no", Kind::Question, "", {QStringLiteral("是"), QStringLiteral("否")}, "是",
         MessageService::kNo, QMessageBox::Question},
        {"question kept apart from close, answered no", Kind::QuestionOrClose, "否",
         {QStringLiteral("是"), QStringLiteral("否")}, "是", MessageService::kNo, QMessageBox::Question},
        {"question kept apart from close, closed", Kind::QuestionOrClose, "", {QStringLiteral("是"), QStringLiteral("否")},
         "是", MessageService::kClosed, QMessageBox::Question},
    };

    QWidget fallback;
    QWidget inUse;
    inUse.show();
    inUse.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&inUse));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        inUse.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&inUse));
        WidgetMessages messages(&fallback);
        BoxEvents events;
        SeenBox seen;
        QTimer look;
        AnswerBox(look, QString::fromUtf8(c.answer), seen, events);
        const QString text = QStringLiteral("客房号不能为空!");
        int result = 0;
        switch (c.kind) {
        case Kind::Information: messages.information(text); break;
        case Kind::Plain: messages.plainInformation(text); break;
        case Kind::Question: result = messages.question(text); break;
        case Kind::QuestionOrClose: result = messages.questionOrClose(text); break;
        }

        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.text, text);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.defaultButton, QString::fromUtf8(c.defaultButton));
        EXPECT_EQ(seen.owner, &inUse);
        EXPECT_TRUE(seen.active);
        EXPECT_TRUE(seen.modal);
        EXPECT_TRUE(seen.onTop);
        EXPECT_EQ(seen.counts.windowsMade, 1);
        EXPECT_EQ(seen.counts.shows, 1);
        EXPECT_GT(seen.counts.paints, 0);
        EXPECT_EQ(seen.icon, c.icon);
        if (c.kind == Kind::Question || c.kind == Kind::QuestionOrClose) {
            EXPECT_EQ(result, c.result);
        }
    }
}

// A notice is a line in the status bar of the main window the messages
// belong to, with no box to answer; messages without a main window show it
// in a box.
TEST(WidgetMessages, NoticeIsAStatusLineOfTheMainWindow)
{
    const QString text = QStringLiteral("没有可用的打印机，已打印到文件：/tmp/入住单.pdf");
    QMainWindow main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    {
        WidgetMessages messages(&main);
        BoxEvents events;
        SeenBox seen;
        QTimer look;
        AnswerBox(look, QStringLiteral("确定"), seen, events);
        messages.notice(text);
        QTest::qWait(100);
        EXPECT_FALSE(seen.found) << "no box for a notice";
        EXPECT_EQ(main.statusBar()->currentMessage(), text);
    }
    {
        QWidget window;
        WidgetMessages messages(&window);
        BoxEvents events;
        SeenBox seen;
        QTimer look;
        AnswerBox(look, QStringLiteral("确定"), seen, events);
        messages.notice(text);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.text, text);
    }
}

// A message quoting what a person typed shows all of it, a NUL included.
TEST(WidgetMessages, ATypedNulIsShownNotTheEndOfTheText)
{
    for (bool question : {false, true}) {
        SCOPED_TRACE(question ? "question" : "information");
        WidgetMessages messages;
        BoxEvents events;
        SeenBox seen;
        QTimer look;
        AnswerBox(look, question ? QStringLiteral("否") : QStringLiteral("确定"), seen, events);
        const QString typed = QStringLiteral("“A") + QChar(0) + QStringLiteral("B”不是有效的数值!");
        if (question)
            messages.question(typed);
        else
            messages.information(typed);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.text, QStringLiteral("“A␀B”不是有效的数值!"));
    }
}
