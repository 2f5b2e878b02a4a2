#pragma once

#include "common/money/amount.h"
#include "frontdesk/desk/room_states.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class DbSession;
class Table;

namespace RoomSettingsMessages {
inline const QString kNumberTooLong = QStringLiteral("客房号的长度不能大于十位(五个汉字)!           ");
inline const QString kDayPriceNegative = QStringLiteral("客房单价(元/天)不能小于零!           ");
inline const QString kHourPriceNegative = QStringLiteral("客房单价(元/小时)不能小于零!         ");
inline const QString kCodeTooLong = QStringLiteral("客房代码的长度不能超过五位!           ");
inline const QString kNumberEmpty = QStringLiteral("客房号不能为空!         ");
inline const QString kNoType =
    QStringLiteral("请选择房间类型，如果列表中没有对应房型，请使用【房间类型设置】功能增加房型!      ");
inline const QString kCodeEmpty = QStringLiteral("客房代码不能为空!        ");
// A room with an in-house guest: the board must go on showing it occupied.
inline const QString kGuestKeepsOccupied =
    QStringLiteral("该客房有在住客人，客房状态仍为“有客”，其他设置已保存。");
inline const QString kGuestRefusesDelete = QStringLiteral("该客房有在住客人，不能删除！");
// A room a check-in form holds on some desk: the check-in decides its state.
inline const QString kHeldKeepsState =
    QStringLiteral("该客房正在开房中，客房状态仍为“开房中”，其他设置已保存。");
inline const QString kHeldRefusesDelete = QStringLiteral("该客房正在开房中，不能删除！");

inline const QString kTypeEmpty = QStringLiteral("房间类型不能为空！     ");
inline const QString kTypeTooLong = QStringLiteral("房间类型设置名称不能超过六个汉字长度!  ");
inline const QString kTypeChanged = QStringLiteral("成功修改房型设置！   ");
inline const QString kTypeAdded = QStringLiteral("成功添加房型设置！   ");
} // namespace RoomSettingsMessages

// Longest texts, in GBK bytes.
constexpr int kRoomNumberPadded = 9;
constexpr int kMaxRoomNumber = 10;
constexpr int kMaxRoomCode = 5;
constexpr int kMaxRoomType = 12;

// A row of fjlx.
struct RoomType {
    qint64 id = 0;
    QString name;      // 房型
    Amount dayPrice;   // 房价
    Amount hourPrice;  // 钟点房价
};

// What the room form writes into a row of kfztk.
struct RoomInput {
    QString number;        // 客房号 as typed
    QString type;          // 房间类型; empty when none is chosen
    Amount dayPrice;       // 房间单价
    Amount hourPrice;      // 钟点房价
    QString state;         // 客房状态
    QString code;          // 客房代码
    QString cardParameter;     // 刷卡参数
    Amount cleaningPay;    // 保洁工费
};

// The room form's fields, for the focus after a refused save.
enum class RoomField { Number, Type, DayPrice, HourPrice, CleaningPay, Code };

struct RoomRefusal {
    QString message;
    RoomField focus;
    bool operator==(const RoomRefusal &) const = default;
};

// The room number right-aligned in 9 GBK bytes, the order of the board: a
// number of 1 to 8 bytes gets blanks in front; longer ones, and an empty
// one, stay as they are. Blanks typed around the number are dropped first,
// so " 101" and "101 " are room 101 too.
QString PadRoomNumber(const QString &typed);

// The save's checks, in their order; the first one that fails.
std::optional<RoomRefusal> CheckRoom(const RoomInput &room);

struct RoomSaveResult {
    std::optional<RoomRefusal> refusal;
    QString number;       // the padded number, refused or not
    bool added = false;   // a new row; otherwise the row of that number changed
    QString state;        // the state stored
    // Why the state chosen was not stored, empty when it was: the room is in
    // use (an in-house guest, or a check-in form holding it) and keeps its
    // state, the rest is saved.
    QString keptMessage;
};

// Adds the room or, when its padded number exists, changes that row and
// resets its long-distance line and shortfall flag to "否". Recounts the
// rooms per state in the same transaction, so the board's pie stays right.
// `pictures` gives 客房状态图 for the state stored.
RoomSaveResult SaveRoom(DbSession &session, const RoomInput &room, const StatePictureSource &pictures = {});

// Deletes the room of this number at once; refused (the message) while an
// in-house row names it or a check-in form holds it. Nothing happens when it
// is gone already.
std::optional<QString> DeleteRoom(DbSession &session, const QString &number);

// The rooms in number order (the board's), reading these columns of kfztk:
// the room form's grid.
Table OpenRooms(DbSession &session, const QStringList &columns);

// Every type in the order added: the room form's list.
std::vector<RoomType> ListRoomTypes(DbSession &session);
// The same rows as an opened table, every column read: the type form's grid.
Table OpenRoomTypes(DbSession &session);

struct RoomTypeSaveResult {
    QString message;       // refusal or success text
    bool refused = false;
    bool added = false;
};

// Adds the type or, when its name exists, changes its prices. A negative
// price is refused as the room form refuses it: rooms and reservations take
// the type's prices as theirs.
RoomTypeSaveResult SaveRoomType(DbSession &session, const RoomType &type);

// Deletes the type at once; rooms of that type keep its name.
bool DeleteRoomType(DbSession &session, qint64 id);
