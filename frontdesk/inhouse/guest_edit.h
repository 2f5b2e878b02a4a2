#pragma once

#include <QString>
#include <optional>

class DbSession;

namespace GuestEditMessage {
inline const QString kDone = QStringLiteral("客人资料修改成功!       ");
inline const QString kFailed = QStringLiteral("修改过程出现错误，请检查资料是否完整！     ");
// A guest keeps a name: an empty one is refused before anything is written.
inline const QString kNoName = QStringLiteral("客人姓名不能为空，请输入客人姓名！");
} // namespace GuestEditMessage

// The guest data the edit form corrects.
struct InHouseGuest {
    QString name;        // 客人姓名
    QString origin;      // 国籍 (the region)
    QString kind;        // 性质
    QString sex;         // "男" or "女"
    QString idType;      // 证件类型
    QString idNumber;    // 证件号码
    QString address;     // 地址
    QString remark;      // 开房备注 of one room of the order
};

// The order's guest data from its order row, with the remark of the order's
// in-house row of `room` (the first in-house room when `room` is empty or
// not one of the order's). With `defaults`, an empty 性质 reads "散客" and
// an empty 地址 or remark a single blank. Nothing when the order is not in
// the house.
std::optional<InHouseGuest> LoadInHouseGuest(DbSession &session, qint64 order, const QString &room, bool defaults);

// The in-house room whose remark LoadInHouseGuest reads: `room` when it is
// one of the order's in-house rooms, else the order's first; empty when the
// order has none.
QString InHouseRemarkRoom(DbSession &session, qint64 order, const QString &room);

// Writes the guest data in one transaction into every in-house room row of
// the order, every check-in history row of the order (rooms already checked
// out included) and the order row; the remark only into the in-house row of
// `remarkRoom` and that room's open history row. Throws, having written
// nothing, on any failure or when the order is no longer in the house.
void EditInHouseGuest(DbSession &session, qint64 order, const InHouseGuest &guest, const QString &remarkRoom);
