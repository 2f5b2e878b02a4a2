#pragma once

#include "frontdesk/goods/goods_catalogues.h"

#include <QWidget>

class Clock;
class DbSession;
class MessageService;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class StatusCaptions;

// "商品数据设置" (kfspk) and "前台商品设置" (qtspk): one form over either
// goods catalogue, with its add group and its stock-in.
class GoodsCatalogueForm : public QWidget {
    Q_OBJECT
public:
    // The stock-in is stamped with the computer's clock and the operator of
    // the status captions.
    GoodsCatalogueForm(GoodsCatalogue catalogue, DbSession &session, MessageService &messages, const Clock &clock,
                       const StatusCaptions &captions, QWidget *parent = nullptr);

    GoodsCatalogue catalogue() const { return catalogue_; }

    // The buttons' steps.
    void addGoods();
    void stockIn();
    void deleteCurrentGoods();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Reads the catalogue again, keeping the row of this ID current where
    // it is listed, else the first.
    void reload(qint64 currentId = 0);
    qint64 currentId() const;

    GoodsCatalogue catalogue_;
    DbSession &session_;
    MessageService &messages_;
    const Clock &clock_;
    const StatusCaptions &captions_;
    QTableWidget *grid_;
    QLineEdit *name_;
    QDoubleSpinBox *price_;
    QComboBox *department_;
    QSpinBox *quantity_;
};
