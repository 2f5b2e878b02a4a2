#pragma once

#include <QString>
#include <optional>
#include <vector>

class DbSession;

// A row of qddw.
struct SigningUnit {
    qint64 id = 0;
    QString name;            // 签单单位名称
    QString code;            // 代码
    int discountRate = 100;  // 折扣率: percent of the room price the unit's guests pay
};

namespace SigningUnitMessages {
inline const QString kNameEmpty = QStringLiteral("签单单位名称不能为空！");
inline const QString kNameTaken =
    QStringLiteral("数据库中已有相同的签单单位名称，请修改签单单位名称后重新添加。");
inline const QString kCodeEmpty = QStringLiteral("请输入代码！");
inline const QString kNameTooLong = QStringLiteral("签单单位名称不能超过50个字符！");
inline const QString kCodeTooLong = QStringLiteral("代码不能超过10个字符！");
// The write-off finds a unit's bills by its name; %1 is an order number.
inline const QString kInHouse = QStringLiteral("该签单单位尚有在住客人（业务单 %1），不能删除！");
inline const QString kUnpaidBills = QStringLiteral("该签单单位尚有未核销的签单（业务单 %1），不能删除！");
} // namespace SigningUnitMessages

// Longest texts the settings form takes.
constexpr int kMaxSigningUnitName = 50;
constexpr int kMaxSigningUnitCode = 10;
// The rates check-in can apply: below 0 it refuses the room, its rate box
// stops at 999.
constexpr int kMaxDiscountRate = 999;

// Every unit, sorted by code (then as added).
std::vector<SigningUnit> ListSigningUnits(DbSession &session);
// Every unit in the order they were added: the unit lists of check-in and
// the write-off.
std::vector<SigningUnit> SigningUnitsInTableOrder(DbSession &session);
// The unit of exactly this name.
std::optional<SigningUnit> FindSigningUnitByName(DbSession &session, const QString &name);
// The first unit added with exactly this code (codes may repeat).
std::optional<SigningUnit> FindSigningUnitByCode(DbSession &session, const QString &code);

// Adds a unit; the message of the first check it fails, or nothing when
// the row was added. 折扣率 is refused outside 0 to kMaxDiscountRate. Name and code are stored without the blanks typed
// around them, so a name of blanks only counts as empty. Another
// workstation adding the same name at the same moment gets kNameTaken.
std::optional<QString> AddSigningUnit(DbSession &session, const SigningUnit &unit);
// Deletes the unit at once, unless an in-house stay names it (kInHouse) or
// a signed bill of it is not written off (kUnpaidBills): those are found by
// the unit's name later. Nothing happens for a unit gone already.
std::optional<QString> DeleteSigningUnit(DbSession &session, qint64 id);
