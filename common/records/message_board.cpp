/*
 * Keeps the operators' notes in lyb: anyone may post and list them, managers may remove them. A
 * kind is padded by StoredMessageKind on its way in, comes back from ListMessages still padded,
 * and is trimmed by ShownMessageKind for display. Both removals check the role and then delete by
 * ID. Functions that can refuse return the message to show, and an empty optional means the work
 * was done.
 */
#include "common/records/message_board.h"

#include "common/clock.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/security/operator_roles.h"
#include "common/text/text_formats.h"

#include <QSqlQuery>

namespace {

const QString kTable = QStringLiteral("lyb");
const QString kTime = QStringLiteral("时间");
const QString kSender = QStringLiteral("留言人");
const QString kKind = QStringLiteral("性质");
const QString kText = QStringLiteral("内容");
const QString kNormal = QStringLiteral("普通");
const QString kUrgent = QStringLiteral("紧急");

// Checks no role itself, so callers must do that first. An ID that has no row matches nothing and
// raises no error.
void deleteRow(DbSession &session, qint64 id)
{
    session.exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(SqlTable(kTable), SqlColumn(kTable, QStringLiteral("ID"))),
        {id});
}

} // namespace

QString StoredMessageKind(MessageKind kind)
{
    // The names are two characters long, so eight blanks are added to reach the width of 10.
    return (kind == MessageKind::Normal ? kNormal : kUrgent).leftJustified(kMessageKindWidth, QLatin1Char(' '));
}

QString ShownMessageKind(const QString &stored)
{
    // The stored kind carries its padding, so it would equal neither name without the trim.
    const QString kind = stored.trimmed();
    if (kind == kNormal)
        return QStringLiteral("普 通");
    if (kind == kUrgent)
        return QStringLiteral("紧 急");
    return kind;
}

bool MayRemoveMessages(const QString &role)
{
    return OperatorRoles::IsManager(role);
}

std::optional<QString> PostMessage(DbSession &session, const Clock &clock, const QString &operatorCaption,
                                   MessageKind kind, const QString &text)
{
    if (text.isEmpty())
        return MessageBoardTexts::kEmpty;
    Table t(session, kTable);
    t.openForAppend({});
    t.append();
    t.set(kTime, clock.now());
    t.set(kSender, TextFormats::operatorStamp(operatorCaption));
    t.set(kKind, StoredMessageKind(kind));
    t.set(kText, text);
    t.post();
    return std::nullopt;
}

std::vector<BoardMessage> ListMessages(DbSession &session)
{
    Table t(session, kTable);
    t.setSort({{QStringLiteral("ID"), true}});
    t.open();
    std::vector<BoardMessage> messages;
    for (t.first(); !t.atEnd(); t.next())
        messages.push_back({t.id(), t.dateTime(kTime), t.text(kSender), t.text(kKind), t.text(kText)});
    return messages;
}

std::optional<QString> DeleteMessage(DbSession &session, const QString &role, qint64 id)
{
    if (!MayRemoveMessages(role))
        return MessageBoardTexts::kDeleteRefused;
    deleteRow(session, id);
    return std::nullopt;
}

std::optional<QString> ClearMessages(DbSession &session, const QString &role, const std::vector<qint64> &ids)
{
    if (!MayRemoveMessages(role))
        return MessageBoardTexts::kClearRefused;
    // One unit of work spans all the deletions: if one throws, the notes deleted before it come
    // back too.
    UnitOfWork work(session);
    for (qint64 id : ids)
        deleteRow(session, id);
    work.commit();
    return std::nullopt;
}
