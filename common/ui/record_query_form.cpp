#include "common/ui/record_query_form.h"

#include "common/clock.h"
#include "common/db/date_range_marks.h"
#include "common/message_service.h"
#include "common/text/print_header_ini.h"
#include "common/text/text_formats.h"
#include "common/ui/form_buttons.h"
#include "common/ui/grid_print.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <limits>

namespace {

// Unreadable day texts named in the message, at most.
constexpr int kNamedUnreadable = 20;

QDateEdit *dayPicker(const QString &name, QWidget *parent)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    picker->setCalendarPopup(true);
    picker->setMinimumWidth(picker->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-31")) + 44);
    return picker;
}

QSpinBox *numberBox(QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QStringLiteral("OrderNumberBox"));
    box->setRange(0, std::numeric_limits<int>::max());
    box->setMinimumWidth(100);
    return box;
}

// A point in time `seconds` after the start of `day` (86400: the next midnight).
QDateTime bound(const QDate &day, int seconds)
{
    return TextFormats::naiveDateTime(day.addDays(seconds / 86400), QTime(0, 0).addSecs(seconds % 86400));
}

QString unreadableMessage(const QString &column, const QList<qint64> &ids)
{
    QStringList named;
    for (int i = 0; i < ids.size() && i < kNamedUnreadable; ++i)
        named << QString::number(ids[i]);
    QString list = named.join(QStringLiteral(", "));
    if (ids.size() > kNamedUnreadable)
        list += QStringLiteral(" 等共 %1 条").arg(ids.size());
    return QStringLiteral("以下记录的%1不是有效日期，未列入查询结果（记录号：%2）").arg(column, list);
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

RecordQueryForm::RecordQueryForm(DbSession &session, MessageService &messages, const Clock &clock,
                                 const RecordQueryDescription &description, QWidget *parent)
    : QWidget(parent, Qt::Window),
      session_(session),
      messages_(messages),
      clock_(clock),
      description_(description),
      from_(dayPicker(QStringLiteral("DateTimePicker1"), this)),
      to_(dayPicker(QStringLiteral("DateTimePicker2"), this)),
      grid_(new QTableView(this)),
      model_(new RecordRowsModel(description.columns, this)),
      bar_(new QHBoxLayout),
      pdfFolder_(QDir::current().filePath(QStringLiteral("print")))
{
    setObjectName(description.objectName);
    setWindowTitle(description.caption);

    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setModel(model_);
    SetUpRecordGrid(grid_);
    grid_->verticalHeader()->setDefaultSectionSize(22);
    // Widths from the first rows: a log of many years is not measured whole.
    grid_->horizontalHeader()->setResizeContentsPrecision(200);
    grid_->horizontalHeader()->setStretchLastSection(true);

    QPushButton *query = NamedButton(QStringLiteral("   查  询"), QStringLiteral("QueryButton"), this);
    QPushButton *print = NamedButton(description.printCaption, QStringLiteral("PrintButton"), this);
    QPushButton *back = NamedButton(QStringLiteral("  返回主界面"), QStringLiteral("CloseButton"), this);

    using OrderQuery = RecordQueryDescription::OrderQuery;
    if (description.orderQuery == OrderQuery::Choice) {
        dateKind_ = new QRadioButton(description.dateKindCaption, this);
        dateKind_->setObjectName(QStringLiteral("DateKindRadio"));
        orderKind_ = new QRadioButton(description.orderKindCaption, this);
        orderKind_->setObjectName(QStringLiteral("OrderKindRadio"));
        // A group, so radio buttons a form adds to the window stay apart.
        auto *kinds = new QButtonGroup(this);
        kinds->addButton(dateKind_);
        kinds->addButton(orderKind_);
        dateKind_->setChecked(true);
        bar_->addWidget(dateKind_);
    }
    bar_->addWidget(new QLabel(description.dateLabel, this));
    bar_->addWidget(new QLabel(QStringLiteral("从"), this));
    bar_->addWidget(from_);
    bar_->addWidget(new QLabel(QStringLiteral("至"), this));
    bar_->addWidget(to_);
    bar_->addSpacing(12);
    if (description.orderQuery == OrderQuery::SecondButton)
        bar_->addWidget(query);
    if (description.orderQuery != OrderQuery::None) {
        orderNumber_ = numberBox(this);
        orderNumber_->setValue(description.firstOrderNumber);
        if (orderKind_)
            bar_->addWidget(orderKind_);
        bar_->addWidget(new QLabel(description.orderLabel, this));
        bar_->addWidget(orderNumber_);
        bar_->addSpacing(12);
    }
    if (description.orderQuery == OrderQuery::SecondButton) {
        orderQuery_ = NamedButton(QStringLiteral("   查  询"), QStringLiteral("OrderQueryButton"), this);
        bar_->addWidget(orderQuery_);
        connect(orderQuery_, &QPushButton::clicked, this, &RecordQueryForm::runOrderQuery);
    } else {
        bar_->addWidget(query);
    }
    bar_->addWidget(print);
    bar_->addWidget(back);
    bar_->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar_);
    layout->addWidget(grid_, 1);
    resize(900, 560);

    connect(query, &QPushButton::clicked, this, &RecordQueryForm::runQuery);
    connect(print, &QPushButton::clicked, this, &RecordQueryForm::printPreview);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

RecordQueryForm::~RecordQueryForm() = default;

void RecordQueryForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps its query.
    if (event->spontaneous())
        return;
    const QDate today = clock_.now().date();
    from_->setDate(today.addDays(-description_.fromDaysBeforeToday));
    to_->setDate(today);
    if (dateKind_)
        dateKind_->setChecked(true);
    if (orderNumber_)
        orderNumber_->setValue(description_.firstOrderNumber);
    listAll();
}

void RecordQueryForm::closeEvent(QCloseEvent *event)
{
    model_->clear();
    QWidget::closeEvent(event);
}

void RecordQueryForm::listAll()
{
    listWhere({});
}

void RecordQueryForm::listWhere(const Filter &filter)
{
    ShowingErrors(messages_, [&] { showRows(ListQueryRows(session_, query(), filter)); });
}

DateRangeQuery RecordQueryForm::query(const Filter &also) const
{
    Filter extra = description_.extra;
    for (const Filter::Condition &c : also.conditions())
        extra.andCompare(c.column, c.op, c.value);
    return {description_.table, description_.dateColumn, extra, description_.columns, description_.sort};
}

void RecordQueryForm::runQuery()
{
    if (orderKind_ && orderKind_->isChecked())
        runOrderQuery();
    else
        runDateQuery();
}

void RecordQueryForm::runOrderQuery()
{
    if (orderNumber_)
        listWhere(Filter::equals(QStringLiteral("业务单编号"), orderNumber_->value()));
}

void RecordQueryForm::runDateQuery()
{
    runDateQuery({});
}

void RecordQueryForm::runDateQuery(const Filter &also)
{
    ShowingErrors(messages_, [&] {
        const QDate from = from_->date();
        const QDate to = to_->date();
        const QDateTime first = bound(from, description_.fromSeconds);
        const QDateTime last = bound(to, description_.toSeconds);
        const DateRangeQuery picked = query(also);
        MarkedRows marked = description_.dateTimeColumn ? MarkRowsInTimeRange(session_, picked, first, last)
            : !description_.timeColumn.isEmpty()
            ? MarkRowsInDayTimeRange(session_, picked, description_.timeColumn, first, last)
            : MarkRowsInDateRange(session_, picked, from, to);
        showRows(std::move(marked.rows));
        if (!marked.unreadableIds.isEmpty())
            messages_.information(unreadableMessage(description_.dateColumn, marked.unreadableIds));
    });
}

void RecordQueryForm::showRows(Table rows)
{
    model_->setRows(std::move(rows));
    grid_->resizeColumnsToContents();
    // The last column stretches to the grid's edge.
    for (int column = 0; column + 1 < model_->columnCount(); ++column)
        grid_->setColumnWidth(column, grid_->columnWidth(column) + 16);
    if (model_->rowCount() > 0)
        grid_->selectRow(0);
}

GridPrint RecordQueryForm::gridPrint() const
{
    GridPrint print = GridPrint::fromView(grid_, description_.print);
    print.setPrintTime(clock_.now());
    return print;
}

void RecordQueryForm::printPreview()
{
    gridPrint().preview(this, pdfFolder_);
}
