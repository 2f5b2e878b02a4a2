/*
 * Checks and stores the rooms and the room types. SaveRoom and DeleteRoom open a unit of work,
 * lock the room, look for a guest or a check-in holding it, write, recount the states and commit;
 * the lock has to come before those looks. Both save functions try an UPDATE by name or number
 * first and insert when no row matched. Type saves take no explicit lock and let the insert's
 * conflict clause settle a race.
 */
#include "frontdesk/settings/room_settings.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/text/gbk.h"
#include "frontdesk/board/recount_room_states.h"

#include <QSqlQuery>

namespace {

const QString kRooms = QStringLiteral("kfztk");
const QString kTypes = QStringLiteral("fjlx");

QString roomColumn(const char *name)
{
    return SqlColumn(kRooms, QString::fromUtf8(name));
}

QString typeColumn(const char *name)
{
    return SqlColumn(kTypes, QString::fromUtf8(name));
}

// The number is compared as given, so it must be in its stored, padded form.
bool hasInHouseRow(DbSession &session, const QString &number)
{
    const QString inHouse = QStringLiteral("krrzk");
    return session
               .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                           .arg(SqlTable(inHouse), SqlColumn(inHouse, QStringLiteral("所开房间号"))),
                       {number})
               .toLongLong()
        > 0;
}

// The stored state of the room, empty when there is no such room.
QString storedState(DbSession &session, const QString &number)
{
    return session
        .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(roomColumn("客房状态"), SqlTable(kRooms), roomColumn("客房号")),
                {number})
        .toString();
}

} // namespace

QString PadRoomNumber(const QString &typed)
{
    const QString number = typed.trimmed();
    // Counted in GBK bytes, where a Chinese character takes two and a blank or digit one: "101"
    // gets 6 blanks, and a number of two characters and a digit (5 bytes) gets 4.
    const int bytes = GbkByteLength(number);
    if (bytes == 0 || bytes >= kRoomNumberPadded)
        return number;
    return QString(kRoomNumberPadded - bytes, QLatin1Char(' ')) + number;
}

// Lengths and amounts are checked before missing entries, so a form with a negative price and no
// number is told about the price first.
std::optional<RoomRefusal> CheckRoom(const RoomInput &room)
{
    using namespace RoomSettingsMessages;
    const QString number = room.number.trimmed();
    // The limit is inclusive: five Chinese characters make 10 bytes and pass, 11 bytes are
    // refused.
    if (GbkByteLength(number) > kMaxRoomNumber)
        return RoomRefusal{kNumberTooLong, RoomField::Number};
    if (auto refused = RefuseTypedAmount(room.dayPrice, QStringLiteral("客房单价(元/天)"), TypedSign::NotNegative,
                                         kDayPriceNegative))
        return RoomRefusal{*refused, RoomField::DayPrice};
    if (auto refused = RefuseTypedAmount(room.hourPrice, QStringLiteral("客房单价(元/小时)"), TypedSign::NotNegative,
                                         kHourPriceNegative))
        return RoomRefusal{*refused, RoomField::HourPrice};
    // Every later cleaning registration of the room is paid this fee.
    if (auto refused = RefuseTypedAmount(room.cleaningPay, QStringLiteral("保洁工费"), TypedSign::NotNegative))
        return RoomRefusal{*refused, RoomField::CleaningPay};
    // The code is measured as typed, blanks included, because it is stored that way; the later
    // test for an empty code trims it, so blanks alone do not count as a code.
    if (GbkByteLength(room.code) > kMaxRoomCode)
        return RoomRefusal{kCodeTooLong, RoomField::Code};
    if (number.isEmpty())
        return RoomRefusal{kNumberEmpty, RoomField::Number};
    if (room.type.isEmpty())
        return RoomRefusal{kNoType, RoomField::Type};
    if (room.code.trimmed().isEmpty())
        return RoomRefusal{kCodeEmpty, RoomField::Code};
    return std::nullopt;
}

RoomSaveResult SaveRoom(DbSession &session, const RoomInput &room, const StatePictureSource &pictures)
{
    RoomSaveResult result;
    // Set before the checks so that a refused result carries the number too.
    result.number = PadRoomNumber(room.number);
    if ((result.refusal = CheckRoom(room)))
        return result;

    UnitOfWork work(session);
    // A check-in of this room waits for the lock, so the checks below still
    // hold when the row is written.
    LockOrder(session).rooms({result.number});
    // A room in use keeps its state: the board must not offer it as free,
    // nor may a check-in form lose the room it holds.
    QString state = room.state;
    QString kept;
    // The guest is looked for first: a room with an in-house row is stored as occupied whatever
    // its present state is.
    if (hasInHouseRow(session, result.number)) {
        state = RoomState::kOccupied;
        kept = RoomSettingsMessages::kGuestKeepsOccupied;
    } else if (storedState(session, result.number) == RoomState::kHeld) {
        state = RoomState::kHeld;
        kept = RoomSettingsMessages::kHeldKeepsState;
    }
    result.state = state;
    // No message when the person chose the very state that is kept, for example occupied for a
    // room with a guest.
    if (state != room.state)
        result.keptMessage = kept;

    const QString no = QStringLiteral("否");
    // columns and values are matched by position, so a field added to one must be added to the
    // other at the same place.
    QStringList columns = {roomColumn("房间类型"), roomColumn("房间单价"), roomColumn("钟点房价"),
                           roomColumn("长途开通"), roomColumn("费用不足"), roomColumn("客房代码"),
                           roomColumn("客房状态"), roomColumn("刷卡参数"), roomColumn("保洁工费")};
    QVariantList values = {room.type,  room.dayPrice.toSqlText(), room.hourPrice.toSqlText(),
                           no,         no,                        room.code,
                           state,      room.cardParameter,        room.cleaningPay.toSqlText()};
    // Without a picture source the column is left out of the statement and an existing row keeps
    // its picture. With one, the picture follows the state stored, not the one chosen.
    if (pictures) {
        columns << roomColumn("客房状态图");
        values << pictures(state);
    }

    QStringList assignments;
    for (const QString &column : columns)
        assignments << column + QStringLiteral(" = ?");
    // The number is bound last, for the WHERE. It is appended to a copy, so values still matches
    // columns if the insert below is needed.
    QSqlQuery update = session.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                        .arg(SqlTable(kRooms), assignments.join(QStringLiteral(", ")),
                                             roomColumn("客房号")),
                                    QVariantList(values) << result.number);
    // No row touched means that the number does not exist yet.
    if (update.numRowsAffected() == 0) {
        // Two desks adding one number at once: the unique number refuses the
        // second, which reports the error and writes nothing.
        columns.prepend(roomColumn("客房号"));
        values.prepend(result.number);
        // One question mark for each column: 10 with the number in front, 11 when there is a
        // picture.
        session.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(SqlTable(kRooms), columns.join(QStringLiteral(", ")),
                              QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                     values);
        result.added = true;
    }
    RecountRoomStates(session);
    work.commit();
    return result;
}

// The number is not padded here, so it must be passed as stored: room 101 is "101" with 6 blanks
// in front. Both refusals return before anything is written.
std::optional<QString> DeleteRoom(DbSession &session, const QString &number)
{
    UnitOfWork work(session);
    LockOrder(session).rooms({number});
    if (hasInHouseRow(session, number))
        return RoomSettingsMessages::kGuestRefusesDelete;
    if (storedState(session, number) == RoomState::kHeld)
        return RoomSettingsMessages::kHeldRefusesDelete;
    session.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(SqlTable(kRooms), roomColumn("客房号")), {number});
    RecountRoomStates(session);
    work.commit();
    return std::nullopt;
}

Table OpenRooms(DbSession &session, const QStringList &columns)
{
    Table t(session, kRooms);
    t.setColumns(columns);
    t.setSort({{QStringLiteral("客房号"), true}});
    t.open();
    return t;
}

Table OpenRoomTypes(DbSession &session)
{
    Table t(session, kTypes);
    t.setSort({{QStringLiteral("ID"), true}});
    t.open();
    return t;
}

std::vector<RoomType> ListRoomTypes(DbSession &session)
{
    Table t = OpenRoomTypes(session);
    std::vector<RoomType> types;
    for (t.first(); !t.atEnd(); t.next())
        types.push_back({t.id(), t.text(QStringLiteral("房型")), t.amount(QStringLiteral("房价")),
                         t.amount(QStringLiteral("钟点房价"))});
    return types;
}

// The name decides which row is meant; type.id is not used. Saving under a new name therefore adds
// a type and leaves the old one in place.
RoomTypeSaveResult SaveRoomType(DbSession &session, const RoomType &type)
{
    using namespace RoomSettingsMessages;
    // Blanks around a name would make a second type that looks like the first.
    const QString name = type.name.trimmed();
    if (name.isEmpty())
        return {kTypeEmpty, true, false};
    if (GbkByteLength(name) > kMaxRoomType)
        return {kTypeTooLong, true, false};
    if (auto refused = RefuseTypedAmount(type.dayPrice, QStringLiteral("单价(元/天)"), TypedSign::NotNegative))
        return {*refused, true, false};
    if (auto refused = RefuseTypedAmount(type.hourPrice, QStringLiteral("单价(元/小时)"), TypedSign::NotNegative))
        return {*refused, true, false};

    UnitOfWork work(session);
    const QString changePrices = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                                     .arg(SqlTable(kTypes), typeColumn("房价"), typeColumn("钟点房价"), typeColumn("房型"));
    const QVariantList values = {type.dayPrice.toSqlText(), type.hourPrice.toSqlText(), name};
    // A matched row means that the name exists, and its prices are now changed.
    if (session.exec(changePrices, values).numRowsAffected() > 0) {
        work.commit();
        return {kTypeChanged, false, false};
    }
    // RETURNING gives a row back when the insert took place and none when the name was already
    // there, which is how the two cases are told apart below.
    QSqlQuery insert = session.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?) "
                                                   "ON CONFLICT (%2) DO NOTHING RETURNING %5")
                                        .arg(SqlTable(kTypes), typeColumn("房型"), typeColumn("房价"),
                                             typeColumn("钟点房价"), typeColumn("ID")),
                                    {name, type.dayPrice.toSqlText(), type.hourPrice.toSqlText()});
    const bool added = session.next(insert);
    // Ends the result set before the next statement or the commit.
    insert.finish();
    if (!added) {
        // Another desk added the name just now: this save changes it.
        session.exec(changePrices, values);
        work.commit();
        return {kTypeChanged, false, false};
    }
    work.commit();
    return {kTypeAdded, false, true};
}

// Returns false when no row has this id, for instance because another desk deleted it first.
bool DeleteRoomType(DbSession &session, qint64 id)
{
    UnitOfWork work(session);
    QSqlQuery query = session.exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(SqlTable(kTypes), typeColumn("ID")), {id});
    const bool deleted = query.numRowsAffected() > 0;
    work.commit();
    return deleted;
}
