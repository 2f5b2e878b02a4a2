#pragma once

#include "frontdesk/corrections/settled_adjustments.h"
#include "frontdesk/goods/room_goods_picker.h"

#include <QWidget>
#include <array>
#include <vector>

class DbSession;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QStandardItemModel;
class RecordGridView;
class RecordRowsModel;
struct FrontDeskContext;

// The page " 已结算房间费用调整 " of TForm45: the settled room lines, the
// selected one adjusted by amount (房费, 电话费, 赔偿费) or by goods. Goods
// changes wait in the page until "    调    整   " commits them, so no
// other desk sees them and closing the form simply forgets them.
class SettledChargePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstLocateNumber = 10000;
    static inline const QString kNotFound = QStringLiteral("在已结算房间中查无此业务单号,请查证后重新输入!");
    // The waiting goods changes belong to one line.
    static inline const QString kDropGoodsQuestion =
        QStringLiteral("该房间的商品调整尚未提交,改选其他房间将放弃这些商品变动,是否继续?");

    SettledChargePage(DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);
    ~SettledChargePage() override;

    // The page's state each time the form is shown.
    void reset();
    // Closing the form drops the goods changes still waiting for the commit.
    void dropPendingGoods();
    // Lists the lines again (another page may have changed them), keeping
    // the line, its waiting goods and what was typed.
    void refresh();

    RecordGridView *grid() const { return grid_; }
    RecordRowsModel *rows() const { return rows_; }
    QSpinBox *locateNumber() const { return locate_; }
    QLineEdit *originalBox(SettledCharge which) const { return original_[size_t(which)]; }
    QDoubleSpinBox *amountBox(SettledCharge which) const { return amount_[size_t(which)]; }
    QLineEdit *reasonEdit() const { return reason_; }
    QLineEdit *goodsFeeBox() const { return goodsFee_; }        // "原房间商品费："
    QLineEdit *adjustedGoodsBox() const { return adjusted_; }   // "调整后费用："
    RecordGridView *goodsGrid() const { return goodsGrid_; }
    QStandardItemModel *goodsRows() const { return goodsRows_; }
    RoomGoodsPicker *cataloguePanel() const { return panel_; }
    const std::vector<GoodsChange> &pendingGoods() const { return pending_; }
    // The ID of the line adjusted; 0 when none is listed.
    qint64 selectedLine() const { return line_; }

    // "    查  询   ".
    void locate();
    // "    调    整   " of an amount group.
    void adjust(SettledCharge which);
    // "  增 加": the catalogue panel.
    void addGoods();
    // "  删 除": the goods line selected in the goods grid.
    void takeOutGoods();
    // "    调    整   " of the goods group.
    void commitGoods();

private:
    void relist(qint64 keepLine);
    void lineSelected();
    void showLine();
    void showGoods();
    void showAdjustedTotal();
    void goodsChosen(const GoodsChange &change);
    bool billRefusesGoods();

    DbSession &session_;
    FrontDeskContext &context_;
    RecordGridView *grid_;
    RecordRowsModel *rows_;
    QSpinBox *locate_;
    std::array<QLineEdit *, 3> original_{};
    std::array<QDoubleSpinBox *, 3> amount_{};
    QLineEdit *reason_;
    QLineEdit *goodsFee_;
    QLineEdit *adjusted_;
    RecordGridView *goodsGrid_;
    QStandardItemModel *goodsRows_;
    RoomGoodsPicker *panel_;
    std::vector<GoodsChange> pending_;
    qint64 line_ = 0;
    // Set while the page itself moves the selection (relisting, or going
    // back after the person kept the waiting changes).
    bool moving_ = false;
};
