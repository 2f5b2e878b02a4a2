#include "common/db/server_tables.h"

namespace ServerTableGroups {

std::vector<TableDef> UnitAndMemberTables()
{
    // Signing units: guests of an agreement company sign their bill and pay
    // 折扣率 percent of the room price. Two units with one name would make
    // the name look-ups of check-in and the write-off ambiguous.
    TableDef units{QStringLiteral("qddw"),
                   {key(), requiredText(QStringLiteral("签单单位名称")), text(QStringLiteral("代码")),
                    {QStringLiteral("折扣率"), ColumnType::Integer, true, 100}},
                   {{QStringLiteral("签单单位名称")}},
                   {}};

    // Member cards. Check-in finds a member by the card number, so one number
    // is one member; the key stops two desks issuing it at once.
    TableDef members{QStringLiteral("hyzl"),
                     {key(), text(QStringLiteral("会员卡号")), text(QStringLiteral("会员卡类型")),
                      integer(QStringLiteral("折扣")), requiredText(QStringLiteral("姓名")),
                      text(QStringLiteral("性别")), text(QStringLiteral("电话")), text(QStringLiteral("地址")),
                      text(QStringLiteral("证件类型")), text(QStringLiteral("证件号码")),
                      text(QStringLiteral("工作单位")), text(QStringLiteral("备注")),
                      dateTime(QStringLiteral("办卡时间")), queryMark()},
                     {{QStringLiteral("会员卡号")}},
                     {}};

    TableDef cardTypes{QStringLiteral("hyklx"), {key(), text(QStringLiteral("类型"))}, {}, {}};
    return {units, members, cardTypes};
}

} // namespace ServerTableGroups
