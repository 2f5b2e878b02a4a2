#include "frontdesk/app/tests/shell_fixture.h"

#include "common/db/table.h"
#include "common/security/operator_password.h"
#include "frontdesk/app/front_desk_program.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

ShellFixture::ShellFixture()
{
    LocalSettingsRow row;
    row.serverName = "(local)";
    row.databaseName = "hotel";
    row.loginUser = "sa";
    LocalSettings::create(db.directory() + "/sj.mdb", row);
    settings = std::make_unique<LocalSettings>(db.directory() + "/sj.mdb");
    context.server = &db.session();
    context.localSettings = settings.get();
    context.clock = &clock;
    // Leases too: a test moves them with the clock.
    context.leaseClock = &clock;
    context.messages = &messages;
    context.captions = &captions;
    context.workstation = "WS01";
    main = std::make_unique<TForm1>(context);
    loginWindow = std::make_unique<TForm21>(context, *main, FrontDeskLogin());
    ConnectLoginRequests(*main, *loginWindow);
}

void ShellFixture::addOperator(const QString &user, const QString &name, const QString &storedPassword,
                               const QString &role, const OperatorRoles::Flags &flags)
{
    AddOperator(db.session(), user, name, storedPassword, role, flags);
}

void AddOperator(DbSession &session, const QString &user, const QString &name, const QString &storedPassword,
                 const QString &role, const OperatorRoles::Flags &flags)
{
    Table t(session, "czyglk");
    t.open();
    t.append();
    t.set("用户名", user);
    t.set("姓名", name);
    t.set("密码", storedPassword);
    t.set("权限", role);
    for (int i = 1; i <= OperatorRoles::kFlagCount; ++i)
        t.set(OperatorRoles::FlagColumn(i), flags[i - 1]);
    t.post();
}

void ShellFixture::addOperator(const QString &user, const QString &name, const QString &password, const QString &role)
{
    addOperator(user, name, HashOperatorPassword(password), role,
                OperatorRoles::DefaultFlags(role).value_or(OperatorRoles::Flags{}));
}

bool ShellFixture::login(const QString &user, const QString &password, LoginPath path)
{
    return LogIn(*loginWindow, *main, user, password, path);
}

bool LogIn(TForm21 &loginWindow, TForm1 &main, const QString &user, const QString &password, LoginPath path)
{
    loginWindow.show();
    auto *userBox = loginWindow.findChild<QLineEdit *>("Edit1");
    auto *passwordBox = loginWindow.findChild<QLineEdit *>("Edit2");
    userBox->setText(user);
    passwordBox->setText(password);
    if (path == LoginPath::Button) {
        loginWindow.findChild<QPushButton *>("TeThemeButton2")->click();
    } else {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(passwordBox, &enter);
    }
    return main.isVisible() && main.isEnabled();
}

int ShellFixture::loginRows()
{
    return db.session().scalar("SELECT COUNT(*) FROM dljl").toInt();
}

QWidget *ShownForm(const char *objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(objectName) && w->isVisible())
            return w;
    return nullptr;
}
