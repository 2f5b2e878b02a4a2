/*
 * Shows the members in a grid, with one panel to add and delete them and another to search and
 * print. The buttons lead to the functions of member_cards, which give back either a message to
 * show or rows for the model. inForce_ keeps the last search that was accepted, and reload()
 * repeats that one after an addition or a deletion, whatever has been typed in the search panel
 * since. The card type window opens as a child form, and its closing refills both type lists
 * unless ending_ is set.
 */
#include "admin/members/member_window.h"

#include "admin/members/card_type_window.h"
#include "common/clock.h"
#include "common/message_service.h"
#include "common/program_context.h"
#include "common/ui/amount_box.h"
#include "common/ui/child_forms.h"
#include "common/ui/column_colours.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/form_buttons.h"
#include "common/ui/query_pickers.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "common/ui/window_placement.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QStringList kGridColumns = {QStringLiteral("会员卡号"), QStringLiteral("会员卡类型"), QStringLiteral("姓名"),
                                  QStringLiteral("性别"),     QStringLiteral("折扣"),       QStringLiteral("电话"),
                                  QStringLiteral("工作单位"), QStringLiteral("地址"),       QStringLiteral("证件类型"),
                                  QStringLiteral("证件号码"), QStringLiteral("办卡时间"),   QStringLiteral("备注")};
const QString kCardColumn = QStringLiteral("会员卡号");
// The place of 姓名 in kGridColumns, counted from 0; it has to change along with the order of the
// columns.
constexpr int kNameColumn = 2;
const QColor kNameColour(0x00, 0x80, 0x00);

const QString kMale = QStringLiteral("男");
const QString kFemale = QStringLiteral("女");
const QString kIdCard = QStringLiteral("身份证");

// A caption as written; its trailing blanks, which only spaced it from its
// box, take no room.
class Caption : public QLabel {
public:
    Caption(const QString &text, QWidget *parent) : QLabel(text, parent) {}

    // Both hints are narrowed: a layout does not go below the minimum hint, so a wide one there
    // would bring the blanks' room back.
    QSize sizeHint() const override { return withVisibleWidth(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return withVisibleWidth(QLabel::minimumSizeHint()); }

private:
    // Measures the text up to its last visible character and adds an average character as a gap,
    // so “会员卡号:” with its blanks takes the width of five characters plus the gap. A text of blanks
    // alone ends at 0 and keeps just the gap and the margins. The height stays as QLabel gave it.
    QSize withVisibleWidth(QSize size) const
    {
        const QString shown = text();
        qsizetype end = shown.size();
        while (end > 0 && shown.at(end - 1).isSpace())
            --end;
        const QMargins margins = contentsMargins();
        size.setWidth(fontMetrics().horizontalAdvance(shown.left(end)) + fontMetrics().averageCharWidth()
                      + margins.left() + margins.right());
        return size;
    }
};

QFrame *newPanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

} // namespace

// The context is kept by reference and must outlive the window. The flags ask for no maximise
// button, in keeping with the fixed size set below.
MemberWindow::MemberWindow(ProgramContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      context_(context)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitle);

    members_ = new RecordRowsModel(kGridColumns, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    // The grid looks at the members through this colouring model, yet the rest of the class uses
    // the grid's row numbers directly on members_. That holds only while the model in between
    // neither sorts nor filters rows.
    grid_->setModel(new ColumnColours(members_, {{kNameColumn, kNameColour}}, this));
    SetUpRecordGrid(grid_);
    // The index of the last column, 备注: twelve names give 11.
    FittedColumns::install(grid_, int(kGridColumns.size()) - 1);
    grid_->setMinimumSize(960, 300);

    auto *close = NamedButton(QStringLiteral("        关  闭    &C"), QStringLiteral("CloseButton"), this);
    auto *cardTypes = NamedButton(QStringLiteral("会员卡类型设置  &S"), QStringLiteral("CardTypesButton"), this);

    auto *panels = new QHBoxLayout;
    // The two panel functions create the input widgets and store them in the members, so nothing
    // may use card_, type_ or searchBy_ before these calls.
    panels->addWidget(newAddPanel(), 1);
    panels->addWidget(newSearchPanel());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(panels);
    layout->addLayout(RightAlignedButtons({cardTypes, close}));
    // A fixed window, as large as its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    PlaceOnFirstOpening(this);

    // Built once and reused: its own showEvent reads the types again at each opening. No parent is
    // passed, so the unique_ptr is its owner.
    cardTypes_ = std::make_unique<CardTypeWindow>(context_);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(cardTypes, &QPushButton::clicked, this, &MemberWindow::openCardTypes);
}

// Covers a window destroyed without being closed first. The body runs while the members still
// exist, which the closing forms' callback needs.
MemberWindow::~MemberWindow()
{
    closeCardTypes();
}

QWidget *MemberWindow::newAddPanel()
{
    QFrame *panel = newPanel(this);
    // Each pair holds the address of a member pointer, so the loop can store the new edit in
    // card_, name_ and the others.
    for (const auto &[edit, name] : {std::pair{&card_, "CardNumberEdit"}, {&name_, "NameEdit"}, {&phone_, "PhoneEdit"},
                                     {&address_, "AddressEdit"}, {&idNumber_, "IdNumberEdit"},
                                     {&employer_, "EmployerEdit"}, {&remark_, "RemarkEdit"}}) {
        *edit = new QLineEdit(panel);
        (*edit)->setObjectName(QString::fromLatin1(name));
    }
    type_ = new QComboBox(panel);
    type_->setObjectName(QStringLiteral("CardTypeBox"));
    discount_ = NewAmountBox(QStringLiteral("DiscountBox"), panel);
    male_ = new QRadioButton(QStringLiteral("男  "), panel);
    male_->setObjectName(QStringLiteral("MaleRadio"));
    female_ = new QRadioButton(QStringLiteral("女  "), panel);
    female_->setObjectName(QStringLiteral("FemaleRadio"));
    idType_ = new QComboBox(panel);
    idType_->setObjectName(QStringLiteral("IdTypeBox"));
    // kIdCard has to stay among these entries, because resetAddPanel selects it by its text.
    idType_->addItems({kIdCard, QStringLiteral("驾驶证"), QStringLiteral("工作证"), QString()});

    auto *sex = new QHBoxLayout;
    sex->setContentsMargins(0, 0, 0, 0);
    sex->addWidget(male_);
    sex->addWidget(female_);
    sex->addStretch(1);
    // setLayout moves the two radio buttons into this widget, where as siblings they exclude each
    // other without a button group. The widget also gives the field list below a single item to
    // place.
    auto *sexBox = new QWidget(panel);
    sexBox->setLayout(sex);
    // The percent sign stands after the box, as the caption spaces it.
    auto *percent = new QHBoxLayout;
    percent->setContentsMargins(0, 0, 0, 0);
    percent->addWidget(discount_);
    percent->addWidget(new QLabel(QStringLiteral("%"), panel));
    auto *discountBox = new QWidget(panel);
    discountBox->setLayout(percent);

    // Three columns of captioned fields, in the order they are typed.
    const QList<QPair<QString, QWidget *>> fields = {
        {QStringLiteral("会员卡号:                  "), card_},
        {QStringLiteral("会员卡类型:                  "), type_},
        {QStringLiteral("会员卡折扣:"), discountBox},
        {QStringLiteral("姓名:                  "), name_},
        {QStringLiteral("姓别:                  "), sexBox},
        {QStringLiteral("电话:                  "), phone_},
        {QStringLiteral("地址:                  "), address_},
        {QStringLiteral("证件类型:                  "), idType_},
        {QStringLiteral("证件号码:                  "), idNumber_},
        {QStringLiteral("工作单位:                  "), employer_},
        {QStringLiteral("备注:                  "), remark_},
    };
    constexpr int kRows = 4;
    auto *grid = new QGridLayout;
    // The fields fill one column from top to bottom before the next begins, each taking two grid
    // columns, caption and box. Field 5, the phone, goes to row 5 % 4 = 1 and grid columns 2 and
    // 3; the eleven fields leave the last place of the third column free.
    for (int i = 0; i < fields.size(); ++i) {
        auto *caption = new Caption(fields[i].first, panel);
        caption->setBuddy(fields[i].second);
        grid->addWidget(caption, i % kRows, 2 * (i / kRows));
        grid->addWidget(fields[i].second, i % kRows, 2 * (i / kRows) + 1);
    }
    // setTabOrder links two widgets at a time, so each step starts from the widget linked last.
    // The list names the boxes themselves, since `fields` holds only the wrappers around the
    // discount and the two radio buttons. A new field has to be added to both lists.
    QWidget *previous = card_;
    for (QWidget *next : {static_cast<QWidget *>(type_), static_cast<QWidget *>(discount_),
                          static_cast<QWidget *>(name_), static_cast<QWidget *>(male_),
                          static_cast<QWidget *>(female_), static_cast<QWidget *>(phone_),
                          static_cast<QWidget *>(address_), static_cast<QWidget *>(idType_),
                          static_cast<QWidget *>(idNumber_), static_cast<QWidget *>(employer_),
                          static_cast<QWidget *>(remark_)}) {
        setTabOrder(previous, next);
        previous = next;
    }

    auto *add = NamedButton(QStringLiteral("    增加会员 &A"), QStringLiteral("AddButton"), panel);
    auto *remove = NamedButton(QStringLiteral("    删除会员 &D"), QStringLiteral("DeleteButton"), panel);
    auto *layout = new QVBoxLayout(panel);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(RightAlignedButtons({add, remove}));

    // Needs the fields above to exist. The type box has no entries yet, so its index becomes -1
    // until fillTypeLists fills it.
    resetAddPanel();
    connect(add, &QPushButton::clicked, this, &MemberWindow::addMember);
    connect(remove, &QPushButton::clicked, this, &MemberWindow::deleteCurrentMember);
    return panel;
}

QWidget *MemberWindow::newSearchPanel()
{
    QFrame *panel = newPanel(this);
    searchBy_ = new QButtonGroup(panel);
    const auto radio = [&](const QString &caption, const QString &name, MemberSearchBy by) {
        auto *button = new QRadioButton(caption, panel);
        button->setObjectName(name);
        // The enum value serves as the button's ID, and typedSearch turns it back into a
        // MemberSearchBy. No button stands for All, so a search from this panel always sets a
        // condition.
        searchBy_->addButton(button, int(by));
        return button;
    };
    QRadioButton *byType = radio(QStringLiteral("按卡类型：      "), QStringLiteral("ByTypeRadio"), MemberSearchBy::CardType);
    QRadioButton *byName = radio(QStringLiteral("按姓名：      "), QStringLiteral("ByNameRadio"), MemberSearchBy::Name);
    QRadioButton *byCard = radio(QStringLiteral("按卡号：      "), QStringLiteral("ByCardRadio"), MemberSearchBy::CardNumber);
    QRadioButton *byDate = radio(QStringLiteral("按办卡时间：      "), QStringLiteral("ByDateRadio"), MemberSearchBy::IssueDate);
    // A group with nothing checked reports the ID -1, which is no MemberSearchBy. The group is
    // exclusive, so once one button is checked, a click can only move the choice.
    byType->setChecked(true);

    searchType_ = new QComboBox(panel);
    searchType_->setObjectName(QStringLiteral("SearchTypeBox"));
    searchName_ = new QLineEdit(panel);
    searchName_->setObjectName(QStringLiteral("SearchNameEdit"));
    searchCard_ = new QLineEdit(panel);
    searchCard_->setObjectName(QStringLiteral("SearchCardEdit"));
    from_ = NewDayPicker(QStringLiteral("FromPicker"), panel);
    to_ = NewDayPicker(QStringLiteral("ToPicker"), panel);
    auto *dates = new QHBoxLayout;
    dates->addWidget(from_);
    dates->addWidget(new Caption(QStringLiteral("至                          "), panel));
    dates->addWidget(to_);

    auto *grid = new QGridLayout;
    grid->addWidget(byType, 0, 0);
    grid->addWidget(searchType_, 0, 1);
    grid->addWidget(byName, 1, 0);
    grid->addWidget(searchName_, 1, 1);
    grid->addWidget(byCard, 2, 0);
    grid->addWidget(searchCard_, 2, 1);
    grid->addWidget(byDate, 3, 0);
    grid->addLayout(dates, 3, 1);

    auto *find = NamedButton(QStringLiteral("      查  询   "), QStringLiteral("SearchButton"), panel);
    auto *print = NamedButton(QStringLiteral("  打印列表"), QStringLiteral("PrintButton"), panel);
    auto *layout = new QVBoxLayout(panel);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(RightAlignedButtons({find, print}));

    connect(find, &QPushButton::clicked, this, &MemberWindow::search);
    connect(print, &QPushButton::clicked, this, &MemberWindow::printList);
    return panel;
}

void MemberWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what was typed.
    if (event->spontaneous())
        return;
    // Both pickers go back to today at each opening, but inForce_ is left alone, so the reload
    // below repeats the search in force and does not use these days.
    const QDate today = context_.clock->now().date();
    from_->setDate(today);
    to_->setDate(today);
    fillTypeLists();
    reload();
    card_->setFocus(Qt::OtherFocusReason);
}

// The destructor calls closeCardTypes again later; that sets the same flag and closes whatever is
// still open.
void MemberWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    closeCardTypes();
}

// The flag has to be set before the loop, because closing the card type window runs the callback
// from openCardTypes, which would otherwise read the types once more.
void MemberWindow::closeCardTypes()
{
    // The program ends: nothing to offer the types to any more.
    ending_ = true;
    for (QWidget *form : OpenChildForms(*this))
        form->close();
}

void MemberWindow::fillTypeLists()
{
    DbSession *server = ConnectedServer(context_);
    if (!server)
        return;
    ShowingErrors(*context_.messages, [&] {
        // Read before either box is cleared, so a query that fails leaves the old entries in
        // place.
        const QStringList types = MemberCardTypes(*server);
        for (QComboBox *box : {type_, searchType_}) {
            // Each box keeps its own choice, remembered by text because clear() drops it and
            // positions may shift.
            const QString chosen = box->currentText();
            box->clear();
            box->addItems(types);
            // indexOf gives -1 for a type that is gone, and max turns that into the first entry:
            // with B chosen and only A and C left, A becomes current. An empty list keeps -1, no
            // choice.
            box->setCurrentIndex(types.isEmpty() ? -1 : std::max(0, int(types.indexOf(chosen))));
        }
    });
}

// Makes the member with currentCard current, or the first row when the card is empty or not
// listed. The latter happens to a member just added who does not match the search in force.
void MemberWindow::reload(const QString &currentCard)
{
    DbSession *server = ConnectedServer(context_);
    if (!server)
        return;
    ShowingErrors(*context_.messages, [&] {
        FoundMembers found = FindMembers(*server, inForce_);
        // A refused search brings no rows; the grid then keeps those it has.
        if (!found.rows)
            return;
        members_->setRows(std::move(*found.rows));
        const int row = currentCard.isEmpty() ? -1 : members_->firstRowWhere(kCardColumn, currentCard);
        if (row >= 0)
            grid_->selectRow(row);
        else if (members_->rowCount() > 0)
            grid_->selectRow(0);
    });
}

void MemberWindow::resetAddPanel()
{
    for (QLineEdit *edit : {card_, name_, phone_, address_, idNumber_, employer_, remark_})
        edit->clear();
    // With no types the box has no current text, and AddMember refuses the empty type.
    type_->setCurrentIndex(type_->count() > 0 ? 0 : -1);
    discount_->setValue(0);
    male_->setChecked(true);
    idType_->setCurrentText(kIdCard);
}

void MemberWindow::addMember()
{
    DbSession *server = ConnectedServer(context_);
    if (!server)
        return;
    // The texts go over as typed, since AddMember trims and checks them. The discount is passed
    // separately as an Amount read from its box.
    MemberRecord typed;
    typed.cardNumber = card_->text();
    typed.cardType = type_->currentText();
    typed.name = name_->text();
    // resetAddPanel checks one of the two buttons and they exclude each other, so an unchecked
    // male_ means female_ is checked.
    typed.sex = male_->isChecked() ? kMale : kFemale;
    typed.phone = phone_->text();
    typed.address = address_->text();
    typed.idType = idType_->currentText();
    typed.idNumber = idNumber_->text();
    typed.employer = employer_->text();
    typed.remark = remark_->text();
    typed.issuedAt = context_.clock->now();
    ShowingErrors(*context_.messages, [&] {
        // A refusal leaves the panel as it is, so the entry can be corrected and sent again.
        if (const std::optional<QString> refused = AddMember(*server, typed, AmountIn(discount_))) {
            context_.messages->information(*refused);
            return;
        }
        resetAddPanel();
        // `typed` still has the card number although the panel is already cleared. It is trimmed
        // because AddMember stored it that way, and the row is looked up by the stored text.
        reload(typed.cardNumber.trimmed());
        card_->setFocus(Qt::OtherFocusReason);
    });
}

void MemberWindow::deleteCurrentMember()
{
    const int row = grid_->currentIndex().row();
    // An empty grid has no current cell and gives row -1, so there is nothing to delete.
    if (row < 0 || row >= members_->rowCount())
        return;
    DbSession *server = ConnectedServer(context_);
    if (!server)
        return;
    ShowingErrors(*context_.messages, [&] {
        DeleteMember(*server, members_->rowId(row));
        // The row after the deleted one becomes current, as in the grid.
        const int next = row + 1 < members_->rowCount() ? row + 1 : row - 1;
        // The model holds the rows from before the deletion until reload() replaces them, so the
        // neighbour's card number can still be read. Of three rows, deleting row 2 makes row 1
        // current; deleting a sole row gives -1 and an empty card number.
        reload(next >= 0 ? members_->text(next, kCardColumn) : QString());
    });
}

// Takes the text only from the field whose radio button is checked, so leftovers in the other
// fields have no effect. The two days are filled in each time, but FindMembers reads them only for
// IssueDate.
MemberSearch MemberWindow::typedSearch() const
{
    MemberSearch typed;
    typed.by = MemberSearchBy(searchBy_->checkedId());
    switch (typed.by) {
    case MemberSearchBy::CardType:
        typed.text = searchType_->currentText();
        break;
    case MemberSearchBy::Name:
        typed.text = searchName_->text();
        break;
    case MemberSearchBy::CardNumber:
        typed.text = searchCard_->text();
        break;
    default:
        break;
    }
    typed.from = from_->date();
    typed.to = to_->date();
    return typed;
}

void MemberWindow::search()
{
    DbSession *server = ConnectedServer(context_);
    if (!server)
        return;
    const MemberSearch typed = typedSearch();
    ShowingErrors(*context_.messages, [&] {
        FoundMembers found = FindMembers(*server, typed);
        // A refused search returns before inForce_ and the rows change, so the grid and later
        // reloads stay with the previous search.
        if (found.refused) {
            context_.messages->information(*found.refused);
            return;
        }
        inForce_ = typed;
        // The rows can be taken without a check, because FindMembers sets them in every case where
        // it gives no message.
        members_->setRows(std::move(*found.rows));
        if (members_->rowCount() > 0)
            grid_->selectRow(0);
    });
}

// Builds the print from the grid itself, so it follows the list on show and not a new query. The
// names with a percent sign are left in the texts for GridPrint to fill in.
GridPrint MemberWindow::gridPrint() const
{
    GridPrint::Options options;
    options.title = kTitle;
    options.headerRight = QStringLiteral("第 %PageNo/%PageCount 页");
    options.footLeft = QStringLiteral("打印日期: %Date %Time");
    options.footRight = QStringLiteral("共有 %RecordCount 条记录");
    options.bodyFace = ChineseFace::Serif;
    options.bodyPixelSize = 12;
    GridPrint print = GridPrint::fromView(grid_, options);
    // Uses the context's clock, the one that also dates new members.
    print.setPrintTime(context_.clock->now());
    return print;
}

void MemberWindow::printList()
{
    // The path is taken from the current directory at the moment of printing, so it depends on
    // where the program runs.
    gridPrint().preview(this, QDir::current().filePath(QStringLiteral("print")), *context_.messages);
}

// Lends the form's plain pointer; cardTypes_ stays the owner, and the same window is shown again
// next time.
void MemberWindow::openCardTypes()
{
    // Types added there are offered here as soon as it closes.
    OpenChildForm(*this, cardTypes_.get(), [this] {
        // The callback also runs when closeCardTypes closes the form, and the flag then keeps it
        // from querying for a window on its way out.
        if (!ending_)
            fillTypeLists();
    });
}
