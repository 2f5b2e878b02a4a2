/*
 * Reads single cleaning records from bj and writes corrections back to them. A correction carries
 * the record as it was first read; the write goes through only if the stored row still equals it,
 * and otherwise the caller gets the present row to show. Expected refusals come back as a result
 * with a message, while database errors are left to propagate.
 */
#include "frontdesk/queries/cleaning_records.h"

#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/operator_login.h"
#include "common/security/operator_roles.h"
#include "common/text/text_formats.h"
#include "frontdesk/settings/room_settings.h"

namespace {

const QString kRecords = QStringLiteral("bj");

// Gives back an opened table holding the row of this ID, or an empty one, so callers test
// isEmpty() before reading fields.
Table openRecord(DbSession &session, qint64 id)
{
    Table record(session, kRecords);
    record.setFilter(Filter::equals(QStringLiteral("ID"), id));
    record.open();
    return record;
}

// Used both for filling the panel and for the comparison at save time, so the two records are
// converted alike and differ only when the row does.
CleaningRecord recordOf(const Table &record)
{
    return CleaningRecord{record.id(),
                          record.text(QStringLiteral("保洁员")),
                          record.text(QStringLiteral("房间号")),
                          record.dateTime(QStringLiteral("清洁时间")),
                          record.amount(QStringLiteral("保洁工费")),
                          record.text(QStringLiteral("备注"))};
}

} // namespace

QStringList CleanerNames(DbSession &session)
{
    return OperatorNamesWithRoles(session, {OperatorRoles::kWaiter, OperatorRoles::kCleaner});
}

std::optional<CleaningRecord> ReadCleaningRecord(DbSession &session, qint64 id)
{
    Table record = openRecord(session, id);
    if (record.isEmpty())
        return std::nullopt;
    return recordOf(record);
}

CorrectionResult CorrectCleaningRecord(DbSession &session, const CleaningCorrection &correction)
{
    using namespace CleaningRecordMessages;
    // The typed values are checked before a transaction is begun, and the first fault found
    // decides the message.
    if (correction.cleaner.isEmpty())
        return {false, kNoCleaner, std::nullopt};
    const std::optional<QDateTime> cleanedAt = TextFormats::parseDateTime(correction.cleanedAt);
    if (!cleanedAt)
        return {false, kUnreadableTime, std::nullopt};
    if (auto refusal = RefuseTypedAmount(correction.fee, QStringLiteral("保洁工费"), TypedSign::NotNegative))
        return {false, *refusal, std::nullopt};

    // The row is read, compared and written inside one unit of work. The early returns below leave
    // it without a commit.
    UnitOfWork work(session);
    Table record = openRecord(session, correction.asRead.id);
    if (record.isEmpty())
        return {false, kRecordGone, std::nullopt};
    // What the panel showed is what is corrected: a correction made on
    // another desk since is shown, not overwritten unseen. The post checks
    // the row as read here for the rest.
    if (const CleaningRecord now = recordOf(record); now != correction.asRead)
        return {false, kRecordChanged, now};
    record.edit();
    record.set(QStringLiteral("保洁员"), correction.cleaner);
    // Padding undoes the trimming done for the panel, so the number is stored in the form the
    // rooms use.
    record.set(QStringLiteral("房间号"), PadRoomNumber(correction.room));
    record.set(QStringLiteral("清洁时间"), *cleanedAt);
    record.set(QStringLiteral("保洁工费"), correction.fee);
    record.set(QStringLiteral("备注"), correction.remark);
    record.post();
    work.commit();
    return {true, kCorrected, std::nullopt};
}
