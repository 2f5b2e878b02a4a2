#include "setup/connection_fields.h"

#include "common/db/db_error.h"
#include "common/db/local_settings.h"
#include "common/security/secret_store.h"

ConnectionFields LoadConnectionFields(const LocalSettings &settings)
{
    const LocalSettingsRow row = settings.read();
    return {row.serverName, row.loginUser, QString()};
}

void SaveConnectionFields(LocalSettings &settings, SecretStore &secrets, const ConnectionFields &fields)
{
    // Blanks around either name would end up in the key and the login.
    const QString server = fields.serverName.trimmed();
    const QString login = fields.loginUser.trimmed();
    if (server.isEmpty())
        throw DbError(QStringLiteral("数据库服务器名称不能为空！"));
    if (login.isEmpty())
        throw DbError(QStringLiteral("SQL 用户名不能为空！"));

    const LocalSettingsRow row = settings.read();
    const QString oldKey = SecretStore::serverPasswordKey(row.serverName, row.databaseName, row.loginUser);
    const QString newKey = SecretStore::serverPasswordKey(server, row.databaseName, login);
    const std::optional<QString> before = secrets.get(newKey);
    std::optional<QString> wanted = fields.password.isEmpty() ? secrets.get(oldKey) : fields.password;
    // The secret first, so the row never names a login without its password;
    // put back as it was when the row cannot be written.
    if (wanted && wanted != before)
        secrets.put(newKey, *wanted);
    try {
        settings.writeConnection(server, login);
    } catch (const DbError &) {
        if (wanted != before) {
            if (before)
                secrets.put(newKey, *before);
            else
                secrets.remove(newKey);
        }
        throw;
    }
}
