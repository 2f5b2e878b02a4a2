/*
 * Edits reservations: tiles list the valid ones, and the fields and the room-type table show the
 * current one. Two members steer it: current_ is the number of the current tile's reservation, and
 * mode_ says whether the fields are being browsed, modified or typed as new. reload rebuilds the
 * tiles from the database and ends in showCurrent, which sets current_ and fills the fields unless
 * mode_ is New. Code that wants the fields refreshed must therefore leave New before it calls
 * reload. Saving, cancelling and room-type changes go to the database first, and the screen is
 * then read back from there.
 */
#include "frontdesk/reservations/reservation_form.h"

#include "common/clock.h"
#include "common/db/table.h"
#include "common/message_service.h"
#include "common/text/text_formats.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_state_pictures.h"
#include "frontdesk/reservations/reservations.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// What a tile keeps of its reservation.
enum TileRole { kNumberRole = Qt::UserRole + 1, kPhoneRole, kAddressRole, kRemarkRole, kClerkRole, kRegisteredRole };
const QSize kTileSize(84, 92);
const QString kDateTimeFormat = QStringLiteral("yyyy-M-d H:mm:ss");
// Not a message of the form's checks: the price box holds something that is
// no amount ("-" or "." alone).
const QString kBadPrice = QStringLiteral("预订房间单价不是有效的金额!");

QLineEdit *field(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// The editors work in local time; a naive business time is shown and read
// back as the same wall time, never converted from UTC.
void showWallTime(QDateTimeEdit *edit, const QDateTime &naive)
{
    // Only the date and time parts are taken over, so a stored 14:00 shows as 14:00 in whatever
    // zone the workstation is set to.
    edit->setDateTime(QDateTime(naive.date(), naive.time()));
}

// The reverse of showWallTime: what the editor displays becomes a naive date-time again, with no
// zone applied.
QDateTime wallTime(const QDateTimeEdit *edit)
{
    return TextFormats::naiveDateTime(edit->date(), edit->time());
}

} // namespace

// Builds the widgets without touching the database; the data waits for showEvent. The signals are
// connected last, when the widgets their handlers use exist and the setup above can no longer
// trigger them.
TForm15::TForm15(FrontDeskContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window), context_(context)
{
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral("预订管理"));

    tileModel_ = new QStandardItemModel(0, 1, this);
    tiles_ = new TileGrid(this);
    tiles_->setObjectName(QStringLiteral("reservationTiles"));
    tiles_->setGeometryInTiles(4, 4, kTileSize);
    // The single column holds the name shown on the tile. The other values travel in the same item
    // under the TileRole roles, so showCurrent needs no query to fill the fields.
    tiles_->setModel(tileModel_, {0});
    tiles_->setDefaultPicture(RoomStatePictures::reservation());

    number_ = field(QStringLiteral("NumberEdit"), this);
    // The number is given by the database functions and never typed, so this field stays read-only
    // in every mode.
    number_->setReadOnly(true);
    name_ = field(QStringLiteral("NameEdit"), this);
    phone_ = field(QStringLiteral("PhoneEdit"), this);
    address_ = field(QStringLiteral("AddressEdit"), this);
    remark_ = field(QStringLiteral("RemarkEdit"), this);
    clerk_ = new QLabel(this);
    clerk_->setObjectName(QStringLiteral("ClerkLabel"));
    registered_ = new QLabel(this);
    registered_->setObjectName(QStringLiteral("RegisteredLabel"));

    auto *details = new QGridLayout;
    int line = 0;
    for (const auto &[caption, edit] : {std::pair{QStringLiteral("预订单号："), number_},
                                        std::pair{QStringLiteral("预订人姓名："), name_},
                                        std::pair{QStringLiteral("联系电话："), phone_},
                                        std::pair{QStringLiteral("地址："), address_},
                                        std::pair{QStringLiteral("备注："), remark_}}) {
        details->addWidget(new QLabel(caption, this), line, 0);
        details->addWidget(edit, line++, 1);
    }

    auto *newButton = NamedButton(QStringLiteral("新 增 "), QStringLiteral("NewButton"), this);
    auto *modifyButton = NamedButton(QStringLiteral("修 改 "), QStringLiteral("ModifyButton"), this);
    auto *deleteButton = NamedButton(QStringLiteral("删 除 "), QStringLiteral("DeleteButton"), this);
    confirm_ = NamedButton(QStringLiteral("确 定 "), QStringLiteral("ConfirmButton"), this);
    // Enter on the focused button confirms, as the remark's Enter leads there.
    confirm_->setAutoDefault(true);
    auto *buttons = new QGridLayout;
    buttons->addWidget(newButton, 0, 0);
    buttons->addWidget(modifyButton, 0, 1);
    buttons->addWidget(deleteButton, 1, 0);
    buttons->addWidget(confirm_, 1, 1);
    buttons->addWidget(new QLabel(QStringLiteral("注：新增或修改后请"), this), 2, 0, 1, 2);
    buttons->addWidget(new QLabel(QStringLiteral("点击确定按钮。"), this), 3, 0, 1, 2);

    auto *stamp = new QGridLayout;
    stamp->addWidget(new QLabel(QStringLiteral("登记人员："), this), 0, 0);
    stamp->addWidget(clerk_, 0, 1);
    stamp->addWidget(new QLabel(QStringLiteral("预订时间："), this), 1, 0);
    stamp->addWidget(registered_, 1, 1);
    stamp->setColumnStretch(1, 1);

    auto *side = new QVBoxLayout;
    side->addLayout(stamp);
    side->addLayout(details);
    side->addLayout(buttons);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(tiles_, 0, Qt::AlignTop);
    top->addLayout(side, 1);

    typeModel_ = new RecordRowsModel({QStringLiteral("预订单号"), QStringLiteral("房型"), QStringLiteral("数量"),
                                      QStringLiteral("单价"), QStringLiteral("预计入住时间"),
                                      QStringLiteral("预计退房时间")},
                                     this);
    typeView_ = new QTableView(this);
    typeView_->setObjectName(QStringLiteral("RoomTypeGrid"));
    typeView_->setModel(typeModel_);
    SetUpRecordGrid(typeView_);
    FittedColumns::install(typeView_);
    // A group's types at a glance: four rows under the titles.
    typeView_->setMinimumHeight(typeView_->horizontalHeader()->sizeHint().height()
                                + 4 * typeView_->verticalHeader()->defaultSectionSize() + 2 * typeView_->frameWidth());

    roomType_ = new QComboBox(this);
    roomType_->setObjectName(QStringLiteral("RoomTypeCombo"));
    count_ = new QSpinBox(this);
    count_->setObjectName(QStringLiteral("CountSpin"));
    // Below 1 is refused with the form's message, not by the box.
    count_->setRange(-999, 9999);
    count_->setValue(1);
    price_ = field(QStringLiteral("PriceEdit"), this);
    // Limits typing to an optional minus, up to nine digits and up to two decimals: 12.5 can be
    // typed, 12.345 cannot. Each part is optional, so an empty box, "-" and "." also match, and
    // addRoomType still has to parse the text.
    price_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}(\\.\\d{0,2})?")), price_));
    price_->setText(QStringLiteral("0.00"));
    arrival_ = new QDateTimeEdit(this);
    arrival_->setObjectName(QStringLiteral("ArrivalEdit"));
    departure_ = new QDateTimeEdit(this);
    departure_->setObjectName(QStringLiteral("DepartureEdit"));
    for (QDateTimeEdit *edit : {arrival_, departure_}) {
        edit->setDisplayFormat(kDateTimeFormat);
        edit->setCalendarPopup(true);
    }
    auto *addType = NamedButton(QStringLiteral("新 增 "), QStringLiteral("AddTypeButton"), this);
    auto *deleteType = NamedButton(QStringLiteral("删 除 "), QStringLiteral("DeleteTypeButton"), this);

    auto *strip = new QHBoxLayout;
    strip->addWidget(new QLabel(QStringLiteral("房型："), this));
    strip->addWidget(roomType_, 1);
    strip->addWidget(new QLabel(QStringLiteral("数量："), this));
    strip->addWidget(count_);
    strip->addWidget(new QLabel(QStringLiteral("单价(元)："), this));
    strip->addWidget(price_);
    strip->addWidget(new QLabel(QStringLiteral("预计入住时间："), this));
    strip->addWidget(arrival_);
    strip->addWidget(new QLabel(QStringLiteral("预计退房时间："), this));
    strip->addWidget(departure_);
    strip->addWidget(addType);
    strip->addWidget(deleteType);

    auto *typeBox = new QGroupBox(QStringLiteral("预订房间类型"), this);
    auto *typeLayout = new QVBoxLayout(typeBox);
    typeLayout->addWidget(typeView_, 1);
    typeLayout->addLayout(strip);

    auto *back = NamedButton(QStringLiteral("  返回主界面"), QStringLiteral("CloseButton"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(typeBox, 1);
    layout->addLayout(RightAlignedButtons({back}));

    // A click on a tile gives up what was being typed. mode_ has to change first, because
    // showCurrent leaves the fields alone in New. showCurrent is called directly, so the fields
    // are reset even if the click does not change the current row.
    connect(tiles_, &TileGrid::tileClicked, this, [this](int row) {
        mode_ = Mode::Browse;
        setFieldsEditable(false);
        showCurrent(row);
    });
    // A change of the current row without a click keeps the mode: in Modify the fields are
    // refilled and stay editable for the newly current reservation, in New the typed text stays.
    connect(tiles_, &TileGrid::currentRowChanged, this, &TForm15::showCurrent);
    // Enter moves from name to phone, address, remark and then the confirm button.
    connect(name_, &QLineEdit::returnPressed, phone_, qOverload<>(&QWidget::setFocus));
    connect(phone_, &QLineEdit::returnPressed, address_, qOverload<>(&QWidget::setFocus));
    connect(address_, &QLineEdit::returnPressed, remark_, qOverload<>(&QWidget::setFocus));
    connect(remark_, &QLineEdit::returnPressed, confirm_, qOverload<>(&QWidget::setFocus));
    connect(newButton, &QPushButton::clicked, this, &TForm15::startNew);
    connect(modifyButton, &QPushButton::clicked, this, &TForm15::startModify);
    connect(deleteButton, &QPushButton::clicked, this, &TForm15::deleteReservation);
    connect(confirm_, &QPushButton::clicked, this, &TForm15::confirm);
    connect(addType, &QPushButton::clicked, this, &TForm15::addRoomType);
    connect(deleteType, &QPushButton::clicked, this, &TForm15::deleteRoomType);
    connect(back, &QPushButton::clicked, this, &QWidget::close);

    setFieldsEditable(false);
}

TForm15::~TForm15() = default;

// The connection for actions that need one; the callers give up when it is null. showRoomTypes and
// closeEvent read context_.server directly instead.
DbSession *TForm15::server()
{
    return ConnectedServer(context_);
}

void TForm15::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what was typed.
    if (event->spontaneous())
        return;
    DbSession *session = server();
    if (!session)
        return;
    // The steps run as one guarded block: if a query fails, the error is shown and the remaining
    // steps are skipped.
    ShowingErrors(*context_.messages, [&] {
        // Cleared first, as the window can be shown many times and the names would otherwise pile
        // up.
        roomType_->clear();
        roomType_->addItems(ListRoomTypeNames(*session));
        // Browse is set before reload so that showCurrent fills the fields, even if the window was
        // closed in the middle of a new reservation.
        mode_ = Mode::Browse;
        current_.reset();
        // boardSelection_ is optional. Its text is compared with the reservation names, and an
        // empty text asks for no particular tile.
        const QString wanted = boardSelection_ ? boardSelection_() : QString();
        std::optional<qint64> keep;
        if (!wanted.isEmpty()) {
            for (const Reservation &r : ListValidReservations(*session)) {
                // The first match in list order wins when several reservations carry the same
                // name. Without a match keep stays empty and reload picks the first tile.
                if (r.name == wanted) {
                    keep = r.number;
                    break;
                }
            }
        }
        reload(keep);
        setFieldsEditable(false);
        count_->setValue(1);
        price_->setText(QStringLiteral("0.00"));
        const QDateTime now = context_.clock->now();
        // A new room type starts with a stay of one day: opened on 10 May at 14:30, the editors
        // show 10 May 14:30 and 11 May 14:30.
        showWallTime(arrival_, now);
        showWallTime(departure_, now.addDays(1));
    });
}

// The window stays open only when the check could be made and gave a refusal. With no connection,
// or after a failed check whose error was shown, closing goes ahead, so a database problem cannot
// lock the user in.
void TForm15::closeEvent(QCloseEvent *event)
{
    if (DbSession *session = context_.server) {
        std::optional<QString> refusal;
        const bool read = ShowingErrors(*context_.messages, [&] { refusal = CloseRefusal(*session, current_); });
        if (read && refusal) {
            context_.messages->information(*refusal);
            event->ignore();
            return;
        }
    }
    // Reached only when the close is accepted; a refused close keeps its room types on screen.
    typeModel_->clear();
    QWidget::closeEvent(event);
}

// Rebuilds the tiles and makes the reservation numbered keep current, or the first one if keep is
// empty or no longer listed. A failed query is not caught here, so call it inside ShowingErrors,
// as the callers do.
void TForm15::reload(std::optional<qint64> keep)
{
    DbSession *session = server();
    if (!session)
        return;
    // Read before the old tiles are removed, so a failed query leaves them in place.
    const std::vector<Reservation> list = ListValidReservations(*session);
    // Rebuilding the rows can move the current row several times. With the grid's signals blocked,
    // showCurrent does not run for those passing states, each of which could cost a room-type
    // query; it is called once at the end instead.
    const QSignalBlocker blocker(tiles_);
    tileModel_->setRowCount(0);
    // With reservations 7, 9 and 12 listed, keep 9 gives row 1, while keep 10 finds nothing and
    // stays at row 0. An empty list gives -1, which showCurrent takes as no reservation.
    int row = list.empty() ? -1 : 0;
    for (int i = 0; i < int(list.size()); ++i) {
        const Reservation &r = list[size_t(i)];
        auto *item = new QStandardItem(r.name);
        item->setData(r.number, kNumberRole);
        item->setData(r.phone, kPhoneRole);
        item->setData(r.address, kAddressRole);
        item->setData(r.remark, kRemarkRole);
        item->setData(r.registeredBy, kClerkRole);
        item->setData(r.registered.isValid() ? TextFormats::dateTime(r.registered) : QString(), kRegisteredRole);
        tileModel_->appendRow(item);
        if (keep && r.number == *keep)
            row = i;
    }
    tiles_->setCurrentRow(row);
    // Needed because the blocked grid does not report the row just set.
    showCurrent(row);
}

// Makes the given row the current reservation. A row without an item empties current_, the fields,
// the stamp and the room types together, so nothing of a former reservation remains.
void TForm15::showCurrent(int row)
{
    QStandardItem *item = row >= 0 ? tileModel_->item(row) : nullptr;
    if (!item) {
        current_.reset();
        clearFields();
        registeredBy_.clear();
        registeredAt_.clear();
        showStamp();
        showRoomTypes();
        return;
    }
    const qint64 number = item->data(kNumberRole).toLongLong();
    // Set in New as well: the stamp and the room types follow the current tile even while the
    // fields hold a new reservation.
    current_ = number;
    registeredBy_ = item->data(kClerkRole).toString();
    registeredAt_ = item->data(kRegisteredRole).toString();
    showStamp();
    // A new reservation being typed keeps its fields.
    if (mode_ != Mode::New) {
        number_->setText(QString::number(number));
        name_->setText(item->text());
        phone_->setText(item->data(kPhoneRole).toString());
        address_->setText(item->data(kAddressRole).toString());
        remark_->setText(item->data(kRemarkRole).toString());
    }
    showRoomTypes();
}

// Reads the room types again from the database for current_. It reports its own errors, so a
// failed read here does not cut short the caller's remaining steps.
void TForm15::showRoomTypes()
{
    DbSession *session = context_.server;
    if (!current_ || !session) {
        typeModel_->clear();
        return;
    }
    ShowingErrors(*context_.messages, [&] { typeModel_->setRows(OpenReservedRoomTypes(*session, *current_)); });
}

void TForm15::clearFields()
{
    for (QLineEdit *edit : {number_, name_, phone_, address_, remark_})
        edit->clear();
}

// Leaves out number_, which no mode may edit.
void TForm15::setFieldsEditable(bool editable)
{
    for (QLineEdit *edit : {name_, phone_, address_, remark_})
        edit->setReadOnly(!editable);
}

// The texts are kept in members apart from the labels, so the labels can be set again to the
// current reservation's stamp, as after a refused save.
void TForm15::showStamp()
{
    clerk_->setText(registeredBy_);
    registered_->setText(registeredAt_);
}

void TForm15::startNew()
{
    DbSession *session = server();
    if (!session)
        return;
    ShowingErrors(*context_.messages, [&] {
        // Fetched before anything changes, so if the query fails, the mode and the fields stay as
        // they were. The number is only displayed: confirm does not pass it on, but shows the one
        // SaveReservation returns.
        const qint64 next = NextReservationNumber(*session);
        mode_ = Mode::New;
        // current_ is left alone, so the tile, its stamp and its room types remain those of the
        // reservation selected before.
        clearFields();
        number_->setText(QString::number(next));
        setFieldsEditable(true);
        name_->setFocus();
    });
}

void TForm15::startModify()
{
    // A new reservation being typed stays new: confirming it must not
    // overwrite the reservation of the current tile.
    if (mode_ == Mode::New) {
        name_->setFocus();
        return;
    }
    // With no current reservation there is nothing to modify, and the fields stay read-only.
    if (!current_)
        return;
    mode_ = Mode::Modify;
    setFieldsEditable(true);
    name_->setFocus();
}

void TForm15::confirm()
{
    DbSession *session = server();
    if (!session)
        return;
    ShowingErrors(*context_.messages, [&] {
        // The texts are passed on as typed. SaveReservation judges them and returns either the
        // refusal or the success message to show.
        const ReservationFields fields{name_->text(), phone_->text(), address_->text(), remark_->text()};
        const ReservationStamp stamp{context_.clock->now(), context_.captions->operatorStamp()};
        // Outside "new" the fields are those of the current reservation.
        const ReservationMode mode = mode_ == Mode::New ? ReservationMode::New : ReservationMode::Modify;
        // The number passed is that of the current tile, or 0 when there is none, and in New it is
        // not the number on screen.
        const SaveReservationResult result = SaveReservation(*session, mode, current_.value_or(0), fields, stamp);
        // A refusal leaves the mode and the typed text as they are, so the user can correct and
        // confirm again. showRefusal makes the exception for a reservation that is gone.
        if (!result.saved) {
            showStamp();
            showRefusal(result.message);
            return;
        }
        // A second confirm of the same reservation modifies it.
        mode_ = Mode::Modify;
        // mode_ is no longer New here, so reload fills the fields from the saved reservation and
        // makes its tile current. After a new one this also moves current_ to it, which the next
        // confirm and added room types depend on.
        reload(result.number);
        number_->setText(QString::number(result.number));
        context_.messages->information(result.message);
    });
}

// Shows the message and, if it is the kGone text, resets the form. The case is recognised by
// comparing texts, so callers must hand over the message unchanged.
void TForm15::showRefusal(const QString &message)
{
    context_.messages->information(message);
    if (message != ReservationMessages::kGone)
        return;
    // Another desk deleted the reservation shown: list what is left.
    mode_ = Mode::Browse;
    setFieldsEditable(false);
    // reload can return early or fail before it sets current_ again. Emptying it first makes sure
    // that the number of the deleted reservation is not used any further.
    current_.reset();
    reload(std::nullopt);
}

void TForm15::deleteReservation()
{
    DbSession *session = server();
    if (!session || !current_)
        return;
    // Any answer other than yes leaves everything as it was.
    if (context_.messages->question(ReservationMessages::kConfirmDelete) != MessageService::kYes)
        return;
    ShowingErrors(*context_.messages, [&] {
        // If this fails, the steps below are skipped and the reservation stays on screen as the
        // current one.
        CancelReservation(*session, *current_);
        // Also ends a new or modified entry in progress, so reload can fill the fields from the
        // first remaining tile.
        mode_ = Mode::Browse;
        current_.reset();
        reload(std::nullopt);
        setFieldsEditable(false);
    });
}

// Adds to the reservation of the current tile, also while a new one is being typed. A new
// reservation has to be confirmed before it can get room types of its own.
void TForm15::addRoomType()
{
    DbSession *session = server();
    if (!session)
        return;
    ShowingErrors(*context_.messages, [&] {
        if (!current_)
            return;
        ReservedRoomType row;
        row.roomType = roomType_->currentText();
        row.count = count_->value();
        const QString priceText = price_->text().trimmed();
        // An empty box counts as a default Amount and is no error. Only text that cannot be parsed
        // leaves price empty: "12.5" passes, "-" brings the message below.
        const std::optional<Amount> price = priceText.isEmpty() ? Amount() : Amount::parse(priceText);
        if (!price) {
            context_.messages->information(kBadPrice);
            return;
        }
        row.price = *price;
        row.arrival = wallTime(arrival_);
        row.departure = wallTime(departure_);
        // A returned text means the room type was refused. The inputs then keep their values for
        // correction.
        if (const std::optional<QString> refused = AddReservedRoomType(*session, *current_, row)) {
            showRefusal(*refused);
            return;
        }
        // Only the count and the price start afresh; the room type and both dates stay, which
        // helps when several types are booked for the same stay.
        count_->setValue(1);
        price_->setText(QStringLiteral("0.00"));
        showRoomTypes();
    });
}

void TForm15::deleteRoomType()
{
    DbSession *session = server();
    // The check for an empty table also makes the fallback to row 0 below valid.
    if (!session || !current_ || typeModel_->isEmpty())
        return;
    ShowingErrors(*context_.messages, [&] {
        const QModelIndex index = typeView_->currentIndex();
        // With no row selected, the first one is deleted.
        const int row = index.isValid() ? index.row() : 0;
        // The row is identified by its stored id together with the reservation number, not by its
        // position in the table.
        DeleteReservedRoomType(*session, *current_, typeModel_->rowId(row));
        showRoomTypes();
    });
}
