/*
 * Builds and drives the room board: four tabs of room tiles, a reservation tab, a guest order tab,
 * a pie of the room states and the month's usage grid. A command or refresh changes the database,
 * reload reads one RoomBoardSnapshot, fillModels syncs it into the models, and tiles, detail
 * panels and lower grids are set from there. Clicks between reloads are answered from the same
 * snapshot. Commands sit on QActions shared by buttons, menus and tile activation. Work that needs
 * a form is not done here: the board emits functionRequested with the room concerned.
 */
#include "frontdesk/board/room_board.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/text/text_formats.h"
#include "common/ui/action_binding.h"
#include "common/ui/detail_panel.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/record_grid.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/board/board_show_steps.h"
#include "frontdesk/board/long_distance_line.h"
#include "frontdesk/board/occupancy_chart.h"
#include "frontdesk/board/occupancy_grid_tab.h"
#include "frontdesk/board/state_pie_chart.h"
#include "frontdesk/board/refresh_room_board.h"
#include "frontdesk/desk/room_state_pictures.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Columns of the room models; every room tab shows some of them.
enum RoomColumn {
    kRoomNumber, kRoomType, kDayPrice, kRoomState, kHourPrice, kLongDistance,
    // These eight are taken from the stay in the room and remain blank when there is none; the
    // other data columns come from the room itself.
    kPayment, kOrder, kGuest, kStartDate, kStartTime, kStayPrice, kBilling, kPlannedStay,
    kRoomShortfall,
    kTilePicture,   // which picture the tile shows: the state, or kShortTile
    // Must stay last: it sizes both the room models and the text rows that fillModels builds.
    kRoomColumnCount
};

// Columns of the guest order model. The clerk and the remark come from the order's first stay, the
// others from the order itself.
enum OrderColumn {
    kOrderGuest, kOrderNumber, kIdType, kIdNumber, kAddress, kOrderPayment, kPrepayment, kCurrentCharge,
    kShortfall, kKind, kClerk, kOrderStartDate, kOrderStartTime, kRemark, kOrderColumnCount
};

// fillModels writes reservation rows as a plain positional list, so a change of order here must be
// made there as well.
enum ReservationColumn { kResName, kResNumber, kResPhone, kResAddress, kResClerk, kResRegistered, kResColumnCount };

// The picture key of an occupied room whose stay no longer covers its charges.
const QString kShortTile = QStringLiteral("有客/费用不足");
// The shortfall text that counts as set. With another text the room keeps its ordinary occupied
// tile.
const QString kFlagged = QStringLiteral("是");

const QSize kRoomTile(76, 96);
const QSize kGuestTile(84, 92);
// Detail panel and buttons beside a tile grid.
constexpr int kSideWidth = 206;

QString money(const Amount &a) { return a.toGeneralText(); }

// One field of a detail panel: its label, decoded as UTF-8 by addFields, and the model column it
// shows. The span has a default so that an ordinary field needs just two values in the lists
// below.
struct FieldSpec {
    const char *label;
    int column;
    DetailPanel::Span span = DetailPanel::Span::Pair;
};

void addFields(DetailPanel *panel, std::initializer_list<FieldSpec> fields)
{
    for (const FieldSpec &f : fields)
        panel->addField(QString::fromUtf8(f.label), f.column, {}, f.span);
}

constexpr auto kWide = DetailPanel::Span::Row;
// Around a tab's contents; the board has no height to spare.
constexpr int kPageMargin = 4;

QLabel *hintLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #b03a2e; font-weight: bold;"));
    return label;
}

// Guest tiles are wider than room tiles: the details go in two columns
// beside them, with the buttons and the rows grid under the details.
void layOutGuestTab(QWidget *page, const QString &hint, TileGrid *grid, const QString &detailTitle,
                    DetailPanel *detail, QLayout *buttons, QWidget *rows)
{
    auto *detailBox = new QGroupBox(detailTitle, page);
    auto *detailLayout = new QVBoxLayout(detailBox);
    detailLayout->setContentsMargins(4, 4, 4, 4);
    detailLayout->addWidget(detail);
    auto *side = new QVBoxLayout;
    side->addWidget(detailBox);
    side->addLayout(buttons);
    // The stretch of 1 gives the rows grid the height left over by the details and the buttons.
    side->addWidget(rows, 1);
    auto *top = new QHBoxLayout;
    // Without a stretch the tile grid claims no spare width; the side column, with a stretch of 1,
    // takes it.
    top->addWidget(grid, 0, Qt::AlignTop);
    top->addLayout(side, 1);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    layout->addWidget(hintLabel(hint, page));
    layout->addLayout(top);
}

// Makes a button that stands for an existing action. The click is tied to the action and not to a
// slot, so the same command can also serve a menu entry and a tile.
QPushButton *commandButton(QAction *action, QWidget *parent)
{
    auto *button = new QPushButton(action->text(), parent);
    button->setMinimumHeight(26);
    BindButtonToAction(button, action);
    return button;
}

// The items have no owner until the list is given to a model's insertRow, which takes them over.
QList<QStandardItem *> itemsOf(const QStringList &texts)
{
    QList<QStandardItem *> items;
    items.reserve(texts.size());
    for (const QString &text : texts)
        items << new QStandardItem(text);
    return items;
}

// Brings `model` to `rows` in place: a row whose key (the text of column
// `key`) is still wanted keeps its items and only texts that differ change;
// rows no longer wanted go and new ones come in at their place. So views keep
// their current item and redraw only what changed.
void SyncRows(QStandardItemModel *model, const std::vector<QStringList> &rows, int key)
{
    QSet<QString> wanted;
    wanted.reserve(qsizetype(rows.size()));
    for (const QStringList &row : rows)
        wanted.insert(row[key]);
    QSet<QString> present;
    // Going from the bottom up keeps the numbers of the rows still to be looked at valid while
    // others are removed. A key met a second time is removed too, so afterwards each key stands in
    // the model at most once.
    for (int r = model->rowCount() - 1; r >= 0; --r) {
        const QString k = model->item(r, key)->text();
        if (wanted.contains(k) && !present.contains(k))
            present.insert(k);
        else
            model->removeRow(r);
    }
    // Before step r, the model's rows 0 to r - 1 already match the wanted ones. Take a model A, B,
    // C and wanted rows B, C, D: the pass above has dropped A, B and C match where they are, and D
    // is inserted at 2.
    for (int r = 0; r < int(rows.size()); ++r) {
        const QStringList &texts = rows[r];
        if (r < model->rowCount() && model->item(r, key)->text() == texts[key]) {
            for (int c = 0; c < texts.size(); ++c) {
                // Relies on the row having an item in each column, which holds because rows come
                // in through itemsOf with a text for every column.
                QStandardItem *item = model->item(r, c);
                if (item->text() != texts[c])
                    item->setText(texts[c]);
            }
            continue;
        }
        // Stays -1 for a key that was not in the model, which then gets a new row. The set of
        // present keys saves the search in that case.
        int from = -1;
        if (present.contains(texts[key])) {
            // Moved (the sort put it elsewhere): rare, so a search will do.
            for (int other = r + 1; other < model->rowCount() && from < 0; ++other) {
                if (model->item(other, key)->text() == texts[key])
                    from = other;
            }
        }
        if (from < 0) {
            model->insertRow(r, itemsOf(texts));
            continue;
        }
        // The row found lies below r, so taking it out does not shift position r. With a model A,
        // B, C and wanted C, A, B, row 2 moves to 0, after which A and B already match in place.
        model->insertRow(r, model->takeRow(from));
        --r;    // now in place: update its texts
    }
    if (model->rowCount() > int(rows.size()))
        model->removeRows(int(rows.size()), model->rowCount() - int(rows.size()));
}

} // namespace

namespace {

// A read-only grid of a tab's rows, its columns fitted to their contents.
QTableView *rowsGrid(QStandardItemModel *model, const QStringList &headers, QWidget *parent, const QString &objectName)
{
    auto *grid = new QTableView(parent);
    model->setHorizontalHeaderLabels(headers);
    grid->setObjectName(objectName);
    grid->setModel(model);
    SetUpRecordGrid(grid);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setMinimumHeight(60);
    // Has to happen here, because showReservedTypes and showOrderRooms later fetch this helper
    // through FittedColumns::of to refit the columns.
    FittedColumns::install(grid);
    return grid;
}

} // namespace

// What belongs to one room state's tab. The constructor sets the texts and buildRoomTab the
// pointers. The widgets are owned through Qt parents; the struct itself is held by a unique_ptr in
// roomTabs_, so a pointer returned by tabOf stays valid when the vector grows.
struct RoomBoard::RoomTab {
    QString state;
    QString caption;        // caption before the first count
    QString countCaption;   // caption the count is appended to
    QString hint;
    QWidget *page = nullptr;
    TileGrid *grid = nullptr;
    DetailPanel *detail = nullptr;
    QStandardItemModel *model = nullptr;
    QMenu *menu = nullptr;
    QGridLayout *buttons = nullptr;
};

// Builds the pages and leaves their models empty. Rows arrive with the first reload, and the
// caption timer is set up here but not started until startTabCountTimer.
RoomBoard::RoomBoard(DbSession &session, MessageService &messages, const Clock &clock, QWidget *parent)
    : QWidget(parent),
      session_(session),
      messages_(messages),
      clock_(clock),
      tabs_(new QTabWidget(this)),
      tabCountTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("roomBoard"));
    tabs_->setObjectName(QStringLiteral("roomBoardTabs"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);

    // Comes before the tabs are built, because they put these actions on their buttons, menus and
    // tiles.
    makeFunctionActions();

    // The order of this table is the order of the first four tabs. The plain caption stands until
    // updateTabCaptions replaces it with the count caption and a number.
    const struct {
        QString state, caption, countCaption, hint;
    } tabs[] = {
        {RoomState::kClean, QStringLiteral(" 清 洁 房 "), QStringLiteral(" 清 洁 房   "),
         QStringLiteral("操作提示：双击某一间房即可进行入住登记！            ")},
        {RoomState::kOccupied, QStringLiteral(" 有 客 房 "), QStringLiteral(" 有 客 房   "),
         QStringLiteral("操作提示：双击某一间房即可进行退房登记！            ")},
        {RoomState::kRepair, QStringLiteral(" 维 修 房 "), QStringLiteral(" 维 修 房   "),
         QStringLiteral("操作提示：双击某一间房即可转为清洁房！            ")},
        {RoomState::kBeingCleaned, QStringLiteral(" 清 扫 房 "), QStringLiteral(" 清 扫 房   "),
         QStringLiteral("操作提示：双击某一间房即可转为清洁房！            ")},
    };
    for (const auto &t : tabs) {
        auto tab = std::make_unique<RoomTab>();
        tab->state = t.state;
        tab->caption = t.caption;
        tab->countCaption = t.countCaption;
        tab->hint = t.hint;
        buildRoomTab(*tab);
        roomTabs_.push_back(std::move(tab));
    }
    for (const auto &tab : roomTabs_)
        tabs_->addTab(tab->page, tab->caption);
    reservationPage_ = buildReservationTab();
    tabs_->addTab(reservationPage_, QStringLiteral("预 订 客 人"));
    orderPage_ = buildOrderTab();
    tabs_->addTab(orderPage_, QStringLiteral("在 店 客 人"));
    pie_ = new StatePieChart(this);
    tabs_->addTab(pie_, QStringLiteral("当 前 房 况 "));
    occupancyTab_ = new OccupancyGridTab(session_, messages_, clock_, this);
    occupancyTab_->setObjectName(QStringLiteral("occupancyTab"));
    tabs_->addTab(occupancyTab_, QStringLiteral("月 度 占 用 表  "));

    // Two seconds between rounds. A round rewrites the captions from the rows already in the
    // models and does not query the database.
    tabCountTimer_->setInterval(2000);
    connect(tabCountTimer_, &QTimer::timeout, this, &RoomBoard::updateTabCaptions);
}

// Defaulted here, where RoomTab is a complete type, because the unique_ptrs in roomTabs_ have to
// delete it.
RoomBoard::~RoomBoard() = default;

QTableView *RoomBoard::reservedTypesView() const { return reservedTypesView_; }
QTableView *RoomBoard::orderRoomsView() const { return orderRoomsView_; }

// Creates an action per listed board function and files it in functions_ under the enum's number.
// Triggering one leads to requestFunction, which finds the room and emits the signal.
void RoomBoard::makeFunctionActions()
{
    const struct {
        BoardFunction function;
        QString name;
    } all[] = {
        {BoardFunction::CheckIn, QStringLiteral("入住登记")},
        {BoardFunction::CheckOut, QStringLiteral("退房登记")},
        {BoardFunction::GoodsOrder, QStringLiteral("商品点单")},
        {BoardFunction::OccupiedCleaning, QStringLiteral("清洁登记")},
        {BoardFunction::CleaningOne, QStringLiteral("转清洁房")},
        {BoardFunction::CleaningAll, QStringLiteral("全部转清洁房")},
        {BoardFunction::Reservations, QStringLiteral("预订管理")},
        {BoardFunction::ReservationReminder, QStringLiteral("预订提醒")},
        {BoardFunction::GuestDataEdit, QStringLiteral("在住客人资料修改")},
        {BoardFunction::AddRoom, QStringLiteral("加房登记")},
        {BoardFunction::TopUp, QStringLiteral("续费")},
    };
    for (const auto &f : all) {
        auto *action = new QAction(f.name, this);
        // The forms behind these come with their own work.
        action->setEnabled(false);
        // A copy for the lambda to keep: f refers into the local table, which is gone by the time
        // the action is triggered.
        const BoardFunction function = f.function;
        connect(action, &QAction::triggered, this, [this, function] { requestFunction(function); });
        functions_.insert(int(function), action);
    }
}

// Fixes the tab's state and the command in the action but not the room. runStateCommand looks that
// up at the moment of triggering, so nothing needs updating when another tile becomes current.
QAction *RoomBoard::stateAction(const QString &text, const QString &state, BoardCommand command)
{
    auto *action = new QAction(text, this);
    connect(action, &QAction::triggered, this, [this, state, command] { runStateCommand(state, command); });
    return action;
}

// Builds one room tab from the state and hint already stored in it. The parts common to all states
// come first, then the fields, commands and activation that the state calls for, and the layout
// last.
void RoomBoard::buildRoomTab(RoomTab &tab)
{
    using namespace RoomState;
    tab.page = new QWidget(this);
    tab.grid = new TileGrid(tab.page);
    tab.grid->setObjectName(QStringLiteral("tiles_") + tab.state);
    tab.grid->setGeometryInTiles(10, 4, kRoomTile);
    tab.model = new QStandardItemModel(0, kRoomColumnCount, tab.page);
    // Tiles are captioned with the room number and take their picture from kTilePicture, not
    // kRoomState. That lets an occupied room with a shortfall look different while its state text
    // stays as it is.
    tab.grid->setModel(tab.model, {kRoomNumber}, kTilePicture);
    // The keys must be the same strings that fillModels writes into kTilePicture. kShortTile,
    // added below, is the one key that is not a room state.
    for (const QString &s : {kClean, kOccupied, kRepair, kBeingCleaned, kHeld})
        tab.grid->setStatePicture(s, RoomStatePictures::room(s));
    tab.grid->setStatePicture(kShortTile, RoomStatePictures::shortfallRoom());
    tab.detail = new DetailPanel(tab.page);
    tab.detail->setObjectName(QStringLiteral("detail_") + tab.state);
    tab.menu = new QMenu(tab.page);
    tab.grid->setContextMenu(tab.menu);

    auto *detailBox = new QGroupBox(QStringLiteral("房间信息"), tab.page);
    auto *detailLayout = new QVBoxLayout(detailBox);
    detailLayout->setContentsMargins(4, 4, 4, 4);
    detailLayout->addWidget(tab.detail);
    tab.buttons = new QGridLayout;
    tab.buttons->setSpacing(4);

    // Two buttons a row; a lone last one spans both.
    auto addButton = [&tab](QAction *action) {
        // The number of buttons already placed gives the cell: with two in the grid, n is 2 and
        // the next one goes to row 1, column 0.
        const int n = tab.buttons->count();
        tab.buttons->addWidget(commandButton(action, tab.page), n / 2, n % 2);
    };
    // Owned by this page, so each room tab has a refresh action of its own, all leading to
    // refreshCommand.
    auto refresh = new QAction(QStringLiteral("刷新房态"), tab.page);
    connect(refresh, &QAction::triggered, this, &RoomBoard::refreshCommand);

    const QString state = tab.state;
    if (state == kClean) {
        addFields(tab.detail, {{"客房号", kRoomNumber}, {"房间类型", kRoomType}, {"房间单价", kDayPrice},
                            {"客房状态", kRoomState}, {"钟点房价", kHourPrice}});
        QAction *toCleaning = stateAction(QStringLiteral("转清扫房"), state, BoardCommand::ToBeingCleaned);
        QAction *toRepair = stateAction(QStringLiteral("转维修房"), state, BoardCommand::ToRepair);
        addButton(functionAction(BoardFunction::CheckIn));
        addButton(toCleaning);
        addButton(toRepair);
        AddProxyEntry(tab.menu, QStringLiteral("  入  住  "), functionAction(BoardFunction::CheckIn));
        tab.menu->addAction(refresh);
        AddProxyEntry(tab.menu, QStringLiteral("转为维修房"), toRepair);
        AddProxyEntry(tab.menu, QStringLiteral("转为清扫房"), toCleaning);
        // Activating a tile triggers the same action as the button and the menu entry, so the
        // three cannot drift apart.
        connect(tab.grid, &TileGrid::tileActivated, functionAction(BoardFunction::CheckIn), &QAction::trigger);
    } else if (state == kOccupied) {
        addFields(tab.detail, {{"客房号", kRoomNumber}, {"房间类型", kRoomType}, {"房间单价", kDayPrice},
                            {"长途开通", kLongDistance}, {"付款方式", kPayment}, {"业务单编号", kOrder},
                            {"客人姓名", kGuest}, {"开房日期", kStartDate}, {"开房时间", kStartTime},
                            {"开房价", kStayPrice}, {"计费方式", kBilling}, {"预住时间", kPlannedStay},
                            {"费用不足", kRoomShortfall}});
        // Not made with stateAction, because the line is a flag on the room: the room stays
        // occupied and does not leave the tab.
        auto *open = new QAction(QStringLiteral("长途开通"), tab.page);
        auto *close = new QAction(QStringLiteral("长途关闭"), tab.page);
        connect(open, &QAction::triggered, this, [this] { setLongDistance(true); });
        connect(close, &QAction::triggered, this, [this] { setLongDistance(false); });
        addButton(open);
        addButton(close);
        addButton(functionAction(BoardFunction::CheckOut));
        addButton(functionAction(BoardFunction::GoodsOrder));
        addButton(functionAction(BoardFunction::OccupiedCleaning));
        AddProxyEntry(tab.menu, QStringLiteral("退  房"), functionAction(BoardFunction::CheckOut));
        AddProxyEntry(tab.menu, QStringLiteral("商品消费点单"), functionAction(BoardFunction::GoodsOrder));
        AddProxyEntry(tab.menu, QStringLiteral("清洁登记"), functionAction(BoardFunction::OccupiedCleaning));
        tab.menu->addAction(refresh);
        connect(tab.grid, &TileGrid::tileActivated, functionAction(BoardFunction::CheckOut), &QAction::trigger);
        // A click also makes the room's order current on the guest tab; onOrderClicked does the
        // reverse.
        connect(tab.grid, &TileGrid::tileClicked, this, &RoomBoard::onOccupiedClicked);
    } else if (state == kRepair) {
        addFields(tab.detail, {{"客房号", kRoomNumber}, {"房间类型", kRoomType}, {"房间单价", kDayPrice},
                            {"客房状态", kRoomState}});
        // A room under repair may become clean directly, so this is a plain state command, unlike
        // on the being-cleaned tab below.
        QAction *toClean = stateAction(QStringLiteral("转清洁房"), state, BoardCommand::ToClean);
        QAction *toCleaning = stateAction(QStringLiteral("转清扫房"), state, BoardCommand::ToBeingCleaned);
        addButton(toClean);
        addButton(toCleaning);
        tab.menu->addAction(refresh);
        AddProxyEntry(tab.menu, QStringLiteral("转为清洁房"), toClean);
        AddProxyEntry(tab.menu, QStringLiteral("转为清扫房"), toCleaning);
        connect(tab.grid, &TileGrid::tileActivated, toClean, &QAction::trigger);
    } else {
        // The one state left from the constructor's table is being cleaned.
        addFields(tab.detail, {{"客房号", kRoomNumber}, {"房间类型", kRoomType}, {"房间单价", kDayPrice}});
        QAction *toRepair = stateAction(QStringLiteral("转维修房"), state, BoardCommand::ToRepair);
        // Both ways to a clean room go out as function requests, since they belong to the cleaning
        // registration. The move to repair is this tab's one direct state command.
        addButton(functionAction(BoardFunction::CleaningOne));
        addButton(functionAction(BoardFunction::CleaningAll));
        addButton(toRepair);
        tab.menu->addAction(refresh);
        AddProxyEntry(tab.menu, QStringLiteral("转为清洁房"), functionAction(BoardFunction::CleaningOne));
        AddProxyEntry(tab.menu, QStringLiteral("转为维修房"), toRepair);
        AddProxyEntry(tab.menu, QStringLiteral("全部转为清洁房"), functionAction(BoardFunction::CleaningAll));
        connect(tab.grid, &TileGrid::tileActivated, functionAction(BoardFunction::CleaningOne), &QAction::trigger);
    }
    tab.detail->bind(tab.grid);

    auto *sidePanel = new QWidget(tab.page);
    sidePanel->setFixedWidth(kSideWidth);
    auto *side = new QVBoxLayout(sidePanel);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(detailBox);
    side->addLayout(tab.buttons);
    side->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(tab.grid, 0, Qt::AlignTop);
    row->addWidget(sidePanel);
    auto *layout = new QVBoxLayout(tab.page);
    layout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    layout->addWidget(hintLabel(tab.hint, tab.page));
    layout->addLayout(row);
}

// Builds the reservation tab: tiles, the details of the current reservation, and below them the
// room types it reserves. That lower grid follows the tiles through currentRowChanged.
QWidget *RoomBoard::buildReservationTab()
{
    auto *page = new QWidget(this);
    reservationModel_ = new QStandardItemModel(0, kResColumnCount, page);
    reservationGrid_ = new TileGrid(page);
    reservationGrid_->setObjectName(QStringLiteral("reservationTiles"));
    reservationGrid_->setGeometryInTiles(7, 4, kGuestTile);
    // No picture column is given, because all reservations share the default picture set next.
    reservationGrid_->setModel(reservationModel_, {kResName});
    reservationGrid_->setDefaultPicture(RoomStatePictures::reservation());
    auto *detail = new DetailPanel(page);
    detail->setObjectName(QStringLiteral("reservationDetail"));
    reservationDetail_ = detail;
    detail->setPairsPerRow(2);
    // The address takes a row of its own, so the phone number's row stays half empty.
    addFields(detail, {{"预订人姓名", kResName}, {"预订单号", kResNumber}, {"联系电话", kResPhone},
                        {"地址", kResAddress, kWide}, {"登记操作员", kResClerk},
                        {"预订登记时间", kResRegistered, kWide}});
    detail->bind(reservationGrid_);

    // Six columns, in the order in which showReservedTypes appends its items.
    reservedTypesModel_ = new QStandardItemModel(0, 6, page);
    reservedTypesView_ = rowsGrid(reservedTypesModel_,
                                  {QStringLiteral("预订单号"), QStringLiteral("房型"), QStringLiteral("数量"),
                                   QStringLiteral("单价"), QStringLiteral("预计入住时间"), QStringLiteral("预计退房时间")},
                                  page, QStringLiteral("reservedTypes"));

    reservationMenu_ = new QMenu(page);
    reservationGrid_->setContextMenu(reservationMenu_);
    AddProxyEntry(reservationMenu_, QStringLiteral("预订管理  "), functionAction(BoardFunction::Reservations));
    AddProxyEntry(reservationMenu_, QStringLiteral("预订提醒"), functionAction(BoardFunction::ReservationReminder));
    reservationMenu_->addAction(QStringLiteral(" 刷 新"), this, &RoomBoard::refreshCommand);
    connect(reservationGrid_, &TileGrid::tileActivated, functionAction(BoardFunction::Reservations), &QAction::trigger);
    // Activating a field of the detail panel does the same as activating the tile it describes.
    connect(detail, &DetailPanel::fieldActivated, functionAction(BoardFunction::Reservations), &QAction::trigger);
    connect(reservationGrid_, &TileGrid::currentRowChanged, this, &RoomBoard::showReservedTypes);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(commandButton(functionAction(BoardFunction::Reservations), page));
    buttons->addWidget(commandButton(functionAction(BoardFunction::ReservationReminder), page));
    layOutGuestTab(page, QStringLiteral("操作提示：双击某一预订客户即可开始预订管理操作！            "), reservationGrid_,
                   QStringLiteral("预订信息"), detail, buttons, reservedTypesView_);
    return page;
}

// Builds the guest tab on the same plan, with the rooms of the current order in the lower grid.
// Clicks here also move the occupied tab to one of the order's rooms.
QWidget *RoomBoard::buildOrderTab()
{
    auto *page = new QWidget(this);
    orderModel_ = new QStandardItemModel(0, kOrderColumnCount, page);
    orderGrid_ = new TileGrid(page);
    orderGrid_->setObjectName(QStringLiteral("orderTiles"));
    orderGrid_->setGeometryInTiles(7, 4, kGuestTile);
    // The order number is shown under the name, which tells apart two orders of guests with the
    // same name.
    orderGrid_->setModel(orderModel_, {kOrderGuest, kOrderNumber});
    orderGrid_->setDefaultPicture(RoomStatePictures::guest());
    auto *detail = new DetailPanel(page);
    detail->setObjectName(QStringLiteral("orderDetail"));
    orderDetail_ = detail;
    detail->setPairsPerRow(2);
    addFields(detail, {{"客人姓名", kOrderGuest}, {"证件类型", kIdType}, {"证件号码", kIdNumber, kWide},
                        {"地址", kAddress, kWide}, {"付款方式", kOrderPayment}, {"当前预付款", kPrepayment},
                        {"当前房费", kCurrentCharge}, {"费用不足", kShortfall}, {"业务单编号", kOrderNumber},
                        {"性质", kKind}, {"开房操作员", kClerk}, {"开房日期", kOrderStartDate},
                        {"开房时间", kOrderStartTime}, {"开房备注", kRemark, kWide}});
    detail->bind(orderGrid_);

    // Eight columns, filled by position in showOrderRooms. currentOrderRoom reads the room number
    // from column 1, so it has to stay there.
    orderRoomsModel_ = new QStandardItemModel(0, 8, page);
    orderRoomsView_ = rowsGrid(orderRoomsModel_,
                               {QStringLiteral("业务单编号"), QStringLiteral("所开房间号"), QStringLiteral("房间类型"),
                                QStringLiteral("开房价"), QStringLiteral("开房日期"), QStringLiteral("开房时间"),
                                QStringLiteral("预住时间"), QStringLiteral("计费方式")},
                               page, QStringLiteral("orderRooms"));

    orderMenu_ = new QMenu(page);
    orderGrid_->setContextMenu(orderMenu_);
    AddProxyEntry(orderMenu_, QStringLiteral("加房登记"), functionAction(BoardFunction::AddRoom));
    AddProxyEntry(orderMenu_, QStringLiteral("退房登记"), functionAction(BoardFunction::CheckOut));
    AddProxyEntry(orderMenu_, QStringLiteral(" 续 费"), functionAction(BoardFunction::TopUp));
    orderMenu_->addAction(QStringLiteral(" 刷 新 "), this, &RoomBoard::refreshCommand);
    connect(orderGrid_, &TileGrid::tileActivated, functionAction(BoardFunction::AddRoom), &QAction::trigger);
    connect(detail, &DetailPanel::fieldActivated, functionAction(BoardFunction::AddRoom), &QAction::trigger);
    connect(orderGrid_, &TileGrid::currentRowChanged, this, &RoomBoard::showOrderRooms);
    connect(orderGrid_, &TileGrid::tileClicked, this, &RoomBoard::onOrderClicked);
    // A released key is treated like a click, so the occupied tab also follows when the keyboard
    // is used.
    connect(orderGrid_, &TileGrid::keyReleased, this, &RoomBoard::onOrderClicked);
    // A click in the panel counts as a click on the order it describes, so the current row is
    // passed on.
    connect(detail, &DetailPanel::fieldClicked, this, [this] { onOrderClicked(orderGrid_->currentRow()); });

    auto *firstRow = new QHBoxLayout;
    // The widths are split three to two in favour of the longer caption.
    firstRow->addWidget(commandButton(functionAction(BoardFunction::GuestDataEdit), page), 3);
    firstRow->addWidget(commandButton(functionAction(BoardFunction::TopUp), page), 2);
    auto *secondRow = new QHBoxLayout;
    secondRow->addWidget(commandButton(functionAction(BoardFunction::AddRoom), page));
    secondRow->addWidget(commandButton(functionAction(BoardFunction::CheckOut), page));
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->addLayout(firstRow);
    buttons->addLayout(secondRow);
    layOutGuestTab(page, QStringLiteral("操作提示：双击某一客人图标即可进行加房登记！            "), orderGrid_,
                   QStringLiteral("客人信息"), detail, buttons, orderRoomsView_);
    return page;
}

// Null for a state without a tab, such as a held room. The accessors below pass that on as null,
// an empty text or false.
RoomBoard::RoomTab *RoomBoard::tabOf(const QString &state) const
{
    for (const auto &tab : roomTabs_) {
        if (tab->state == state)
            return tab.get();
    }
    return nullptr;
}

TileGrid *RoomBoard::roomGrid(const QString &state) const
{
    RoomTab *tab = tabOf(state);
    return tab ? tab->grid : nullptr;
}

DetailPanel *RoomBoard::roomDetail(const QString &state) const
{
    RoomTab *tab = tabOf(state);
    return tab ? tab->detail : nullptr;
}

QMenu *RoomBoard::roomMenu(const QString &state) const
{
    RoomTab *tab = tabOf(state);
    return tab ? tab->menu : nullptr;
}

// The room number of the current tile, or an empty text when the tab has no current tile. Callers
// take the empty text to mean that there is no room to act on.
QString RoomBoard::currentRoom(const QString &state) const
{
    RoomTab *tab = tabOf(state);
    if (!tab || tab->grid->currentRow() < 0)
        return {};
    return tab->model->item(tab->grid->currentRow(), kRoomNumber)->text();
}

// Returns 0 when no order is current.
qint64 RoomBoard::currentOrder() const
{
    const int row = orderGrid_->currentRow();
    return row < 0 ? 0 : orderModel_->item(row, kOrderNumber)->text().toLongLong();
}

// With no row picked in the lower grid, the order's first listed room is taken. The result is
// empty when the grid has no rows.
QString RoomBoard::currentOrderRoom() const
{
    const QModelIndex current = orderRoomsView_->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    return row < orderRoomsModel_->rowCount() ? orderRoomsModel_->item(row, 1)->text() : QString();
}

QString RoomBoard::currentReservationName() const
{
    const int row = reservationGrid_->currentRow();
    return row < 0 ? QString() : reservationModel_->item(row, kResName)->text();
}

// Makes the room's tile current without bringing its tab to the front. When the room is not there,
// the current tile is left alone and false is returned, which reload uses to choose a fallback.
bool RoomBoard::selectRoom(const QString &state, const QString &room)
{
    RoomTab *tab = tabOf(state);
    if (!tab)
        return false;
    for (int row = 0; row < tab->model->rowCount(); ++row) {
        if (tab->model->item(row, kRoomNumber)->text() == room) {
            tab->grid->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

bool RoomBoard::selectOrder(qint64 order)
{
    for (int row = 0; row < orderModel_->rowCount(); ++row) {
        if (orderModel_->item(row, kOrderNumber)->text().toLongLong() == order) {
            orderGrid_->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

// Runs a step whose errors are shown as messages. The result tells the caller whether the step
// succeeded, so that work depending on it can be skipped.
bool RoomBoard::guard(const std::function<void()> &step)
{
    // Nothing may leave a slot: Qt's event loop does not carry exceptions.
    return ShowingErrors(messages_, step);
}

// Reads the board's data as one snapshot and puts it on all tabs. Current tiles are remembered by
// room, order or reservation number and not by row, because rows may move. If the read fails,
// false is returned and the old snapshot and tiles stay. The reloaded signal comes last, when all
// parts show the new data.
bool RoomBoard::reload()
{
    // Noted before fillModels runs, because removing and moving rows can change which tile is
    // current.
    QHash<QString, QString> rooms;
    for (const auto &tab : roomTabs_)
        rooms.insert(tab->state, currentRoom(tab->state));
    const qint64 order = currentOrder();
    const int reservationRow = reservationGrid_->currentRow();
    const QString reservation = reservationRow < 0 ? QString() : reservationModel_->item(reservationRow, kResNumber)->text();

    // Read into a local first, so that a read failing halfway cannot leave snapshot_ partly
    // filled.
    RoomBoardSnapshot fresh;
    if (!guard([&] { fresh = LoadRoomBoard(session_, occupancyTab_->month()); }))
        return false;
    snapshot_ = std::move(fresh);
    fillModels();

    // The same tiles stay current; where one is gone, the first.
    for (const auto &tab : roomTabs_) {
        if (!selectRoom(tab->state, rooms.value(tab->state)))
            tab->grid->setCurrentRow(tab->model->rowCount() > 0 ? 0 : -1);
        // Its texts may have changed in place.
        tab->detail->showRow(tab->grid->currentRow());
    }
    if (!selectOrder(order))
        orderGrid_->setCurrentRow(orderModel_->rowCount() > 0 ? 0 : -1);
    // Called directly and not left to currentRowChanged: the current row may be the same as before
    // while the stays behind it differ.
    showOrderRooms(orderGrid_->currentRow());
    // Starts with the first row, or -1 for an empty tab. The loop replaces it if the remembered
    // reservation is still listed: found at row 3, it ends as 3.
    int reservationAt = reservationModel_->rowCount() > 0 ? 0 : -1;
    for (int row = 0; row < reservationModel_->rowCount(); ++row) {
        if (reservationModel_->item(row, kResNumber)->text() == reservation)
            reservationAt = row;
    }
    reservationGrid_->setCurrentRow(reservationAt);
    showReservedTypes(reservationAt);
    reservationDetail_->showRow(reservationAt);
    orderDetail_->showRow(orderGrid_->currentRow());
    pie_->setCounts(snapshot_.counts);
    // The chart is attached from outside and may not be there.
    if (occupancyChart_)
        occupancyChart_->setCounts(snapshot_.occupancy);
    // The loader was given the month in this tab's box, so the calendar fits that month and needs
    // no second read.
    occupancyTab_->showRows(snapshot_.calendar);
    updateTabCaptions();
    emit reloaded();
    return true;
}

// Turns the snapshot into rows of text and syncs them into the models. Runs after snapshot_ is
// replaced and before the selections are restored, because selectRoom and selectOrder search the
// texts written here.
void RoomBoard::fillModels()
{
    std::vector<QStringList> rows;
    for (const auto &tab : roomTabs_) {
        rows.clear();
        for (const BoardRoom &room : snapshot_.rooms) {
            // A room in a state without a tab, such as a held one, ends up in no model.
            if (room.state != tab->state)
                continue;
            // Creates the full number of empty texts, so a column not set below shows blank.
            // SyncRows then also clears what an earlier stay left in a row that is kept.
            QStringList row(kRoomColumnCount);
            row[kRoomNumber] = room.number;
            row[kRoomType] = room.type;
            row[kDayPrice] = money(room.dayPrice);
            row[kRoomState] = room.state;
            row[kHourPrice] = money(room.hourPrice);
            row[kLongDistance] = room.longDistance;
            row[kRoomShortfall] = room.shortfall;
            // Both conditions count: a shortfall flag on a room that is not occupied does not
            // change its tile.
            const bool shortOccupied = room.state == RoomState::kOccupied && room.shortfall == kFlagged;
            row[kTilePicture] = shortOccupied ? kShortTile : room.state;
            if (const BoardStay *stay = snapshot_.stayInRoom(room.number)) {
                row[kPayment] = stay->payment;
                row[kOrder] = QString::number(stay->order);
                row[kGuest] = stay->guest;
                row[kStartDate] = stay->startDate;
                row[kStartTime] = stay->startTime;
                row[kStayPrice] = money(stay->price);
                row[kBilling] = stay->billing;
                row[kPlannedStay] = QString::number(stay->plannedStay);
            }
            rows.push_back(std::move(row));
        }
        SyncRows(tab->model, rows, kRoomNumber);
    }

    rows.clear();
    for (const Reservation &r : snapshot_.reservations) {
        // Positions follow ReservationColumn. A registration time that is not valid is shown as a
        // blank.
        rows.push_back({r.name, QString::number(r.number), r.phone, r.address, r.registeredBy,
                        r.registered.isValid() ? TextFormats::dateTime(r.registered) : QString()});
    }
    SyncRows(reservationModel_, rows, kResNumber);

    rows.clear();
    for (const BoardOrder &o : snapshot_.orders) {
        QStringList row(kOrderColumnCount);
        row[kOrderGuest] = o.guest;
        row[kOrderNumber] = QString::number(o.order);
        row[kIdType] = o.idType;
        row[kIdNumber] = o.idNumber;
        row[kAddress] = o.address;
        row[kOrderPayment] = o.payment;
        row[kPrepayment] = money(o.prepayment);
        row[kCurrentCharge] = money(o.currentCharge);
        row[kShortfall] = o.shortfall;
        row[kKind] = o.kind;
        row[kOrderStartDate] = o.startDate;
        row[kOrderStartTime] = o.startTime;
        // An order without stays keeps an empty clerk and remark.
        if (const BoardStay *first = snapshot_.firstStayOfOrder(o.order)) {
            row[kClerk] = first->clerk;
            row[kRemark] = first->remark;
        }
        rows.push_back(std::move(row));
    }
    SyncRows(orderModel_, rows, kOrderNumber);
}

// Refills the lower grid for the reservation in the given row, from the snapshot and without a
// query. A row of -1 or past the end just empties the grid. It is rebuilt from scratch, so a
// current cell in it does not survive.
void RoomBoard::showReservedTypes(int row)
{
    reservedTypesModel_->setRowCount(0);
    if (row >= 0 && row < reservationModel_->rowCount()) {
        const qint64 number = reservationModel_->item(row, kResNumber)->text().toLongLong();
        for (const ReservedRoomType &t : snapshot_.reservedTypes) {
            if (t.number != number)
                continue;
            reservedTypesModel_->appendRow(
                {new QStandardItem(QString::number(t.number)), new QStandardItem(t.roomType),
                 new QStandardItem(QString::number(t.count)), new QStandardItem(money(t.price)),
                 new QStandardItem(t.arrival.isValid() ? TextFormats::dateTime(t.arrival) : QString()),
                 new QStandardItem(t.departure.isValid() ? TextFormats::dateTime(t.departure) : QString())});
        }
    }
    // Done after the filling, because the widths depend on the contents; an emptied grid is
    // refitted as well.
    FittedColumns::of(reservedTypesView_)->fit();
}

// Lists the stays of the order in the given row, again from the snapshot. The reload calls it too,
// so it has to accept -1 for a tab without orders.
void RoomBoard::showOrderRooms(int row)
{
    orderRoomsModel_->setRowCount(0);
    if (row >= 0 && row < orderModel_->rowCount()) {
        const qint64 order = orderModel_->item(row, kOrderNumber)->text().toLongLong();
        for (const BoardStay &s : snapshot_.staysOfOrder(order)) {
            // The items go in by position and must follow the headers set in buildOrderTab.
            orderRoomsModel_->appendRow({new QStandardItem(QString::number(s.order)), new QStandardItem(s.room),
                                         new QStandardItem(s.roomType), new QStandardItem(money(s.price)),
                                         new QStandardItem(s.startDate), new QStandardItem(s.startTime),
                                         new QStandardItem(QString::number(s.plannedStay)),
                                         new QStandardItem(s.billing)});
        }
    }
    FittedColumns::of(orderRoomsView_)->fit();
}

// Makes the clicked room's order current on the guest tab, without switching to that tab.
void RoomBoard::onOccupiedClicked(int row)
{
    RoomTab *tab = tabOf(RoomState::kOccupied);
    if (row < 0 || row >= tab->model->rowCount())
        return;
    const QString order = tab->model->item(row, kOrder)->text();
    // The text is empty when no stay was found for the room; the guest tab then keeps its current
    // order.
    if (!order.isEmpty())
        selectOrder(order.toLongLong());
}

// Makes a room of the clicked order current on the occupied tab. When the order has several rooms,
// the one of its first stay is taken; without a stay nothing changes.
void RoomBoard::onOrderClicked(int row)
{
    if (row < 0 || row >= orderModel_->rowCount())
        return;
    if (const BoardStay *first = snapshot_.firstStayOfOrder(orderModel_->item(row, kOrderNumber)->text().toLongLong()))
        selectRoom(RoomState::kOccupied, first->room);
}

// Finds the room a function works on and emits functionRequested. The two kinds of cleaning and
// the guest data edit stop with a message when there is nothing to work on. Check-in, check-out
// and goods orders are sent even with an empty room, so a receiver has to handle that.
void RoomBoard::requestFunction(BoardFunction function)
{
    QString room;
    switch (function) {
    case BoardFunction::CheckIn:
        room = currentRoom(RoomState::kClean);
        break;
    case BoardFunction::CheckOut:
    case BoardFunction::GoodsOrder:
        room = currentRoom(RoomState::kOccupied);
        break;
    case BoardFunction::OccupiedCleaning:
        room = currentRoom(RoomState::kOccupied);
        if (room.isEmpty()) {
            messages_.information(QStringLiteral("无在住房间!              "));
            return;
        }
        break;
    case BoardFunction::CleaningOne:
    case BoardFunction::CleaningAll:
        // The current room goes along for CleaningAll too. There it mainly shows that the tab has
        // rooms, since reload makes a tile current whenever there are rows.
        room = currentRoom(RoomState::kBeingCleaned);
        if (room.isEmpty()) {
            messages_.information(QStringLiteral("无清扫房间！        "));
            return;
        }
        break;
    case BoardFunction::GuestDataEdit:
        // Tests for orders and not for a room, because no room is sent with this request.
        if (orderModel_->rowCount() == 0) {
            messages_.information(QStringLiteral("当前无在住客人!                "));
            return;
        }
        break;
    default:
        // Functions not listed above are sent with an empty room.
        break;
    }
    emit functionRequested(function, room);
}

// Applies a state command to the current room of the given state's tab and reports how it ended.
BoardCommandOutcome RoomBoard::runStateCommand(const QString &state, BoardCommand command)
{
    // This value is also what the caller gets when the guarded step fails before assigning an
    // outcome.
    BoardCommandOutcome outcome = BoardCommandOutcome::NoRoom;
    const QString room = currentRoom(state);
    guard([&] {
        outcome = RunBoardStateCommand(session_, room, state, command, liveHolds(), &RoomStatePictures::png).outcome;
    });
    // Done whatever the outcome: after a refusal because the room had moved on, the tiles are what
    // is out of date.
    reload();
    return outcome;
}

void RoomBoard::setLongDistance(bool open)
{
    const QString room = currentRoom(RoomState::kOccupied);
    if (room.isEmpty())
        return;
    // The result is not needed here. If the room is no longer occupied nothing is written, and a
    // successful reload takes its tile off the tab.
    guard([&] { SetLongDistanceLine(session_, room, open); });
    reload();
}

// Asks the installed provider for the holds in use. Without one, the first two members are empty
// and just the program clock's time is passed.
LiveHolds RoomBoard::liveHolds() const
{
    return liveHolds_ ? liveHolds_() : LiveHolds{{}, {}, clock_.now()};
}

// The short refresh: the data step and a reload, without recomputing charges. The reload runs even
// if the data step failed, so the tiles can still catch up with the tables.
void RoomBoard::refreshRoomBoard()
{
    guard([&] { RefreshRoomBoard(session_, liveHolds(), &RoomStatePictures::png); });
    reload();
}

// The order matters: the recompute writes the shortfall flags, the reload reads them, and
// chargesLoaded_ receives that snapshot. reload stands first in the condition, so it runs even
// when the recompute failed or none is installed. The callback is left out in those cases, after a
// failed reload, and for Report::Nothing.
void RoomBoard::recomputeAndReload(Report report)
{
    // The recompute clears and sets the shortfall flags in one transaction.
    const bool recomputed = recompute_ && guard(recompute_);
    // What follows the recompute reads the board's own read, not the tables again.
    if (reload() && recomputed && chargesLoaded_ && report == Report::Loaded)
        guard([&] { chargesLoaded_(snapshot_); });
}

// The full refresh behind the refresh buttons and menu entries: the data step, the recompute, the
// reload and the report to chargesLoaded_.
void RoomBoard::refreshCommand()
{
    guard([&] { RefreshRoomBoard(session_, liveHolds(), &RoomStatePictures::png); });
    recomputeAndReload(Report::Loaded);
}

// Does the same work as refreshCommand but passes Report::Nothing, so chargesLoaded_ is not
// called.
void RoomBoard::refreshStays()
{
    guard([&] { RefreshRoomBoard(session_, liveHolds(), &RoomStatePictures::png); });
    recomputeAndReload(Report::Nothing);
}

// Brings up the board with its first data: preparation, month, recompute and reload, and finally
// the caption timer. A failed preparation is reported but does not stop the steps after it.
void RoomBoard::showAfterLogin()
{
    guard([&] { PrepareBoardAfterLogin(session_, clock_); });
    // Set before the reload, which passes the month in the box to LoadRoomBoard.
    occupancyTab_->setMonth(TextFormats::monthKey(clock_.now().date()));
    recomputeAndReload(Report::Loaded);
    startTabCountTimer();
}

// Connects a chart that lives outside the board. It gets the present snapshot's numbers at once
// and later ones with each successful reload, so it may be attached before or after the first one.
// Null detaches it.
void RoomBoard::attachOccupancyChart(OccupancyChart *chart)
{
    occupancyChart_ = chart;
    if (chart)
        chart->setCounts(snapshot_.occupancy);
}

// The numbers are the rows in the models, so they agree with the tiles and not necessarily with
// the totals in kfztktj. Pages are located with indexOf, which keeps this independent of the tab
// order.
void RoomBoard::updateTabCaptions()
{
    for (const auto &tab : roomTabs_)
        tabs_->setTabText(tabs_->indexOf(tab->page), tab->countCaption + QString::number(tab->model->rowCount()));
    tabs_->setTabText(tabs_->indexOf(reservationPage_), QStringLiteral(" 预 订 客 人 ") + QString::number(reservationModel_->rowCount()));
    tabs_->setTabText(tabs_->indexOf(orderPage_), QStringLiteral(" 在 店 客 人 ") + QString::number(orderModel_->rowCount()));
}

void RoomBoard::startTabCountTimer()
{
    // Starting a running QTimer would begin its interval again, so a repeated call is ignored.
    if (!tabCountTimer_->isActive())
        tabCountTimer_->start();
}
