/*
 * Shows the reminder list as tiles and keeps the details and room types in step with the current
 * tile. A show or a click on a kind calls list, which reads the reservations into listed_ and lets
 * fill rebuild the tile model. The tile grid then reports its current row, and showRoomTypes uses
 * that row as an index into listed_. Model rows and listed_ must therefore have the same order and
 * be replaced together.
 */
#include "frontdesk/reservations/reminder_form.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/text/text_formats.h"
#include "common/ui/detail_panel.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/desk/room_state_pictures.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The model's columns. fill writes its texts in exactly this order and the detail panels pick
// their fields by these values, so a column added or moved here needs the same change in fill.
enum Column { kNumber, kName, kPhone, kAddress, kRemark, kClerk, kRegistered, kColumnCount };

const QSize kTile(84, 92);

// A date-time that is not set shows as blank text.
QString dateTimeText(const QDateTime &value) { return value.isValid() ? TextFormats::dateTime(value) : QString(); }

} // namespace

TForm60::TForm60(DbSession &session, MessageService &messages, const Clock &clock, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      session_(session),
      messages_(messages),
      clock_(clock),
      today_(new QRadioButton(kTodayCaption, this)),
      tomorrow_(new QRadioButton(kTomorrowCaption, this)),
      expired_(new QRadioButton(kExpiredCaption, this)),
      model_(new QStandardItemModel(0, kColumnCount, this)),
      tiles_(new TileGrid(this)),
      detail_(new DetailPanel(this)),
      registration_(new DetailPanel(this)),
      roomTypes_(new QStandardItemModel(0, 6, this)),
      roomTypesView_(new QTableView(this)),
      closeButton_(NamedButton(kCloseCaption, QStringLiteral("closeButton"), this))
{
    setObjectName(QStringLiteral("Form60"));
    setWindowTitle(kCaption);

    today_->setObjectName(QStringLiteral("todayButton"));
    tomorrow_->setObjectName(QStringLiteral("tomorrowButton"));
    expired_->setObjectName(QStringLiteral("expiredButton"));
    // Each button's id is its ReminderKind, so the click handler can cast the id straight back.
    // idClicked comes only from a user's click, not from setChecked, so checking a button here or
    // in list does not start another listing.
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(today_, int(ReminderKind::Today));
    kinds->addButton(tomorrow_, int(ReminderKind::Tomorrow));
    kinds->addButton(expired_, int(ReminderKind::Expired));
    today_->setChecked(true);
    // A click lists even the kind already shown, as the list may have changed.
    connect(kinds, &QButtonGroup::idClicked, this, [this](int id) { list(ReminderKind(id)); });

    tiles_->setObjectName(QStringLiteral("reminderTiles"));
    tiles_->setGeometryInTiles(5, 4, kTile);
    tiles_->setModel(model_, {kName});
    tiles_->setDefaultPicture(RoomStatePictures::reservation());

    detail_->setObjectName(QStringLiteral("reminderDetail"));
    detail_->addField(QStringLiteral("预订单号："), kNumber, QStringLiteral("numberField"));
    detail_->addField(QStringLiteral("预订客人姓名："), kName, QStringLiteral("nameField"));
    detail_->addField(QStringLiteral("联系电话："), kPhone, QStringLiteral("phoneField"));
    detail_->addField(QStringLiteral("地址："), kAddress, QStringLiteral("addressField"));
    detail_->addField(QStringLiteral("备注："), kRemark, QStringLiteral("remarkField"));
    detail_->bind(tiles_);
    registration_->setObjectName(QStringLiteral("reminderRegistration"));
    registration_->addField(QStringLiteral("登记人员："), kClerk, QStringLiteral("clerkField"));
    registration_->addField(QStringLiteral("预订时间："), kRegistered, QStringLiteral("registeredField"));
    registration_->bind(tiles_);

    roomTypes_->setHorizontalHeaderLabels({QStringLiteral("预订单号"), QStringLiteral("房型"), QStringLiteral("数量"),
                                           QStringLiteral("单价"), QStringLiteral("预计入住时间"),
                                           QStringLiteral("预计退房时间")});
    roomTypesView_->setObjectName(QStringLiteral("reminderRoomTypes"));
    roomTypesView_->setModel(roomTypes_);
    SetUpRecordGrid(roomTypesView_);
    FittedColumns::install(roomTypesView_);
    // Connected before the first listing, which waits for showEvent, so the first current tile
    // already brings its room types.
    connect(tiles_, &TileGrid::currentRowChanged, this, &TForm60::showRoomTypes);

    closeButton_->setMinimumHeight(30);
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);

    auto *kindRow = new QHBoxLayout;
    for (QRadioButton *button : {today_, tomorrow_, expired_})
        kindRow->addWidget(button);
    kindRow->addStretch(1);

    auto *detailBox = new QGroupBox(QStringLiteral("预订信息"), this);
    auto *detailLayout = new QVBoxLayout(detailBox);
    detailLayout->setContentsMargins(4, 4, 4, 4);
    detailLayout->addWidget(detail_);
    // Wide enough for a registration time and a phone number in full.
    detailBox->setMinimumWidth(250);
    roomTypesView_->setMinimumHeight(120);

    auto *side = new QVBoxLayout;
    side->addWidget(registration_);
    side->addWidget(detailBox);
    side->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(tiles_, 0, Qt::AlignTop);
    top->addLayout(side, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(kindRow);
    layout->addLayout(top);
    layout->addWidget(roomTypesView_, 1);
    layout->addLayout(RightAlignedButtons({closeButton_}));
}

// The switch names each kind and has no default, so a compiler that warns about unhandled enum
// values can point out a new one. Expired leaves the switch and shares the final return, which
// gives the function a result on every path.
QRadioButton *TForm60::kindButton(ReminderKind kind) const
{
    switch (kind) {
    case ReminderKind::Today:
        return today_;
    case ReminderKind::Tomorrow:
        return tomorrow_;
    case ReminderKind::Expired:
        break;
    }
    return expired_;
}

// Checks the button first, so the choice shown matches the kind asked for even when the read
// fails. The clock is read anew on each call, so a window left open past midnight tests against
// the new day at the next listing.
void TForm60::list(ReminderKind kind)
{
    kindButton(kind)->setChecked(true);
    std::vector<ReminderReservation> fresh;
    // A failed read leaves the list empty rather than showing another kind's.
    ShowingErrors(messages_, [&] { fresh = ListReminder(session_, kind, clock_.now()); });
    // listed_ must be replaced before fill runs, because the signal raised while the tiles are
    // filled makes showRoomTypes look up rows in it.
    listed_ = std::move(fresh);
    fill();
}

void TForm60::fill()
{
    // Dropping the rows this way keeps the model's columns, which a full clear would remove.
    model_->setRowCount(0);
    for (const ReminderReservation &listed : listed_) {
        const Reservation &r = listed.head;
        QList<QStandardItem *> row;
        // One item per Column value, in the same order. The model takes ownership of the items on
        // appendRow.
        for (const QString &text : {QString::number(r.number), r.name, r.phone, r.address, r.remark, r.registeredBy,
                                    dateTimeText(r.registered)})
            row << new QStandardItem(text);
        model_->appendRow(row);
    }
    // The grid makes the first tile current (none when empty); its signal
    // fills the details and the room types.
}

void TForm60::showRoomTypes(int row)
{
    // Emptied before the row is checked, so that with no current tile the table shows nothing
    // instead of the previous reservation's room types. The header labels survive setRowCount.
    roomTypes_->setRowCount(0);
    // A negative row means no tile is current. The upper bound keeps the index inside listed_ if
    // the grid reports a row the list does not have.
    if (row < 0 || row >= int(listed_.size()))
        return;
    for (const ReservedRoomType &t : listed_[size_t(row)].roomTypes) {
        QList<QStandardItem *> items;
        // The texts follow the order of the header labels set in the constructor.
        for (const QString &text : {QString::number(t.number), t.roomType, QString::number(t.count),
                                    t.price.toGeneralText(), dateTimeText(t.arrival), dateTimeText(t.departure)})
            items << new QStandardItem(text);
        roomTypes_->appendRow(items);
    }
    // The column widths are fitted again because the new rows can hold longer or shorter texts.
    FittedColumns::of(roomTypesView_)->fit();
}

void TForm60::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restored by the window system: the list stays as it was.
    if (!event->spontaneous())
        list(ReminderKind::Today);
}
