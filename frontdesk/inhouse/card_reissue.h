#pragma once

#include "common/money/cash_ledger.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class DbSession;
class LocalSettings;
class MessageService;
class TRWMachine;

// The reasons the re-issue form offers; the first is preset.
const QStringList &CardReissueReasons();

// An occupied room's stay as the re-issue form shows it.
struct OccupiedStay {
    qint64 order = 0;        // 业务单编号
    QString room;            // 所开房间号
    QString startDate;       // 开房日期
    QString startTime;       // 开房时间
    QString billingMode;     // 计费方式
    int plannedStay = 0;     // 预住时间
};
// The in-house stay of an occupied room; nothing when the room has none.
std::optional<OccupiedStay> OccupiedStayOf(DbSession &session, const QString &room);
// The in-house stay of this order in this room as stored now; nothing when
// it left the house (or the room) meanwhile.
std::optional<OccupiedStay> OccupiedStayOf(DbSession &session, qint64 order, const QString &room);
// The in-house stays of these rooms in one read, sorted by room; a room
// without an in-house row has none.
std::vector<OccupiedStay> OccupiedStaysOf(DbSession &session, const QStringList &rooms);

struct CardReissueResult {
    bool cardWritten = false;
    QString encoderText;     // the encoder's result text; empty without a card writer
};

// Writes a further key card for the room's stay (no question; only when this
// workstation has a card writer), then logs it in bkjl in every case. The
// stay is read again by its order and room first, so the card follows what
// another desk changed meanwhile; when it is gone, throws DbError ("房间 …
// 已不在住") having written neither card nor log. The log carries
// the validity the card carries (or would have carried, when the encoder
// failed), empty validity columns without a card writer, and the encoder's
// result text. Stamped with the captions and the operator.
CardReissueResult ReissueGuestCard(DbSession &session, const LocalSettings &settings, TRWMachine &machine,
                                   MessageService &messages, const OccupiedStay &stay, const QString &reason,
                                   const CashStamp &stamp);

struct StayExtension {
    int plannedStay = 0;   // the new 预住时间
    QString refusal;       // why nothing was written; empty when extended
};

// Lengthens the room's planned stay by `more` days or hours in one
// transaction: its in-house row and its open history row. Refuses, having
// written nothing, an extension below 1 or beyond the largest count, and one
// that would take the planned stay beyond it; throws when the stay is gone.
StayExtension ExtendStay(DbSession &session, qint64 order, const QString &room, int more);
