/*
 * Lets the clerk add rooms to an order that is already in the house. The order is chosen from
 * tiles and the rooms through an embedded RoomPicker, which calls back into the form for the
 * holder name, the room limit and board reloads. Confirming checks the choice, asks, and writes
 * all rooms in one committing step; only after that come the guest cards and the reprinted sheet,
 * whose failures no longer undo anything. Showing the form starts the picker afresh and closing it
 * finishes the picker, so the two must stay paired.
 */
#include "frontdesk/inhouse/add_room_form.h"

#include "common/message_service.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/cards/card_encoder.h"
#include "frontdesk/cards/issue_guest_card.h"
#include "frontdesk/checkin/room_picker.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_state_pictures.h"
#include "frontdesk/inhouse/add_rooms.h"
#include "frontdesk/print/template_fillers.h"
#include "frontdesk/print/template_form.h"
#include "frontdesk/stay/stay_values.h"

#include <QCloseEvent>
#include <QStringList>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>

TForm13::TForm13(FrontDeskContext &context, QWidget *parent) : QWidget(parent), context_(context)
{
    // Also part of the name under which rooms are held, see holder(), so it is more than a label.
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(kCaption);

    auto *orders = new QGroupBox(QStringLiteral("        在住客人列表    请选择加房客人"), this);
    orders->setObjectName(QStringLiteral("InHouseOrdersPanel"));
    orderTiles_ = new TileGrid(orders);
    orderTiles_->setObjectName(QStringLiteral("InHouseOrders"));
    orderTiles_->setGeometryInTiles(8, 1, QSize(96, 96));
    orderModel_ = new QStandardItemModel(this);
    // Columns 0 and 1 are the guest and the order number, in the order listOrders() appends them.
    orderTiles_->setModel(orderModel_, {0, 1});
    orderTiles_->setDefaultPicture(RoomStatePictures::room(RoomState::kOccupied));
    auto *ordersLayout = new QVBoxLayout(orders);
    ordersLayout->addWidget(orderTiles_);

    // The hooks call back into this form, so they read the selected order at the moment a room is
    // moved in, not the one selected when the form was built.
    picker_ = new RoomPicker(context_, QStringLiteral("      客人所加开房间"), this);
    // No prepayment is taken for added rooms: the proposal has no use.
    picker_->setHooks({[this] { return holder(); }, [this] { return moveInRefusal(); }, {}, [this] { reloadBoard(); }});

    confirm_ = NamedButton(QStringLiteral("确定加房  &A"), QStringLiteral("ConfirmButton"), this);
    auto *cancel = NamedButton(QStringLiteral("  取消返回   &C  "), QStringLiteral("CancelButton"), this);
    connect(confirm_, &QPushButton::clicked, this, &TForm13::confirm);
    // The picker's " 移  入 &A" keeps its caption, but on this form Alt+A
    // confirms: two buttons with one mnemonic would only take turns at focus.
    picker_->moveInButton()->setShortcut(QKeySequence());
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(orders);
    layout->addWidget(picker_, 1);
    layout->addLayout(RightAlignedButtons({confirm_, cancel}));
}

TForm13::~TForm13() = default;

// May be null when there is no connection, so callers test it before use.
DbSession *TForm13::server()
{
    return ConnectedServer(context_);
}

// Workstation and form name together identify the holds. The addition is given the same name, so
// it must not change between picking and confirming.
QString TForm13::holder() const
{
    return RoomHolder(context_.workstation, objectName());
}

std::optional<InHouseOrder> TForm13::selectedOrder() const
{
    const int row = orderTiles_->currentRow();
    // Tiles and orders_ share their index, so a row is only meaningful while both were filled by
    // the same listOrders() call. With no tile selected the result is empty.
    if (row < 0 || row >= int(orders_.size()))
        return std::nullopt;
    return orders_[size_t(row)];
}

const CheckInWorkList &TForm13::workList() const
{
    return picker_->workList();
}

void TForm13::moveIn()
{
    picker_->moveIn();
}

void TForm13::moveOut()
{
    picker_->moveOut();
}

QString TForm13::moveInRefusal()
{
    // The order's rooms so far count against its seven, settled ones too.
    const auto order = selectedOrder();
    DbSession *session = server();
    const int history = order && session ? OrderHistoryRooms(*session, order->order) : 0;
    // Strictly below the limit, because one more room is about to be moved in: with 5 earlier
    // rooms and 1 picked, 6 < 7 lets it in; with 2 picked it is refused. Without a selected order
    // only the picked rooms count, so confirm() has to count again.
    if (int(picker_->workList().rooms().size()) + history < kMaxCheckInRooms)
        return {};
    return SevenRoomsMessage(history);
}

// Selects the tile of the given order, or the first one if that order is not listed; 0 serves as
// "no order in mind". An empty list leaves nothing selected.
void TForm13::listOrders(qint64 current)
{
    orders_.clear();
    if (DbSession *session = server())
        orders_ = ListInHouseOrders(*session);
    orderModel_->removeRows(0, orderModel_->rowCount());
    int currentRow = orders_.empty() ? -1 : 0;
    for (size_t i = 0; i < orders_.size(); ++i) {
        orderModel_->appendRow(
            {new QStandardItem(orders_[i].guest), new QStandardItem(QString::number(orders_[i].order))});
        if (orders_[i].order == current)
            currentRow = int(i);
    }
    orderTiles_->setCurrentRow(currentRow);
}

void TForm13::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example on restoring a minimised window;
    // starting over then would throw away the rooms being picked.
    if (event->spontaneous())
        return;
    // A confirmed addition closes the form with the button still off, so it is switched on again
    // for the next showing.
    confirm_->setEnabled(true);
    if (!server())
        return;
    ShowingErrors(*context_.messages, [&] {
        // Only this form's leftover holds: another desk's picking goes on.
        picker_->start(Amount(), QString());
        listOrders(currentOrder_ ? currentOrder_() : 0);
    });
}

void TForm13::confirm()
{
    DbSession *session = server();
    if (!session)
        return;
    const auto order = selectedOrder();
    if (!order) {
        context_.messages->information(AddRoomMessage::kNoOrder);
        return;
    }
    // A copy, because the picker's list can change or be finished while the cards still need the
    // added rooms.
    const std::vector<CheckInRoom> rooms = picker_->workList().rooms();
    // Refused before the question; the addition checks both again under its locks.
    QString problem;
    if (!ShowingErrors(*context_.messages, [&] {
            const int history = OrderHistoryRooms(*session, order->order);
            // Here the picked rooms are already counted, so exactly the limit is allowed: 5
            // earlier and 2 picked pass, 5 and 3 do not. This catches an order changed after the
            // rooms were picked.
            if (int(rooms.size()) + history > kMaxCheckInRooms)
                problem = SevenRoomsMessage(history);
        }))
        return;
    if (problem.isEmpty() && rooms.empty())
        problem = AddRoomMessage::kNoRooms;
    if (!problem.isEmpty()) {
        context_.messages->information(problem);
        return;
    }
    // Off from the question until the outcome is known, so the same rooms cannot be confirmed
    // twice. It comes back on when the clerk declines or can still correct the choice.
    confirm_->setEnabled(false);
    if (context_.messages->question(kQuestion) != MessageService::kYes) {
        confirm_->setEnabled(true);
        return;
    }
    const CashStamp stamp = context_.captions->stamp();
    AddRoomsResult result;
    if (CommittingStep(*context_.messages, AddRoomMessage::kFailed, [&] {
            result = AddRoomsToOrder(*session, order->order, rooms, holder(), stamp, &RoomStatePictures::png);
        }) != CommitEnd::Done) {
        // As after a failure: the board shows what the server holds now.
        reloadBoard();
        close();
        return;
    }
    // The step ran through but the addition was refused. Lost rooms leave the picker and the rest
    // stay picked for another try; only the general failure message closes the form.
    if (!result.confirmed) {
        context_.messages->information(result.message);
        // The clerk picks other rooms for those lost.
        if (!result.lostRooms.isEmpty())
            picker_->dropLostRooms(result.lostRooms);
        reloadBoard();
        if (result.message == AddRoomMessage::kFailed)
            close();
        else
            confirm_->setEnabled(true);
        return;
    }
    // Reloaded before the card and print questions, so the board already shows the new rooms while
    // these wait for an answer.
    reloadBoard();
    afterCommit(*order, rooms, result.roomsBefore);
    close();
}

void TForm13::afterCommit(const InHouseOrder &order, const std::vector<CheckInRoom> &rooms, int roomsBefore)
{
    DbSession &session = *server();
    // The addition stands; what fails from here on is only reported.
    issueCards(session, order.order, rooms);
    MessageService &messages = *context_.messages;
    if (messages.question(AddRoomMessage::kDone) == MessageService::kYes)
        reprint(session, order, roomsBefore);
}

void TForm13::issueCards(DbSession &session, qint64 order, const std::vector<CheckInRoom> &rooms)
{
    // Without local settings no cards are issued, and the clerk is not told.
    if (!context_.localSettings)
        return;
    MessageService &messages = *context_.messages;
    ShowingErrors(messages, [&] {
        const std::vector<GuestCardRoom> stays = OrderCardRooms(session, int(order));
        // One question per added room; a room the order had before keeps its card.
        for (const CheckInRoom &room : rooms) {
            // Searched from the back, because an order can have had the same room before: of two
            // entries for one room number, the last is used.
            const auto stay = std::find_if(stays.rbegin(), stays.rend(),
                                           [&](const GuestCardRoom &s) { return s.roomNumber == room.room; });
            if (stay != stays.rend())
                IssueGuestCard(*context_.localSettings, cardMachine_.get(), messages, {*stay});
        }
    });
}

void TForm13::reprint(DbSession &session, const InHouseOrder &order, int roomsBefore)
{
    MessageService &messages = *context_.messages;
    // The notice about the old sheet depends on how the order is paid and comes before printing;
    // other ways of payment get none.
    if (order.paymentWay == StayValue::kSigned)
        messages.information(AddRoomMessage::kInsertSignedSheet);
    else if (StayValue::kPrepaidWays.contains(order.paymentWay))
        messages.information(AddRoomMessage::kReturnOldSheet);
    ShowingErrors(messages, [&] {
        const StatusCaptions &captions = *context_.captions;
        // The whole order's check-in sheet, or the added rooms three times
        // on a signed order's triple sheet.
        const TemplatePrint pages = TemplateFillers::addRoom(
            session, order.order, roomsBefore, {captions.operatorCaption(), captions.date(), captions.time()});
        // Nothing to print for this order, so no print step is started.
        if (pages.empty())
            return;
        PrintTemplatePages(pages, *context_.clock, pdfFolder_, QString::number(order.order), messages);
    });
}

void TForm13::reloadBoard()
{
    // The callback is optional; without one there is no board to refresh.
    if (boardReload_)
        boardReload_();
}

void TForm13::keyPressEvent(QKeyEvent *event)
{
    // Escape goes through close(), so it gets the same clean-up as the cancel button.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Cancel, Escape and the ends of confirm() all pass through here, so the picker is finished in one
// place. The board is reloaded after that, to show the rooms as the picker leaves them.
void TForm13::closeEvent(QCloseEvent *event)
{
    picker_->setDaily();
    picker_->finish();
    reloadBoard();
    event->accept();
}
