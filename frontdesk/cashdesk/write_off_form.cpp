/*
 * One form class serves three kinds of open amount, with captions, columns and summed columns
 * drawn from a table entry chosen by kind. The radio buttons, unit box, date queries and number
 * search all hand their rows to showBills, which refills the grid and selects the first row. On
 * the signed-bill form that selection also proposes the amount to settle. writeOff books the
 * selected bill inside a committing step, then relists or closes the window. Showing the form
 * resets its inputs and loads the list, while filling_ keeps radio buttons set by code from
 * starting a query of their own; closing drops the rows.
 */
#include "frontdesk/cashdesk/write_off_form.h"

#include "common/clock.h"
#include "common/db/date_range_marks.h"
#include "common/db/db_error.h"
#include "common/message_service.h"
#include "common/records/signing_units.h"
#include "common/ui/amount_box.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "common/ui/query_pickers.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_query_form.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/front_desk_context.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// Heads the first column of every kind and is also the field locate() filters on, so the two
// cannot drift apart.
const QString kOrder = QStringLiteral("业务单编号");

// The columns of the bad-debt and on-account lists, K being the kind.
WriteOffFormKind openAmountKind(WriteOffKind kind, const QString &k)
{
    WriteOffFormKind d{kind, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    // Cells are found by position as well as by name: locate() reads the number from column 0, and
    // sumColumns counts from 0 in this order. Moving a column means adjusting both.
    d.columns = {kOrder, QStringLiteral("客人姓名"), QStringLiteral("地址"), QStringLiteral("应收金额"),
                 QStringLiteral("实收金额"), QStringLiteral("结算日期"), QStringLiteral("结算时间"),
                 QStringLiteral("结算操作员"), k + QStringLiteral("金额"), k + QStringLiteral("核销"),
                 k + QStringLiteral("核销日期"), k + QStringLiteral("核销时间"), k + QStringLiteral("核销操作员"),
                 k + QStringLiteral("核销备注")};
    // Only the first three columns get an entry; the empty one leaves the bill number under its
    // own name.
    d.titles = {{}, QStringLiteral("客户资料|客人姓名"), QStringLiteral("客户资料|地址")};
    // 3 is 应收金额, 4 is 实收金额 and 8 is the kind's own amount, e.g. 呆账金额.
    d.sumColumns = {3, 4, 8};
    d.remarkLabel = k + QStringLiteral("核销备注    ");
    return d;
}

WriteOffFormKind badDebt()
{
    WriteOffFormKind d = openAmountKind(WriteOffKind::BadDebt, QStringLiteral("呆账"));
    d.objectName = QStringLiteral("Form16");
    d.caption = QStringLiteral("呆账查询核销");
    d.panelCaption = QStringLiteral("呆账客户列表");
    d.radios = {QStringLiteral("显示所有呆账客户     "), QStringLiteral("显示未核销呆账客户     "),
                QStringLiteral("显示已核销呆账客户      ")};
    d.printTitle = QStringLiteral("呆 账 核 销 情 况 表");
    d.notFound = QStringLiteral("在呆账客户中无此业务单号！");
    return d;
}

WriteOffFormKind onAccount()
{
    WriteOffFormKind d = openAmountKind(WriteOffKind::OnAccount, QStringLiteral("挂账"));
    d.objectName = QStringLiteral("Form17");
    d.caption = QStringLiteral("挂账查询核销");
    d.panelCaption = QStringLiteral("挂账客户列表");
    d.radios = {QStringLiteral("显示所有挂账客户   "), QStringLiteral("显示未核销挂账客户   "),
                QStringLiteral("显示已核销挂账客户   ")};
    d.printTitle = QStringLiteral("挂 账 核 销 情 况 表");
    d.notFound = QStringLiteral("在挂账客户中无此业务单号！");
    return d;
}

WriteOffFormKind signedBill()
{
    // Built separately from the other two kinds: the third column holds the signing unit instead
    // of an address, and there is no amount column of the kind's own, so the write-off mark sits
    // at 8 rather than 9.
    WriteOffFormKind d{WriteOffKind::SignedBill, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    d.objectName = QStringLiteral("Form18");
    d.caption = QStringLiteral("签单客户核销");
    d.panelCaption = QStringLiteral("签单客户列表");
    d.radios = {QStringLiteral("显示所有签单客户"), QStringLiteral("显示未核销签单客户"),
                QStringLiteral("显示已核销签单客户")};
    d.remarkLabel = QStringLiteral("签单核销备注    ");
    d.printTitle = QStringLiteral("签 单 核 销 情 况 表");
    d.notFound = QStringLiteral("在签单客户中无此业务单号！");
    d.columns = {kOrder, QStringLiteral("客人姓名"), QStringLiteral("签单单位"), QStringLiteral("应收金额"),
                 QStringLiteral("实收金额"), QStringLiteral("结算日期"), QStringLiteral("结算时间"),
                 QStringLiteral("结算操作员"), QStringLiteral("签单核销"), QStringLiteral("签单核销日期"),
                 QStringLiteral("签单核销时间"), QStringLiteral("签单核销操作员"), QStringLiteral("签单核销备注")};
    d.titles = {{}, QStringLiteral("客户资料|客人姓名"), QStringLiteral("客户资料|签单单位")};
    // Column 8 is the mark 签单核销 here, not an amount, so only 3 and 4 are summed.
    d.sumColumns = {3, 4};
    return d;
}

} // namespace

// The table is built on the first call and lives until the program ends, which is why a form can
// keep a plain reference to its entry.
const WriteOffFormKind &WriteOffFormKind::of(WriteOffKind kind)
{
    // Indexed by the enum's number, so the entries must stand in the order of WriteOffKind's
    // values.
    static const WriteOffFormKind kinds[] = {badDebt(), onAccount(), signedBill()};
    return kinds[int(kind)];
}

// Builds the widgets and wires them but queries nothing; the first list is loaded by showEvent.
// kind_ has to be initialised first, as the panel caption and the model's columns are read from
// it. The print folder is fixed here from the current directory, so a later change of directory
// does not move it.
WriteOffForm::WriteOffForm(WriteOffKind kind, DbSession &session, FrontDeskContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window),
      kind_(WriteOffFormKind::of(kind)),
      session_(session),
      context_(context),
      panel_(new QGroupBox(kind_.panelCaption, this)),
      grid_(new RecordGridView(panel_)),
      rows_(new RecordRowsModel(kind_.columns, this)),
      locate_(new QSpinBox(this)),
      remark_(new QLineEdit(this)),
      pdfFolder_(QDir::current().filePath(QStringLiteral("print")))
{
    setObjectName(kind_.objectName);
    setWindowTitle(kind_.caption);
    const bool signedBills = kind == WriteOffKind::SignedBill;

    panel_->setObjectName(QStringLiteral("ListPanel"));
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    rows_->setTitles(kind_.titles);
    grid_->setModel(rows_);
    grid_->verticalHeader()->setDefaultSectionSize(22);
    // The first five columns, bill number to 实收金额, stay in view while the rest scroll.
    grid_->setFrozenColumns(kFrozenColumns);
    grid_->setSumColumns(kind_.sumColumns);
    (new QVBoxLayout(panel_))->addWidget(grid_);

    auto *radioBox = new QGroupBox(this);
    auto *radioLayout = new QVBoxLayout(radioBox);
    auto *radioGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        radios_[size_t(i)] = new QRadioButton(kind_.radios[size_t(i)], radioBox);
        radios_[size_t(i)]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // The button's id equals its index in radios_: 0 all, 1 open, 2 written off, the order
        // currentFilter() relies on.
        radioGroup->addButton(radios_[size_t(i)], i);
        radioLayout->addWidget(radios_[size_t(i)]);
    }
    // units_ and amount_ exist on the signed-bill form alone and stay null otherwise, so code
    // shared by the kinds tests them before use.
    if (signedBills) {
        units_ = new QComboBox(this);
        units_->setObjectName(QStringLiteral("UnitList"));
        units_->setEditable(true);
        // Typed text serves as a code or a filter and must not become a new entry in the list.
        units_->setInsertPolicy(QComboBox::NoInsert);
        units_->setMinimumContentsLength(16);
        radioLayout->addWidget(units_);
    }

    locate_->setObjectName(QStringLiteral("LocateNumber"));
    locate_->setRange(0, 999999999);
    QPushButton *locateButton = NamedButton(QStringLiteral("定位"), QStringLiteral("LocateButton"), this);
    auto *queries = new QGridLayout;
    queries->addWidget(new QLabel(QStringLiteral("按业务单编号:"), this), 0, 0);
    queries->addWidget(locate_, 0, 1);
    queries->addWidget(locateButton, 0, 2);
    const QString dateLabels[] = {QStringLiteral("按结算日期:"), QStringLiteral("按核销日期:")};
    for (int q = 0; q < 2; ++q) {
        from_[size_t(q)] = NewDayPicker(QStringLiteral("FromPicker%1").arg(q + 1), this);
        to_[size_t(q)] = NewDayPicker(QStringLiteral("ToPicker%1").arg(q + 1), this);
        QPushButton *query = NamedButton(QStringLiteral("   查  询"), QStringLiteral("QueryButton%1").arg(q + 1), this);
        queries->addWidget(new QLabel(dateLabels[q], this), q + 1, 0);
        queries->addWidget(from_[size_t(q)], q + 1, 1);
        queries->addWidget(to_[size_t(q)], q + 1, 2);
        queries->addWidget(query, q + 1, 3);
        // q is captured by value because the click comes long after the loop variable is gone;
        // this aims each button at its own pair of pickers.
        connect(query, &QPushButton::clicked, this, [this, q] { queryDates(q); });
    }

    remark_->setObjectName(QStringLiteral("RemarkEdit"));
    auto *remarkColumn = new QVBoxLayout;
    remarkColumn->addWidget(new QLabel(kind_.remarkLabel, this));
    remarkColumn->addWidget(remark_);
    if (signedBills) {
        amount_ = NewCurrencyBox(QStringLiteral("AmountBox"), this);
        auto *amountRow = new QHBoxLayout;
        amountRow->addWidget(new QLabel(QStringLiteral("核销金额:"), this));
        amountRow->addWidget(amount_, 1);
        remarkColumn->addLayout(amountRow);
    }
    remarkColumn->addStretch();

    QPushButton *writeOffButton = NamedButton(QStringLiteral("  核  销"), QStringLiteral("WriteOffButton"), this);
    QPushButton *printButton = NamedButton(QStringLiteral("    预览打印"), QStringLiteral("PrintButton"), this);
    QPushButton *back = NamedButton(QStringLiteral("  返  回  "), QStringLiteral("CloseButton"), this);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(writeOffButton);
    buttons->addWidget(printButton);
    buttons->addWidget(back);
    buttons->addStretch();

    auto *controls = new QHBoxLayout;
    controls->addWidget(radioBox);
    controls->addLayout(queries);
    controls->addLayout(remarkColumn, 1);
    controls->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel_, 1);
    layout->addLayout(controls);
    resize(1100, 640);

    // A change of choice toggles two buttons, the old one off and the new one on. Acting only on
    // the checked one gives a single query per change.
    connect(radioGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && !filling_)
            relist();
    });
    if (units_) {
        // activated fires on the user's choice only, so refilling the box in fillUnits() does not
        // relist. textEdited likewise ignores text set by code, so unitTyped() can replace the
        // text without calling itself.
        connect(units_, &QComboBox::activated, this, [this] { relist(); });
        connect(units_->lineEdit(), &QLineEdit::textEdited, this, &WriteOffForm::unitTyped);
    }
    // Has to follow setModel(), which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &WriteOffForm::billSelected);
    connect(locateButton, &QPushButton::clicked, this, &WriteOffForm::locate);
    connect(writeOffButton, &QPushButton::clicked, this, &WriteOffForm::writeOff);
    connect(printButton, &QPushButton::clicked, this, &WriteOffForm::printPreview);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

WriteOffForm::~WriteOffForm() = default;

// Runs the full reset each time the program shows the window, so a form reopened after close()
// starts afresh with today's dates and all bills.
void WriteOffForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps its list.
    if (event->spontaneous())
        return;
    // Without this flag, checking the first radio button would relist at once, before the unit box
    // is filled.
    filling_ = true;
    remark_->clear();
    radios_[0]->setChecked(true);
    locate_->setValue(kFirstLocateNumber);
    const QDate today = context_.clock->now().date();
    for (int q = 0; q < 2; ++q) {
        from_[size_t(q)]->setDate(today);
        to_[size_t(q)]->setDate(today);
    }
    // Zeroed before the list is loaded: relist() selects the first row, which may put that bill's
    // open amount here, and a later reset would wipe it.
    if (amount_)
        ShowAmount(amount_, Amount());
    filling_ = false;
    // Units come first because currentFilter() reads the box. If loading them throws, relist() is
    // skipped. The explicit call is also needed because a first button that is already checked
    // sends no signal.
    ShowingErrors(*context_.messages, [this] {
        fillUnits();
        relist();
    });
}

void WriteOffForm::closeEvent(QCloseEvent *event)
{
    rows_->clear();
    QWidget::closeEvent(event);
}

// The names are read from the database before the box is cleared, so a failing query leaves the
// previous entries in place. The entry for all units goes first and becomes the current one.
void WriteOffForm::fillUnits()
{
    if (!units_)
        return;
    QStringList names{kAllUnits};
    for (const SigningUnit &unit : SigningUnitsInTableOrder(session_))
        names << unit.name;
    units_->clear();
    units_->addItems(names);
    units_->setCurrentIndex(0);
}

// With neither the second nor the third button checked, the filter falls back to all bills. The
// unit is taken from the box's text, not its index, so a typed name filters just as a picked one
// does.
BillFilter WriteOffForm::currentFilter() const
{
    BillFilter filter;
    filter.kind = kind_.kind;
    filter.which = radios_[1]->isChecked() ? BillFilter::Open
        : radios_[2]->isChecked()          ? BillFilter::Done
                                           : BillFilter::All;
    if (units_ && units_->currentText() != kAllUnits)
        filter.signingUnit = units_->currentText();
    return filter;
}

void WriteOffForm::relist()
{
    ShowingErrors(*context_.messages, [this] { showBills(ListWriteOffBills(session_, currentFilter())); });
}

// Takes over the rows and ends by selecting the first, which triggers billSelected() through the
// selection model. An empty result leaves nothing selected.
void WriteOffForm::showBills(Table bills)
{
    rows_->setRows(std::move(bills));
    grid_->resizeColumnsToContents();
    // Adds 12 pixels to each fitted width so the text does not touch the column edges.
    for (int column = 0; column < rows_->columnCount(); ++column)
        grid_->setColumnWidth(column, grid_->columnWidth(column) + 12);
    if (rows_->rowCount() > 0)
        grid_->selectRow(0);
}

// Any other length is left alone until the user picks or confirms an entry. When no unit has the
// code, the three characters stay in the box and are used as the unit's name, so a name of exactly
// three characters works too.
void WriteOffForm::unitTyped(const QString &text)
{
    // Three characters are taken for a unit's code.
    if (text.size() == 3) {
        const bool looked = ShowingErrors(*context_.messages, [&] {
            if (const auto unit = FindSigningUnitByCode(session_, text))
                units_->setEditText(unit->name);
        });
        // A failed lookup has already been reported; querying again would only risk a second
        // message.
        if (!looked)
            return;
        relist();
    }
}

// Proposes the amount for the newly current bill; the user may still change it before writing off.
void WriteOffForm::billSelected()
{
    if (!amount_)
        return;
    const int row = grid_->currentIndex().row();
    if (row < 0 || row >= rows_->rowCount())
        return;
    // Looks the column up by name in kind_.columns, whose order is the model's. The names asked
    // for below must be in that list, since indexOf gives -1 for an unknown one.
    const auto cell = [&](const QString &column) {
        return rows_->index(row, int(kind_.columns.indexOf(column))).data().toString();
    };
    // An open bill offers what is still owed; a settled one keeps the amount.
    if (cell(QStringLiteral("签单核销")) != WriteOffMark::kOpen)
        return;
    // With 300.00 due and 120.00 paid the box shows 180.00. A cell that does not parse counts as
    // zero.
    const Amount due = Amount::parse(cell(QStringLiteral("应收金额"))).value_or(Amount());
    const Amount paid = Amount::parse(cell(QStringLiteral("实收金额"))).value_or(Amount());
    ShowAmount(amount_, due - paid);
}

// A selected row wins over the current one, which can differ from it. The range check covers a
// grid without rows, where the row is -1.
qint64 WriteOffForm::selectedBill() const
{
    const QModelIndexList selected = grid_->selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? grid_->currentIndex().row() : selected.first().row();
    return row >= 0 && row < rows_->rowCount() ? rows_->rowId(row) : 0;
}

// Searches only the rows now in the grid, by comparing the first column's text with the plain
// decimal number, so 10023 matches "10023" but not "010023".
void WriteOffForm::locate()
{
    const int number = locate_->value();
    bool listed = false;
    for (int row = 0; row < rows_->rowCount() && !listed; ++row)
        listed = rows_->index(row, 0).data().toString() == QString::number(number);
    ShowingErrors(*context_.messages, [&] {
        if (listed) {
            // The bill is on screen, maybe from a date query the radio
            // buttons do not match: listed by kind and unit alone.
            BillFilter shown = currentFilter();
            // Suppose the radio button says open while a date query shows bill 10023, already
            // written off. Filtering by open would find nothing; widening to all keeps the bill in
            // reach.
            shown.which = BillFilter::All;
            Filter alone = WriteOffBillFilter(shown);
            alone.andEquals(kOrder, number);
            showBills(ListQueryRows(session_, WriteOffBillQuery(kind_.kind), alone));
            return;
        }
        context_.messages->information(kind_.notFound);
        // The flag holds back the toggle signal, and the list is then fetched once below. Relying
        // on the signal would fetch nothing when the first button was already checked.
        filling_ = true;
        radios_[0]->setChecked(true);
        filling_ = false;
        showBills(ListWriteOffBills(session_, currentFilter()));
    });
}

// Radio buttons and unit are not consulted here, so the rows can differ from what those controls
// show until the next relist.
void WriteOffForm::queryDates(int query)
{
    ShowingErrors(*context_.messages, [&] {
        MarkedRows marked = MarkRowsInDateRange(session_, WriteOffBillQuery(kind_.kind, query == 1),
                                                from_[size_t(query)]->date(), to_[size_t(query)]->date());
        showBills(std::move(marked.rows));
    });
}

// The bill and the cash stamp are read once, before the step begins, so that the whole booking
// uses the same values.
void WriteOffForm::writeOff()
{
    const qint64 bill = selectedBill();
    const CashStamp stamp = context_.captions->stamp();
    WriteOffResult result;
    const CommitEnd end = CommittingStep(*context_.messages, WriteOffMessage::kFailed, [&] {
        // Thrown inside the step, so a missing selection takes the same path as a failing database
        // call and nothing is booked.
        if (bill == 0)
            throw std::runtime_error("no bill selected");
        switch (kind_.kind) {
        case WriteOffKind::BadDebt:
            result = WriteOffBadDebt(session_, bill, remark_->text(), stamp);
            break;
        case WriteOffKind::OnAccount:
            result = WriteOffOnAccount(session_, bill, remark_->text(), stamp);
            break;
        case WriteOffKind::SignedBill:
            // Only this kind passes an amount, and only here is amount_ known to exist.
            result = WriteOffSignedBill(session_, bill, AmountIn(amount_), remark_->text(), context_.tillWriteOff,
                                        stamp);
            break;
        }
    });
    if (end == CommitEnd::Failed)
        return;
    // The result is trusted only when the commit is known to have ended well. A refusal shows its
    // reason and leaves the list and inputs as they are, so the user can correct them and try
    // again.
    if (end == CommitEnd::Done && result.outcome != WriteOffResult::Outcome::Done) {
        context_.messages->information(result.message);
        return;
    }
    const bool signedBills = kind_.kind == WriteOffKind::SignedBill;
    // Maybe written off: as after a write-off, so one more click cannot
    // book it again.
    if (end == CommitEnd::Done)
        context_.messages->information(signedBills ? WriteOffMessage::kSignedDone : WriteOffMessage::kDone);
    // Under the open filter, relisting drops the bill just settled. Closing the signed-bill form
    // clears its rows, and the next show resets the amount.
    if (signedBills)
        close();
    else
        relist();
}

// Prints from the view itself, so a date query or a located bill prints as listed. The sums use
// the same columns as the grid, and the print time comes from the context's clock, the one that
// also sets the date pickers.
GridPrint WriteOffForm::gridPrint() const
{
    GridPrint::Options options = TimedReportPrint(kind_.printTitle);
    options.marginCm = 0.2;
    options.sumColumns = kind_.sumColumns;
    GridPrint print = GridPrint::fromView(grid_, options);
    print.setPrintTime(context_.clock->now());
    return print;
}

void WriteOffForm::printPreview()
{
    gridPrint().preview(this, pdfFolder_, *context_.messages);
}
