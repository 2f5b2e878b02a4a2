#pragma once

#include "frontdesk/inhouse/guest_edit.h"
#include "frontdesk/inhouse/in_house_orders.h"

#include <QWidget>
#include <functional>
#include <vector>

struct FrontDeskContext;
class DbSession;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class TileGrid;

// "在住客人基本资料修改": corrects the guest data of an in-house order in its
// room rows, its check-in history and the order row.
class TForm65 : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("在住客人基本资料修改");

    explicit TForm65(FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm65() override;

    // Asked at each show: the order current in the main window (0 when
    // none), selected here if it is listed.
    void setCurrentOrder(std::function<qint64()> currentOrder) { currentOrder_ = std::move(currentOrder); }
    // The main window's current in-house room of an order (may be empty):
    // the room whose remark is shown and written.
    void setCurrentRoom(std::function<QString(qint64)> currentRoom) { currentRoom_ = std::move(currentRoom); }
    // Run when a tile selects another order, so the main window follows.
    void setOrderSelection(std::function<void(qint64)> select) { orderSelection_ = std::move(select); }
    // Run after a confirmed edit and when the form closes.
    void setBoardReload(std::function<void()> reload) { boardReload_ = std::move(reload); }

    // The order of the current tile, 0 when the list is empty.
    qint64 selectedOrder() const;
    // The room the remark was loaded from (empty when the order has none).
    QString remarkRoom() const { return remarkRoom_; }

    void confirm();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    DbSession *server();
    void listOrders(qint64 wanted);
    void onCurrentRowChanged(int row);
    void load(bool defaults);
    InHouseGuest typed() const;

    FrontDeskContext &context_;
    std::function<qint64()> currentOrder_;
    std::function<QString(qint64)> currentRoom_;
    std::function<void(qint64)> orderSelection_;
    std::function<void()> boardReload_;
    std::vector<InHouseOrder> orders_;
    bool listing_ = false;
    // What the fields hold: typed edits stay until another order is chosen.
    qint64 loadedOrder_ = 0;
    QString remarkRoom_;

    TileGrid *tiles_ = nullptr;
    QStandardItemModel *model_ = nullptr;
    QLineEdit *name_ = nullptr;
    QComboBox *origin_ = nullptr;
    QComboBox *kind_ = nullptr;
    QRadioButton *male_ = nullptr;
    QRadioButton *female_ = nullptr;
    QLineEdit *idType_ = nullptr;
    QLineEdit *idNumber_ = nullptr;
    QLineEdit *address_ = nullptr;
    QLineEdit *remark_ = nullptr;
    QPushButton *confirm_ = nullptr;
    QPushButton *cancel_ = nullptr;
};
