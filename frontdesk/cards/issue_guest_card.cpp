/*
 * Gathers the rooms of an order with their card parameters and writes guest cards one after
 * another, telling the desk about each step. OrderCardRooms yields the list that IssueGuestCard
 * can take; BuildGuestCardData turns each entry into card text, which reaches the encoder through
 * machine.cardData. The checks that concern the whole run (flag, question, library) come before
 * the loop and return 0, while a bad stay or a refused card inside the loop costs only that room
 * its card.
 */
#include "frontdesk/cards/issue_guest_card.h"

#include "common/db/local_settings.h"
#include "common/db/table.h"
#include "common/message_service.h"
#include "frontdesk/cards/card_encoder.h"
#include "frontdesk/cards/guest_card_data.h"

#include <stdexcept>

namespace {

constexpr int kWriteGuestCard = 0;
const QString kLineBreak = QStringLiteral("\n\r\n\r");

} // namespace

std::optional<QString> RoomCardParameter(DbSession &session, const QString &roomNumber)
{
    Table rooms(session, QStringLiteral("kfztk"));
    rooms.setColumns({QStringLiteral("刷卡参数")});
    rooms.setFilter(Filter::equals(QStringLiteral("客房号"), roomNumber));
    rooms.open();
    // A room without a row and a row with an empty 刷卡参数 differ: the first gives nullopt and gets
    // no card, the second gives an empty string and still gets one.
    if (rooms.isEmpty())
        return std::nullopt;
    return rooms.value(QStringLiteral("刷卡参数")).toString();
}

std::vector<GuestCardRoom> OrderCardRooms(DbSession &session, int orderNumber)
{
    Table history(session, QStringLiteral("rzjl"));
    history.setColumns({QStringLiteral("所开房间号"), QStringLiteral("开房日期"), QStringLiteral("开房时间"),
                        QStringLiteral("计费方式"), QStringLiteral("预住时间")});
    history.setFilter(Filter::equals(QStringLiteral("业务单编号"), orderNumber));
    history.setSort({{QStringLiteral("ID")}});
    history.open();
    std::vector<GuestCardRoom> rooms;
    for (bool more = history.first(); more; more = history.next()) {
        GuestCardRoom room;
        room.roomNumber = history.value(QStringLiteral("所开房间号")).toString();
        room.startDate = history.value(QStringLiteral("开房日期")).toString();
        room.startTime = history.value(QStringLiteral("开房时间")).toString();
        room.billingMode = history.value(QStringLiteral("计费方式")).toString();
        room.plannedStay = history.value(QStringLiteral("预住时间")).toInt();
        // Opens a second table on the same session while history is still being walked. A room
        // found in two rows is looked up twice and yields two entries.
        room.cardParameter = RoomCardParameter(session, room.roomNumber);
        rooms.push_back(room);
    }
    return rooms;
}

QString InsertCardMessage(const GuestCardRoom &room, const QString &endDate, const QString &endTime)
{
    return QStringLiteral("Tolvane酒店宾馆系统将进行刷制  ") + room.roomNumber + QStringLiteral("    房间客人卡操作   ") +
           kLineBreak + QStringLiteral("客人卡有效时间：") + room.startDate + QStringLiteral("  ") + room.startTime +
           QStringLiteral(" 到 ") + endDate + QStringLiteral("  ") + endTime + kLineBreak +
           QStringLiteral("请 插 卡！");
}

int IssueGuestCard(const LocalSettings &settings, TRWMachine &machine, MessageService &messages,
                   const std::vector<GuestCardRoom> &rooms, CardQuestion question, QStringList *results)
{
    // One empty text per room, so texts[i] belongs to rooms[i] from the start. It must be declared
    // before report, whose destructor still reads it: locals are destroyed in reverse order.
    QStringList texts(qsizetype(rooms.size()));
    // Whatever way this returns, the caller gets one text per room.
    struct Report {
        QStringList &texts;
        QStringList *results;
        ~Report()
        {
            if (results)
                *results = texts;
        }
    } report{texts, results};
    if (settings.read().hasCardWriter == 0)
        return 0;
    // Any answer other than kYes counts as a refusal.
    if (question == CardQuestion::Ask && messages.question(kCardQuestion) != MessageService::kYes) {
        messages.information(kNoCardChosen);
        return 0;
    }
    // Without the encoder no room can have a card: say so once, not per room.
    if (const QString problem = machine.load(); !problem.isEmpty()) {
        messages.information(problem);
        texts.fill(problem);
        return 0;
    }
    int written = 0;
    for (size_t i = 0; i < rooms.size(); ++i) {
        const GuestCardRoom &room = rooms[i];
        QString &text = texts[qsizetype(i)];
        // Skipped without a message; the room's text stays empty.
        if (!room.cardParameter)
            continue;
        GuestCardData card;
        try {
            // Built before the insert-card message, which shows the end of the window; a stay that
            // cannot be read therefore never prompts for a card.
            card = BuildGuestCardData(room.startDate, room.startTime, room.billingMode, room.plannedStay,
                                      *room.cardParameter);
        } catch (const std::invalid_argument &error) {
            // A stay row we cannot read spoils only its own card.
            text = QString::fromUtf8(error.what());
            messages.information(text);
            continue;
        }
        messages.information(InsertCardMessage(room, card.endDate, card.endTime));
        // Issue takes its text from this field, not as an argument, so it is set anew for each
        // room before the call.
        machine.cardData = card.text;
        try {
            // Only Eic is caught here. Any other exception leaves the loop, and the rooms after
            // this one get no card.
            machine.Issue(kWriteGuestCard);
        } catch (const Eic &error) {
            text = QString::fromUtf8(error.what());
            // A card the encoder did not write is told in the plain box.
            messages.plainInformation(text);
            continue;
        }
        text = kCardIssued;
        messages.information(kCardIssued);
        ++written;
    }
    return written;
}
