/*
 * Shows the installation steps in a read-only text box beside a painted picture. The constructor
 * lays out the text and the close button to the right of a strip that paintEvent fills, and both
 * take the strip's width from one constant. The text comes from a static method, so it can be had
 * without a window.
 */
#include "launcher/guide_window.h"

#include "common/ui/chinese_look.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Used both for the painted strip and for the layout's left margin; separate numbers could let the
// text cover the picture.
const int kPictureWidth = 190;
}

GuideWindow::GuideWindow() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(kTitle);
    setFixedSize(688, 484);

    auto *text = new QPlainTextEdit(GuideText(), this);
    text->setObjectName(QStringLiteral("Memo1"));
    text->setReadOnly(true);
    text->setFont(ChineseFont(ChineseFace::Sans, 11));

    auto *close = new QPushButton(QStringLiteral("关闭窗口 &C"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Closing hides the window and does not delete it, so it can be opened again with the same
    // contents.
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *right = new QVBoxLayout;
    right->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    // The left margin is 190 + 12 = 202 pixels, which leaves 688 - 202 - 12 = 474 for the text.
    layout->setContentsMargins(kPictureWidth + 12, 12, 12, 12);
    layout->addLayout(right);
}

QString GuideWindow::GuideText()
{
    // Adjacent literals join into one string and only \n starts a new line. A step may span
    // several source lines and still be one paragraph, which the text box wraps.
    return QStringLiteral(
        "酒店宾馆管理系统 2006 N6 SQL网络版 使用指南\n"
        "\n"
        "1. 在使用本系统的每台电脑上安装本系统。\n"
        "\n"
        "2. 在服务器电脑上安装 PostgreSQL 数据库服务器，然后重新启动服务器电脑"
        "（只在一台电脑上使用时可用内置数据库，不必安装）。\n"
        "\n"
        "3. 在服务器上启动本系统，选择〖设置维护〗（点选〖YES〗），输入设置工具的进入密码"
        "（第一次使用时在此设置），填写服务器名、SQL 用户名和口令并〖保存设置〗，"
        "再选择〖初始化数据库〗，设置系统管理员 admin 的初始密码。\n"
        "\n"
        "4. 在每台客户机上启动本系统，选择〖设置维护〗（点选〖NO〗），输入服务器的"
        "计算机名或IP地址（端口不是 5432 时写成 地址:端口）、SQL 用户名和口令，选择〖保存设置〗。\n"
        "\n"
        "5. 选择〖客房管理〗即可开始工作。\n"
        "\n"
        "以上为系统初始安装时设置步骤，请按顺序操作完成即可正常使用系统。");
}

void GuideWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect picture(0, 0, kPictureWidth, height());
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x1d, 0x4e, 0x7a));
    sky.setColorAt(1, QColor(0x0a, 0x1a, 0x2e));
    p.fillRect(picture, sky);
    // A server and its workstations, joined.
    p.setPen(QPen(QColor(0xf2, 0xc1, 0x4e), 2));
    const QPoint server(95, 150);
    // The lines end at x = 40, 95 and 150. They are drawn first so that the boxes painted
    // afterwards cover both of their ends.
    for (int i = 0; i < 3; ++i)
        p.drawLine(server, QPoint(40 + i * 55, 330));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd6, 0xe4, 0xf0));
    p.drawRoundedRect(QRect(70, 90, 50, 80), 4, 4);
    for (int i = 0; i < 3; ++i) {
        // Each screen is 40 wide and starts at 20, 75 or 130, so its centre meets a line's end.
        // The 12-wide stand at 34 + i * 55 shares that centre.
        p.drawRoundedRect(QRect(20 + i * 55, 320, 40, 28), 3, 3);
        p.drawRect(34 + i * 55, 348, 12, 8);
    }
    p.setPen(QColor(0xf2, 0xc1, 0x4e));
    p.setFont(ChineseFont(ChineseFace::Serif, 16));
    p.drawText(QRect(0, 380, kPictureWidth, 60), Qt::AlignCenter, QStringLiteral("使用指南"));
}
