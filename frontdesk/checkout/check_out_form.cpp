/*
 * Runs the check-out screen of the front desk: an order is loaded, its rooms are priced, collected
 * in a work list and settled together. The path runs from loadOrder, which fills stays_, through
 * recomputeCurrentRoom, which prices the selected tile into quantity_ and charge_, to
 * addCurrentRoom, which copies those figures into workList_. Settlement is left to SettleCheckOut:
 * confirm hands it the list together with the figures on show, and either closes the form or shows
 * what was read instead. Tile rows run parallel to stays_ and workList_, so model and vector have
 * to be refilled together. The settingFields_ flag separates the form's own writes from typing,
 * and rules_ is loaded with the order so that pricing and settlement use the same rules.
 */
#include "frontdesk/checkout/check_out_form.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/money/typed_values.h"
#include "common/operator_login.h"
#include "common/security/operator_roles.h"
#include "common/ui/amount_box.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "common/ui/tile_grid.h"
#include "common/ui/window_placement.h"
#include "common/ui/writing_fields.h"
#include "frontdesk/board/room_board_snapshot.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_state_pictures.h"
#include "frontdesk/goods/damage_form.h"
#include "frontdesk/goods/occupied_rooms.h"
#include "frontdesk/goods/room_goods_form.h"
#include "frontdesk/goods/stay_lines.h"
#include "frontdesk/print/template_fillers.h"
#include "frontdesk/print/template_form.h"
#include "frontdesk/stay/stay_values.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

const QString kTwoBlanks = QStringLiteral("  ");
// Shown while no stay is selected to decide between days and hours; recomputeCurrentRoom replaces
// it with the unit of the stay.
const QString kUnitEither = QStringLiteral("天(小时)");
const QString kSignedHeading = QStringLiteral("此业务单为签单客户       在住房间数:        ");
const QString kCashHeading = QStringLiteral("此业务单为现金客户       在住房间数:        ");

// The cash-type panel's heading for the order's payment way.
QString CashHeading(const QString &way)
{
    if (way == StayValue::kCreditCard)
        return QStringLiteral("此业务单为信用卡客户     在住房间数:        ");
    if (way == StayValue::kMemberCard)
        return QStringLiteral("此业务单为会员卡客户     在住房间数:        ");
    if (way == StayValue::kCheque)
        return QStringLiteral("此业务单为支票客户       在住房间数:        ");
    // Any other payment way ends up here, a signed one included; for a signed order loadOrder
    // keeps the cash panel hidden, so the heading is not seen.
    return kCashHeading;
}

// Captions of the room tiles and the work-list tiles, one model column a line.
enum RoomLine { kRoomOrder, kRoomStart, kRoomPrice, kRoomBilling, kRoomNumber, kRoomGuest, kRoomLines };
// Each value is both a model column and a caption line, because setModel is given the columns in
// this same order. kWorkDue is 8 and so marks the ninth line for the red emphasis; a reordering
// here has to be matched in the setModel call. The closing kWorkLines is the column count that
// sizes the model and every row built in showWorkList.
enum WorkLine {
    kWorkRoom, kWorkOrder, kWorkPrice, kWorkStay, kWorkCharge, kWorkPhone, kWorkGoods, kWorkDamage, kWorkDue,
    kWorkLines
};

const QSize kRoomTile(230, 118);
// Tall enough for nine caption lines: 158 less the 3 pixel margins gives a card of 152, the text
// starts 4 down, and the 148 left allow about 16 pixels a line. Another line in WorkLine needs a
// taller tile.
const QSize kWorkTile(230, 158);
const QSize kOrderTile(96, 96);
constexpr int kPictureWidth = 40;

// A tile as a card: the room picture at the left, the caption lines beside
// it, one of them (the room number, the amount due) bold red.
class CardDelegate : public QStyledItemDelegate {
public:
    // The grid becomes the delegate's parent and so deletes it; setItemDelegate on a view does not
    // take ownership.
    CardDelegate(TileGrid *grid, int emphasisLine) : QStyledItemDelegate(grid), grid_(grid), emphasis_(emphasisLine) {}

    // The size comes from the grid rather than the text, so long captions cannot stretch a tile;
    // paint shortens them instead.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return grid_->tileSize(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view uses one painter for all its tiles, so the pen, brush, font and antialiasing
        // set here must be put back before the next one is drawn.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect cell = option.rect.adjusted(3, 3, -3, -3);
        const bool selected = option.state & QStyle::State_Selected;
        const QColor frame = selected ? option.palette.color(QPalette::Highlight) : option.palette.color(QPalette::Mid);
        painter->setPen(QPen(frame, selected ? 2 : 1));
        painter->setBrush(selected ? option.palette.color(QPalette::Highlight).lighter(170)
                                   : option.palette.color(QPalette::Base));
        painter->drawRoundedRect(cell, 5, 5);

        const QPixmap picture = grid_->pictureFor(index.row());
        if (!picture.isNull()) {
            const QRect area(cell.left() + 4, cell.top() + 6, kPictureWidth - 6, kPictureWidth - 6);
            // Scaled in device pixels so the picture stays sharp on dense screens: the area is 34
            // wide, which at a ratio of 2 means a pixmap of 68, drawn back into 34.
            painter->drawPixmap(area, picture.scaled(area.size() * picture.devicePixelRatio(), Qt::KeepAspectRatio,
                                                     Qt::SmoothTransformation));
        }

        const QStringList lines = grid_->captionFor(index.row()).split(QLatin1Char('\n'));
        const int lineHeight = option.fontMetrics.height();
        QRect line(cell.left() + kPictureWidth, cell.top() + 4, cell.width() - kPictureWidth - 4, lineHeight);
        for (int i = 0; i < lines.size(); ++i) {
            QFont font = option.font;
            font.setBold(i == emphasis_);
            painter->setFont(font);
            painter->setPen(i == emphasis_ ? QColor(Qt::red) : option.palette.color(QPalette::Text));
            // Measured with the font just set, not the option's, since the bold line runs wider
            // and would otherwise be cut too late.
            const QString text = QFontMetrics(font).elidedText(lines[i], Qt::ElideRight, line.width());
            painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
            line.translate(0, lineHeight);
        }
        painter->restore();
    }

private:
    TileGrid *grid_;
    int emphasis_;
};

TileGrid *NewCardGrid(const QString &objectName, const QSize &tile, int emphasisLine, QWidget *parent)
{
    auto *grid = new TileGrid(parent);
    grid->setObjectName(objectName);
    grid->setGeometryInTiles(3, 2, tile);
    grid->view()->setItemDelegate(new CardDelegate(grid, emphasisLine));
    // The order's rooms keep this picture. The work list replaces it with the being-cleaned one,
    // the state its rooms go to once settled.
    grid->setDefaultPicture(RoomStatePictures::room(RoomState::kOccupied));
    return grid;
}

QString UnitOf(const QString &billingMode)
{
    // Whatever is not hourly counts as daily, so an unexpected billing mode still gets a unit.
    return billingMode == StayValue::kHourly ? StayValue::kHourly : StayValue::kDaily;
}

QLabel *ValueLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    return label;
}

} // namespace

// Builds the widgets and their connections without reading the database; showEvent loads the data
// each time the form opens. buildRoomPanel has to run before the connections, since they use
// quantityBox_ and chargeBox_, which it creates.
TForm6::TForm6(FrontDeskContext &context, QWidget *parent) : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(kCaption);

    auto *roomsBox = new QGroupBox(QStringLiteral("      业务单所开房间  "), this);
    roomsBox->setObjectName(QStringLiteral("OrderRoomsPanel"));
    roomTiles_ = NewCardGrid(QStringLiteral("OrderRooms"), kRoomTile, kRoomNumber, roomsBox);
    roomModel_ = new QStandardItemModel(0, kRoomLines, this);
    roomTiles_->setModel(roomModel_, {kRoomOrder, kRoomStart, kRoomPrice, kRoomBilling, kRoomNumber, kRoomGuest});
    auto *roomsLayout = new QVBoxLayout(roomsBox);
    roomsLayout->addWidget(roomTiles_);

    auto *workBox = new QGroupBox(QStringLiteral("      将退房列表  "), this);
    workBox->setObjectName(QStringLiteral("WorkListPanel"));
    workTiles_ = NewCardGrid(QStringLiteral("WorkListTiles"), kWorkTile, kWorkDue, workBox);
    workModel_ = new QStandardItemModel(0, kWorkLines, this);
    workTiles_->setModel(workModel_, {kWorkRoom, kWorkOrder, kWorkPrice, kWorkStay, kWorkCharge, kWorkPhone,
                                      kWorkGoods, kWorkDamage, kWorkDue});
    workTiles_->setDefaultPicture(RoomStatePictures::room(RoomState::kBeingCleaned));
    auto *workLayout = new QVBoxLayout(workBox);
    workLayout->addWidget(workTiles_);

    auto *left = new QVBoxLayout;
    left->addWidget(buildOrderBar());
    left->addWidget(roomsBox);
    left->addWidget(workBox);
    left->addStretch(1);

    inspector_ = new QComboBox(this);
    inspector_->setObjectName(QStringLiteral("InspectorCombo"));
    auto *inspectorRow = new QHBoxLayout;
    inspectorRow->addWidget(new QLabel(QStringLiteral("查房人员:"), this));
    inspectorRow->addWidget(inspector_, 1);

    auto *add = NamedButton(QStringLiteral("  加    入  &A"), QStringLiteral("AddButton"), this);
    auto *remove = NamedButton(QStringLiteral("  删  除  &D"), QStringLiteral("DeleteButton"), this);
    auto *goods = NamedButton(QStringLiteral("    房间消费商品登记查看  &X"), QStringLiteral("GoodsButton"), this);
    auto *damage = NamedButton(QStringLiteral("    设施损坏赔偿登记查看  &P"), QStringLiteral("DamageButton"), this);
    auto *addRemove = new QHBoxLayout;
    addRemove->addWidget(add);
    addRemove->addWidget(remove);

    auto *right = new QVBoxLayout;
    right->addWidget(buildRoomPanel());
    right->addLayout(addRemove);
    right->addWidget(goods);
    right->addWidget(damage);
    right->addWidget(buildCashPanel());
    right->addWidget(buildSignedPanel());
    right->addLayout(inspectorRow);
    right->addStretch(1);
    auto *rightPanel = new QWidget(this);
    rightPanel->setLayout(right);
    rightPanel->setFixedWidth(360);

    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(rightPanel);

    confirm_ = NamedButton(QStringLiteral("  确定退房    &Y"), QStringLiteral("ConfirmButton"), this);
    auto *cancel = NamedButton(QStringLiteral("  取消返回     &C"), QStringLiteral("CancelButton"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(RightAlignedButtons({confirm_, cancel}));
    // The order list is a child of the form but in no layout, so it can float over the other
    // panels when showOrderList places it.
    buildOrderList();

    connect(add, &QPushButton::clicked, this, &TForm6::addCurrentRoom);
    connect(remove, &QPushButton::clicked, this, &TForm6::removeCurrentRoom);
    connect(goods, &QPushButton::clicked, this, &TForm6::openGoodsForm);
    connect(damage, &QPushButton::clicked, this, &TForm6::openDamageForm);
    connect(confirm_, &QPushButton::clicked, this, &TForm6::confirm);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    // Refilling the tiles also moves the current row; the flag keeps that from pricing a room
    // halfway through the refill.
    connect(roomTiles_, &TileGrid::currentRowChanged, this, [this] {
        if (!settingFields_)
            recomputeCurrentRoom();
    });
    // The charge follows the clock: a key let go over the tiles shows it anew.
    connect(roomTiles_, &TileGrid::keyReleased, this, [this] {
        if (!settingFields_)
            recomputeCurrentRoom();
    });
    connect(roomTiles_, &TileGrid::tileActivated, this, &TForm6::addCurrentRoom);
    connect(workTiles_, &TileGrid::tileActivated, this, &TForm6::removeCurrentRoom);
    // valueChanged fires for setValue as well as for typing, so without the flag a proposed
    // quantity would be taken for one typed by the operator.
    connect(quantityBox_, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!settingFields_)
            quantityTyped();
    });
    connect(chargeBox_, &QDoubleSpinBox::valueChanged, this, [this] {
        if (settingFields_)
            return;
        // A charge typed by hand leaves the quantity as it is. chargeTyped_ then stops
        // addCurrentRoom from replacing it with a fresh proposal, until recomputeCurrentRoom
        // clears the mark.
        charge_ = AmountIn(chargeBox_);
        chargeTyped_ = true;
    });
    for (QWidget *w : std::initializer_list<QWidget *>{quantityBox_, chargeBox_})
        w->installEventFilter(this);
    // A double-click on the charge adds the room, as on its tile.
    if (auto *chargeEdit = chargeBox_->findChild<QLineEdit *>())
        chargeEdit->installEventFilter(this);
    resize(1120, 740);
}

// Defaulted here, where TForm9 and TForm10 are complete types, as the unique_ptr members holding
// the two sub-forms need in order to delete them.
TForm6::~TForm6() = default;

DbSession *TForm6::server()
{
    // May give null, in which case the callers stop before touching any data; code that
    // dereferences server() directly relies on its caller having checked.
    return ConnectedServer(context_);
}

QWidget *TForm6::buildOrderBar()
{
    auto *bar = new QGroupBox(this);
    bar->setObjectName(QStringLiteral("OrderBar"));
    orderSpin_ = new QSpinBox(bar);
    orderSpin_->setObjectName(QStringLiteral("OrderSpin"));
    // A QSpinBox holds an int, so order numbers pass through this field as int, up to 2147483647,
    // while the rest of the form carries them as qint64.
    orderSpin_->setRange(0, std::numeric_limits<int>::max());
    orderSpin_->setValue(kNoOrder);
    orderSpin_->setMinimumWidth(120);
    auto *pick = NamedButton(QStringLiteral("    确    定   &S"), QStringLiteral("PickOrderButton"), bar);
    chooseOrder_ = NamedButton(QStringLiteral("选择..."), QStringLiteral("ChooseOrderButton"), bar);
    auto *row = new QHBoxLayout(bar);
    row->addWidget(new QLabel(QStringLiteral("业务单编号:"), bar));
    row->addWidget(orderSpin_);
    row->addWidget(pick);
    row->addWidget(chooseOrder_);
    row->addStretch(1);
    connect(pick, &QPushButton::clicked, this, &TForm6::pickOrder);
    connect(chooseOrder_, &QPushButton::clicked, this, &TForm6::showOrderList);
    return bar;
}

QGroupBox *TForm6::buildRoomPanel()
{
    roomPanel_ = new QGroupBox(QStringLiteral("      当前房间   "), this);
    roomPanel_->setObjectName(QStringLiteral("RoomPanel"));
    currentRoom_ = ValueLabel(QStringLiteral("CurrentRoom"), roomPanel_);
    QFont bold = currentRoom_->font();
    bold.setBold(true);
    currentRoom_->setFont(bold);
    currentPrice_ = ValueLabel(QStringLiteral("CurrentPrice"), roomPanel_);
    quantityBox_ = NewAmountBox(QStringLiteral("QuantityBox"), roomPanel_);
    unit_ = ValueLabel(QStringLiteral("UnitLabel"), roomPanel_);
    unit_->setText(kUnitEither);
    chargeBox_ = NewAmountBox(QStringLiteral("ChargeBox"), roomPanel_);
    goodsLabel_ = ValueLabel(QStringLiteral("GoodsTotal"), roomPanel_);
    damageLabel_ = ValueLabel(QStringLiteral("DamageTotal"), roomPanel_);
    phoneBox_ = NewAmountBox(QStringLiteral("PhoneBox"), roomPanel_);
    remark_ = new QLineEdit(roomPanel_);
    remark_->setObjectName(QStringLiteral("RemarkEdit"));

    auto *grid = new QGridLayout(roomPanel_);
    int row = 0;
    // Each call fills the next grid row, because `row` is captured by reference; the order of the
    // calls below is therefore the order on screen.
    const auto line = [&](const QString &caption, QWidget *field, QWidget *unit) {
        grid->addWidget(new QLabel(caption, roomPanel_), row, 0);
        grid->addWidget(field, row, 1);
        if (unit)
            grid->addWidget(unit, row, 2);
        ++row;
    };
    const auto yuan = [this] { return new QLabel(QStringLiteral("元"), roomPanel_); };
    line(QStringLiteral("房间号:"), currentRoom_, nullptr);
    line(QStringLiteral("开房价:"), currentPrice_, yuan());
    line(QStringLiteral("在住时间:"), quantityBox_, unit_);
    line(QStringLiteral("房费:"), chargeBox_, yuan());
    line(QStringLiteral("商品消费:"), goodsLabel_, yuan());
    line(QStringLiteral("损坏赔偿:"), damageLabel_, yuan());
    line(QStringLiteral("电话费:"), phoneBox_, yuan());
    line(QStringLiteral("备注:"), remark_, nullptr);
    grid->setColumnStretch(1, 1);
    return roomPanel_;
}

// Builds the three rows that the cash and signed panels share, from firstRow down. inHouse is left
// for the caller, which places that label in its own heading, and the prefix keeps the object
// names of the two panels apart.
TForm6::BalanceLabels TForm6::addBalanceRows(QWidget *panel, QGridLayout *grid, int firstRow, const QString &prefix)
{
    BalanceLabels labels;
    labels.listed = ValueLabel(prefix + QStringLiteral("ListedCount"), panel);
    labels.prepayment = ValueLabel(prefix + QStringLiteral("Prepayment"), panel);
    labels.due = ValueLabel(prefix + QStringLiteral("TotalDue"), panel);
    const std::pair<QString, QLabel *> rows[] = {{QStringLiteral("将退房间数:"), labels.listed},
                                                 {QStringLiteral("预收款:"), labels.prepayment},
                                                 {QStringLiteral("应收款合计:"), labels.due}};
    int row = firstRow;
    for (const auto &[caption, value] : rows) {
        grid->addWidget(new QLabel(caption, panel), row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    return labels;
}

QGroupBox *TForm6::buildCashPanel()
{
    cashPanel_ = new QGroupBox(this);
    cashPanel_->setObjectName(QStringLiteral("CashPanel"));
    auto *grid = new QGridLayout(cashPanel_);
    cashHeading_ = ValueLabel(QStringLiteral("CashHeading"), cashPanel_);
    cashLabels_.inHouse = ValueLabel(QStringLiteral("CashInHouseCount"), cashPanel_);
    auto *heading = new QHBoxLayout;
    heading->addWidget(cashHeading_);
    heading->addWidget(cashLabels_.inHouse, 1);
    grid->addLayout(heading, 0, 0, 1, 2);
    const BalanceLabels rest = addBalanceRows(cashPanel_, grid, 1, QStringLiteral("Cash"));
    // Copied one by one: assigning `rest` as a whole would overwrite the inHouse label set above.
    cashLabels_.listed = rest.listed;
    cashLabels_.prepayment = rest.prepayment;
    cashLabels_.due = rest.due;
    messageLine_ = ValueLabel(QStringLiteral("MessageLine"), cashPanel_);
    messageLine_->setWordWrap(true);
    messageLine_->setStyleSheet(QStringLiteral("color: #b00000;"));
    onAccount_ = new QCheckBox(QStringLiteral("客人未补款，挂账   "), cashPanel_);
    onAccount_->setObjectName(QStringLiteral("OnAccountBox"));
    badDebt_ = new QCheckBox(QStringLiteral("客人未退款，呆账   "), cashPanel_);
    badDebt_->setObjectName(QStringLiteral("BadDebtBox"));
    // The heading takes row 0 and addBalanceRows rows 1 to 3, so the message and the boxes start
    // at row 4; another balance row would push these numbers down.
    grid->addWidget(messageLine_, 4, 0, 1, 2);
    grid->addWidget(onAccount_, 5, 0, 1, 2);
    grid->addWidget(badDebt_, 6, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return cashPanel_;
}

QGroupBox *TForm6::buildSignedPanel()
{
    signedPanel_ = new QGroupBox(this);
    signedPanel_->setObjectName(QStringLiteral("SignedPanel"));
    auto *grid = new QGridLayout(signedPanel_);
    signedLabels_.inHouse = ValueLabel(QStringLiteral("SignedInHouseCount"), signedPanel_);
    auto *heading = new QHBoxLayout;
    heading->addWidget(new QLabel(kSignedHeading, signedPanel_));
    heading->addWidget(signedLabels_.inHouse, 1);
    grid->addLayout(heading, 0, 0, 1, 2);
    signingUnit_ = ValueLabel(QStringLiteral("SigningUnit"), signedPanel_);
    signingUnit_->setWordWrap(true);
    grid->addWidget(new QLabel(QStringLiteral("签单客户单位："), signedPanel_), 1, 0);
    grid->addWidget(signingUnit_, 1, 1);
    // Starts at row 2, one lower than on the cash panel, because row 1 holds the signing unit.
    const BalanceLabels rest = addBalanceRows(signedPanel_, grid, 2, QStringLiteral("Signed"));
    signedLabels_.listed = rest.listed;
    signedLabels_.prepayment = rest.prepayment;
    signedLabels_.due = rest.due;
    grid->setColumnStretch(1, 1);
    return signedPanel_;
}

void TForm6::buildOrderList()
{
    orderList_ = new QGroupBox(QStringLiteral("在住客人列表"), this);
    orderList_->setObjectName(QStringLiteral("InHouseOrderList"));
    orderList_->setAutoFillBackground(true);
    orderTiles_ = new TileGrid(orderList_);
    orderTiles_->setObjectName(QStringLiteral("InHouseOrderTiles"));
    orderTiles_->setGeometryInTiles(5, 2, kOrderTile);
    orderTiles_->setDefaultPicture(RoomStatePictures::room(RoomState::kOccupied));
    orderModel_ = new QStandardItemModel(0, 2, this);
    orderTiles_->setModel(orderModel_, {0, 1});
    auto *pick = NamedButton(QStringLiteral("    确    定   &S"), QStringLiteral("PickListedOrderButton"), orderList_);
    auto *layout = new QVBoxLayout(orderList_);
    layout->addWidget(orderTiles_);
    layout->addLayout(RightAlignedButtons({pick}));
    orderList_->adjustSize();
    orderList_->hide();
    // A tile chosen puts its order into the order field; 确定 loads it.
    const auto takeOrder = [this](int row) {
        // listedOrders_ runs parallel to the tiles. A row of -1, meaning no tile is current, fails
        // the test and leaves the order field as it was.
        if (row >= 0 && row < int(listedOrders_.size()))
            orderSpin_->setValue(int(listedOrders_[size_t(row)]));
    };
    connect(orderTiles_, &TileGrid::tileClicked, this, takeOrder);
    connect(orderTiles_, &TileGrid::currentRowChanged, this, takeOrder);
    // pickOrder reads the order field, not the tile, so it depends on takeOrder or showOrderList
    // having put the tile's order there first.
    connect(orderTiles_, &TileGrid::tileActivated, this, &TForm6::pickOrder);
    connect(pick, &QPushButton::clicked, this, &TForm6::pickOrder);
}

void TForm6::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // clearing the form then would throw away a work list in progress.
    if (event->spontaneous())
        return;
    orderList_->hide();
    // confirm leaves the button disabled when it closes the form, and the same form object is
    // shown again for the next guest.
    confirm_->setEnabled(true);
    workList_.clear();
    showWorkList();
    unload();
    {
        WritingFields writing(settingFields_);
        orderSpin_->setValue(kNoOrder);
        ShowAmount(phoneBox_, Amount());
        remark_->clear();
    }
    DbSession *session = server();
    if (!session)
        return;
    ShowingErrors(*context_.messages, [&] {
        inspector_->clear();
        inspector_->addItems(OperatorNamesWithRole(*session, OperatorRoles::kWaiter));
        // A combo box selects its first entry when an empty one is filled. With -1 nobody is
        // chosen, and confirm passes an empty inspector unless the operator picks one.
        inspector_->setCurrentIndex(-1);
        // Kept for as long as the order is worked on: the proposals, the refusal checks and the
        // settlement all use this copy, so rules changed in the meantime do not split shown
        // charges from settled ones.
        rules_ = LoadBillingRules(*session);
        qint64 order = 0;
        const QString room = boardOrderRoom(&order);
        // The list can be opened only when the room selected on the board belongs to an order in
        // house; typing a number and pressing 确定 works either way.
        chooseOrder_->setEnabled(order != 0);
        if (order == 0)
            return;
        orderSpin_->setValue(int(order));
        // Loads the board's order at once with its selected room current. pickedOrder_ is set only
        // after success, so it names an order whose rooms were actually shown.
        if (loadOrder(order, room))
            pickedOrder_ = order;
    });
}

// Returns the room selected on the board and puts its order into *order, which stays 0 when
// nothing is selected or the room is not among the occupied ones. A room name can thus come back
// with order 0, so callers test the order. Needs a connected server, which callers check first.
QString TForm6::boardOrderRoom(qint64 *order)
{
    *order = 0;
    const QString room = boardSelection_ ? boardSelection_() : QString();
    if (room.isEmpty())
        return {};
    for (const OccupiedRoom &occupied : ListOccupiedRooms(*server()))
        if (occupied.room == room) {
            *order = occupied.order;
            break;
        }
    return room;
}

// Drops the loaded order but not the work list, which callers clear themselves. loaded_ goes false
// first, so currentStay already gives null while the tiles are being removed.
void TForm6::unload()
{
    loaded_ = false;
    stays_.clear();
    {
        WritingFields writing(settingFields_);
        roomModel_->removeRows(0, roomModel_->rowCount());
    }
    // Enabled again only when loadOrder succeeds, so nothing can be removed from the list while no
    // order is loaded.
    workTiles_->setEnabled(false);
    resetPanels();
}

void TForm6::resetPanels()
{
    WritingFields writing(settingFields_);
    roomPanel_->hide();
    unit_->setText(kUnitEither);
    quantity_ = charge_ = goodsTotal_ = Amount();
    chargeTyped_ = false;
    damageTotal_ = 0;
    ShowAmount(quantityBox_, Amount());
    ShowAmount(chargeBox_, Amount());
    cashPanel_->hide();
    signedPanel_->hide();
    // The loop copies the structs, but they hold pointers, so it is the labels on the panels that
    // are cleared.
    for (const BalanceLabels &labels : {cashLabels_, signedLabels_})
        for (QLabel *label : {labels.inHouse, labels.listed, labels.prepayment, labels.due})
            label->clear();
    signingUnit_->clear();
    messageLine_->setText(kTwoBlanks);
    for (QCheckBox *box : {onAccount_, badDebt_}) {
        box->hide();
        // A tick left from the previous order must not come back when the box is next shown.
        box->setChecked(false);
    }
}

// Loads the order in the number field. The old work list goes before the new order is looked up,
// so rooms of two orders cannot share a list; when the number is not in house, the form stays
// empty.
void TForm6::pickOrder()
{
    orderList_->hide();
    DbSession *session = server();
    if (!session)
        return;
    const qint64 order = orderSpin_->value();
    workList_.clear();
    showWorkList();
    unload();
    ShowingErrors(*context_.messages, [&] {
        rules_ = LoadBillingRules(*session);
        if (loadOrder(order, {}))
            pickedOrder_ = order;
    });
}

// Fills the form for an order and makes `room` current, or the first room when it is empty or not
// found. Returns false, after telling the operator, when the order has no room in house; stays_
// and the panels are then untouched. Callers have run unload beforehand and hold a connected
// server.
bool TForm6::loadOrder(qint64 order, const QString &room)
{
    std::vector<InHouseStay> stays = InHouseStaysOf(*server(), order);
    if (stays.empty()) {
        context_.messages->information(CheckOutMessage::kOrderNotInHouse);
        return false;
    }
    stays_ = std::move(stays);
    loaded_ = true;
    // Every room row carries the whole order's prepayment, so one row is read and nothing is added
    // up: three rooms that each show 500 mean 500 paid, not 1500.
    prepayment_ = stays_.front().prepayment;
    const QString way = stays_.front().paymentWay;
    const bool isSigned = way == StayValue::kSigned;
    // Exactly one of the two panels is shown; the payment way of the first room decides for the
    // whole order.
    cashPanel_->setVisible(!isSigned);
    signedPanel_->setVisible(isSigned);
    cashPanel_->setTitle(QString());
    cashHeading_->setText(CashHeading(way));
    signingUnit_->setText(isSigned ? stays_.front().signingUnit : QString());
    roomPanel_->show();
    showOrderRooms(room);
    showBalance();
    workTiles_->setEnabled(true);
    return true;
}

void TForm6::showOrderRooms(const QString &currentRoom)
{
    // Row 0 stands when no room matches, as when pickOrder passes an empty name.
    int current = 0;
    {
        WritingFields writing(settingFields_);
        roomModel_->removeRows(0, roomModel_->rowCount());
        for (const InHouseStay &stay : stays_) {
            QList<QStandardItem *> row(kRoomLines);
            row[kRoomOrder] = new QStandardItem(QStringLiteral("业务单号: ") + QString::number(stay.order));
            row[kRoomStart] = new QStandardItem(QStringLiteral("开房: ") + stay.startDate + QLatin1Char(' ') + stay.startTime);
            row[kRoomPrice] = new QStandardItem(QStringLiteral("开房价: ") + stay.price.toGeneralText());
            row[kRoomBilling] = new QStandardItem(QStringLiteral("计费方式: ") + stay.billingMode);
            row[kRoomNumber] = new QStandardItem(QStringLiteral("房间号: ") + stay.room.trimmed());
            row[kRoomGuest] = new QStandardItem(QStringLiteral("客人: ") + stay.guest);
            if (stay.room == currentRoom)
                current = roomModel_->rowCount();
            // Appended after the comparison above, where rowCount is still the index this row will
            // get: for the third stay it is 2.
            roomModel_->appendRow(row);
        }
        // Set while the flag is up, so the row signal prices nothing.
        roomTiles_->setCurrentRow(current);
    }
    // Called directly instead of through the signal, which would not fire if the row number stayed
    // the same although the stays behind it changed.
    recomputeCurrentRoom();
}

// The stay behind the selected tile, or null when no order is loaded or no tile is current. The
// pointer goes into stays_ and dies when that vector is replaced, so it must not be kept across a
// reload.
const InHouseStay *TForm6::currentStay() const
{
    const int row = roomTiles_->currentRow();
    return loaded_ && row >= 0 && row < int(stays_.size()) ? &stays_[size_t(row)] : nullptr;
}

// Prices the selected room afresh up to the business time now, and reads its goods and damage
// totals again. It runs on each change of tile and each key released over the tiles, and a
// quantity or charge typed before is replaced by the proposal.
void TForm6::recomputeCurrentRoom()
{
    const InHouseStay *stay = currentStay();
    DbSession *session = server();
    if (!stay || !session)
        return;
    ShowingErrors(*context_.messages, [&] {
        currentRoom_->setText(stay->room.trimmed());
        currentPrice_->setText(stay->price.toGeneralText());
        unit_->setText(UnitOf(stay->billingMode));
        const StayKey key = stay->key();
        goodsTotal_ = GoodsTotal(*session, key);
        damageTotal_ = DamageTotal(*session, key);
        goodsLabel_->setText(goodsTotal_.toGeneralText());
        damageLabel_->setText(QString::number(damageTotal_));
        const ProposedCharge proposed =
            ProposeRoomCharge(*stay, BusinessNow(*context_.captions, *context_.clock), rules_);
        quantity_ = proposed.quantity;
        charge_ = proposed.charge;
        // From here the figures are proposals again, which addCurrentRoom may renew up to the
        // moment of adding.
        chargeTyped_ = false;
        showCharge();
    });
}

void TForm6::showCharge()
{
    // Without the guard these writes would come back through quantityTyped, which would mark the
    // proposal as typed and recompute the charge without the hourly minimum.
    WritingFields writing(settingFields_);
    ShowAmount(quantityBox_, quantity_);
    ShowAmount(chargeBox_, charge_);
}

void TForm6::quantityTyped()
{
    const InHouseStay *stay = currentStay();
    if (!stay)
        return;
    // An edited quantity is charged at the price as it stands: no minimum.
    quantity_ = AmountIn(quantityBox_);
    // Set before the limit test, so a quantity that is too large still counts as typed and reaches
    // CheckOutRoomRefusal when the room is added, instead of being replaced by a proposal.
    chargeTyped_ = true;
    // Multiplied only within what a line may come to; adding the room then
    // names the refusal.
    if (RefuseTypedLine(stay->price, quantity_, QStringLiteral("房费")))
        return;
    // With a price of 120, typing 2.5 gives a charge of 300. A charge typed earlier is
    // overwritten, so an agreed charge has to be entered after the quantity.
    charge_ = quantity_.times(stay->price);
    // Keeps the charge box's own handler from reading charge_ back out of the box.
    WritingFields writing(settingFields_);
    ShowAmount(chargeBox_, charge_);
}

void TForm6::editWarning()
{
    context_.messages->information(CheckOutMessage::kEditWarning);
}

// Rebuilds every tile from workList_, so tile row i is workList_[i]; removeCurrentRoom relies on
// that. Call it after any change to the list.
void TForm6::showWorkList()
{
    workModel_->removeRows(0, workModel_->rowCount());
    for (const CheckOutRoom &r : workList_) {
        const QString unit = UnitOf(r.stay.billingMode);
        QList<QStandardItem *> row(kWorkLines);
        row[kWorkRoom] = new QStandardItem(QStringLiteral("房间号: ") + r.stay.room.trimmed());
        row[kWorkOrder] = new QStandardItem(QStringLiteral("业务单号: ") + QString::number(r.stay.order));
        row[kWorkPrice] = new QStandardItem(QStringLiteral("开房价: ") + r.stay.price.toGeneralText());
        row[kWorkStay] = new QStandardItem(QStringLiteral("在住时间: ") + r.quantity.toGeneralText() + unit);
        row[kWorkCharge] = new QStandardItem(QStringLiteral("房费: ") + r.roomCharge.toGeneralText());
        row[kWorkPhone] = new QStandardItem(QStringLiteral("电话费: ") + r.phone.toGeneralText());
        row[kWorkGoods] = new QStandardItem(QStringLiteral("商品消费: ") + r.goods.toGeneralText());
        row[kWorkDamage] = new QStandardItem(QStringLiteral("损坏赔偿: ") + QString::number(r.damage));
        row[kWorkDue] = new QStandardItem(QStringLiteral("应收款: ") + r.due().toGeneralText());
        workModel_->appendRow(row);
    }
    // The newest room becomes current, so a removal straight after an add takes back that add.
    if (workModel_->rowCount() > 0)
        workTiles_->setCurrentRow(workModel_->rowCount() - 1);
}

// Both panels are filled although only one is visible, which spares a test of the payment way
// here.
void TForm6::showBalance()
{
    const Amount due = totalDue();
    const int inHouse = int(stays_.size());
    const int listed = int(workList_.size());
    for (const BalanceLabels &labels : {cashLabels_, signedLabels_}) {
        labels.inHouse->setText(QString::number(inHouse));
        labels.listed->setText(QString::number(listed));
        labels.prepayment->setText(prepayment_.toGeneralText());
        labels.due->setText(due.toGeneralText());
    }
}

Amount TForm6::totalDue() const
{
    return TotalDue(workList_);
}

void TForm6::showBalanceMessage()
{
    // A signed-bill order settles nothing in cash: its panel has no message.
    if (stays_.empty() || stays_.front().paymentWay == StayValue::kSigned)
        return;
    const BalanceShown shown = CheckOutBalance(int(stays_.size()), int(workList_.size()), prepayment_, totalDue());
    messageLine_->setText(shown.message);
    const std::pair<QCheckBox *, bool> boxes[] = {{onAccount_, shown.onAccountBox}, {badDebt_, shown.badDebtBox}};
    for (const auto &[box, visible] : boxes) {
        // CheckOutBalance decides after each change whether a box applies. One that no longer does
        // is unticked as well as hidden, so that it does not reappear already ticked.
        if (!visible)
            box->setChecked(false);
        box->setVisible(visible);
    }
}

// Puts the selected room on the work list and moves to the next tile. A room already listed only
// brings a message, but the move still follows; a refused value stops before both, leaving the row
// and the typed figures in place for correction.
void TForm6::addCurrentRoom()
{
    const InHouseStay *stay = currentStay();
    DbSession *session = server();
    if (!stay) {
        context_.messages->information(CheckOutMessage::kNoOrderLoaded);
        return;
    }
    if (!session)
        return;
    ShowingErrors(*context_.messages, [&] {
        const bool listed = std::any_of(workList_.begin(), workList_.end(),
                                        [&](const CheckOutRoom &r) { return r.stay.room == stay->room; });
        if (listed) {
            context_.messages->information(CheckOutMessage::kRoomListed);
        } else {
            // Billed to the very end stamped on the row, with the goods and
            // damage as they stand now; a quantity or charge typed stays.
            const QDateTime end = BusinessNow(*context_.captions, *context_.clock);
            CheckOutRoom room;
            room.stay = *stay;
            room.quantity = quantity_;
            room.roomCharge = charge_;
            // A proposal may have been on screen for some time, so it is renewed to `end`; typed
            // figures are taken as they are.
            if (!chargeTyped_) {
                const ProposedCharge proposed = ProposeRoomCharge(*stay, end, rules_);
                room.quantity = quantity_ = proposed.quantity;
                room.roomCharge = charge_ = proposed.charge;
                showCharge();
            }
            const StayKey key = stay->key();
            room.goods = goodsTotal_ = GoodsTotal(*session, key);
            room.damage = damageTotal_ = DamageTotal(*session, key);
            goodsLabel_->setText(goodsTotal_.toGeneralText());
            damageLabel_->setText(QString::number(damageTotal_));
            room.phone = AmountIn(phoneBox_);
            // Written from the same `end` the proposal was billed to, so the stamp on the row and
            // its charge belong together.
            room.endDate = TextFormats::shortDate(end.date());
            room.endTime = TextFormats::longTime(end.time());
            if (const auto refused = CheckOutRoomRefusal(room, rules_)) {
                context_.messages->information(*refused);
                return;
            }
            // Only a reminder, given when the service is open and no phone charge was entered; the
            // room is listed all the same.
            if (room.phone.isZero() && LongDistanceOpen(*session, stay->room))
                context_.messages->information(CheckOutMessage::kCheckPhone);
            room.remark = remark_->text();
            workList_.push_back(room);
            showWorkList();
            WritingFields writing(settingFields_);
            // Cleared so that the next room does not inherit this one's phone charge. The guard
            // ends with this block, and must, because the row change below has to price the next
            // room.
            ShowAmount(phoneBox_, Amount());
        }
        showBalance();
        showBalanceMessage();
        // Repeated adds walk through the order's rooms.
        const int next = roomTiles_->currentRow() + 1;
        // With three rooms the adds go from row 0 to 1 to 2; after the last one, 3 is not below
        // the count and the row stays.
        if (next < roomTiles_->count())
            roomTiles_->setCurrentRow(next);
    });
}

void TForm6::removeCurrentRoom()
{
    const int row = workTiles_->currentRow();
    // The row is -1 when the list is empty, and erase must not be reached with it.
    if (!loaded_ || row < 0 || row >= int(workList_.size()))
        return;
    workList_.erase(workList_.begin() + row);
    showWorkList();
    showBalance();
    showBalanceMessage();
}

// Common check before either sub-form opens: gives the key of the current stay, or nothing when no
// room is selected, which is reported, or no server is connected.
std::optional<StayKey> TForm6::subFormStay()
{
    const InHouseStay *stay = currentStay();
    if (!stay) {
        context_.messages->information(CheckOutMessage::kNoOrderLoaded);
        return std::nullopt;
    }
    if (!server())
        return std::nullopt;
    return stay->key();
}

void TForm6::openGoodsForm()
{
    const std::optional<StayKey> stay = subFormStay();
    if (!stay)
        return;
    DbSession *session = server();
    // Made on first use and then kept. The handler is installed once, so it asks the sub-form for
    // its stay when the total arrives instead of capturing the stay of the first opening.
    if (!goodsForm_) {
        goodsForm_ = std::make_unique<TForm9>(*session, *context_.messages);
        goodsForm_->setTotalHandler([this](Amount total) {
            // Belongs to the current room, because this form is disabled while the sub-form is
            // open and the selection cannot be moved meanwhile.
            goodsTotal_ = total;
            goodsLabel_->setText(total.toGeneralText());
            // A room already listed is billed what its goods come to now.
            relistSubFormTotal(goodsForm_->stay(), [total](CheckOutRoom &room) { room.goods = total; });
            setEnabled(true);
        });
    }
    goodsForm_->setStay(*stay);
    openSubForm(goodsForm_.get());
}

void TForm6::openDamageForm()
{
    const std::optional<StayKey> stay = subFormStay();
    if (!stay)
        return;
    DbSession *session = server();
    // Works like the goods form, with its own handler; the damage total is a whole number of yuan,
    // hence qint64 and not Amount.
    if (!damageForm_) {
        damageForm_ = std::make_unique<TForm10>(*session, *context_.messages);
        damageForm_->setTotalHandler([this](qint64 total) {
            damageTotal_ = total;
            damageLabel_->setText(QString::number(total));
            relistSubFormTotal(damageForm_->stay(), [total](CheckOutRoom &room) { room.damage = total; });
            setEnabled(true);
        });
    }
    damageForm_->setStay(*stay);
    openSubForm(damageForm_.get());
}

void TForm6::openSubForm(QWidget *form)
{
    // Over the middle of the screen the first time; later where it was left.
    if (!form->testAttribute(Qt::WA_Moved))
        CenterOnScreen(form);
    form->show();
    form->raise();
    form->activateWindow();
    // Keeps the selection and the work list still until the total comes back. The sub-form's
    // handler enables the form again, and closeEvent does so too.
    setEnabled(false);
}

// Opens the list of orders in house under the order bar, with the board's order preselected.
// Choosing there changes only the number field; the loaded order and the work list stay until 确定
// is pressed.
void TForm6::showOrderList()
{
    DbSession *session = server();
    if (!session)
        return;
    ShowingErrors(*context_.messages, [&] {
        qint64 boardOrder = 0;
        boardOrderRoom(&boardOrder);
        listedOrders_.clear();
        int current = -1;
        {
            // Refilling would otherwise send row changes to takeOrder and overwrite the number
            // field. As the signal is blocked, the board's order is put into the field separately
            // below.
            const QSignalBlocker blocker(orderTiles_);
            orderModel_->removeRows(0, orderModel_->rowCount());
            for (const BoardOrder &order : LoadInHouseOrders(*session, InHouseOrders::All)) {
                // Compared before the push_back, while the size is still the row this order will
                // get.
                if (order.order == boardOrder)
                    current = int(listedOrders_.size());
                listedOrders_.push_back(order.order);
                orderModel_->appendRow({new QStandardItem(order.guest), new QStandardItem(QString::number(order.order))});
            }
            orderTiles_->setCurrentRow(current);
        }
        if (boardOrder != 0)
            orderSpin_->setValue(int(boardOrder));
        // Found by the object name set in buildOrderBar, so the two strings have to stay the same.
        const QWidget *bar = findChild<QWidget *>(QStringLiteral("OrderBar"));
        orderList_->adjustSize();
        // Places the list's top left corner at the bar's lower left corner, in the form's own
        // coordinates; raise then puts it above the panels it covers.
        orderList_->move(bar->mapTo(this, QPoint(0, bar->height())));
        orderList_->raise();
        orderList_->show();
    });
}

// Settles the work list after a confirmation. A refused value or changed figures leave the form
// open with the list in place; success, a plain failure or a step that does not end as Done
// reloads the board and closes the form.
void TForm6::confirm()
{
    MessageService &messages = *context_.messages;
    if (workList_.empty()) {
        messages.information(CheckOutMessage::kEmptyList);
        return;
    }
    if (messages.question(CheckOutMessage::kQuestion) != MessageService::kYes)
        return;
    DbSession *session = server();
    if (!session)
        return;
    CheckOutInput input;
    // The order that was loaded, not the number field, which may have been changed since without
    // pressing 确定.
    input.order = pickedOrder_;
    input.rooms = workList_;
    // A box counts only where the balance shows it.
    input.onAccount = !onAccount_->isHidden() && onAccount_->isChecked();
    input.badDebt = !badDebt_->isHidden() && badDebt_->isChecked();
    input.inspector = inspector_->currentIndex() >= 0 ? inspector_->currentText() : QString();
    // The prepayment and rooms as the operator saw them. SettleCheckOut compares them with what it
    // reads under its locks, so these must come from the form's state and not from a fresh query.
    input.shownPrepayment = prepayment_;
    for (const InHouseStay &stay : stays_)
        input.shownInHouse << stay.room;
    const CashStamp stamp = context_.captions->stamp();
    // Stops a second press from starting another settlement. The two branches that keep the form
    // open enable it again; otherwise showEvent does.
    confirm_->setEnabled(false);
    CheckOutResult result;
    // Settled with the rules the listed charges were computed with.
    const CommitEnd end = CommittingStep(messages, CheckOutMessage::kFailed, [&] {
        result = SettleCheckOut(*session, input, stamp, context_.clock->now(), rules_, &RoomStatePictures::png);
    });
    if (end == CommitEnd::Done && result.refused) {
        // Nothing was written: the list stays for the value to be corrected.
        messages.information(result.message);
        confirm_->setEnabled(true);
        return;
    }
    if (end == CommitEnd::Done && result.figuresChanged) {
        // Shown before the message, so the new figures are already on the form when the operator
        // is asked to check them.
        showFiguresRead(result);
        messages.information(result.message);
        // The change came from elsewhere, so the board may be out of date as well.
        reloadBoard();
        // Nothing was booked: the list stays for the operator to confirm again.
        confirm_->setEnabled(true);
        return;
    }
    if (end == CommitEnd::Done && !result.settled)
        messages.information(result.message);
    else if (end == CommitEnd::Done)
        afterCommit(input, result);
    // Done even when no success is known: after a connection lost at the commit the check-out may
    // stand, and the board then shows what the database holds.
    reloadBoard();
    close();
}

// Replaces the form's figures with those read inside the transaction, so that the next confirm
// compares against them; keeping the old ones would report the same change again.
void TForm6::showFiguresRead(const CheckOutResult &result)
{
    // Copied as text because the stay pointer dies with the assignment to stays_ below. If that
    // room has left the house, showOrderRooms falls back to the first.
    const QString current = currentStay() ? currentStay()->room : QString();
    stays_ = result.inHouse;
    prepayment_ = result.prepayment;
    workList_ = result.rooms;
    showOrderRooms(current);
    showWorkList();
    showBalance();
    showBalanceMessage();
}

// Hands a sub-form's new total to the matching work-list row and refreshes the balance. Nothing
// happens when the stay is not listed yet, since addCurrentRoom reads the totals itself.
void TForm6::relistSubFormTotal(const StayKey &stay, const std::function<void(CheckOutRoom &)> &take)
{
    for (CheckOutRoom &room : workList_) {
        const StayKey listed = room.stay.key();
        // All four parts of the key must agree, as a room number alone does not tell one stay from
        // a later one in the same room.
        if (listed.order != stay.order || listed.room != stay.room || listed.startDate != stay.startDate
            || listed.startTime != stay.startTime)
            continue;
        take(room);
        showWorkList();
        showBalance();
        showBalanceMessage();
        // addCurrentRoom lists a room once at most, so there is no second match to look for.
        return;
    }
}

// Runs only once the settlement is booked. With rooms still in house it just reports success; when
// the order is closed it offers the statement, and for a signed order asks for the triple sheet
// before printing starts.
void TForm6::afterCommit(const CheckOutInput &input, const CheckOutResult &result)
{
    MessageService &messages = *context_.messages;
    if (!result.orderClosed) {
        messages.information(CheckOutMessage::kPartialDone);
        return;
    }
    if (messages.question(CheckOutMessage::kPrintQuestion) != MessageService::kYes)
        return;
    if (result.signedBill)
        messages.information(CheckOutMessage::kInsertTripleSheet + QString::number(input.order));
    // The check-out stands; what fails from here on is only reported.
    ShowingErrors(messages, [&] {
        const StatusCaptions &captions = *context_.captions;
        // Uses the prepayment and total from the settlement's result, not the form's labels, so
        // the statement shows the amounts that were booked.
        const TemplatePrint pages = TemplateFillers::checkOut(
            *server(), input.order, {result.prepayment, result.due, result.settledOffCash},
            {captions.operatorCaption(), captions.date(), captions.time()});
        PrintTemplatePages(pages, *context_.clock, pdfFolder_, QString::number(input.order), messages);
    });
}

void TForm6::reloadBoard()
{
    // The callback is optional; a form opened without a board simply skips the reload.
    if (boardReload_)
        boardReload_();
}

void TForm6::closeEvent(QCloseEvent *event)
{
    // Either pointer is null until its sub-form was first opened. Closing one that is open keeps
    // it from outliving the screen it reports to.
    for (QWidget *form : std::initializer_list<QWidget *>{goodsForm_.get(), damageForm_.get()})
        if (form && form->isVisible())
            form->close();
    orderList_->hide();
    // openSubForm may have left the form disabled, and that would still hold when it is shown
    // next.
    setEnabled(true);
    event->accept();
}

bool TForm6::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == quantityBox_ || watched == chargeBox_)) {
        // Coming back from another window (the warning itself) is not entering.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Queued so the message box opens after the focus change is complete; a modal box opened
        // inside the focus event would pull the focus away in the middle of it.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(this, &TForm6::editWarning, Qt::QueuedConnection);
        // Not consumed: the box still has to receive its focus.
        return false;
    }
    // The filter sits on the two boxes and on the charge box's inner line edit, which is where the
    // mouse events land; excluding the boxes leaves just that line edit.
    if (event->type() == QEvent::MouseButtonDblClick && watched != quantityBox_ && watched != chargeBox_) {
        addCurrentRoom();
        // Consumed, so the double-click adds the room without also selecting text in the field.
        return true;
    }
    return false;
}
