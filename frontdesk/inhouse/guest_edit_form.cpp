/*
 * Lets the desk correct the guest data of an order in the house. Each show lists the orders as
 * tiles, picks the main window's current order if it is among them, and loads that order into the
 * fields. Choosing another tile tells the main window first and then loads the new order, while
 * listing_ silences tile changes that come from refilling the list. Confirming writes the fields
 * to the order held in loadedOrder_, with the remark aimed at remarkRoom_, then reloads the board
 * and the tiles but not the fields.
 */
#include "frontdesk/inhouse/guest_edit_form.h"

#include "common/db/db_error.h"
#include "common/message_service.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/checkin/guest_lists.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_state_pictures.h"
#include "frontdesk/desk/room_states.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

const QSize kOrderTile(96, 80);
const QString kMale = QStringLiteral("男");
const QString kFemale = QStringLiteral("女");

QLineEdit *NewEdit(const QString &objectName, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

// The list only offers suggestions: the box is editable, so a stored value missing from the list
// can still be shown and read back as plain text.
QComboBox *NewFreeCombo(const QString &objectName, const QStringList &items, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->addItems(items);
    box->setEditable(true);
    // What is typed is a value, not a new entry of the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

} // namespace

TForm65::TForm65(FrontDeskContext &context, QWidget *parent) : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("Form65"));
    setWindowTitle(kCaption);

    tiles_ = new TileGrid(this);
    tiles_->setObjectName(QStringLiteral("GuestEditOrderTiles"));
    tiles_->setGeometryInTiles(7, 2, kOrderTile);
    tiles_->setDefaultPicture(RoomStatePictures::room(RoomState::kOccupied));
    // Two columns per tile, guest name then order number, in the same row order as orders_.
    // selectedOrder relies on that match to turn a tile row into an order.
    model_ = new QStandardItemModel(0, 2, this);
    tiles_->setModel(model_, {0, 1});
    connect(tiles_, &TileGrid::currentRowChanged, this, &TForm65::onCurrentRowChanged);

    auto *fieldsBox = new QGroupBox(this);
    fieldsBox->setObjectName(QStringLiteral("GuestEditFields"));
    name_ = NewEdit(QStringLiteral("NameEdit"), fieldsBox);
    origin_ = NewFreeCombo(QStringLiteral("OriginCombo"), GuestLists::kOrigins, fieldsBox);
    kind_ = NewFreeCombo(QStringLiteral("KindCombo"), GuestLists::kKinds, fieldsBox);
    male_ = new QRadioButton(kMale, fieldsBox);
    male_->setObjectName(QStringLiteral("MaleRadio"));
    female_ = new QRadioButton(kFemale, fieldsBox);
    female_->setObjectName(QStringLiteral("FemaleRadio"));
    auto *sexes = new QButtonGroup(this);
    sexes->addButton(male_);
    sexes->addButton(female_);
    // One button of the exclusive pair starts checked, so typed() has a sex to read even before a
    // guest is loaded.
    male_->setChecked(true);
    idType_ = NewEdit(QStringLiteral("IdTypeEdit"), fieldsBox);
    idNumber_ = NewEdit(QStringLiteral("IdNumberEdit"), fieldsBox);
    address_ = NewEdit(QStringLiteral("AddressEdit"), fieldsBox);
    remark_ = NewEdit(QStringLiteral("RemarkEdit"), fieldsBox);

    const auto label = [fieldsBox](const QString &text) { return new QLabel(text, fieldsBox); };
    auto *sexRow = new QHBoxLayout;
    sexRow->addWidget(male_);
    sexRow->addWidget(female_);
    sexRow->addStretch();
    auto *fields = new QGridLayout(fieldsBox);
    fields->addWidget(label(QStringLiteral("姓 名：")), 0, 0);
    fields->addWidget(name_, 0, 1);
    fields->addWidget(label(QStringLiteral("籍 贯：")), 0, 2);
    fields->addWidget(origin_, 0, 3);
    fields->addWidget(label(QStringLiteral("性质：")), 1, 0);
    fields->addWidget(kind_, 1, 1);
    fields->addWidget(label(QStringLiteral("性别：")), 1, 2);
    fields->addLayout(sexRow, 1, 3);
    fields->addWidget(label(QStringLiteral("证件类型：")), 2, 0);
    fields->addWidget(idType_, 2, 1);
    fields->addWidget(label(QStringLiteral("证件号码：")), 2, 2);
    fields->addWidget(idNumber_, 2, 3);
    fields->addWidget(label(QStringLiteral("地 址：")), 3, 0);
    fields->addWidget(address_, 3, 1, 1, 3);
    fields->addWidget(label(QStringLiteral("备 注：")), 4, 0);
    fields->addWidget(remark_, 4, 1, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    confirm_ = NamedButton(QStringLiteral(" 确定修改 "), QStringLiteral("ConfirmGuestEditButton"), this);
    cancel_ = NamedButton(QStringLiteral(" 取消返回 "), QStringLiteral("CancelGuestEditButton"), this);
    connect(confirm_, &QPushButton::clicked, this, &TForm65::confirm);
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tiles_);
    layout->addWidget(fieldsBox);
    layout->addLayout(RightAlignedButtons({confirm_, cancel_}));
}

TForm65::~TForm65() = default;

// May be null when there is no connection, so callers test the result before using it.
DbSession *TForm65::server()
{
    return ConnectedServer(context_);
}

qint64 TForm65::selectedOrder() const
{
    // The row is checked against orders_ because the grid can have no current tile (-1) or, while
    // listing, a row for which no order is held. Both give 0, which the form reads as no order.
    const int row = tiles_->currentRow();
    return row >= 0 && row < int(orders_.size()) ? orders_[size_t(row)].order : 0;
}

void TForm65::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Reloading then would throw away what the person had typed.
    if (event->spontaneous())
        return;
    // The tile change inside listOrders is silenced, so the load has to be called here. This is
    // the one load that asks for defaults; a later tile choice loads the values without them.
    listOrders(currentOrder_ ? currentOrder_() : 0);
    load(true);
}

void TForm65::listOrders(qint64 wanted)
{
    // Filling the model moves the current tile; that is no choice of the person.
    listing_ = true;
    // Emptied before the query, so a lost connection or a failed read leaves no tiles and a
    // disabled confirm button instead of the previous list.
    orders_.clear();
    model_->removeRows(0, model_->rowCount());
    if (DbSession *session = server())
        ShowingErrors(*context_.messages, [&] { orders_ = ListInHouseOrders(*session); });
    for (const InHouseOrder &o : orders_)
        model_->appendRow({new QStandardItem(o.guest), new QStandardItem(QString::number(o.order))});
    confirm_->setEnabled(!orders_.empty());
    // By order number: two guests may share a name.
    int current = orders_.empty() ? -1 : 0;
    // The first tile is the fallback when the wanted order is not listed. With orders 11, 15 and
    // 20, wanting 15 gives row 1, while wanting 0 or 99 gives row 0.
    for (size_t i = 0; i < orders_.size(); ++i) {
        if (orders_[i].order == wanted)
            current = int(i);
    }
    // Must run while listing_ is still set, or the row change would reach onCurrentRowChanged and
    // load over the fields.
    tiles_->setCurrentRow(current);
    listing_ = false;
}

void TForm65::onCurrentRowChanged(int)
{
    if (listing_)
        return;
    const qint64 order = selectedOrder();
    // A mouse move or a key on the tiles that leaves the order as it was
    // keeps what was typed.
    if (order == 0 || order == loadedOrder_)
        return;
    // The main window follows before the load, because load asks currentRoom_ for that window's
    // room of the order.
    if (orderSelection_)
        orderSelection_(order);
    load(false);
}

void TForm65::load(bool defaults)
{
    const qint64 order = selectedOrder();
    loadedOrder_ = order;
    // Cleared before anything can return early, so a room of the previous order is never kept as
    // the target of this order's remark.
    remarkRoom_.clear();
    if (order == 0)
        return;
    DbSession *session = server();
    if (!session)
        return;
    std::optional<InHouseGuest> guest;
    ShowingErrors(*context_.messages, [&] {
        // The room is settled once and kept: the remark is read from it here, and confirm later
        // writes the remark back to the same room even if the main window has moved on.
        remarkRoom_ = InHouseRemarkRoom(*session, order, currentRoom_ ? currentRoom_(order) : QString());
        guest = LoadInHouseGuest(*session, order, remarkRoom_, defaults);
    });
    if (!guest)
        return;
    name_->setText(guest->name);
    // Sets the text itself instead of looking up an entry, so a value outside the list appears as
    // stored.
    origin_->setEditText(guest->origin);
    kind_->setEditText(guest->kind);
    (guest->sex == kMale ? male_ : female_)->setChecked(true);
    idType_->setText(guest->idType);
    idNumber_->setText(guest->idNumber);
    address_->setText(guest->address);
    remark_->setText(guest->remark);
}

// The values are positional and must follow the member order of InHouseGuest; most are strings, so
// a swapped pair would still compile.
InHouseGuest TForm65::typed() const
{
    return {name_->text(),     origin_->currentText(),   kind_->currentText(),
            male_->isChecked() ? kMale : kFemale,       idType_->text(),
            idNumber_->text(), address_->text(),         remark_->text()};
}

void TForm65::confirm()
{
    MessageService &messages = *context_.messages;
    const qint64 order = loadedOrder_;
    if (order == 0)
        return;
    const InHouseGuest guest = typed();
    // A name of blanks alone counts as empty. Trimming serves the test only: the name is passed on
    // as typed.
    if (guest.name.trimmed().isEmpty()) {
        messages.information(GuestEditMessage::kNoName);
        return;
    }
    DbSession *session = server();
    if (!session)
        return;
    // Three ends are told apart. Failed stops here with the fields and tiles untouched, Done shows
    // the success message, and an unknown end skips that message but still refreshes the board and
    // tiles.
    const CommitEnd end = CommittingStep(messages, GuestEditMessage::kFailed,
                                         [&] { EditInHouseGuest(*session, order, guest, remarkRoom_); });
    if (end == CommitEnd::Failed)
        return;
    // Maybe saved: the board and tiles show what the server holds, as after a save.
    if (end == CommitEnd::Done)
        messages.information(GuestEditMessage::kDone);
    if (boardReload_)
        boardReload_();
    // The tiles show the corrected name; the fields keep what was written.
    listOrders(order);
}

// The board is reloaded on closing whether or not an edit was confirmed. The cancel button comes
// through here too, since it is connected to close.
void TForm65::closeEvent(QCloseEvent *event)
{
    if (boardReload_)
        boardReload_();
    event->accept();
}
