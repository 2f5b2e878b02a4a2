#include "frontdesk/settings/basic_data.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/text/text_formats.h"
#include "frontdesk/stay/stay_values.h"

#include <limits>

namespace {

const QString kTable = QStringLiteral("ywdbh");
const QString kOrder = QStringLiteral("业务单编号");

Table openRow(DbSession &session)
{
    Table t(session, kTable);
    t.open();
    if (!t.first())
        throw DbError(QStringLiteral("表 ywdbh 没有基础运行数据"));
    return t;
}

// The ranges of the settings, each named by its caption on the form: an
// hour of the day, a fraction of a day or an hour, a count of hours, and
// two whole amounts that may be 0.
std::optional<QString> refuseOutOfRange(const BasicData &data)
{
    const Amount tenth = *Amount::parse(QStringLiteral("0.1"));
    const Amount one = Amount::fromInt(1);
    const Amount day = Amount::fromInt(24);
    // Whole yuan in their columns: the largest whole amount.
    const qint64 largestYuan = TypedLimits::kMaxAmount.units() / Amount::kUnit;
    const std::optional<QString> checks[] = {
        RefuseOutsideRange(data.earlyHour, 1, 24, QStringLiteral("凌晨开房时间")),
        RefuseOutsideRange(data.noonHour, 1, 24, QStringLiteral("中午退房时间")),
        RefuseOutsideRange(data.lateHour, 1, 24, QStringLiteral("下午退房时间")),
        RefuseOutsideRange(data.dayFraction, tenth, one, QStringLiteral("加收天数")),
        RefuseOutsideRange(data.roundingHours, tenth, one, QStringLiteral("取舍界限")),
        RefuseOutsideRange(data.minimumHours, one, day, QStringLiteral("最低计时")),
        RefuseOutsideRange(data.maximumHours, one, day, QStringLiteral("按天结算时数")),
        RefuseOutsideRange(data.hourlyMinimumCharge, 0, largestYuan, QStringLiteral("最低房费")),
        RefuseOutsideRange(data.defaultDeposit, 0, largestYuan, QStringLiteral("默认押金")),
        // The counter check-ins draw from, as the form's box holds it.
        RefuseOutsideRange(data.orderNumber, 0, std::numeric_limits<int>::max(), QStringLiteral("业务单号")),
    };
    for (const std::optional<QString> &refused : checks) {
        if (refused)
            return refused;
    }
    return std::nullopt;
}

qint64 highestOrderInHistory(DbSession &session)
{
    const QString history = QStringLiteral("rzjl");
    return session
        .scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(SqlColumn(history, kOrder), SqlTable(history)))
        .toLongLong();
}

} // namespace

BasicData LoadBasicData(DbSession &session)
{
    const Table t = openRow(session);
    // The billing rules as the stay charge reads them, so the form shows
    // what the desk bills by.
    const BillingRules rules = LoadBillingRules(session);
    BasicData data;
    data.earlyHour = rules.earlyHour;
    data.noonHour = rules.noonHour;
    data.lateHour = rules.lateHour;
    data.dayFraction = rules.dayFraction;
    data.roundingHours = rules.roundingHours;
    data.minimumHours = rules.minimumHours;
    data.maximumHours = t.amount(QStringLiteral("最高时数"));
    data.hourlyMinimumCharge = rules.hourlyMinimumNext.units() / Amount::kUnit;   // whole yuan in the column
    data.defaultDeposit = t.integer(QStringLiteral("默认押金"));
    data.orderNumber = t.integer(kOrder);
    data.skipsNumbers = StayValue::SkipsOrderNumbers(t.text(QStringLiteral("跳单")));
    data.auditTime = TextFormats::parseLongTime(t.text(QStringLiteral("自动审核时间"))).value_or(QTime());
    return data;
}

BasicDataSaveResult SaveBasicData(DbSession &session, const BasicData &data, qint64 loadedOrderNumber)
{
    if (!data.auditTime.isValid())
        throw DbError(QStringLiteral("自动审核时间不是有效的时间"));
    if (auto refused = refuseOutOfRange(data))
        return {false, *refused};
    UnitOfWork work(session);
    LockOrder locks(session);
    locks.counterRow(kTable);
    Table t = openRow(session);
    const bool numberChanged = data.orderNumber != loadedOrderNumber;
    if (numberChanged && data.orderNumber < highestOrderInHistory(session))
        return {false, BasicDataMessage::kOrderNumberTooLow};
    t.edit();
    t.set(QStringLiteral("时间一"), data.earlyHour);
    t.set(QStringLiteral("时间二"), data.noonHour);
    t.set(QStringLiteral("时间三"), data.lateHour);
    t.set(QStringLiteral("计费天数"), data.dayFraction);
    t.set(QStringLiteral("默认押金"), data.defaultDeposit);
    // Check-ins draw from this counter; an unchanged number keeps theirs.
    if (numberChanged)
        t.set(kOrder, data.orderNumber);
    t.set(QStringLiteral("最低时数"), data.minimumHours);
    t.set(QStringLiteral("取舍时数"), data.roundingHours);
    t.set(QStringLiteral("钟点最低房费"), data.hourlyMinimumCharge);
    t.set(QStringLiteral("最高时数"), data.maximumHours);
    t.set(QStringLiteral("自动审核时间"), TextFormats::longTime(data.auditTime));
    t.set(QStringLiteral("跳单"), StayValue::SkipOrderNumbersText(data.skipsNumbers));
    t.post();
    work.commit();
    return {true, BasicDataMessage::kSaved};
}
