/*
 * Lists the occupied rooms as tiles, shows the stay of the current one and offers two actions on
 * it: a further key card, or a longer planned stay. Each show of the form resets the inputs and
 * reads the list again into rooms_, from which the tile model is built. The two share row numbers,
 * so the current tile's row is also the index of its stay. After an extension that one row is read
 * back and replaced in both; the database work itself is done by ReissueGuestCard and ExtendStay.
 */
#include "frontdesk/inhouse/card_reissue_form.h"

#include "common/message_service.h"
#include "common/ui/committing_step.h"
#include "common/ui/detail_panel.h"
#include "common/ui/form_buttons.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/cards/card_encoder.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_state_pictures.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/goods/occupied_rooms.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

const QSize kRoomTile(76, 96);

// The model's columns: the tile caption first, then the stay.
enum Column { kRoom, kOrder, kStart, kPlannedStay, kBillingMode, kColumns };

// Builds one item per model column, in the order of the Column enum; a column added there needs
// its item here too. A room without a stay gets empty items, so the row keeps its full width and
// the detail fields have something to read. Planned stay and billing mode share a cell, while the
// mode also has its own.
QList<QStandardItem *> RowOf(const QString &room, const std::optional<OccupiedStay> &stay)
{
    QList<QStandardItem *> row{new QStandardItem(room)};
    if (!stay) {
        for (int c = 1; c < kColumns; ++c)
            row << new QStandardItem;
        return row;
    }
    row << new QStandardItem(QString::number(stay->order))
        << new QStandardItem(stay->startDate + QStringLiteral("  ") + stay->startTime)
        << new QStandardItem(QStringLiteral("%1 %2").arg(stay->plannedStay).arg(stay->billingMode))
        << new QStandardItem(stay->billingMode);
    return row;
}

} // namespace

TForm56::TForm56(FrontDeskContext &context, QWidget *parent) : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("Form56"));
    setWindowTitle(kCaption);

    auto *listCaption = new QLabel(kRoomListCaption, this);
    listCaption->setObjectName(QStringLiteral("RoomListCaption"));
    tiles_ = new TileGrid(this);
    tiles_->setObjectName(QStringLiteral("ReissueRooms"));
    tiles_->setGeometryInTiles(7, 2, kRoomTile);
    tiles_->setDefaultPicture(RoomStatePictures::room(RoomState::kOccupied));
    model_ = new QStandardItemModel(0, kColumns, this);
    tiles_->setModel(model_, {kRoom});
    // Activating a tile writes the card at once, just as the card button does, with the reason
    // shown at that moment.
    connect(tiles_, &TileGrid::tileActivated, this, &TForm56::writeCard);

    details_ = new DetailPanel(this);
    details_->setObjectName(QStringLiteral("ReissueStay"));
    details_->setPairsPerRow(2);
    details_->addField(QStringLiteral("业务单编号："), kOrder, QStringLiteral("OrderField"));
    details_->addField(QStringLiteral("开房日期："), kStart, QStringLiteral("StartField"));
    details_->addField(QStringLiteral("预住时间："), kPlannedStay, QStringLiteral("PlannedStayField"));
    details_->addField(QStringLiteral("计费方式："), kBillingMode, QStringLiteral("BillingModeField"));
    details_->bind(tiles_);

    reason_ = new QComboBox(this);
    reason_->setObjectName(QStringLiteral("ReasonBox"));
    // The offered reasons are suggestions: the operator may type another, and writeCard logs the
    // text as it stands in the box.
    reason_->setEditable(true);
    reason_->addItems(CardReissueReasons());
    reason_->setMinimumContentsLength(14);
    auto *reasonRow = new QHBoxLayout;
    reasonRow->addWidget(new QLabel(QStringLiteral("补刷卡原由:"), this));
    reasonRow->addWidget(reason_, 1);

    more_ = new QSpinBox(this);
    more_->setObjectName(QStringLiteral("ExtensionBox"));
    // The box cannot yield less than 1, but ExtendStay checks the amount again and also checks the
    // resulting total, which this range does not limit.
    more_->setRange(1, 9999);
    auto *extend = NamedButton(QStringLiteral(" 续 住 &Z"), QStringLiteral("ExtendButton"), this);
    connect(extend, &QPushButton::clicked, this, &TForm56::extendStay);
    auto *extendRow = new QHBoxLayout;
    extendRow->addWidget(new QLabel(QStringLiteral("现续住时间："), this));
    extendRow->addWidget(more_);
    extendRow->addWidget(extend);
    extendRow->addStretch(1);

    auto *card = NamedButton(QStringLiteral(" 刷 卡 &S"), QStringLiteral("CardButton"), this);
    auto *close = NamedButton(QStringLiteral("关闭 &C "), QStringLiteral("CloseButton"), this);
    connect(card, &QPushButton::clicked, this, &TForm56::writeCard);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listCaption);
    layout->addWidget(tiles_);
    layout->addWidget(details_);
    layout->addLayout(reasonRow);
    layout->addLayout(extendRow);
    layout->addStretch(1);
    layout->addLayout(RightAlignedButtons({card, close}));
}

TForm56::~TForm56() = default;

// May give null; the callers test for it before they read or write.
DbSession *TForm56::server()
{
    return ConnectedServer(context_);
}

void TForm56::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored. The operator's selection and input are kept then; a show by the program starts
    // afresh.
    if (event->spontaneous())
        return;
    reason_->setCurrentIndex(0);
    reason_->setEditText(CardReissueReasons().constFirst());
    more_->setValue(1);
    listRooms();
}

// Gathers the rooms first and fills the model afterwards, so rooms_ and the model get the same
// rows in the same order. Both database reads come before the first room is added: without a
// connection, or when a read fails, the form shows an empty list rather than the previous one.
void TForm56::listRooms()
{
    rooms_.clear();
    model_->removeRows(0, model_->rowCount());
    if (DbSession *session = server()) {
        ShowingErrors(*context_.messages, [&] {
            QStringList occupied;
            for (const OccupiedRoom &r : ListOccupiedRooms(*session))
                occupied << r.room;
            // The stays come in one read and are matched by room number here, which saves a query
            // per room. An occupied room without an in-house row keeps its tile but has no stay.
            QHash<QString, OccupiedStay> stays;
            for (const OccupiedStay &s : OccupiedStaysOf(*session, occupied))
                stays.insert(s.room, s);
            for (const QString &room : occupied) {
                const auto found = stays.constFind(room);
                rooms_.push_back({room, found == stays.cend() ? std::nullopt : std::optional(*found)});
            }
        });
    }
    for (const Listed &r : rooms_)
        model_->appendRow(RowOf(r.room, r.stay));
    // Row -1 means no current tile; selectedStay then returns nothing, and both actions end early.
    tiles_->setCurrentRow(rooms_.empty() ? -1 : 0);
    details_->showRow(tiles_->currentRow());
}

QStringList TForm56::listedRooms() const
{
    QStringList rooms;
    for (const Listed &r : rooms_)
        rooms << r.room;
    return rooms;
}

// An empty result has two causes, no current row or a room without a stay, and callers treat them
// alike.
std::optional<OccupiedStay> TForm56::selectedStay() const
{
    const int row = tiles_->currentRow();
    if (row < 0 || row >= int(rooms_.size()))
        return std::nullopt;
    return rooms_[size_t(row)].stay;
}

void TForm56::writeCard()
{
    // No room, or a room without its in-house row: nothing to write for.
    const std::optional<OccupiedStay> stay = selectedStay();
    DbSession *session = server();
    if (!stay || !session || !context_.localSettings)
        return;
    const CashStamp stamp = context_.captions->stamp();
    ShowingErrors(*context_.messages, [&] {
        // The listed stay may be out of date, which is why ReissueGuestCard looks it up again.
        // What it finds is not copied back to the tiles.
        ReissueGuestCard(*session, *context_.localSettings, cardMachine_.get(), *context_.messages, *stay,
                         reason_->currentText(), stamp);
    });
}

// The row and a copy of the stay are taken before the step starts, so the read-back reaches the
// row that was extended. readBack is used in two places: inside the step after a successful
// extension, and on its own when the outcome of the commit is unknown. A refusal changes nothing
// on the form and puts the focus back on the amount.
void TForm56::extendStay()
{
    const int row = tiles_->currentRow();
    const std::optional<OccupiedStay> stay = selectedStay();
    DbSession *session = server();
    if (!stay || !session)
        return;
    // Read back, so the form shows what the next card will carry.
    const auto readBack = [&] {
        Listed &listed = rooms_[size_t(row)];
        // Looks up by room alone: if another order has the room by now, the tile shows that
        // order's stay.
        listed.stay = OccupiedStayOf(*session, listed.room);
        const QList<QStandardItem *> items = RowOf(listed.room, listed.stay);
        // Replaces the whole row, as the order and start may have changed along with the planned
        // stay. The model owns the new items once they are set.
        for (int c = 0; c < kColumns; ++c)
            model_->setItem(row, c, items[c]);
        details_->showRow(row);
    };
    const CommitEnd end = CommittingStep(*context_.messages, {}, [&] {
        const StayExtension extended = ExtendStay(*session, stay->order, stay->room, more_->value());
        if (!extended.refusal.isEmpty()) {
            context_.messages->information(extended.refusal);
            more_->setFocus(Qt::OtherFocusReason);
            return;
        }
        readBack();
    });
    // Maybe extended: the stay as the server holds it, to be checked before
    // extending again.
    if (end == CommitEnd::OutcomeUnknown)
        ShowingErrors(*context_.messages, readBack);
}

// Runs at each close, whether or not something was extended.
void TForm56::closeEvent(QCloseEvent *event)
{
    if (boardReload_)
        boardReload_();
    QWidget::closeEvent(event);
}
