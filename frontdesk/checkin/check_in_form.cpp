/*
 * Runs the check-in window, from typing the guest's data to printing the slip and issuing key
 * cards. Showing the form reads the counter row and resets the fields; field signals then look up
 * members, signing units, regions and earlier guests, and pass discount rates to the embedded room
 * picker. Confirming takes one snapshot of the fields, checks it, asks the clerk, writes the
 * check-in and closes the form. Three flags tie this together: settingFields_ silences the change
 * handlers while code fills fields, closing_ skips the question on closing, and confirmed_ tells
 * closeEvent whether the shown order number was given up.
 */
#include "frontdesk/checkin/check_in_form.h"

#include "frontdesk/checkin/guest_lists.h"
#include "frontdesk/checkin/room_picker.h"

#include "common/db/db_error.h"
#include "common/message_service.h"
#include "common/records/members.h"
#include "common/records/signing_units.h"
#include "common/ui/amount_box.h"
#include "common/ui/committing_step.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/striped_rows.h"
#include "common/ui/writing_fields.h"
#include "frontdesk/cards/card_encoder.h"
#include "frontdesk/cards/issue_guest_card.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_state_pictures.h"
#include "frontdesk/print/template_fillers.h"
#include "frontdesk/print/template_form.h"
#include "frontdesk/stay/region_lookup.h"
#include "frontdesk/stay/stay_values.h"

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
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kGuestPanelCaption = QStringLiteral("        入住客人基本资料             业务单编号:  ");
const QString kCardNumberLabel = QStringLiteral("卡号:  ");
const QString kAccountLabel = QStringLiteral("账号:  ");
const QString kDefaultOrigin = QStringLiteral("重庆");
// Put in when the clerk switches back to cash; a freshly shown form starts from the counter row's
// default deposit instead.
const Amount kCashPrepayment = Amount::fromInt(100);

const QStringList kIdTypes = {QStringLiteral("身份证"), QStringLiteral("驾驶证"), QStringLiteral("军官证"),
                              QStringLiteral("护照"), QStringLiteral("其他")};
// The desk's ways and an empty choice.
const QStringList kPaymentChoices = StayValue::kPaymentWays + QStringList{QString()};
// The first bank is the one paymentWayChanged puts in when a card or cheque is chosen.
const QStringList kBanks = {QStringLiteral("工商银行"), QStringLiteral("中国银行"), QStringLiteral("建设银行"),
                            QStringLiteral("农业银行"), QStringLiteral("招商银行"), QStringLiteral("发展银行")};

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

// The order matters: the picker and the guest panel must exist before wire and wireEnterChain,
// which connect to their widgets and install event filters on them.
TForm5::TForm5(FrontDeskContext &context, QWidget *parent)
    : QWidget(parent), context_(context), regions_(std::make_unique<RegionLookup>())
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(kCaption);

    picker_ = new RoomPicker(context_, QStringLiteral("      客人所开房间   "), this);
    // The hooks read payment_ and the other members when they are called, not here. payment_ is
    // created further down by buildGuestPanel, so no hook may run before that. The second hook
    // gives the refusal text for a full list and an empty text while there is space.
    picker_->setHooks({[this] { return holder(); },
                       [this] { return picker_->workList().isFull() ? kSevenRooms : QString(); },
                       [this] { return payment_->currentText(); },
                       [this] {
                           showProposal();
                           reloadBoard();
                       }});

    confirm_ = NamedButton(QStringLiteral("  确定登记   &Y  "), QStringLiteral("ConfirmButton"), this);
    auto *cancel = NamedButton(QStringLiteral("  取消返回   &C  "), QStringLiteral("CancelButton"), this);
    connect(confirm_, &QPushButton::clicked, this, &TForm5::confirm);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildGuestPanel());
    layout->addWidget(picker_, 1);
    layout->addLayout(RightAlignedButtons({confirm_, cancel}));
    // The popup is a child of the form but in no layout, so it floats over the other widgets where
    // nameChanged puts it.
    buildHistoryPopup();
    wire();
    wireEnterChain();
}

// Defined here, where RegionLookup is a complete type, because destroying regions_ has to delete
// one.
TForm5::~TForm5() = default;

// These are references to the picker's own texts, so the form and the picker cannot come to show
// different wording.
const QString &TForm5::kNegativeRate = RoomPicker::kNegativeRate;
const QString &TForm5::kPickedAlready = RoomPicker::kPickedAlready;
const QString &TForm5::kHeldElsewhere = RoomPicker::kHeldElsewhere;

const CheckInWorkList &TForm5::workList() const
{
    return picker_->workList();
}

void TForm5::moveIn()
{
    picker_->moveIn();
}

void TForm5::moveOut()
{
    picker_->moveOut();
}

void TForm5::showProposal()
{
    // A signing guest pays nothing in advance: paymentWayChanged has set the box to zero, and
    // rooms moved in or out must not fill it again.
    if (payment_->currentText() == StayValue::kSigned)
        return;
    WritingFields writing(settingFields_);
    ShowAmount(prepayment_, picker_->workList().proposal());
}

// Null without a connection, so callers test the result before they use it.
DbSession *TForm5::server()
{
    return ConnectedServer(context_);
}

// The name under which this form's rooms are held, built from the workstation and the object name
// set in the constructor. ConfirmCheckIn is given this same text and refuses rooms held under
// another, so the object name must not change while rooms are held.
QString TForm5::holder() const
{
    return RoomHolder(context_.workstation, objectName());
}

QWidget *TForm5::buildGuestPanel()
{
    guestPanel_ = new QGroupBox(kGuestPanelCaption, this);
    guestPanel_->setObjectName(QStringLiteral("GuestPanel"));
    name_ = NewEdit(QStringLiteral("NameEdit"), guestPanel_);
    idType_ = NewCombo(QStringLiteral("IdTypeCombo"), kIdTypes, true, guestPanel_);
    idNumber_ = NewEdit(QStringLiteral("IdNumberEdit"), guestPanel_);
    // Not editable, so setCurrentText can pick just these two entries and ignores other text. That
    // is why the code filling this field maps stored values to one of the two first.
    sex_ = NewCombo(QStringLiteral("SexCombo"), {QStringLiteral("男"), QStringLiteral("女")}, false, guestPanel_);
    origin_ = NewCombo(QStringLiteral("OriginCombo"), GuestLists::kOrigins, true, guestPanel_);
    kind_ = NewCombo(QStringLiteral("KindCombo"), GuestLists::kKinds, true, guestPanel_);
    address_ = NewEdit(QStringLiteral("AddressEdit"), guestPanel_);
    remark_ = NewEdit(QStringLiteral("RemarkEdit"), guestPanel_);
    payment_ = NewCombo(QStringLiteral("PaymentCombo"), kPaymentChoices, false, guestPanel_);
    prepaymentLabel_ = new QLabel(QStringLiteral("预收款："), guestPanel_);
    prepayment_ = NewAmountBox(QStringLiteral("PrepaymentBox"), guestPanel_);
    prepaymentUnit_ = new QLabel(QStringLiteral("元"), guestPanel_);
    signingUnit_ = NewCombo(QStringLiteral("SigningUnitCombo"), {}, true, guestPanel_);
    // The list is empty until showEvent fills it, so the width cannot come from its entries yet.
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

void TForm5::buildHistoryPopup()
{
    history_ = new QGroupBox(this);
    history_->setObjectName(QStringLiteral("GuestHistory"));
    // Without its own background the widgets underneath would show through the floating box.
    history_->setAutoFillBackground(true);
    // The three columns must match the items nameChanged appends for each guest.
    historyModel_ = new QStandardItemModel(0, 3, history_);
    historyModel_->setHorizontalHeaderLabels({QStringLiteral("姓名"), QStringLiteral("证件号码"), QStringLiteral("类别")});
    historyView_ = new QTableView(history_);
    historyView_->setObjectName(QStringLiteral("GuestHistoryGrid"));
    historyView_->setModel(historyModel_);
    SetUpRecordGrid(historyView_);
    DrawStripedRows(historyView_);
    FittedColumns::install(historyView_, 2);
    auto *choose = NamedButton(QStringLiteral("选 择"), QStringLiteral("ChooseGuestButton"), history_);
    auto *layout = new QVBoxLayout(history_);
    layout->addWidget(historyView_, 1);
    layout->addLayout(RightAlignedButtons({choose}));
    history_->resize(420, 170);
    history_->hide();
    connect(choose, &QPushButton::clicked, this, &TForm5::chooseHistoryRow);
    // The clicked index is dropped: chooseHistoryRow reads the view's current row, so the button
    // and the double click share one path.
    connect(historyView_, &QTableView::doubleClicked, this, &TForm5::chooseHistoryRow);
}

void TForm5::wire()
{
    connect(payment_, &QComboBox::currentTextChanged, this, &TForm5::paymentWayChanged);
    // Fires for typed text as well as for a chosen entry, so both reach the unit lookup.
    connect(signingUnit_, &QComboBox::editTextChanged, this, &TForm5::signingUnitTextChanged);
    connect(number_, &QLineEdit::textChanged, this, &TForm5::numberChanged);
    connect(idNumber_, &QLineEdit::textChanged, this, &TForm5::idNumberChanged);
    connect(name_, &QLineEdit::textChanged, this, &TForm5::nameChanged);
    // Entering these fields or the room lists closes the guest history.
    for (QWidget *w : std::initializer_list<QWidget *>{idType_, idNumber_, payment_, prepayment_, picker_->cleanView(),
                                                       picker_->pickedView()})
        w->installEventFilter(this);
}

// Some of these fields already got the filter in wire. Qt does not install the same filter twice
// on an object but moves it to the front, so each event still arrives once.
void TForm5::wireEnterChain()
{
    // An editable list takes its keys before its text field does.
    for (QWidget *w : std::initializer_list<QWidget *>{name_, idType_, idNumber_, sex_, origin_, kind_, payment_,
                                                       signingUnit_, bank_, number_, prepayment_})
        w->installEventFilter(this);
}

// Does two jobs: focus entering certain fields closes the guest history, and Enter moves the focus
// along the form. After the payment field the path depends on the way: cash goes straight to the
// clean rooms, signing passes through the unit, a member card through the number, and a credit
// card or cheque through the number and then the bank.
bool TForm5::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == idType_ || watched == idNumber_ || watched == payment_
            || watched == prepayment_ || watched == picker_->cleanView() || watched == picker_->pickedView())
            history_->hide();
        // The event is passed on, since the widget still has to take the focus itself.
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
            next = picker_->cleanView();
        else
            next = number_;
    } else if (watched == number_)
        next = way == StayValue::kMemberCard ? static_cast<QWidget *>(picker_->cleanView()) : bank_;
    else if (watched == signingUnit_ || watched == bank_)
        next = picker_->cleanView();
    else if (watched == prepayment_)
        next = picker_->moveInButton();
    // Widgets watched for their focus alone, such as the room lists, have no successor here and
    // keep Enter for themselves.
    if (!next)
        return false;
    next->setFocus();
    // Swallows the key, so the field does not act on Enter as well.
    return true;
}

void TForm5::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Goes through closeEvent, so Escape asks the same question as the cancel button.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm5::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Resetting then would wipe what the clerk has typed.
    if (event->spontaneous())
        return;
    // The same form object can be shown again, so flags left from the last check-in are cleared
    // here, and the button that confirm disabled is enabled below.
    confirmed_ = false;
    closing_ = false;
    DbSession *session = server();
    confirm_->setEnabled(true);
    name_->setFocus();
    history_->hide();
    if (!session)
        return;
    ShowingErrors(*context_.messages, [&] {
        // Kept as a member because afterCommit compares the number shown now with the one really
        // drawn.
        counter_ = ReadCheckInCounter(*session);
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
        // Set outside the guard on purpose to the effect that signingUnitTextChanged runs: the
        // prompt names no unit on file, so the rate goes back to 100.
        signingUnit_->setEditText(CheckInMessage::kSigningUnitPrompt);
        // The board's selection is an optional callback; without one the picker starts with an
        // empty room text.
        picker_->start(counter_.defaultDeposit, boardSelection_ ? boardSelection_() : QString());
    });
}

void TForm5::resetGuestFields()
{
    // With the handlers silenced, choosing cash below does not run paymentWayChanged, which would
    // replace the default deposit with 100. The price is that this method must itself set the
    // visibility that belongs to cash.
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
}

// Fits the form to the payment way: which fields show, which amount is proposed and which rate
// applies. Credit card, cheque and member card leave the prepayment box at the amount it holds.
void TForm5::paymentWayChanged(const QString &way)
{
    if (settingFields_)
        return;
    const bool isSigned = way == StayValue::kSigned;
    const bool bank = way == StayValue::kCreditCard || way == StayValue::kCheque;
    const bool member = way == StayValue::kMemberCard;
    if (way != StayValue::kCash && !isSigned && !bank && !member) {
        context_.messages->information(kChoosePayment);
        // This change calls the handler again with cash, and that inner call sets up the fields.
        // The outer call must therefore return without touching them.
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
    // One field serves card, account and member numbers, so a number typed for one way must not
    // carry over to the next.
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
    // Leaving a member card or a signing unit ends its discount. Under signing,
    // signingUnitTextChanged sets the rate again once a unit is named.
    if (!member)
        picker_->setRate(100);
}

// Turns the typed text into a unit's discount. It runs on each change, so a half-typed name that
// matches no unit puts the rate back to 100 until the name is complete.
void TForm5::signingUnitTextChanged(const QString &text)
{
    DbSession *session = server();
    if (settingFields_ || !session)
        return;
    ShowingErrors(*context_.messages, [&] {
        QString name = text;
        // Text of three characters is first tried as a unit code and, when found, replaced in the
        // field by the unit's name. If no code matches, the same text is still looked up as a
        // name.
        if (text.size() == 3) {
            if (const auto unit = FindSigningUnitByCode(*session, text)) {
                name = unit->name;
                // Without the guard, writing the name would call this handler again from inside
                // itself.
                WritingFields writing(settingFields_);
                signingUnit_->setEditText(name);
            }
        }
        const auto unit = FindSigningUnitByName(*session, name);
        if (!unit) {
            picker_->setRate(100);
            return;
        }
        picker_->applyUnitRate(unit->discountRate);
    });
}

// Runs on each change of the number. Until the text matches a member's card nothing is touched, so
// typing a number does not disturb the other fields.
void TForm5::numberChanged(const QString &text)
{
    DbSession *session = server();
    if (settingFields_ || !session)
        return;
    ShowingErrors(*context_.messages, [&] {
        const auto member = FindMemberByCard(*session, text);
        if (!member)
            return;
        picker_->setRate(member->discount);
        // These setters fire the change handlers, so their order counts. The type precedes the
        // number because idNumberChanged looks up the region by both, and the address comes last
        // so that the member's stored address replaces the region found from the number.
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
    // A region that is found overwrites the address field; when none is found the address stays as
    // typed.
    if (const auto region = regions_->regionFor(idType_->currentText(), text))
        address_->setText(*region);
}

void TForm5::nameChanged(const QString &text)
{
    // Hidden before any return, so matches for an earlier text do not stay on screen when the new
    // text is empty or finds nobody.
    history_->hide();
    DbSession *session = server();
    if (settingFields_ || !session || text.isEmpty())
        return;
    ShowingErrors(*context_.messages, [&] {
        // Kept in step with the model: row n of the grid is historyRows_[n], which
        // chooseHistoryRow relies on. Sorting or filtering the view would break that.
        historyRows_ = FindGuestsByName(*session, text);
        if (historyRows_.empty())
            return;
        // Removing the rows keeps the column headers, which clearing the whole model would drop.
        historyModel_->removeRows(0, historyModel_->rowCount());
        for (const GuestRecord &guest : historyRows_)
            historyModel_->appendRow({new QStandardItem(guest.name), new QStandardItem(guest.idNumber),
                                      new QStandardItem(guest.classMark)});
        // The first match is preselected, so the choose button works without a click in the grid.
        historyView_->selectRow(0);
        // The name field lies inside the guest panel while the popup is a child of the form, so
        // the point must be converted to the form's coordinates.
        const QPoint below = name_->mapTo(this, QPoint(0, name_->height()));
        history_->move(below);
        history_->raise();
        history_->show();
    });
}

void TForm5::chooseHistoryRow()
{
    const int row = historyView_->currentIndex().row();
    // The row is -1 when the grid has no current row.
    if (row < 0 || row >= int(historyRows_.size()))
        return;
    const GuestRecord guest = historyRows_[size_t(row)];
    // Type before number and address after both, for the same reason as in numberChanged: the
    // stored address must win over the region lookup that setting the number triggers.
    idType_->setEditText(guest.idType);
    idNumber_->setText(guest.idNumber);
    sex_->setCurrentText(guest.sex == QStringLiteral("男") ? QStringLiteral("男") : QStringLiteral("女"));
    origin_->setEditText(guest.origin);
    address_->setText(guest.address);
    // Replaces the remark with the guest's class mark and habits, so a remark typed earlier is
    // lost.
    remark_->setText(guest.classMark + QStringLiteral("   ") + guest.habits);
    payment_->setFocus();
    history_->hide();
}

// Copies hidden fields too: a cash check-in still carries whatever the bank, number and unit
// fields hold. Readers must go by paymentWay to know which of them count.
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
    in.rooms = picker_->workList().rooms();
    return in;
}

void TForm5::confirm()
{
    DbSession *session = server();
    if (!session)
        return;
    // The checks, the question and the write all use this one copy, so what the clerk agreed to is
    // what is stored.
    const CheckInInput in = input();
    QString problem = CheckInInputProblem(in);
    // The payer is looked up once the form's own checks pass. If the lookup itself fails,
    // ShowingErrors has reported it and there is no verdict to show, so the method returns.
    if (problem.isEmpty() && !ShowingErrors(*context_.messages, [&] { problem = CheckInPayerProblem(*session, in); }))
        return;
    if (!problem.isEmpty()) {
        context_.messages->information(problem);
        reloadBoard();
        return;
    }
    // Disabled before the question opens, so the check-in cannot be started a second time while it
    // is pending. Each path that keeps the form open enables it again.
    confirm_->setEnabled(false);
    if (context_.messages->question(QStringLiteral("确定客人 ") + in.name + QStringLiteral(" 入住?       "))
        != MessageService::kYes) {
        confirm_->setEnabled(true);
        reloadBoard();
        return;
    }
    // Taken after the answer, so time spent on the question does not age it.
    const CashStamp stamp = context_.captions->stamp();
    CheckInResult result;
    if (CommittingStep(*context_.messages, CheckInMessage::kFailed, [&] {
            result = ConfirmCheckIn(*session, in, holder(), stamp, &RoomStatePictures::png);
        }) != CommitEnd::Done) {
        // As after a failure: the board shows what the server holds now.
        reloadBoard();
        // Closes without the usual question. confirmed_ stays false, so closeEvent takes the path
        // of a form without a check-in.
        closing_ = true;
        close();
        return;
    }
    if (!result.confirmed) {
        context_.messages->information(result.message);
        // The guest's data stays; the clerk picks other rooms for those lost.
        if (!result.lostRooms.isEmpty())
            picker_->dropLostRooms(result.lostRooms);
        reloadBoard();
        // The general failure is told from a correctable refusal by its text, so ConfirmCheckIn
        // must report it with this same constant. It closes the form, while after other refusals
        // the clerk can correct the input and try again.
        if (result.message == CheckInMessage::kFailed) {
            closing_ = true;
            close();
        } else {
            confirm_->setEnabled(true);
        }
        return;
    }
    // Set before the form closes, or closeEvent would use up a further order number for a check-in
    // that has its own.
    confirmed_ = true;
    // Done before the questions in afterCommit, so the board does not wait for the clerk's
    // answers.
    reloadBoard();
    afterCommit(result);
    closing_ = true;
    close();
}

// When 1203 was shown but 1205 was stored, the text gives 1205 and adds that 1203 was already
// taken. With equal numbers the addition is empty.
QString TForm5::printQuestion(qint64 stored, qint64 shown)
{
    const QString taken =
        stored == shown ? QString() : QStringLiteral("(原显示的 %1 已被占用)").arg(shown);
    return QStringLiteral("入住登记成功,业务单编号为 %1%2,是否打印客人入住单?").arg(stored).arg(taken);
}

// Printing and card issue have separate error handling, so a failed printout does not keep the
// guest from getting a card.
void TForm5::afterCommit(const CheckInResult &result)
{
    DbSession &session = *server();
    MessageService &messages = *context_.messages;
    const qint64 shown = counter_.nextOrder;
    guestPanel_->setTitle(kGuestPanelCaption + QString::number(result.order));
    // The check-in stands; what fails from here on is only reported.
    if (messages.question(printQuestion(result.order, shown)) == MessageService::kYes) {
        ShowingErrors(messages, [&] {
            const StatusCaptions &captions = *context_.captions;
            const TemplatePrint pages = TemplateFillers::checkIn(
                session, result.order, {captions.operatorCaption(), captions.date(), captions.time()});
            PrintTemplatePages(pages, *context_.clock, pdfFolder_, QString::number(result.order), messages);
        });
    }
    // Without local settings there is nothing to configure the card step with, so it is skipped.
    if (!context_.localSettings)
        return;
    ShowingErrors(messages, [&] {
        IssueGuestCard(*context_.localSettings, cardMachine_.get(), messages, OrderCardRooms(session, int(result.order)));
    });
}

void TForm5::reloadBoard()
{
    if (boardReload_)
        boardReload_();
}

void TForm5::closeEvent(QCloseEvent *event)
{
    // A clerk who answers anything but yes keeps the form open with all its data. Closes that
    // confirm starts have set closing_ and are not asked about.
    if (!closing_ && context_.messages->question(kCloseQuestion) != MessageService::kYes) {
        event->ignore();
        return;
    }
    // Cleared for the next showing, so that a later close asks again.
    closing_ = false;
    picker_->setDaily();
    history_->hide();
    if (DbSession *session = server()) {
        ShowingErrors(*context_.messages, [&] {
            // The counter's own setting decides inside the call whether the number is really used
            // up.
            if (!confirmed_)
                UseUpCancelledOrderNumber(*session);
        });
    }
    // Outside the connection test and after the guarded step, so the picker is finished without a
    // server too, and also when using up the number failed.
    picker_->finish();
    event->accept();
}
