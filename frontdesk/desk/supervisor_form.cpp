/*
 * Asks a supervisor for user and password on behalf of another form and runs that form's approval
 * step when they are accepted. ask() stores the asker and its step and disables the asker;
 * confirm() checks the input through ConfirmSupervisor, and closeEvent() gives the asker back and
 * forgets both. The one window is reused, so asker_ and approved_ belong to the current question
 * only.
 */
#include "frontdesk/desk/supervisor_form.h"

#include "common/message_service.h"
#include "common/security/operator_account.h"
#include "common/ui/form_buttons.h"
#include "common/ui/password_box.h"
#include "common/ui/window_placement.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/supervisor_confirmation.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

#include <utility>

TForm66::TForm66(FrontDeskContext &context, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), context_(context)
{
    setObjectName(QStringLiteral("Form66"));
    setWindowTitle(QStringLiteral("权限确认"));
    setFixedSize(251, 183);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(18, 24, 18, 18);
    layout->setVerticalSpacing(14);
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("Edit1"));
    user_->setMaxLength(kMaxOperatorUserName);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("Edit2"));
    MakePasswordBox(password_);
    layout->addWidget(new QLabel(QStringLiteral("用户名：      "), this), 0, 0);
    layout->addWidget(user_, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("密    码：    "), this), 1, 0);
    layout->addWidget(password_, 1, 1, 1, 2);

    QPushButton *confirmButton = NamedButton(QStringLiteral("确  认 &Y"), QStringLiteral("TeThemeButton1"), this);
    QPushButton *backButton = NamedButton(QStringLiteral("返  回 &C "), QStringLiteral("TeThemeButton2"), this);
    layout->addWidget(confirmButton, 2, 1);
    layout->addWidget(backButton, 2, 2);
    layout->setRowStretch(3, 1);
    setTabOrder(user_, password_);
    setTabOrder(password_, confirmButton);
    setTabOrder(confirmButton, backButton);

    // eventFilter() sees the key presses of both boxes before they do, which is how Enter reaches
    // confirm().
    for (QLineEdit *box : {user_, password_})
        box->installEventFilter(this);
    connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(backButton, &QPushButton::clicked, this, &QWidget::close);
}

void TForm66::ask(QWidget *asker, Approved approved)
{
    // This must come before the new asker is stored: close() runs closeEvent() at once, which
    // would otherwise enable the new asker and drop its step.
    if (isVisible())
        close();   // hands the earlier asker back its window
    asker_ = asker;
    approved_ = std::move(approved);
    if (asker_)
        asker_->setEnabled(false);
    CenterOnScreen(this);
    show();
    raise();
    activateWindow();
}

// Each failure returns with the window open and the asker still disabled, so the supervisor can
// correct the input and try again.
bool TForm66::confirm()
{
    DbSession *server = ConnectedServer(context_);
    if (!server)
        return false;
    SupervisorCheck check;
    if (!ShowingErrors(*context_.messages, [&] { check = ConfirmSupervisor(*server, user_->text(), password_->text()); }))
        return false;
    if (!check.approved) {
        context_.messages->information(check.refusal);
        return false;
    }
    // Taken first: the approval step runs once, even if it closes us itself.
    const Approved approved = std::exchange(approved_, nullptr);
    // The asker is enabled before its step runs, so the step can work on a form that already
    // accepts input and focus.
    if (asker_)
        asker_->setEnabled(true);
    // A missing step counts as success; a step that returns false suppresses the message, but the
    // window closes either way.
    if (!approved || approved(check.name))
        context_.messages->information(kSupervisorConfirmed);
    close();
    return true;
}

// Each question starts with empty boxes, whatever was typed for the one before.
void TForm66::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    user_->clear();
    password_->clear();
    user_->setFocus();
}

void TForm66::closeEvent(QCloseEvent *event)
{
    // No typed password stays behind in the hidden window.
    password_->clear();
    // asker_ is a QPointer, so a form destroyed while the window was open reads as null here.
    // After an approval it is already enabled, and doing it again changes nothing.
    if (asker_)
        asker_->setEnabled(true);
    asker_.clear();
    approved_ = nullptr;
    QWidget::closeEvent(event);
}

bool TForm66::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            confirm();
            // The key is consumed here, so the box does not handle Enter a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The gradient runs from the top left to the bottom right corner and is laid behind the child
// widgets.
void TForm66::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0xe8, 0xf0, 0xf8));
    g.setColorAt(1, QColor(0xb9, 0xcf, 0xe4));
    p.fillRect(rect(), g);
}
