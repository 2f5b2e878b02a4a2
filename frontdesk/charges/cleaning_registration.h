#pragma once

#include "common/security/operator_roles.h"
#include "frontdesk/desk/room_states.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>

class DbSession;

namespace CleaningMessage {
inline const QString kNoCleaner = QStringLiteral("请选择清洁该房间的保洁人员!              ");
inline const QString kDone = QStringLiteral("房间清洁登记成功!     ");
// The board's own refusal when no room waits for cleaning.
inline const QString kNoRoomWaiting = QStringLiteral("无清扫房间！        ");
inline const QString kRoomNotWaiting =
    QStringLiteral("此房间已不在清扫中(可能已在其他电脑上登记清洁),本次未作登记!      ");
inline const QString kRoomNotOccupied = QStringLiteral("此房间已不是在住房间,本次未作登记!      ");
inline const QString kFailed = QStringLiteral("数据有错,清洁登记失败,请重新登记!      ");
} // namespace CleaningMessage

// What an all-rooms registration says after its message about the rooms it
// left alone (registered on another desk meanwhile, or no longer waiting).
QString CleaningSkippedNote(const QStringList &rooms);

// The role whose operators clean the rooms.
inline const QString &kCleanerRole = OperatorRoles::kWaiter;

// Which rooms a registration covers: the room chosen on the board, or every
// room that waited for cleaning when the form opened.
enum class CleaningScope { OneRoom, AllRooms };

// What one registration writes into each bj row.
struct CleaningEntry {
    QString cleaner;           // as chosen
    QString remark;            // as typed
    QString operatorCaption;   // the main window's, whole
    QDateTime at;              // the computer's clock
};

struct CleaningResult {
    bool registered = false;
    QString message;          // what to show: done, or why nothing was written
    QStringList rooms;        // the rooms registered, by number
    QStringList skipped;      // rooms no longer waiting, left alone
    // The error behind a failure the text shows only as the form's own
    // failure message; empty for a plain refusal.
    std::exception_ptr cause = {};
};

// The rooms in 清扫中 now, by number: the all-rooms registration's snapshot.
QStringList RoomsWaitingForCleaning(DbSession &session);

// The stored remark: the typed text, then who registered it.
QString CleaningRemark(const QString &remark, const QString &operatorCaption);

// Registers the cleaning of `rooms` in one transaction: each room that
// still stands in 清扫中 turns 清洁 (with that state's picture) and gets a
// bj row with its cleaning fee; a room registered meanwhile on another desk
// is skipped, so nobody is paid twice, and the message names the rooms
// skipped. One room no longer waiting writes nothing and says so. The
// caller refreshes the board afterwards. A connection lost at the commit
// (either registration) throws CommitOutcomeUnknown: the cleaning may be
// registered.
CleaningResult RegisterRoomCleaning(DbSession &session, CleaningScope scope, const QStringList &rooms,
                                    const CleaningEntry &entry, const StatePictureSource &pictures = {});

// Records the cleaning of an occupied room: one bj row with its cleaning
// fee; the room stays 有客. A room no longer occupied writes nothing.
CleaningResult RegisterOccupiedCleaning(DbSession &session, const QString &room, const CleaningEntry &entry);
