#include "frontdesk/checkin/check_in_form.h"

#include "common/db/db_error.h"
#include "common/message_service.h"
#include "common/records/members.h"
#include "common/records/signing_units.h"
#include "common/ui/amount_box.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/striped_rows.h"
#include "common/ui/tile_grid.h"
#include "common/ui/writing_fields.h"
#include "frontdesk/cards/card_encoder.h"
#include "frontdesk/cards/issue_guest_card.h"
#include "frontdesk/print/template_fillers.h"
#include "frontdesk/print/template_form.h"
#include "frontdesk/print/template_printer.h"
#include "frontdesk/shell/front_desk_context.h"
#include "frontdesk/shell/room_state_pictures.h"
#include "frontdesk/stay/region_lookup.h"
#include "frontdesk/stay/stay_values.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kGuestPanelCaption = QStringLiteral("        入住客人基本资料             业务单编号:  ");
const QString kCardNumberLabel = QStringLiteral("卡号:  ");
const QString kAccountLabel = QStringLiteral("账号:  ");
const QString kDefaultOrigin = QStringLiteral("重庆");
const Amount kCashPrepayment = Amount::fromInt(100);

const QStringList kIdTypes = {QStringLiteral("身份证"), QStringLiteral("驾驶证"), QStringLiteral("军官证"),
                              QStringLiteral("护照"), QStringLiteral("其他")};
const QStringList kOrigins = {
    QStringLiteral("红河"), QStringLiteral("文山"), QStringLiteral("玉溪"), QStringLiteral("昆明"),
    QStringLiteral("大理"), QStringLiteral("其它"), QStringLiteral("广东"), QStringLiteral("江浙"),
    QStringLiteral("福建"), QStringLiteral("东北"), QStringLiteral("河北"), QStringLiteral("河南"),
    QStringLiteral("四川"), QStringLiteral("北京"), QStringLiteral("湖南"), QStringLiteral("湖北"),
    QStringLiteral("江西"), QStringLiteral("天津"), QStringLiteral("山东"), QStringLiteral("陕西"),
    QStringLiteral("贵州"), QStringLiteral("广西"), QStringLiteral("上海"), QStringLiteral("海南"),
    QStringLiteral("安徽"), QStringLiteral("山西"), QStringLiteral("黑龙江"), QStringLiteral("内蒙"),
    QStringLiteral("新疆"), QStringLiteral("西藏"), QStringLiteral("台湾"), QStringLiteral("香港"),
    QStringLiteral("新加坡"), QStringLiteral("泰国"), QStringLiteral("美国"), QStringLiteral("日本"),
    QStringLiteral("法国"), QStringLiteral("英国"), QStringLiteral("西班牙"), QStringLiteral("越南")};
const QStringList kKinds = {QStringLiteral("散客"), QStringLiteral("团队"), QStringLiteral("长住")};
const QStringList kPaymentWays = {StayValue::kCash, StayValue::kMemberCard, StayValue::kSigned,
                                  StayValue::kCreditCard, StayValue::kCheque, QString()};
const QStringList kBanks = {QStringLiteral("工商银行"), QStringLiteral("中国银行"), QStringLiteral("建设银行"),
                            QStringLiteral("农业银行"), QStringLiteral("招商银行"), QStringLiteral("发展银行")};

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
        return TForm5::kHeldElsewhere;
    return {};
}

QComboBox *NewCombo(const QString &objectName, const QStringList &items, bool editable, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->addItems(items);
    box->setEditable(editable);
    // Enter moves on; what is typed is a value, not a new entry of the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QLineEdit *NewEdit(const QString &objectName, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

} // namespace

TForm5::TForm5(FrontDeskContext &context, QWidget *parent)
    : QWidget(parent), context_(context), regions_(std::make_unique<RegionLookup>())
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(kCaption);

    auto *rooms = new QHBoxLayout;
    QGroupBox *clean = buildRoomPanel(QStringLiteral("      可开房间列表  "), cleanTiles_, QStringLiteral("CleanRooms"));
    quickEntry_ = NewEdit(QStringLiteral("QuickEntry"), clean);
    // Room codes are typed on the keys, not composed.
    quickEntry_->setAttribute(Qt::WA_InputMethodEnabled, false);
    quickEntry_->setMaxLength(4);
    // Showing it does not push the panels about.
    QSizePolicy keepPlace = quickEntry_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    quickEntry_->setSizePolicy(keepPlace);
    quickEntry_->hide();
    clean->layout()->addWidget(quickEntry_);
    rooms->addWidget(clean);
    rooms->addWidget(buildPricePanel());
    rooms->addWidget(buildRoomPanel(QStringLiteral("      客人所开房间   "), pickedTiles_, QStringLiteral("PickedRooms")));

    cleanTiles_->setGeometryInTiles(4, 4, QSize(76, 96));
    // Four lines under each picked room: number, price, stay and billing.
    pickedTiles_->setGeometryInTiles(3, 3, QSize(140, 124));
    cleanModel_ = new QStandardItemModel(this);
    cleanTiles_->setModel(cleanModel_, {0, 1});
    cleanTiles_->setDefaultPicture(RoomStatePictures::room(RoomState::kClean));
    pickedModel_ = new QStandardItemModel(this);
    pickedTiles_->setModel(pickedModel_, {0, 1, 2, 3});
    pickedTiles_->setDefaultPicture(RoomStatePictures::room(RoomState::kHeld));

    confirm_ = NamedButton(QStringLiteral("  确定登记   &Y  "), QStringLiteral("ConfirmButton"), this);
    auto *cancel = NamedButton(QStringLiteral("  取消返回   &C  "), QStringLiteral("CancelButton"), this);
    connect(confirm_, &QPushButton::clicked, this, &TForm5::confirm);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildGuestPanel());
    layout->addLayout(rooms, 1);
    layout->addLayout(RightAlignedButtons({confirm_, cancel}));
    buildHistoryPopup();
    wire();
    wireEnterChain();
}

TForm5::~TForm5() = default;

DbSession *TForm5::server()
{
    return ConnectedServer(context_);
}

QString TForm5::holder() const
{
    return RoomHolder(ThisWorkstation(), objectName());
}

QWidget *TForm5::buildGuestPanel()
{
    guestPanel_ = new QGroupBox(kGuestPanelCaption, this);
    guestPanel_->setObjectName(QStringLiteral("GuestPanel"));
    name_ = NewEdit(QStringLiteral("NameEdit"), guestPanel_);
    idType_ = NewCombo(QStringLiteral("IdTypeCombo"), kIdTypes, true, guestPanel_);
    idNumber_ = NewEdit(QStringLiteral("IdNumberEdit"), guestPanel_);
    sex_ = NewCombo(QStringLiteral("SexCombo"), {QStringLiteral("男"), QStringLiteral("女")}, false, guestPanel_);
    origin_ = NewCombo(QStringLiteral("OriginCombo"), kOrigins, true, guestPanel_);
    kind_ = NewCombo(QStringLiteral("KindCombo"), kKinds, true, guestPanel_);
    address_ = NewEdit(QStringLiteral("AddressEdit"), guestPanel_);
    remark_ = NewEdit(QStringLiteral("RemarkEdit"), guestPanel_);
    payment_ = NewCombo(QStringLiteral("PaymentCombo"), kPaymentWays, false, guestPanel_);
    prepaymentLabel_ = new QLabel(QStringLiteral("预收款："), guestPanel_);
    prepayment_ = NewAmountBox(QStringLiteral("PrepaymentBox"), guestPanel_);
    prepaymentUnit_ = new QLabel(QStringLiteral("元"), guestPanel_);
    signingUnit_ = NewCombo(QStringLiteral("SigningUnitCombo"), {}, true, guestPanel_);
    signingUnit_->setMinimumContentsLength(16);
    bankLabel_ = new QLabel(QStringLiteral("开户银行："), guestPanel_);
    bank_ = NewCombo(QStringLiteral("BankCombo"), kBanks, true, guestPanel_);
    numberLabel_ = new QLabel(kCardNumberLabel, guestPanel_);
    number_ = NewEdit(QStringLiteral("NumberEdit"), guestPanel_);

    const auto label = [this](const QString &text) { return new QLabel(text, guestPanel_); };
    auto *first = new QHBoxLayout;
    first->addWidget(label(QStringLiteral("姓名：")));
    first->addWidget(name_, 2);
    first->addWidget(label(QStringLiteral("证件类型：")));
    first->addWidget(idType_, 1);
    first->addWidget(label(QStringLiteral("证件号码：")));
    first->addWidget(idNumber_, 3);
    first->addWidget(label(QStringLiteral("性别：")));
    first->addWidget(sex_);
    auto *second = new QHBoxLayout;
    second->addWidget(label(QStringLiteral("籍贯：")));
    second->addWidget(origin_, 1);
    second->addWidget(label(QStringLiteral("性质：")));
    second->addWidget(kind_, 1);
    second->addWidget(label(QStringLiteral("付款方式：")));
    second->addWidget(payment_, 1);
    second->addWidget(prepaymentLabel_);
    second->addWidget(prepayment_, 1);
    second->addWidget(prepaymentUnit_);
    second->addWidget(signingUnit_, 2);
    // The number sits beside the address and the bank beside the remark;
    // hidden, they leave their row to the text.
    auto *third = new QHBoxLayout;
    third->addWidget(label(QStringLiteral("住址：")));
    third->addWidget(address_, 1);
    third->addWidget(numberLabel_);
    third->addWidget(number_);
    auto *fourth = new QHBoxLayout;
    fourth->addWidget(label(QStringLiteral("备注：")));
    fourth->addWidget(remark_, 1);
    fourth->addWidget(bankLabel_);
    fourth->addWidget(bank_);
    number_->setMinimumWidth(200);
    bank_->setMinimumWidth(200);
    auto *rows = new QVBoxLayout(guestPanel_);
    for (QHBoxLayout *row : {first, second, third, fourth})
        rows->addLayout(row);
    return guestPanel_;
}

QGroupBox *TForm5::buildRoomPanel(const QString &caption, TileGrid *&tiles, const QString &name)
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

QWidget *TForm5::buildPricePanel()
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
    grid->setRowStretch(row, 1);
    return panel;
}

void TForm5::buildHistoryPopup()
{
    history_ = new QGroupBox(this);
    history_->setObjectName(QStringLiteral("GuestHistory"));
    history_->setAutoFillBackground(true);
    historyModel_ = new QStandardItemModel(0, 3, history_);
    historyModel_->setHorizontalHeaderLabels({QStringLiteral("姓名"), QStringLiteral("证件号码"), QStringLiteral("类别")});
    historyView_ = new QTableView(history_);
    historyView_->setObjectName(QStringLiteral("GuestHistoryGrid"));
    historyView_->setModel(historyModel_);
    SetUpRecordGrid(historyView_);
    DrawStripedRows(historyView_);
    historyView_->horizontalHeader()->setStretchLastSection(true);
    auto *choose = NamedButton(QStringLiteral("选 择"), QStringLiteral("ChooseGuestButton"), history_);
    auto *layout = new QVBoxLayout(history_);
    layout->addWidget(historyView_, 1);
    layout->addLayout(RightAlignedButtons({choose}));
    history_->resize(420, 170);
    history_->hide();
    connect(choose, &QPushButton::clicked, this, &TForm5::chooseHistoryRow);
    connect(historyView_, &QTableView::doubleClicked, this, &TForm5::chooseHistoryRow);
}

void TForm5::wire()
{
    // A room chosen, by mouse, keys or the quick entry, takes its own price:
    // a room is never moved in at the price of the one before.
    const auto roomChosen = [this] {
        if (listing_)
            return;
        setHourly(false);
        showStandardPrice();
        if (const CleanRoom *room = currentCleanRoom())
            setAgreedPrice(ExactDiscountedPrice(rate_->value(), room->price));
    };
    connect(cleanTiles_, &TileGrid::currentRowChanged, this, roomChosen);
    connect(cleanTiles_, &TileGrid::tileClicked, this, roomChosen);
    connect(cleanTiles_, &TileGrid::tileActivated, this, &TForm5::moveIn);
    connect(pickedTiles_, &TileGrid::tileActivated, this, &TForm5::moveOut);
    connect(moveIn_, &QPushButton::clicked, this, &TForm5::moveIn);
    connect(moveOut_, &QPushButton::clicked, this, &TForm5::moveOut);
    connect(hourly_, &QCheckBox::toggled, this, [this](bool hourly) {
        stayUnit_->setText(hourly ? StayValue::kHourly : StayValue::kDaily);
        showStandardPrice();
        reprice(hourly);
    });
    connect(rate_, &QSpinBox::valueChanged, this, [this] {
        if (!settingFields_)
            rateTyped();
    });
    connect(agreedPrice_, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!settingFields_ && agreedPrice_->hasFocus())
            agreedPriceTyped();
    });
    connect(payment_, &QComboBox::currentTextChanged, this, &TForm5::paymentWayChanged);
    connect(signingUnit_, &QComboBox::editTextChanged, this, &TForm5::signingUnitTextChanged);
    connect(number_, &QLineEdit::textChanged, this, &TForm5::numberChanged);
    connect(idNumber_, &QLineEdit::textChanged, this, &TForm5::idNumberChanged);
    connect(name_, &QLineEdit::textChanged, this, &TForm5::nameChanged);
    connect(quickEntry_, &QLineEdit::textChanged, this, &TForm5::quickEntryChanged);
    // The quick entry lives only while the focus is in a room list.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!quickEntry_->isVisible() || now == quickEntry_)
            return;
        if (!now || !(cleanTiles_->isAncestorOf(now) || pickedTiles_->isAncestorOf(now)))
            quickEntry_->hide();
    });
    // Entering these fields or the room lists closes the guest history.
    for (QWidget *w : std::initializer_list<QWidget *>{idType_, idNumber_, payment_, prepayment_, cleanTiles_->view(),
                                                       pickedTiles_->view()})
        w->installEventFilter(this);
}

void TForm5::wireEnterChain()
{
    // An editable list takes its keys before its text field does.
    for (QWidget *w : std::initializer_list<QWidget *>{name_, idType_, idNumber_, sex_, origin_, kind_, payment_,
                                                       signingUnit_, bank_, number_, agreedPrice_, prepayment_, rate_,
                                                       plannedStay_, moveIn_, cleanTiles_->view(), pickedTiles_->view()})
        w->installEventFilter(this);
}

bool TForm5::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == idType_ || watched == idNumber_ || watched == payment_
            || watched == prepayment_ || watched == cleanTiles_->view() || watched == pickedTiles_->view())
            history_->hide();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const QString way = payment_->currentText();
    QWidget *next = nullptr;
    if (watched == name_)
        next = idType_;
    else if (watched == idType_)
        next = idNumber_;
    else if (watched == idNumber_)
        next = sex_;
    else if (watched == sex_)
        next = origin_;
    else if (watched == origin_ || watched == kind_)
        next = payment_;
    else if (watched == payment_) {
        if (way == StayValue::kSigned)
            next = signingUnit_;
        else if (way == StayValue::kCash)
            next = cleanTiles_->view();
        else
            next = number_;
    } else if (watched == number_)
        next = way == StayValue::kMemberCard ? static_cast<QWidget *>(cleanTiles_->view()) : bank_;
    else if (watched == signingUnit_ || watched == bank_)
        next = cleanTiles_->view();
    else if (watched == agreedPrice_ || watched == prepayment_ || watched == rate_ || watched == plannedStay_)
        next = moveIn_;
    else if (watched == moveIn_ || watched == cleanTiles_->view() || watched == pickedTiles_->view()) {
        showQuickEntry();
        return true;
    }
    if (!next)
        return false;
    next->setFocus();
    return true;
}

void TForm5::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm5::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    confirmed_ = false;
    closing_ = false;
    DbSession *session = server();
    confirm_->setEnabled(true);
    name_->setFocus();
    history_->hide();
    quickEntry_->hide();
    if (!session)
        return;
    ShowingErrors(*context_.messages, [&] {
        counter_ = ReadCheckInCounter(*session);
        workList_ = CheckInWorkList(counter_.defaultDeposit);
        {
            WritingFields writing(settingFields_);
            ShowAmount(prepayment_, counter_.defaultDeposit);
        }
        guestPanel_->setTitle(kGuestPanelCaption + QString::number(counter_.nextOrder));
        resetGuestFields();
        {
            // Filling the list is not choosing a unit.
            WritingFields writing(settingFields_);
            signingUnit_->clear();
            for (const SigningUnit &unit : SigningUnitsInTableOrder(*session))
                signingUnit_->addItem(unit.name);
        }
        signingUnit_->setEditText(CheckInMessage::kSigningUnitPrompt);
        // Rooms this form held when the program last stopped are free again.
        ReleaseHolds(*session, holder(), {}, &RoomStatePictures::png);
        showPickedRooms();
        setHourly(false);
        {
            WritingFields writing(settingFields_);
            rate_->setValue(100);
        }
        listCleanRooms(boardSelection_ ? boardSelection_() : QString());
        reprice(false);
    });
}

void TForm5::resetGuestFields()
{
    WritingFields writing(settingFields_);
    for (QLineEdit *edit : {name_, idNumber_, address_, remark_, number_})
        edit->clear();
    idType_->setCurrentText(kIdTypes.front());
    sex_->setCurrentIndex(0);
    origin_->setEditText(kDefaultOrigin);
    kind_->setCurrentIndex(0);
    payment_->setCurrentText(StayValue::kCash);
    for (QWidget *w : std::initializer_list<QWidget *>{signingUnit_, bankLabel_, bank_, numberLabel_, number_})
        w->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{prepaymentLabel_, prepayment_, prepaymentUnit_})
        w->show();
    stayUnit_->setText(StayValue::kDaily);
    plannedStay_->setValue(1);
}

void TForm5::listCleanRooms(const QString &current)
{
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

void TForm5::showPickedRooms()
{
    pickedModel_->removeRows(0, pickedModel_->rowCount());
    for (const CheckInRoom &room : workList_.rooms())
        pickedModel_->appendRow({new QStandardItem(room.room),
                                 new QStandardItem(QStringLiteral("房间单价：   ") + room.agreedPrice.toGeneralText()),
                                 new QStandardItem(QStringLiteral("预住时间：   ") + QString::number(room.plannedStay)),
                                 new QStandardItem(room.hourly ? StayValue::kHourly : StayValue::kDaily)});
    if (pickedModel_->rowCount() > 0)
        pickedTiles_->setCurrentRow(pickedModel_->rowCount() - 1);
}

const CleanRoom *TForm5::currentCleanRoom() const
{
    const int row = cleanTiles_->currentRow();
    return row >= 0 && row < int(cleanRooms_.size()) ? &cleanRooms_[size_t(row)] : nullptr;
}

void TForm5::showStandardPrice()
{
    const CleanRoom *room = currentCleanRoom();
    standardPrice_->setText(room ? (hourly_->isChecked() ? room->hourlyPrice : room->price).toGeneralText() : QString());
}

void TForm5::setAgreedPrice(Amount price)
{
    WritingFields writing(settingFields_);
    ShowAmount(agreedPrice_, price);
}

void TForm5::setRate(int rate)
{
    // A rate set by the form reprices as one typed does.
    rate_->setValue(rate);
}

void TForm5::reprice(bool hourlyBase)
{
    if (const CleanRoom *room = currentCleanRoom())
        setAgreedPrice(DiscountedPrice(rate_->value(), hourlyBase ? room->hourlyPrice : room->price));
}

void TForm5::setHourly(bool hourly)
{
    if (hourly_->isChecked() == hourly)
        return;
    hourly_->setChecked(hourly);
}

void TForm5::rateTyped()
{
    if (rate_->value() < 0) {
        context_.messages->information(kNegativeRate);
        WritingFields writing(settingFields_);
        rate_->setValue(100);
    }
    reprice(hourly_->isChecked());
}

void TForm5::agreedPriceTyped()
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
        WritingFields writing(settingFields_);
        rate_->setValue(*rate);
    }
}

void TForm5::moveIn()
{
    DbSession *session = server();
    const CleanRoom *current = currentCleanRoom();
    if (!session || !current)
        return;
    const CleanRoom room = *current;
    ShowingErrors(*context_.messages, [&] {
        if (workList_.holds(room.room)) {
            context_.messages->information(kPickedAlready);
        } else if (!workList_.isFull() && HoldRoom(*session, room.room, holder(), &RoomStatePictures::png)) {
            CheckInRoom picked;
            picked.room = room.room;
            picked.roomType = room.roomType;
            picked.hourly = hourly_->isChecked();
            picked.agreedPrice = AmountIn(agreedPrice_);
            picked.plannedStay = plannedStay_->value();
            workList_.add(picked, payment_->currentText());
            if (payment_->currentText() != StayValue::kSigned) {
                WritingFields writing(settingFields_);
                ShowAmount(prepayment_, workList_.proposal());
            }
            showPickedRooms();
            // The cursor goes on to the next room, or back to the one before at the end.
            const int at = cleanTiles_->currentRow();
            const int next = at + 1 < int(cleanRooms_.size()) ? at + 1 : at - 1;
            listCleanRooms(next >= 0 ? cleanRooms_[size_t(next)].room : QString());
            setHourly(false);
            reprice(false);
            showQuickEntry();
            reloadBoard();
            return;
        } else {
            if (workList_.isFull())
                context_.messages->information(kSevenRooms);
            const QString refusal = RoomRefusal(RoomStateNow(*session, room.room));
            if (!refusal.isEmpty())
                context_.messages->information(refusal);
        }
        listCleanRooms({});
        setHourly(false);
    });
}

void TForm5::moveOut()
{
    DbSession *session = server();
    const int row = pickedTiles_->currentRow();
    if (!session || row < 0 || row >= int(workList_.rooms().size()))
        return;
    ShowingErrors(*context_.messages, [&] {
        const QString room = workList_.rooms()[size_t(row)].room;
        ReleaseHolds(*session, holder(), {room}, &RoomStatePictures::png);
        workList_.take(row, payment_->currentText());
        if (payment_->currentText() != StayValue::kSigned) {
            WritingFields writing(settingFields_);
            ShowAmount(prepayment_, workList_.proposal());
        }
        showPickedRooms();
        listCleanRooms({});
        reprice(false);
        reloadBoard();
    });
}

void TForm5::paymentWayChanged(const QString &way)
{
    if (settingFields_)
        return;
    const bool isSigned = way == StayValue::kSigned;
    const bool bank = way == StayValue::kCreditCard || way == StayValue::kCheque;
    const bool member = way == StayValue::kMemberCard;
    if (way != StayValue::kCash && !isSigned && !bank && !member) {
        context_.messages->information(kChoosePayment);
        payment_->setCurrentText(StayValue::kCash);
        return;
    }
    signingUnit_->setVisible(isSigned);
    for (QWidget *w : std::initializer_list<QWidget *>{prepaymentLabel_, prepayment_, prepaymentUnit_})
        w->setVisible(!isSigned);
    bankLabel_->setVisible(bank);
    bank_->setVisible(bank);
    numberLabel_->setVisible(bank || member);
    number_->setVisible(bank || member);
    numberLabel_->setText(way == StayValue::kCheque ? kAccountLabel : kCardNumberLabel);
    if (bank || member)
        number_->clear();
    if (bank)
        bank_->setEditText(kBanks.front());
    {
        WritingFields writing(settingFields_);
        if (way == StayValue::kCash)
            ShowAmount(prepayment_, kCashPrepayment);
        else if (isSigned)
            ShowAmount(prepayment_, Amount());
    }
    if (!member)
        setRate(100);
}

void TForm5::signingUnitTextChanged(const QString &text)
{
    DbSession *session = server();
    if (settingFields_ || !session)
        return;
    ShowingErrors(*context_.messages, [&] {
        QString name = text;
        if (text.size() == 3) {
            if (const auto unit = FindSigningUnitByCode(*session, text)) {
                name = unit->name;
                WritingFields writing(settingFields_);
                signingUnit_->setEditText(name);
            }
        }
        const auto unit = FindSigningUnitByName(*session, name);
        if (!unit) {
            setRate(100);
            return;
        }
        {
            WritingFields writing(settingFields_);
            rate_->setValue(unit->discountRate);
        }
        if (const CleanRoom *room = currentCleanRoom())
            setAgreedPrice(DiscountedPrice(unit->discountRate, room->price));
    });
}

void TForm5::numberChanged(const QString &text)
{
    DbSession *session = server();
    if (settingFields_ || !session)
        return;
    ShowingErrors(*context_.messages, [&] {
        const auto member = FindMemberByCard(*session, text);
        if (!member)
            return;
        setRate(member->discount);
        name_->setText(member->name);
        idType_->setEditText(member->idType);
        idNumber_->setText(member->idNumber);
        sex_->setCurrentText(member->sex == QStringLiteral("男") ? QStringLiteral("男") : QStringLiteral("女"));
        address_->setText(member->address);
    });
}

void TForm5::idNumberChanged(const QString &text)
{
    if (settingFields_)
        return;
    if (const auto region = regions_->regionFor(idType_->currentText(), text))
        address_->setText(*region);
}

void TForm5::nameChanged(const QString &text)
{
    history_->hide();
    DbSession *session = server();
    if (settingFields_ || !session || text.isEmpty())
        return;
    ShowingErrors(*context_.messages, [&] {
        historyRows_ = FindGuestsByName(*session, text);
        if (historyRows_.empty())
            return;
        historyModel_->removeRows(0, historyModel_->rowCount());
        for (const GuestRecord &guest : historyRows_)
            historyModel_->appendRow({new QStandardItem(guest.name), new QStandardItem(guest.idNumber),
                                      new QStandardItem(guest.classMark)});
        historyView_->selectRow(0);
        const QPoint below = name_->mapTo(this, QPoint(0, name_->height()));
        history_->move(below);
        history_->raise();
        history_->show();
    });
}

void TForm5::chooseHistoryRow()
{
    const int row = historyView_->currentIndex().row();
    if (row < 0 || row >= int(historyRows_.size()))
        return;
    const GuestRecord guest = historyRows_[size_t(row)];
    idType_->setEditText(guest.idType);
    idNumber_->setText(guest.idNumber);
    sex_->setCurrentText(guest.sex == QStringLiteral("男") ? QStringLiteral("男") : QStringLiteral("女"));
    origin_->setEditText(guest.origin);
    address_->setText(guest.address);
    remark_->setText(guest.classMark + QStringLiteral("   ") + guest.habits);
    payment_->setFocus();
    history_->hide();
}

void TForm5::showQuickEntry()
{
    quickEntry_->clear();
    quickEntry_->show();
    quickEntry_->setFocus();
}

void TForm5::quickEntryChanged(const QString &text)
{
    const QString lower = text.toLower();
    if (lower != text) {
        quickEntry_->setText(lower);
        return;
    }
    if (text.size() < 4)
        return;
    for (size_t i = 0; i < cleanRooms_.size(); ++i) {
        if (cleanRooms_[i].code == text) {
            cleanTiles_->setCurrentRow(int(i));
            agreedPrice_->setFocus();
            break;
        }
    }
    quickEntry_->clear();
    setHourly(false);
}

CheckInInput TForm5::input() const
{
    CheckInInput in;
    in.name = name_->text();
    in.idType = idType_->currentText();
    in.idNumber = idNumber_->text();
    in.sex = sex_->currentText();
    in.origin = origin_->currentText();
    in.kind = kind_->currentText();
    in.address = address_->text();
    in.remark = remark_->text();
    in.paymentWay = payment_->currentText();
    in.signingUnit = signingUnit_->currentText();
    in.bank = bank_->currentText();
    in.number = number_->text();
    in.prepayment = AmountIn(prepayment_);
    in.rooms = workList_.rooms();
    return in;
}

void TForm5::confirm()
{
    DbSession *session = server();
    if (!session)
        return;
    const CheckInInput in = input();
    QString problem = CheckInInputProblem(in);
    if (problem.isEmpty() && !ShowingErrors(*context_.messages, [&] { problem = CheckInPayerProblem(*session, in); }))
        return;
    if (!problem.isEmpty()) {
        context_.messages->information(problem);
        reloadBoard();
        return;
    }
    confirm_->setEnabled(false);
    if (context_.messages->question(QStringLiteral("确定客人 ") + in.name + QStringLiteral(" 入住?       "))
        != MessageService::kYes) {
        confirm_->setEnabled(true);
        reloadBoard();
        return;
    }
    const StatusCaptions &captions = *context_.captions;
    const CashStamp stamp{captions.date(), captions.time(), captions.operatorCaption()};
    const CheckInResult result = ConfirmCheckIn(*session, in, holder(), stamp, &RoomStatePictures::png);
    if (!result.confirmed) {
        context_.messages->information(result.message);
        reloadBoard();
        if (result.message == CheckInMessage::kFailed) {
            closing_ = true;
            close();
        } else {
            confirm_->setEnabled(true);
        }
        return;
    }
    confirmed_ = true;
    reloadBoard();
    afterCommit(result);
    closing_ = true;
    close();
}

void TForm5::afterCommit(const CheckInResult &result)
{
    DbSession &session = *server();
    MessageService &messages = *context_.messages;
    // The check-in stands; what fails from here on is only reported.
    if (messages.question(kPrintQuestion) == MessageService::kYes) {
        ShowingErrors(messages, [&] {
            const StatusCaptions &captions = *context_.captions;
            const TemplatePrint pages = TemplateFillers::checkIn(
                session, result.order, {captions.operatorCaption(), captions.date(), captions.time()});
            TemplatePrinter printer(*context_.clock, pdfFolder_.isEmpty() ? TemplatePrinter::defaultPdfFolder() : pdfFolder_);
            TQRLabelForm templates;
            const QString failure = templates.print(pages, printer, QString::number(result.order));
            if (!failure.isEmpty())
                messages.information(failure);
        });
    }
    if (!context_.localSettings)
        return;
    ShowingErrors(messages, [&] {
        if (!cardMachine_) {
            ownCardMachine_ = std::make_unique<TRWMachine>();
            cardMachine_ = ownCardMachine_.get();
        }
        IssueGuestCard(*context_.localSettings, *cardMachine_, messages, OrderCardRooms(session, int(result.order)));
    });
}

void TForm5::reloadBoard()
{
    if (boardReload_)
        boardReload_();
}

void TForm5::closeEvent(QCloseEvent *event)
{
    if (!closing_ && context_.messages->question(kCloseQuestion) != MessageService::kYes) {
        event->ignore();
        return;
    }
    closing_ = false;
    setHourly(false);
    history_->hide();
    if (DbSession *session = server()) {
        ShowingErrors(*context_.messages, [&] {
            if (!confirmed_)
                UseUpCancelledOrderNumber(*session);
            ReleaseHolds(*session, holder(), {}, &RoomStatePictures::png);
        });
    }
    workList_ = CheckInWorkList();
    showPickedRooms();
    event->accept();
}
