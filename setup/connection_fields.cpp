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
    const QString server = fields.serverName.trimmed();
    if (server.isEmpty())
        throw DbError(QStringLiteral("数据库服务器名称不能为空"));
    if (fields.loginUser.trimmed().isEmpty())
        throw DbError(QStringLiteral("SQL 用户名不能为空"));

    LocalSettingsRow row = settings.read();
    const QString oldKey = SecretStore::serverPasswordKey(row.serverName, row.databaseName, row.loginUser);
    const QString newKey = SecretStore::serverPasswordKey(server, row.databaseName, fields.loginUser);
    // The secret first: should sj.mdb then fail, the old row still finds its own.
    if (!fields.password.isEmpty()) {
        secrets.put(newKey, fields.password);
    } else if (newKey != oldKey) {
        if (const auto kept = secrets.get(oldKey))
            secrets.put(newKey, *kept);
    }
    row.serverName = server;
    row.loginUser = fields.loginUser;
    row.databasePassword.clear();
    settings.write(row);
}
