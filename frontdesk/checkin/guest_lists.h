#pragma once

#include <QString>
#include <QStringList>

// The guest lists of the check-in form, shared by the forms that correct a
// guest's data later.
namespace GuestLists {
// 籍贯: the regions offered; any other text may be typed.
inline const QStringList kOrigins = {
    QStringLiteral("红河"), QStringLiteral("文山"), QStringLiteral("玉溪"), QStringLiteral("昆明"),
    QStringLiteral("大理"), QStringLiteral("其它"), QStringLiteral("广东"), QStringLiteral("江浙"),
    QStringLiteral("福建"), QStringLiteral("东北"), QStringLiteral("河北"), QStringLiteral("河南"),
    QStringLiteral("四川"), QStringLiteral("北京"), QStringLiteral("湖南"), QStringLiteral("湖北"),
    QStringLiteral("江西"), QStringLiteral("天津"), QStringLiteral("山东"), QStringLiteral("陕西"),
    QStringLiteral("贵州"), QStringLiteral("广西"), QStringLiteral("上海"), QStringLiteral("海南"),
    QStringLiteral("安徽"), QStringLiteral("山西"), QStringLiteral("黑龙江"), QStringLiteral("内蒙"),
    QStringLiteral("新疆"), QStringLiteral("西藏"), QStringLiteral("台湾"), QStringLiteral("香港"),
    QStringLiteral("新加坡"), QStringLiteral("泰国"), QStringLiteral("美国"), QStringLiteral("日本"),
    QStringLiteral("法国"), QStringLiteral("英国"), QStringLiteral("西班牙"), QStringLiteral("越南")};
// 性质: the guest kinds offered; any other text may be typed.
inline const QStringList kKinds = {QStringLiteral("散客"), QStringLiteral("团队"), QStringLiteral("长住")};
} // namespace GuestLists
