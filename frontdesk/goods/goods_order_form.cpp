/*
 * Shows the occupied rooms as tiles beside a detail panel and opens the goods form for the stay of
 * the current tile. Tiles and panel are fed from one item model, and currentRoom and currentStay
 * read their values back from its cells. Showing the window relists the rooms, starting at the
 * room the board names, and reports back if another one became current. While the goods form is
 * open this window is disabled, and the goods form's total handler enables it again.
 */
#include "frontdesk/goods/goods_order_form.h"

#include "common/message_service.h"
#include "common/ui/detail_panel.h"
#include "common/ui/form_buttons.h"
#include "common/ui/tile_grid.h"
#include "common/ui/window_placement.h"
#include "frontdesk/desk/room_state_pictures.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/goods/occupied_rooms.h"
#include "frontdesk/goods/room_goods_form.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// The model's column order, shared by the tiles, the panel's fields and the lookups by row.
// kColumnCount has to stay last, because its value is the number of columns.
enum Column { kRoom, kType, kDayPrice, kState, kGuest, kStartDate, kStartTime, kStayPrice, kOrder, kColumnCount };

const QSize kRoomTile(76, 96);
constexpr int kSideWidth = 240;

} // namespace

TForm50::TForm50(DbSession &session, MessageService &messages, QWidget *parent)
    : QWidget(parent, Qt::Window), session_(session), messages_(messages)
{
    setObjectName(QStringLiteral("Form50"));
    setWindowTitle(QStringLiteral("房间商品消费点单"));

    model_ = new QStandardItemModel(0, kColumnCount, this);
    tiles_ = new TileGrid(this);
    tiles_->setObjectName(QStringLiteral("OccupiedRooms"));
    tiles_->setGeometryInTiles(7, 4, kRoomTile);
    tiles_->setModel(model_, {kRoom}, kState);
    tiles_->setStatePicture(RoomState::kOccupied, RoomStatePictures::room(RoomState::kOccupied));

    detail_ = new DetailPanel(this);
    detail_->setObjectName(QStringLiteral("RoomDetail"));
    const std::pair<const char *, int> fields[] = {
        {"客房号", kRoom},        {"房间类型", kType},    {"房间单价", kDayPrice},
        {"客房状态", kState},     {"客人姓名", kGuest},   {"开房日期", kStartDate},
        {"开房时间", kStartTime}, {"开房价", kStayPrice}, {"业务单编号", kOrder}};
    for (const auto &[label, column] : fields)
        detail_->addField(QString::fromUtf8(label), column);
    detail_->bind(tiles_);

    auto *tilesBox = new QGroupBox(QStringLiteral("      有客房间列表  "), this);
    auto *tilesLayout = new QVBoxLayout(tilesBox);
    tilesLayout->addWidget(tiles_);

    auto *detailBox = new QGroupBox(QStringLiteral("      房间信息    "), this);
    auto *detailLayout = new QVBoxLayout(detailBox);
    detailLayout->addWidget(detail_);
    detailLayout->addStretch();

    auto *goods = NamedButton(QStringLiteral("  消费商品登记查看  &X"), QStringLiteral("GoodsButton"), this);
    auto *confirm = NamedButton(QStringLiteral("  确    定&Y"), QStringLiteral("ConfirmButton"), this);
    // Wide enough for a date, a time and a guest's name.
    auto *sidePanel = new QWidget(this);
    sidePanel->setFixedWidth(kSideWidth);
    auto *side = new QVBoxLayout(sidePanel);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(detailBox, 1);
    side->addWidget(goods);
    side->addWidget(confirm);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(tilesBox, 1);
    layout->addWidget(sidePanel);

    // Passes on cursor moves made in the tiles. Moves made by reload do not arrive here, as it
    // blocks the signals; showEvent reports that result itself.
    connect(tiles_, &TileGrid::currentRowChanged, this, [this](int row) {
        if (roomSelected_ && row >= 0)
            roomSelected_(currentRoom());
    });
    connect(tiles_, &TileGrid::tileActivated, this, &TForm50::openGoodsForm);
    connect(goods, &QPushButton::clicked, this, &TForm50::openGoodsForm);
    connect(confirm, &QPushButton::clicked, this, &QWidget::close);
}

// Defined here, where TForm9 is a complete type, as the unique_ptr needs that to delete it.
TForm50::~TForm50() = default;

void TForm50::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window; the
    // list and the chosen tile are then left as they are.
    if (event->spontaneous())
        return;
    const QString wanted = boardSelection_ ? boardSelection_() : QString();
    ShowingErrors(messages_, [&] { reload(wanted); });
    // The board shows the room shown here.
    const QString shown = currentRoom();
    if (roomSelected_ && !shown.isEmpty() && shown != wanted)
        roomSelected_(shown);
}

void TForm50::closeEvent(QCloseEvent *event)
{
    // The goods form has no parent and would stay open on its own. Closing it first also runs its
    // total handler, so this window is enabled again before it goes and is usable at its next
    // show.
    if (goodsForm_ && goodsForm_->isVisible())
        goodsForm_->close();
    QWidget::closeEvent(event);
}

void TForm50::reload(const QString &room)
{
    const std::vector<OccupiedRoom> rooms = ListOccupiedRooms(session_);
    // Keeps the board from following passing tiles while the model is emptied and refilled. The
    // price is that nothing is announced at the end either, hence the direct showRow call below.
    const QSignalBlocker blocker(tiles_);
    model_->setRowCount(0);
    int current = rooms.empty() ? -1 : 0;
    for (const OccupiedRoom &r : rooms) {
        QList<QStandardItem *> row;
        for (int column = 0; column < kColumnCount; ++column)
            row.append(new QStandardItem);
        row[kRoom]->setText(r.room);
        row[kType]->setText(r.type);
        row[kDayPrice]->setText(r.dayPrice.toGeneralText());
        row[kState]->setText(r.state);
        // Without a stay these cells stay blank instead of showing a 0, and currentStay relies on
        // the blank order cell.
        if (r.order != 0) {
            row[kGuest]->setText(r.guest);
            row[kStartDate]->setText(r.startDate);
            row[kStartTime]->setText(r.startTime);
            row[kStayPrice]->setText(r.stayPrice.toGeneralText());
            row[kOrder]->setText(QString::number(r.order));
        }
        // Read before the append, so the count is the index this row is about to get: with 101,
        // 102 and 103 listed and 102 wanted, it is 1.
        if (r.room == room)
            current = model_->rowCount();
        model_->appendRow(row);
    }
    tiles_->setCurrentRow(current);
    detail_->showRow(current);
}

QString TForm50::currentRoom() const
{
    const int row = tiles_->currentRow();
    return row >= 0 ? model_->item(row, kRoom)->text() : QString();
}

std::optional<StayKey> TForm50::currentStay() const
{
    const int row = tiles_->currentRow();
    if (row < 0)
        return std::nullopt;
    // Blank text converts to 0, so an occupied room without a stay gives no key and openGoodsForm
    // does nothing for it.
    const qint64 order = model_->item(row, kOrder)->text().toLongLong();
    if (order == 0)
        return std::nullopt;
    return StayKey{order, model_->item(row, kRoom)->text(), model_->item(row, kStartDate)->text(),
                   model_->item(row, kStartTime)->text()};
}

void TForm50::openGoodsForm()
{
    const std::optional<StayKey> stay = currentStay();
    if (!stay)
        return;
    // Created at the first use and kept afterwards. The handler ignores the amount; the goods form
    // calls it on every close, which makes it the signal to enable this window.
    if (!goodsForm_) {
        goodsForm_ = std::make_unique<TForm9>(session_, messages_);
        goodsForm_->setTotalHandler([this](Amount) { setEnabled(true); });
    }
    // Over the middle of the screen the first time; later where it was left.
    if (!goodsForm_->testAttribute(Qt::WA_Moved))
        CenterOnScreen(goodsForm_.get());
    // The stay has to be set before show(), because the goods form lists that stay's lines in its
    // showEvent.
    goodsForm_->setStay(*stay);
    goodsForm_->show();
    goodsForm_->raise();
    goodsForm_->activateWindow();
    setEnabled(false);
}
