/*
 * Drives the launcher through its real buttons and checks what it would start, ask and show. The
 * fixture puts empty files in a temporary folder and gives ProgramStarter a step that records each
 * call, so a click runs the launcher's own path up to the point where a process would begin.
 * Scripted messages take the place of the boxes. The last test leaves the fixture and builds two
 * launchers under one key, to see the second refused and the first brought back.
 */
#include "common/message_service.h"
#include "common/tests/support/process_events.h"
#include "launcher/about_window.h"
#include "launcher/guide_window.h"
#include "launcher/launcher_program.h"
#include "launcher/launcher_window.h"
#include "launcher/program_starter.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// One recorded call of the start step, holding its three arguments in order.
struct Start {
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

// A launcher over a folder of stand-in program files; what it would start is
// recorded, nothing runs.
class LauncherTest : public ::testing::Test {
protected:
    LauncherTest()
        : starter(programs.path(), workdir.path(), messages,
                  [this](const QString &program, const QStringList &arguments, const QString &workingDirectory) {
                      // Returning true makes the starter take the program as started, so no
                      // failure box appears. The step captures this, and so works only while the
                      // fixture lives.
                      starts.push_back({program, arguments, workingDirectory});
                      return true;
                  }),
          window(starter, messages)
    {
        // dining is not in the list, so its tile is the one that meets a missing file.
        for (const char *name : {"frontdesk", "members", "staffrights", "dbsetup", "clientsetup"})
            addProgram(name);
        window.show();
    }

    // Kept out of the constructor because ASSERT macros return from the function they are in,
    // which a constructor does not allow. The file stays empty, as the starter only checks that it
    // exists.
    void addProgram(const char *name)
    {
        QFile file(QDir(programs.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    QPushButton *button(const char *name) const { return window.findChild<QPushButton *>(QString::fromLatin1(name)); }
    // A missing button ends this helper only, and the calling test goes on after recording the
    // failure.
    void click(const char *name) const
    {
        QPushButton *b = button(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QString path(const QString &program) const { return QDir(programs.path()).filePath(program); }

    QTemporaryDir programs;
    QTemporaryDir workdir;
    ScriptedMessages messages;
    std::vector<Start> starts;
    // Members are built in the order they are declared: the starter needs both folders and
    // messages, and the window needs the starter. They are destroyed in reverse, so the window
    // goes before what it refers to.
    ProgramStarter starter;
    LauncherWindow window;
};

} // namespace

TEST_F(LauncherTest, TilesStartTheirProgramsFromTheLauncherFolderWithoutArguments)
{
    const struct {
        const char *button;
        const char *caption;
        const char *program;
    } cases[] = {
        {"roomsButton", "客房管理", "frontdesk"},
        {"membersButton", "会员设置", "members"},
        {"rightsButton", "员工权限", "staffrights"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // Cleared for each case, so the count of 1 below speaks of this click alone.
        starts.clear();
        EXPECT_EQ(button(c.button)->text(), QString::fromUtf8(c.caption));
        click(c.button);
        // Asserted rather than expected, because the lines below read starts[0].
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_TRUE(QDir::isAbsolutePath(starts[0].program));
        EXPECT_EQ(starts[0].program, path(QString::fromLatin1(c.program)));
        EXPECT_TRUE(starts[0].arguments.isEmpty());
        EXPECT_EQ(starts[0].workingDirectory, QDir(workdir.path()).absolutePath());
    }
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(LauncherTest, AMissingProgramIsNamedAndNothingStarts)
{
    EXPECT_EQ(button("diningButton")->text(), "餐饮管理");
    click("diningButton");
    EXPECT_TRUE(starts.empty());
    // Comparing the whole list also proves that there was just one box, and that it names the full
    // path.
    EXPECT_EQ(messages.shown, QStringList{kMissingProgram.arg(path("dining"))});
    EXPECT_TRUE(window.isVisible());
    // A failed start must leave the launcher usable, so another tile can be tried.
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(LauncherTest, TheSetupQuestionStartsTheServerOrTheClientToolAndClosingStartsNothing)
{
    const struct {
        const char *name;
        int answer;
        const char *program;
    } cases[] = {
        {"yes", MessageService::kYes, "dbsetup"},
        {"no", MessageService::kNo, "clientsetup"},
        {"closed", MessageService::kClosed, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        starts.clear();
        messages.asked.clear();
        // The answer has to be in place before the click, because the question is asked while the
        // click is handled.
        messages.answers = {c.answer};
        click("setupButton");
        EXPECT_EQ(messages.asked, QStringList{kSetupQuestion});
        if (c.program) {
            ASSERT_EQ(starts.size(), 1u);
            EXPECT_EQ(starts[0].program, path(QString::fromLatin1(c.program)));
            EXPECT_TRUE(starts[0].arguments.isEmpty());
        } else {
            EXPECT_TRUE(starts.empty());
        }
    }
    // The trailing blanks belong to the question's text; trimming the constant would fail here.
    EXPECT_TRUE(kSetupQuestion.endsWith(QStringLiteral("！             ")));
}

TEST_F(LauncherTest, TheTwoModuleButtonsDoNothing)
{
    for (const char *name : {"entertainmentButton", "bathButton"}) {
        SCOPED_TRACE(name);
        click(name);
    }
    EXPECT_EQ(button("entertainmentButton")->text(), "娱乐管理");
    EXPECT_EQ(button("bathButton")->text(), "洗浴管理");
    EXPECT_TRUE(starts.empty());
    // The hint that these modules are missing is a tooltip, so neither a box nor a question may
    // appear.
    EXPECT_TRUE(messages.shown.isEmpty() && messages.asked.isEmpty());
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(window.guideWindow()->isVisible());
}

TEST_F(LauncherTest, WindowsHaveTheirSizesAndTexts)
{
    EXPECT_EQ(window.size(), QSize(685, 455));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.windowTitle(), "Tolvane酒店宾馆管理系统 2006");

    // The guide and the about window are checked without being shown; their size and flags are set
    // in their constructors.
    GuideWindow *guide = window.guideWindow();
    EXPECT_EQ(guide->windowTitle(), "酒店宾馆管理系统使用指南");
    EXPECT_EQ(guide->size(), QSize(688, 484));
    EXPECT_TRUE(guide->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(guide->windowType(), Qt::Tool);
    auto *text = guide->findChild<QPlainTextEdit *>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    const QStringList lines = text->toPlainText().split('\n');
    EXPECT_EQ(lines.first(), "酒店宾馆管理系统 2006 N6 SQL网络版 使用指南");
    EXPECT_EQ(lines.last(), "以上为系统初始安装时设置步骤，请按顺序操作完成即可正常使用系统。");
    // Escaping makes the dot literal and ^ ties the number to the start of a line, so a digit
    // inside a step does not count. Each step must begin exactly one line.
    for (const char *step : {"1. ", "2. ", "3. ", "4. ", "5. "})
        EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(step))).size() == 1)
            << step;
    EXPECT_EQ(guide->findChild<QPushButton *>("closeButton")->text(), "关闭窗口 &C");

    AboutWindow *about = window.aboutWindow();
    EXPECT_EQ(about->windowTitle(), "关于...");
    EXPECT_EQ(about->size(), QSize(449, 297));
    EXPECT_TRUE(about->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(about->windowType(), Qt::Tool);
}

// The guide and the about window keep the launcher disabled while open.
TEST_F(LauncherTest, GuideAndAboutDisableTheLauncherUntilClosed)
{
    // The guide is closed by its button and the about window by a click on its surface, so each
    // case brings its own way to close.
    const struct {
        const char *button;
        QWidget *form;
        std::function<void()> close;
    } cases[] = {
        {"guideButton", window.guideWindow(),
         [&] { QTest::mouseClick(window.guideWindow()->findChild<QPushButton *>("closeButton"), Qt::LeftButton); }},
        {"aboutButton", window.aboutWindow(), [&] { QTest::mouseClick(window.aboutWindow(), Qt::LeftButton); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        click(c.button);
        // The click returns while the form is still open, which is why its state can be checked
        // here before it is closed.
        EXPECT_TRUE(c.form->isVisible());
        EXPECT_FALSE(window.isEnabled());
        c.close();
        EXPECT_FALSE(c.form->isVisible());
        EXPECT_TRUE(window.isEnabled());
    }
}

TEST_F(LauncherTest, TheCloseButtonClosesTheLauncher)
{
    click("closeButton");
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(starts.empty());
}

TEST_F(LauncherTest, DraggingTheBackgroundMovesTheWindow)
{
    window.move(100, 100);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    const QPoint grab(12, 440);   // background, below the tiles
    // The press must land on the background, since a button there would take it. At (12, 440) the
    // point lies below the tiles, which end at y = 358, and left of the about button, which starts
    // at x = 623.
    ASSERT_EQ(window.childAt(grab), nullptr);
    const QPoint globalGrab = window.mapToGlobal(grab);
    // The events are built by hand and sent straight to the window, so the real cursor plays no
    // part. The move takes effect only if startSystemMove() returned false and the press recorded
    // a grab.
    QMouseEvent press(QEvent::MouseButtonPress, grab, globalGrab, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    const QPoint by(37, -21);
    // A move event names no button of its own; the one held down is in the buttons argument, which
    // the handler reads.
    QMouseEvent move(QEvent::MouseMove, grab + by, globalGrab + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, grab + by, globalGrab + by, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&window, &release);
    EXPECT_EQ(window.pos(), start + by);

    // Once released, moving the mouse leaves the window where it is.
    QMouseEvent after(QEvent::MouseMove, grab, globalGrab + 2 * by, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &after);
    // Had the grab survived the release, a handler that ignored the buttons would now have moved
    // the window by a further (37, -21).
    EXPECT_EQ(window.pos(), start + by);
}

TEST(LauncherProgram, ASecondStartIsRefusedInAPlainBoxAndBringsTheFirstForward)
{
    // A fresh key for each run keeps the test apart from a launcher in use and from other runs of
    // the same test.
    const QString key = QStringLiteral("启动器测试 %1").arg(QUuid::createUuid().toString());
    ScriptedMessages messages;
    const ProgramStarter starter(QDir::tempPath(), QDir::tempPath(), messages, [](auto &, auto &, auto &) { return true; });

    LauncherProgram first(starter, messages, key);
    // Each copy gets its own refusal messages, so a box can be traced to the copy that raised it.
    ScriptedMessages firstRefusal;
    ASSERT_TRUE(first.start(firstRefusal));
    EXPECT_TRUE(first.window().isVisible());
    // Minimized first, so that being brought forward has an effect that can be checked.
    first.window().showMinimized();
    ProcessEventsFor(200);

    LauncherProgram second(starter, messages, key);
    ScriptedMessages refusal;
    EXPECT_FALSE(second.start(refusal));
    EXPECT_EQ(refusal.plain, QStringList{kLauncherAlreadyRunning});
    EXPECT_TRUE(refusal.shown.isEmpty());
    // The second window exists once its program is constructed, but start() returns before showing
    // it.
    EXPECT_FALSE(second.window().isVisible());
    // The first copy acts on the request while events are processed, so they must run before the
    // check. The condition names the state waited for, with 3000 as the limit.
    ProcessEventsFor(3000, [&] { return !first.window().isMinimized(); });
    EXPECT_FALSE(first.window().isMinimized());
}
