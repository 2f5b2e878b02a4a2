#pragma once

#include "frontdesk/goods/goods_catalogues.h"

#include <QWidget>
#include <functional>
#include <vector>

class Clock;
class DbSession;
class MessageService;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class StatusCaptions;

// "前台商品销售登记": sells an item of the front-desk goods list for cash.
// The form stays open with its entries after a sale, ready for the next.
class TForm71 : public QWidget {
    Q_OBJECT
public:
    // The sale row is stamped with the computer's clock, the ledger row
    // with the status captions.
    TForm71(DbSession &session, MessageService &messages, const Clock &clock, const StatusCaptions &captions,
            QWidget *parent = nullptr);

    // Runs after each committed sale, so the opener can show the new cash
    // balance.

    // " 确定登记".
    void confirmSale();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // An empty sale over the goods as they are now.
    void startOver();
    void reload();
    void takePriceOf(int index);
    void showTotal();

    DbSession &session_;
    MessageService &messages_;
    const Clock &clock_;
    const StatusCaptions &captions_;
    std::vector<GoodsItem> goods_;   // the drop-down's rows, in its order
    QComboBox *goodsBox_;
    QDoubleSpinBox *price_;
    QSpinBox *quantity_;
    QLineEdit *note_;
    QLabel *total_;
};
