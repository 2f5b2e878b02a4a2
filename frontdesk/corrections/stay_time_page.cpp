/*
 * Builds two groups side by side, each with a grid, a search by order number and edit boxes, and
 * hands what is typed to the correction functions. Data flows from relist, which loads a table
 * into the group's model, through chooseRow to rowChosen, which copies the chosen row into the
 * edits. A button sends those edits and the shared remark to a correction, and corrected then
 * decides whether to list again. The constructor reads no rows, so the grids stay empty until
 * reset, relist or refresh is called.
 */
#include "frontdesk/corrections/stay_time_page.h"

#include "common/db/db_error.h"
#include "common/message_service.h"
#include "common/records/cash_adjustment.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/front_desk_context.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <exception>

namespace {

const QString kOrder = QStringLiteral("业务单编号");
const QString kGuest = QStringLiteral("客人姓名");
const QString kStartDate = QStringLiteral("开房日期");
const QString kStartTime = QStringLiteral("开房时间");
const QString kEndDate = QStringLiteral("退房日期");
const QString kEndTime = QStringLiteral("退房时间");
// The two tables name their room column differently, so code that serves both groups picks the
// name by group.
const QString kSettledRoom = QStringLiteral("房间号");
const QString kInHouseRoom = QStringLiteral("所开房间号");

// These lists serve both as the columns read from the table and as the columns of the grid's
// model. rowChosen looks its cells up by name, so a column it uses must stay listed here.
const QStringList kSettledColumns = {kOrder,   kSettledRoom, kGuest, kStartDate, kStartTime,
                                     kEndDate, kEndTime,     QStringLiteral("房费")};
const QStringList kInHouseColumns = {kOrder,     kInHouseRoom, kGuest, kStartDate,
                                     kStartTime, QStringLiteral("开房操作员")};

const QString kCheckInLabel = QStringLiteral("入住时间调整：      ");
const QString kCheckOutLabel = QStringLiteral("退房时间调整：      ");
const QString kAdjustCaption = QStringLiteral("   调    整 ");
const QString kHint = QStringLiteral("请按照相应的日期时间格式输入！                  ");

QLineEdit *typedEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

StayTimePage::StayTimePage(DbSession &session, FrontDeskContext &context, QWidget *parent)
    : QWidget(parent), session_(session), context_(context), remark_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("StayTimePage"));
    auto *layout = new QVBoxLayout(this);
    auto *note1 = new QLabel(
        QStringLiteral("注：此时间调整功能是为一些特殊情况下维护系统时间数据正确性而设置，若系统遇停电或电脑硬件故障等原因"
                       "而无法工作，待系统正常运作后，应使用此功能将    "),
        this);
    auto *note2 = new QLabel(QStringLiteral("系统停用期间发生的业务时间调整为业务实际发生的时间，这样调整后，重新审核调整"
                                            "时间内的营业数据，营业审核才能反映真实的营业状况。    "),
                             this);
    for (QLabel *note : {note1, note2}) {
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    remark_->setObjectName(QStringLiteral("RemarkEdit"));
    auto *remarkRow = new QHBoxLayout;
    remarkRow->addWidget(new QLabel(QStringLiteral("调整备注：         "), this));
    remarkRow->addWidget(remark_, 1);
    layout->addLayout(remarkRow);

    auto *groups = new QHBoxLayout;
    // The stretch factors share the width 3 to 2 between the settled group's eight columns and the
    // in-house group's six.
    groups->addWidget(buildGroup(Group::Settled), 3);
    groups->addWidget(buildGroup(Group::InHouse), 2);
    layout->addLayout(groups, 1);
}

StayTimePage::~StayTimePage() = default;

// Fills the group's GroupWidgets in place and returns the box for the layout. The prefix keeps
// object names apart, as in "SettledCheckInDate" and "InHouseCheckInDate". For the in-house group
// outDate and outTime stay null, so code shared by both groups tests outDate before using either.
QWidget *StayTimePage::buildGroup(Group group)
{
    const bool settled = group == Group::Settled;
    const QString prefix = settled ? QStringLiteral("Settled") : QStringLiteral("InHouse");
    GroupWidgets &g = settled ? settled_ : inHouse_;
    auto *box = new QGroupBox(settled ? QStringLiteral("已结算房间  入住退房时间  调整")
                                      : QStringLiteral("在住房间  入住时间  调整"),
                              this);
    box->setObjectName(prefix + QStringLiteral("Group"));

    g.grid = new RecordGridView(box);
    g.grid->setObjectName(prefix + QStringLiteral("Grid"));
    g.rows = new RecordRowsModel(settled ? kSettledColumns : kInHouseColumns, this);
    g.grid->setModel(g.rows);
    g.grid->verticalHeader()->setDefaultSectionSize(22);

    auto *find = new QGroupBox(QStringLiteral("查找定位"), box);
    g.number = new QSpinBox(find);
    g.number->setObjectName(prefix + QStringLiteral("LocateNumber"));
    // A QSpinBox stops at 99 by default, which would clamp the 10000 that reset puts in; the upper
    // limit here still fits an int.
    g.number->setRange(0, 999999999);
    QPushButton *query = NamedButton(QStringLiteral("    查  询   "), prefix + QStringLiteral("QueryButton"), find);
    auto *findRow = new QHBoxLayout(find);
    findRow->addWidget(new QLabel(QStringLiteral("请输入业务单号：      "), find));
    findRow->addWidget(g.number);
    findRow->addWidget(query);
    findRow->addStretch();

    g.caption = new QLabel(box);
    g.caption->setObjectName(prefix + QStringLiteral("CaptionLine"));

    auto *edits = new QGridLayout;
    g.inDate = typedEdit(prefix + QStringLiteral("CheckInDate"), box);
    g.inTime = typedEdit(prefix + QStringLiteral("CheckInTime"), box);
    QPushButton *inButton = NamedButton(kAdjustCaption, prefix + QStringLiteral("CheckInButton"), box);
    edits->addWidget(new QLabel(kCheckInLabel, box), 0, 0);
    edits->addWidget(g.inDate, 0, 1);
    edits->addWidget(g.inTime, 0, 2);
    edits->addWidget(inButton, 0, 3);
    if (settled) {
        g.outDate = typedEdit(prefix + QStringLiteral("CheckOutDate"), box);
        g.outTime = typedEdit(prefix + QStringLiteral("CheckOutTime"), box);
        QPushButton *outButton = NamedButton(kAdjustCaption, prefix + QStringLiteral("CheckOutButton"), box);
        edits->addWidget(new QLabel(kCheckOutLabel, box), 1, 0);
        edits->addWidget(g.outDate, 1, 1);
        edits->addWidget(g.outTime, 1, 2);
        edits->addWidget(outButton, 1, 3);
        connect(inButton, &QPushButton::clicked, this, [this] { correctSettled(SettledTime::CheckIn); });
        connect(outButton, &QPushButton::clicked, this, [this] { correctSettled(SettledTime::CheckOut); });
    } else {
        connect(inButton, &QPushButton::clicked, this, &StayTimePage::correctInHouse);
    }

    auto *column = new QVBoxLayout(box);
    column->addWidget(g.grid, 1);
    column->addWidget(find);
    column->addWidget(g.caption);
    column->addLayout(edits);
    column->addWidget(new QLabel(kHint, box));

    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one. The group is captured by value because the lambda
    // outlives this call.
    connect(g.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, group] { rowChosen(group); });
    connect(query, &QPushButton::clicked, this, [this, group] { locate(group); });
    return box;
}

void StayTimePage::reset()
{
    remark_->clear();
    for (Group group : {Group::Settled, Group::InHouse}) {
        of(group).number->setValue(kFirstLocateNumber);
        // No row is named to keep, so each group starts on its first row and whatever was typed
        // earlier is replaced by that row's texts.
        relist(group);
    }
}

void StayTimePage::relist(Group group, qint64 keep)
{
    const GroupWidgets &g = of(group);
    // Reads the whole table into the model. When the read fails the rows are cleared below, so no
    // outdated row can be chosen and corrected.
    const bool listed = ShowingErrors(*context_.messages, [&] {
        Table t(session_, group == Group::Settled ? QStringLiteral("tfzk") : QStringLiteral("krrzk"));
        t.setColumns(group == Group::Settled ? kSettledColumns : kInHouseColumns);
        if (group == Group::Settled)
            t.setSort({{kOrder, true}, {QStringLiteral("ID"), true}});
        else
            t.setSort({{kOrder, true}, {kInHouseRoom, true}});
        t.open();
        g.rows->setRows(std::move(t));
    });
    if (!listed)
        g.rows->clear();
    g.grid->resizeColumnsToContents();
    // Zero means there is no row to keep. If the wanted row is gone, a list of five falls back to
    // row 0, while an empty list passes -1 and chooses nothing.
    const int kept = keep != 0 ? g.rows->rowWithId(keep) : -1;
    chooseRow(group, kept >= 0 ? kept : (g.rows->rowCount() > 0 ? 0 : -1));
}

void StayTimePage::refresh()
{
    for (Group group : {Group::Settled, Group::InHouse}) {
        const GroupWidgets &g = of(group);
        // The chosen ID and the typed texts are taken before relist, which ends in rowChosen and
        // overwrites the edits.
        const qint64 chosen = chosenRow(group);
        QList<QLineEdit *> edits{g.inDate, g.inTime};
        if (g.outDate)
            edits << g.outDate << g.outTime;
        QStringList typed;
        for (QLineEdit *edit : edits)
            typed << edit->text();
        relist(group, chosen);
        // The same row keeps what was typed for it; another row shows its own.
        if (chosen != 0 && chosenRow(group) == chosen)
            for (qsizetype i = 0; i < edits.size(); ++i)
                edits[i]->setText(typed[i]);
    }
}

// A negative row leaves the selection alone but still refreshes the edits and the caption. When
// the selection does move, rowChosen runs twice, by the signal and by the direct call, and sets
// the same texts both times.
void StayTimePage::chooseRow(Group group, int row)
{
    const GroupWidgets &g = of(group);
    if (row >= 0)
        g.grid->selectRow(row);
    // Also when the row was current already and no signal comes.
    rowChosen(group);
}

qint64 StayTimePage::chosenRow(Group group) const
{
    const GroupWidgets &g = of(group);
    // The index is checked against the model's row count as well, so a position beyond the list
    // counts as no choice.
    const int row = g.grid->currentIndex().row();
    return row >= 0 && row < g.rows->rowCount() ? g.rows->rowId(row) : 0;
}

// Copies the current row into the edits and the caption, dropping anything typed there. It asks
// the grid for the row instead of taking it as an argument, so the signal and chooseRow can share
// it.
void StayTimePage::rowChosen(Group group)
{
    const GroupWidgets &g = of(group);
    const int row = g.grid->currentIndex().row();
    const bool none = row < 0 || row >= g.rows->rowCount();
    // Also called when no row is current, since only the caption looks at none; the model's text()
    // must therefore accept a row outside the list.
    const auto cell = [&](const QString &column) { return g.rows->text(row, column); };
    g.inDate->setText(cell(kStartDate));
    g.inTime->setText(cell(kStartTime));
    if (g.outDate) {
        g.outDate->setText(cell(kEndDate));
        g.outTime->setText(cell(kEndTime));
    }
    // Room numbers may be stored padded with blanks on the left: "      101" is shown as "101".
    const QString room = cell(group == Group::Settled ? kSettledRoom : kInHouseRoom).trimmed();
    g.caption->setText(none ? QString()
                            : QStringLiteral("业务单编号： ") + cell(kOrder) + QStringLiteral("     房间号：") + room
                                  + QString(9, QLatin1Char(' ')));
}

void StayTimePage::locate(Group group)
{
    const GroupWidgets &g = of(group);
    // Searches the rows already loaded, not the database, so an order added since the last listing
    // is reported as not found. The number is compared as text, 20001 as "20001".
    const int row = g.rows->firstRowWhere(kOrder, QString::number(g.number->value()));
    if (row >= 0)
        chooseRow(group, row);
    else
        context_.messages->information(group == Group::Settled ? kSettledNotFound : kInHouseNotFound);
}

void StayTimePage::correctSettled(SettledTime which)
{
    const qint64 line = chosenRow(Group::Settled);
    if (line == 0) {
        context_.messages->information(AdjustmentLog::kFailed);
        return;
    }
    const bool checkIn = which == SettledTime::CheckIn;
    // Declared outside the step so that it outlives the lambda. Its default outcome is Done with
    // an empty message, so after a step that threw it says nothing true, and corrected has to look
    // at the CommitEnd first.
    StayTimeCorrectionResult result;
    // Unreadable dates come back as a refusal; a throw is the database.
    const CommitEnd end = CommittingStep(*context_.messages, AdjustmentLog::kFailed, [&] {
        // Only the edits beside the pressed button are sent. Changes typed in the other pair are
        // lost once a successful correction lists the rows again.
        result = CorrectSettledStayTime(session_, line, which, (checkIn ? settled_.inDate : settled_.outDate)->text(),
                                        (checkIn ? settled_.inTime : settled_.outTime)->text(), remark_->text(),
                                        context_.captions->stamp());
    });
    corrected(Group::Settled, line, end, result);
}

void StayTimePage::correctInHouse()
{
    // Taken once and used for both the correction and the listing after it, so the corrected stay
    // remains the chosen one.
    const qint64 room = chosenRow(Group::InHouse);
    if (room == 0) {
        context_.messages->information(AdjustmentLog::kFailed);
        return;
    }
    StayTimeCorrectionResult result;
    const CommitEnd end = CommittingStep(*context_.messages, AdjustmentLog::kFailed, [&] {
        result = CorrectInHouseCheckIn(session_, room, inHouse_.inDate->text(), inHouse_.inTime->text(),
                                       remark_->text(), context_.captions->stamp());
    });
    corrected(Group::InHouse, room, end, result);
}

void StayTimePage::corrected(Group group, qint64 id, CommitEnd end, const StayTimeCorrectionResult &result)
{
    // Returns without listing again, which leaves the typed texts in place for another try.
    if (end == CommitEnd::Failed)
        return;
    // A refusal arrives here as Done too, because the correction commits and returns normally. Its
    // message is shown, but its outcome skips the relist below, so the user can mend what was
    // typed.
    if (end == CommitEnd::Done)
        context_.messages->information(result.message);
    // The stored texts, in the system's formats, replace what was typed;
    // also when the correction may have been saved.
    if (end == CommitEnd::OutcomeUnknown || result.outcome == StayTimeCorrectionResult::Outcome::Done)
        relist(group, id);
}
