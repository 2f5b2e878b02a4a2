/*
 * Lets a person type a new administrator password twice and accepts it only if both entries match
 * and CheckInitialAdminPassword raises no error. OK leads to confirm() and not straight to
 * accept(), so a refused entry keeps the dialog open with both boxes emptied. The caller reads
 * password() after an accepted exec().
 */
#include "setup/dbsetup/admin_password_dialog.h"

#include "common/message_service.h"
#include "common/ui/password_box.h"
#include "setup/database_setup.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AdminPasswordDialog::AdminPasswordDialog(MessageService &messages, QWidget *parent)
    : QDialog(parent), messages_(messages)
{
    setObjectName(QStringLiteral("AdminPasswordDialog"));
    setWindowTitle(QStringLiteral("系统管理员初始密码"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("初始化后，管理系统的系统管理员 admin 使用此密码登录，请牢记。"), this));
    password_ = NamedPasswordBox(QStringLiteral("PasswordEdit"), this);
    repeated_ = NamedPasswordBox(QStringLiteral("RepeatedEdit"), this);
    auto *fields = new QFormLayout;
    fields->addRow(new QLabel(QStringLiteral("管理员初始密码：  "), this), password_);
    fields->addRow(new QLabel(QStringLiteral("再次输入密码：  "), this), repeated_);
    layout->addLayout(fields);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("OkButton"));
    QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(buttons);
    // Holds the dialog at the size its layout asks for, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &AdminPasswordDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Still filled after acceptance, because confirm() empties the boxes only on a refusal.
QString AdminPasswordDialog::password() const
{
    return password_->text();
}

void AdminPasswordDialog::confirm()
{
    const bool agreed = password_->text() == repeated_->text();
    // The check runs only when the entries agree, so one click gives one message. Two empty boxes
    // do agree and are refused by the check.
    if (agreed && ShowingErrors(messages_, [&] { CheckInitialAdminPassword(password_->text()); })) {
        accept();
        return;
    }
    if (!agreed)
        messages_.information(QStringLiteral("两次输入的密码不一致，请重新输入。"));
    password_->clear();
    repeated_->clear();
    password_->setFocus();
}
