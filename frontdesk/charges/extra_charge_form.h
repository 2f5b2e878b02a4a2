#pragma once

#include "frontdesk/charges/extra_charges.h"

#include <QWidget>
#include <optional>
#include <vector>

class DbSession;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class RecordGridView;
class RecordRowsModel;
class RoomGoodsPicker;
struct FrontDeskContext;

// "房间费用追加": a charge found after check-out added to one settled room
// line of the order looked up. Goods chosen in the panel wait in the form
// until the confirm writes them; closing the form drops them.
class TForm48 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstOrderNumber = 10000;

    TForm48(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);
    ~TForm48() override;

    RecordGridView *grid() const { return grid_; }
    RecordRowsModel *rows() const { return rows_; }
    QSpinBox *orderNumber() const { return order_; }
    QComboBox *typeBox() const { return type_; }
    QDoubleSpinBox *amountBox() const { return amount_; }
    QLineEdit *remarkEdit() const { return remark_; }
    RoomGoodsPicker *goodsPanel() const { return picker_; }
    // "追加客人消费商品列表": the current line's stored goods, then the
    // waiting ones; shown with the panel.
    QGroupBox *goodsList() const { return goodsBox_; }
    RecordGridView *goodsGrid() const { return goodsGrid_; }
    QStandardItemModel *goodsRows() const { return goodsRows_; }
    QPushButton *confirmButton() const { return confirm_; }
    const std::vector<GoodsChange> &waitingGoods() const { return waiting_; }
    // The order found by "确定"; none before one is.
    std::optional<qint64> foundOrder() const { return found_; }
    // The tfzk ID of the grid's current line; 0 when none.
    qint64 currentLine() const;

    // "    确    定   &S".
    void locate();
    // The type box's text changed to `text`.
    void typeChanged(const QString &text);
    // "  确定追加    &Y".
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relist(std::optional<qint64> order);
    QString cell(const QString &column) const;
    void goodsChosen(const GoodsChange &change);
    void showWaitingGoods();
    void dropWaitingGoods();

    DbSession &session_;
    FrontDeskContext &context_;
    RecordGridView *grid_;
    RecordRowsModel *rows_;
    QSpinBox *order_;
    QComboBox *type_;
    QDoubleSpinBox *amount_;
    QLineEdit *remark_;
    RoomGoodsPicker *picker_;
    QGroupBox *goodsBox_ = nullptr;
    RecordGridView *goodsGrid_;
    QStandardItemModel *goodsRows_;
    QPushButton *confirm_;
    std::vector<GoodsChange> waiting_;
    std::optional<qint64> found_;
    // The type the form was last set for: a text that did not change the
    // type does nothing.
    ExtraChargeType applied_ = ExtraChargeType::RoomFee;
};
