/*
 * Adds a late charge to one settled room line, holding everything in the form until confirm passes
 * it to AddExtraCharge. locate lists one order's lines and enables the confirm; typeChanged
 * switches between a typed amount and goods picked in the panel; goodsChosen collects those goods
 * in waiting_, whose sum then fills the read-only amount box. found_, waiting_ and applied_ carry
 * the state between these steps, and showEvent resets all three when the form is opened anew. The
 * grid is disabled while goods are picked, because the waiting goods belong to its current line.
 */
#include "frontdesk/charges/extra_charge_form.h"

#include "common/db/db_error.h"
#include "common/db/table.h"
#include "common/message_service.h"
#include "common/ui/amount_box.h"
#include "common/ui/column_colours.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/goods/goods_line_rows.h"
#include "frontdesk/goods/room_goods_picker.h"

#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

const QString kOrder = QStringLiteral("业务单编号");
const QString kRoom = QStringLiteral("房间号");
const QStringList kGoodsColumns = {QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("所属部门"),
                                   QStringLiteral("消费价格"), QStringLiteral("消费金额")};

} // namespace

TForm48::TForm48(DbSession &session, FrontDeskContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window),
      session_(session),
      context_(context),
      grid_(NewSettledChargeGrid(QStringLiteral("SettledGrid"), this)),
      rows_(new RecordRowsModel(ExtraChargeGridColumns(), this)),
      order_(new QSpinBox(this)),
      type_(new QComboBox(this)),
      amount_(NewCurrencyBox(QStringLiteral("AmountBox"), this)),
      remark_(new QLineEdit(this)),
      picker_(new RoomGoodsPicker(session, *context.messages, this)),
      goodsGrid_(NewSettledChargeGrid(QStringLiteral("GoodsGrid"), this)),
      goodsRows_(new QStandardItemModel(0, int(kGoodsColumns.size()), this)),
      confirm_(NamedButton(QStringLiteral("  确定追加    &Y"), QStringLiteral("ConfirmButton"), this))
{
    setObjectName(QStringLiteral("Form48"));
    setWindowTitle(QStringLiteral("房间费用追加"));

    // The room number in red, so the room an amount goes to stands out.
    grid_->setModel(
        new ColumnColours(rows_, {{int(ExtraChargeGridColumns().indexOf(kRoom)), QColor(Qt::red)}}, this));
    // 付款方式 is read for the confirm, not shown.
    grid_->setColumnHidden(int(ExtraChargeGridColumns().size()) - 1, true);
    // The header order is also the order in which showWaitingGoods builds each row's texts; change
    // both together.
    goodsRows_->setHorizontalHeaderLabels(kGoodsColumns);
    goodsGrid_->setModel(goodsRows_);

    order_->setObjectName(QStringLiteral("OrderNumber"));
    order_->setRange(0, 999999999);
    QPushButton *locateButton =
        NamedButton(QStringLiteral("    确    定   &S"), QStringLiteral("LocateButton"), this);
    auto *orderRow = new QHBoxLayout;
    orderRow->addWidget(new QLabel(QStringLiteral("请输入追加费用房间的业务单编号：        "), this));
    orderRow->addWidget(order_);
    orderRow->addWidget(locateButton);
    orderRow->addStretch();

    type_->setObjectName(QStringLiteral("TypeBox"));
    type_->addItems(ExtraChargeTypeNames());
    // Editable, so a type can be typed as well as picked. Typed text is never added to the list,
    // and typeChanged turns text that names no type back to 房费.
    type_->setEditable(true);
    type_->setInsertPolicy(QComboBox::NoInsert);
    remark_->setObjectName(QStringLiteral("RemarkEdit"));
    auto *entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("追加类别：          "), this));
    entry->addWidget(type_);
    entry->addWidget(new QLabel(QStringLiteral("追加金额："), this));
    entry->addWidget(amount_);
    entry->addWidget(new QLabel(QStringLiteral("备注："), this));
    entry->addWidget(remark_, 1);

    goodsBox_ = new QGroupBox(QStringLiteral("追加客人消费商品列表"), this);
    QGroupBox *goodsBox = goodsBox_;
    (new QVBoxLayout(goodsBox))->addWidget(goodsGrid_);
    auto *goodsRow = new QHBoxLayout;
    goodsRow->addWidget(goodsBox, 2);
    goodsRow->addWidget(picker_, 1);

    QPushButton *cancel = NamedButton(QStringLiteral("取消返回  &C"), QStringLiteral("CancelButton"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(orderRow);
    layout->addWidget(grid_, 1);
    layout->addLayout(entry);
    layout->addLayout(goodsRow, 1);
    layout->addLayout(RightAlignedButtons({confirm_, cancel}));
    resize(1000, 640);

    connect(locateButton, &QPushButton::clicked, this, &TForm48::locate);
    // A pick arrives through the index, typed text through editingFinished. One change can raise
    // both signals; the second does nothing, because typeChanged compares the type with applied_.
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { typeChanged(type_->currentText()); });
    connect(type_->lineEdit(), &QLineEdit::editingFinished, this, [this] { typeChanged(type_->currentText()); });
    connect(picker_, &RoomGoodsPicker::goodsChosen, this, &TForm48::goodsChosen);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showWaitingGoods(); });
    // The goods list belongs with the panel: shown and hidden with it.
    goodsBox->setVisible(false);
    // The panel is hidden from several places, and by its own code too if it chooses; watching its
    // events keeps the goods list in step without each caller having to remember it.
    picker_->installEventFilter(this);
    connect(confirm_, &QPushButton::clicked, this, &TForm48::confirm);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

TForm48::~TForm48() = default;

bool TForm48::eventFilter(QObject *watched, QEvent *event)
{
    // The ToParent events tell of the panel's own show and hide, not of the whole window being
    // minimised or restored. They are passed on, not swallowed.
    if (watched == picker_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        goodsBox_->setVisible(event->type() == QEvent::ShowToParent);
    return QWidget::eventFilter(watched, event);
}

void TForm48::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what it holds.
    if (event->spontaneous())
        return;
    dropWaitingGoods();
    picker_->hide();
    found_.reset();
    confirm_->setEnabled(false);
    order_->setValue(kFirstOrderNumber);
    {
        // Blocked so that the reset does not run typeChanged; the lines below set the matching
        // state by hand instead.
        const QSignalBlocker quiet(type_);
        type_->setCurrentIndex(0);
    }
    // Must agree with the type box, the writable amount and the enabled grid. If it stayed at
    // Goods, picking 商品费 next would count as no change and the panel would not open.
    applied_ = ExtraChargeType::RoomFee;
    amount_->setReadOnly(false);
    ShowAmount(amount_, Amount());
    remark_->setText(QStringLiteral(" "));
    grid_->setEnabled(true);
    // Lists the settled lines of all orders for browsing. The confirm stays disabled until locate
    // finds one order.
    relist(std::nullopt);
}

void TForm48::closeEvent(QCloseEvent *event)
{
    // Nothing waiting was stored, so nothing is left behind.
    picker_->hide();
    // Cleared before the goods are dropped: with no rows currentLine gives 0, so refreshing the
    // goods list reads nothing from the database.
    rows_->clear();
    dropWaitingGoods();
    QWidget::closeEvent(event);
}

qint64 TForm48::currentLine() const
{
    // The row is checked against the row count, so an empty grid or an index past the end gives 0,
    // the value callers take as no line.
    const int row = grid_->currentIndex().row();
    return row >= 0 && row < rows_->rowCount() ? rows_->rowId(row) : 0;
}

QString TForm48::cell(const QString &column) const
{
    const int row = grid_->currentIndex().row();
    if (row < 0 || row >= rows_->rowCount())
        return QString();
    return rows_->text(row, column);
}

// Lists one order's lines, or those of all orders when `order` is empty, and makes the first one
// current. A failed read leaves the grid empty instead of showing lines of the earlier list.
void TForm48::relist(std::optional<qint64> order)
{
    const bool listed =
        ShowingErrors(*context_.messages, [&] { rows_->setRows(SettledLinesForExtraCharge(session_, order)); });
    if (!listed)
        rows_->clear();
    grid_->resizeColumnsToContents();
    if (rows_->rowCount() > 0)
        grid_->selectRow(0);
    // Called directly as well, since an empty list selects no row and so raises no change of row
    // to refresh the goods.
    showWaitingGoods();
}

void TForm48::locate()
{
    // Taken before relist moves the current row; compared below to tell whether the waiting goods
    // still fit.
    const qint64 before = currentLine();
    const qint64 number = order_->value();
    relist(number);
    if (rows_->rowCount() > 0) {
        found_ = number;
    } else {
        found_.reset();
        context_.messages->information(ExtraChargeMessage::kNotSettled);
        // Goes back to the full list after a miss. found_ stays empty, so these lines can be
        // looked at but not charged.
        relist(std::nullopt);
    }
    // The button follows found_ alone; confirm then checks that the current line really belongs to
    // that order.
    confirm_->setEnabled(found_.has_value());
    // The waiting goods were for the line shown before.
    if (currentLine() != before && !waiting_.empty()) {
        dropWaitingGoods();
        // The amount was the sum of the goods just dropped, so it goes to 0 with them. For the
        // other types it was typed, and stays.
        if (applied_ == ExtraChargeType::Goods)
            ShowAmount(amount_, Amount());
    }
}

// Brings the form into line with the type chosen. 商品费 needs a bill that may still take goods and a
// panel that opens; until both hold applied_ is unchanged, and a refusal ends at 房费. The other
// types only unlock the grid and the amount. Waiting goods outlast a switch to another type and
// are summed again on the return to 商品费; AddExtraCharge ignores them for other types.
void TForm48::typeChanged(const QString &text)
{
    const ExtraChargeType type = ExtraChargeTypeOf(text);
    if (type == ExtraChargeType::RoomFee && text != ExtraChargeTypeName(ExtraChargeType::RoomFee)) {
        const QSignalBlocker quiet(type_);
        type_->setCurrentIndex(0);
        type_->setEditText(ExtraChargeTypeName(ExtraChargeType::RoomFee));
    }
    if (type == applied_)
        return;
    if (type != ExtraChargeType::Goods) {
        applied_ = type;
        picker_->hide();
        grid_->setEnabled(true);
        amount_->setReadOnly(false);
        return;
    }
    // A refused 商品费 falls back to 房费, so choosing it again asks again
    // and the confirm never adds goods the panel did not take.
    const auto refuse = [this] {
        // Blocked so the index change does not call typeChanged by itself; the call below does it
        // once. That call matters when the earlier type was, say, 电话费, as applied_ must then move
        // to 房费.
        const QSignalBlocker quiet(type_);
        type_->setCurrentIndex(0);
        typeChanged(ExtraChargeTypeName(ExtraChargeType::RoomFee));
    };
    std::optional<BillAmounts> bill;
    // A failed read counts as a refusal, since whether the bill may take goods is then unknown. A
    // missing bill passes here and is refused by AddExtraCharge.
    if (!ShowingErrors(*context_.messages, [&] { bill = BillOfOrder(session_, cell(kOrder).toLongLong()); }))
        return refuse();
    if (bill && IsWrittenOffSignedBill(*bill)) {
        context_.messages->information(ExtraChargeMessage::kSignedWrittenOff);
        return refuse();
    }
    if (!picker_->open())
        return refuse();
    // Set only after the panel has opened. From here the line is fixed and the amount comes from
    // the goods, not from typing.
    applied_ = type;
    grid_->setEnabled(false);
    amount_->setReadOnly(true);
    ShowAmount(amount_, ExtraGoodsTotal(waiting_));
}

void TForm48::goodsChosen(const GoodsChange &change)
{
    // Without a current line the goods would have nothing to belong to.
    if (currentLine() == 0)
        return;
    // Each choice stays an entry of its own, even for the same goods. Entries of 10.00 and 3.00
    // show 13.00 in the amount box.
    waiting_.push_back(change);
    showWaitingGoods();
    ShowAmount(amount_, ExtraGoodsTotal(waiting_));
}

void TForm48::showWaitingGoods()
{
    // Rebuilt from nothing each time, so stored and waiting goods cannot appear twice.
    goodsRows_->removeRows(0, goodsRows_->rowCount());
    const auto append = [this](const QStringList &texts) { goodsRows_->appendRow(GoodsLineItems(texts)); };
    // What the current line already holds comes first.
    if (currentLine() != 0) {
        ShowingErrors(*context_.messages, [&] {
            Table stored = SettledGoodsLines(session_, currentLine());
            for (bool more = stored.first(); more; more = stored.next())
                append({stored.text(kGoodsColumns[0]), QString::number(stored.integer(kGoodsColumns[1])),
                        stored.text(kGoodsColumns[2]), stored.amount(kGoodsColumns[3]).toGeneralText(),
                        stored.amount(kGoodsColumns[4]).toGeneralText()});
        });
    }
    // Added outside the guarded read, so the waiting goods still show when the stored ones cannot
    // be read.
    for (const GoodsChange &c : waiting_)
        append({c.name, QString::number(c.quantity), c.department, c.unitPrice.toGeneralText(),
                c.lineAmount().toGeneralText()});
    goodsGrid_->resizeColumnsToContents();
}

void TForm48::dropWaitingGoods()
{
    waiting_.clear();
    showWaitingGoods();
}

void TForm48::confirm()
{
    const qint64 line = currentLine();
    // Only a line of the order found takes the addition.
    if (!found_ || line == 0 || cell(kOrder).toLongLong() != *found_)
        return;
    const ExtraChargeType type = ExtraChargeTypeOf(type_->currentText());
    // Summed from the goods themselves and not read back from the box, so the amount asked about
    // matches the goods passed on.
    const Amount amount = type == ExtraChargeType::Goods ? ExtraGoodsTotal(waiting_) : AmountIn(amount_);
    if (const std::optional<QString> refused = RefuseExtraChargeAmount(amount)) {
        context_.messages->information(*refused);
        // A typed amount is cleared for a new entry; a goods sum is left, as it can only change
        // through the goods.
        if (type != ExtraChargeType::Goods)
            ShowAmount(amount_, Amount());
        return;
    }
    if (context_.messages->question(ExtraChargeQuestion(*found_, cell(kRoom), type, amount))
        != MessageService::kYes)
        return;
    if (type == ExtraChargeType::Goods)
        picker_->hide();

    ExtraChargeInput input;
    input.lineId = line;
    input.type = type;
    input.amount = amount;
    input.remark = remark_->text();
    // Passed for every type; AddExtraCharge drops them unless the type is Goods.
    input.goods = waiting_;
    const CashStamp stamp = context_.captions->stamp();
    ExtraChargeResult result;
    if (CommittingStep(*context_.messages, ExtraChargeMessage::kFailed,
                       [&] { result = AddExtraCharge(session_, input, stamp); })
        != CommitEnd::Done) {
        // Closes whether the write failed or its outcome is unknown, so the same charge cannot
        // simply be confirmed again: the order has to be looked up anew, which shows the line as
        // stored.
        close();
        return;
    }
    context_.messages->information(result.message);
    // A refusal wrote nothing, so the form stays open with its entries.
    if (result.outcome == ExtraChargeResult::Outcome::Done)
        close();
}
