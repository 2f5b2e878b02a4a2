/*
 * Runs the random work of one soak workstation: runOne draws a kind from a weighted mix, and its
 * method lists live rows, picks one and calls the front desk's own operation on it. Each step ends
 * as Done, Nothing (no row to act on, or it went meanwhile), Failed (a refusal or a known cause
 * such as a lost connection) or Unexpected. Exceptions are sorted into the last two by
 * ShownFailureOf, through Guarded and FailedStep. The methods share one session, one seeded
 * generator and one lease clock. Check-in and add-room must hold rooms first and release them
 * before they return.
 */
#include "soak/driver/soak_mix.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/server_clock.h"
#include "common/records/cash_desk.h"
#include "common/text/text_formats.h"
#include "frontdesk/audit/daily_audit.h"
#include "frontdesk/board/board_state_command.h"
#include "frontdesk/board/refresh_room_board.h"
#include "frontdesk/cashdesk/write_offs.h"
#include "frontdesk/charges/cleaning_registration.h"
#include "frontdesk/charges/desk_sale.h"
#include "frontdesk/charges/extra_charges.h"
#include "frontdesk/checkin/check_in.h"
#include "frontdesk/checkin/check_in_draft.h"
#include "frontdesk/checkout/check_out.h"
#include "frontdesk/corrections/settled_adjustments.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/goods/goods_catalogues.h"
#include "frontdesk/goods/goods_change.h"
#include "frontdesk/goods/stay_lines.h"
#include "frontdesk/inhouse/add_rooms.h"
#include "frontdesk/inhouse/prepayment_top_up.h"
#include "frontdesk/inhouse/room_change.h"
#include "frontdesk/reservations/reservations.h"
#include "frontdesk/stay/room_charge.h"
#include "frontdesk/stay/stay_charge_recompute.h"
#include "frontdesk/stay/stay_values.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// Both prefixes are compared with startsWith in KnownCause, so they must equal, character for
// character, how the connection failures begin; otherwise a dropped connection counts as an
// unexpected failure.
const QString kLostPrefix = QStringLiteral("与服务器数据库的连接已断开，本次操作未完成，请重试。");
const QString kNoConnectionPrefix = QStringLiteral("无法连接数据库");

// A unique rule that two desks racing on the same rows may hit, where
// nothing is wrong: the operation writes nothing and the same step a
// moment later passes.
struct RaceKey {
    QString name;      // as the failure counts show it
    QString table;
    // The order matters: RaceKeyOf rebuilds SQLite's message by joining the columns as listed
    // here.
    QStringList columns;
    // The column part is shortened, not the ending. For the key below, at 3 bytes per Chinese
    // character: 5 + 15 + 1 + 15 + 1 + 12 + 1 + 9 + 4 = 63.
    QString serverName;   // the rule's name on PostgreSQL, cut to its 63 bytes
};

const std::vector<RaceKey> &RaceKeys()
{
    // Static, because RaceKeyOf hands out pointers into this vector; they stay valid until the
    // program ends.
    static const std::vector<RaceKey> keys = {
        // A room of an order checked in, out, added back and out again all
        // within one second: both history rows would hold the same start and
        // end; the same check-out a second later passes.
        {QStringLiteral("same-second check-out"), QStringLiteral("rzjl"),
         {QStringLiteral("业务单编号"), QStringLiteral("所开房间号"), QStringLiteral("开房日期"),
          QStringLiteral("开房时间"), QStringLiteral("退房时间")},
         QStringLiteral("rzjl_业务单编号_所开房间号_开房日期_开房时_key")},
    };
    return keys;
}

// The race key a unique-rule failure names, or nothing for another rule.
// SQLite names the columns; PostgreSQL the rule.
const RaceKey *RaceKeyOf(const QString &text)
{
    for (const RaceKey &key : RaceKeys()) {
        QStringList qualified;
        for (const QString &column : key.columns)
            qualified << key.table + QLatin1Char('.') + column;
        // For the key above this gives "UNIQUE constraint failed: rzjl.业务单编号, rzjl.所开房间号, ..."
        // with the five qualified names.
        const QString sqlite = QStringLiteral("UNIQUE constraint failed: ") + qualified.join(QStringLiteral(", "));
        // The space after the last column keeps the match exact: a rule that goes on with another
        // column has a comma there, and one whose last column merely begins with the same name has
        // further letters.
        if (text.contains(sqlite + QLatin1Char(' '))
            || text.contains(QStringLiteral("unique constraint \"%1\"").arg(key.serverName)))
            return &key;
    }
    return nullptr;
}

// The operations' own refusals of a stay, order or room that another desk
// changed after this one listed it, numbers written as "#". Any other text
// an operation throws tells of books it cannot read or of a fault.
bool IsRaceRefusal(const QString &numbersApart)
{
    // Compared as whole strings, not as parts: a refusal with even one more word is not taken for
    // a race and ends as unexpected. A new or reworded refusal therefore needs its own entry here,
    // with "#" for each run of digits.
    static const QStringList races = {
        QStringLiteral("业务单 # 已不在住"),   QStringLiteral("业务单 # 不在住"),
        QStringLiteral("业务单 # 没有在住房间"), QStringLiteral("房间 # 已不在住"),
        QStringLiteral("客房 # 已不是有客"),   QStringLiteral("客房 # 已不是清洁"),
        QStringLiteral("商品消费记录 ID # 已不属于该房间"),
    };
    return races.contains(numbersApart);
}

// What lies behind a failure the form shows as its own text: a lost
// connection or an unknown outcome at COMMIT, a database busy or
// deadlocked, or a race that a known unique rule ended. Empty for anything
// else.
QString KnownCause(const QString &text)
{
    // Tested before the connection texts, since after an unknown COMMIT the work may or may not be
    // stored, which is a different result from work that was surely not done.
    if (text.startsWith(CommitOutcomeUnknown::kMessage))
        return QStringLiteral("outcome unknown");
    if (text.startsWith(kLostPrefix) || text.startsWith(kNoConnectionPrefix))
        return QStringLiteral("lost connection");
    // Lowered once so that the English driver texts match however they are capitalised. The
    // unique-rule test further down uses the original text, because it looks for "UNIQUE" and for
    // column names as written.
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("database is locked")) || lower.contains(QLatin1String("database is busy")))
        return QStringLiteral("busy");
    if (lower.contains(QLatin1String("deadlock detected")))
        return QStringLiteral("deadlock");
    if (const RaceKey *race = RaceKeyOf(text))
        return race->name;
    return {};
}

// The failure text without the driver's reason, so failures group by what
// the person reads first.
QString WithoutReason(const QString &text)
{
    // The label is four characters long, two Chinese ones, a colon and a space, so left(reason +
    // 4) keeps the label and the ellipsis stands for the driver's text after it.
    const int reason = text.indexOf(QStringLiteral("原因: "));
    return reason < 0 ? text : text.left(reason + 4) + QStringLiteral("…");
}

// Leaves the message empty; only the kind matters for a step that went through.
SoakStep Done(const QString &kind)
{
    return {kind, SoakStep::End::Done, {}};
}

// For a step that had no row to work on or came too late for it. This is kept apart from Failed,
// so an empty hotel does not look like a failing one.
SoakStep Nothing(const QString &kind, const QString &why)
{
    return {kind, SoakStep::End::Nothing, why};
}

// A message an operation returned: its own texts, which the form shows.
SoakStep Refused(const QString &kind, const QString &message)
{
    // Sets no cause, so a refusal can be told from a failure that a lost connection or a lock
    // explains.
    return {kind, SoakStep::End::Failed, message};
}

// A failure an operation returned with the form's text `message`: a plain
// refusal as it is; one with the error it caught, by what lies behind it.
SoakStep FailedWith(const QString &kind, const QString &message, const std::exception_ptr &cause)
{
    // A null pointer means the operation refused by its own rules and caught nothing.
    if (!cause)
        return Refused(kind, message);
    // An exception_ptr cannot be inspected directly. Throwing it again gives the typed object,
    // which FailedStep needs for its casts to DbError and CommitOutcomeUnknown.
    try {
        std::rethrow_exception(cause);
    } catch (const std::exception &error) {
        return FailedStep(kind, error, message);
    }
}

// Runs `step`, turning what it throws into the form's failure.
template <typename Step>
SoakStep Guarded(const QString &kind, const QString &failedText, Step &&step)
{
    // Steps may nest: a method's own Guarded catches first and uses the form's text, while what is
    // thrown outside it, such as by the listing before it, reaches the one in runOne, which has no
    // form text.
    try {
        return step();
    } catch (const std::exception &error) {
        return FailedStep(kind, error, failedText);
    }
}

// Used only to compare room numbers; the number passed on to an operation stays as the database
// gave it.
QString Trimmed(const QString &room)
{
    return room.trimmed();
}

// Part of the holder name that RoomHolder builds, so the two forms of one workstation hold rooms
// under separate names.
const QString kCheckInForm = QStringLiteral("TForm5");
const QString kAddRoomForm = QStringLiteral("TForm29");

} // namespace

// Decides in this order: not a DbError, so never known; an unknown COMMIT, known whatever the
// form; then by the cause found in the text or a race refusal. `known` is what later separates
// Failed from Unexpected. An empty `failedText` means the form has no text of its own for this
// failure, and the error's text is shown instead.
ShownFailure ShownFailureOf(const std::exception &error, const QString &failedText)
{
    const auto *dbError = dynamic_cast<const DbError *>(&error);
    const QString text = QString::fromUtf8(error.what());
    if (!dbError)
        return {QStringLiteral("[not a database error] ") + text, false, {}};
    // Returns before `failedText` is looked at, so the warning about the unknown outcome is not
    // replaced by the form's plain "failed" text.
    if (dynamic_cast<const CommitOutcomeUnknown *>(&error))
        return {WithoutReason(text), true, QStringLiteral("outcome unknown")};
    const QString cause = KnownCause(text);
    // A failed statement reads "step: the driver's message [the SQL]"; an
    // operation's own DbError (an order that left meanwhile) does not.
    static const QRegularExpression statement(QStringLiteral("^[^\\[]*: .* \\[.*\\]$"),
                                              QRegularExpression::DotMatchesEverythingOption);
    // A text such as "save: disk full [INSERT ...]" counts as raw. The colon and space must come
    // before the first "[", and the text must end with "]". Dots match line breaks too, since an
    // SQL text may span several lines.
    const bool raw = statement.match(text).hasMatch();
    // Numbers (an order, a room) apart, so such failures count as one.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    // "业务单 12 已不在住" becomes "业务单 # 已不在住", the form in which IsRaceRefusal lists it. A run of
    // digits gives one "#", so orders 7 and 1234 group together.
    const QString numbersApart = QString(text).replace(digits, QStringLiteral("#"));
    // A raw statement error is never a race by its wording; it can still be known through its
    // cause, as with the unique rule in RaceKeys.
    const bool race = !raw && IsRaceRefusal(numbersApart);
    if (failedText.isEmpty()) {
        // The form shows the error's own text: a raw database error is no
        // text of the program, unless it tells of a lost connection.
        if (cause == QLatin1String("lost connection"))
            return {WithoutReason(text), true, cause};
        // The text keeps its numbers here, unlike the race message below, which is written with
        // "#".
        return {text, race || !cause.isEmpty(), cause};
    }
    // Round brackets mark a failure that is explained, square ones an unexpected one. The latter
    // carries the whole error text, numbers included, so that it can be traced.
    if (cause.isEmpty())
        return race ? ShownFailure{failedText + QStringLiteral(" (") + numbersApart + QLatin1Char(')'), true, {}}
                    : ShownFailure{failedText + QStringLiteral(" [") + text + QLatin1Char(']'), false, {}};
    return {failedText + QStringLiteral(" (") + cause + QLatin1Char(')'), true, cause};
}

// The one place where `known` becomes an end: true gives Failed, false gives Unexpected. The cause
// goes along separately, so failures can be counted by it without reading the message.
SoakStep FailedStep(const QString &kind, const std::exception &error, const QString &failedText)
{
    const ShownFailure shown = ShownFailureOf(error, failedText);
    return {kind, shown.known ? SoakStep::End::Failed : SoakStep::End::Unexpected, shown.message, shown.cause};
}

// Index 0 becomes "SOAK-WS1" and "浸泡1". The same seed gives the same sequence of draws, but what a
// draw lands on depends on the rows the other desks have left by then. The lease clock keeps a
// pointer to this object through its lambda, so the workstation must not be moved or copied while
// the clock is in use.
SoakWorkstation::SoakWorkstation(DbSession &session, const SoakHotel &hotel, int index, quint64 seed,
                                 const QStringList &only)
    : session_(session),
      hotel_(hotel),
      index_(index),
      workstation_(QStringLiteral("SOAK-WS%1").arg(index + 1)),
      operatorName_(QStringLiteral("浸泡%1").arg(index + 1)),
      random_(seed),
      leaseClock_(std::make_unique<ServerClock>([this] { return &session_; }))
{
    // Names must match exactly, case and spaces included. A name that fits no kind is passed over
    // silently; if none fits, `mix_` stays empty and runOne reports "empty mix".
    for (const Kind &k : mix())
        if (only.isEmpty() || only.contains(k.name))
            mix_.push_back(k);
}

// Defined here because ServerClock is a complete type in this file, which deleting it through the
// smart pointer requires.
SoakWorkstation::~SoakWorkstation() = default;

// The numbers are relative weights and need not add up to 100: they sum to 102, so a check-in
// comes in 14 of 102 steps. Each name is also what `--kinds` is compared with, and the method
// repeats it in the step it returns, so rename both together.
const std::vector<SoakWorkstation::Kind> &SoakWorkstation::mix()
{
    // Money first: the kinds that move the till and the stays come most.
    static const std::vector<Kind> kinds = {
        {QStringLiteral("check-in"), 14, &SoakWorkstation::checkIn},
        {QStringLiteral("add room"), 4, &SoakWorkstation::addRoom},
        {QStringLiteral("room change"), 4, &SoakWorkstation::roomChange},
        {QStringLiteral("top-up"), 8, &SoakWorkstation::topUp},
        {QStringLiteral("goods line"), 8, &SoakWorkstation::goodsLine},
        {QStringLiteral("goods return"), 3, &SoakWorkstation::goodsReturn},
        {QStringLiteral("damage line"), 3, &SoakWorkstation::damageLine},
        {QStringLiteral("counter sale"), 6, &SoakWorkstation::deskSale},
        {QStringLiteral("check-out"), 12, &SoakWorkstation::checkOut},
        {QStringLiteral("handover"), 2, &SoakWorkstation::handover},
        {QStringLiteral("hand-in"), 3, &SoakWorkstation::handIn},
        {QStringLiteral("audit"), 2, &SoakWorkstation::audit},
        {QStringLiteral("recompute"), 3, &SoakWorkstation::recompute},
        {QStringLiteral("board refresh"), 4, &SoakWorkstation::boardRefresh},
        {QStringLiteral("board command"), 3, &SoakWorkstation::boardCommand},
        {QStringLiteral("cleaning"), 8, &SoakWorkstation::cleaning},
        {QStringLiteral("extra charge"), 3, &SoakWorkstation::extraCharge},
        {QStringLiteral("adjustment"), 3, &SoakWorkstation::adjustment},
        {QStringLiteral("goods adjustment"), 2, &SoakWorkstation::goodsAdjustment},
        {QStringLiteral("write-off"), 3, &SoakWorkstation::writeOff},
        {QStringLiteral("reservation"), 4, &SoakWorkstation::reservation},
    };
    return kinds;
}

// Lists the full mix, not the filtered `mix_` of one workstation, so it can be called without an
// object.
QStringList SoakWorkstation::kinds()
{
    QStringList names;
    for (const Kind &k : mix())
        names << k.name;
    return names;
}

// Draws a number below the sum of the weights and walks the mix, subtracting each weight it
// passes. A draw of 20 in the full mix: check-in leaves 6, add room leaves 2, and 2 is below 4, so
// room change runs.
SoakStep SoakWorkstation::runOne()
{
    int total = 0;
    for (const Kind &k : mix_)
        total += k.weight;
    // Without this, between(0, -1) would be called, which the distribution does not allow.
    if (total == 0)
        return Nothing(QStringLiteral("none"), QStringLiteral("empty mix"));
    int draw = between(0, total - 1);
    for (const Kind &k : mix_) {
        // The empty text stands for "no form text": whatever a method lets out is judged and shown
        // by the error's own words.
        if (draw < k.weight)
            return Guarded(k.name, {}, [&] { return k.run(*this); });
        draw -= k.weight;
    }
    // Not reached while the weights are positive, as the draw is below their sum; it gives the
    // function a return value on this path.
    return Nothing(QStringLiteral("none"), QStringLiteral("empty mix"));
}

// Refreshes the board with no live hold listed for this workstation, so that rooms it still holds
// from a step that broke off come free. Errors are not caught here; the caller must deal with
// them.
void SoakWorkstation::recover()
{
    RefreshRoomBoard(session_, LiveHolds{workstation_, {}, leaseClock_->now()});
}

// Gives an index from 0 to count - 1. `count` must be at least 1, which is why the methods return
// Nothing on an empty list before they pick.
int SoakWorkstation::pick(int count)
{
    return between(0, count - 1);
}

// Both ends are included, and `low` must not exceed `high`. Each call advances the generator, so
// adding or dropping a draw changes everything that follows for a given seed.
int SoakWorkstation::between(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random_);
}

CashStamp SoakWorkstation::stamp() const
{
    // Read once for both parts; two readings around midnight could pair the old date with the new
    // time.
    const QDateTime now = QDateTime::currentDateTime();
    return {TextFormats::shortDate(now.date()), TextFormats::longTime(now.time()), operatorName_};
}

QString SoakWorkstation::holder(const QString &form) const
{
    return RoomHolder(workstation_, form);
}

// Narrows the database's clean rooms to the soak's own, so rooms that were there before are not
// checked into. The result is only a snapshot: another desk may take a room before this one acts
// on it.
std::vector<CleanRoom> SoakWorkstation::cleanRooms()
{
    const QStringList soakRooms = SoakRooms(hotel_);
    const QSet<QString> ours(soakRooms.cbegin(), soakRooms.cend());
    std::vector<CleanRoom> clean;
    for (const CleanRoom &room : ListCleanRooms(session_))
        if (ours.contains(Trimmed(room.room)))
            clean.push_back(room);
    return clean;
}

// Tries the clean rooms in random order until `count` are held. A room that HoldRoom declines is
// skipped, so the result may be shorter than asked or empty, and callers must work with what they
// get.
QStringList SoakWorkstation::holdCleanRooms(int count, const QString &holderName)
{
    std::vector<CleanRoom> clean = cleanRooms();
    std::shuffle(clean.begin(), clean.end(), random_);
    QStringList held;
    // Taken from the lease clock, the same one the board refreshes pass in LiveHolds, so that the
    // end of a lease and the test for it are measured alike. The PC clocks of several desks could
    // differ.
    const QDateTime leaseEnd = HoldLeaseEnd(leaseClock_->now());
    for (const CleanRoom &room : clean) {
        if (held.size() >= count)
            break;
        if (HoldRoom(session_, room.room, holderName, leaseEnd))
            held << room.room;
    }
    return held;
}

// Swallows database errors because it runs after the step's result is known: a connection lost
// here must not replace the outcome of the check-in itself.
void SoakWorkstation::releaseHolds(const QString &holderName)
{
    try {
        ReleaseHolds(session_, holderName);
    } catch (const DbError &) {
        // The next board refresh frees them, as on a desk.
    }
}

// Holds the rooms, fills in the form with random values, confirms and releases the holds. The
// order is fixed: ConfirmCheckIn gets the holder name under which the rooms were held, so they
// must be held before and released only after it.
SoakStep SoakWorkstation::checkIn()
{
    const QString kind = QStringLiteral("check-in");
    const QString form = holder(kCheckInForm);
    // Asks for one to seven rooms but goes on with fewer if the other desks were quicker; only an
    // empty result ends the step.
    const QStringList rooms = holdCleanRooms(between(1, 7), form);
    if (rooms.isEmpty())
        return Nothing(kind, QStringLiteral("no clean room"));
    CheckInInput in;
    in.name = QStringLiteral("浸泡客%1").arg(between(1, 50));
    in.idType = StayValue::kResidentId;
    // Ten fixed digits and eight drawn ones make the 18 characters of a resident ID. The last
    // digit is random and not worked out as a check digit.
    in.idNumber = QStringLiteral("1101011990%1").arg(between(10000000, 99999999));
    in.sex = QStringLiteral("男");
    in.origin = QStringLiteral("北京");
    in.kind = QStringLiteral("散客");
    in.paymentWay = StayValue::kPaymentWays.at(pick(int(StayValue::kPaymentWays.size())));
    // 50 to 2000 in steps of 50.
    in.prepayment = Amount::fromInt(between(1, 40) * 50);
    // Each way of payment brings its own fields: a signed bill the unit, a card or cheque a bank
    // and a number, a member card its number. The unit and the member card are the ones named in
    // SoakNames.
    if (in.paymentWay == StayValue::kSigned)
        in.signingUnit = SoakNames::kSigningUnit;
    if (in.paymentWay == StayValue::kCreditCard || in.paymentWay == StayValue::kCheque)
        in.bank = QStringLiteral("工商银行");
    if (in.paymentWay == StayValue::kCreditCard)
        in.number = QStringLiteral("6222000011112222");
    if (in.paymentWay == StayValue::kCheque)
        in.number = QStringLiteral("ZP0099");
    if (in.paymentWay == StayValue::kMemberCard)
        in.number = SoakNames::kMemberCard;
    for (const QString &room : rooms) {
        // One room in five is let by the hour at 40, the others at 120 to 200. It is drawn per
        // room, so one order can mix both.
        const bool hourly = between(0, 4) == 0;
        in.rooms.push_back({room, SoakNames::kRoomType, Amount::fromInt(hourly ? 40 : between(120, 200)), hourly,
                            between(1, 3)});
    }
    // Guarded turns an exception into a step instead of letting it out, so the release below also
    // runs after a failed confirmation.
    const SoakStep step = Guarded(kind, CheckInMessage::kFailed, [&] {
        const CheckInResult result = ConfirmCheckIn(session_, in, form, stamp());
        return result.confirmed ? Done(kind) : FailedWith(kind, result.message, result.cause);
    });
    releaseHolds(form);
    return step;
}

// Adds one or two rooms to an order that is already in house, with the same hold, confirm and
// release sequence as checkIn but under the other form's holder name. The order is not held: it
// may be checked out by another desk in between, and AddRoomsToOrder then has to answer for it.
SoakStep SoakWorkstation::addRoom()
{
    const QString kind = QStringLiteral("add room");
    const std::vector<InHouseOrder> orders = ListInHouseOrders(session_);
    if (orders.empty())
        return Nothing(kind, QStringLiteral("no order in house"));
    const qint64 order = orders.at(pick(int(orders.size()))).order;
    const QString form = holder(kAddRoomForm);
    const QStringList rooms = holdCleanRooms(between(1, 2), form);
    if (rooms.isEmpty())
        return Nothing(kind, QStringLiteral("no clean room"));
    std::vector<CheckInRoom> picked;
    for (const QString &room : rooms)
        picked.push_back({room, SoakNames::kRoomType, Amount::fromInt(between(120, 200)), false, 1});
    const SoakStep step = Guarded(kind, AddRoomMessage::kFailed, [&] {
        const AddRoomsResult result = AddRoomsToOrder(session_, order, picked, form, stamp());
        return result.confirmed ? Done(kind) : FailedWith(kind, result.message, result.cause);
    });
    releaseHolds(form);
    return step;
}

// Unlike check-in, takes no hold on the target room, so both the stay and the room may have
// changed since they were listed. Such collisions come back in the result or as an exception and
// are sorted by FailedWith or Guarded.
SoakStep SoakWorkstation::roomChange()
{
    const QString kind = QStringLiteral("room change");
    const std::vector<InHouseRoomStay> stays = ListInHouseRoomStays(session_);
    if (stays.empty())
        return Nothing(kind, QStringLiteral("no stay in house"));
    const std::vector<CleanRoom> clean = cleanRooms();
    if (clean.empty())
        return Nothing(kind, QStringLiteral("no clean room"));
    const InHouseRoomStay &stay = stays.at(pick(int(stays.size())));
    const CleanRoom &to = clean.at(pick(int(clean.size())));
    // The price is the one proposed for the stay's billing mode in the new room, not a random one.
    // The last value is a coin toss.
    RoomChangeInput input{stay.order, stay.room, to.room, ProposedChangePrice(stay.billingMode, to),
                          between(0, 1) == 1};
    return Guarded(kind, RoomChangeMessage::kFailed, [&] {
        const RoomChangeResult result = ChangeRoom(session_, input, stamp());
        return result.outcome == RoomChangeOutcome::Changed ? Done(kind) : FailedWith(kind, result.message, result.cause);
    });
}

// Pays into a random order, or back out of it. It has its own handlers instead of Guarded because
// a refusal arrives as an exception here and not as a result.
SoakStep SoakWorkstation::topUp()
{
    const QString kind = QStringLiteral("top-up");
    const std::vector<InHouseOrder> orders = ListTopUpOrders(session_);
    if (orders.empty())
        return Nothing(kind, QStringLiteral("no prepaid order in house"));
    const qint64 order = orders.at(pick(int(orders.size()))).order;
    // Now and then a deposit partly paid back.
    const Amount amount = Amount::fromInt(between(0, 4) == 0 ? -between(1, 10) * 10 : between(1, 20) * 25);
    try {
        TopUpPrepayment(session_, order, amount, QStringLiteral("浸泡续费"), stamp());
        return Done(kind);
    } catch (const TopUpRefused &refused) {
        // This handler must stay ahead of the general one: a refusal keeps its own text, while
        // other errors are shown with the form's failure text.
        return Refused(kind, refused.text());
    } catch (const std::exception &error) {
        return FailedStep(kind, error, TopUpMessage::kFailed);
    }
}

namespace {

// A random in-house stay of the soak's rooms, as the goods forms list them.
std::optional<StayKey> RandomStay(DbSession &session, const std::function<int(int)> &pick)
{
    const std::vector<InHouseRoomStay> stays = ListInHouseRoomStays(session);
    if (stays.empty())
        return std::nullopt;
    // Order and room are not enough to name a stay, since a room can leave an order and be added
    // back to it. The start date and time in the key tell the two stays apart.
    const InHouseRoomStay &stay = stays.at(pick(int(stays.size())));
    return StayKey{stay.order, stay.room, stay.startDate, stay.startTime};
}

} // namespace

// Bills one to three of a random room article to a random stay at its listed price. The operation
// returns a text when it refuses and nothing when it succeeds, so an empty `refused` means Done.
SoakStep SoakWorkstation::goodsLine()
{
    const QString kind = QStringLiteral("goods line");
    const auto stay = RandomStay(session_, [this](int n) { return pick(n); });
    if (!stay)
        return Nothing(kind, QStringLiteral("no stay in house"));
    const std::vector<GoodsItem> goods = ListGoods(session_, GoodsCatalogue::Room);
    if (goods.empty())
        return Nothing(kind, QStringLiteral("no goods"));
    const GoodsItem &item = goods.at(pick(int(goods.size())));
    const auto refused = AddGoodsLine(session_, *stay, item.id, item.price, between(1, 3));
    return refused ? Refused(kind, *refused) : Done(kind);
}

// Takes back one line of a random stay. If another desk removed the line after it was listed,
// RemoveGoodsLine returns false, and the step counts as Nothing and not as a failure.
SoakStep SoakWorkstation::goodsReturn()
{
    const QString kind = QStringLiteral("goods return");
    const auto stay = RandomStay(session_, [this](int n) { return pick(n); });
    if (!stay)
        return Nothing(kind, QStringLiteral("no stay in house"));
    const std::vector<GoodsLine> lines = GoodsLinesOf(session_, *stay);
    if (lines.empty())
        return Nothing(kind, QStringLiteral("no goods line"));
    if (!RemoveGoodsLine(session_, lines.at(pick(int(lines.size()))).id))
        return Nothing(kind, QStringLiteral("line gone"));
    return Done(kind);
}

// Needs only a stay and no catalogue, as the damaged thing is given as free text.
SoakStep SoakWorkstation::damageLine()
{
    const QString kind = QStringLiteral("damage line");
    const auto stay = RandomStay(session_, [this](int n) { return pick(n); });
    if (!stay)
        return Nothing(kind, QStringLiteral("no stay in house"));
    const auto refused = AddDamageLine(session_, *stay, QStringLiteral("浸泡杯子破损"), 20, between(1, 2));
    return refused ? Refused(kind, *refused) : Done(kind);
}

// Sells from the desk catalogue, not the room one, and needs no stay, so it can move the till even
// while the hotel is empty.
SoakStep SoakWorkstation::deskSale()
{
    const QString kind = QStringLiteral("counter sale");
    const std::vector<GoodsItem> goods = ListGoods(session_, GoodsCatalogue::Desk);
    if (goods.empty())
        return Nothing(kind, QStringLiteral("no goods"));
    const GoodsItem &item = goods.at(pick(int(goods.size())));
    const DeskSale sale{item.id, item.name, item.price, between(1, 4), QStringLiteral("浸泡")};
    const auto refused = SellDeskGoods(session_, sale, QDateTime::currentDateTime(), stamp());
    return refused ? Refused(kind, *refused) : Done(kind);
}

// Settles some or all rooms of a random order as the form would: it proposes the charges, ticks
// the boxes the balance allows, and settles. If the operation reports changed figures, it takes
// them over and tries again.
SoakStep SoakWorkstation::checkOut()
{
    const QString kind = QStringLiteral("check-out");
    const std::vector<InHouseOrder> orders = ListInHouseOrders(session_);
    if (orders.empty())
        return Nothing(kind, QStringLiteral("no order in house"));
    const qint64 order = orders.at(pick(int(orders.size()))).order;
    std::vector<InHouseStay> stays = InHouseStaysOf(session_, order);
    // The order was listed a moment ago but may have been checked out since. The check also
    // protects front() below.
    if (stays.empty())
        return Nothing(kind, QStringLiteral("order left meanwhile"));
    const BillingRules rules = LoadBillingRules(session_);
    const CashStamp now = stamp();
    // Both times are taken once and kept for all attempts, so the proposed charges and each
    // settlement refer to the same moment and a retry is not caused by the passing of time here.
    const QDateTime clockNow = QDateTime::currentDateTime();

    CheckOutInput input;
    input.order = order;
    input.shownPrepayment = stays.front().prepayment;
    // Holds the order's rooms in house, including those not settled now: their number against the
    // settled ones goes into the balance. It is filled before the shuffle, so it keeps the order
    // of the listing.
    for (const InHouseStay &stay : stays)
        input.shownInHouse << stay.room;
    // Half of the check-outs settle some rooms only.
    std::shuffle(stays.begin(), stays.end(), random_);
    // The second half draws from 1 to the full number, so it can also settle everything. With 3
    // rooms that is 1/2 + 1/2 × 1/3, or two check-outs in three.
    const int listed = between(0, 1) == 0 ? int(stays.size()) : between(1, int(stays.size()));
    for (int i = 0; i < listed; ++i) {
        CheckOutRoom room = ProposedCheckOutRoom(session_, stays.at(i), now, rules);
        // One room in four gets phone charges of 1 to 30, the others none. Set on the proposal
        // before it is added, so that TotalDue includes it.
        room.phone = Amount::fromInt(between(0, 3) == 0 ? between(1, 30) : 0);
        input.rooms.push_back(room);
    }
    // Drawn once, outside the lambda, so that the wish to settle without cash, one in three, stays
    // the same through the retries.
    const bool offCash = between(0, 2) == 0;
    // A box is ticked only if the balance offers it. That depends on the rooms and the prepayment
    // shown, so it runs again whenever these change; an old tick could otherwise remain where the
    // box is no longer offered.
    auto tickBoxes = [&] {
        const BalanceShown balance = CheckOutBalance(int(input.shownInHouse.size()), int(input.rooms.size()),
                                                     input.shownPrepayment, TotalDue(input.rooms));
        input.onAccount = balance.onAccountBox && offCash;
        input.badDebt = balance.badDebtBox && offCash;
    };
    tickBoxes();
    return Guarded(kind, CheckOutMessage::kFailed, [&] {
        // The form shows the figures as they are now, and the person
        // confirms them: a few times, on a busy order.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const CheckOutResult result = SettleCheckOut(session_, input, now, clockNow, rules);
            if (result.settled)
                return Done(kind);
            // Only changed figures are worth another attempt; any other refusal would come back
            // the same way and ends the step.
            if (!result.figuresChanged)
                return FailedWith(kind, result.message, result.cause);
            // Nothing is left to confirm, as none of the chosen rooms came back with new figures.
            if (result.rooms.empty())
                return Refused(kind, CheckOutMessage::kFiguresChanged);
            // The rooms, the prepayment and the list in house are replaced together, since the
            // next attempt is checked against what the form shows. Replacing only some would mix
            // old and new figures.
            input.rooms = result.rooms;
            input.shownPrepayment = result.prepayment;
            input.shownInHouse.clear();
            for (const InHouseStay &stay : result.inHouse)
                input.shownInHouse << stay.room;
            tickBoxes();
        }
        // Three attempts met changed figures. This counts as an ordinary refusal, as it only shows
        // how busy the order is.
        return Refused(kind, CheckOutMessage::kFiguresChanged);
    });
}

// Hands the till to a soak operator at the balance just read. Other desks move the till all the
// time, so a changed balance is expected and retried up to five times with the balance the
// operation returned.
SoakStep SoakWorkstation::handover()
{
    const QString kind = QStringLiteral("handover");
    const CashLedger &ledger = FrontDeskCashLedger();
    // The draw runs up to the number of workstations, so the operator may also hand over to
    // itself. With 4 desks and index 3, a draw of 1 gives operator 0 and a draw of 4 gives
    // operator 3 again.
    const QString incoming = SoakOperator((index_ + between(1, hotel_.workstations)) % hotel_.workstations);
    Amount shown = CashBalance(session_, ledger);
    // The form shows the new balance when the till moved meanwhile, and the
    // person confirms again: a few times, on a busy till.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const HandoverResult result = HandOverShift(session_, ledger, QStringLiteral("jjb"), incoming,
                                                    SoakNames::kPassword, shown, QStringLiteral("浸泡交班"), stamp());
        if (result.outcome == HandoverResult::Outcome::Done)
            return Done(kind);
        // The operator and the password are the soak's own, so a refusal other than a moved
        // balance has no ordinary explanation and is reported as Unexpected.
        if (result.outcome != HandoverResult::Outcome::BalanceChanged)
            return {kind, SoakStep::End::Unexpected, result.message};
        shown = result.balance;
    }
    return Refused(kind, CashDeskMessage::kBalanceChanged);
}

// Hands in 10 to 200 to a soak operator, drawn as in handover. No balance is passed along, so
// there is nothing to confirm again: an outcome other than Done is Unexpected at once.
SoakStep SoakWorkstation::handIn()
{
    const QString kind = QStringLiteral("hand-in");
    const QString receiver = SoakOperator((index_ + between(1, hotel_.workstations)) % hotel_.workstations);
    const HandInResult result =
        HandInPayment(session_, FrontDeskCashLedger(), QStringLiteral("jkjl"), receiver, SoakNames::kPassword,
                      Amount::fromInt(between(1, 20) * 10), QStringLiteral("浸泡缴款"), stamp());
    if (result.outcome == HandInResult::Outcome::Done)
        return Done(kind);
    return {kind, SoakStep::End::Unexpected, result.message};
}

SoakStep SoakWorkstation::audit()
{
    const QString kind = QStringLiteral("audit");
    // Read once, so both ends of the period come from the same day. The audit covers today alone
    // or yesterday and today, each half of the time.
    const QDate today = QDate::currentDate();
    return Guarded(kind, DailyAuditMessages::kFailed, [&] {
        RunDailyAudit(session_, today.addDays(-between(0, 1)), today);
        return Done(kind);
    });
}

// One run in four charges for the next period, the others for the current one. It works on the
// stays in general and not on one order, so it cuts across whatever the other desks are settling.
SoakStep SoakWorkstation::recompute()
{
    const QString kind = QStringLiteral("recompute");
    RecomputeStayCharges(session_, between(0, 3) == 0 ? ChargeMode::NextPeriod : ChargeMode::Current,
                         QDateTime::currentDateTime());
    return Done(kind);
}

// Passes an empty list of holds, which is right only because steps run one after another and the
// methods that hold rooms release them before they return. A hold kept beyond its step would have
// to be listed here.
SoakStep SoakWorkstation::boardRefresh()
{
    const QString kind = QStringLiteral("board refresh");
    RefreshRoomBoard(session_, LiveHolds{workstation_, {}, leaseClock_->now()});
    return Done(kind);
}

// Picks a soak room and gives it one of the commands its present state offers. The state read
// first is passed along, so a change by another desk between reading and running shows up as
// Stale.
SoakStep SoakWorkstation::boardCommand()
{
    const QString kind = QStringLiteral("board command");
    const QStringList rooms = SoakRooms(hotel_);
    const QString room = rooms.at(pick(int(rooms.size())));
    const QString shown = RoomStateNow(session_, room);
    const BoardCommand commands[] = {BoardCommand::ToBeingCleaned, BoardCommand::ToRepair, BoardCommand::ToClean};
    std::vector<BoardCommand> offered;
    // BoardCommandTarget gives a target only where the command fits the shown state, so a command
    // the board would not offer is not tried.
    for (BoardCommand c : commands)
        if (BoardCommandTarget(shown, c))
            offered.push_back(c);
    if (offered.empty())
        return Nothing(kind, QStringLiteral("no command from ") + shown);
    const BoardCommandResult result = RunBoardStateCommand(session_, room, shown, offered.at(pick(int(offered.size()))),
                                                           LiveHolds{workstation_, {}, leaseClock_->now()});
    if (result.outcome == BoardCommandOutcome::Stale)
        return Nothing(kind, QStringLiteral("room changed meanwhile"));
    return Done(kind);
}

// One step in five registers the cleaning of an occupied room; the others take rooms that wait for
// cleaning, one of them or, one time in three, the whole list.
SoakStep SoakWorkstation::cleaning()
{
    const QString kind = QStringLiteral("cleaning");
    const CleaningEntry entry{SoakNames::kCleaner, QStringLiteral("浸泡"), operatorName_, QDateTime::currentDateTime()};
    if (between(0, 4) == 0) {
        const std::vector<InHouseRoomStay> stays = ListInHouseRoomStays(session_);
        if (stays.empty())
            return Nothing(kind, QStringLiteral("no stay in house"));
        return Guarded(kind, CleaningMessage::kFailed, [&] {
            const CleaningResult r = RegisterOccupiedCleaning(session_, stays.at(pick(int(stays.size()))).room, entry);
            return r.registered ? Done(kind) : FailedWith(kind, r.message, r.cause);
        });
    }
    const QStringList waiting = RoomsWaitingForCleaning(session_);
    if (waiting.isEmpty())
        return Nothing(kind, QStringLiteral("no room waiting"));
    const bool all = between(0, 2) == 0;
    const QStringList rooms = all ? waiting : QStringList{waiting.at(pick(int(waiting.size())))};
    return Guarded(kind, CleaningMessage::kFailed, [&] {
        // The scope and the list must agree: AllRooms goes with the full waiting list, OneRoom
        // with a list of exactly one. Both follow from `all`.
        const CleaningResult r = RegisterRoomCleaning(
            session_, all ? CleaningScope::AllRooms : CleaningScope::OneRoom, rooms, entry);
        return r.registered ? Done(kind) : FailedWith(kind, r.message, r.cause);
    });
}

namespace {

// A random row ID of a table, or 0 when it has none.
qint64 RandomRowId(DbSession &session, const QString &table, const std::function<int(int)> &pick)
{
    // Table and column names cannot be bound as parameters, so they are put into the text through
    // SqlColumn and SqlTable.
    const QString id = SqlColumn(table, QStringLiteral("ID"));
    // Sorted, so that the same rows and the same draw give the same line; without ORDER BY the
    // database may return them in another order.
    QSqlQuery q = session.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(id, SqlTable(table)));
    std::vector<qint64> ids;
    while (session.next(q))
        ids.push_back(q.value(0).toLongLong());
    // 0 serves as "no row", which the callers test before they go on.
    return ids.empty() ? 0 : ids.at(pick(int(ids.size())));
}

} // namespace

// Adds 1 to 60 of one fee to a line that is already settled, so it needs an earlier check-out;
// until then the step ends as Nothing.
SoakStep SoakWorkstation::extraCharge()
{
    const QString kind = QStringLiteral("extra charge");
    const qint64 line = RandomRowId(session_, QStringLiteral("tfzk"), [this](int n) { return pick(n); });
    if (line == 0)
        return Nothing(kind, QStringLiteral("no settled line"));
    const ExtraChargeType types[] = {ExtraChargeType::RoomFee, ExtraChargeType::PhoneFee, ExtraChargeType::Damage};
    ExtraChargeInput input;
    input.lineId = line;
    // The 3 is the length of `types` and must change with it.
    input.type = types[pick(3)];
    input.amount = Amount::fromInt(between(1, 60));
    input.remark = QStringLiteral("浸泡追加");
    return Guarded(kind, ExtraChargeMessage::kFailed, [&] {
        const ExtraChargeResult r = AddExtraCharge(session_, input, stamp());
        return r.outcome == ExtraChargeResult::Outcome::Done ? Done(kind) : Refused(kind, r.message);
    });
}

// Corrects one fee of a settled line by -30 to 30. Zero is among the draws, and so is a cut larger
// than the fee; what the operation refuses is counted with its own message.
SoakStep SoakWorkstation::adjustment()
{
    const QString kind = QStringLiteral("adjustment");
    const qint64 line = RandomRowId(session_, QStringLiteral("tfzk"), [this](int n) { return pick(n); });
    if (line == 0)
        return Nothing(kind, QStringLiteral("no settled line"));
    const SettledCharge which[] = {SettledCharge::RoomFee, SettledCharge::PhoneFee, SettledCharge::Damage};
    const Amount d = Amount::fromInt(between(-30, 30));
    return Guarded(kind, AdjustmentMessage::kFailed, [&] {
        const AdjustmentResult r =
            AdjustSettledCharge(session_, line, which[pick(3)], d, QStringLiteral("浸泡调整"), stamp());
        return r.outcome == AdjustmentResult::Outcome::Done ? Done(kind) : Refused(kind, r.message);
    });
}

// Gathers one or two goods changes for a settled line and commits them in a single call. With both
// billed lines and room goods at hand, half of the steps only add, a quarter only take out and a
// quarter do both.
SoakStep SoakWorkstation::goodsAdjustment()
{
    const QString kind = QStringLiteral("goods adjustment");
    const qint64 line = RandomRowId(session_, QStringLiteral("tfzk"), [this](int n) { return pick(n); });
    if (line == 0)
        return Nothing(kind, QStringLiteral("no settled line"));
    // As the form gathers them: take out one of the goods billed on the
    // line, or add one from the room goods, or both.
    std::vector<GoodsChange> changes;
    Table billed = SettledGoodsLines(session_, line);
    if (!billed.isEmpty() && between(0, 1) == 0) {
        // The table is read through its cursor, so moveTo must come before the ID is read.
        billed.moveTo(pick(billed.count()));
        GoodsChange out;
        out.kind = GoodsChange::Kind::TakeOut;
        out.goodsLineId = billed.integer(QStringLiteral("ID"));
        changes.push_back(out);
    }
    const std::vector<GoodsItem> goods = ListGoods(session_, GoodsCatalogue::Room);
    // An addition is certain when nothing was taken out, and a coin toss otherwise. So `changes`
    // stays empty only if there are no room goods either.
    if (!goods.empty() && (changes.empty() || between(0, 1) == 0)) {
        const GoodsItem &item = goods.at(pick(int(goods.size())));
        GoodsChange in;
        in.name = item.name;
        in.department = item.department;
        in.unitPrice = item.price;
        in.quantity = between(1, 3);
        changes.push_back(in);
    }
    if (changes.empty())
        return Nothing(kind, QStringLiteral("no goods"));
    return Guarded(kind, AdjustmentMessage::kFailed, [&] {
        const AdjustmentResult r = CommitGoodsAdjustment(session_, line, changes, QStringLiteral("浸泡调整"), stamp());
        return r.outcome == AdjustmentResult::Outcome::Done ? Done(kind) : Refused(kind, r.message);
    });
}

// Draws the kind of bill first and lists its open bills afterwards, so the step may end as Nothing
// although bills of another kind are open.
SoakStep SoakWorkstation::writeOff()
{
    const QString kind = QStringLiteral("write-off");
    // As the form lists them: the open bills of one kind.
    const WriteOffKind kinds[] = {WriteOffKind::BadDebt, WriteOffKind::OnAccount, WriteOffKind::SignedBill};
    const WriteOffKind way = kinds[pick(3)];
    Table bills = ListWriteOffBills(session_, BillFilter{way, BillFilter::Open, {}});
    if (bills.isEmpty())
        return Nothing(kind, QStringLiteral("no open bill"));
    bills.moveTo(pick(bills.count()));
    const qint64 bill = bills.integer(QStringLiteral("ID"));
    return Guarded(kind, WriteOffMessage::kFailed, [&] {
        const CashStamp s = stamp();
        // Only a signed bill takes an amount, 10 to 300, and a yes or no. The amount is drawn
        // without looking at the bill, so the operation has to judge whether it fits.
        const WriteOffResult r =
            way == WriteOffKind::BadDebt     ? WriteOffBadDebt(session_, bill, QStringLiteral("浸泡核销"), s)
            : way == WriteOffKind::OnAccount ? WriteOffOnAccount(session_, bill, QStringLiteral("浸泡核销"), s)
                                             : WriteOffSignedBill(session_, bill, Amount::fromInt(between(1, 30) * 10),
                                                                  QStringLiteral("浸泡核销"), between(0, 1) == 1, s);
        return r.outcome == WriteOffResult::Outcome::Done ? Done(kind) : Refused(kind, r.message);
    });
}

// Makes, changes or cancels a reservation. There is no Guarded here: exceptions go to the one in
// runOne and are shown by their own text.
SoakStep SoakWorkstation::reservation()
{
    const QString kind = QStringLiteral("reservation");
    const ReservationStamp by{QDateTime::currentDateTime(), operatorName_};
    const std::vector<Reservation> valid = ListValidReservations(session_);
    // 0 to 2 make a new one, 3 changes one and 4 cancels one, so three in five are new. With no
    // valid reservation it is 0, which also keeps the pick below from an empty list.
    const int way = valid.empty() ? 0 : between(0, 4);
    if (way <= 2) {
        // A new reservation with its room type, as the form saves them.
        const ReservationFields fields{QStringLiteral("浸泡预订%1").arg(between(1, 99)), QStringLiteral("13800000000"),
                                       QStringLiteral("北京路1号"), QStringLiteral("浸泡")};
        const SaveReservationResult saved = SaveReservation(session_, ReservationMode::New, 0, fields, by);
        if (!saved.saved)
            return Refused(kind, saved.message);
        // The room type is saved under the number the first call returned, so it can only follow a
        // successful save.
        ReservedRoomType type;
        type.number = saved.number;
        type.roomType = SoakNames::kRoomType;
        type.count = between(1, 3);
        type.price = Amount::fromInt(160);
        // Arrival is 1 to 5 days ahead and departure 1 to 3 days after arrival, so a stay lasts at
        // least one night.
        type.arrival = by.now.addDays(between(1, 5));
        type.departure = type.arrival.addDays(between(1, 3));
        const auto refused = AddReservedRoomType(session_, saved.number, type);
        return refused ? Refused(kind, *refused) : Done(kind);
    }
    const Reservation &r = valid.at(pick(int(valid.size())));
    if (way == 3) {
        // Name, phone and address are sent back as they were read; only the last field changes. If
        // another desk changed the reservation since the listing, these are the older values.
        const ReservationFields fields{r.name, r.phone, r.address, QStringLiteral("浸泡改")};
        const SaveReservationResult saved = SaveReservation(session_, ReservationMode::Modify, r.number, fields, by);
        return saved.saved ? Done(kind) : Refused(kind, saved.message);
    }
    // False means the reservation was no longer there to cancel, a lost race and not a failure.
    if (!CancelReservation(session_, r.number))
        return Nothing(kind, QStringLiteral("cancelled meanwhile"));
    return Done(kind);
}
