#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

// The workstation's settings row (table dbsetup of the local file sj.mdb).
struct LocalSettingsRow {
    QString serverName;          // 服务器名
    QString databaseName;        // 数据库名
    QString loginUser;           // 登录用户
    QString databasePassword;    // 数据库密码: kept empty; the secret store holds it
    QString setupPassword;       // 密码: hashed entry password of the setup tool
    QDateTime systemTime;        // 系统时间: latest business clock seen here
    int hasCardWriter = 0;       // 是否有刷卡机
    int usesPhoneBilling = 0;    // 是否调用计费系统
    QString phoneBillingPath;    // 计费系统路径
};

// Opens sj.mdb by bare name in the working directory (or a given path); a
// file without table dbsetup or one of its columns is a DbError naming it.
class LocalSettings {
public:
    static constexpr const char *kFileName = "sj.mdb";

    explicit LocalSettings(const QString &path = QString::fromLatin1(kFileName));
    ~LocalSettings();
    LocalSettings(const LocalSettings &) = delete;
    LocalSettings &operator=(const LocalSettings &) = delete;

    // Writes a new owner-only file with its one row; fails if the file exists.
    static void create(const QString &path, const LocalSettingsRow &row);

    // The first row, read afresh. Throws DbError when the file or row is missing.
    LocalSettingsRow read() const;
    void write(const LocalSettingsRow &row);
    void writeSystemTime(const QDateTime &time);
    // These columns only, so what another program of the workstation writes
    // meanwhile (its clock value) stays. The connection's 数据库密码 is
    // emptied: the secret store holds the password.
    void writeConnection(const QString &serverName, const QString &loginUser);
    void writeSetupPassword(const QString &stored);

private:
    QString connectionName_;
};
