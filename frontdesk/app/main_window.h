#pragma once

#include "common/security/operator_roles.h"
#include "common/ui/login_host.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QPushButton;
class QSystemTrayIcon;
class QTimer;
class CashPanel;
class OccupancyChart;
class RoomBoard;
class MessageBoard;
class ShortfallPanel;
class DeskTimers;
class TForm5;
class TForm60;
struct LiveHolds;
enum class BoardFunction;
struct FrontDeskContext;

// The front desk's home screen (Form1): menus, toolbar, side buttons, status
// captions and the room board area. Every command a permission governs is
// one QAction, shared by its menu entry, buttons and pop-up entries.
class TForm1 : public QMainWindow, public LoginHost {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("客房管理 N6");
    static inline const QString kCloseQuestion = QStringLiteral("确定退出客房管理系统?");
    static inline const QString kCurrentCash = QStringLiteral("当前总台现金:  ");

    explicit TForm1(FrontDeskContext &context, QWidget *parent = nullptr);

    QAction *command(const QString &actionName) const { return actions_.value(actionName); }
    // Where the room board goes.
    QWidget *boardArea() const { return boardArea_; }
    // Null when the server could not be reached.
    RoomBoard *roomBoard() const { return board_; }
    OccupancyChart *occupancyChart() const { return occupancyChart_; }
    ShortfallPanel *shortfallPanel() const { return shortfall_; }
    QTimer *startupTimer() const { return timer1_; }
    // The 1 s clock and the 5 s cash, board and clock-guard timer; the
    // program starts the 5 s one, tests drive their ticks directly.
    QTimer *clockTimer() const { return clockTimer_; }
    QTimer *fiveSecondTimer() const { return fiveSecondTimer_; }
    DeskTimers *deskTimers() const { return timers_; }

    // Switches the commands by the operator's 42 flags; a42 shows the cash panel.
    void ApplyOperatorRights(const OperatorRoles::Flags &flags);
    // What a command does once its precondition holds (its form opens).
    void setCommandOpener(const QString &actionName, std::function<void()> open);
    // Recomputes the stay charges and shows the short orders: the menu
    // entries, and the clock at the second and third billing hours.
    void runShortfallCheck();
    // After a good login: visible and enabled, captions set, clock running.
    void showAfterLogin();
    // The business date and time captions from the clock.
    void setClockCaptions() override;
    // While the login window is up: hidden, disabled, no tray menu.
    void prepareForLogin() override;
    // The login's rights and its role for "总台核销".
    void applyOperator(const OperatorRecord &op) override;
    // showAfterLogin, then the reservation reminder.
    void openForWork() override;
    void exitProgram() override { close(); }
    // "总台核销" from the role of a login or handover.
    void applyLoginRoleToWriteOff(const QString &role);
    void openReservationReminder();

    // Hides the window while the tray icon is shown (clicking the icon
    // brings it back); false, and nothing changes, without a tray icon.
    bool sendToTray();

    // Asks the close question; true when the program is to end.
    bool confirmClose();

signals:
    void reloginRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    QWidget *buildSideButtons();
    void buildStatusCaptions();
    void updateCaptions();
    void buildRoomBoard();
    void buildTrayIcon();
    void wireFunctionCommands();
    void wireForms();
    QWidget *childForm(std::unique_ptr<QWidget> &slot, const std::function<QWidget *()> &make);
    TForm60 *reminderForm();
    TForm5 *checkInForm();
    // The holders of this desk's open forms that hold rooms.
    QStringList openFormHolders() const;
    // Those, judged against the lease clock.
    LiveHolds liveHolds() const;
    void openCleaningRegistration(BoardFunction function, const QString &room);
    void openGuestDataEdit();

    FrontDeskContext &context_;
    QHash<QString, QAction *> actions_;
    QHash<QString, std::function<void()>> openers_;
    QWidget *boardArea_ = nullptr;
    QWidget *lowerArea_ = nullptr;
    RoomBoard *board_ = nullptr;
    OccupancyChart *occupancyChart_ = nullptr;
    ShortfallPanel *shortfall_ = nullptr;
    MessageBoard *messageBoard_ = nullptr;
    std::unique_ptr<QWidget> signingUnits_;
    std::unique_ptr<QWidget> reservations_;
    std::unique_ptr<QWidget> rooms_;
    std::unique_ptr<QWidget> roomTypes_;
    std::unique_ptr<QWidget> reminder_;
    std::unique_ptr<QWidget> lockSettings_;
    std::unique_ptr<QWidget> checkIn_;
    std::unique_ptr<QWidget> checkOut_;
    std::unique_ptr<QWidget> roomCleaning_;
    std::unique_ptr<QWidget> occupiedCleaning_;
    std::unique_ptr<QWidget> deskSale_;
    std::unique_ptr<QWidget> cleaningQuery_;
    std::unique_ptr<QWidget> businessAudit_;
    std::unique_ptr<QWidget> topUp_;
    std::unique_ptr<QWidget> roomChange_;
    std::unique_ptr<QWidget> addRoom_;
    std::unique_ptr<QWidget> guestDataEdit_;
    std::unique_ptr<QWidget> cardReissue_;
    std::unique_ptr<QWidget> handover_;
    std::unique_ptr<QWidget> handIn_;
    std::unique_ptr<QWidget> badDebtWriteOff_;
    std::unique_ptr<QWidget> onAccountWriteOff_;
    std::unique_ptr<QWidget> signedWriteOff_;
    std::unique_ptr<QWidget> writeOffStatistics_;
    std::unique_ptr<QWidget> dataAdjustment_;
    std::unique_ptr<QWidget> basicData_;
    std::unique_ptr<QWidget> phoneBilling_;
    std::unique_ptr<QWidget> extraCharges_;
    std::unique_ptr<QWidget> billReprint_;
    std::unique_ptr<QWidget> checkInSheetReprint_;
    // The record queries the shell runs as they are, by menu action.
    std::map<QString, std::unique_ptr<QWidget>> menuQueries_;
    std::unique_ptr<QWidget> guestHistory_;
    std::unique_ptr<QWidget> inHouseList_;
    std::unique_ptr<QWidget> dailyRevenue_;
    std::unique_ptr<QWidget> monthlyRevenue_;
    std::unique_ptr<QWidget> yearlyRevenue_;
    std::unique_ptr<QWidget> settlementReport_;
    std::unique_ptr<QWidget> roomGoods_;
    std::unique_ptr<QWidget> deskGoods_;
    std::unique_ptr<QWidget> breakables_;
    std::unique_ptr<QWidget> goodsOrder_;
    QSystemTrayIcon *tray_ = nullptr;
    CashPanel *cashPanel_ = nullptr;
    QPushButton *operatorCaption_ = nullptr;
    QPushButton *roleCaption_ = nullptr;
    QPushButton *dateCaption_ = nullptr;
    QPushButton *timeCaption_ = nullptr;
    QTimer *timer1_ = nullptr;
    QTimer *clockTimer_ = nullptr;
    QTimer *fiveSecondTimer_ = nullptr;
    DeskTimers *timers_ = nullptr;
    bool closeConfirmed_ = false;
};
