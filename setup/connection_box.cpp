/*
 * Builds the group of server, login and password boxes and moves their contents to and from the
 * settings row. Loading and saving go through LoadConnectionFields and SaveConnectionFields, run
 * inside ShowingErrors, so a failure becomes a message and a false result. The boxes are rewritten
 * after a load or a successful save; a failed save leaves the typed text standing.
 */
#include "setup/connection_box.h"

#include "common/db/local_settings.h"
#include "common/message_service.h"
#include "common/ui/password_box.h"
#include "setup/connection_fields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ConnectionBox::ConnectionBox(const ConnectionBoxTexts &texts, QWidget *parent) : QGroupBox(texts.title, parent)
{
    setObjectName(QStringLiteral("ConnectionBox"));
    // An editable drop-down whose list stays empty: the server is typed.
    server_ = new QComboBox(this);
    server_->setObjectName(QStringLiteral("ServerNameBox"));
    server_->setEditable(true);
    // Without this, pressing Enter would add the typed name to the list.
    server_->setInsertPolicy(QComboBox::NoInsert);
    server_->setMinimumWidth(220);
    login_ = new QLineEdit(QStringLiteral("SA"), this);
    login_->setObjectName(QStringLiteral("LoginUserEdit"));
    password_ = NamedPasswordBox(QStringLiteral("ServerPasswordEdit"), this);
    password_->setPlaceholderText(QStringLiteral("不修改请留空"));

    auto *fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->addRow(new QLabel(texts.serverLabel, this), server_);
    fields->addRow(new QLabel(texts.loginLabel, this), login_);
    fields->addRow(new QLabel(texts.passwordLabel, this), password_);
    // Stays empty here; the owner adds its own note or buttons through belowFields().
    below_ = new QVBoxLayout;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(below_);
}

void ConnectionBox::clear()
{
    server_->setEditText(QString());
    login_->clear();
    password_->clear();
}

bool ConnectionBox::load(const QString &settingsPath, MessageService &messages)
{
    ConnectionFields fields;
    // Opening the file is part of the guarded step, so that failure is shown too.
    const bool read = ShowingErrors(messages, [&] { fields = LoadConnectionFields(LocalSettings(settingsPath)); });
    if (!read) {
        // Also removes the initial SA, so a failed load does not leave a login that looks as if it
        // were read.
        clear();
        return false;
    }
    server_->setEditText(fields.serverName);
    login_->setText(fields.loginUser);
    // Drops anything typed before this load; empty then means that the stored password is kept.
    password_->clear();
    return true;
}

bool ConnectionBox::save(const QString &settingsPath, SecretStore &secrets, MessageService &messages)
{
    if (messages.question(kSaveConnectionQuestion) != MessageService::kYes)
        return false;
    // Taken after the Yes and untrimmed; SaveConnectionFields trims its own copies, hence the
    // trimming again below.
    const ConnectionFields typed{server_->currentText(), login_->text(), password_->text()};
    const bool saved = ShowingErrors(messages, [&] {
        LocalSettings settings(settingsPath);
        SaveConnectionFields(settings, secrets, typed);
    });
    if (saved) {
        // Stored trimmed; the password is in the store now, not in the box.
        server_->setEditText(typed.serverName.trimmed());
        login_->setText(typed.loginUser.trimmed());
        password_->clear();
    } else {
        // Back where the person mends it, not lost behind the closed box.
        (typed.serverName.trimmed().isEmpty() ? static_cast<QWidget *>(server_) : login_)->setFocus();
    }
    return saved;
}
