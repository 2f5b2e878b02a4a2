/*
 * Builds a query window from a RecordQueryDescription and runs its queries. The constructor lays
 * out the controls and reads no records; each non-spontaneous show resets the controls and lists
 * the table. A query starts in runQuery, becomes a Filter in runKind, and goes either to listWhere
 * (plain listing) or to runDateQuery (marked rows). Both end in showRows, which fills the upper
 * grid and, through the row selection, refreshDetail for the lower one. description_.kinds and
 * kinds_ run in parallel: one index, also the radio button's id, serves both.
 */
#include "common/ui/record_query_form.h"

#include "common/clock.h"
#include "common/db/date_range_marks.h"
#include "common/message_service.h"
#include "common/text/print_header_ini.h"
#include "common/text/text_formats.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/form_buttons.h"
#include "common/ui/grid_print.h"
#include "common/ui/query_pickers.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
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
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <limits>

namespace {

// The range is set here because a QSpinBox stops at 99 by default and setValue clamps to the
// range: a start number of 10000 would show as 99. Negative numbers cannot be entered.
QSpinBox *numberBox(const QString &name, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, std::numeric_limits<int>::max());
    box->setMinimumWidth(100);
    return box;
}

// Both grids pass through here before any rows arrive, because fitColumns uses the FittedColumns
// of its grid without checking that there is one.
void setUpGrid(QTableView *grid)
{
    SetUpRecordGrid(grid);
    grid->verticalHeader()->setDefaultSectionSize(22);
    // Widths from the first rows: a log of many years is not measured whole.
    grid->horizontalHeader()->setResizeContentsPrecision(200);
    FittedColumns::install(grid);
}

void fitColumns(QTableView *grid)
{
    FittedColumns::of(grid)->fit();
}

// A point in time `seconds` after the start of `day` (86400: the next midnight).
QDateTime bound(const QDate &day, int seconds)
{
    // Whole days and the rest are added apart because QTime wraps at midnight. 86399 gives
    // 23:59:59 of `day`; 86400 gives one day and 0 seconds, so 00:00 of the next day, where
    // addSecs alone would fall back to the start of `day`.
    return TextFormats::naiveDateTime(day.addDays(seconds / 86400), QTime(0, 0).addSecs(seconds % 86400));
}

QString unreadableMessage(const QString &column, const QList<qint64> &ids)
{
    // Both values go into one arg call, so a percent sign with a digit inside the column name is
    // not taken for the second place.
    return QStringLiteral("以下记录的%1不是有效日期，未列入查询结果（记录号：%2）").arg(column, LeftOutRowsText(ids));
}

} // namespace

GridPrint::Options RecordQueryPrint(const QString &title)
{
    GridPrint::Options options;
    options.title = title;
    options.headerRight = QStringLiteral("第 %PageNo/%PageCount 页");
    options.footLeft = QStringLiteral("打印日期: %Date %Time");
    options.footRight = QStringLiteral("共有 %RecordCount 条记录");
    options.headerIniFolder = PrintHeaderIni::programFolder();
    return options;
}

GridPrint::Options TimedReportPrint(const QString &title)
{
    // The page and time marks are spelt differently here than in RecordQueryPrint and are passed
    // on as written. No headerIniFolder is set, so that option keeps its default.
    GridPrint::Options options;
    options.title = title;
    options.headerLeft = QStringLiteral("      打印时间：  &[date]   &[time]");
    options.headerRight = QStringLiteral("  第 &[Page] 页      共 &[Pages] 页");
    options.colour = true;
    return options;
}

RecordQueryKind RecordQueryKind::all(const QString &caption)
{
    RecordQueryKind kind;
    kind.caption = caption;
    kind.showAll = true;
    return kind;
}

RecordQueryKind RecordQueryKind::dayRange(const QString &caption, const QString &label, const QString &after)
{
    // Days is set even when both labels are empty: its presence alone makes runKind take the date
    // query, and makes the constructor create the day pickers.
    RecordQueryKind kind;
    kind.caption = caption;
    kind.days = Days{label, after};
    return kind;
}

RecordQueryKind RecordQueryKind::exactText(const QString &caption, const QString &column, const QString &label)
{
    RecordQueryKind kind;
    kind.caption = caption;
    kind.text = Text{column, label};
    return kind;
}

RecordQueryKind RecordQueryKind::orderNumber(const QString &caption, const QString &label, int first)
{
    // The column is fixed to the order number; a kind that compares a number with another column
    // has to fill `number` itself.
    RecordQueryKind kind;
    kind.caption = caption;
    kind.number = Number{QStringLiteral("业务单编号"), label, first};
    return kind;
}

RecordQueryKind RecordQueryKind::pickList(const QString &caption, const Pick &pick)
{
    RecordQueryKind kind;
    kind.caption = caption;
    kind.pick = pick;
    return kind;
}

// The description is copied, so the caller's may go away, while session, messages and clock are
// kept as references and must outlive the form. The print folder is settled from the working
// directory at this moment; a later change of directory does not move it. bar_ starts without a
// parent and gets one when it is added to the upper layout.
RecordQueryForm::RecordQueryForm(DbSession &session, MessageService &messages, const Clock &clock,
                                 const RecordQueryDescription &description, QWidget *parent)
    : QWidget(parent, Qt::Window),
      session_(session),
      messages_(messages),
      clock_(clock),
      description_(description),
      grid_(new QTableView(this)),
      model_(new RecordRowsModel(description.columns, this)),
      bar_(new QHBoxLayout),
      pdfFolder_(QDir::current().filePath(QStringLiteral("print")))
{
    setObjectName(description.objectName);
    setWindowTitle(description.caption);

    using KindGroups = RecordQueryDescription::KindGroups;
    const bool withKinds = !description.kinds.empty();
    const bool inlineKinds = withKinds && description.kindGroups == KindGroups::Inline;
    // The form's own day range exists only without kinds. With kinds, the pickers are made only if
    // one of them has days, so from_ and to_ may be null and runQuery tests for that.
    const bool ownDays = !withKinds && !description.dateColumn.isEmpty();
    bool kindDays = false;
    for (const RecordQueryKind &kind : description.kinds)
        kindDays = kindDays || kind.days.has_value();
    if (ownDays || kindDays) {
        from_ = NewDayPicker(QStringLiteral("DateTimePicker1"), this);
        to_ = NewDayPicker(QStringLiteral("DateTimePicker2"), this);
        // The two time pickers are created together, so code that finds fromTime_ set may use
        // toTime_ as well.
        if (description.timePickers) {
            fromTime_ = NewTimePicker(QStringLiteral("TimePicker1"), this);
            toTime_ = NewTimePicker(QStringLiteral("TimePicker2"), this);
        }
    }

    grid_->setObjectName(QStringLiteral("DBGrid1"));
    // The model is set before the selection is connected below, since setModel gives the view a
    // new selection model and a connection to the earlier one would be lost.
    grid_->setModel(model_);
    setUpGrid(grid_);

    QPushButton *query = (withKinds || ownDays)
        ? NamedButton(QStringLiteral("   查  询"), QStringLiteral("QueryButton"), this) : nullptr;
    QPushButton *print = description.printCaption.isEmpty()
        ? nullptr : NamedButton(description.printCaption, QStringLiteral("PrintButton"), this);
    QPushButton *back = NamedButton(description.backCaption, QStringLiteral("CloseButton"), this);

    // Kinds in their own row, above the buttons, unless inline.
    QHBoxLayout *kindRow = nullptr;
    if (withKinds) {
        auto *radios = new QButtonGroup(this);
        QBoxLayout *radioLayout = bar_;
        // Inline radio buttons go straight onto the query bar; otherwise they stand in a box of
        // their own, and kindRow takes that box and then the condition groups.
        if (!inlineKinds) {
            auto *box = new QGroupBox(description.kindsTitle, this);
            box->setObjectName(QStringLiteral("KindBox"));
            radioLayout = new QVBoxLayout(box);
            kindRow = new QHBoxLayout;
            kindRow->addWidget(box);
        }
        // Sized once before the loop, so the reference `controls` stays valid and place i belongs
        // to description.kinds[i], as resetKinds and runKind expect.
        kinds_.resize(description.kinds.size());
        for (size_t i = 0; i < description.kinds.size(); ++i) {
            const RecordQueryKind &kind = description.kinds[i];
            KindControls &controls = kinds_[i];
            controls.radio = new QRadioButton(kind.caption, this);
            controls.radio->setObjectName(QStringLiteral("KindRadio%1").arg(i + 1));
            // The id is the kind's index, which idClicked hands to kindChosen.
            radios->addButton(controls.radio, int(i));
            radioLayout->addWidget(controls.radio);
            if (inlineKinds) {
                kindControls(kind, controls, this);
                continue;
            }
            // A show-all kind has no conditions to lay out; its group stays null and showKindGroup
            // passes over it.
            if (kind.showAll)
                continue;
            controls.group = new QGroupBox(kind.groupTitle, this);
            controls.group->setObjectName(QStringLiteral("KindGroup%1").arg(i + 1));
            kindControls(kind, controls, controls.group);
            kindRow->addWidget(controls.group);
        }
        if (kindRow)
            kindRow->addStretch();
        // idClicked answers to clicks, not to setChecked, so the reset at each show can check the
        // first radio button without starting a listing.
        connect(radios, &QButtonGroup::idClicked, this, &RecordQueryForm::kindChosen);
        // Only the first kind's group counts for the form's first size, so it
        // opens centred at the size it shows.
        showKindGroup(0);
        // The first number box among the kinds becomes the order number box, unless the second
        // order button replaces it with its own further down.
        for (const KindControls &controls : kinds_)
            if (controls.number && !orderNumber_)
                orderNumber_ = controls.number;
    } else if (ownDays) {
        bar_->addWidget(new QLabel(description.dateLabel, this));
        addDays(bar_, this);
    }
    bar_->addSpacing(12);
    // The query button comes first here, so that each of the two buttons stands behind the
    // controls it reads.
    if (description.secondOrderButton) {
        bar_->addWidget(query);
        orderNumber_ = numberBox(QStringLiteral("OrderNumberBox"), this);
        bar_->addWidget(new QLabel(description.orderLabel, this));
        bar_->addWidget(orderNumber_);
        bar_->addSpacing(12);
        orderQuery_ = NamedButton(QStringLiteral("   查  询"), QStringLiteral("OrderQueryButton"), this);
        bar_->addWidget(orderQuery_);
        connect(orderQuery_, &QPushButton::clicked, this, &RecordQueryForm::runOrderQuery);
    } else if (query) {
        bar_->addWidget(query);
    }
    if (description.locate) {
        bar_->addWidget(new QLabel(description.locate->label, this));
        locateBox_ = numberBox(QStringLiteral("LocateNumberBox"), this);
        bar_->addWidget(locateBox_);
        locateButton_ = NamedButton(description.locate->caption, QStringLiteral("LocateButton"), this);
        bar_->addWidget(locateButton_);
        bar_->addSpacing(12);
        connect(locateButton_, &QPushButton::clicked, this, &RecordQueryForm::locateRow);
    }
    if (print)
        bar_->addWidget(print);
    bar_->addWidget(back);
    bar_->addStretch();

    auto *layout = new QVBoxLayout(this);
    // `body` and `upper` move inwards as containers are added: the form, then the tab page, then
    // the panel. Query controls and the main grid go into `upper`, the lower grid into `body`,
    // which keeps it outside the panel.
    QVBoxLayout *body = layout;
    if (!description.pageCaption.isEmpty()) {
        auto *tabs = new QTabWidget(this);
        tabs->setObjectName(QStringLiteral("PageControl1"));
        auto *page = new QWidget(tabs);
        page->setObjectName(QStringLiteral("TabSheet1"));
        body = new QVBoxLayout(page);
        tabs->addTab(page, description.pageCaption);
        layout->addWidget(tabs, 1);
    }
    QVBoxLayout *upper = body;
    if (!description.panelTitle.isEmpty()) {
        auto *panel = new QGroupBox(description.panelTitle, this);
        panel->setObjectName(QStringLiteral("UpperPanel"));
        upper = new QVBoxLayout(panel);
        body->addWidget(panel, 1);
    }
    if (kindRow)
        upper->addLayout(kindRow);
    upper->addLayout(bar_);
    upper->addWidget(grid_, 1);
    if (description.detail) {
        detailGrid_ = new QTableView(this);
        detailGrid_->setObjectName(QStringLiteral("DBGrid2"));
        detailModel_ = new RecordRowsModel(description.detail->columns, this);
        detailGrid_->setModel(detailModel_);
        setUpGrid(detailGrid_);
        body->addWidget(detailGrid_, 1);
        // The lower grid follows the selection, by mouse or keys.
        connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &RecordQueryForm::refreshDetail);
    }
    resize(900, description.detail ? 680 : 560);

    // runQuery and printPreview are virtual, and the connections call them as such, so a derived
    // form's override is reached by the same buttons.
    if (query)
        connect(query, &QPushButton::clicked, this, &RecordQueryForm::runQuery);
    if (print)
        connect(print, &QPushButton::clicked, this, &RecordQueryForm::printPreview);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

void RecordQueryForm::addDays(QBoxLayout *layout, QWidget *parent)
{
    layout->addWidget(new QLabel(QStringLiteral("从"), parent));
    layout->addWidget(from_);
    if (fromTime_)
        layout->addWidget(fromTime_);
    layout->addWidget(new QLabel(QStringLiteral("至"), parent));
    layout->addWidget(to_);
    if (toTime_)
        layout->addWidget(toTime_);
}

// `parent` also chooses the layout: the form itself means the query bar, any other widget gets a
// new row of its own. The parts are added in a fixed order, so a kind that has several shows them
// as list, days, text, number, fixed list.
void RecordQueryForm::kindControls(const RecordQueryKind &kind, KindControls &controls, QWidget *parent)
{
    // Inline controls join the query bar; a group lays out its own.
    QBoxLayout *layout = parent == this ? static_cast<QBoxLayout *>(bar_) : new QHBoxLayout(parent);
    const auto label = [&](const QString &text) {
        if (!text.isEmpty())
            layout->addWidget(new QLabel(text, parent));
    };
    if (kind.pick) {
        label(kind.pick->label);
        controls.pick = new QComboBox(parent);
        controls.pick->setObjectName(QStringLiteral("KindList"));
        controls.pick->setMinimumWidth(140);
        layout->addWidget(controls.pick);
    }
    if (kind.days) {
        // The form has a single set of pickers, moved into the kind's group so that they are
        // hidden or disabled along with it. A second kind with days would take them away from the
        // first.
        from_->setParent(parent);
        to_->setParent(parent);
        if (fromTime_) {
            fromTime_->setParent(parent);
            toTime_->setParent(parent);
        }
        label(kind.days->label);
        addDays(layout, parent);
        label(kind.days->after);
    }
    if (kind.text) {
        label(kind.text->label);
        controls.text = new QLineEdit(parent);
        controls.text->setObjectName(QStringLiteral("KindTextEdit"));
        controls.text->setMinimumWidth(120);
        layout->addWidget(controls.text);
        // Return runs the kind whose radio button is checked, which with Inline need not be the
        // one this edit belongs to.
        connect(controls.text, &QLineEdit::returnPressed, this, &RecordQueryForm::runQuery);
    }
    if (kind.number) {
        label(kind.number->label);
        controls.number = numberBox(QStringLiteral("OrderNumberBox"), parent);
        layout->addWidget(controls.number);
    }
    if (kind.shown) {
        label(kind.shown->label);
        controls.shown = new QComboBox(parent);
        controls.shown->setObjectName(QStringLiteral("ShownList"));
        controls.shown->addItems(kind.shown->items);
        // The items have to be there first: in a list that cannot be edited, setCurrentText only
        // selects an existing entry.
        controls.shown->setCurrentText(kind.shown->text);
        controls.shown->setEnabled(false);
        layout->addWidget(controls.shown);
    }
}

RecordQueryForm::~RecordQueryForm() = default;

void RecordQueryForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps its query.
    if (event->spontaneous())
        return;
    const QDate today = clock_.now().date();
    if (from_) {
        // With fromDaysBeforeToday at 7 the range runs from a week ago to today; at 0 both pickers
        // show today.
        from_->setDate(today.addDays(-description_.fromDaysBeforeToday));
        to_->setDate(today);
    }
    if (fromTime_) {
        // addSecs wraps at midnight, so 86399 shows 23:59:59 but 86400 would show 00:00; this is
        // why the seconds must stay below 86400 when there are time pickers.
        fromTime_->setTime(QTime(0, 0).addSecs(description_.fromSeconds));
        toTime_->setTime(QTime(0, 0).addSecs(description_.toSeconds));
    }
    // A number box that belongs to a kind is set in resetKinds from that kind's own first number
    // instead.
    if (orderNumber_ && description_.secondOrderButton)
        orderNumber_->setValue(description_.firstOrderNumber);
    if (locateBox_)
        locateBox_->setValue(description_.locate->first);
    // Controls are reset before the listing, but the listing does not read them: it shows all the
    // form's rows, whatever days or kind stand selected.
    resetKinds();
    listAll();
}

void RecordQueryForm::resetKinds()
{
    if (kinds_.empty())
        return;
    for (size_t i = 0; i < kinds_.size(); ++i) {
        const RecordQueryKind &kind = description_.kinds[i];
        KindControls &controls = kinds_[i];
        if (controls.text)
            controls.text->clear();
        if (controls.number)
            controls.number->setValue(kind.number->first);
        if (controls.shown)
            controls.shown->setCurrentText(kind.shown->text);
        if (controls.pick) {
            // Refilled, so names added or removed since are offered as they are now.
            controls.pick->clear();
            // The names are read before anything is added, so a read that throws leaves the list
            // empty, not half filled.
            ShowingErrors(messages_, [&] {
                QStringList names = kind.pick->names(session_);
                if (kind.pick->resetMeansAny)
                    names.prepend(kind.pick->resetText);
                controls.pick->addItems(names);
            });
            if (kind.pick->resetMeansAny) {
                controls.pick->setCurrentIndex(0);
            } else {
                // The reset text is shown as a placeholder and is not an entry of the list. The
                // index is set to -1 because filling the list can make the first name current;
                // runKind takes -1 to mean the reset text.
                controls.pick->setPlaceholderText(kind.pick->resetText);
                controls.pick->setCurrentIndex(-1);
            }
        }
    }
    kinds_.front().radio->setChecked(true);
    showKindGroup(0);
}

// Choosing a kind with conditions leaves the rows as they are until the query button is pressed.
// Clicking a show-all kind lists at once, also when it was already chosen.
void RecordQueryForm::kindChosen(int index)
{
    showKindGroup(index);
    if (description_.kinds[size_t(index)].showAll)
        listAll();
}

// With Inline there are no groups, so nothing changes.
void RecordQueryForm::showKindGroup(int index)
{
    const bool hide = description_.kindGroups == RecordQueryDescription::KindGroups::ShownWhileChosen;
    for (size_t i = 0; i < kinds_.size(); ++i) {
        if (QGroupBox *group = kinds_[i].group) {
            const bool chosen = int(i) == index;
            if (hide)
                group->setVisible(chosen);
            else
                group->setEnabled(chosen);
        }
    }
}

// Gives -1 without kinds, and also before the first show, since no radio button is checked until
// resetKinds.
int RecordQueryForm::chosenKind() const
{
    for (size_t i = 0; i < kinds_.size(); ++i)
        if (kinds_[i].radio->isChecked())
            return int(i);
    return -1;
}

void RecordQueryForm::closeEvent(QCloseEvent *event)
{
    // The rows are dropped on closing, as the next show reads them anew.
    model_->clear();
    if (detailModel_)
        detailModel_->clear();
    QWidget::closeEvent(event);
}

void RecordQueryForm::listAll()
{
    listWhere({});
}

void RecordQueryForm::listWhere(const Filter &filter)
{
    // The rows are read before showRows is entered, so if reading throws, the grid keeps its
    // former rows.
    ShowingErrors(messages_, [&] { showRows(ListQueryRows(session_, query(), filter)); });
}

// Works on a copy of the description's extra condition, so conditions do not pile up from one
// query to the next. The date queries need `also` merged in here because the marking functions
// take no separate filter; listWhere passes its filter beside the query.
DateRangeQuery RecordQueryForm::query(const Filter &also) const
{
    Filter extra = description_.extra;
    for (const Filter::Condition &c : also.conditions())
        extra.andCompare(c.column, c.op, c.value);
    return {description_.table, description_.dateColumn, extra, description_.columns, description_.sort};
}

void RecordQueryForm::runQuery()
{
    const int chosen = chosenKind();
    if (chosen >= 0)
        runKind(chosen);
    else if (from_)
        runDateQuery();
}

// Conditions of all parts the kind has are AND-ed, starting from a copy of kind.also. An index
// outside the kinds throws from at().
void RecordQueryForm::runKind(int index)
{
    const RecordQueryKind &kind = description_.kinds.at(size_t(index));
    const KindControls &controls = kinds_.at(size_t(index));
    if (kind.showAll)
        return;
    Filter conditions = kind.also;
    if (kind.pick) {
        // The reset text is matched like any other unless it means any value.
        const bool any = kind.pick->resetMeansAny && controls.pick->currentIndex() == 0;
        // Example: names A and B with reset text X. If X means any value, the list is X, A, B;
        // entry 0 adds no condition and entry 1 asks for A. If not, the list is A, B, and while
        // nothing is picked the index is -1 and the column is compared with X.
        const QString text = controls.pick->currentIndex() < 0 ? kind.pick->resetText : controls.pick->currentText();
        if (!any)
            conditions.andEquals(kind.pick->column, text);
    }
    // An empty edit is not skipped: the condition is added with the empty text.
    if (kind.text)
        conditions.andEquals(kind.text->column, controls.text->text());
    if (kind.number)
        conditions.andEquals(kind.number->column, controls.number->value());
    if (kind.days)
        runDateQuery(conditions);
    else
        listWhere(conditions);
}

// Compares the order number column whatever column a kind's number names. The form's extra
// condition still applies, through listWhere.
void RecordQueryForm::runOrderQuery()
{
    if (orderNumber_)
        listWhere(Filter::equals(QStringLiteral("业务单编号"), orderNumber_->value()));
}

void RecordQueryForm::runDateQuery()
{
    runDateQuery({});
}

// The time picker decides where there is one, otherwise fromSeconds. Needs from_, so the form must
// have day pickers.
QDateTime RecordQueryForm::firstBound() const
{
    if (fromTime_)
        return TextFormats::naiveDateTime(from_->date(), fromTime_->time());
    return bound(from_->date(), description_.fromSeconds);
}

QDateTime RecordQueryForm::lastBound() const
{
    if (toTime_)
        return TextFormats::naiveDateTime(to_->date(), toTime_->time());
    // Only this way can the range end at the next midnight: the 3rd with toSeconds 86400 gives the
    // 4th at 00:00, with 86399 the 3rd at 23:59:59.
    return bound(to_->date(), description_.toSeconds);
}

// Call it only on a form with day pickers, as from_ and to_ are used unchecked.
void RecordQueryForm::runDateQuery(const Filter &also)
{
    ShowingErrors(messages_, [&] {
        const DateRangeQuery picked = query(also);
        // Three cases, tried in this order: one column holding date and time, a day column with a
        // separate time column, or days alone. The seconds and time pickers count in the first
        // two; the last passes just the two dates.
        MarkedRows marked = description_.dateTimeColumn
            ? MarkRowsInTimeRange(session_, picked, firstBound(), lastBound())
            : !description_.timeColumn.isEmpty()
            ? MarkRowsInDayTimeRange(session_, picked, description_.timeColumn, firstBound(), lastBound())
            : MarkRowsInDateRange(session_, picked, from_->date(), to_->date());
        // Only the rows are moved out, so the list of unreadable ids can still be read afterwards.
        // The rows are shown before the message, so the user sees the result behind it.
        showRows(std::move(marked.rows));
        if (!marked.unreadableIds.isEmpty())
            messages_.information(unreadableMessage(description_.dateColumn, marked.unreadableIds));
    });
}

// Selecting the first row makes it current, and the currentRowChanged connection then fills the
// lower grid. Without rows there is nothing to select, so refreshDetail is called directly to
// empty it.
void RecordQueryForm::showRows(Table rows)
{
    model_->setRows(std::move(rows));
    fitColumns(grid_);
    if (model_->rowCount() > 0)
        grid_->selectRow(0);
    else
        refreshDetail();
}

// Runs a query for every change of the current row, so stepping through the upper grid with the
// keys reads the lower table each time.
void RecordQueryForm::refreshDetail()
{
    if (!detailModel_)
        return;
    const RecordQueryDetail &detail = *description_.detail;
    const int row = grid_->currentIndex().row();
    Filter keys;
    // An invalid index has row -1; an index beyond the last row is treated the same way.
    if (row < 0 || row >= model_->rowCount()) {
        // Nothing selected above: nothing below.
        keys.andIn(QStringLiteral("ID"), {});
    } else {
        // Each upper name must be among the form's columns, as its position is looked up by name.
        // A pair (A, B) with 10023 shown under A in the selected row asks for lower rows whose B
        // equals 10023; several pairs must all match.
        for (const auto &[upper, lower] : detail.keys) {
            const int column = int(model_->columns().indexOf(upper));
            keys.andEquals(lower, model_->index(row, column).data());
        }
    }
    ShowingErrors(messages_, [&] {
        // The date column is left empty because the lower rows are picked by key, not by day.
        detailModel_->setRows(
            ListQueryRows(session_, {detail.table, {}, detail.extra, detail.columns, detail.sort}, keys));
        fitColumns(detailGrid_);
        if (detailModel_->rowCount() > 0)
            detailGrid_->selectRow(0);
    });
}

void RecordQueryForm::locateRow()
{
    const RecordQueryDescription::Locate &locate = *description_.locate;
    // Searches the rows already listed and reads nothing from the database, so a row left out by
    // the last query is not found. The number is compared as text: 10023 looks for "10023".
    const int row = model_->firstRowWhere(locate.column, QString::number(locateBox_->value()));
    if (row < 0) {
        messages_.information(locate.notFound);
        return;
    }
    // Selecting also moves the current row, so the lower grid follows to the found record.
    grid_->selectRow(row);
    grid_->scrollTo(model_->index(row, 0));
}

GridPrint RecordQueryForm::gridPrint() const
{
    const bool lower = description_.printDetail && detailGrid_;
    // A copy, since the sum columns are appended to it: adding them to description_.print would
    // repeat them at every print.
    GridPrint::Options options = description_.print;
    const QStringList &columns = lower ? detailModel_->columns() : model_->columns();
    // Names are turned into positions in the grid being printed: with columns ID and 金额, the name
    // 金额 gives 1. A name that grid does not have is skipped.
    for (const QString &name : description_.printSums) {
        const int column = int(columns.indexOf(name));
        if (column >= 0)
            options.sumColumns << column;
    }
    GridPrint print = GridPrint::fromView(lower ? detailGrid_ : grid_, options);
    // The time comes from the form's clock, the same one that sets the day pickers.
    print.setPrintTime(clock_.now());
    return print;
}

void RecordQueryForm::printPreview()
{
    gridPrint().preview(this, pdfFolder_, messages_);
}
