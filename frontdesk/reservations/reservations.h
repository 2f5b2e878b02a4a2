#pragma once

#include "common/money/amount.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class DbSession;
class Table;

namespace ReservationMessages {
inline const QString kNameEmpty = QStringLiteral("请输入预订人姓名!       ");
inline const QString kModified = QStringLiteral("修改预订资料成功!    ");
inline const QString kCreated = QStringLiteral("新增预订资料成功!  请进行增加预订房间类型操作!  ");
inline const QString kNoRoomType = QStringLiteral("请选择预订房间类型!       ");
inline const QString kCountBelowOne = QStringLiteral("预订房间数量不能小于 1  !      ");
inline const QString kNegativePrice = QStringLiteral("预订房间单价不能为负!       ");
inline const QString kConfirmDelete = QStringLiteral("确定要删除此预订?        ");
inline const QString kCloseWithoutRoomType = QStringLiteral(
    "该预订客人没有指定预定房间类型,请指定房间类型(或删除该预订客人资料)后再退出预订管理功能!          ");
// Another workstation deleted the reservation since this one listed it.
inline const QString kGone = QStringLiteral("该预订已被删除，请重新选择预订。");
} // namespace ReservationMessages

// A row of ydk.
struct Reservation {
    qint64 number = 0;          // 预订单号
    QString name;               // 预订人姓名
    QString phone;              // 联系电话
    QString address;            // 地址
    QString remark;             // 备注
    QDateTime registered;       // 预订登记时间
    QString registeredBy;       // 登记操作员
    QDateTime modified;         // 预订修改时间
    QString modifiedBy;         // 修改操作员
};

// A row of ydfxk.
struct ReservedRoomType {
    qint64 id = 0;
    qint64 number = 0;          // 预订单号
    QString roomType;           // 房型
    int count = 1;              // 数量
    Amount price;               // 单价
    QDateTime arrival;          // 预计入住时间
    QDateTime departure;        // 预计退房时间
};

// What the person typed for a reservation's head row.
struct ReservationFields {
    QString name;
    QString phone;
    QString address;
    QString remark;
};

// Who writes, and when: the workstation clock and the operator caption's
// first 8 characters.
struct ReservationStamp {
    QDateTime now;
    QString operatorName;
};

// The form's mode decides, never a search for the number: two desks that
// pressed "new" at once must each get a reservation of their own.
enum class ReservationMode { New, Modify };

struct SaveReservationResult {
    bool saved = false;
    qint64 number = 0;          // the reservation written (drawn when new)
    QString message;            // the message to show, success or refusal
};

// The valid reservations in the order they were made.
std::vector<Reservation> ListValidReservations(DbSession &session);
// The room types of one reservation, in the order they were added.
std::vector<ReservedRoomType> ListReservedRoomTypes(DbSession &session, qint64 number);
// The same rows as an opened table, for a grid.
Table OpenReservedRoomTypes(DbSession &session, qint64 number);
// Every 房型 of fjlx, in table order.
QStringList ListRoomTypeNames(DbSession &session);

// The number a new reservation will probably get: another desk may draw it
// first, so the number is only fixed when the reservation is saved.
qint64 NextReservationNumber(DbSession &session);

// New: draws the number and writes the row in one transaction (预订日期 is
// the short date of the creation time). Modify: rewrites the four fields of
// the valid reservation `number`, stamped as modified.
SaveReservationResult SaveReservation(DbSession &session, ReservationMode mode, qint64 number,
                                      const ReservationFields &fields, const ReservationStamp &stamp);

// Adds a room type to the valid reservation `number`; the message of the
// first check it fails, or nothing when the row was added.
std::optional<QString> AddReservedRoomType(DbSession &session, qint64 number, const ReservedRoomType &row);
// Deletes one room-type row of the reservation; false when it was gone.
bool DeleteReservedRoomType(DbSession &session, qint64 number, qint64 rowId);

// Removes the reservation's room types and marks it invalid, in one
// transaction; false (nothing changed) when it was no longer valid.
bool CancelReservation(DbSession &session, qint64 number);

// Why the form may not close: a valid reservation is current and has no
// room type. `current` is the reservation shown, if any.
std::optional<QString> CloseRefusal(DbSession &session, std::optional<qint64> current);
