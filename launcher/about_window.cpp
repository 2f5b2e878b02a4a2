/*
 * Paints the about window wholly in code and closes it on a press of any mouse button or on
 * Escape. The constructor fixes the size, which lets the painting use literal positions. Closing
 * only hides the window, so its owner can show the same object again.
 */
#include "launcher/about_window.h"

#include "common/ui/chinese_look.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

AboutWindow::AboutWindow() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(kTitle);
    setFixedSize(449, 297);
}

void AboutWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Runs from corner to corner, so the shade changes diagonally.
    QLinearGradient sky(0, 0, width(), height());
    sky.setColorAt(0, QColor(0x1d, 0x4e, 0x7a));
    sky.setColorAt(1, QColor(0x0a, 0x1a, 0x2e));
    p.fillRect(rect(), sky);
    p.fillRect(QRect(0, 100, width(), 2), QColor(0xf2, 0xc1, 0x4e));
    p.setPen(QColor(0xf2, 0xc1, 0x4e));
    p.setFont(ChineseFont(ChineseFace::Serif, 20));
    p.drawText(QRect(20, 30, width() - 40, 60), Qt::AlignCenter, QStringLiteral("Tolvane酒店宾馆管理系统"));
    p.setPen(QColor(0xd6, 0xe4, 0xf0));
    p.setFont(ChineseFont(ChineseFace::Sans, 12));
    p.drawText(QRect(20, 120, width() - 40, 120), Qt::AlignCenter,
               QStringLiteral("2006 N6 SQL网络版\n\n客房 · 餐饮 · 会员 · 员工权限"));
}

void AboutWindow::mousePressEvent(QMouseEvent *)
{
    close();
}

void AboutWindow::keyPressEvent(QKeyEvent *event)
{
    // Other keys go to the base class, which leaves them unaccepted for whoever else may want
    // them.
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}
