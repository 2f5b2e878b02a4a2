#pragma once

#include "frontdesk/board/board_state_command.h"
#include "frontdesk/board/room_board_snapshot.h"

#include <QHash>
#include <QWidget>
#include <functional>

class Clock;
class DbSession;
class DetailPanel;
class MessageService;
class OccupancyChart;
class OccupancyGridTab;
class QAction;
class QLabel;
class QMenu;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTimer;
class StatePieChart;
class TileGrid;

// Commands of the board that open a function form of their own. They stay
// disabled until the window that owns the form enables them.
enum class BoardFunction {
    CheckIn,
    CheckOut,
    GoodsOrder,
    OccupiedCleaning,       // cleaning registration from the occupied tab
    CleaningOne,            // cleaning registration of the current room ("1")
    CleaningAll,            // of every room being cleaned ("2")
    Reservations,
    ReservationReminder,
    GuestDataEdit,
    AddRoom,
    TopUp,
};

// The front desk's room board: four room-state tabs, reservations, in-house
// orders, the state pie and the month's usage calendar.
class RoomBoard : public QWidget {
    Q_OBJECT
public:
    RoomBoard(DbSession &session, MessageService &messages, const Clock &clock, QWidget *parent = nullptr);
    ~RoomBoard() override;

    // Reopens every view from the database, keeping the current tiles;
    // false (the error shown, the views as they were) when the read failed.
    bool reload();
    // Releases the abandoned holds, recounts, reloads.
    void refreshRoomBoard();
    // The refresh command: as above, plus the stay-charge recompute (which
    // resets and sets the shortfall flags) when one is installed.
    void refreshCommand();
    // After a form changed stays: the refresh command's steps, so every
    // order shows its charge, balance and flag as of now, but nothing
    // learns of the recompute (it opens no panel).
    void refreshStays();
    // What the main window does each time it is shown after a login.
    void showAfterLogin();

    // `recompute` runs before the board is read (it throws on failure);
    // `loaded`, after a good recompute, gets the board read right after it.
    using ChargesLoaded = std::function<void(const RoomBoardSnapshot &)>;
    void setStayChargeRecompute(std::function<void()> recompute, ChargesLoaded loaded = {})
    {
        recompute_ = std::move(recompute);
        chargesLoaded_ = std::move(loaded);
    }
    void attachOccupancyChart(OccupancyChart *chart);
    // This workstation and the holders of its open forms, asked at each
    // release of holds; without it only holds nobody records and holds whose
    // lease ran out count as abandoned.
    void setLiveHolds(std::function<LiveHolds()> liveHolds) { liveHolds_ = std::move(liveHolds); }

    QAction *functionAction(BoardFunction function) const { return functions_.value(int(function)); }

    // The room under the cursor of the tab of `state` ("" when none).
    QString currentRoom(const QString &state) const;
    qint64 currentOrder() const;
    // The room current in the in-house tab's room list of that order ("" when none).
    QString currentOrderRoom() const;
    // The name of the reservation current on the reservation tab ("" when none).
    QString currentReservationName() const;
    bool selectRoom(const QString &state, const QString &room);
    bool selectOrder(qint64 order);

    // Tabs and their widgets, for the window and for tests.
    QTabWidget *tabs() const { return tabs_; }
    TileGrid *roomGrid(const QString &state) const;
    DetailPanel *roomDetail(const QString &state) const;
    TileGrid *reservationGrid() const { return reservationGrid_; }
    TileGrid *orderGrid() const { return orderGrid_; }
    QTableView *reservedTypesView() const;
    QTableView *orderRoomsView() const;
    StatePieChart *pieChart() const { return pie_; }
    OccupancyGridTab *occupancyTab() const { return occupancyTab_; }
    QMenu *roomMenu(const QString &state) const;
    const RoomBoardSnapshot &snapshot() const { return snapshot_; }

    // Writes the counts behind each tab into its caption (the 2 s timer).
    void updateTabCaptions();
    void startTabCountTimer();

    // Board state commands on the current room of a tab.
    BoardCommandOutcome runStateCommand(const QString &state, BoardCommand command);
    void setLongDistance(bool open);

signals:
    // The board shows what was just read.
    void reloaded();
    // A function form is asked for; `room` is the current room of the tab
    // the command came from, or empty.
    void functionRequested(BoardFunction function, const QString &room);

private:
    struct RoomTab;
    RoomTab *tabOf(const QString &state) const;
    void buildRoomTab(RoomTab &tab);
    QWidget *buildReservationTab();
    QWidget *buildOrderTab();
    QAction *stateAction(const QString &text, const QString &state, BoardCommand command);
    void makeFunctionActions();
    void requestFunction(BoardFunction function);
    void fillModels();
    // The recompute, then the read; `loaded` gets it when both went well
    // and `report` asks for it.
    enum class Report { Loaded, Nothing };
    void recomputeAndReload(Report report);
    void showReservedTypes(int row);
    void showOrderRooms(int row);
    void onOccupiedClicked(int row);
    void onOrderClicked(int row);
    bool guard(const std::function<void()> &step);
    LiveHolds liveHolds() const;

    DbSession &session_;
    MessageService &messages_;
    const Clock &clock_;
    RoomBoardSnapshot snapshot_;
    std::function<void()> recompute_;
    ChargesLoaded chargesLoaded_;
    std::function<LiveHolds()> liveHolds_;
    QTabWidget *tabs_;
    std::vector<std::unique_ptr<RoomTab>> roomTabs_;
    QHash<int, QAction *> functions_;
    TileGrid *reservationGrid_ = nullptr;
    DetailPanel *reservationDetail_ = nullptr;
    QStandardItemModel *reservationModel_ = nullptr;
    QTableView *reservedTypesView_ = nullptr;
    QStandardItemModel *reservedTypesModel_ = nullptr;
    TileGrid *orderGrid_ = nullptr;
    DetailPanel *orderDetail_ = nullptr;
    QStandardItemModel *orderModel_ = nullptr;
    QTableView *orderRoomsView_ = nullptr;
    QStandardItemModel *orderRoomsModel_ = nullptr;
    QMenu *reservationMenu_ = nullptr;
    QMenu *orderMenu_ = nullptr;
    StatePieChart *pie_ = nullptr;
    OccupancyGridTab *occupancyTab_ = nullptr;
    OccupancyChart *occupancyChart_ = nullptr;
    QWidget *reservationPage_ = nullptr;
    QWidget *orderPage_ = nullptr;
    QTimer *tabCountTimer_;
};
