/*
 * Lists the orders that pay in advance and changes their prepayment. A top-up checks the amount,
 * locks the order, its in-house rooms and its history in that sequence, and only then reads the
 * figures it builds on. The new prepayment goes into the room rows, the order row and the open
 * history rows, followed by the top-up record and the cash entry, and one commit covers them
 * together.
 */
#include "frontdesk/inhouse/prepayment_top_up.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/text/text_formats.h"
#include "frontdesk/stay/stay_records.h"
#include "frontdesk/stay/stay_values.h"

#include <algorithm>

QString TopUpQuestion(const QString &guest, Amount amount)
{
    return QStringLiteral("确定客人  ") + guest + QStringLiteral("  续 费  ") + amount.toGeneralText()
        + QStringLiteral("  元?");
}

namespace {

// The ways whose prepayment the desk takes in cash or its like.
const QStringList &kTopUpWays = StayValue::kPrepaidWays;

} // namespace

std::vector<InHouseOrder> ListTopUpOrders(DbSession &session)
{
    return ListInHouseOrders(session, kTopUpWays);
}

// Uses the same table, payment filter and sort as ListTopUpOrders, so the two lists line up as
// long as no order changes between the two queries.
std::vector<TopUpOrderDetails> ListTopUpOrderDetails(DbSession &session)
{
    Table orders(session, QStringLiteral("zzkrk"));
    orders.setColumns({QStringLiteral("业务单编号"), QStringLiteral("客人姓名"), QStringLiteral("证件类型"),
                       QStringLiteral("证件号码"), QStringLiteral("地址"), QStringLiteral("付款方式"),
                       QStringLiteral("预收款"), QStringLiteral("费用不足"), QStringLiteral("当前房费")});
    orders.setFilter(Filter().andIn(QStringLiteral("付款方式"), QVariantList(kTopUpWays.begin(), kTopUpWays.end())));
    orders.setSort({{QStringLiteral("业务单编号"), true}});
    orders.open();
    std::vector<TopUpOrderDetails> details;
    for (bool more = orders.first(); more; more = orders.next()) {
        // Null is tested before the conversion, so an order without a computed charge shows an
        // empty text and not an amount.
        const QVariant charge = orders.value(QStringLiteral("当前房费"));
        details.push_back({orders.integer(QStringLiteral("业务单编号")), orders.text(QStringLiteral("客人姓名")),
                           orders.text(QStringLiteral("证件类型")), orders.text(QStringLiteral("证件号码")),
                           orders.text(QStringLiteral("地址")), orders.text(QStringLiteral("付款方式")),
                           orders.amount(QStringLiteral("预收款")), orders.text(QStringLiteral("费用不足")),
                           charge.isNull() ? QString() : Amount::fromVariant(charge).toGeneralText()});
    }
    return details;
}

// Either sign passes here because a negative top-up returns money. Whether the order holds enough
// for that can only be checked in TopUpPrepayment, under the lock.
std::optional<QString> TopUpAmountRefusal(Amount amount)
{
    return RefuseTypedAmount(amount, QStringLiteral("续费金额"), TypedSign::Any);
}

Amount TopUpPrepayment(DbSession &session, qint64 order, Amount amount, const QString &remark,
                       const CashStamp &stamp)
{
    // Checked again for callers that did not ask first, and before the transaction starts, so a
    // refused amount takes no locks.
    if (const auto refused = TopUpAmountRefusal(amount))
        throw TopUpRefused(*refused);
    UnitOfWork work(session);
    LockOrder locks(session);
    // The lock comes before the read below, so the prepayment tested against the amount cannot be
    // changed by another desk before the commit.
    locks.orders({order});

    Table orders(session, QStringLiteral("zzkrk"));
    orders.setFilter(Filter::equals(QStringLiteral("业务单编号"), order));
    orders.open();
    if (!orders.first())
        throw DbError(QStringLiteral("业务单 %1 不在住").arg(order));
    const QString guest = orders.text(QStringLiteral("客人姓名"));
    // Money goes back only out of what the guest paid in.
    const Amount held = orders.amount(QStringLiteral("预收款"));
    // With 100 held, -100 passes and leaves 0, while -150 would leave -50 and is refused with -100
    // named as the limit. A positive amount skips this test, even on an order whose prepayment is
    // below 0. The max keeps the named limit at 0 in that case.
    if (amount < Amount() && held + amount < Amount())
        throw TopUpRefused(QStringLiteral("续费金额不能小于%1!").arg((-std::max(held, Amount())).toGeneralText()));

    const auto rooms = LockInHouseRoomsOf(session, locks, order);
    if (rooms->isEmpty())
        throw DbError(QStringLiteral("业务单 %1 没有在住房间").arg(order));
    locks.history({order});

    Amount raised;
    for (bool more = rooms->first(); more; more = rooms->next()) {
        // Each room row carries the order's whole prepayment, not a share of it. With two rooms at
        // 300, a top-up of 200 makes both 500, and the order row is 500 as well, not 700.
        raised = rooms->amount(QStringLiteral("预收款")) + amount;
        const QString room = rooms->text(QStringLiteral("所开房间号"));
        rooms->edit();
        rooms->set(QStringLiteral("预收款"), raised);
        rooms->post();

        orders.edit();
        orders.set(QStringLiteral("预收款"), raised);
        orders.post();

        // Only the stay still open: an earlier stay of the same room under
        // this order was settled with its own prepayment.
        Table history(session, QStringLiteral("rzjl"));
        history.setFilter(OpenStayFilterOf(*rooms));
        history.open();
        // A room without an open history row stops the whole top-up. Rows posted for earlier rooms
        // are not committed, since the throw leaves before the commit.
        if (!history.first())
            throw DbError(QStringLiteral("房间 %1 没有未结的入住记录").arg(room));
        history.edit();
        history.set(QStringLiteral("预收款"), raised);
        history.post();
    }

    // Appended, not locked; the ledger comes last of all.
    Table record(session, QStringLiteral("xfjlk"));
    record.openForAppend({QStringLiteral("业务单编号")});
    record.append();
    record.set(QStringLiteral("业务单编号"), order);
    record.set(QStringLiteral("客人姓名"), guest);
    record.set(QStringLiteral("续费日期"), stamp.date);
    record.set(QStringLiteral("续费时间"), stamp.time);
    // The record keeps the amount of this top-up, negative for a return, while the rows above hold
    // the resulting total.
    record.set(QStringLiteral("续费金额"), amount);
    record.set(QStringLiteral("操作员"), TextFormats::operatorStamp(stamp.operatorCaption));
    record.set(QStringLiteral("备注"), remark);
    record.post();

    // Posted inside the same transaction, so the cash entry and the raised prepayment are saved
    // together or not at all.
    PostCashEntry(session, FrontDeskCashLedger(), CashKind::kTopUp, amount, order, stamp);
    work.commit();
    return raised;
}
