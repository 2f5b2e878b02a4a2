/*
 * Shows a frameless start-up window painted entirely in code, with a progress bar driven by a
 * timer. The bar measures elapsed time and not real loading work, and it moves only while the
 * event loop runs.
 */
#include "common/ui/startup_cover.h"

#include "common/ui/window_placement.h"

#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

StartupCover::StartupCover(StartupCoverTexts texts, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen), texts_(std::move(texts))
{
    setObjectName(texts_.formName);
    setWindowTitle(QStringLiteral("启动封面"));
    setFixedSize(444, 301);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    // In the 444 by 301 window this gives a strip 420 wide and 3 high, starting at y 287.
    bar_->setGeometry(12, height() - 14, width() - 24, 3);
    bar_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: #1b3a5c; }"
                                       "QProgressBar::chunk { background: #f2c14e; }"));

    timer_ = new QTimer(this);
    timer_->setInterval(5);
    // One step per 5 ms tick fills the bar after 100 steps, so in half a second at the earliest;
    // the next tick stops the timer.
    connect(timer_, &QTimer::timeout, this, [this] {
        if (bar_->value() < 100)
            bar_->setValue(bar_->value() + 1);
        else
            timer_->stop();
    });
    timer_->start();
    CenterOnScreen(this);
}

void StartupCover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x2b, 0x5f, 0x8f));
    sky.setColorAt(1, QColor(0x0f, 0x24, 0x3d));
    p.fillRect(rect(), sky);

    // A simple building silhouette with lit windows.
    p.setBrush(QColor(0x16, 0x30, 0x4f));
    p.setPen(Qt::NoPen);
    p.drawRect(300, 90, 110, 190);
    p.setBrush(QColor(0xf2, 0xc1, 0x4e));
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Leaves some windows dark in an irregular but fixed pattern, so repaints look the
            // same. Row 0 is dark at column 0, row 1 at column 2 (3 + 2 = 5), and row 2 is fully
            // lit, since its sums run from 6 to 9.
            if ((row * 3 + col) % 5 != 0)
                p.drawRect(312 + col * 25, 104 + row * 24, 12, 12);
        }
    }

    p.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(24);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(28, 80, 270, 50), Qt::AlignLeft | Qt::AlignVCenter, texts_.programName);
    QFont sub = font();
    sub.setPointSize(11);
    p.setFont(sub);
    p.setPen(QColor(0xd6, 0xe4, 0xf0));
    p.drawText(QRect(30, 132, 270, 60), Qt::AlignLeft | Qt::TextWordWrap, texts_.subtitle);
}
