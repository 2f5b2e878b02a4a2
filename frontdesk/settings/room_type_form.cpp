/*
 * Lists the room types with their day and hourly prices and lets the user add, change or delete
 * them. Each fresh showing rereads the grid and loads the first row, and from then on moving
 * through the grid fills the three fields. Adding and changing share one button: SaveRoomType
 * reports which of the two happened. After a save or a delete, reload() reads the rows again with
 * the selection signals blocked, so only the grid's current row moves and the fields are left
 * alone.
 */
#include "frontdesk/settings/room_type_form.h"

#include "common/message_service.h"
#include "common/ui/amount_box.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/settings/room_settings.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>

namespace {
// loadRow reads these by position: 0 is the name, 1 the day price and 2 the hourly price.
const QStringList kGridColumns = {QStringLiteral("房型"), QStringLiteral("房价"), QStringLiteral("钟点房价")};
}

RoomTypeForm::RoomTypeForm(DbSession &session, MessageService &messages, QWidget *parent)
    : QWidget(parent, Qt::Window), session_(session), messages_(messages)
{
    setObjectName(QStringLiteral("RoomTypeForm"));
    setWindowTitle(QStringLiteral("房间类型设置"));

    types_ = new RecordRowsModel(kGridColumns, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setModel(types_);
    SetUpRecordGrid(grid_);
    FittedColumns::install(grid_);
    grid_->setMinimumSize(380, 240);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("RoomTypeEdit"));
    dayPrice_ = NewAmountBox(QStringLiteral("DayPriceBox"), this);
    hourPrice_ = NewAmountBox(QStringLiteral("HourPriceBox"), this);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("房间类型："), this), 0, 0);
    fields->addWidget(name_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("单价(元/天)："), this), 1, 0);
    fields->addWidget(dayPrice_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("单价(元/小时)："), this), 2, 0);
    fields->addWidget(hourPrice_, 2, 1);

    auto *add = NamedButton(QStringLiteral("   添  加  &A"), QStringLiteral("AddButton"), this);
    auto *remove = NamedButton(QStringLiteral("   删  除  &D"), QStringLiteral("DeleteButton"), this);
    auto *back = NamedButton(QStringLiteral("   返  回 &C"), QStringLiteral("CloseButton"), this);
    LayOutGridFieldsButtons(this, grid_, fields, {add, remove, back});

    // A click or a key moving the cursor in the grid loads its row.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { loadRow(current.row()); });
    // Clicking the row that is already current emits no currentRowChanged, so this second
    // connection lets a click bring back its values after the fields were typed over.
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex &index) { loadRow(index.row()); });
    connect(add, &QPushButton::clicked, this, &RoomTypeForm::addOrChange);
    connect(remove, &QPushButton::clicked, this, &RoomTypeForm::deleteCurrentType);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

void RoomTypeForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored by the window system keeps what was typed.
    if (event->spontaneous())
        return;
    ShowingErrors(messages_, [this] { reload(); });
    // reload() blocks the signal that would normally load the current row, so the first one is
    // loaded by hand. With no types listed this does nothing.
    loadRow(0);
    name_->setFocus(Qt::OtherFocusReason);
}

void RoomTypeForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    types_->clear();
}

void RoomTypeForm::reload(const QString &currentName)
{
    // Reading the grid again must not load a row over what was typed.
    const QSignalBlocker quiet(grid_->selectionModel());
    types_->setRows(OpenRoomTypes(session_));
    // Without a name, or with one that is no longer listed, the first row becomes current; an
    // empty list has none.
    int current = types_->rowCount() > 0 ? 0 : -1;
    for (int row = 0; row < types_->rowCount() && !currentName.isEmpty(); ++row) {
        if (types_->index(row, 0).data().toString() == currentName)
            current = row;
    }
    if (current >= 0)
        grid_->setCurrentIndex(types_->index(current, 0));
}

void RoomTypeForm::loadRow(int row)
{
    // An invalid index reports row -1, which arrives here when the grid loses its current row.
    if (row < 0 || row >= types_->rowCount())
        return;
    name_->setText(types_->index(row, 0).data().toString());
    ShowAmount(dayPrice_, Amount::parse(types_->index(row, 1).data().toString()).value_or(Amount()));
    ShowAmount(hourPrice_, Amount::parse(types_->index(row, 2).data().toString()).value_or(Amount()));
}

void RoomTypeForm::addOrChange()
{
    ShowingErrors(messages_, [this] {
        const RoomTypeSaveResult result =
            SaveRoomType(session_, {0, name_->text(), AmountIn(dayPrice_), AmountIn(hourPrice_)});
        // A refusal leaves the grid as it was. Otherwise the name is trimmed before the lookup,
        // because reload() compares whole texts and a stray blank would send the cursor to the
        // first row.
        if (!result.refused)
            reload(name_->text().trimmed());
        messages_.information(result.message);
        // Only the name is emptied after an addition, so the prices stay for the next type. A
        // changed type keeps all its fields on show.
        if (result.added) {
            name_->clear();
            name_->setFocus(Qt::OtherFocusReason);
        }
    });
}

// Deletes the grid's current row by its row id, whatever the name field holds.
void RoomTypeForm::deleteCurrentType()
{
    const int row = grid_->currentIndex().row();
    if (row < 0 || row >= types_->rowCount())
        return;
    ShowingErrors(messages_, [&] {
        DeleteRoomType(session_, types_->rowId(row));
        const int next = row + 1 < types_->rowCount() ? row + 1 : row - 1;
        // The neighbour's name is read from the old rows before reload() replaces them. With four
        // rows, deleting row 1 moves to row 2 and deleting row 3 moves back to row 2; deleting the
        // only row passes an empty name.
        reload(next >= 0 ? types_->index(next, 0).data().toString() : QString());
    });
}
