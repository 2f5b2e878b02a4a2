#pragma once

#include "frontdesk/checkout/check_out.h"
#include "frontdesk/goods/stay_lines.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct FrontDeskContext;
class DbSession;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class TForm10;
class TForm9;
class TileGrid;

// "退房登记": the in-house rooms of one order collected into a work list,
// their charges shown against the prepayment, then settled together. The
// work list is the form's own: another desk's check-out never touches it.
class TForm6 : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("退房登记");
    // The order field before an order is loaded.
    static constexpr int kNoOrder = 10000;

    explicit TForm6(FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm6() override;

    // Asked at each show: the occupied room current on the main window's board.
    void setBoardSelection(std::function<QString()> currentOccupiedRoom)
    {
        boardSelection_ = std::move(currentOccupiedRoom);
    }
    // Run after a check-out, so the board shows the rooms' new states.
    void setBoardReload(std::function<void()> reload) { boardReload_ = std::move(reload); }
    // Where printed bills go without a printer (tests).
    void setPdfFolder(const QString &folder) { pdfFolder_ = folder; }

    // The buttons' steps.
    void pickOrder();
    void showOrderList();
    void addCurrentRoom();
    void removeCurrentRoom();
    void openGoodsForm();
    void openDamageForm();
    void confirm();

    bool orderLoaded() const { return loaded_; }
    qint64 pickedOrder() const { return pickedOrder_; }
    const std::vector<CheckOutRoom> &workList() const { return workList_; }
    // The sub-forms, once opened.
    TForm9 *goodsForm() const { return goodsForm_.get(); }
    TForm10 *damageForm() const { return damageForm_.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct BalanceLabels {
        QLabel *inHouse = nullptr;
        QLabel *listed = nullptr;
        QLabel *prepayment = nullptr;
        QLabel *due = nullptr;
    };

    DbSession *server();
    QWidget *buildOrderBar();
    QGroupBox *buildRoomPanel();
    QGroupBox *buildCashPanel();
    QGroupBox *buildSignedPanel();
    void buildOrderList();
    BalanceLabels addBalanceRows(QWidget *panel, class QGridLayout *grid, int firstRow, const QString &prefix);

    void resetPanels();
    // Loads the order's rooms with `room` current (the first when empty).
    // False, after the message, when the order is not in house.
    bool loadOrder(qint64 order, const QString &room);
    void unload();
    void showOrderRooms(const QString &currentRoom);
    void showWorkList();
    void showBalance();
    // The message line and the two boxes, after a room was added or removed.
    void showBalanceMessage();
    Amount totalDue() const;
    const InHouseStay *currentStay() const;
    // The charge, goods and damage of the current stay, recomputed.
    void recomputeCurrentRoom();
    void showCharge();
    void quantityTyped();
    void editWarning();
    // The current stay for the goods or damage form; nothing, after saying
    // why, without a loaded order.
    std::optional<StayKey> subFormStay();
    void openSubForm(QWidget *form);
    QString boardOrderRoom(qint64 *order);
    void afterCommit(const CheckOutInput &input, const CheckOutResult &result);
    // The order as the settlement read it, which differs from what was shown.
    void showFiguresRead(const CheckOutResult &result);
    // The listed row of `stay`, if any, takes the total its goods or damage
    // form closed with; the balance follows.
    void relistSubFormTotal(const StayKey &stay, const std::function<void(CheckOutRoom &)> &take);
    void reloadBoard();

    FrontDeskContext &context_;
    std::function<QString()> boardSelection_;
    std::function<void()> boardReload_;
    QString pdfFolder_;

    bool loaded_ = false;
    qint64 pickedOrder_ = 0;
    BillingRules rules_;
    std::vector<InHouseStay> stays_;
    std::vector<CheckOutRoom> workList_;
    Amount prepayment_;       // P, as shown
    Amount quantity_;         // of the current room, exact as proposed or typed
    Amount charge_;
    bool chargeTyped_ = false;   // a person changed the quantity or charge shown
    Amount goodsTotal_;
    qint64 damageTotal_ = 0;
    int settingFields_ = 0;   // > 0 while the form itself writes its fields

    QSpinBox *orderSpin_ = nullptr;
    QPushButton *chooseOrder_ = nullptr;
    QGroupBox *orderList_ = nullptr;
    TileGrid *orderTiles_ = nullptr;
    QStandardItemModel *orderModel_ = nullptr;
    std::vector<qint64> listedOrders_;

    TileGrid *roomTiles_ = nullptr;
    QStandardItemModel *roomModel_ = nullptr;
    TileGrid *workTiles_ = nullptr;
    QStandardItemModel *workModel_ = nullptr;

    QGroupBox *roomPanel_ = nullptr;
    QLabel *currentRoom_ = nullptr;
    QLabel *currentPrice_ = nullptr;
    QDoubleSpinBox *quantityBox_ = nullptr;
    QLabel *unit_ = nullptr;
    QDoubleSpinBox *chargeBox_ = nullptr;
    QLabel *goodsLabel_ = nullptr;
    QLabel *damageLabel_ = nullptr;
    QDoubleSpinBox *phoneBox_ = nullptr;
    QLineEdit *remark_ = nullptr;

    QGroupBox *cashPanel_ = nullptr;
    QLabel *cashHeading_ = nullptr;
    BalanceLabels cashLabels_;
    QLabel *messageLine_ = nullptr;
    QCheckBox *onAccount_ = nullptr;
    QCheckBox *badDebt_ = nullptr;
    QGroupBox *signedPanel_ = nullptr;
    QLabel *signingUnit_ = nullptr;
    BalanceLabels signedLabels_;

    QComboBox *inspector_ = nullptr;
    QPushButton *confirm_ = nullptr;

    // No parent: a window this form owned would be disabled with it.
    std::unique_ptr<TForm9> goodsForm_;
    std::unique_ptr<TForm10> damageForm_;
};
