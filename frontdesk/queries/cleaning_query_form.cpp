/*
 * Lets front desk staff list one cleaner's room cleanings for a span of days and correct a listed
 * row once a supervisor has confirmed. Control runs from the correct button through the
 * confirmation form to fillPanel, which reads the row afresh and shows it, and from the save
 * button to CorrectCleaningRecord. bound_ ties these steps together: it holds the record the panel
 * was filled from, and without it a save does nothing. After a save the grid is read again through
 * relist, which depends on queried_ to know whether a query has been run since the form was shown.
 */
#include "frontdesk/queries/cleaning_query_form.h"

#include "common/db/date_range_marks.h"
#include "common/message_service.h"
#include "common/text/text_formats.h"
#include "common/ui/amount_box.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/supervisor_form.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace CleaningRecordMessages;

namespace {

const QString kCleaner = QStringLiteral("保洁员");
const QString kMark = QStringLiteral("查询标志");

// Both boxes are built empty and get their names in showEvent, so the minimum length gives them a
// usable width before that.
QComboBox *cleanerList(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumContentsLength(8);
    return box;
}

void fillNames(QComboBox *box, const QStringList &names)
{
    box->clear();
    box->addItems(names);
    // A combo box picks its first entry by itself when filled. Going back to -1 makes the user
    // choose, and runQuery relies on that index to detect a missing choice.
    box->setCurrentIndex(-1);
}

} // namespace

RecordQueryDescription TForm69::Description()
{
    RecordQueryDescription d;
    d.objectName = QStringLiteral("Form69");
    d.caption = QStringLiteral("清洁房间记录查询");
    d.table = QStringLiteral("bj");
    d.dateColumn = QStringLiteral("清洁时间");
    d.columns = {kCleaner, QStringLiteral("房间号"), QStringLiteral("清洁时间"), QStringLiteral("保洁工费"),
                 QStringLiteral("备注")};
    d.print = RecordQueryPrint(QStringLiteral("清洁房间记录查询"));
    d.dateLabel = QStringLiteral("清洁时间：");
    d.printCaption = QStringLiteral("  打 印");
    d.sort = {{QStringLiteral("ID"), true}};
    d.fromDaysBeforeToday = 1;
    // Later than 0:00:00 of the first day and earlier than 23:59:59 of the
    // last, both excluded; times are stored in whole seconds.
    d.dateTimeColumn = true;
    d.fromSeconds = 1;
    // Seconds counted from midnight: 23 * 3600 + 59 * 60 + 58 = 86398, which is 23:59:58.
    d.toSeconds = 86398;
    return d;
}

// panel_ is the parent of the edit boxes initialised after it. Members are initialised in the
// order the class declares them, so panel_ must stay declared ahead of those boxes.
TForm69::TForm69(DbSession &session, FrontDeskContext &context, QWidget *parent)
    : RecordQueryForm(session, *context.messages, *context.clock, Description(), parent),
      session_(session),
      context_(context),
      // No parent: a disabled asker would disable its child windows too.
      confirmation_(std::make_unique<TForm66>(context)),
      cleaner_(cleanerList(QStringLiteral("CleanerBox"), this)),
      panel_(new QFrame(this)),
      panelCleaner_(cleanerList(QStringLiteral("PanelCleanerBox"), panel_)),
      room_(new QLineEdit(panel_)),
      cleanedAt_(new QLineEdit(panel_)),
      fee_(NewCurrencyBox(QStringLiteral("FeeBox"), panel_)),
      remark_(new QLineEdit(panel_))
{
    QHBoxLayout *bar = queryBar();
    bar->insertWidget(0, new QLabel(QStringLiteral("请选择保洁员："), this));
    bar->insertWidget(1, cleaner_);
    bar->insertSpacing(2, 12);
    QPushButton *correct = NamedButton(QStringLiteral(" 修  改 "), QStringLiteral("CorrectButton"), this);
    auto *back = findChild<QPushButton *>(QStringLiteral("CloseButton"));
    // The close button's position is looked up here, after the inserts above have shifted it, so
    // the correct button lands directly before it.
    bar->insertWidget(bar->indexOf(back), correct);

    auto *frame = static_cast<QFrame *>(panel_);
    frame->setObjectName(QStringLiteral("EditPanel"));
    frame->setFrameShape(QFrame::StyledPanel);
    room_->setObjectName(QStringLiteral("RoomEdit"));
    room_->setMaximumWidth(room_->fontMetrics().horizontalAdvance(QStringLiteral("一二三四五")) + 16);
    cleanedAt_->setObjectName(QStringLiteral("CleaningTimeEdit"));
    cleanedAt_->setPlaceholderText(QStringLiteral("2026-12-17 9:05:07"));
    cleanedAt_->setMinimumWidth(cleanedAt_->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-31 23:59:59")) + 16);
    fee_->setMaximumWidth(fee_->fontMetrics().horizontalAdvance(QStringLiteral("¥99999999.99")) + 16);
    remark_->setObjectName(QStringLiteral("RemarkEdit"));
    QPushButton *save = NamedButton(QStringLiteral(" 确定修改 "), QStringLiteral("SaveCorrectionButton"), panel_);
    auto *fields = new QHBoxLayout(panel_);
    fields->addWidget(new QLabel(QStringLiteral("保洁员："), panel_));
    fields->addWidget(panelCleaner_);
    fields->addWidget(new QLabel(QStringLiteral("房间号："), panel_));
    fields->addWidget(room_);
    fields->addWidget(new QLabel(QStringLiteral("清洁时间："), panel_));
    fields->addWidget(cleanedAt_);
    fields->addWidget(new QLabel(QStringLiteral("保洁工费："), panel_));
    fields->addWidget(fee_);
    fields->addWidget(new QLabel(QStringLiteral("备 注："), panel_));
    fields->addWidget(remark_, 1);
    fields->addWidget(save);
    // The cast is unchecked: the base form's top layout has to be a QVBoxLayout. The panel goes in
    // last, below what the base form has laid out.
    static_cast<QVBoxLayout *>(layout())->addWidget(panel_);
    panel_->hide();
    resize(1000, 600);

    connect(correct, &QPushButton::clicked, this, &TForm69::askToCorrect);
    connect(save, &QPushButton::clicked, this, &TForm69::saveCorrection);
}

// Defined here because destroying the unique_ptr needs the complete TForm66, which the header only
// forward-declares.
TForm69::~TForm69() = default;

void TForm69::showEvent(QShowEvent *event)
{
    RecordQueryForm::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Resetting then would close a panel someone is typing in.
    if (event->spontaneous())
        return;
    queried_ = false;
    closePanel();
    ShowingErrors(*context_.messages, [this] {
        // Names are read on each real show, so operators added since the last one appear. If the
        // read throws, neither box is refilled.
        cleanerNames_ = CleanerNames(session_);
        fillNames(cleaner_, cleanerNames_);
        fillNames(panelCleaner_, cleanerNames_);
    });
}

void TForm69::closeEvent(QCloseEvent *event)
{
    // The confirmation form has no parent and would not go away with this one. It is closed first,
    // so that no approval arrives for a form that is closing.
    confirmation_->close();
    closePanel();
    RecordQueryForm::closeEvent(event);
}

void TForm69::runQuery()
{
    if (cleaner_->currentIndex() < 0) {
        context_.messages->information(kNoCleaner);
        return;
    }
    runDateQuery(Filter::equals(kCleaner, cleaner_->currentText()));
    queried_ = true;
}

// The selected row wins, then the current one, then row 0. With neither, currentIndex().row() is
// -1 and the result is 0, even for an empty list, so callers must check rowCount() first.
int TForm69::selectedRow() const
{
    const QModelIndexList selected = grid()->selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? grid()->currentIndex().row() : selected.first().row();
    return row >= 0 ? row : 0;
}

void TForm69::askToCorrect()
{
    if (rows()->rowCount() == 0) {
        context_.messages->information(kNothingToCorrect);
        return;
    }
    // An approval allows one correction: a new one starts from a closed panel.
    closePanel();
    // The row's ID is captured by value, not its position, so moving the selection while the
    // supervisor is being asked does not change which record gets corrected.
    const qint64 id = rows()->rowId(selectedRow());
    confirmation_->ask(this, [this, id](const QString &) { return fillPanel(id); });
}

// Reads the record from the database instead of the grid, whose values may be older. On either
// false return the panel stays hidden and unbound.
bool TForm69::fillPanel(qint64 id)
{
    std::optional<CleaningRecord> record;
    if (!ShowingErrors(*context_.messages, [&] { record = ReadCleaningRecord(session_, id); }))
        return false;
    if (!record) {
        context_.messages->information(kRecordGone);
        return false;
    }
    showInPanel(*record);
    panel_->show();
    return true;
}

void TForm69::showInPanel(const CleaningRecord &record)
{
    // A cleaner who has left is offered too, so the rest of the record can
    // be corrected without choosing someone else.
    QStringList names = cleanerNames_;
    if (!record.cleaner.isEmpty() && !names.contains(record.cleaner))
        names << record.cleaner;
    // names is a local copy, so a departed cleaner added for this record is not offered for the
    // next one.
    fillNames(panelCleaner_, names);
    // findText gives -1 if the stored name is not in the list, as with a record without a cleaner.
    // The box then stays unpicked and a save is refused until someone is chosen.
    panelCleaner_->setCurrentIndex(panelCleaner_->findText(record.cleaner));
    // Trimmed for editing; CorrectCleaningRecord pads the number again before storing it.
    room_->setText(record.room.trimmed());
    cleanedAt_->setText(TextFormats::dateTime(record.cleanedAt));
    ShowAmount(fee_, record.fee);
    remark_->setText(record.remark);
    remark_->setCursorPosition(0);
    // Keeps the record exactly as read, not as displayed. The save compares it with the stored
    // row, and a trimmed room number would make an untouched row look changed.
    bound_ = record;
}

// Unbinding and hiding belong together, since saveCorrection tests bound_ and not the panel's
// visibility.
void TForm69::closePanel()
{
    bound_.reset();
    panel_->hide();
}

void TForm69::saveCorrection()
{
    if (!bound_)
        return;
    // Takes its own copy of the bound record. closePanel and showInPanel both alter bound_ before
    // relist needs the ID below.
    const CleaningCorrection correction{*bound_,
                                        panelCleaner_->currentIndex() < 0 ? QString() : panelCleaner_->currentText(),
                                        room_->text(),
                                        cleanedAt_->text(),
                                        AmountIn(fee_),
                                        remark_->text()};
    CorrectionResult result;
    const CommitEnd end =
        CommittingStep(*context_.messages, {}, [&] { result = CorrectCleaningRecord(session_, correction); });
    // The panel stays open with the typed values and the same bound record, so the save can be
    // tried again.
    if (end == CommitEnd::Failed)
        return;
    if (end == CommitEnd::Done)
        context_.messages->information(result.message);
    // A correction that may have been saved goes on as one that was.
    if (end == CommitEnd::Done && !result.corrected) {
        // Refusals part here. A missing cleaner, unreadable time or refused fee leaves the panel
        // as typed, a deleted row closes it, and a changed row refills it. Say the panel was
        // filled with a fee of 20 and another desk stored 25: this save is refused, the panel
        // shows 25 and is bound to that row, and the next save passes the comparison unless the
        // row changes again.
        if (result.message == kRecordGone)
            closePanel();
        if (result.current) {
            // The same approval goes on, from the row as it is now.
            showInPanel(*result.current);
            ShowingErrors(*context_.messages, [&] { relist(correction.asRead.id); });
        }
        return;
    }
    closePanel();
    ShowingErrors(*context_.messages, [&] { relist(correction.asRead.id); });
}

// After a query the filter is the 查询标志 mark, not the cleaner and days, because a correction may
// have changed the very values that were searched for. A row that is no longer listed is not
// selected.
void TForm69::relist(qint64 selectId)
{
    const RecordQueryDescription &d = description();
    const DateRangeQuery query{d.table, d.dateColumn, d.extra, d.columns, d.sort};
    rows()->setRows(ListQueryRows(session_, query, queried_ ? Filter::equals(kMark, 1) : Filter{}));
    if (const int row = rows()->rowWithId(selectId); row >= 0)
        grid()->selectRow(row);
}
