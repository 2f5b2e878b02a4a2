/*
 * Reads the in-house stays of occupied rooms, writes a further key card for one of them and
 * lengthens a planned stay. The lookups share StaysWhere and differ just in their filter. A
 * re-issue reads the stay afresh, tries the card if the workstation has a writer and then appends
 * the log row, whose validity and result text depend on that attempt. An extension locks and
 * changes the in-house row and its history row together, so that the two agree on the planned
 * stay.
 */
#include "frontdesk/inhouse/card_reissue.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/local_settings.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/text/text_formats.h"
#include "frontdesk/cards/guest_card_data.h"
#include "frontdesk/cards/issue_guest_card.h"
#include "frontdesk/stay/stay_records.h"

#include <stdexcept>

namespace {

const QString kOrder = QStringLiteral("业务单编号");
const QString kStayRoom = QStringLiteral("所开房间号");
const QString kStartDate = QStringLiteral("开房日期");
const QString kStartTime = QStringLiteral("开房时间");
const QString kBillingMode = QStringLiteral("计费方式");
const QString kPlannedStay = QStringLiteral("预住时间");

// The card's validity for the log; nothing when no card was tried.
struct Validity {
    QString startDate;
    QString startTime;
    QString endDate;
    QString endTime;
};

// Works out the validity from the same room data the encoder step receives, because that step
// hands back just a count and texts. The start is taken over from the stay; the end comes from the
// built card data. Without a card parameter, or with values no card can be built from, the four
// texts stay empty.
Validity CardValidity(const GuestCardRoom &room)
{
    if (!room.cardParameter)
        return {};
    try {
        const GuestCardData card = BuildGuestCardData(room.startDate, room.startTime, room.billingMode,
                                                      room.plannedStay, *room.cardParameter);
        return {room.startDate, room.startTime, card.endDate, card.endTime};
    } catch (const std::invalid_argument &) {
        return {};   // no card could be made; the result text says why
    }
}

std::vector<OccupiedStay> StaysWhere(DbSession &session, const Filter &filter)
{
    Table t(session, QStringLiteral("krrzk"));
    t.setColumns({kOrder, kStayRoom, kStartDate, kStartTime, kBillingMode, kPlannedStay});
    t.setFilter(filter);
    // The order by room is what OccupiedStaysOf promises its callers, and it also fixes which row
    // the single lookups take as the first.
    t.setSort({SortKey{kStayRoom, true}});
    t.open();
    std::vector<OccupiedStay> stays;
    for (bool more = t.first(); more; more = t.next())
        stays.push_back({t.integer(kOrder), t.text(kStayRoom), t.text(kStartDate), t.text(kStartTime),
                         t.text(kBillingMode), int(t.integer(kPlannedStay))});
    return stays;
}

QString NotInHouse(const QString &room)
{
    return QStringLiteral("房间 %1 已不在住").arg(room);
}

} // namespace

const QStringList &CardReissueReasons()
{
    static const QStringList reasons = {QStringLiteral("开房时误操作未能刷卡"), QStringLiteral("客人房卡遗失需要补刷"),
                                        QStringLiteral("客人续住房间补刷卡")};
    return reasons;
}

// Asks by room alone, so it finds whichever order is in the room now.
std::optional<OccupiedStay> OccupiedStayOf(DbSession &session, const QString &room)
{
    std::vector<OccupiedStay> stays = StaysWhere(session, Filter::equals(kStayRoom, room));
    if (stays.empty())
        return std::nullopt;
    return stays.front();
}

// Needs both keys to match: when the room has since passed to another order, the result is empty
// instead of the new guest's stay.
std::optional<OccupiedStay> OccupiedStayOf(DbSession &session, qint64 order, const QString &room)
{
    std::vector<OccupiedStay> stays = StaysWhere(session, Filter::equals(kOrder, order).andEquals(kStayRoom, room));
    if (stays.empty())
        return std::nullopt;
    return stays.front();
}

std::vector<OccupiedStay> OccupiedStaysOf(DbSession &session, const QStringList &rooms)
{
    return StaysWhere(session, Filter().andIn(kStayRoom, QVariantList(rooms.begin(), rooms.end())));
}

CardReissueResult ReissueGuestCard(DbSession &session, const LocalSettings &settings, TRWMachine &machine,
                                   MessageService &messages, const OccupiedStay &listed, const QString &reason,
                                   const CashStamp &stamp)
{
    // The form listed the stay a while ago; another desk may have extended,
    // moved or closed it since.
    const std::optional<OccupiedStay> current = OccupiedStayOf(session, listed.order, listed.room);
    if (!current)
        throw DbError(NotInHouse(listed.room));
    // From here on the card and the log use the stay just read; `listed` served just to find it.
    const OccupiedStay &stay = *current;

    CardReissueResult result;
    Validity validity;
    // Without a card writer the step is skipped, `cardWritten` stays false, and the log row is
    // still written with empty validity and result.
    if (settings.read().hasCardWriter != 0) {
        const GuestCardRoom room{stay.room,        stay.startDate,   stay.startTime,
                                 stay.billingMode, stay.plannedStay, RoomCardParameter(session, stay.room)};
        QStringList texts;
        // One room is passed, so a count above zero means that its card was written. The texts
        // list may come back empty; value(0) then yields an empty string where an index would be
        // out of range.
        result.cardWritten =
            IssueGuestCard(settings, machine, messages, {room}, CardQuestion::DoNotAsk, &texts) > 0;
        result.encoderText = texts.value(0);
        // Also after a failure: the log shows what the card was meant to carry.
        if (!result.encoderText.isEmpty())
            validity = CardValidity(room);
    }

    Table log(session, QStringLiteral("bkjl"));
    log.openForAppend({kOrder});
    log.append();
    log.set(kOrder, stay.order);
    log.set(QStringLiteral("房间号"), stay.room);
    log.set(QStringLiteral("补刷卡原因"), reason);
    log.set(QStringLiteral("补刷卡日期"), stamp.date);
    log.set(QStringLiteral("补刷卡时间"), stamp.time);
    log.set(QStringLiteral("补刷卡操作员"), TextFormats::operatorStamp(stamp.operatorCaption));
    log.set(QStringLiteral("卡起始日期"), validity.startDate);
    log.set(QStringLiteral("卡起始时间"), validity.startTime);
    log.set(QStringLiteral("卡失效日期"), validity.endDate);
    log.set(QStringLiteral("卡失效时间"), validity.endTime);
    log.set(QStringLiteral("刷卡结果"), result.encoderText);
    log.post();
    return result;
}

// Adds to the stored planned stay, not to a figure from the caller: a stored 3 extended by 2
// becomes 5. Quantity problems come back as a refusal text, a missing stay or history row as a
// DbError.
StayExtension ExtendStay(DbSession &session, qint64 order, const QString &room, int more)
{
    if (auto refused = RefuseTypedQuantity(more, QStringLiteral("续住时间")))
        return {0, *refused};
    UnitOfWork work(session);
    LockOrder locks(session);
    // Both locks come before the read, so the sum below starts from the current value and two
    // extensions cannot overwrite each other. In-house rows go before history, as in
    // AddRoomsToOrder and EditInHouseGuest; keep that order, or two desks could each wait for the
    // other.
    locks.inHouseRooms({room});
    locks.history({order});

    Table stay(session, QStringLiteral("krrzk"));
    stay.setFilter(Filter::equals(kOrder, order).andEquals(kStayRoom, room));
    stay.open();
    if (stay.isEmpty())
        throw DbError(NotInHouse(room));
    Table history(session, QStringLiteral("rzjl"));
    // The filter is built from the in-house row, so `stay` must be open and not empty by now. It
    // picks this stay's open history row and leaves earlier stays alone.
    history.setFilter(OpenStayFilterOf(stay));
    history.open();
    if (history.isEmpty())
        throw DbError(QStringLiteral("无房间 %1 的入住记录").arg(room));

    // Kept in 64 bits until the quantity check has passed; the narrowing to int happens only in
    // the final return.
    const qint64 longer = stay.integer(kPlannedStay) + more;
    if (auto refused = RefuseTypedQuantity(longer, QStringLiteral("预住时间"))) {
        work.commit();   // nothing written
        return {0, *refused};
    }
    // The history row receives the in-house row's new total and is not raised by itself, so the
    // two match afterwards even if they differed before.
    for (Table *t : {&stay, &history}) {
        t->edit();
        t->set(kPlannedStay, longer);
        t->post();
    }
    work.commit();
    return {int(longer), {}};
}
