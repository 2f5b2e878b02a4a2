#include "frontdesk/goods/room_goods_picker.h"

#include "common/db/table.h"
#include "common/message_service.h"
#include "common/ui/amount_box.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kName = QStringLiteral("商品名称");
const QString kDepartment = QStringLiteral("所属部门");
const QString kPrice = QStringLiteral("价格");
const QStringList kColumns = {kName, kDepartment, kPrice, QStringLiteral("数量")};

} // namespace

RoomGoodsPicker::RoomGoodsPicker(DbSession &session, MessageService &messages, QWidget *parent)
    : QGroupBox(QStringLiteral("房间商品列表"), parent),
      session_(session),
      messages_(messages),
      grid_(new RecordGridView(this)),
      rows_(new RecordRowsModel(kColumns, this)),
      quantity_(new QSpinBox(this)),
      unitPrice_(NewAmountBox(QStringLiteral("UnitPriceBox"), this))
{
    setObjectName(QStringLiteral("CataloguePanel"));
    grid_->setObjectName(QStringLiteral("CatalogueGrid"));
    grid_->verticalHeader()->setDefaultSectionSize(22);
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
    hide();

    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { chooseRow(index.row()); });
    connect(listButton, &QPushButton::clicked, this, &RoomGoodsPicker::addToList);
    connect(closeButton, &QPushButton::clicked, this, &RoomGoodsPicker::closePanel);
}

RoomGoodsPicker::~RoomGoodsPicker() = default;

bool RoomGoodsPicker::open()
{
    const bool loaded = ShowingErrors(messages_, [this] {
        Table catalogue(session_, QStringLiteral("kfspk"));
        catalogue.setColumns(kColumns);
        catalogue.setSort({{QStringLiteral("ID"), true}});
        catalogue.open();
        rows_->setRows(std::move(catalogue));
    });
    if (!loaded)
        return false;
    grid_->resizeColumnsToContents();
    if (rows_->rowCount() > 0)
        grid_->selectRow(0);
    show();
    return true;
}

void RoomGoodsPicker::chooseRow(int row)
{
    if (row < 0 || row >= rows_->rowCount())
        return;
    const QString price = rows_->index(row, int(kColumns.indexOf(kPrice))).data().toString();
    ShowAmount(unitPrice_, Amount::parse(price).value_or(Amount()));
}

void RoomGoodsPicker::addToList()
{
    if (quantity_->value() < 1) {
        messages_.information(kGoodsQuantityBelowOne);
        return;
    }
    const int row = grid_->currentIndex().row();
    if (row < 0 || row >= rows_->rowCount())
        return;
    const auto cell = [&](const QString &column) {
        return rows_->index(row, int(kColumns.indexOf(column))).data().toString();
    };
    GoodsChange change;
    change.kind = GoodsChange::Kind::Add;
    change.name = cell(kName);
    change.department = cell(kDepartment);
    change.unitPrice = AmountIn(unitPrice_);
    change.quantity = quantity_->value();
    emit goodsChosen(change);
}

void RoomGoodsPicker::closePanel()
{
    hide();
    ShowAmount(unitPrice_, Amount::fromInt(1));
}
