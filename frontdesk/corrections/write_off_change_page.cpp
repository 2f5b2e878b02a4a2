/*
 * Shows the bills in a grid and undoes the write-off of the current row. The constructor only
 * builds and connects the widgets; reset() gives them their starting state and loads the first
 * list, so it has to run before the page is used. Choosing a radio button enables that kind's
 * group and lists its bills again. Each reload goes through showBills, which drops the selection
 * and restores it only for a bill it is told to keep. The database work of a change is left to
 * ChangeWriteOff.
 */
#include "frontdesk/corrections/write_off_change_page.h"

#include "common/db/db_error.h"
#include "common/message_service.h"
#include "common/records/cash_adjustment.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/corrections/write_off_changes.h"
#include "frontdesk/desk/front_desk_context.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

const QString kOrder = QStringLiteral("业务单编号");

// What each kind shows, in the page's order.
struct KindTexts {
    WriteOffKind kind;
    QString name;       // objectName prefix
    QString radio;
    QString group;
    QString notFound;
};

// This order is the one on screen. The widgets are stored by enum value instead, so entries can be
// reordered here without touching kinds_.
const std::array<KindTexts, 3> &kindTexts()
{
    static const std::array<KindTexts, 3> texts{{
        {WriteOffKind::SignedBill, QStringLiteral("SignedBill"), QStringLiteral("显示所有已核销签单记录    "),
         QStringLiteral("已核销签单变更"), QStringLiteral("在已核销签单记录中无此业务单号！")},
        {WriteOffKind::BadDebt, QStringLiteral("BadDebt"), QStringLiteral("显示所有已核销呆账记录    "),
         QStringLiteral("已核销呆账变更"), QStringLiteral("在已核销呆账记录中无此业务单号！")},
        {WriteOffKind::OnAccount, QStringLiteral("OnAccount"), QStringLiteral("显示所有已核销挂账记录    "),
         QStringLiteral("已核销挂账变更"), QStringLiteral("在已核销挂账记录中无此业务单号！")},
    }};
    return texts;
}

const KindTexts &textsOf(WriteOffKind kind)
{
    for (const KindTexts &texts : kindTexts())
        if (texts.kind == kind)
            return texts;
    // Reached only if a kind is added without an entry in the table above.
    throw std::logic_error("unknown write-off kind");
}

} // namespace

const QStringList &WriteOffChangePage::columns()
{
    static const QStringList names = [] {
        QStringList c{kOrder,
                      QStringLiteral("客人姓名"),
                      QStringLiteral("付款方式"),
                      QStringLiteral("结算日期"),
                      QStringLiteral("结算时间"),
                      QStringLiteral("应收金额"),
                      QStringLiteral("实收金额"),
                      QStringLiteral("签单核销"),
                      QStringLiteral("签单单位"),
                      QStringLiteral("呆账金额"),
                      QStringLiteral("呆账核销"),
                      QStringLiteral("挂账金额"),
                      QStringLiteral("挂账核销"),
                      QStringLiteral("结算操作员")};
        const QStringList kinds{QStringLiteral("签单"), QStringLiteral("呆账"), QStringLiteral("挂账")};
        // Adds 签单核销日期, 签单核销时间, 签单核销操作员 and the same for the other two kinds, then the three
        // remarks at the far right: 14 + 9 + 3 = 26 columns.
        for (const QString &k : kinds)
            for (const QString &suffix :
                 {QStringLiteral("核销日期"), QStringLiteral("核销时间"), QStringLiteral("核销操作员")})
                c << k + suffix;
        for (const QString &k : kinds)
            c << k + QStringLiteral("核销备注");
        return c;
    }();
    return names;
}

WriteOffChangePage::WriteOffChangePage(DbSession &session, FrontDeskContext &context, QWidget *parent)
    : QWidget(parent),
      session_(session),
      context_(context),
      grid_(new RecordGridView(this)),
      rows_(new RecordRowsModel(columns(), this)),
      radios_(new QButtonGroup(this)),
      reason_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("WriteOffChangePage"));
    grid_->setObjectName(QStringLiteral("BillGrid"));
    grid_->setModel(rows_);
    grid_->verticalHeader()->setDefaultSectionSize(22);

    auto *radioColumn = new QVBoxLayout;
    auto *groups = new QHBoxLayout;
    for (const KindTexts &texts : kindTexts()) {
        // The enum value is used as the index, so the kinds must stay numbered 0 to 2 to fit the
        // array.
        KindWidgets &k = kinds_[size_t(texts.kind)];
        k.radio = new QRadioButton(texts.radio, this);
        k.radio->setObjectName(texts.name + QStringLiteral("Radio"));
        // The button's ID is the enum value, which lets chosenKind() cast the checked ID straight
        // back to a kind.
        radios_->addButton(k.radio, int(texts.kind));
        radioColumn->addWidget(k.radio);

        k.group = new QGroupBox(texts.group, this);
        k.group->setObjectName(texts.name + QStringLiteral("Group"));
        // The inputs and buttons are children of the group box, so disabling the group disables
        // them all.
        k.number = new QSpinBox(k.group);
        k.number->setObjectName(texts.name + QStringLiteral("LocateNumber"));
        k.number->setRange(0, 999999999);
        QPushButton *locateButton =
            NamedButton(QStringLiteral(" 定 位 "), texts.name + QStringLiteral("LocateButton"), k.group);
        QPushButton *changeButton =
            NamedButton(QStringLiteral("  变    更 "), texts.name + QStringLiteral("ChangeButton"), k.group);
        k.syncCash = new QCheckBox(QStringLiteral("变更时同步调整总台现金    "), k.group);
        k.syncCash->setObjectName(texts.name + QStringLiteral("SyncCash"));
        auto *inside = new QGridLayout(k.group);
        inside->addWidget(new QLabel(QStringLiteral("按业务单编号:"), k.group), 0, 0);
        inside->addWidget(k.number, 0, 1);
        inside->addWidget(locateButton, 0, 2);
        inside->addWidget(changeButton, 1, 0, 1, 3);
        inside->addWidget(k.syncCash, 2, 0, 1, 3);
        groups->addWidget(k.group);

        // The lambdas capture this copy by value, so each button stays tied to its own kind after
        // the loop has moved on.
        const WriteOffKind kind = texts.kind;
        connect(locateButton, &QPushButton::clicked, this, [this, kind] { locate(kind); });
        connect(changeButton, &QPushButton::clicked, this, [this, kind] { change(kind); });
    }
    radioColumn->addStretch();

    reason_->setObjectName(QStringLiteral("ReasonEdit"));
    auto *reasonRow = new QHBoxLayout;
    reasonRow->addWidget(new QLabel(QStringLiteral("变更备注：    "), this));
    reasonRow->addWidget(reason_, 1);

    auto *controls = new QHBoxLayout;
    controls->addLayout(radioColumn);
    controls->addLayout(groups, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(controls);
    layout->addLayout(reasonRow);

    // Moving the choice raises this signal twice, once for the button switched off and once for
    // the one switched on. Acting on the second alone gives one reload, and filling_ keeps it
    // quiet while reset() sets the buttons.
    connect(radios_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && !filling_)
            kindChosen();
    });
}

WriteOffChangePage::~WriteOffChangePage() = default;

void WriteOffChangePage::reset()
{
    filling_ = true;
    // An exclusive group keeps one button checked; none is chosen at showing.
    radios_->setExclusive(false);
    for (KindWidgets &k : kinds_) {
        k.radio->setChecked(false);
        k.group->setEnabled(false);
        k.number->setValue(kFirstLocateNumber);
        k.syncCash->setChecked(true);
    }
    radios_->setExclusive(true);
    reason_->clear();
    filling_ = false;
    // No kind is chosen at this point, so this lists all bills, with every group still disabled.
    relist();
}

std::optional<WriteOffKind> WriteOffChangePage::chosenKind() const
{
    const int id = radios_->checkedId();
    // The group reports -1 when no button is checked; the kinds' own IDs start at 0.
    if (id < 0)
        return std::nullopt;
    return WriteOffKind(id);
}

void WriteOffChangePage::kindChosen()
{
    const std::optional<WriteOffKind> chosen = chosenKind();
    // Only the chosen kind's buttons can be clicked, so a change started from them matches the
    // kind of bills listed.
    for (size_t i = 0; i < kinds_.size(); ++i)
        kinds_[i].group->setEnabled(chosen && size_t(*chosen) == i);
    relist();
}

void WriteOffChangePage::relist()
{
    // Listing and selecting share one guarded step: if the query throws, no row of the earlier
    // list gets selected.
    ShowingErrors(*context_.messages, [this] {
        showBills(0);
        if (rows_->rowCount() > 0)
            grid_->selectRow(0);
    });
}

void WriteOffChangePage::refresh()
{
    // Read before the reload, because showBills clears the current row.
    const qint64 keep = selectedBill();
    ShowingErrors(*context_.messages, [&] { showBills(keep); });
}

void WriteOffChangePage::showBills(qint64 keep)
{
    if (const std::optional<WriteOffKind> kind = chosenKind()) {
        // Only bills whose write-off of this kind is done are listed, so a bill drops out once its
        // write-off is undone.
        rows_->setRows(ListWriteOffBills(session_, {*kind, BillFilter::Done, {}}));
    } else {
        Table bills(session_, QStringLiteral("ywdzk"));
        bills.setSort({{kOrder, true}});
        bills.open();
        rows_->setRows(std::move(bills));
    }
    grid_->resizeColumnsToContents();
    // Adds 12 pixels to each fitted width, so it must follow the resize to contents.
    for (int column = 0; column < rows_->columnCount(); ++column)
        grid_->setColumnWidth(column, grid_->columnWidth(column) + 12);
    // Clears the current index as well as the selection. selectedBill() reads the current index,
    // so it returns 0 until a row is chosen again.
    grid_->selectionModel()->clear();
    if (const int row = keep != 0 ? rows_->rowWithId(keep) : -1; row >= 0)
        grid_->selectRow(row);
}

qint64 WriteOffChangePage::selectedBill() const
{
    // The row is -1 when there is no current index; the upper bound covers an index past the end
    // of the list.
    const int row = grid_->currentIndex().row();
    return row >= 0 && row < rows_->rowCount() ? rows_->rowId(row) : 0;
}

void WriteOffChangePage::locate(WriteOffKind kind)
{
    // Searches only the rows now in the grid, comparing the number as text. When nothing matches,
    // the current row stays as it was.
    const int row = rows_->firstRowWhere(kOrder, QString::number(locateNumber(kind)->value()));
    if (row >= 0)
        grid_->selectRow(row);
    else
        context_.messages->information(textsOf(kind).notFound);
}

void WriteOffChangePage::change(WriteOffKind kind)
{
    // The current row is both the bill changed and the one kept afterwards.
    const qint64 bill = selectedBill();
    // Taken once, so the log row and the ledger row of one change carry the same date and time.
    const CashStamp stamp = context_.captions->stamp();
    WriteOffChangeResult result;
    const CommitEnd end = CommittingStep(*context_.messages, AdjustmentLog::kFailed, [&] {
        result = ChangeWriteOff(session_, kind, bill, reason_->text(), syncCashBox(kind)->isChecked(), stamp);
    });
    // Nothing was saved, so the list, the chosen bill and the typed reason stay for another try.
    if (end == CommitEnd::Failed)
        return;
    // This only says that the step ran to its end; the result may still be a refusal, whose
    // message is shown here too.
    if (end == CommitEnd::Done) {
        context_.messages->information(result.message);
        // A missing reason is found before the bill is read, so the list needs no reload and the
        // user can type a reason and click again.
        if (result.outcome == WriteOffChangeResult::Outcome::ReasonMissing)
            return;
    }
    // The changed bill leaves the list and nothing is chosen after it, so a
    // second click cannot undo another bill's write-off; so too when the
    // change may have been saved. A refused bill (changed on another desk)
    // stays chosen while it is still listed.
    const qint64 keep = end == CommitEnd::Done && result.outcome != WriteOffChangeResult::Outcome::Done ? bill : 0;
    ShowingErrors(*context_.messages, [&] { showBills(keep); });
}
