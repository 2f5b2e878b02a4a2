/*
 * Asks for the entry password and reports a single outcome through opened() or refused(). open()
 * reads whether a password is set and arranges the window either to check it or to take a first
 * one, and confirm() follows that choice. finished_ is shared by every way out: once it is set,
 * neither the button, Enter nor closing the window emits another signal. The settings file is
 * opened anew for each read or write, and a failure there is shown to the person.
 */
#include "setup/dbsetup/entry_password_window.h"

#include "common/db/db_error.h"
#include "common/db/local_settings.h"
#include "common/message_service.h"
#include "common/ui/chinese_look.h"
#include "common/ui/form_buttons.h"
#include "common/ui/password_box.h"
#include "common/ui/window_placement.h"
#include "setup/entry_password.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *noteLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #b00000"));
    return label;
}

} // namespace

// Builds the widgets for both uses of the window. The prompts and the button have no text yet,
// because open() picks their wording once it knows whether a password is set.
EntryPasswordWindow::EntryPasswordWindow(const QString &settingsPath, MessageService &messages)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      settingsPath_(settingsPath), messages_(messages)
{
    setObjectName(QStringLiteral("EntryPasswordWindow"));
    setWindowTitle(kEntryWindowTitle);
    setFixedSize(528, 289);

    prompt_ = new QLabel(this);
    prompt_->setObjectName(QStringLiteral("PromptLabel"));
    promptMore_ = new QLabel(this);
    promptMore_->setObjectName(QStringLiteral("PromptMoreLabel"));
    auto *remember = noteLabel(QStringLiteral("请牢记此口令；系统投入使用后可在本工具的“数据库设置工具进入密码修改”中修改。"), this);
    remember->setObjectName(QStringLiteral("RememberNote"));
    remember->setWordWrap(true);

    // The object names here and below are what the tests find the boxes and the button by.
    password_ = NamedPasswordBox(QStringLiteral("EntryPasswordEdit"), this);
    repeated_ = NamedPasswordBox(QStringLiteral("RepeatedEntryPasswordEdit"), this);
    repeatLabel_ = new QLabel(QStringLiteral("再次输入口令：     "), this);
    button_ = NamedButton(QString(), QStringLiteral("LoginButton"), this);
    button_->setDefault(true);
    button_->setAutoDefault(true);

    auto *boxes = new QGridLayout;
    boxes->addWidget(password_, 0, 0);
    boxes->addWidget(repeatLabel_, 1, 0);
    boxes->addWidget(repeated_, 2, 0);
    boxes->addWidget(button_, 0, 1);
    boxes->setColumnStretch(0, 1);

    // A band naming the tool, as its other windows' captions do.
    auto *band = new QLabel(QStringLiteral("数据库设置工具"), this);
    band->setObjectName(QStringLiteral("TitleBand"));
    band->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    band->setFont(ChineseFont(ChineseFace::Serif, 16));
    band->setStyleSheet(QStringLiteral("color: white; background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                                       " stop:0 #1d4e7a, stop:1 #3a7bbf); padding-left: 28px;"));
    band->setFixedHeight(52);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(band);
    auto *layout = new QVBoxLayout;
    outer->addLayout(layout);
    layout->setContentsMargins(28, 14, 28, 16);
    layout->addWidget(prompt_);
    layout->addWidget(promptMore_);
    layout->addLayout(boxes);
    layout->addStretch();
    layout->addWidget(remember);
    layout->addWidget(noteLabel(QStringLiteral("此口令为保护数据库不被无关人员初始化等操作而设立，不要与SQL口令"), this));
    layout->addWidget(noteLabel(QStringLiteral("以及酒店管理系统内用户口令混淆。     "), this));

    connect(button_, &QPushButton::clicked, this, &EntryPasswordWindow::confirm);
    // firstPassword_ is read when Enter is pressed, not now, since open() sets it later. When a
    // stored password is being checked it is false and Enter confirms at once.
    connect(password_, &QLineEdit::returnPressed, this, [this] {
        // A first password is typed twice: Enter goes on to the second box.
        if (firstPassword_ && repeated_->text().isEmpty())
            repeated_->setFocus();
        else
            confirm();
    });
    connect(repeated_, &QLineEdit::returnPressed, this, &EntryPasswordWindow::confirm);
}

bool EntryPasswordWindow::open()
{
    bool set = false;
    // On failure the value of set means nothing, so the window is not shown at all.
    if (!ShowingErrors(messages_, [&] { set = EntryPasswordIsSet(LocalSettings(settingsPath_)); }))
        return false;
    firstPassword_ = !set;
    if (firstPassword_) {
        prompt_->setText(QStringLiteral("本机尚未设置数据库设置工具的登录口令，                "));
        promptMore_->setText(QStringLiteral("请设置登录口令（不能为空）并再次输入确认：          "));
        button_->setText(QStringLiteral("    设  置"));
    } else {
        prompt_->setText(QStringLiteral("请输入设置工具的登录口令                      "));
        promptMore_->setText(QStringLiteral("以确认您有操作数据库的权限：                 "));
        button_->setText(QStringLiteral("    登  录"));
    }
    // The second box belongs only to a first password; hiding it with its label leaves the login
    // form with one box.
    repeatLabel_->setVisible(firstPassword_);
    repeated_->setVisible(firstPassword_);
    CenterOnScreen(this);
    show();
    raise();
    activateWindow();
    password_->setFocus();
    return true;
}

void EntryPasswordWindow::confirm()
{
    // A click or Enter that arrives after the outcome must not store, check or emit anything
    // again.
    if (finished_)
        return;
    if (firstPassword_) {
        // An empty password or two unequal entries also end here with a message and stored false,
        // and the window stays open for another try.
        const bool stored = ShowingErrors(messages_, [&] {
            LocalSettings settings(settingsPath_);
            ChangeEntryPassword(settings, password_->text(), repeated_->text());
        });
        // Cleared only after both texts were used, and on failure too, so a retry starts from
        // empty boxes.
        password_->clear();
        repeated_->clear();
        if (stored)
            finish(true);
        else
            password_->setFocus();
        return;
    }
    bool right = false;
    // Unreadable settings do not count as a wrong password: the window stays open and the person
    // may try again.
    if (!ShowingErrors(messages_, [&] { right = CheckEntryPassword(LocalSettings(settingsPath_), password_->text()); })) {
        password_->clear();
        return;
    }
    password_->clear();
    if (!right)
        messages_.information(kWrongEntryPassword);
    // There is one try only: a wrong password closes the window with refused() once its message
    // has been shown.
    finish(right);
}

void EntryPasswordWindow::finish(bool opened)
{
    // Must come before close(), which runs closeEvent() at once; with the flag still false, that
    // would emit refused() even for a right password.
    finished_ = true;
    close();
    if (opened)
        emit this->opened();
    else
        emit refused();
}

void EntryPasswordWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Closed without a password: nothing of the tool opens.
    if (!finished_) {
        // Set before the signal, so a receiver that closes the window again causes no second
        // refused().
        finished_ = true;
        emit refused();
    }
}
