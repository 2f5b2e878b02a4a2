#pragma once

#include <QString>

// Messages more than one in-house form shows.
namespace InHouseMessage {
// Before a changed order's check-in sheet is printed again.
inline const QString kReturnOldSheet = QStringLiteral("请收回客人旧入住单,按OK按钮打印新入住单!");
} // namespace InHouseMessage
