#pragma once

#include <QString>

class LocalSettings;
class SecretStore;

// What both setup tools edit of the workstation's settings row: the server,
// the login and the server password. The password lives in the secret store
// under the key every program reads; sj.mdb never holds it.
struct ConnectionFields {
    QString serverName;   // 服务器名
    QString loginUser;    // 登录用户
    QString password;     // empty: keep the one already stored
};

// The row's server and login; the password is never read back into a box.
ConnectionFields LoadConnectionFields(const LocalSettings &settings);

// Refuses an empty server name or login (every program of the workstation
// would fail to connect) before anything is written. Both are kept
// trimmed; 数据库名 is never changed. A
// typed password is stored under the new key; an empty one carries the
// stored password over to a changed server or login. Throws DbError.
void SaveConnectionFields(LocalSettings &settings, SecretStore &secrets, const ConnectionFields &fields);
