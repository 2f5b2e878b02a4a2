/*
 * Takes a counter sale from the person, shows its total live and hands it to SellDeskGoods after a
 * question. Showing the form runs startOver, which loads the goods list; picking an item runs
 * takePriceOf, and each change of price or quantity runs showTotal. goods_ and the drop-down must
 * hold the same items in the same order, because the box's index is used directly to find the
 * item's ID, name and price. confirmSale reads the fields once into a DeskSale, and that copy is
 * what gets checked, asked about and sold.
 */
#include "frontdesk/charges/desk_sale_form.h"

#include "common/clock.h"
#include "common/db/db_error.h"
#include "common/message_service.h"
#include "common/ui/amount_box.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "frontdesk/charges/desk_sale.h"
#include "frontdesk/desk/front_desk_context.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Wide enough for any counter sale, small enough that the live total of the
// largest price never leaves the amount range.
constexpr int kLargestQuantity = 999999;

} // namespace

TForm71::TForm71(DbSession &session, MessageService &messages, const Clock &clock, const StatusCaptions &captions,
                 QWidget *parent)
    : QWidget(parent, Qt::Window), session_(session), messages_(messages), clock_(clock), captions_(captions)
{
    setObjectName(QStringLiteral("Form71"));
    setWindowTitle(QStringLiteral("前台商品销售登记"));

    goodsBox_ = new QComboBox(this);
    goodsBox_->setObjectName(QStringLiteral("GoodsBox"));
    goodsBox_->setMinimumWidth(200);
    price_ = NewAmountBox(QStringLiteral("PriceBox"), this);
    price_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    price_->setSingleStep(0.1);
    // 0 and negative quantities are refused with the form's message.
    quantity_ = new QSpinBox(this);
    quantity_->setObjectName(QStringLiteral("QuantitySpin"));
    // The range has to reach below 1, or the box would silently correct such an entry and
    // CheckDeskSale could never give its message. The limit here only bounds the live total; the
    // sale's own limit is checked on confirm.
    quantity_->setRange(-kLargestQuantity, kLargestQuantity);
    quantity_->setAlignment(Qt::AlignRight);
    note_ = new QLineEdit(this);
    note_->setObjectName(QStringLiteral("NoteEdit"));
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("TotalLabel"));
    total_->setMinimumWidth(120);
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *group = new QGroupBox(this);
    auto *fields = new QGridLayout(group);
    fields->addWidget(new QLabel(QStringLiteral("商品名称："), group), 0, 0);
    fields->addWidget(goodsBox_, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("销售单价："), group), 1, 0);
    fields->addWidget(price_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("元"), group), 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("数量："), group), 2, 0);
    fields->addWidget(quantity_, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("销售说明："), group), 3, 0);
    fields->addWidget(note_, 3, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("合计："), group), 4, 0);
    fields->addWidget(total_, 4, 1);
    fields->addWidget(new QLabel(QStringLiteral("元"), group), 4, 2);
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(5, 1);

    auto *confirm = NamedButton(QStringLiteral(" 确定登记"), QStringLiteral("ConfirmButton"), this);
    auto *back = NamedButton(QStringLiteral("  返回主界面"), QStringLiteral("CloseButton"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(RightAlignedButtons({confirm, back}));
    resize(380, 260);

    // Connected last, so setting up the boxes above does not run these handlers on a half-built
    // form.
    connect(goodsBox_, &QComboBox::currentIndexChanged, this, &TForm71::takePriceOf);
    connect(price_, &QDoubleSpinBox::valueChanged, this, &TForm71::showTotal);
    connect(quantity_, &QSpinBox::valueChanged, this, &TForm71::showTotal);
    connect(confirm, &QPushButton::clicked, this, &TForm71::confirmSale);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

void TForm71::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what was typed.
    if (event->spontaneous())
        return;
    // Runs for each opening of the form, which also refills the goods list that closeEvent
    // emptied.
    startOver();
    goodsBox_->setFocus(Qt::OtherFocusReason);
}

void TForm71::startOver()
{
    note_->setText(QStringLiteral(" "));
    quantity_->setValue(0);
    price_->setValue(0);
    // A failed load still leaves a usable form: reload empties the list before it reads, so no
    // goods can be chosen and a confirm is refused.
    ShowingErrors(messages_, [this] { reload(); });
    showTotal();
}

void TForm71::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Clearing the box changes its index, which would otherwise run takePriceOf while the form
    // closes.
    const QSignalBlocker quiet(goodsBox_);
    goodsBox_->clear();
    goods_.clear();
}

void TForm71::reload()
{
    // Adding the first item to an empty combo box makes it current. Unblocked, that would read a
    // price for goods nobody picked.
    const QSignalBlocker quiet(goodsBox_);
    goodsBox_->clear();
    // Emptied before the query, so that if ListGoods throws, box and vector are both empty and
    // still match.
    goods_.clear();
    goods_ = ListGoods(session_, GoodsCatalogue::Desk);
    for (const GoodsItem &item : goods_)
        goodsBox_->addItem(item.name);
    // Nothing is chosen until the person picks an item.
    goodsBox_->setCurrentIndex(-1);
}

// Replaces whatever price was typed with the picked item's price. Index -1, when nothing is
// chosen, leaves the price alone and only refreshes the total.
void TForm71::takePriceOf(int index)
{
    if (index >= 0 && index < int(goods_.size())) {
        // The form stays open between sales: the price is read as it stands now.
        GoodsItem &item = goods_[size_t(index)];
        // If the lookup fails or the item is gone, the price from the loaded list is used instead.
        ShowingErrors(messages_, [&] {
            if (const std::optional<GoodsItem> now = FindGoods(session_, GoodsCatalogue::Desk, item.id))
                item = *now;
        });
        ShowAmount(price_, item.price);
    }
    // Called directly because the price box sends no change signal when the new item costs the
    // same as the last one.
    showTotal();
}

void TForm71::showTotal()
{
    // The figure the sale will post; a total too large to keep shows nothing.
    QString shown;
    try {
        shown = DeskSaleTotal(AmountIn(price_), quantity_->value()).toGeneralText();
    } catch (const DbError &) {
    }
    total_->setText(shown);
}

void TForm71::confirmSale()
{
    // With nothing chosen goodsId stays 0, which CheckDeskSale refuses.
    DeskSale sale;
    const int index = goodsBox_->currentIndex();
    if (index >= 0 && index < int(goods_.size())) {
        sale.goodsId = goods_[size_t(index)].id;
        sale.goodsName = goods_[size_t(index)].name;
    }
    sale.price = AmountIn(price_);
    sale.quantity = quantity_->value();
    sale.note = note_->text();
    // Checked before the question, so nobody is asked to confirm a sale that would be refused.
    // SellDeskGoods repeats the check before it writes.
    if (const std::optional<QString> refused = CheckDeskSale(sale)) {
        messages_.information(*refused);
        return;
    }
    if (messages_.question(DeskSaleMessages::Question(sale.goodsName, sale.quantity)) != MessageService::kYes)
        return;
    std::optional<QString> refused;
    const CommitEnd end = CommittingStep(messages_, {}, [&] {
        // The stamp and the time are taken here, after the question is answered, so a dialog left
        // open does not date the sale too early.
        const CashStamp stamp = captions_.stamp();
        refused = SellDeskGoods(session_, sale, clock_.now(), stamp);
    });
    if (end == CommitEnd::OutcomeUnknown) {
        // Maybe sold: nothing is left to confirm again until the sale is
        // checked and typed anew.
        startOver();
        return;
    }
    // The entries stay in place, so the same sale can be confirmed again without retyping.
    if (end == CommitEnd::Failed)
        return;
    if (refused) {
        messages_.information(*refused);
        return;
    }
    messages_.information(DeskSaleMessages::kSold);
}
