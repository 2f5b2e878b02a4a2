#pragma once

#include <QString>
#include <vector>

class DbSession;

// A row of the guest file lskr.
struct GuestRecord {
    QString name;        // 姓名
    QString idType;      // 证件类型
    QString idNumber;    // 证件号码
    QString sex;         // 性别
    QString origin;      // 籍贯
    QString address;     // 地址
    QString classMark;   // 类别
    QString habits;      // 习惯
};

// The guests on file under exactly this name, oldest first.
std::vector<GuestRecord> FindGuestsByName(DbSession &session, const QString &name);

// Files the guest unless a row with the same name and ID number exists;
// true when a row was added. The class mark and habits are not written:
// they belong to the guest history. Safe against another workstation
// filing the same guest at the same moment.
bool FileGuestIfMissing(DbSession &session, const GuestRecord &guest);
