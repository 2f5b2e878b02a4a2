/*
 * Asks for the initial password that new holders of one kind will get, typed twice, and stores it
 * through the InitialPasswords object it was given. The constructor lays out the labels, the two
 * password boxes and the buttons. OK leads to store(), which closes the dialog as accepted once
 * the password is set and otherwise keeps it open for another try; Cancel rejects it and stores
 * nothing.
 */
#include "admin/staffrights/initial_password_dialog.h"

#include "common/message_service.h"
#include "common/ui/form_buttons.h"
#include "common/ui/password_box.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

InitialPasswordDialog::InitialPasswordDialog(InitialPasswords &passwords, InitialPasswordKind kind,
                                             MessageService &messages, const QString &reason, QWidget *parent)
    : QDialog(parent), passwords_(passwords), kind_(kind), messages_(messages)
{
    setObjectName(QStringLiteral("InitialPasswordDialog"));
    setWindowTitle(QStringLiteral("初始密码设置"));

    auto *layout = new QVBoxLayout(this);
    // Without a reason no label is made, so ReasonLabel does not exist in that case.
    if (!reason.isEmpty()) {
        auto *why = new QLabel(reason, this);
        why->setObjectName(QStringLiteral("ReasonLabel"));
        layout->addWidget(why);
    }
    auto *holders = new QLabel(QStringLiteral("新增%1的初始密码：").arg(InitialPasswordHolders(kind)), this);
    holders->setObjectName(QStringLiteral("HoldersLabel"));
    layout->addWidget(holders);

    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("PasswordEdit"));
    MakePasswordBox(password_);
    repeated_ = new QLineEdit(this);
    repeated_->setObjectName(QStringLiteral("RepeatedEdit"));
    MakePasswordBox(repeated_);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("初始密码：    "), this), 0, 0);
    fields->addWidget(password_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("再输一次：    "), this), 1, 0);
    fields->addWidget(repeated_, 1, 1);
    layout->addLayout(fields);

    auto *note = new QLabel(QStringLiteral("只保存密码的加密形式；员工登录后请立即修改密码。"), this);
    note->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(note);

    auto *ok = NamedButton(QStringLiteral(" 确  定 "), QStringLiteral("OkButton"), this);
    auto *cancel = NamedButton(QStringLiteral(" 取  消 "), QStringLiteral("CancelButton"), this);
    // As the default button, it also answers Enter pressed in either password box.
    ok->setDefault(true);
    layout->addLayout(RightAlignedButtons({ok, cancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &InitialPasswordDialog::store);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void InitialPasswordDialog::store()
{
    std::optional<QString> refused;
    // There are three outcomes: stored, refused with a text, or ended by an error. On an error
    // refused is never assigned, so no second message follows the one for the error.
    const bool written = ShowingErrors(messages_, [&] { refused = passwords_.set(kind_, password_->text(), repeated_->text()); });
    // Both boxes are emptied whatever the outcome, but only after set() has read them. A retry
    // therefore starts with both entries blank.
    password_->clear();
    repeated_->clear();
    if (written && !refused) {
        accept();
        return;
    }
    if (refused)
        messages_.information(*refused);
    // A message may have taken the focus, so the dialog is made active again before the cursor
    // goes to the first box.
    activateWindow();
    password_->setFocus();
}
