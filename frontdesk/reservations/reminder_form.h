#pragma once

#include "frontdesk/reservations/reminder.h"

#include <QWidget>
#include <vector>

class Clock;
class DbSession;
class DetailPanel;
class MessageService;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class TileGrid;

// The reservation reminder: a stay-on-top tool window listing the valid
// reservations due today, due tomorrow or passed, as tiles with the details
// and room types of the current one. Each show lists today's; each choice
// of a kind lists that kind. Opened as it is after a login (the main window
// stays usable) or through OpenChildForm from the menu.
class TForm60 : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("预订提醒");
    static inline const QString kTodayCaption = QStringLiteral("今日预订抵店客人     ");
    static inline const QString kTomorrowCaption = QStringLiteral("明日预定抵店客人        ");
    static inline const QString kExpiredCaption = QStringLiteral("过期失效预订        ");
    static inline const QString kCloseCaption = QStringLiteral("  关 闭   &C");

    // `clock` is the workstation clock the day tests are taken from.
    TForm60(DbSession &session, MessageService &messages, const Clock &clock, QWidget *parent = nullptr);

    // Checks the kind's button and lists it (also when it was checked).
    void list(ReminderKind kind);
    const std::vector<ReminderReservation> &listed() const { return listed_; }

    QRadioButton *kindButton(ReminderKind kind) const;
    TileGrid *tiles() const { return tiles_; }
    DetailPanel *detail() const { return detail_; }
    DetailPanel *registration() const { return registration_; }
    QTableView *roomTypesView() const { return roomTypesView_; }
    QPushButton *closeButton() const { return closeButton_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    void showRoomTypes(int row);

    DbSession &session_;
    MessageService &messages_;
    const Clock &clock_;
    std::vector<ReminderReservation> listed_;
    QRadioButton *today_;
    QRadioButton *tomorrow_;
    QRadioButton *expired_;
    QStandardItemModel *model_;
    TileGrid *tiles_;
    DetailPanel *detail_;
    DetailPanel *registration_;
    QStandardItemModel *roomTypes_;
    QTableView *roomTypesView_;
    QPushButton *closeButton_;
};
