/*
 * Lists the tfzk lines, lets the person pick one and sends corrections of it to
 * AdjustSettledCharge or CommitGoodsAdjustment. line_ holds the ID of the line being corrected and
 * pending_ the goods changes gathered for it, so whatever moves line_ to another line must also
 * empty pending_. Picking a row runs through lineSelected to showLine, which fills the boxes and
 * the goods grid. An amount is posted at once, while goods changes pile up in pending_ and go out
 * together. After a commit relist reads the lines again, so the boxes show stored values and not
 * ones worked out here.
 */
#include "frontdesk/corrections/settled_charge_page.h"

#include "common/db/db_error.h"
#include "common/db/table.h"
#include "common/message_service.h"
#include "common/ui/amount_box.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/goods/goods_line_rows.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

const QString kId = QStringLiteral("ID");
const QString kOrder = QStringLiteral("业务单编号");
const QString kRoom = QStringLiteral("房间号");
const QString kCheckOutDate = QStringLiteral("退房日期");
const QString kGoodsFee = QStringLiteral("房间消费商品价");
const QString kName = QStringLiteral("商品名称");
const QString kDepartment = QStringLiteral("所属部门");
const QString kQuantity = QStringLiteral("数量");

// These are the columns loaded for each line. Those read back by name later (order, check-out
// date, goods fee and the three charges) must stay in this list; the ID is reached through rowId
// instead.
const QStringList kLineColumns = {
    kOrder, kRoom, QStringLiteral("客人姓名"), QStringLiteral("付款方式"), QStringLiteral("开房价"),
    QStringLiteral("开房日期"), QStringLiteral("开房时间"), kCheckOutDate, QStringLiteral("退房时间"),
    QStringLiteral("房费"), QStringLiteral("电话费"), QStringLiteral("房间设施损坏赔偿"), kGoodsFee,
    QStringLiteral("应收款")};
// The order matters: showGoods builds its cells by position, so a column moved here must move in
// both of its GoodsLineItems calls.
const QStringList kGoodsColumns = {kName, kQuantity, kDepartment, QStringLiteral("消费价格"),
                                   QStringLiteral("消费金额"), QStringLiteral("消费日期")};

// On the first cell of a goods grid row: the spxfzk ID of a stored line,
// or the place in the waiting list of an added one.
constexpr int kStoredLineRole = Qt::UserRole;
// The place is an index into pending_, good only until pending_ changes; showGoods has to rebuild
// the grid after each change.
constexpr int kWaitingRole = Qt::UserRole + 1;

// One amount group of the page: its captions, the column its original value is read from and the
// stem of its widgets' names. The stem "RoomFee" gives RoomFeeGroup, RoomFeeOriginal,
// RoomFeeAmount and RoomFeeAdjustButton.
struct ChargeGroup {
    QString title;
    QString label;
    QString column;   // in tfzk
    QString name;     // objectName stem
};

// The groups stand in the order of SettledCharge, because the constructor casts the index to that
// enum and adjust casts it back to reach the amount box. Swapping two entries here alone would
// post one charge under another's title.
const std::array<ChargeGroup, 3> &chargeGroups()
{
    static const std::array<ChargeGroup, 3> groups{{
        {QStringLiteral("房费调整"), QStringLiteral("原房费：      "), QStringLiteral("房费"), QStringLiteral("RoomFee")},
        {QStringLiteral("电话费调整"), QStringLiteral("原电话费：      "), QStringLiteral("电话费"),
         QStringLiteral("PhoneFee")},
        {QStringLiteral("赔偿费调整"), QStringLiteral("原赔偿费：      "), QStringLiteral("房间设施损坏赔偿"),
         QStringLiteral("Damage")},
    }};
    return groups;
}

} // namespace

// Builds the widgets and wires them, but loads no lines; the lists stay empty until reset or
// refresh runs. Widgets, models and the goods panel are children of the page, so Qt deletes them
// with it.
SettledChargePage::SettledChargePage(DbSession &session, FrontDeskContext &context, QWidget *parent)
    : QWidget(parent),
      session_(session),
      context_(context),
      grid_(NewSettledChargeGrid(QStringLiteral("SettledGrid"), this)),
      rows_(new RecordRowsModel(kLineColumns, this)),
      locate_(new QSpinBox(this)),
      reason_(new QLineEdit(this)),
      goodsFee_(ReadOnlyLine(QStringLiteral("GoodsFeeBox"), this, Qt::AlignRight)),
      adjusted_(ReadOnlyLine(QStringLiteral("AdjustedGoodsBox"), this, Qt::AlignRight)),
      goodsGrid_(NewSettledChargeGrid(QStringLiteral("GoodsGrid"), this)),
      goodsRows_(new QStandardItemModel(0, int(kGoodsColumns.size()), this)),
      panel_(new RoomGoodsPicker(session, *context.messages, this))
{
    grid_->setModel(rows_);
    goodsRows_->setHorizontalHeaderLabels(kGoodsColumns);
    goodsGrid_->setModel(goodsRows_);

    auto *locateBox = new QGroupBox(QStringLiteral("查找定位"), this);
    locate_->setObjectName(QStringLiteral("LocateNumber"));
    // A QSpinBox stops at 99 by default, so without this range the 10000 that reset puts in would
    // be cut down.
    locate_->setRange(0, 999999999);
    QPushButton *locateButton = NamedButton(QStringLiteral("    查  询   "), QStringLiteral("LocateButton"), locateBox);
    auto *locateLayout = new QVBoxLayout(locateBox);
    locateLayout->addWidget(new QLabel(QStringLiteral("请输入业务单号：      "), locateBox));
    locateLayout->addWidget(locate_);
    locateLayout->addWidget(locateButton);

    auto *amounts = new QHBoxLayout;
    amounts->addWidget(locateBox);
    for (size_t i = 0; i < chargeGroups().size(); ++i) {
        const ChargeGroup &g = chargeGroups()[i];
        auto *box = new QGroupBox(g.title, this);
        box->setObjectName(g.name + QStringLiteral("Group"));
        original_[i] = ReadOnlyLine(g.name + QStringLiteral("Original"), box, Qt::AlignRight);
        amount_[i] = NewAmountBox(g.name + QStringLiteral("Amount"), box);
        QPushButton *adjustButton =
            NamedButton(QStringLiteral("    调    整   "), g.name + QStringLiteral("AdjustButton"), box);
        auto *layout = new QGridLayout(box);
        layout->addWidget(new QLabel(g.label, box), 0, 0);
        layout->addWidget(original_[i], 0, 1);
        layout->addWidget(amount_[i], 1, 0, 1, 2);
        layout->addWidget(adjustButton, 2, 0, 1, 2);
        amounts->addWidget(box);
        // The button's handler needs its own copy of the charge, since i is gone once the loop
        // ends.
        const auto which = SettledCharge(i);
        connect(adjustButton, &QPushButton::clicked, this, [this, which] { adjust(which); });
    }
    reason_->setObjectName(QStringLiteral("ReasonEdit"));
    auto *reasonColumn = new QVBoxLayout;
    reasonColumn->addWidget(new QLabel(QStringLiteral("调整备注：         "), this));
    reasonColumn->addWidget(reason_);
    reasonColumn->addStretch();
    amounts->addLayout(reasonColumn, 1);

    auto *goodsBox = new QGroupBox(QStringLiteral("房间消费商品调整"), this);
    goodsBox->setObjectName(QStringLiteral("GoodsGroup"));
    QPushButton *addButton = NamedButton(QStringLiteral("  增 加"), QStringLiteral("AddGoodsButton"), goodsBox);
    QPushButton *takeOutButton = NamedButton(QStringLiteral("  删 除"), QStringLiteral("TakeOutGoodsButton"), goodsBox);
    QPushButton *commitButton =
        NamedButton(QStringLiteral("    调    整   "), QStringLiteral("GoodsAdjustButton"), goodsBox);
    auto *fees = new QGridLayout;
    fees->addWidget(new QLabel(QStringLiteral("原房间商品费：      "), goodsBox), 0, 0);
    fees->addWidget(goodsFee_, 0, 1);
    fees->addWidget(new QLabel(QStringLiteral("调整后费用：      "), goodsBox), 1, 0);
    fees->addWidget(adjusted_, 1, 1);
    auto *goodsButtons = new QVBoxLayout;
    goodsButtons->addLayout(fees);
    goodsButtons->addWidget(addButton);
    goodsButtons->addWidget(takeOutButton);
    goodsButtons->addWidget(commitButton);
    goodsButtons->addStretch();
    auto *goodsLayout = new QHBoxLayout(goodsBox);
    goodsLayout->addWidget(goodsGrid_, 1);
    goodsLayout->addLayout(goodsButtons);

    auto *goodsRow = new QHBoxLayout;
    goodsRow->addWidget(goodsBox, 2);
    goodsRow->addWidget(panel_, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(amounts);
    layout->addLayout(goodsRow, 1);

    // setModel gives a view a new selection model, so this connection has to come after grid_ got
    // its model above; made earlier it would listen to the wrong one.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &SettledChargePage::lineSelected);
    connect(locateButton, &QPushButton::clicked, this, &SettledChargePage::locate);
    connect(addButton, &QPushButton::clicked, this, &SettledChargePage::addGoods);
    connect(takeOutButton, &QPushButton::clicked, this, &SettledChargePage::takeOutGoods);
    connect(commitButton, &QPushButton::clicked, this, &SettledChargePage::commitGoods);
    connect(panel_, &RoomGoodsPicker::goodsChosen, this, &SettledChargePage::goodsChosen);
}

SettledChargePage::~SettledChargePage() = default;

// Clears what was typed and what was waiting, then lists the lines afresh. The waiting changes go
// without a question here, unlike in lineSelected.
void SettledChargePage::reset()
{
    panel_->hide();
    pending_.clear();
    for (QDoubleSpinBox *box : amount_)
        ShowAmount(box, Amount());
    locate_->setValue(kFirstLocateNumber);
    reason_->clear();
    // The first line, whichever was selected before.
    line_ = 0;
    // No line is asked for, so relist falls back to the first row, and line_ takes that row's ID.
    relist(0);
}

void SettledChargePage::dropPendingGoods()
{
    // Nothing waiting was stored, so there is nothing to undo.
    pending_.clear();
    // With pending_ empty the goods grid shows the stored lines again and the adjusted total falls
    // back to the stored fee. The selected line, the typed amounts and the reason stay.
    showLine();
}

void SettledChargePage::relist(qint64 keepLine)
{
    // Replacing rows and selecting one can report a new current row. Without the flag lineSelected
    // would take that for the person's choice and might ask about dropping the waiting goods.
    moving_ = true;
    const bool listed = ShowingErrors(*context_.messages, [this] {
        Table lines(session_, QStringLiteral("tfzk"));
        lines.setColumns(kLineColumns);
        // The ID settles the order among lines of one business order, so several rooms of it keep
        // their places from one listing to the next.
        lines.setSort({{kOrder, true}, {kId, true}});
        lines.open();
        rows_->setRows(std::move(lines));
    });
    // After a failed read the old rows are not left standing; with no row to select, line_ ends as
    // 0.
    if (!listed)
        rows_->clear();
    grid_->resizeColumnsToContents();
    int row = rows_->rowWithId(keepLine);
    if (row < 0 && rows_->rowCount() > 0)
        row = 0;
    if (row >= 0)
        grid_->selectRow(row);
    moving_ = false;
    // 0 stands for no line, as when the list is empty; adjust and commitGoods check for it before
    // posting.
    const qint64 shown = row >= 0 ? rows_->rowId(row) : 0;
    // The waiting changes were that line's; it is gone.
    if (shown != line_) {
        pending_.clear();
        panel_->hide();
    }
    // Must be set before showLine, which finds its row through line_.
    line_ = shown;
    showLine();
}

// Follows the person's move to another row. While goods changes wait it asks first, and line_
// changes only after they are given up, so they can't end up on another room's line.
void SettledChargePage::lineSelected()
{
    if (moving_)
        return;
    const int row = grid_->currentIndex().row();
    const qint64 id = row >= 0 && row < rows_->rowCount() ? rows_->rowId(row) : 0;
    // Coming back to the line already shown must neither ask nor throw away its waiting changes.
    if (id == line_)
        return;
    if (!pending_.empty()) {
        if (context_.messages->question(kDropGoodsQuestion) != MessageService::kYes) {
            // The view selects the new row after telling of it, so go back
            // once it has.
            QTimer::singleShot(0, this, [this] {
                // The row is looked up by ID when the timer fires, as its position may have
                // changed since the question was answered.
                const int back = rows_->rowWithId(line_);
                if (back < 0)
                    return;
                // This jump back is the page's own move, so lineSelected must ignore it.
                moving_ = true;
                grid_->selectRow(back);
                moving_ = false;
            });
            // line_ and pending_ are untouched, so the boxes and the goods grid still belong to
            // the old line while the highlight is on its way back.
            return;
        }
        pending_.clear();
    }
    // Goods are picked for one line: the catalogue opens again for the next.
    panel_->hide();
    line_ = id;
    showLine();
}

// The fees come from the rows already loaded, while the goods lines are read from the database
// each time. With no line selected the boxes are emptied.
void SettledChargePage::showLine()
{
    const int row = rows_->rowWithId(line_);
    for (size_t i = 0; i < original_.size(); ++i)
        original_[i]->setText(row >= 0 ? rows_->text(row, chargeGroups()[i].column) : QString());
    goodsFee_->setText(row >= 0 ? rows_->text(row, kGoodsFee) : QString());
    ShowingErrors(*context_.messages, [this] { showGoods(); });
    // With nothing waiting the total is simply the stored fee; only waiting changes call for
    // working it out with PendingGoodsTotal.
    if (pending_.empty())
        adjusted_->setText(goodsFee_->text());
    else
        showAdjustedTotal();
}

// Rebuilds the goods grid as it would look after the commit: stored lines less those marked to be
// taken out, then the added ones. Reading can throw, so callers wrap it in ShowingErrors.
void SettledChargePage::showGoods()
{
    goodsRows_->removeRows(0, goodsRows_->rowCount());
    const int row = rows_->rowWithId(line_);
    if (row < 0)
        return;
    // These lines are still in the database until the commit; they are only left out of the grid.
    const QSet<qint64> takenOut = TakenOutGoods(pending_);
    Table goods = SettledGoodsLines(session_, line_);
    for (bool more = goods.first(); more; more = goods.next()) {
        if (takenOut.contains(goods.id()))
            continue;
        QList<QStandardItem *> items = GoodsLineItems(
            {goods.text(kName), QString::number(goods.integer(kQuantity)), goods.text(kDepartment),
             goods.amount(QStringLiteral("消费价格")).toGeneralText(),
             goods.amount(QStringLiteral("消费金额")).toGeneralText(), goods.text(QStringLiteral("消费日期"))});
        items[0]->setData(goods.id(), kStoredLineRole);
        goodsRows_->appendRow(items);
    }
    // Added lines are dated like the commit will write them.
    const QString checkOut = rows_->text(row, kCheckOutDate);
    // i counts through all of pending_, take-outs included, so that takeOutGoods can use it as it
    // is. With a take-out at 0 and additions at 1 and 2, the two grid rows carry 1 and 2.
    for (size_t i = 0; i < pending_.size(); ++i) {
        const GoodsChange &c = pending_[i];
        if (c.kind != GoodsChange::Kind::Add)
            continue;
        QList<QStandardItem *> items =
            GoodsLineItems({c.name, QString::number(c.quantity), c.department, c.unitPrice.toGeneralText(),
                            c.lineAmount().toGeneralText(), checkOut});
        items[0]->setData(qlonglong(i), kWaitingRole);
        goodsRows_->appendRow(items);
    }
    goodsGrid_->resizeColumnsToContents();
}

// The text is set only once the total has been worked out; on an error the box keeps what it
// showed.
void SettledChargePage::showAdjustedTotal()
{
    ShowingErrors(*context_.messages,
                  [this] { adjusted_->setText(PendingGoodsTotal(session_, line_, pending_).toGeneralText()); });
}

// True means that goods must not be changed now: no line is listed, the check itself failed, or
// the bill refuses. The person has been told in the last two cases, so callers just return.
bool SettledChargePage::billRefusesGoods()
{
    const int row = rows_->rowWithId(line_);
    if (row < 0)
        return true;
    std::optional<AdjustmentResult> refused;
    if (!ShowingErrors(*context_.messages, [&] {
            refused = GoodsAdjustmentRefusal(session_, rows_->text(row, kOrder).toLongLong());
        }))
        return true;
    // Changes gathered now could never be committed.
    if (refused)
        context_.messages->information(refused->message);
    return refused.has_value();
}

// Searches the loaded rows only, comparing the number as text. An order with several rooms leads
// to its first listed line. Selecting the row goes through lineSelected, so waiting goods changes
// still bring up the question.
void SettledChargePage::locate()
{
    const int row = rows_->firstRowWhere(kOrder, QString::number(locate_->value()));
    if (row < 0) {
        context_.messages->information(kNotFound);
        return;
    }
    grid_->selectRow(row);
}

// Posts the typed amount as a difference, not as the new charge: -30 on a fee of 200 leaves 170.
// After a failure or a refusal the amount stays in its box so that it can be corrected or sent
// again.
void SettledChargePage::adjust(SettledCharge which)
{
    AdjustmentResult result;
    const CommitEnd end = CommittingStep(*context_.messages, AdjustmentMessage::kFailed, [&] {
        // Thrown before AdjustSettledCharge is reached, so without a line nothing is sent to the
        // database.
        if (line_ == 0)
            throw std::runtime_error("no settled line selected");
        result = AdjustSettledCharge(session_, line_, which, AmountIn(amount_[size_t(which)]), reason_->text(),
                                     context_.captions->stamp());
    });
    if (end == CommitEnd::Failed)
        return;
    if (end == CommitEnd::Done) {
        context_.messages->information(result.message);
        if (result.outcome != AdjustmentResult::Outcome::Done)
            return;
    }
    // Posted, or maybe posted: a second click must not post the same amount
    // again, and the line shows what the server holds.
    ShowAmount(amount_[size_t(which)], Amount());
    // The line stays the same, so goods changes waiting for it survive an amount adjustment.
    relist(line_);
}

void SettledChargePage::refresh()
{
    relist(line_);
}

void SettledChargePage::addGoods()
{
    if (billRefusesGoods())
        return;
    panel_->open();
}

// Takes each choice from the catalogue panel as an entry of its own; the same goods chosen twice
// give two rows, not one with a larger quantity. Nothing is written yet.
void SettledChargePage::goodsChosen(const GoodsChange &change)
{
    if (line_ == 0)
        return;
    pending_.push_back(change);
    ShowingErrors(*context_.messages, [this] { showGoods(); });
    showAdjustedTotal();
}

// Removes the selected row from the planned result. What that means depends on the row: an added
// one leaves pending_, a stored one gains a take-out entry there and stays in the database until
// the commit.
void SettledChargePage::takeOutGoods()
{
    const int row = goodsGrid_->currentIndex().row();
    if (row < 0 || row >= goodsRows_->rowCount())
        return;
    if (billRefusesGoods())
        return;
    const QStandardItem *item = goodsRows_->item(row, 0);
    const QVariant waiting = item->data(kWaitingRole);
    // showGoods sets this role only on rows of added lines, so its presence tells the two kinds
    // apart.
    if (waiting.isValid()) {
        // An added line still waiting is just forgotten.
        pending_.erase(pending_.begin() + waiting.toLongLong());
    } else {
        GoodsChange change;
        change.kind = GoodsChange::Kind::TakeOut;
        change.goodsLineId = item->data(kStoredLineRole).toLongLong();
        pending_.push_back(change);
    }
    // Erasing an entry moves the later ones down: with the second of three gone, the third is now
    // at 1 while its grid row still says 2. The rebuild gives the rows their new places.
    ShowingErrors(*context_.messages, [this] { showGoods(); });
    showAdjustedTotal();
}

// Sends the waiting changes in one call, so they are written together or not at all. A refusal or
// a failure keeps them in pending_ for another try.
void SettledChargePage::commitGoods()
{
    if (line_ == 0)
        return;
    AdjustmentResult result;
    const CommitEnd end = CommittingStep(*context_.messages, AdjustmentMessage::kFailed, [&] {
        result = CommitGoodsAdjustment(session_, line_, pending_, reason_->text(), context_.captions->stamp());
    });
    if (end == CommitEnd::Failed) {
        panel_->hide();
        return;
    }
    if (end == CommitEnd::Done) {
        context_.messages->information(result.message);
        // A refusal (no reason, no bill) changes nothing, the panel included.
        if (result.outcome != AdjustmentResult::Outcome::Done)
            return;
    }
    // Committed, or maybe committed: the same changes must not go in twice.
    panel_->hide();
    // Has to come before relist, which keeps the waiting changes while the line stays the same and
    // would show them again on top of the stored goods.
    pending_.clear();
    relist(line_);
}
