#pragma once

#include "frontdesk/cards/card_encoder.h"
#include "frontdesk/checkin/check_in_draft.h"
#include "frontdesk/inhouse/in_house_orders.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

struct FrontDeskContext;
class DbSession;
class QPushButton;
class QStandardItemModel;
class RoomPicker;
class TileGrid;

// "加房登记": further clean rooms under an order already in the house, for
// its guest and payment way. The rooms picked are held for this form
// (开房中) until they are moved out, added or the form closes.
class TForm13 : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("加房登记");
    static inline const QString kQuestion = QStringLiteral("确定客人入住?");

    explicit TForm13(FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm13() override;

    // Asked at each show: the order current on the main window's in-house tab.
    void setCurrentOrder(std::function<qint64()> currentOrder) { currentOrder_ = std::move(currentOrder); }
    // Run whenever the room states may have changed, so the board shows them.
    void setBoardReload(std::function<void()> reload) { boardReload_ = std::move(reload); }
    // The card encoder; the program's own unless a test gives one.
    void setCardMachine(TRWMachine *machine) { cardMachine_.use(machine); }
    // Where printed sheets go without a printer (tests).
    void setPdfFolder(const QString &folder) { pdfFolder_ = folder; }

    // The holder its rooms are recorded under.
    QString holder() const;
    // The order chosen on the list; nothing when the list is empty.
    std::optional<InHouseOrder> selectedOrder() const;
    const CheckInWorkList &workList() const;

    // The buttons' steps.
    void moveIn();
    void moveOut();
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    DbSession *server();
    void listOrders(qint64 current);
    QString moveInRefusal();
    void afterCommit(const InHouseOrder &order, const std::vector<CheckInRoom> &rooms, int roomsBefore);
    void issueCards(DbSession &session, qint64 order, const std::vector<CheckInRoom> &rooms);
    void reprint(DbSession &session, const InHouseOrder &order, int roomsBefore);
    void reloadBoard();

    FrontDeskContext &context_;
    std::function<qint64()> currentOrder_;
    std::function<void()> boardReload_;
    FormCardMachine cardMachine_;
    QString pdfFolder_;

    std::vector<InHouseOrder> orders_;
    TileGrid *orderTiles_ = nullptr;
    QStandardItemModel *orderModel_ = nullptr;
    RoomPicker *picker_ = nullptr;
    QPushButton *confirm_ = nullptr;
};
