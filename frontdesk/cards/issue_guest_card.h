#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class DbSession;
class LocalSettings;
class MessageService;
class TRWMachine;

inline const QString kCardQuestion =
    QStringLiteral("Tolvane酒店管理系统将开始进行刷制客人卡操作，确定需要刷卡吗?");
inline const QString kNoCardChosen = QStringLiteral(
    "你选择了不制作客人卡，如果是误操作，请使用【票据＆房卡】菜单下的【补刷在住客人卡】功能进行刷制客人卡。");
inline const QString kCardIssued = QStringLiteral("成功发行客人卡!    ");

// One room to write a card for, with its stay's start and billing.
struct GuestCardRoom {
    QString roomNumber;
    QString startDate;   // stored short date, or the desk's date where the caller says so
    QString startTime;   // stored long time
    QString billingMode; // 计费方式
    int plannedStay = 0; // 预住时间
    // 刷卡参数 of the room's kfztk row; nothing when the room is not there
    // (its card is skipped). See RoomCardParameter.
    std::optional<QString> cardParameter;
};

// 刷卡参数 of a room, or nothing when kfztk has no such room.
std::optional<QString> RoomCardParameter(DbSession &session, const QString &roomNumber);

// The rooms of a checked-in order for its cards: its rzjl rows in table
// order, each with its start, billing and its room's 刷卡参数.
std::vector<GuestCardRoom> OrderCardRooms(DbSession &session, int orderNumber);

enum class CardQuestion { Ask, DoNotAsk };

// Writes a card per room after the stay is committed. Does nothing unless
// this workstation's 是否有刷卡机 is set (read now). Asks first unless
// told not to; per room shows the insert-card message, then the result.
// A card that fails is reported (an Eic in the plain box) and the next
// room follows; an encoder that
// cannot be loaded is reported once and no card is written. Returns the
// number of cards written. With `results`, one text per room of `rooms`:
// kCardIssued, the failure reported for it, or empty when it was not tried.
int IssueGuestCard(const LocalSettings &settings, TRWMachine &machine, MessageService &messages,
                   const std::vector<GuestCardRoom> &rooms, CardQuestion question = CardQuestion::Ask,
                   QStringList *results = nullptr);

// The insert-card message for one room.
QString InsertCardMessage(const GuestCardRoom &room, const QString &endDate, const QString &endTime);
