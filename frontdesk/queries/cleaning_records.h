#pragma once

#include "common/money/amount.h"
#include "frontdesk/charges/cleaning_registration.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class DbSession;

namespace CleaningRecordMessages {
// The registrations' own message: one text for one fault.
inline const QString &kNoCleaner = CleaningMessage::kNoCleaner;
inline const QString kNothingToCorrect = QStringLiteral("无可修改记录!        ");
inline const QString kCorrected = QStringLiteral("修改完毕!      ");
inline const QString kUnreadableTime =
    QStringLiteral("清洁时间不是有效的日期时间，请按“年-月-日 时:分:秒”填写（如 2026-12-17 9:05:07），记录未修改。");
inline const QString kRecordGone = QStringLiteral("这条清洁记录已被删除，未作修改。");
inline const QString kRecordChanged =
    QStringLiteral("这条清洁记录已在其他电脑上修改，本次未作修改。请核对现在的内容后重新修改。");
} // namespace CleaningRecordMessages

// The names the cleaning query offers as cleaners: the operators of role
// 服务员, under which the registrations record cleanings, and of role
// 保洁员, which older records may name; in table order.
QStringList CleanerNames(DbSession &session);

// One row of bj.
struct CleaningRecord {
    qint64 id = 0;
    QString cleaner;        // 保洁员
    QString room;           // 房间号
    QDateTime cleanedAt;    // 清洁时间
    Amount fee;             // 保洁工费
    QString remark;         // 备注

    bool operator==(const CleaningRecord &) const = default;
};

// The row of this ID as stored now; nothing when it is gone.
std::optional<CleaningRecord> ReadCleaningRecord(DbSession &session, qint64 id);

// What a supervisor typed into the correction panel for one row.
struct CleaningCorrection {
    CleaningRecord asRead;    // the row as the panel was filled from it
    QString cleaner;          // empty when none is picked
    QString room;             // as typed; stored padded, as the rooms are numbered
    QString cleanedAt;        // a joined date-time text, as typed
    Amount fee;
    QString remark;
};

struct CorrectionResult {
    bool corrected = false;
    QString message;          // the refusal, or kCorrected
    // With kRecordChanged: the row as another desk left it, to show again.
    std::optional<CleaningRecord> current;
};

// Writes the panel's values into that one row, in one transaction. Refused,
// with nothing written, without a cleaner, with a time that does not read,
// with a negative fee or one beyond what an amount box holds, when the row
// is gone, or when it no longer holds what the panel was filled from (two
// desks correcting one row: the later one sees the earlier correction
// first). Throws DbError when the write fails (nothing is changed then).
CorrectionResult CorrectCleaningRecord(DbSession &session, const CleaningCorrection &correction);
