/*
 * Takes a further prepayment for one in-house order. Each non-spontaneous show resets the inputs,
 * reloads the orders and picks the main window's current one; confirm() then checks the amount,
 * asks, books it in a committing step and offers a new sheet. orders_ and the model rows share one
 * row index, which the current tile supplies, so listOrders() has to fill both in the same order.
 * The reload callback runs on every close event, after a cancel as well as after a top-up.
 */
#include "frontdesk/inhouse/top_up_form.h"

#include "common/message_service.h"
#include "common/ui/amount_box.h"
#include "common/ui/committing_step.h"
#include "common/ui/detail_panel.h"
#include "common/ui/form_buttons.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_state_pictures.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/inhouse/in_house_messages.h"
#include "frontdesk/print/template_fillers.h"
#include "frontdesk/print/template_form.h"

#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

const QSize kOrderTile(96, 80);

// The model's columns: the tile caption first, then the details.
enum Column { kGuest, kOrder, kIdType, kIdNumber, kAddress, kPayment, kPrepayment, kShortage, kRoomCharge, kColumns };

} // namespace

TForm14::TForm14(FrontDeskContext &context, QWidget *parent) : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(kCaption);

    auto *listBox = new QGroupBox(kOrderListCaption, this);
    listBox->setObjectName(QStringLiteral("TopUpOrderList"));
    tiles_ = new TileGrid(listBox);
    tiles_->setObjectName(QStringLiteral("TopUpOrderTiles"));
    tiles_->setGeometryInTiles(5, 4, kOrderTile);
    tiles_->setDefaultPicture(RoomStatePictures::room(RoomState::kOccupied));
    // kColumns comes last in the enum and so equals the number of columns. The details panel reads
    // this model by the same numbers: a new column needs its place in the enum, in the row built
    // by listOrders() and, to be seen, an addField() call.
    model_ = new QStandardItemModel(0, kColumns, this);
    tiles_->setModel(model_, {kGuest, kOrder});
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(tiles_);

    details_ = new DetailPanel(this);
    details_->setObjectName(QStringLiteral("TopUpOrderDetails"));
    details_->setPairsPerRow(2);
    details_->addField(QStringLiteral("业务单号："), kOrder, QStringLiteral("OrderField"));
    details_->addField(QStringLiteral("客人姓名："), kGuest, QStringLiteral("GuestField"));
    details_->addField(QStringLiteral("证件类型："), kIdType, QStringLiteral("IdTypeField"));
    details_->addField(QStringLiteral("证件号码："), kIdNumber, QStringLiteral("IdNumberField"));
    details_->addField(QStringLiteral("地址："), kAddress, QStringLiteral("AddressField"), DetailPanel::Span::Row);
    details_->addField(QStringLiteral("付款方式："), kPayment, QStringLiteral("PaymentField"));
    details_->addField(QStringLiteral("当前预付款："), kPrepayment, QStringLiteral("PrepaymentField"));
    details_->addField(QStringLiteral("费用不足："), kShortage, QStringLiteral("ShortageField"));
    details_->addField(QStringLiteral("当前房费："), kRoomCharge, QStringLiteral("RoomChargeField"));
    details_->bind(tiles_);

    amount_ = NewAmountBox(QStringLiteral("TopUpAmount"), this);
    amount_->setSingleStep(0.1);
    amount_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    remark_ = new QLineEdit(this);
    remark_->setObjectName(QStringLiteral("TopUpRemark"));
    // Created without a parent; addLayout() below hands it to the form's layout, which then owns
    // it.
    auto *entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("请输入续费金额："), this));
    entry->addWidget(amount_);
    entry->addWidget(new QLabel(QStringLiteral("元"), this));
    entry->addSpacing(16);
    entry->addWidget(new QLabel(QStringLiteral(" 备 注："), this));
    entry->addWidget(remark_, 1);

    confirm_ = NamedButton(QStringLiteral("   确  定"), QStringLiteral("ConfirmTopUpButton"), this);
    cancel_ = NamedButton(QStringLiteral("   取  消"), QStringLiteral("CancelTopUpButton"), this);
    connect(confirm_, &QPushButton::clicked, this, &TForm14::confirm);
    // Cancelling is a plain close, so closeEvent() still runs the reload.
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listBox);
    layout->addWidget(details_);
    layout->addLayout(entry);
    layout->addLayout(RightAlignedButtons({confirm_, cancel_}));
}

TForm14::~TForm14() = default;

// The result can be null, so both callers test it before use. It is fetched at each use and not
// kept in a member.
DbSession *TForm14::server()
{
    return ConnectedServer(context_);
}

// The bounds check turns a row of -1, or one past orders_, into 0, the value for no order.
qint64 TForm14::selectedOrder() const
{
    const int row = tiles_->currentRow();
    return row >= 0 && row < int(orders_.size()) ? orders_[size_t(row)].order : 0;
}

// Spontaneous shows come from the window system, such as restoring a minimised window. They return
// early so that a half-typed amount and remark survive.
void TForm14::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    remark_->setText(QStringLiteral(" "));
    ShowAmount(amount_, Amount());
    listOrders();
}

// Clears both lists before loading, so without a session the form shows no orders instead of stale
// ones.
void TForm14::listOrders()
{
    orders_.clear();
    model_->removeRows(0, model_->rowCount());
    // orders_ is assigned only if the query returns; when it throws, the list stays empty and the
    // button below is disabled.
    if (DbSession *session = server())
        ShowingErrors(*context_.messages, [&] { orders_ = ListTopUpOrderDetails(*session); });
    // The texts follow the order of Column, because the tiles and the details find them by
    // position.
    for (const TopUpOrderDetails &o : orders_) {
        QList<QStandardItem *> row;
        for (const QString &text : {o.guest, QString::number(o.order), o.idType, o.idNumber, o.address, o.paymentWay,
                                    o.prepayment.toGeneralText(), o.shortage, o.roomCharge})
            row << new QStandardItem(text);
        model_->appendRow(row);
    }
    confirm_->setEnabled(!orders_.empty());
    // By order number: two guests may share a name.
    const qint64 wanted = currentOrder_ ? currentOrder_() : 0;
    // Falls back to the first row when the wanted order is not listed, and to -1 when nothing is.
    // With orders 101, 102 and 103, wanting 102 gives row 1 and wanting 999 gives row 0.
    int current = orders_.empty() ? -1 : 0;
    for (size_t i = 0; i < orders_.size(); ++i) {
        if (orders_[i].order == wanted)
            current = int(i);
    }
    tiles_->setCurrentRow(current);
    details_->showRow(current);
}

// Each check returns before anything is written, and the form stays open for another try.
void TForm14::confirm()
{
    MessageService &messages = *context_.messages;
    const int row = tiles_->currentRow();
    if (row < 0 || row >= int(orders_.size())) {
        messages.information(TopUpMessage::kNoOrder);
        return;
    }
    // A copy, not a reference into orders_, which listOrders() clears and refills. The question,
    // the booking and the sheet thus all use the same order.
    const TopUpOrderDetails chosen = orders_[size_t(row)];
    const Amount amount = AmountIn(amount_);
    if (const std::optional<QString> refused = TopUpAmountRefusal(amount)) {
        messages.information(*refused);
        return;
    }
    if (messages.question(TopUpQuestion(chosen.guest, amount)) != MessageService::kYes)
        return;
    DbSession *session = server();
    if (!session)
        return;
    const CashStamp stamp = context_.captions->stamp();
    const CommitEnd end = CommittingStep(messages, TopUpMessage::kFailed, [&] {
        TopUpPrepayment(*session, chosen.order, amount, remark_->text(), stamp);
    });
    if (end == CommitEnd::OutcomeUnknown) {
        // Maybe topped up: closed as after a top-up, so one more click
        // cannot take the same money again.
        close();
        return;
    }
    // The form stays open with the amount and remark as typed.
    if (end == CommitEnd::Failed)
        return;
    // The top-up stands; the sheet is only offered.
    if (messages.question(TopUpMessage::kDone) == MessageService::kYes) {
        messages.information(InHouseMessage::kReturnOldSheet);
        ShowingErrors(messages, [&] { reprint(*session, chosen.order); });
    }
    close();
}

// Gets the order number but not the amount. Date and time are taken from the captions at this
// point, not from the stamp used for the booking.
void TForm14::reprint(DbSession &session, qint64 order)
{
    const StatusCaptions &captions = *context_.captions;
    const TemplatePrint pages =
        TemplateFillers::topUp(session, order, {captions.operatorCaption(), captions.date(), captions.time()});
    PrintTemplatePages(pages, *context_.clock, pdfFolder_, QString::number(order), *context_.messages);
}

// The callback is optional, and calling an empty std::function would throw, hence the test.
void TForm14::closeEvent(QCloseEvent *event)
{
    if (boardReload_)
        boardReload_();
    event->accept();
}
