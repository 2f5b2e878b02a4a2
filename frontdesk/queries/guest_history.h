#pragma once

#include "common/db/table.h"

#include <QString>
#include <QStringList>

class DbSession;

namespace GuestHistoryMessages {
inline const QString kNoSuchGuest = QStringLiteral("在历史客人资料库中查无此人!        ");
inline const QString kMarked = QStringLiteral("成功完成客人类别习惯标注!     ");
inline const QString kGuestGone = QStringLiteral("这位客人的资料已被删除，未作标注。");
} // namespace GuestHistoryMessages

// The categories a guest may be marked with; the form starts on 普通.
inline const QStringList kGuestCategories = {QStringLiteral("尊贵"), QStringLiteral("黑名单"), QStringLiteral("普通")};

// The columns of the guest file (lskr) that the form lists, left to right.
inline const QStringList kGuestFileColumns = {QStringLiteral("姓名"), QStringLiteral("证件号码"),
                                              QStringLiteral("性别"), QStringLiteral("籍贯"),
                                              QStringLiteral("地址"), QStringLiteral("类别"),
                                              QStringLiteral("习惯")};

// The guest file's rows whose 姓名 is exactly `name`, in table order,
// with kGuestFileColumns (and ID). The name is bound, so any
// character in it, a quote too, is matched as typed. Empty: no such guest.
Table GuestsNamed(DbSession &session, const QString &name);

struct GuestMarkResult {
    bool marked = false;
    QString message;   // kMarked, or kGuestGone
};

// Writes 类别 and 习惯 of the guest row `guestId` and nothing else, in one
// unit of work. A row deleted meanwhile is refused with kGuestGone and
// nothing written; a failed write throws DbError, changing nothing.
GuestMarkResult MarkGuest(DbSession &session, qint64 guestId, const QString &category, const QString &habit);
