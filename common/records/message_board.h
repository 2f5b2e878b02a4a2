#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class Clock;
class DbSession;

// A row of lyb, the notes operators leave for each other.
struct BoardMessage {
    qint64 id = 0;
    QDateTime time;    // 时间
    QString sender;    // 留言人: the first 8 characters of the operator caption
    QString kind;      // 性质 as stored, padded to kMessageKindWidth
    QString text;      // 内容
};

enum class MessageKind { Normal, Urgent };

namespace MessageBoardTexts {
inline const QString kEmpty = QStringLiteral("留言内容不能为空!      ");
inline const QString kDeleteRefused = QStringLiteral("必须具有管理员的权限才能删除留言信息!    ");
inline const QString kClearRefused = QStringLiteral("必须具有管理员的权限才能清空留言板!    ");
inline const QString kClearQuestion = QStringLiteral("确定要清空留言板?   ");
} // namespace MessageBoardTexts

// 性质 is a fixed-width column: the kind's name padded with blanks.
constexpr int kMessageKindWidth = 10;
QString StoredMessageKind(MessageKind kind);
// What the board shows for a stored 性质: "普 通" or "紧 急" (anything
// else as stored, trimmed).
QString ShownMessageKind(const QString &stored);

// Only these roles may delete or clear notes.
bool MayRemoveMessages(const QString &role);

// Appends a note stamped with the clock's time; kEmpty for an empty text
// (blanks are a text), nothing when posted.
std::optional<QString> PostMessage(DbSession &session, const Clock &clock, const QString &operatorCaption,
                                   MessageKind kind, const QString &text);
// Every note, oldest first.
std::vector<BoardMessage> ListMessages(DbSession &session);
// Deletes one note; kDeleteRefused unless the role may. A note gone already
// is no error.
std::optional<QString> DeleteMessage(DbSession &session, const QString &role, qint64 id);
// Deletes the notes the board loaded (others sent since stay); kClearRefused
// unless the role may.
std::optional<QString> ClearMessages(DbSession &session, const QString &role, const std::vector<qint64> &ids);
