/*
 * Lists the room goods catalogue above the goods lines of one stay, and adds or removes lines at
 * the cursor. Each step writes through the stay-line operations and then refills both grids from
 * the database, so stock, lines and total are never adjusted by hand on screen. Cursors survive
 * the refill as record IDs. The stay must be set before the form is shown, because showEvent does
 * the first listing. On closing, the total last shown goes to the handler.
 */
#include "frontdesk/goods/room_goods_form.h"

#include "common/message_service.h"
#include "common/ui/amount_box.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "frontdesk/goods/goods_catalogues.h"
#include "frontdesk/goods/goods_grids.h"

#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

namespace {
const QString kTotalCaption = QStringLiteral("该房间商品消费总计：    ");
constexpr int kPriceColumn = 1;
} // namespace

TForm9::TForm9(DbSession &session, MessageService &messages, QWidget *parent)
    : QWidget(parent, Qt::Window), session_(session), messages_(messages)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("房间消费商品登记查看"));

    catalogue_ = NewLineGrid(QStringLiteral("CatalogueGrid"),
                             {QStringLiteral("商品名称"), QStringLiteral("价格"), QStringLiteral("数量"),
                              QStringLiteral("所属部门")},
                             this);
    lines_ = NewLineGrid(QStringLiteral("LinesGrid"),
                         {QStringLiteral("房间号"), QStringLiteral("消费商品名称"), QStringLiteral("单价"),
                          QStringLiteral("数量"), QStringLiteral("合计"), QStringLiteral("所属部门")},
                         this);

    quantity_ = new QSpinBox(this);
    quantity_->setObjectName(QStringLiteral("QuantitySpin"));
    // Below 1 is refused with the form's message, not by the box.
    quantity_->setRange(-9999, 9999);
    quantity_->setValue(1);
    unitPrice_ = NewAmountBox(QStringLiteral("UnitPriceBox"), this);
    auto *add = NamedButton(QStringLiteral("加入消费商品列表"), QStringLiteral("AddButton"), this);

    auto *remove = NamedButton(QStringLiteral("   删  除"), QStringLiteral("DeleteButton"), this);
    auto *confirm = NamedButton(QStringLiteral("  确    定"), QStringLiteral("ConfirmButton"), this);
    totalLabel_ = new QLabel(this);
    totalLabel_->setObjectName(QStringLiteral("TotalLabel"));
    LayOutLineForm(this, {QStringLiteral("房间商品列表"), catalogue_, quantity_, QStringLiteral("商品单价:"), unitPrice_,
                          QString(), add, QStringLiteral("消费商品列表"), lines_, totalLabel_, remove, confirm});
    resize(640, 560);

    // Picking a row overwrites the unit price box, so a differing price is typed after the goods
    // are chosen.
    OnRowChosen(catalogue_, this, [this](int row) { takePriceOf(row); });
    connect(add, &QPushButton::clicked, this, &TForm9::addLine);
    connect(remove, &QPushButton::clicked, this, &TForm9::removeCurrentLine);
    connect(confirm, &QPushButton::clicked, this, &QWidget::close);
}

void TForm9::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what was typed.
    if (event->spontaneous())
        return;
    quantity_->setValue(1);
    ShowAmount(unitPrice_, Amount());
    // Emptied first, so a failed read never hands the last stay's total back.
    lines_->setRowCount(0);
    showTotal(Amount());
    ShowingErrors(messages_, [this] {
        reloadCatalogue(0);
        // reloadCatalogue blocks the grid's signals, so the first row's price does not reach the
        // box through OnRowChosen and is fetched here.
        takePriceOf(catalogue_->currentRow());
        reloadLines(0);
    });
}

void TForm9::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Runs on every close, whether by the confirm button, the window frame or the form that opened
    // this one; TForm50 stays disabled until it does.
    if (totalHandler_)
        totalHandler_(total_);
}

void TForm9::takePriceOf(int catalogueRow)
{
    // Takes the price from the cell's stored units rather than its text. Without a row or price
    // cell the box keeps its value, which covers the -1 of an empty catalogue.
    if (QTableWidgetItem *price = catalogueRow >= 0 ? catalogue_->item(catalogueRow, kPriceColumn) : nullptr)
        ShowAmount(unitPrice_, Amount::fromUnits(price->data(Qt::UserRole).toLongLong()));
}

void TForm9::reloadCatalogue(qint64 currentId)
{
    const std::vector<GoodsItem> goods = ListGoods(session_, GoodsCatalogue::Room, true);
    // Relisting chooses nothing: a price typed for the next line stays.
    const QSignalBlocker quiet(catalogue_);
    // Going through 0 drops the old cells and with them the cursor, so callers work out
    // `currentId` before the call and MakeCurrent sets it again at the end.
    catalogue_->setRowCount(0);
    catalogue_->setRowCount(int(goods.size()));
    for (int row = 0; row < int(goods.size()); ++row) {
        const GoodsItem &item = goods[size_t(row)];
        SetKeyCell(catalogue_, row, item.name, item.id);
        QTableWidgetItem *price = NumberCell(item.price.toGeneralText());
        // The exact price, for the unit price box.
        price->setData(Qt::UserRole, qlonglong(item.price.units()));
        catalogue_->setItem(row, kPriceColumn, price);
        catalogue_->setItem(row, 2, NumberCell(QString::number(item.stock)));
        catalogue_->setItem(row, 3, TextCell(item.department));
    }
    MakeCurrent(catalogue_, currentId);
}

void TForm9::reloadLines(qint64 currentId)
{
    const std::vector<GoodsLine> lines = GoodsLinesOf(session_, stay_);
    lines_->setRowCount(0);
    lines_->setRowCount(int(lines.size()));
    // Summed from the stored line totals, not from price times quantity, so the label agrees with
    // the amounts listed.
    Amount total;
    for (int row = 0; row < int(lines.size()); ++row) {
        const GoodsLine &line = lines[size_t(row)];
        SetKeyCell(lines_, row, line.room, line.id);
        lines_->setItem(row, 1, TextCell(line.goodsName));
        lines_->setItem(row, 2, NumberCell(line.unitPrice.toGeneralText()));
        lines_->setItem(row, 3, NumberCell(QString::number(line.quantity)));
        lines_->setItem(row, 4, NumberCell(line.total.toGeneralText()));
        lines_->setItem(row, 5, TextCell(line.department));
        total += line.total;
    }
    MakeCurrent(lines_, currentId);
    showTotal(total);
}

void TForm9::showTotal(Amount total)
{
    // Kept together with the label, so closeEvent hands over the same total a person last saw.
    total_ = total;
    totalLabel_->setText(kTotalCaption + total.toGeneralText() + QStringLiteral("元"));
}

void TForm9::addLine()
{
    const CommitEnd end = CommittingStep(messages_, {}, [this] {
        // With goods listed but no cursor, the first row is taken. The price still comes from the
        // box, whichever row that is.
        const int row = CurrentOrFirstRow(catalogue_);
        if (row < 0)
            return;
        const qint64 goodsId = RowId(catalogue_, row);
        if (const std::optional<QString> refused =
                AddGoodsLine(session_, stay_, goodsId, AmountIn(unitPrice_), quantity_->value())) {
            messages_.information(*refused);
            // Refused for the stay or the goods gone: show what is there now.
            if (*refused == StayLineMessages::kGoodsQuantity)
                return;
        }
        reloadCatalogue(goodsId);
        // AddGoodsLine does not return the new line's ID. The lines are therefore listed with the
        // cursor on the first row, and the highest ID is then looked up in the grid.
        reloadLines(0);
        MakeNewestCurrent(lines_);
    });
    showLinesAfter(end);
}

void TForm9::removeCurrentLine()
{
    const CommitEnd end = CommittingStep(messages_, {}, [this] {
        const int row = CurrentOrFirstRow(lines_);
        if (row < 0)
            return;
        RemoveGoodsLine(session_, RowId(lines_, row));
        // Worked out from the grid as it was before the removal: the deleted row is still listed
        // here, and its neighbours can only be found until reloadLines refills the grid.
        const qint64 next = IdAfterDeleting(lines_, row);
        // Keeps the catalogue's cursor on the same goods; with no cursor RowId gives 0, and the
        // first row becomes current.
        reloadCatalogue(RowId(catalogue_, catalogue_->currentRow()));
        reloadLines(next);
    });
    showLinesAfter(end);
}

void TForm9::showLinesAfter(CommitEnd end)
{
    // Maybe saved: the stock, lines and total as the server holds them, to
    // be checked before the step is done again.
    if (end == CommitEnd::OutcomeUnknown)
        ShowingErrors(messages_, [this] {
            // Both IDs are read before each grid is emptied, so the cursors return to the same
            // records where these still exist and go to the first row otherwise. The quantity and
            // price boxes are left as typed.
            reloadCatalogue(RowId(catalogue_, catalogue_->currentRow()));
            reloadLines(RowId(lines_, lines_->currentRow()));
        });
}
