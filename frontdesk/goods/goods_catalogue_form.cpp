/*
 * Maintains one of two goods catalogues, the rooms' or the front desk's, chosen once at
 * construction and passed to every catalogue call. The operator can add goods, book a quantity
 * into stock for the current row, or delete that row. Each action hands the typed values to a
 * catalogue function, which returns either nothing or the text of a refusal; after success the
 * list is read again and a fitting row made current. The grid rows carry the record IDs, so the
 * actions depend on the row that is current and not on its text. Stock-in also takes the time from
 * the clock and the operator from the status captions.
 */
#include "frontdesk/goods/goods_catalogue_form.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/text/text_formats.h"
#include "common/ui/amount_box.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/goods/goods_grids.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// Same order as the header labels set in the constructor.
enum GridColumn { kName, kPrice, kStock, kDepartment };

// Bounds a single entry in either direction, not the stock that results from it.
constexpr int kLargestQuantity = 999999;

} // namespace

GoodsCatalogueForm::GoodsCatalogueForm(GoodsCatalogue catalogue, DbSession &session, MessageService &messages,
                                       const Clock &clock, const StatusCaptions &captions, QWidget *parent)
    : QWidget(parent, Qt::Window), catalogue_(catalogue), session_(session), messages_(messages), clock_(clock),
      captions_(captions)
{
    // Decides the captions, the object name and what Enter does in the name field; the layout and
    // the three actions are the same for both catalogues.
    const bool room = catalogue == GoodsCatalogue::Room;
    setObjectName(room ? QStringLiteral("RoomGoodsForm") : QStringLiteral("DeskGoodsForm"));
    setWindowTitle(room ? QStringLiteral("商品数据设置") : QStringLiteral("前台商品设置"));

    grid_ = new QTableWidget(0, 4, this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("商品名称"), QStringLiteral("价格"), QStringLiteral("数量"), QStringLiteral("所属部门")});
    SetUpRecordGrid(grid_);
    FittedColumns::install(grid_);
    grid_->setMinimumSize(520, 260);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("GoodsNameEdit"));
    price_ = NewAmountBox(QStringLiteral("PriceBox"), this);
    department_ = new QComboBox(this);
    department_->setObjectName(QStringLiteral("DepartmentBox"));
    // The list is filled first, since setCurrentText on a box that cannot be edited selects only
    // an entry that is already there.
    department_->addItems(CatalogueDepartments(catalogue));
    department_->setCurrentText(CatalogueDepartment(catalogue));
    // Each catalogue holds its own department's goods only.
    department_->setEnabled(false);
    auto *add = NamedButton(QStringLiteral("   添  加  &A"), QStringLiteral("AddButton"), this);

    auto *addGroup =
        new QGroupBox(room ? QStringLiteral(" 增 加 商 品 ") : QStringLiteral(" 增 加 前 台 商 品 "), this);
    addGroup->setObjectName(QStringLiteral("AddGroup"));
    auto *addFields = new QGridLayout(addGroup);
    addFields->addWidget(new QLabel(QStringLiteral("商品名称：  "), addGroup), 0, 0);
    addFields->addWidget(name_, 0, 1, 1, 2);
    addFields->addWidget(new QLabel(QStringLiteral("价  格：  "), addGroup), 1, 0);
    addFields->addWidget(price_, 1, 1);
    addFields->addWidget(new QLabel(QStringLiteral("元   "), addGroup), 1, 2);
    addFields->addWidget(new QLabel(QStringLiteral("所属部门："), addGroup), 2, 0);
    addFields->addWidget(department_, 2, 1, 1, 2);
    addFields->addWidget(add, 3, 1, 1, 2, Qt::AlignRight);

    quantity_ = new QSpinBox(this);
    quantity_->setObjectName(QStringLiteral("QuantitySpin"));
    // A negative quantity takes goods out of stock.
    quantity_->setRange(-kLargestQuantity, kLargestQuantity);
    quantity_->setAlignment(Qt::AlignRight);
    auto *stockIn = NamedButton(QStringLiteral("  入  库  &E"), QStringLiteral("StockInButton"), this);

    auto *stockGroup = new QGroupBox(QStringLiteral(" 商 品 入 库 "), this);
    stockGroup->setObjectName(QStringLiteral("StockInGroup"));
    auto *stockFields = new QGridLayout(stockGroup);
    stockFields->addWidget(new QLabel(QStringLiteral("数量：        "), stockGroup), 0, 0);
    stockFields->addWidget(quantity_, 0, 1);
    stockFields->addWidget(stockIn, 1, 1, Qt::AlignRight);
    stockFields->setRowStretch(2, 1);

    auto *groups = new QHBoxLayout;
    groups->addWidget(addGroup, 3);
    groups->addWidget(stockGroup, 2);

    auto *remove = NamedButton(QStringLiteral("   删  除  &D"), QStringLiteral("DeleteButton"), this);
    auto *back = NamedButton(QStringLiteral("   返  回 &C"), QStringLiteral("CloseButton"), this);
    LayOutGridFieldsButtons(this, grid_, groups, {remove, back});

    // In the rooms' catalogue Enter moves on from the name to the price. The desk's form has no
    // such step.
    if (room)
        connect(name_, &QLineEdit::returnPressed, this, [this] { price_->setFocus(Qt::OtherFocusReason); });
    connect(add, &QPushButton::clicked, this, &GoodsCatalogueForm::addGoods);
    connect(stockIn, &QPushButton::clicked, this, &GoodsCatalogueForm::stockIn);
    connect(remove, &QPushButton::clicked, this, &GoodsCatalogueForm::deleteCurrentGoods);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

// A fresh showing starts with blank entries and a new list, as closing emptied the grid.
void GoodsCatalogueForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what was typed.
    if (event->spontaneous())
        return;
    quantity_->setValue(0);
    name_->clear();
    price_->setValue(0);
    ShowingErrors(messages_, [this] { reload(); });
    // Outside the guarded step, so the name field gets the focus even when the list could not be
    // read.
    name_->setFocus(Qt::OtherFocusReason);
}

// Stale rows are not kept for the next showing, which reads the catalogue again.
void GoodsCatalogueForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    grid_->setRowCount(0);
}

void GoodsCatalogueForm::reload(qint64 currentId)
{
    // Read before the grid is cleared: if the read throws, the former rows stay on display.
    const std::vector<GoodsItem> goods = ListGoods(session_, catalogue_);
    // Setting 0 first discards all old cells before the new rows are made.
    grid_->setRowCount(0);
    grid_->setRowCount(int(goods.size()));
    for (int row = 0; row < int(goods.size()); ++row) {
        const GoodsItem &item = goods[size_t(row)];
        // The ID goes in with the name; RowId takes it from there when an action needs the record.
        SetKeyCell(grid_, row, item.name, item.id);
        grid_->setItem(row, kPrice, NumberCell(item.price.toGeneralText()));
        grid_->setItem(row, kStock, NumberCell(QString::number(item.stock)));
        grid_->setItem(row, kDepartment, TextCell(item.department));
    }
    MakeCurrent(grid_, currentId);
}

// Gives 0 when no record is current, which the actions test for before they touch the catalogue.
qint64 GoodsCatalogueForm::currentId() const
{
    return RowId(grid_, grid_->currentRow());
}

void GoodsCatalogueForm::addGoods()
{
    ShowingErrors(messages_, [this] {
        const QString name = name_->text();
        // The box is disabled but still gives its text: 客房部 for the rooms' catalogue, 前台 for the
        // desk's.
        const QString department = department_->currentText();
        if (const std::optional<QString> refused = AddGoods(session_, catalogue_, name, AmountIn(price_), department)) {
            // After a refusal the name and price stay as typed, so only the wrong one has to be
            // changed.
            messages_.information(*refused);
            return;
        }
        name_->clear();
        price_->setValue(0);
        // Back to the name, so several goods can be entered one after another.
        name_->setFocus(Qt::OtherFocusReason);
        qint64 added = 0;
        for (const GoodsItem &item : ListGoods(session_, catalogue_))
            if (item.name == name && item.department == department)
                added = item.id;
        reload(added);
    });
}

void GoodsCatalogueForm::stockIn()
{
    ShowingErrors(messages_, [this] {
        // The ID is taken before anything is reloaded and serves both the booking and the
        // reselection at the end.
        const qint64 id = currentId();
        // A quantity of 0 is refused whether or not a row is current.
        if (id == 0 && quantity_->value() != 0)
            return;
        // Read once, so date and time belong to the same moment. Two readings around midnight
        // could pair the old date with a time of the new day.
        const QDateTime now = clock_.now();
        const StockStamp stamp{TextFormats::shortDate(now.date()), TextFormats::longTime(now.time()),
                               captions_.operatorCaption()};
        // A quantity of 0 may arrive here with ID 0. StockIn checks the quantity before it looks
        // at the ID, so the operator gets the message about the quantity.
        if (const std::optional<QString> refused = StockIn(session_, catalogue_, id, quantity_->value(), stamp)) {
            messages_.information(*refused);
            // Another desk deleted the row: show the list as it is now.
            if (*refused == GoodsMessages::kGoodsGone)
                reload();
            return;
        }
        // Back to 0 after each booking: pressing the button again is then refused instead of
        // booking the same goods twice. After a refusal the quantity stays.
        quantity_->setValue(0);
        reload(id);
    });
}

// Deletes the current record by its ID. There is no question first, and with no current record
// nothing happens.
void GoodsCatalogueForm::deleteCurrentGoods()
{
    ShowingErrors(messages_, [this] {
        const int row = grid_->currentRow();
        const qint64 id = currentId();
        if (id == 0)
            return;
        if (const std::optional<QString> refused = DeleteGoods(session_, catalogue_, id)) {
            // The record is still there, so the grid needs no new read and the row stays current.
            messages_.information(*refused);
            return;
        }
        // The row number is the one from before the deletion. The ID is found while the grid still
        // holds the old rows, then reload replaces them.
        reload(IdAfterDeleting(grid_, row));
    });
}
