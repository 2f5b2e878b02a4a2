/*
 * Builds a small window around a ConnectionBox, which does the loading and saving of the
 * connection settings. The window supplies the settings path, the secret store and the message
 * service, loads once on first showing and saves when the button is clicked.
 */
#include "setup/clientsetup/clientsetup_window.h"

#include "common/ui/form_buttons.h"
#include "common/ui/window_placement.h"
#include "setup/connection_box.h"

#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

ClientSetupWindow::ClientSetupWindow(const QString &settingsPath, SecretStore secrets, MessageService &messages)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), settingsPath_(settingsPath),
      secrets_(std::move(secrets)), messages_(messages)
{
    setObjectName(QStringLiteral("ClientSetupWindow"));
    setWindowTitle(kClientSetupTitle);

    connection_ = new ConnectionBox({QStringLiteral("数据库连接基本设置:                   "),
                                     QStringLiteral("数据库服务器名称:"), QStringLiteral("SQL 用户名:"),
                                     QStringLiteral("SQL 登录口令:")},
                                    this);
    auto *save = NamedButton(QStringLiteral("保存设置"), QStringLiteral("SaveButton"), this);
    auto *close = NamedButton(QStringLiteral("关闭窗口"), QStringLiteral("CloseButton"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(connection_);
    layout->addLayout(RightAlignedButtons({save, close}));
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(save, &QPushButton::clicked, this, &ClientSetupWindow::save);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    PlaceOnFirstOpening(this);
}

void ClientSetupWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window.
    // Loading again then would overwrite what the user has typed.
    if (loaded_ || event->spontaneous())
        return;
    // Set before load(), so a show event arriving while it runs cannot start a second load.
    loaded_ = true;
    connection_->load(settingsPath_, messages_);
}

void ClientSetupWindow::save()
{
    connection_->save(settingsPath_, secrets_, messages_);
}
