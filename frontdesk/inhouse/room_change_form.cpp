/*
 * Pairs a room in use with a clean one, proposes a price for the new room and runs the change. Row
 * n of each list's model is element n of stays_ or cleanRooms_, so the current tile row serves as
 * the index of the selection. Showing the form fills both lists and then proposes a price; each
 * later pick proposes one again, except while listing_ is above 0. changeRoom checks the price,
 * asks, and hands the write to ChangeRoom. Only after a change that stands does it issue the card,
 * list the rooms anew and reload the board.
 */
#include "frontdesk/inhouse/room_change_form.h"

#include "common/message_service.h"
#include "common/ui/amount_box.h"
#include "common/ui/committing_step.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/tile_grid.h"
#include "common/ui/writing_fields.h"
#include "frontdesk/cards/card_encoder.h"
#include "frontdesk/cards/issue_guest_card.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_state_pictures.h"
#include "frontdesk/inhouse/card_reissue.h"
#include "frontdesk/stay/stay_values.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The constructor makes one label of each entry and numbers its object name by position,
// Instruction1 to Instruction3, so reordering the entries also moves the names.
const QStringList kInstructions = {
    QStringLiteral("请在两列表中点选好调换房间，然后点 换房 ！               "),
    QStringLiteral("已产生商品费用或房费的房间，不能在此换房，               "),
    QStringLiteral("请使用加房功能加房，然后使用退房功能退去现住房间。               "),
};

// listRooms appends its items in this order, and the tiles pick their lines by these indexes, so a
// column moved here must be moved in both places.
const QStringList kOccupiedColumns = {QStringLiteral("业务单编号"), QStringLiteral("所开房间号"),
                                      QStringLiteral("客人姓名"),   QStringLiteral("房间类型"),
                                      QStringLiteral("开房价"),     QStringLiteral("开房日期"),
                                      QStringLiteral("开房时间")};
// The tiles' price line, kept beside the grid's columns.
const int kOccupiedPriceLine = 7;

// The same order as the items listRooms appends for a clean room; the tiles take columns 0 and 1.
const QStringList kCleanColumns = {QStringLiteral("客房号"), QStringLiteral("房间类型"), QStringLiteral("房间单价"),
                                   QStringLiteral("钟点房价"), QStringLiteral("客房状态")};

// The cells are read-only because changeRoom reads stays_ and cleanRooms_, not the model: a text
// edited in the grid would show a value the change does not use.
QStandardItem *Item(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// Row of `rooms` whose room number is `room`; the first row when none is,
// -1 when the list is empty.
template <typename Rooms, typename RoomOf>
int RowOf(const Rooms &rooms, const QString &room, RoomOf roomOf)
{
    for (size_t i = 0; i < rooms.size(); ++i) {
        if (roomOf(rooms[i]) == room)
            return int(i);
    }
    // With rooms 103 and 105, asking for 104 gives 0, so something stays selected; the -1 of an
    // empty list makes currentStay or currentCleanRoom return null.
    return rooms.empty() ? -1 : 0;
}

} // namespace

// The lists are built and connected before the price box and the unit label exist. That works
// because proposePrice returns at once without a stay, and stays_ is empty until the form is first
// shown.
TForm12::TForm12(FrontDeskContext &context, QWidget *parent) : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(kCaption);

    auto *layout = new QVBoxLayout(this);
    int line = 0;
    for (const QString &text : kInstructions) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("Instruction%1").arg(++line));
        layout->addWidget(label);
    }

    auto *lists = new QHBoxLayout;
    // buildList sets the grid, tiles and model pointers through its reference parameters, so
    // everything below that uses them has to come after these two calls.
    lists->addWidget(buildList(QStringLiteral("       有客房列表 "), QStringLiteral("Occupied"), occupiedGrid_,
                               occupiedTiles_, occupiedModel_),
                     1);
    lists->addWidget(buildList(QStringLiteral("      清洁房列表 "), QStringLiteral("Clean"), cleanGrid_, cleanTiles_,
                               cleanModel_),
                     1);
    layout->addLayout(lists, 1);

    // The extra empty heading is for the eighth column, the tiles' price line at index 7, which
    // the grid hides.
    occupiedModel_->setHorizontalHeaderLabels(kOccupiedColumns + QStringList{QString()});
    // The tile lines are the room number, the price line and the room type, in that order.
    occupiedTiles_->setModel(occupiedModel_, {1, kOccupiedPriceLine, 3});
    occupiedTiles_->setDefaultPicture(RoomStatePictures::room(RoomState::kOccupied));
    occupiedGrid_->setColumnHidden(kOccupiedPriceLine, true);
    cleanModel_->setHorizontalHeaderLabels(kCleanColumns);
    cleanTiles_->setModel(cleanModel_, {0, 1});
    cleanTiles_->setDefaultPicture(RoomStatePictures::room(RoomState::kClean));
    // Connected after buildList has given the grid its model: setModel puts a new selection model
    // in place, and a connection to an earlier one would hear nothing.
    keepInStep(occupiedGrid_, occupiedTiles_);
    keepInStep(cleanGrid_, cleanTiles_);
    // A room chosen by mouse or keys, on the tiles or the grid, proposes its
    // own price: a change never takes the price of the room shown before.
    connect(cleanTiles_, &TileGrid::currentRowChanged, this, &TForm12::cleanRoomPicked);
    // Connected beside the row change so that a click proposes the price again even where the
    // current row stays the same; a price typed before is then overwritten.
    connect(cleanTiles_, &TileGrid::tileClicked, this, &TForm12::cleanRoomPicked);
    // Another stay may be billed by the hour rather than the day.
    connect(occupiedTiles_, &TileGrid::currentRowChanged, this, [this] {
        // While listRooms sets the two rows one after the other, the pair is not settled yet; its
        // callers propose the price once both are.
        if (!listing_)
            proposePrice(kDailyUnit, kHourlyUnit);
    });
    connect(cleanGrid_, &QTableView::clicked, this, &TForm12::cleanRoomPicked);

    newPrice_ = NewAmountBox(QStringLiteral("NewPriceBox"), this);
    priceUnit_ = new QLabel(kDailyUnit, this);
    priceUnit_->setObjectName(QStringLiteral("PriceUnit"));
    // Room for the longest unit, so a change of unit does not move the row.
    priceUnit_->setMinimumWidth(priceUnit_->fontMetrics().horizontalAdvance(kHourlyUnitPicked) + 4);
    toClean_ = new QRadioButton(QStringLiteral("清洁房"), this);
    toClean_->setObjectName(QStringLiteral("ToCleanChoice"));
    toCleaning_ = new QRadioButton(QStringLiteral("清扫房"), this);
    toCleaning_->setObjectName(QStringLiteral("ToCleaningChoice"));
    auto *choice = new QButtonGroup(this);
    choice->addButton(toClean_);
    choice->addButton(toCleaning_);
    // The group keeps one of the two checked, so changeRoom reads toCleaning_ alone: unchecked
    // means 清洁.
    toClean_->setChecked(true);

    auto *fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("新换房间房价：             "), this));
    fields->addWidget(newPrice_);
    fields->addWidget(priceUnit_);
    fields->addSpacing(24);
    fields->addWidget(new QLabel(QStringLiteral("换房后原房间转为:    "), this));
    fields->addWidget(toClean_);
    fields->addWidget(toCleaning_);
    fields->addStretch(1);
    layout->addLayout(fields);

    change_ = NamedButton(QStringLiteral("  换  房  "), QStringLiteral("ChangeButton"), this);
    auto *close = NamedButton(QStringLiteral("  返  回  "), QStringLiteral("ReturnButton"), this);
    connect(change_, &QPushButton::clicked, this, &TForm12::changeRoom);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addLayout(RightAlignedButtons({change_, close}));
}

TForm12::~TForm12() = default;

DbSession *TForm12::server()
{
    return ConnectedServer(context_);
}

// Builds one titled panel with a grid above its tiles and returns the panel; the three widgets'
// object names grow from `name`, so Occupied gives OccupiedPanel, OccupiedGrid and OccupiedRooms.
// The model belongs to the form, the grid and tiles to the panel.
QWidget *TForm12::buildList(const QString &caption, const QString &name, QTableView *&grid, TileGrid *&tiles,
                            QStandardItemModel *&model)
{
    auto *panel = new QGroupBox(caption, this);
    panel->setObjectName(name + QStringLiteral("Panel"));
    model = new QStandardItemModel(this);
    grid = new QTableView(panel);
    grid->setObjectName(name + QStringLiteral("Grid"));
    grid->setModel(model);
    SetUpRecordGrid(grid);
    FittedColumns::install(grid);
    tiles = new TileGrid(panel);
    tiles->setObjectName(name + QStringLiteral("Rooms"));
    tiles->setGeometryInTiles(4, 2, QSize(96, 110));
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(grid, 1);
    layout->addWidget(tiles, 0, Qt::AlignTop);
    return panel;
}

// The grid and the tiles show one list: a row made current in either is
// current in both.
void TForm12::keepInStep(QTableView *grid, TileGrid *tiles)
{
    // The row comparison ends the exchange: tile row 3 selects grid row 3, whose signal finds the
    // tiles already at 3 and sets nothing.
    connect(tiles, &TileGrid::currentRowChanged, grid, [grid](int row) {
        if (row >= 0 && grid->currentIndex().row() != row)
            grid->selectRow(row);
    });
    // An invalid index, as when the model has been emptied, is passed over and leaves the tiles'
    // row to listRooms.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, tiles,
            [tiles](const QModelIndex &current) {
                if (current.isValid() && tiles->currentRow() != current.row())
                    tiles->setCurrentRow(current.row());
            });
}

void TForm12::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimizing; listing
    // again then would discard the selection and the price typed.
    if (event->spontaneous())
        return;
    toClean_->setChecked(true);
    listRooms(boardOccupied_ ? boardOccupied_() : QString(), boardClean_ ? boardClean_() : QString());
    // Needed here because listRooms mutes the proposals that its own row changes would make.
    proposePrice(kDailyUnit, kHourlyUnit);
}

// Reads both lists again and makes the named rooms current. The vectors are emptied first, so
// without a connection the form shows empty lists rather than the rows of the last listing.
void TForm12::listRooms(const QString &occupied, const QString &clean)
{
    // Holds listing_ above 0 until this function returns, which covers the row changes at its end.
    WritingFields listing(listing_);
    stays_.clear();
    cleanRooms_.clear();
    if (DbSession *session = server()) {
        ShowingErrors(*context_.messages, [&] {
            stays_ = ListInHouseRoomStays(*session);
            cleanRooms_ = ListCleanRooms(*session);
            // Reversed before the model is filled, so model row n still matches cleanRooms_[n].
            std::reverse(cleanRooms_.begin(), cleanRooms_.end());   // 客房号 DESC
        });
    }
    // Only the rows are removed; clear() would take the headings set in the constructor with them.
    occupiedModel_->removeRows(0, occupiedModel_->rowCount());
    for (const InHouseRoomStay &s : stays_) {
        occupiedModel_->appendRow({Item(QString::number(s.order)), Item(s.room), Item(s.guest), Item(s.roomType),
                                   Item(s.price.toGeneralText()), Item(s.startDate), Item(s.startTime),
                                   Item(QStringLiteral("￥：") + s.price.toGeneralText())});
    }
    cleanModel_->removeRows(0, cleanModel_->rowCount());
    for (const CleanRoom &r : cleanRooms_) {
        cleanModel_->appendRow({Item(r.room), Item(r.roomType), Item(r.price.toGeneralText()),
                                Item(r.hourlyPrice.toGeneralText()), Item(RoomState::kClean)});
    }
    // Set last, when the rows to select exist in the model.
    occupiedTiles_->setCurrentRow(RowOf(stays_, occupied, [](const InHouseRoomStay &s) { return s.room; }));
    cleanTiles_->setCurrentRow(RowOf(cleanRooms_, clean, [](const CleanRoom &r) { return r.room; }));
}

// The pointer leads into stays_ and dies with the next listRooms. The upper bound covers a tile
// row that outlasts a shorter list.
const InHouseRoomStay *TForm12::currentStay() const
{
    const int row = occupiedTiles_->currentRow();
    return row >= 0 && row < int(stays_.size()) ? &stays_[size_t(row)] : nullptr;
}

const CleanRoom *TForm12::currentCleanRoom() const
{
    const int row = cleanTiles_->currentRow();
    return row >= 0 && row < int(cleanRooms_.size()) ? &cleanRooms_[size_t(row)] : nullptr;
}

// The unit follows the stay's billing mode alone, the price the mode and the clean room together.
// For a room at 150 a day and 30 an hour, a daily stay is offered 150 and one of another mode 30.
// Without a clean room the unit still changes and the price box keeps its amount.
void TForm12::proposePrice(const QString &dailyUnit, const QString &hourlyUnit)
{
    const InHouseRoomStay *stay = currentStay();
    const CleanRoom *room = currentCleanRoom();
    if (!stay)
        return;
    const bool daily = stay->billingMode == StayValue::kDaily;
    priceUnit_->setText(daily ? dailyUnit : hourlyUnit);
    if (room)
        ShowAmount(newPrice_, ProposedChangePrice(stay->billingMode, *room));
}

void TForm12::cleanRoomPicked()
{
    if (!listing_)
        proposePrice(kDailyUnitPicked, kHourlyUnitPicked);
}

void TForm12::changeRoom()
{
    // Nothing to change from or to: the button does nothing.
    const InHouseRoomStay *picked = currentStay();
    const CleanRoom *target = currentCleanRoom();
    DbSession *session = server();
    if (!picked || !target || !session)
        return;
    MessageService &messages = *context_.messages;
    // A price the change refuses is said before the question, not after it.
    if (const std::optional<QString> refused = RoomChangePriceRefusal(AmountIn(newPrice_))) {
        messages.information(*refused);
        return;
    }
    if (messages.question(RoomChangeMessage::kQuestion) != MessageService::kYes)
        return;
    // Copied because listRooms clears the vectors that picked and target point into, while newRoom
    // is still being passed to it by reference.
    const InHouseRoomStay stay = *picked;
    const QString newRoom = target->room;
    const CashStamp stamp = context_.captions->stamp();
    const RoomChangeInput input{stay.order, stay.room, newRoom, AmountIn(newPrice_), toCleaning_->isChecked()};
    RoomChangeResult result;
    // Done means only that the call came back with a result; whether a room was changed is told by
    // result.outcome below.
    if (CommittingStep(messages, RoomChangeMessage::kFailed, [&] {
            result = ChangeRoom(*session, input, stamp, &RoomStatePictures::png);
        }) != CommitEnd::Done) {
        close();   // as after a failure; closing refreshes the board
        return;
    }
    // A refusal leaves the form open with its selection, so the price or the room can be put
    // right; a failure closes it, and closeEvent reloads the board.
    switch (result.outcome) {
    case RoomChangeOutcome::Refused:
    case RoomChangeOutcome::NoOpenStay:
        messages.information(result.message);
        return;
    case RoomChangeOutcome::Failed:
        messages.information(result.message);
        close();
        return;
    case RoomChangeOutcome::Changed:
        break;
    }
    // The change stands; a card that fails is only reported.
    issueCard(*session, stay.order, newRoom);
    // The stay now sits in the new room: after a change from 103 to 107, 107 becomes current among
    // the occupied rooms and the first clean room on the other side.
    listRooms(newRoom, {});
    proposePrice(kDailyUnit, kHourlyUnit);
    // The form stays open, so the board cannot wait for the reload that closeEvent makes.
    if (boardReload_)
        boardReload_();
    messages.information(RoomChangeMessage::kDone);
}

void TForm12::issueCard(DbSession &session, qint64 order, const QString &newRoom)
{
    // Without local settings no card is offered, and the change is complete as it is.
    if (!context_.localSettings)
        return;
    ShowingErrors(*context_.messages, [&] {
        // As stored now, not as listed: another desk may have extended the
        // stay since the form opened.
        const std::optional<OccupiedStay> stay = OccupiedStayOf(session, order, newRoom);
        // No stay found under this order and room: no card is made and no message is shown.
        if (!stay)
            return;
        const GuestCardRoom room{newRoom, stay->startDate, stay->startTime, stay->billingMode, stay->plannedStay,
                                 RoomCardParameter(session, newRoom)};
        IssueGuestCard(*context_.localSettings, cardMachine_.get(), *context_.messages, {room});
    });
}

// Reloads on every accepted close, whether by the return button, after a failure or after a commit
// of unknown outcome, since the board may be out of date in each case.
void TForm12::closeEvent(QCloseEvent *event)
{
    if (boardReload_)
        boardReload_();
    QWidget::closeEvent(event);
}
