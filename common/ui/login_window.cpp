/*
 * A frameless login window that keeps the program shut until an operator is accepted. Each showing
 * clears the boxes, has the host put its main window away and takes the lock; the button and the
 * Enter key both end in login(). That checks the operator, sets the captions, writes the log row
 * and has the host apply the rights, and only then lifts the lock and opens the program. An
 * exception on the way puts the captions and the lock back.
 */
#include "common/ui/login_window.h"

#include "common/db/db_error.h"
#include "common/message_service.h"
#include "common/security/operator_account.h"
#include "common/security/operator_password.h"
#include "common/program_context.h"

#include "common/ui/password_box.h"
#include "common/ui/window_placement.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

TForm21::TForm21(ProgramContext &context, LoginHost &host, ProgramLogin settings, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Window), context_(context), host_(host),
      login_(std::move(settings))
{
    setObjectName(QStringLiteral("Form21"));
    setWindowTitle(login_.title);
    // Above any window that holds the program when the clock guard calls it
    // (a question, a print preview): one that came later would be shut out
    // by it, and the lock leaves nothing else to type into.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(348, 187);

    auto *layout = new QGridLayout(this);
    // The top margin of 40 keeps the fields clear of the title band, 28 high, that paintEvent()
    // draws.
    layout->setContentsMargins(40, 40, 40, 20);
    layout->setVerticalSpacing(10);
    auto *hint = new QLabel(login_.hint, this);
    hint->setObjectName(QStringLiteral("Label3"));
    layout->addWidget(hint, 0, 0, 1, 3, Qt::AlignRight);

    auto *userLabel = new QLabel(login_.userLabel, this);
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("Edit1"));
    user_->setMaxLength(kMaxOperatorUserName);
    auto *passwordLabel = new QLabel(login_.passwordLabel, this);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("Edit2"));
    MakePasswordBox(password_);
    layout->addWidget(userLabel, 1, 0);
    layout->addWidget(user_, 1, 1, 1, 2);
    layout->addWidget(passwordLabel, 2, 0);
    layout->addWidget(password_, 2, 1, 1, 2);

    auto *loginButton = new QPushButton(QStringLiteral("登  录 &Y"), this);
    loginButton->setObjectName(QStringLiteral("TeThemeButton2"));
    auto *exitButton = new QPushButton(QStringLiteral("退  出 &C "), this);
    exitButton->setObjectName(QStringLiteral("TeThemeButton1"));
    layout->addWidget(loginButton, 3, 1);
    layout->addWidget(exitButton, 3, 2);
    setTabOrder(user_, password_);

    for (QLineEdit *box : {user_, password_})
        box->installEventFilter(this);
    connect(loginButton, &QPushButton::clicked, this, [this] { login(LoginPath::Button); });
    connect(exitButton, &QPushButton::clicked, this, [this] { host_.exitProgram(); });
    CenterOnScreen(this);
}

void TForm21::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window can be shown again later, so each showing starts from the initial user and an
    // empty password.
    user_->setText(login_.initialUser);
    password_->clear();
    user_->setFocus();
    host_.prepareForLogin();
    for (QWidget *form : hiddenAtLogin_)
        form->hide();
    lock_.lock(this);
    // Comes last, after other windows were hidden, so that typing goes to this one.
    activateWindow();
}

bool TForm21::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            login(LoginPath::EnterKey);
            // The key is used up here, so it does not reach the box as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TForm21::login(LoginPath path)
{
    if (!ConnectedServer(context_))
        return false;
    // Kept so that the handler below can put them back when a step after the check fails.
    const QString previousOperator = context_.captions->operatorCaption();
    const QString previousRole = context_.captions->role();
    try {
        const std::optional<OperatorRecord> op = CheckOperatorLogin(context_, user_->text(), password_->text(), path, login_.rules);
        if (!op)
            return false;
        // The log row and the rights come first: a login that fails half-way
        // must not leave the main window open.
        host_.setClockCaptions();
        context_.captions->setOperatorCaption(OperatorCaption(op->name));
        context_.captions->setRole(op->role);
        if (!login_.logTable.isEmpty())
            RecordLogin(context_, login_.logTable);
        host_.applyOperator(*op);
        lock_.lift();
        // Opens before this window closes. With LoginFirstProgram the main window is then visible,
        // so Qt, which by default quits when the last window closes, keeps running.
        host_.openForWork();
        close();
        return true;
    } catch (const std::exception &error) {
        context_.captions->setOperatorCaption(previousOperator);
        context_.captions->setRole(previousRole);
        // The exception may come after the lock was lifted or the main window opened, so both are
        // undone before the message is shown.
        host_.prepareForLogin();
        lock_.lock(this);
        context_.messages->information(QString::fromUtf8(error.what()));
        return false;
    }
}

void TForm21::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0xe8, 0xf0, 0xf8));
    g.setColorAt(1, QColor(0xb9, 0xcf, 0xe4));
    p.fillRect(rect(), g);
    // The window has no system frame, so its title bar and border are painted by hand.
    p.fillRect(QRect(0, 0, width(), 28), QColor(0x2b, 0x5f, 0x8f));
    p.setPen(Qt::white);
    p.drawText(QRect(10, 0, width() - 20, 28), Qt::AlignVCenter | Qt::AlignLeft, login_.title);
    p.setPen(QColor(0x2b, 0x5f, 0x8f));
    // One pixel smaller, because drawRect puts its right and bottom lines just outside the
    // rectangle, where the window would cut them off.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
