/*
 * Keeps the captions and role defaults of the permission flags in one table and answers questions
 * about roles from it. Row i describes flag i + 1 and so column a(i + 1), which ties the row order
 * to the stored data: moving a row would give rights already saved another meaning.
 */
#include "common/security/operator_roles.h"

namespace OperatorRoles {

namespace {

// For example, 预付费审核 is the seventh row, so it is column a7 and is on for both operators and
// managers. A row too many does not compile; a missing one would leave a null caption and false
// defaults.
struct FlagRow {
    const char *caption;
    bool operatorDefault;
    bool managerDefault;
};

// Administrators get every flag, waiters none.
constexpr FlagRow kRows[kFlagCount] = {
    {"入住", 1, 0}, {"退房", 1, 0}, {"换房", 1, 0}, {"加房", 1, 0}, {"续费", 1, 0},
    {"预订管理", 1, 1}, {"预付费审核", 1, 1}, {"商品消费点单", 1, 0}, {"费用追加", 1, 0},
    {"呆账核销", 1, 1}, {"挂账核销", 1, 1}, {"签单核销", 1, 1}, {"呆账、挂账、签单核销统计   ", 1, 1},
    {"交接班", 1, 0}, {"缴款", 1, 0}, {"现金收支记录查询", 1, 1}, {"前台现金入住结算表", 0, 1},
    {"费用不足客人", 1, 1}, {"在住客人查询", 1, 1}, {"入住记录查询", 1, 1}, {"退房记录查询", 1, 1},
    {"业务单查询", 1, 1}, {"房间商品消费查询", 1, 1}, {"日营业统计", 0, 1}, {"月营业统计", 0, 1},
    {"年营业统计", 0, 1}, {"结账单补打印", 1, 1}, {"入住单补打印", 1, 1}, {"缴款记录", 0, 1},
    {"其他历史记录", 1, 1}, {"操作员管理", 0, 0}, {"基础数据设置", 0, 1}, {"客房设置", 0, 1},
    {"商品设置", 0, 1}, {"易损物品设置", 0, 1}, {"签单单位设置", 0, 1}, {"营业性数据调整", 0, 1},
    {"员工密码修改", 1, 1}, {"营业审核", 0, 1}, {"房型设置", 0, 1}, {"话费计费设置    ", 0, 1},
    {"现金量提示窗口", 1, 1},
};

} // namespace

bool IsManager(const QString &role)
{
    return role == kManager || role == kSystemAdmin;
}

const QStringList &EditableRoles()
{
    static const QStringList roles = {kOperator, kManager, kSystemAdmin, kWaiter};
    return roles;
}

QString FlagColumn(int n)
{
    return QStringLiteral("a%1").arg(n);
}

const QString &FlagCaption(int n)
{
    // Converted once on the first call and kept, so the returned references stay valid.
    static const auto captions = [] {
        std::array<QString, kFlagCount> all;
        for (int i = 0; i < kFlagCount; ++i)
            all[i] = QString::fromUtf8(kRows[i].caption);
        return all;
    }();
    // at() throws std::out_of_range for n outside 1 to 42; n = 0 wraps to a huge index and is
    // caught too.
    return captions.at(n - 1);
}

std::optional<Flags> DefaultFlags(const QString &role)
{
    Flags flags{};
    for (int i = 0; i < kFlagCount; ++i) {
        if (role == kOperator)
            flags[i] = kRows[i].operatorDefault;
        else if (role == kManager)
            flags[i] = kRows[i].managerDefault;
        else if (role == kSystemAdmin)
            flags[i] = true;
        else if (role == kWaiter)
            flags[i] = false;
        else
            return std::nullopt;
    }
    return flags;
}

} // namespace OperatorRoles
