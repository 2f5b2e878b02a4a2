#pragma once

#include "frontdesk/inhouse/prepayment_top_up.h"

#include <QWidget>
#include <functional>
#include <vector>

struct FrontDeskContext;
class DbSession;
class DetailPanel;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class TileGrid;

// "客人续费": raises the prepayment of one in-house order paid in advance,
// then offers a new check-in sheet.
class TForm14 : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("客人续费");
    static inline const QString kOrderListCaption = QStringLiteral("          在住客人列表    请选择续费客人");

    explicit TForm14(FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm14() override;

    // Asked at each show: the order current in the main window's in-house
    // list (0 when none), selected here if it is listed.
    void setCurrentOrder(std::function<qint64()> currentOrder) { currentOrder_ = std::move(currentOrder); }
    // Run when the form closes, so the main window shows the new prepayment.
    void setBoardReload(std::function<void()> reload) { boardReload_ = std::move(reload); }
    // Where printed sheets go without a printer (tests).
    void setPdfFolder(const QString &folder) { pdfFolder_ = folder; }

    // The order of the current tile, 0 when the list is empty.
    qint64 selectedOrder() const;
    const std::vector<TopUpOrderDetails> &listedOrders() const { return orders_; }

    void confirm();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    DbSession *server();
    void listOrders();
    void reprint(DbSession &session, qint64 order);

    FrontDeskContext &context_;
    std::function<qint64()> currentOrder_;
    std::function<void()> boardReload_;
    QString pdfFolder_;
    std::vector<TopUpOrderDetails> orders_;

    TileGrid *tiles_ = nullptr;
    QStandardItemModel *model_ = nullptr;
    DetailPanel *details_ = nullptr;
    QDoubleSpinBox *amount_ = nullptr;
    QLineEdit *remark_ = nullptr;
    QPushButton *confirm_ = nullptr;
    QPushButton *cancel_ = nullptr;
};
