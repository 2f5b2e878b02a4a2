/*
 * Builds and runs the window where rooms are listed, added, changed and deleted. Each fresh
 * showing reads the room types, then the rooms, into rooms_, the model behind the grid. A click on
 * a row copies it into the fields, and save() sends the fields to SaveRoom and rereads the grid
 * around the number that came back. Deleting works from the grid's current row, not from the
 * fields. Choosing a type fills in its prices, which can then be overtyped for the single room.
 */
#include "frontdesk/settings/room_settings_form.h"

#include "common/message_service.h"
#include "common/ui/amount_box.h"
#include "common/ui/column_colours.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/room_state_pictures.h"
#include "frontdesk/settings/room_settings.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>

namespace {

const QStringList kGridColumns = {QStringLiteral("客房号"),   QStringLiteral("房间类型"), QStringLiteral("房间单价"),
                                  QStringLiteral("钟点房价"), QStringLiteral("客房状态"), QStringLiteral("客房代码"),
                                  // Read for the fields only, not shown.
                                  QStringLiteral("刷卡参数"), QStringLiteral("保洁工费")};
// Each value is a position in kGridColumns, from kNumber at 0 to kCleaningPay at 7, so the two
// lists must be reordered together or cells load into the wrong fields.
enum GridColumn { kNumber, kType, kDayPrice, kHourPrice, kState, kCode, kCardParameter, kCleaningPay };

// These fill the state box and also decide which stored states it can show, so loadRow and save
// both test against this list before setting the box.
const QStringList kStates = {RoomState::kClean, RoomState::kBeingCleaned, RoomState::kOccupied, RoomState::kRepair};

// The room number column in red.
Amount amountText(const QString &text)
{
    // Text that Amount::parse cannot read becomes a default Amount, so one odd cell does not stop
    // a row from loading.
    return Amount::parse(text).value_or(Amount());
}

} // namespace

RoomSettingsForm::RoomSettingsForm(DbSession &session, MessageService &messages, QWidget *parent)
    : QWidget(parent, Qt::Tool), session_(session), messages_(messages)
{
    setObjectName(QStringLiteral("RoomSettingsForm"));
    setWindowTitle(QStringLiteral("客房基础设置"));

    rooms_ = new RecordRowsModel(kGridColumns, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    // The grid sees the rooms through this colouring model. An index handed to the grid must
    // therefore come from grid_->model(), while cells are read straight from rooms_ by the same
    // row number.
    grid_->setModel(new ColumnColours(rooms_, {{kNumber, QColor(Qt::red)}}, this));
    SetUpRecordGrid(grid_);
    // Hidden columns stay in the model, and loadRow still reads both of them for the fields.
    grid_->setColumnHidden(kCardParameter, true);
    grid_->setColumnHidden(kCleaningPay, true);
    FittedColumns::install(grid_);
    grid_->setMinimumSize(600, 260);

    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("RoomNumberEdit"));
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("RoomTypeBox"));
    dayPrice_ = NewAmountBox(QStringLiteral("DayPriceBox"), this);
    hourPrice_ = NewAmountBox(QStringLiteral("HourPriceBox"), this);
    state_ = new QComboBox(this);
    state_->setObjectName(QStringLiteral("RoomStateBox"));
    state_->addItems(kStates);
    statePicture_ = new QLabel(this);
    statePicture_->setObjectName(QStringLiteral("StatePicture"));
    statePicture_->setFixedSize(68, 68);
    statePicture_->setAlignment(Qt::AlignCenter);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("RoomCodeEdit"));
    cardParameter_ = new QLineEdit(this);
    cardParameter_->setObjectName(QStringLiteral("CardParameterEdit"));
    cleaningPay_ = NewAmountBox(QStringLiteral("CleaningPayBox"), this);

    auto *fields = new QGridLayout;
    auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), this); };
    fields->addWidget(label("客房号：         "), 0, 0);
    fields->addWidget(number_, 0, 1);
    fields->addWidget(label("房间类型："), 0, 2);
    fields->addWidget(type_, 0, 3);
    fields->addWidget(label("单价(元/天)："), 1, 0);
    fields->addWidget(dayPrice_, 1, 1);
    fields->addWidget(label("单价(元/小时)："), 1, 2);
    fields->addWidget(hourPrice_, 1, 3);
    fields->addWidget(label("客房状态："), 2, 0);
    fields->addWidget(state_, 2, 1);
    fields->addWidget(label("客房代码："), 2, 2);
    fields->addWidget(code_, 2, 3);
    fields->addWidget(label("刷卡参数："), 3, 0);
    fields->addWidget(cardParameter_, 3, 1);
    fields->addWidget(label("保洁工费："), 3, 2);
    fields->addWidget(cleaningPay_, 3, 3);
    fields->addWidget(statePicture_, 0, 4, 4, 1);
    auto *hint = label("客房号系统会自动依据客房号长度加空格。    ");
    hint->setObjectName(QStringLiteral("HintLabel"));
    fields->addWidget(hint, 4, 0, 1, 5);

    saveButton_ = NamedButton(QStringLiteral(" 确 定  &A"), QStringLiteral("SaveButton"), this);
    // Enter on the focused button saves, as the fields' Enter leads there.
    saveButton_->setAutoDefault(true);
    auto *remove = NamedButton(QStringLiteral("删 除  &D"), QStringLiteral("DeleteButton"), this);
    auto *back = NamedButton(QStringLiteral("   返    回    &C"), QStringLiteral("CloseButton"), this);
    // The fixed size constraint ties the window to the layout's size hint, so the user cannot
    // resize it.
    LayOutGridFieldsButtons(this, grid_, fields, {saveButton_, remove, back})->setSizeConstraint(QLayout::SetFixedSize);

    // The price and pay boxes are left out, so Enter in them is not handled by eventFilter. The
    // casts give the braced list a single element type, without which the loop does not compile.
    for (QWidget *w : {static_cast<QWidget *>(number_), static_cast<QWidget *>(type_), static_cast<QWidget *>(state_),
                       static_cast<QWidget *>(code_), static_cast<QWidget *>(cardParameter_)})
        w->installEventFilter(this);

    // QComboBox emits activated only when the user picks an entry. When loadRow sets the type from
    // code, the room's own prices are therefore not replaced by the type's.
    connect(type_, &QComboBox::activated, this, &RoomSettingsForm::chooseType);
    // Unlike activated, this signal also fires when code changes the box, so the picture follows
    // loadRow, save and the resets.
    connect(state_, &QComboBox::currentTextChanged, this, &RoomSettingsForm::showState);
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex &index) { loadRow(index.row()); });
    connect(saveButton_, &QPushButton::clicked, this, &RoomSettingsForm::save);
    connect(remove, &QPushButton::clicked, this, &RoomSettingsForm::deleteCurrentRoom);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    // The state box was filled before its signal was connected, so the first picture has to be
    // drawn by hand. The clean state is the first entry of kStates and thus the one the box shows.
    showState(RoomState::kClean);
}

// Enter walks from number to type to day price, and from state to code to the save button; the
// card parameter leads to the save button as well. Returning true swallows the key so that the
// field does not act on it too.
bool RoomSettingsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QWidget *next = nullptr;
            if (watched == number_)
                next = type_;
            else if (watched == type_)
                next = dayPrice_;
            else if (watched == state_)
                next = code_;
            else if (watched == code_ || watched == cardParameter_)
                next = saveButton_;
            if (next) {
                next->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RoomSettingsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what was typed.
    if (event->spontaneous())
        return;
    // The types must be read before showFirstType below, which picks its entry and prices from the
    // list loaded here.
    ShowingErrors(messages_, [this] {
        reloadTypes();
        reloadRooms();
    });
    number_->clear();
    code_->clear();
    cardParameter_->clear();
    showFirstType();
    state_->setCurrentText(RoomState::kClean);
    number_->setFocus(Qt::OtherFocusReason);
}

void RoomSettingsForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The next showing reads the rooms again, so no rows are kept while the window is closed.
    rooms_->clear();
}

void RoomSettingsForm::reloadTypes()
{
    type_->clear();
    // Each entry carries its day and hourly price, in that order, as two texts in its item data.
    // chooseType reads them from there without another query.
    for (const RoomType &t : ListRoomTypes(session_))
        type_->addItem(t.name, QVariant::fromValue(QStringList{t.dayPrice.toSqlText(), t.hourPrice.toSqlText()}));
    type_->setCurrentIndex(type_->count() > 0 ? 0 : -1);
}

void RoomSettingsForm::showFirstType()
{
    // The prices shown are the type's, so a room saved without touching
    // the box gets them rather than 0.
    type_->setCurrentIndex(type_->count() > 0 ? 0 : -1);
    // Setting both to zero first matters when no type is listed: chooseType(-1) then finds no
    // prices and returns, leaving the zeros. It is called directly because setCurrentIndex does
    // not emit activated.
    ShowAmount(dayPrice_, Amount());
    ShowAmount(hourPrice_, Amount());
    chooseType(type_->currentIndex());
}

void RoomSettingsForm::reloadRooms(const QString &currentNumber)
{
    rooms_->setRows(OpenRooms(session_, kGridColumns));
    // Row 0 is the fallback when no number is given or the number is gone, and -1 stands for an
    // empty grid.
    int current = rooms_->rowCount() > 0 ? 0 : -1;
    for (int row = 0; row < rooms_->rowCount() && !currentNumber.isEmpty(); ++row) {
        if (rooms_->index(row, kNumber).data().toString() == currentNumber)
            current = row;
    }
    if (current >= 0)
        grid_->setCurrentIndex(grid_->model()->index(current, kNumber));
}

// Fills the fields from one grid row. The row may be -1, which is what an invalid index reports,
// and is then ignored.
void RoomSettingsForm::loadRow(int row)
{
    if (row < 0 || row >= rooms_->rowCount())
        return;
    auto cell = [this, row](int column) { return rooms_->index(row, column).data().toString(); };
    number_->setText(cell(kNumber));
    // A type no longer listed is chosen again before the next save.
    type_->setCurrentIndex(type_->findText(cell(kType)));
    // These are the room's own prices, which may differ from those of its type.
    ShowAmount(dayPrice_, amountText(cell(kDayPrice)));
    ShowAmount(hourPrice_, amountText(cell(kHourPrice)));
    // A box that is not editable ignores setCurrentText for a text it does not list, so without
    // the fallback the previous room's state would stay on show.
    state_->setCurrentText(kStates.contains(cell(kState)) ? cell(kState) : RoomState::kClean);
    code_->setText(cell(kCode));
    cardParameter_->setText(cell(kCardParameter));
    ShowAmount(cleaningPay_, amountText(cell(kCleaningPay)));
    number_->setFocus(Qt::OtherFocusReason);
}

void RoomSettingsForm::chooseType(int index)
{
    // An index of -1 has no item data and gives an empty list, so the size test leaves the prices
    // as they are.
    const QStringList prices = type_->itemData(index).toStringList();
    if (prices.size() != 2)
        return;
    ShowAmount(dayPrice_, amountText(prices[0]));
    ShowAmount(hourPrice_, amountText(prices[1]));
}

void RoomSettingsForm::showState(const QString &state)
{
    statePicture_->setPixmap(RoomStatePictures::room(state));
}

// Only the number, code, type, prices and state go back to their starting values. The card
// parameter and cleaning pay stay, ready for the next room entered.
void RoomSettingsForm::resetForNextRoom()
{
    number_->clear();
    code_->clear();
    showFirstType();
    state_->setCurrentText(RoomState::kClean);
}

void RoomSettingsForm::save()
{
    RoomInput room;
    room.number = number_->text();
    room.type = type_->currentIndex() >= 0 ? type_->currentText() : QString();
    room.dayPrice = AmountIn(dayPrice_);
    room.hourPrice = AmountIn(hourPrice_);
    room.state = state_->currentText();
    room.code = code_->text();
    room.cardParameter = cardParameter_->text();
    room.cleaningPay = AmountIn(cleaningPay_);

    ShowingErrors(messages_, [&] {
        const RoomSaveResult result = SaveRoom(session_, room, &RoomStatePictures::png);
        // The number that comes back can differ from the typed one, as the hint label says blanks
        // are added by length. It is shown even on a refusal, and reloadRooms needs this form
        // because it compares whole texts.
        number_->setText(result.number);
        // A refusal leaves the grid and the other fields untouched and puts the cursor in the
        // field it names.
        if (result.refusal) {
            messages_.information(result.refusal->message);
            switch (result.refusal->focus) {
            case RoomField::Number: number_->setFocus(Qt::OtherFocusReason); break;
            case RoomField::Type: type_->setFocus(Qt::OtherFocusReason); break;
            case RoomField::DayPrice: dayPrice_->setFocus(Qt::OtherFocusReason); break;
            case RoomField::HourPrice: hourPrice_->setFocus(Qt::OtherFocusReason); break;
            case RoomField::CleaningPay: cleaningPay_->setFocus(Qt::OtherFocusReason); break;
            case RoomField::Code: code_->setFocus(Qt::OtherFocusReason); break;
            }
            return;
        }
        reloadRooms(result.number);
        if (!result.keptMessage.isEmpty()) {
            // A state the box does not offer (开房中) leaves it as chosen.
            if (kStates.contains(result.state))
                state_->setCurrentText(result.state);
            messages_.information(result.keptMessage);
        }
        // Only a newly added room empties the fields; a changed one stays on show. This comes
        // after the state is set above, so an added room still ends with the box back at clean.
        if (result.added)
            resetForNextRoom();
        number_->setFocus(Qt::OtherFocusReason);
    });
}

void RoomSettingsForm::deleteCurrentRoom()
{
    const int row = grid_->currentIndex().row();
    if (row < 0 || row >= rooms_->rowCount())
        return;
    const QString number = rooms_->index(row, kNumber).data().toString();
    ShowingErrors(messages_, [&] {
        // DeleteRoom returns a text when it refuses, and then the grid is not reread.
        if (const std::optional<QString> refused = DeleteRoom(session_, number)) {
            messages_.information(*refused);
            return;
        }
        // The row after the deleted one becomes current, as in the grid.
        const int next = row + 1 < rooms_->rowCount() ? row + 1 : row - 1;
        // rooms_ still holds the old rows here, so the neighbour's number is read before they are
        // replaced. With three rows, deleting row 0 picks row 1 and deleting row 2 picks row 1;
        // deleting the only row gives -1 and an empty number.
        reloadRooms(next >= 0 ? rooms_->index(next, kNumber).data().toString() : QString());
    });
}
