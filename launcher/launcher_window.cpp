/*
 * Builds and paints the borderless start window and its tiles. A program tile passes a fixed
 * program name to the ProgramStarter, which reports failures itself; the setup tile first asks
 * which of two tools to start, and the guide and about tiles open windows that the launcher owns.
 * With no system frame, the window brings its own close button and lets the user drag it by the
 * background. The press, move and release handlers share grabbedAt_, which is set only when the
 * system does not take over the move.
 */
#include "launcher/launcher_window.h"

#include "common/message_service.h"
#include "common/ui/child_forms.h"
#include "common/ui/chinese_look.h"
#include "common/ui/window_placement.h"
#include "launcher/about_window.h"
#include "launcher/guide_window.h"
#include "launcher/program_starter.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace {

const QColor kGold(0xf2, 0xc1, 0x4e);

// The two module buttons are shown but start nothing.
const QString kModuleHint = QStringLiteral("此模块未安装");

} // namespace

LauncherTile::LauncherTile(const QString &caption, QChar emblem, QColor colour, QWidget *parent)
    : QPushButton(caption, parent), emblem_(emblem), colour_(colour)
{
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
}

// Replaces the whole of QPushButton's painting, so hover, focus and the pressed state show only
// because they are drawn here.
void LauncherTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 2-pixel pen reaches 1 pixel to each side of its path; the inset keeps the lit border from
    // being clipped.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool lit = underMouse() || hasFocus();
    p.setPen(QPen(lit ? kGold : QColor(255, 255, 255, 90), lit ? 2 : 1));
    // Pressed wins over lit: the white fill has an alpha of 70 when down, 50 under the mouse or
    // with focus, and 28 otherwise.
    p.setBrush(QColor(255, 255, 255, isDown() ? 70 : lit ? 50 : 28));
    p.drawRoundedRect(box, 10, 10);

    // A tile without a caption is all emblem.
    const bool captioned = !text().isEmpty();
    const qreal size = height() * (captioned ? 0.46 : 0.7);
    // For a 104 by 108 tile the disc is 108 * 0.46 = 49.68 across, 27.16 from the left and 12.96
    // from the top. The 44-pixel about tile has no caption, so its disc is 30.8 across and centred
    // with 6.6 on each side.
    const QRectF disc((width() - size) / 2, captioned ? height() * 0.12 : (height() - size) / 2, size, size);
    QLinearGradient shade(disc.topLeft(), disc.bottomLeft());
    shade.setColorAt(0, colour_.lighter(135));
    shade.setColorAt(1, colour_.darker(120));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(disc);
    p.setPen(Qt::white);
    p.setFont(ChineseFont(ChineseFace::Serif, size * 0.38));
    p.drawText(disc, Qt::AlignCenter, QString(emblem_));

    if (!captioned)
        return;
    p.setPen(QColor(0xf4, 0xf7, 0xfb));
    p.setFont(ChineseFont(ChineseFace::Sans, 11));
    // The caption takes what the disc leaves. In a 108-high tile the disc ends at 62.64, so the
    // text box runs from 66.64 to 106.
    p.drawText(QRectF(0, disc.bottom() + 4, width(), height() - disc.bottom() - 6), Qt::AlignCenter, text());
}

LauncherWindow::LauncherWindow(const ProgramStarter &starter, MessageService &messages)
    : QWidget(nullptr, Qt::FramelessWindowHint), starter_(starter), messages_(messages),
      guide_(std::make_unique<GuideWindow>()), about_(std::make_unique<AboutWindow>())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kLauncherTitle);
    setFixedSize(685, 455);

    // The columns start at 222, 337, 452 and 567 and the rows at 132 and 250. With tiles of 104 by
    // 108 the last column ends at 671, inside the width of 685; a wider step would push it out.
    const int left = 222, top = 132, step = 115, rowStep = 118;
    auto starts = [this](const char *name, const QString &caption, QChar emblem, QColor colour, QPoint at,
                         const QString &program) {
        QPushButton *tile = addTile(name, caption, emblem, colour, at);
        tile->setToolTip(QStringLiteral("启动%1").arg(caption));
        // The program name is copied into the handler, because the parameter is gone by the time
        // of a click. The result of start() can be dropped here, since a failure has already been
        // shown in a box.
        connect(tile, &QPushButton::clicked, this, [this, program] { starter_.start(program); });
    };
    starts("roomsButton", QStringLiteral("客房管理"), QChar(0x623f), QColor(0x2f, 0x80, 0xc8), {left, top},
           QStringLiteral("frontdesk"));
    starts("diningButton", QStringLiteral("餐饮管理"), QChar(0x9910), QColor(0xd0, 0x6a, 0x2c),
           {left + step, top}, QStringLiteral("dining"));
    starts("membersButton", QStringLiteral("会员设置"), QChar(0x4f1a), QColor(0x3a, 0x9a, 0x5c),
           {left + 2 * step, top}, QStringLiteral("members"));
    starts("rightsButton", QStringLiteral("员工权限"), QChar(0x6743), QColor(0x8a, 0x4f, 0xb8),
           {left + 3 * step, top}, QStringLiteral("staffrights"));

    // These tiles take the first two columns of the second row. They get no clicked handler, so
    // they still react to the mouse but do nothing.
    for (const auto &[name, caption, emblem, column] :
         {std::tuple{"entertainmentButton", QStringLiteral("娱乐管理"), QChar(0x5a31), 0},
          std::tuple{"bathButton", QStringLiteral("洗浴管理"), QChar(0x6d74), 1}}) {
        QPushButton *tile = addTile(name, caption, emblem, QColor(0x6b, 0x7a, 0x8c), {left + column * step, top + rowStep});
        tile->setToolTip(kModuleHint);
    }

    QPushButton *setup = addTile("setupButton", QStringLiteral("设置维护"), QChar(0x8bbe), QColor(0xb8, 0x8a, 0x1e),
                                 {left + 2 * step, top + rowStep});
    setup->setToolTip(QStringLiteral("数据库设置与客户端设置"));
    connect(setup, &QPushButton::clicked, this, &LauncherWindow::askSetup);

    QPushButton *guide = addTile("guideButton", QStringLiteral("使用指南"), QChar(0x6307), QColor(0x2a, 0x9d, 0xa8),
                                 {left + 3 * step, top + rowStep});
    guide->setToolTip(GuideWindow::kTitle);
    // The same guide object is shown at each click; it is made once in the constructor and lives
    // as long as the launcher.
    connect(guide, &QPushButton::clicked, this, [this] { OpenChildForm(*this, guide_.get()); });

    // Made without addTile(), which would give it the size of a large tile. The empty caption
    // selects the emblem-only drawing, and the position leaves 62 - 44 = 18 pixels to the right
    // and bottom edges.
    auto *about = new LauncherTile(QString(), QChar('i'), QColor(0x2f, 0x80, 0xc8), this);
    about->setObjectName(QStringLiteral("aboutButton"));
    about->setGeometry(width() - 62, height() - 62, 44, 44);
    about->setToolTip(AboutWindow::kTitle);
    connect(about, &QPushButton::clicked, this, [this] { OpenChildForm(*this, about_.get()); });

    // A frameless window has no title bar, so this button stands in for the usual one.
    auto *close = new QPushButton(QStringLiteral("×"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setGeometry(width() - 34, 8, 26, 22);
    close->setToolTip(QStringLiteral("退出"));
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none;"
                                        " font-size: 16px; }"
                                        "QPushButton:hover { background: #c0392b; }"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // Comes after setFixedSize(), as centring needs the final size.
    CenterOnScreen(this);
}

// Defined here, where GuideWindow and AboutWindow are complete types. The header only declares
// them, and a unique_ptr cannot delete an incomplete type.
LauncherWindow::~LauncherWindow() = default;

// The tile belongs to the window through its parent, so the returned pointer must not be deleted.
// The object name is what findChild() looks it up by.
QPushButton *LauncherWindow::addTile(const char *name, const QString &caption, QChar emblem, QColor colour, QPoint at)
{
    auto *tile = new LauncherTile(caption, emblem, colour, this);
    tile->setObjectName(QString::fromLatin1(name));
    tile->setGeometry(at.x(), at.y(), 104, 108);
    return tile;
}

void LauncherWindow::askSetup()
{
    // Closing the question starts neither tool.
    const int answer = messages_.questionOrClose(kSetupQuestion);
    if (answer == MessageService::kYes)
        starter_.start(QStringLiteral("dbsetup"));
    else if (answer == MessageService::kNo)
        starter_.start(QStringLiteral("clientsetup"));
}

void LauncherWindow::bringToFront()
{
    // raise() does not bring back a minimized window, so it is restored first.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

// Paints from back to front: the later shapes cover the earlier ones, so the order of the steps
// matters.
void LauncherWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x1d, 0x4e, 0x7a));
    sky.setColorAt(0.6, QColor(0x12, 0x2e, 0x4d));
    sky.setColorAt(1, QColor(0x0a, 0x1a, 0x2e));
    p.fillRect(rect(), sky);

    // A gold rule under the title band.
    p.fillRect(QRect(0, 96, width(), 2), kGold);

    // The hotel: a tower with lit windows and a lower wing, on the left.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0e, 0x22, 0x3a));
    p.drawRect(40, 150, 120, 280);
    // The wing starts at x = 150, ten pixels inside the tower, which ends at 160, so no gap shows.
    // Both stand on y = 430, where the ground strip begins.
    p.drawRect(150, 260, 56, 170);
    p.setBrush(QColor(0x16, 0x33, 0x55));
    p.drawRect(58, 130, 84, 22);
    p.setBrush(kGold);
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 4; ++col) {
            // A fixed rule picks the dark windows, so each repaint gives the same picture. In row
            // 0 column 0 is dark (0), and in row 1 column 3 is (5 + 9 = 14, a multiple of 7).
            if ((row * 5 + col * 3) % 7 != 0)
                p.drawRect(52 + col * 27, 166 + row * 25, 14, 12);
        }
    }
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 2; ++col) {
            // Leaves column 1 dark in row 0, column 0 dark in row 1 and none in row 2, then
            // repeats.
            if ((row + col) % 3 != 1)
                p.drawRect(162 + col * 22, 274 + row * 25, 12, 12);
        }
    }
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRect(0, 430, width(), 25);

    p.setPen(kGold);
    p.setFont(ChineseFont(ChineseFace::Serif, 24));
    p.drawText(QRect(28, 14, 600, 46), Qt::AlignLeft | Qt::AlignVCenter, kLauncherTitle);
    p.setPen(QColor(0xd6, 0xe4, 0xf0));
    p.setFont(ChineseFont(ChineseFace::Sans, 11));
    p.drawText(QRect(30, 60, 600, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("客房 · 餐饮 · 会员 · 员工权限   SQL网络版"));
}

void LauncherWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window manager moves the window where there is one.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // Stores the distance from the window's corner to the cursor, not a screen position. With the
    // window at (100, 100) and a press at (112, 540) it is (12, 440); a move to (149, 519) then
    // puts the window at (137, 79).
    grabbedAt_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void LauncherWindow::mouseMoveEvent(QMouseEvent *event)
{
    // The button state is checked as well, so a release that never arrived here does not leave the
    // window stuck to the mouse.
    if (grabbedAt_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *grabbedAt_);
}

void LauncherWindow::mouseReleaseEvent(QMouseEvent *)
{
    grabbedAt_.reset();
}
