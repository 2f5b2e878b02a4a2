#pragma once

#include "frontdesk/goods/goods_change.h"

#include <QGroupBox>

class DbSession;
class MessageService;
class QDoubleSpinBox;
class QSpinBox;
class QStandardItemModel;
class RecordGridView;

// The panel "房间商品列表": the room goods catalogue (kfspk), a quantity of
// 1 or more and a unit price taken from the clicked row and editable.
// "加入列表" hands the choice on as an Add; the form keeps it.
class RoomGoodsPicker : public QGroupBox {
    Q_OBJECT
public:
    RoomGoodsPicker(DbSession &session, MessageService &messages, QWidget *parent = nullptr);
    ~RoomGoodsPicker() override;

    RecordGridView *catalogueGrid() const { return grid_; }
    QStandardItemModel *catalogueRows() const { return rows_; }
    QSpinBox *quantityBox() const { return quantity_; }
    QDoubleSpinBox *unitPriceBox() const { return unitPrice_; }

    // Reads the catalogue afresh, selects its first row and shows the
    // panel; false (the error shown, the panel as it was) when it cannot.
    bool open();
    // A click on a catalogue row.
    void chooseRow(int row);
    // "加入列表".
    void addToList();
    // "关 闭".
    void closePanel();

signals:
    void goodsChosen(const GoodsChange &change);

private:
    DbSession &session_;
    MessageService &messages_;
    RecordGridView *grid_;
    QStandardItemModel *rows_;
    QSpinBox *quantity_;
    QDoubleSpinBox *unitPrice_;
};
