/*
 * Lists the room goods catalogue in a grid with a quantity and an editable unit price, and hands
 * the user's choice on as a GoodsChange of kind Add. open() fills the grid from the database and
 * shows the panel, chooseRow() copies the chosen row's price into the price box, and addToList()
 * checks the entry and emits goodsChosen. Nothing is written to the database here: a receiver of
 * the signal decides what becomes of the choice. The panel starts hidden and stays open after an
 * add, so several goods can be chosen in turn.
 */
#include "frontdesk/goods/room_goods_picker.h"

#include "common/message_service.h"
#include "common/ui/amount_box.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "frontdesk/goods/goods_catalogues.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

const QStringList kColumns = {QStringLiteral("商品名称"), QStringLiteral("所属部门"), QStringLiteral("价格"),
                               QStringLiteral("数量")};
constexpr int kNameColumn = 0;
constexpr int kDepartmentColumn = 1;
constexpr int kPriceColumn = 2;

// The model takes ownership of the item once appendRow() receives it.
QStandardItem *cell(const QString &text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setTextAlignment(alignment);
    return item;
}

} // namespace

RoomGoodsPicker::RoomGoodsPicker(DbSession &session, MessageService &messages, QWidget *parent)
    : QGroupBox(QStringLiteral("房间商品列表"), parent),
      session_(session),
      messages_(messages),
      grid_(new RecordGridView(this)),
      rows_(new QStandardItemModel(0, int(kColumns.size()), this)),
      quantity_(new QSpinBox(this)),
      unitPrice_(NewAmountBox(QStringLiteral("UnitPriceBox"), this))
{
    setObjectName(QStringLiteral("CataloguePanel"));
    grid_->setObjectName(QStringLiteral("CatalogueGrid"));
    grid_->verticalHeader()->setDefaultSectionSize(22);
    rows_->setHorizontalHeaderLabels(kColumns);
    grid_->setModel(rows_);
    quantity_->setObjectName(QStringLiteral("QuantityBox"));
    // Below 1 can be typed, and is refused with its message.
    quantity_->setRange(-99999, 99999);
    quantity_->setValue(1);
    ShowAmount(unitPrice_, Amount::fromInt(1));
    QPushButton *listButton = NamedButton(QStringLiteral("加入列表"), QStringLiteral("AddToListButton"), this);
    QPushButton *closeButton = NamedButton(QStringLiteral("关 闭"), QStringLiteral("CloseCatalogueButton"), this);
    auto *entry = new QGridLayout;
    entry->addWidget(new QLabel(QStringLiteral("数  量:"), this), 0, 0);
    entry->addWidget(quantity_, 0, 1);
    entry->addWidget(new QLabel(QStringLiteral("商品单价:"), this), 1, 0);
    entry->addWidget(unitPrice_, 1, 1);
    entry->addWidget(new QLabel(QStringLiteral("元"), this), 1, 2);
    entry->addWidget(listButton, 2, 0);
    entry->addWidget(closeButton, 2, 1, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(entry);
    // A child hidden explicitly stays hidden when its parent is shown, so the panel appears only
    // through open().
    hide();

    // A click on the row that is already current raises no currentRowChanged, so this connection
    // is what brings back the catalogue price after the box was edited.
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { chooseRow(index.row()); });
    // The selection model belongs to the model set above, so this must come after setModel().
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { chooseRow(current.row()); });
    connect(listButton, &QPushButton::clicked, this, &RoomGoodsPicker::addToList);
    connect(closeButton, &QPushButton::clicked, this, &RoomGoodsPicker::closePanel);
}

RoomGoodsPicker::~RoomGoodsPicker() = default;

bool RoomGoodsPicker::open()
{
    // Read into a local list first: a failed read returns before the grid is touched.
    std::vector<GoodsItem> goods;
    if (!ShowingErrors(messages_, [&] { goods = ListGoods(session_, GoodsCatalogue::Room); }))
        return false;
    rows_->removeRows(0, rows_->rowCount());
    for (const GoodsItem &g : goods) {
        QStandardItem *price = cell(g.price.toGeneralText(), Qt::AlignRight | Qt::AlignVCenter);
        // The exact price, for the unit price box.
        price->setData(qlonglong(g.price.units()), Qt::UserRole);
        rows_->appendRow({cell(g.name), cell(g.department), price, cell(QString::number(g.stock))});
    }
    grid_->resizeColumnsToContents();
    // The price shown is the price of the row shown as chosen, so a line is
    // never added at another article's price (or the placeholder 1).
    if (rows_->rowCount() > 0) {
        grid_->selectRow(0);
        chooseRow(0);
    }
    show();
    return true;
}

void RoomGoodsPicker::chooseRow(int row)
{
    // Emptying the grid in open() can leave no current row, which arrives here as -1 and leaves
    // the price alone.
    if (row < 0 || row >= rows_->rowCount())
        return;
    ShowAmount(unitPrice_, Amount::fromUnits(rows_->item(row, kPriceColumn)->data(Qt::UserRole).toLongLong()));
}

void RoomGoodsPicker::addToList()
{
    // The row is -1 when nothing is current; it is tested only after the entry, so a bad quantity
    // gets its message even with an empty catalogue.
    const int row = grid_->currentIndex().row();
    GoodsChange change;
    change.kind = GoodsChange::Kind::Add;
    change.unitPrice = AmountIn(unitPrice_);
    change.quantity = quantity_->value();
    if (const std::optional<QString> refused = RefuseGoodsChange(change)) {
        messages_.information(*refused);
        return;
    }
    if (row < 0 || row >= rows_->rowCount())
        return;
    change.name = rows_->item(row, kNameColumn)->text();
    change.department = rows_->item(row, kDepartmentColumn)->text();
    emit goodsChosen(change);
}

// Puts the price back to the placeholder 1 but keeps the quantity, which open() does not reset
// either.
void RoomGoodsPicker::closePanel()
{
    hide();
    ShowAmount(unitPrice_, Amount::fromInt(1));
}
