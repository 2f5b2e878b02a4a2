#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// Roles and the 42 permission flags of the operator table.
namespace OperatorRoles {

inline const QString kSystemAdmin = QStringLiteral("系统管理员");
inline const QString kManager = QStringLiteral("管理员");
inline const QString kOperator = QStringLiteral("操作员");
inline const QString kWaiter = QStringLiteral("服务员");
inline const QString kCleaner = QStringLiteral("保洁员");

inline constexpr int kFlagCount = 42;
using Flags = std::array<bool, kFlagCount>;   // index 0 is a1

// 管理员 or 系统管理员: a manager receives hand-ins, confirms for others and
// reads every message.
bool IsManager(const QString &role);
// The four roles the rights editor offers, in its order.
const QStringList &EditableRoles();
// Column name of flag n (1-based): "a1".."a42".
QString FlagColumn(int n);
// Check-box caption of flag n in the rights editor.
const QString &FlagCaption(int n);
// Default flags of a role; nothing for a role outside the four.
std::optional<Flags> DefaultFlags(const QString &role);

} // namespace OperatorRoles
