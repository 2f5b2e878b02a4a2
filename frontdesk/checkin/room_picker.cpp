/*
 * Turns clean rooms into picked ones: choosing a room sets its price, the price fields adjust each
 * other, and moving in takes a hold through the session before the room joins the work list. The
 * expected order is start(), the moves in and out, then finish(), which gives the holds back. Rows
 * of the clean tiles index cleanRooms_ and rows of the picked tiles index the work list, so a list
 * and its model are refilled together. Two counters, settingFields_ and listing_, tell the signal
 * handlers that a change comes from the code and not from the clerk.
 */
#include "frontdesk/checkin/room_picker.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/ui/amount_box.h"
#include "common/ui/form_buttons.h"
#include "common/ui/tile_grid.h"
#include "common/ui/writing_fields.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_state_pictures.h"
#include "frontdesk/stay/stay_values.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// The message for a room that could not be moved in, by its state now.
QString RoomRefusal(const QString &state)
{
    if (state == RoomState::kOccupied)
        return QStringLiteral("  此房间已住有客人!  ");
    if (state == RoomState::kRepair)
        return QStringLiteral("  此房间正在维修中!  ");
    if (state == RoomState::kBeingCleaned)
        return QStringLiteral("  此房间正在清扫中!  ");
    if (state == RoomState::kReserved)
        return QStringLiteral("  此房间已被预订!  ");
    if (state == RoomState::kHeld)
        return RoomPicker::kHeldElsewhere;
    // Any other state, clean or the empty one of an unknown room, has no message, and moveIn()
    // then shows none.
    return {};
}

} // namespace

RoomPicker::RoomPicker(FrontDeskContext &context, const QString &pickedCaption, QWidget *parent)
    : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("RoomPicker"));
    auto *rooms = new QHBoxLayout(this);
    rooms->setContentsMargins(0, 0, 0, 0);
    // Sets cleanTiles_ through the reference parameter, so it has to run before the tiles are used
    // below.
    QGroupBox *clean = buildRoomPanel(QStringLiteral("      可开房间列表  "), cleanTiles_, QStringLiteral("CleanRooms"));
    quickEntry_ = new QLineEdit(clean);
    quickEntry_->setObjectName(QStringLiteral("QuickEntry"));
    // Room codes are typed on the keys, not composed.
    quickEntry_->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Four characters are a full code: quickEntryChanged() looks nothing up before the fourth.
    quickEntry_->setMaxLength(4);
    // Showing it does not push the panels about.
    QSizePolicy keepPlace = quickEntry_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    quickEntry_->setSizePolicy(keepPlace);
    quickEntry_->hide();
    clean->layout()->addWidget(quickEntry_);
    rooms->addWidget(clean);
    rooms->addWidget(buildPricePanel());
    rooms->addWidget(buildRoomPanel(pickedCaption, pickedTiles_, QStringLiteral("PickedRooms")));

    cleanTiles_->setGeometryInTiles(4, 4, QSize(76, 96));
    // Four lines under each picked room: number, price, stay and billing.
    pickedTiles_->setGeometryInTiles(3, 3, QSize(140, 124));
    cleanModel_ = new QStandardItemModel(this);
    cleanTiles_->setModel(cleanModel_, {0, 1});
    cleanTiles_->setDefaultPicture(RoomStatePictures::room(RoomState::kClean));
    pickedModel_ = new QStandardItemModel(this);
    pickedTiles_->setModel(pickedModel_, {0, 1, 2, 3});
    pickedTiles_->setDefaultPicture(RoomStatePictures::room(RoomState::kHeld));
    // Comes last, since the connections and event filters need the fields and tile grids built
    // above.
    wire();
}

DbSession *RoomPicker::server()
{
    return ConnectedServer(context_);
}

QListView *RoomPicker::cleanView() const
{
    return cleanTiles_->view();
}

QListView *RoomPicker::pickedView() const
{
    return pickedTiles_->view();
}

// Makes a captioned panel around a new tile grid and hands the grid back through `tiles`, which is
// the caller's own member. The panel's vertical layout is what the constructor later adds the
// quick entry to.
QGroupBox *RoomPicker::buildRoomPanel(const QString &caption, TileGrid *&tiles, const QString &name)
{
    auto *panel = new QGroupBox(caption, this);
    panel->setObjectName(name + QStringLiteral("Panel"));
    tiles = new TileGrid(panel);
    tiles->setObjectName(name);
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(tiles, 0, Qt::AlignTop);
    layout->addStretch(1);
    return panel;
}

QWidget *RoomPicker::buildPricePanel()
{
    auto *panel = new QGroupBox(QStringLiteral("      房价及操作   "), this);
    panel->setObjectName(QStringLiteral("PricePanel"));
    standardPrice_ = new QLabel(panel);
    standardPrice_->setObjectName(QStringLiteral("StandardPrice"));
    agreedPrice_ = NewAmountBox(QStringLiteral("AgreedPriceBox"), panel);
    agreedPrice_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    agreedPrice_->setSingleStep(1);
    plannedStay_ = new QSpinBox(panel);
    plannedStay_->setObjectName(QStringLiteral("PlannedStaySpin"));
    plannedStay_->setRange(1, 9999);
    stayUnit_ = new QLabel(StayValue::kDaily, panel);
    hourly_ = new QCheckBox(QStringLiteral("按小时计费"), panel);
    hourly_->setObjectName(QStringLiteral("HourlyCheck"));
    rate_ = new QSpinBox(panel);
    rate_->setObjectName(QStringLiteral("RateSpin"));
    // A negative rate is refused with the form's message, not by the box.
    rate_->setRange(-999, 999);
    moveIn_ = NamedButton(QStringLiteral(" 移  入 &A"), QStringLiteral("MoveInButton"), panel);
    moveOut_ = NamedButton(QStringLiteral(" 移  出 &D"), QStringLiteral("MoveOutButton"), panel);

    auto *grid = new QGridLayout(panel);
    int row = 0;
    // Puts caption, field and an optional unit into one grid row and moves `row` on. The wide rows
    // below advance the same counter, so the order of the calls is the order on screen.
    const auto line = [&](const QString &caption, QWidget *field, QWidget *unit) {
        grid->addWidget(new QLabel(caption, panel), row, 0);
        grid->addWidget(field, row, 1);
        if (unit)
            grid->addWidget(unit, row, 2);
        ++row;
    };
    line(QStringLiteral("标准价：  "), standardPrice_, nullptr);
    line(QStringLiteral("开房价：  "), agreedPrice_, new QLabel(QStringLiteral("元"), panel));
    line(QStringLiteral("预住:       "), plannedStay_, stayUnit_);
    grid->addWidget(hourly_, row++, 0, 1, 3);
    line(QStringLiteral("折率:     "), rate_, new QLabel(QStringLiteral("% "), panel));
    grid->addWidget(moveIn_, row++, 0, 1, 3);
    grid->addWidget(moveOut_, row++, 0, 1, 3);
    // By now `row` is 7, one past the move out button, so the spare height goes below the controls
    // instead of between them.
    grid->setRowStretch(row, 1);
    return panel;
}

void RoomPicker::wire()
{
    // A room chosen, by mouse, keys or the quick entry, takes its own price:
    // a room is never moved in at the price of the one before.
    const auto roomChosen = [this] {
        if (listing_)
            return;
        // Has to come before the price is set: unticking hourly billing reprices to the whole yuan
        // through the toggled signal, and the exact price below must win. At rate 85 a daily price
        // of 150 gives 127.5 here, while a changed rate gives 128.
        setHourly(false);
        showStandardPrice();
        if (const CleanRoom *room = currentCleanRoom())
            setAgreedPrice(ExactDiscountedPrice(rate_->value(), room->price));
    };
    connect(cleanTiles_, &TileGrid::currentRowChanged, this, roomChosen);
    connect(cleanTiles_, &TileGrid::tileClicked, this, roomChosen);
    connect(cleanTiles_, &TileGrid::tileActivated, this, &RoomPicker::moveIn);
    connect(pickedTiles_, &TileGrid::tileActivated, this, &RoomPicker::moveOut);
    connect(moveIn_, &QPushButton::clicked, this, &RoomPicker::moveIn);
    connect(moveOut_, &QPushButton::clicked, this, &RoomPicker::moveOut);
    // The new state goes to reprice() as its price base. The number of the planned stay is left as
    // it was; just its unit changes.
    connect(hourly_, &QCheckBox::toggled, this, [this](bool hourly) {
        stayUnit_->setText(hourly ? StayValue::kHourly : StayValue::kDaily);
        showStandardPrice();
        reprice(hourly);
    });
    connect(rate_, &QSpinBox::valueChanged, this, [this] {
        if (!settingFields_)
            rateTyped();
    });
    // Besides the counter this asks for the focus, so a price turns back into a rate only while
    // the clerk is in the box.
    connect(agreedPrice_, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!settingFields_ && agreedPrice_->hasFocus())
            agreedPriceTyped();
    });
    connect(quickEntry_, &QLineEdit::textChanged, this, &RoomPicker::quickEntryChanged);
    // The quick entry lives only while the focus is in a room list.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // The signal reports focus changes of the whole application, so the cheap cases leave
        // first. A null `now`, as when the application loses the focus, hides the entry too.
        if (!quickEntry_->isVisible() || now == quickEntry_)
            return;
        if (!now || !(cleanTiles_->isAncestorOf(now) || pickedTiles_->isAncestorOf(now)))
            quickEntry_->hide();
    });
    for (QWidget *w : std::initializer_list<QWidget *>{agreedPrice_, rate_, plannedStay_, moveIn_,
                                                       cleanTiles_->view(), pickedTiles_->view()})
        w->installEventFilter(this);
}

// Makes Enter a path through the panel: from price, rate or stay to the move in button, and from
// there or from a room list to the quick entry. Returning true keeps the key from the widget, so
// Enter on the button does not click it and Enter in a list does not reach the view.
bool RoomPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (watched == agreedPrice_ || watched == rate_ || watched == plannedStay_) {
        moveIn_->setFocus();
        return true;
    }
    if (watched == moveIn_ || watched == cleanTiles_->view() || watched == pickedTiles_->view()) {
        showQuickEntry();
        return true;
    }
    return false;
}

// The holder hook must be set by now, because it is called without a check, unlike the other
// hooks. Holds are released before the clean rooms are listed, so that freed rooms can appear in
// the list.
void RoomPicker::start(Amount defaultDeposit, const QString &currentRoom)
{
    quickEntry_->hide();
    workList_ = CheckInWorkList(defaultDeposit);
    stayUnit_->setText(StayValue::kDaily);
    plannedStay_->setValue(1);
    // Rooms this form held when the program last stopped are free again.
    if (DbSession *session = server())
        ReleaseHolds(*session, hooks_.holder(), {}, &RoomStatePictures::png);
    showPickedRooms();
    setHourly(false);
    {
        WritingFields writing(settingFields_);
        rate_->setValue(100);
    }
    listCleanRooms(currentRoom);
    // Needed even after setHourly(false): a box that was already clear sends no signal, and
    // listing the rooms leaves the price alone.
    reprice(false);
}

// The work list is emptied even when there is no session to release the holds with. The clean
// rooms are not listed again here; the next start() does that.
void RoomPicker::finish()
{
    if (DbSession *session = server())
        ShowingErrors(*context_.messages,
                      [&] { ReleaseHolds(*session, hooks_.holder(), {}, &RoomStatePictures::png); });
    workList_ = CheckInWorkList();
    showPickedRooms();
}

// Reloads the clean rooms and keeps one of them current: the room named, or with an empty name the
// one current before. If that room is no longer clean the first one becomes current, and with no
// rooms at all the row is -1.
void RoomPicker::listCleanRooms(const QString &current)
{
    // Copied as a string before the list is cleared, since currentCleanRoom() points into it.
    const QString keep = current.isEmpty() && currentCleanRoom() ? currentCleanRoom()->room : current;
    // Listing again is not choosing a room: the price stays as it is.
    WritingFields listing(listing_);
    cleanRooms_.clear();
    if (DbSession *session = server())
        cleanRooms_ = ListCleanRooms(*session);
    cleanModel_->removeRows(0, cleanModel_->rowCount());
    int row = 0;
    int keepRow = cleanRooms_.empty() ? -1 : 0;
    for (const CleanRoom &room : cleanRooms_) {
        cleanModel_->appendRow({new QStandardItem(room.room), new QStandardItem(room.roomType)});
        if (room.room == keep)
            keepRow = row;
        ++row;
    }
    cleanTiles_->setCurrentRow(keepRow);
    showStandardPrice();
}

void RoomPicker::showPickedRooms()
{
    pickedModel_->removeRows(0, pickedModel_->rowCount());
    for (const CheckInRoom &room : workList_.rooms())
        pickedModel_->appendRow({new QStandardItem(room.room),
                                 new QStandardItem(QStringLiteral("房间单价：   ") + room.agreedPrice.toGeneralText()),
                                 new QStandardItem(QStringLiteral("预住时间：   ") + QString::number(room.plannedStay)),
                                 new QStandardItem(room.hourly ? StayValue::kHourly : StayValue::kDaily)});
    // The room picked last becomes current, so a move out straight after a move in takes that room
    // back.
    if (pickedModel_->rowCount() > 0)
        pickedTiles_->setCurrentRow(pickedModel_->rowCount() - 1);
}

// The pointer leads into cleanRooms_ and is good until the rooms are listed again. Null means no
// current room, which callers must check.
const CleanRoom *RoomPicker::currentCleanRoom() const
{
    const int row = cleanTiles_->currentRow();
    return row >= 0 && row < int(cleanRooms_.size()) ? &cleanRooms_[size_t(row)] : nullptr;
}

void RoomPicker::showStandardPrice()
{
    const CleanRoom *room = currentCleanRoom();
    standardPrice_->setText(room ? (hourly_->isChecked() ? room->hourlyPrice : room->price).toGeneralText() : QString());
}

// The counter keeps agreedPriceTyped() from answering a price set by the code with a new rate.
void RoomPicker::setAgreedPrice(Amount price)
{
    WritingFields writing(settingFields_);
    ShowAmount(agreedPrice_, price);
}

void RoomPicker::setRate(int rate)
{
    // A rate set by the form reprices as one typed does.
    rate_->setValue(rate);
}

void RoomPicker::applyUnitRate(int rate)
{
    {
        // Guarded, unlike setRate(): rateTyped() would take the hourly price as base while hourly
        // billing is ticked, and here the daily price is wanted.
        WritingFields writing(settingFields_);
        rate_->setValue(rate);
    }
    if (const CleanRoom *room = currentCleanRoom())
        setAgreedPrice(DiscountedPrice(rate, room->price));
}

// Sets the agreed price to the whole yuan from the rate shown. The base is a parameter, so a
// caller can ask for the daily price without touching the checkbox. Without a current room nothing
// changes.
void RoomPicker::reprice(bool hourlyBase)
{
    if (const CleanRoom *room = currentCleanRoom())
        setAgreedPrice(DiscountedPrice(rate_->value(), hourlyBase ? room->hourlyPrice : room->price));
}

void RoomPicker::setHourly(bool hourly)
{
    if (hourly_->isChecked() == hourly)
        return;
    hourly_->setChecked(hourly);
}

// A negative rate is reported and replaced by 100 under the guard, so this handler does not run a
// second time; the price is then worked out once, from the corrected rate.
void RoomPicker::rateTyped()
{
    if (rate_->value() < 0) {
        context_.messages->information(kNegativeRate);
        WritingFields writing(settingFields_);
        rate_->setValue(100);
    }
    reprice(hourly_->isChecked());
}

// Works backwards from the price to the rate. A negative price is reported and leaves the rate as
// it was, and so does a base price of zero, from which no rate can be derived.
void RoomPicker::agreedPriceTyped()
{
    const Amount agreed = AmountIn(agreedPrice_);
    if (agreed < Amount()) {
        context_.messages->information(kNegativeRate);
        return;
    }
    const CleanRoom *room = currentCleanRoom();
    if (!room)
        return;
    // Against the standard price shown: the hourly one while hourly billing is ticked.
    if (const auto rate = DiscountRateFor(agreed, hourly_->isChecked() ? room->hourlyPrice : room->price)) {
        // Without the guard the rounded rate would overwrite what was typed: 127 against 150 is
        // 84.67, shown as 85, and 85 percent of 150 would put 128 into the price box.
        WritingFields writing(settingFields_);
        rate_->setValue(*rate);
    }
}

void RoomPicker::pickedChanged()
{
    if (hooks_.pickedChanged)
        hooks_.pickedChanged();
}

void RoomPicker::moveIn()
{
    DbSession *session = server();
    const CleanRoom *current = currentCleanRoom();
    if (!session || !current)
        return;
    // A copy, because listing the rooms again below clears the vector `current` points into.
    const CleanRoom room = *current;
    const QString paymentWay = hooks_.paymentWay ? hooks_.paymentWay() : QString();
    ShowingErrors(*context_.messages, [&] {
        if (workList_.holds(room.room)) {
            context_.messages->information(kPickedAlready);
            listCleanRooms({});
            setHourly(false);
            return;
        }
        CheckInRoom picked;
        picked.room = room.room;
        picked.roomType = room.roomType;
        picked.hourly = hourly_->isChecked();
        picked.agreedPrice = AmountIn(agreedPrice_);
        picked.plannedStay = plannedStay_->value();
        // Terms the confirmation would refuse are not held at all.
        if (const QString terms = CheckInRoomProblem(picked); !terms.isEmpty()) {
            context_.messages->information(terms);
            return;
        }
        const QString refusal = hooks_.moveInRefusal ? hooks_.moveInRefusal() : QString();
        const QDateTime leaseEnd = HoldLeaseEnd(context_.leaseClock->now());
        // The order of the tests matters: HoldRoom() comes last, so a refused form or a full work
        // list leaves no hold behind that has no entry in the list.
        if (refusal.isEmpty() && !workList_.isFull()
            && HoldRoom(*session, room.room, hooks_.holder(), leaseEnd, &RoomStatePictures::png)) {
            workList_.add(picked, paymentWay);
            showPickedRooms();
            // The cursor goes on to the next room, or back to the one before at the end.
            const int at = cleanTiles_->currentRow();
            // With three rooms, row 1 goes on to row 2 and row 2 back to row 1. A single room
            // gives -1 and so an empty name. The name is read from the old list, before listing
            // again replaces it.
            const int next = at + 1 < int(cleanRooms_.size()) ? at + 1 : at - 1;
            listCleanRooms(next >= 0 ? cleanRooms_[size_t(next)].room : QString());
            setHourly(false);
            reprice(false);
            showQuickEntry();
            pickedChanged();
            return;
        }
        if (!refusal.isEmpty())
            context_.messages->information(refusal);
        // Read afresh from the database, since another desk may have changed the room after it was
        // listed here.
        const QString stateRefusal = RoomRefusal(RoomStateNow(*session, room.room));
        if (!stateRefusal.isEmpty())
            context_.messages->information(stateRefusal);
        listCleanRooms({});
        setHourly(false);
    });
}

// The current picked tile's row is also the room's row in the work list. The hold is released
// first, so if that fails with an exception the room stays on the list.
void RoomPicker::moveOut()
{
    DbSession *session = server();
    const int row = pickedTiles_->currentRow();
    if (!session || row < 0 || row >= int(workList_.rooms().size()))
        return;
    ShowingErrors(*context_.messages, [&] {
        const QString room = workList_.rooms()[size_t(row)].room;
        ReleaseHolds(*session, hooks_.holder(), {room}, &RoomStatePictures::png);
        workList_.take(row, hooks_.paymentWay ? hooks_.paymentWay() : QString());
        showPickedRooms();
        listCleanRooms({});
        reprice(false);
        pickedChanged();
    });
}

void RoomPicker::dropLostRooms(const QStringList &rooms)
{
    const QString paymentWay = hooks_.paymentWay ? hooks_.paymentWay() : QString();
    // Nothing to release: the holds are not this form's any more.
    for (int row = int(workList_.rooms().size()) - 1; row >= 0; --row) {
        if (rooms.contains(workList_.rooms()[size_t(row)].room))
            workList_.take(row, paymentWay);
    }
    showPickedRooms();
    ShowingErrors(*context_.messages, [&] { listCleanRooms({}); });
    reprice(false);
    pickedChanged();
}

// Clearing reaches quickEntryChanged() with an empty text, which returns early. The entry is shown
// before it gets the focus, as a hidden widget cannot take it.
void RoomPicker::showQuickEntry()
{
    quickEntry_->clear();
    quickEntry_->show();
    quickEntry_->setFocus();
}

void RoomPicker::quickEntryChanged(const QString &text)
{
    const QString lower = text.toLower();
    if (lower != text) {
        // Setting the lower-case text sends textChanged again, and that inner call does the
        // lookup; this one has nothing left to do.
        quickEntry_->setText(lower);
        return;
    }
    if (text.size() < 4)
        return;
    // The room form keeps codes as typed, capitals included.
    for (size_t i = 0; i < cleanRooms_.size(); ++i) {
        if (cleanRooms_[i].code.compare(text, Qt::CaseInsensitive) == 0) {
            cleanTiles_->setCurrentRow(int(i));
            // Leaving the entry for the price box also hides it, through the focusChanged handler.
            // A code that matches no room skips this, so the entry stays open, emptied for another
            // try.
            agreedPrice_->setFocus();
            break;
        }
    }
    quickEntry_->clear();
    setHourly(false);
}
