/*
 * Shows the settled room lines in a grid, narrows them to one payment way and period on request,
 * and prints what is listed. Showing the form and running a query both end in showRows, which
 * keeps the table and its print title and then calls showDetail. showDetail builds a new model
 * from the kept table, so another way changes the detail column without a database read. The query
 * reads only the line whose radio button is checked, while the way box of either line can switch
 * the column. Closing drops the rows, and the next show reads them again.
 */
#include "frontdesk/statistics/settlement_report_form.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/text/text_formats.h"
#include "common/ui/form_buttons.h"
#include "common/ui/query_pickers.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_query_form.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/stay/stay_values.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <utility>

namespace {

// Each text must be spelled as in SettlementColumns: showDetail finds it by indexOf, which gives
// -1 for a text that is not there.
QStringList summedColumns()
{
    return {QStringLiteral("房费"), QStringLiteral("房间消费商品价"), QStringLiteral("电话费"),
            QStringLiteral("房间设施损坏赔偿"), QStringLiteral("应收款")};
}

// A line's bounds as the pickers hold them.
QDateTime startOf(const SettlementReportForm::Line &l)
{
    return TextFormats::naiveDateTime(l.fromDay->date(), l.fromTime->time());
}

QDateTime endOf(const SettlementReportForm::Line &l)
{
    return TextFormats::naiveDateTime(l.toDay->date(), l.toTime->time());
}

} // namespace

// The print folder is resolved against the working directory once, here, so a later change of that
// directory does not move it.
SettlementReportForm::SettlementReportForm(DbSession &session, FrontDeskContext &context, QWidget *parent)
    : QWidget(parent), session_(session), context_(context), grid_(new RecordGridView(this)),
      detailWay_(StayValue::kCash), pdfFolder_(QDir::current().filePath(QStringLiteral("print")))
{
    setObjectName(QStringLiteral("SettlementReportForm"));
    setWindowTitle(QStringLiteral("入住结算报表"));
    resize(1024, 600);

    auto *selection = new QGridLayout;
    addLine(0, QStringLiteral("按 退 房  时间从"), selection);
    addLine(1, QStringLiteral("按 入 住  时间从"), selection);
    selection->setColumnStretch(9, 1);

    SetUpRecordGrid(grid_);
    grid_->setObjectName(QStringLiteral("SettlementGrid"));
    grid_->verticalHeader()->setDefaultSectionSize(22);
    // Gives the grid its first, empty model. From here on model_ is set, and closeEvent uses it
    // without a null check.
    showDetail(StayValue::kCash);

    QPushButton *query = NamedButton(QStringLiteral("  查  询  &F"), QStringLiteral("QueryButton"), this);
    QPushButton *print = NamedButton(QStringLiteral("    打印报表 &P"), QStringLiteral("PrintButton"), this);
    QPushButton *back = NamedButton(QStringLiteral("  返回主界面 &C"), QStringLiteral("BackButton"), this);
    connect(query, &QPushButton::clicked, this, &SettlementReportForm::runQuery);
    connect(print, &QPushButton::clicked, this, &SettlementReportForm::printPreview);
    connect(back, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(selection);
    layout->addWidget(grid_, 1);
    layout->addLayout(RightAlignedButtons({query, print, back}));
}

SettlementReportForm::~SettlementReportForm() = default;

void SettlementReportForm::addLine(int index, const QString &caption, QGridLayout *layout)
{
    // Object names count from 1 while lines_ counts from 0: index 0 gives LineRadio1, FromDay1 and
    // WayBox1.
    const QString n = QString::number(index + 1);
    Line &l = lines_[index];
    l.radio = new QRadioButton(caption, this);
    l.radio->setObjectName(QStringLiteral("LineRadio") + n);
    l.fromDay = NewDayPicker(QStringLiteral("FromDay") + n, this);
    l.fromTime = NewTimePicker(QStringLiteral("FromTime") + n, this);
    l.toDay = NewDayPicker(QStringLiteral("ToDay") + n, this);
    l.toTime = NewTimePicker(QStringLiteral("ToTime") + n, this);
    l.way = new QComboBox(this);
    l.way->setObjectName(QStringLiteral("WayBox") + n);
    l.way->setEditable(true);
    // Without this, Enter on a typed text would add it to the list, which must stay at the five
    // ways.
    l.way->setInsertPolicy(QComboBox::NoInsert);
    l.way->addItems(SettlementWays());

    int column = 0;
    layout->addWidget(l.radio, index, column++);
    layout->addWidget(l.fromDay, index, column++);
    layout->addWidget(l.fromTime, index, column++);
    layout->addWidget(new QLabel(QStringLiteral("至"), this), index, column++);
    layout->addWidget(l.toDay, index, column++);
    layout->addWidget(l.toTime, index, column++);
    layout->addWidget(new QLabel(QStringLiteral("的所有"), this), index, column++);
    layout->addWidget(l.way, index, column++);
    layout->addWidget(new QLabel(QStringLiteral("客户结算记录。"), this), index, column++);

    // activated comes only from a user's choice, so the setCurrentIndex in showEvent does not
    // reach wayChosen and showEvent has to set detailWay_ itself.
    connect(l.way, &QComboBox::activated, this, [this, index] { wayChosen(index); });
    connect(l.way->lineEdit(), &QLineEdit::editingFinished, this, [this, index] { wayEdited(index); });
}

int SettlementReportForm::checkedLine() const { return lines_[1].radio->isChecked() ? 1 : 0; }

QString SettlementReportForm::detailColumn() const { return SettlementDetailColumn(detailWay_); }

void SettlementReportForm::wayChosen(int index)
{
    const QString way = lines_[index].way->currentText();
    // Cash from the other line's box leaves the column as it is.
    if (way == StayValue::kCash && index != checkedLine())
        return;
    showDetail(way);
}

// Runs on Enter or when the box loses focus, even if the text did not change. A text outside the
// five ways becomes cash and shows the cash column, whichever line it was typed in.
void SettlementReportForm::wayEdited(int index)
{
    QComboBox *box = lines_[index].way;
    if (SettlementWays().contains(box->currentText())) {
        wayChosen(index);
        return;
    }
    box->setCurrentText(StayValue::kCash);
    showDetail(StayValue::kCash);
}

void SettlementReportForm::showDetail(const QString &way)
{
    // showRows passes detailWay_ itself as way, so way must not be read after this assignment.
    detailWay_ = SettlementWay(way);
    auto *model = new RecordRowsModel(SettlementColumns(detailWay_), this);
    if (listed_)
        model->setRows(*listed_);
    // Read before setModel, which drops the current index. Row 7 stays selected when only the
    // column changes; with no current row the value is -1 and row 0 is taken below.
    const int current = grid_->currentIndex().row();
    grid_->setModel(model);
    // Deleted only after the grid has moved to the new model, so the view never points at a dead
    // one. On the first call model_ is null, which delete accepts.
    delete model_;
    model_ = model;

    QList<int> sums;
    for (const QString &column : summedColumns())
        sums << int(model_->columns().indexOf(column));
    grid_->setSumColumns(sums);
    grid_->resizeColumnsToContents();
    for (int column = 0; column < model_->columnCount(); ++column)
        grid_->setColumnWidth(column, grid_->columnWidth(column) + 12);
    if (model_->rowCount() > 0)
        grid_->selectRow(current >= 0 && current < model_->rowCount() ? current : 0);
}

void SettlementReportForm::showRows(Table rows, const QString &title)
{
    // A new listing starts at its first row.
    grid_->setCurrentIndex({});
    listed_.emplace(std::move(rows));
    printTitle_ = title;
    showDetail(detailWay_);
}

void SettlementReportForm::runQuery()
{
    const Line &l = lines_[checkedLine()];
    // The query can start while the box still holds an unfinished text, so the text is settled
    // here; the query, its title and the box then agree on the way.
    if (!SettlementWays().contains(l.way->currentText()))
        wayEdited(checkedLine());
    const SettlementQuery query{checkedLine() == 1 ? SettlementTime::CheckIn : SettlementTime::CheckOut,
                                startOf(l), endOf(l),
                                l.way->currentText()};
    ShowingErrors(*context_.messages, [&] {
        // If this throws, showRows is not reached and the rows and print title of the listing
        // before stay together.
        SettlementListing listing = SettlementReport(session_, query);
        // Must precede showRows, which draws with detailWay_; the other line's box may have
        // switched the column since the last listing.
        detailWay_ = listing.way;
        showRows(std::move(listing.rows), SettlementReportTitle(query));
        if (!listing.unreadableOrders.isEmpty())
            reportUnreadable(listing.unreadableOrders);
    });
}

void SettlementReportForm::reportUnreadable(const QList<qint64> &orders)
{
    // Reads the radio buttons again, so it must run straight after the query, while the line that
    // ran is still checked.
    const QString column = checkedLine() == 1 ? QStringLiteral("开房日期或开房时间") : QStringLiteral("退房日期或退房时间");
    context_.messages->information(
        QStringLiteral("以下结算记录的%1不是有效的日期时间，未列入报表（业务单编号：%2）").arg(column, LeftOutRowsText(orders)));
}

GridPrint SettlementReportForm::gridPrint() const
{
    GridPrint::Options options = TimedReportPrint(printTitle());
    // Takes the columns showDetail gave the grid, so the printed sums cover the same columns as
    // those on screen.
    options.sumColumns = grid_->sumColumns();
    GridPrint print = GridPrint::fromView(grid_, options);
    print.setPrintTime(context_.clock->now());
    return print;
}

void SettlementReportForm::printPreview()
{
    gridPrint().preview(this, pdfFolder_, *context_.messages);
}

void SettlementReportForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps its query.
    if (event->spontaneous())
        return;
    const QDate today = context_.clock->now().date();
    for (Line &l : lines_) {
        l.fromDay->setDate(today);
        l.toDay->setDate(today);
        l.fromTime->setTime(QTime(0, 0, 1));
        l.toTime->setTime(QTime(23, 59, 59));
        l.way->setCurrentIndex(0);
    }
    // Both buttons have the form as parent, which makes them exclusive: checking this one clears
    // the other.
    lines_[0].radio->setChecked(true);
    detailWay_ = StayValue::kCash;
    ShowingErrors(*context_.messages, [&] {
        showRows(SettlementAllLines(session_), SettlementAllLinesTitle());
    });
}

void SettlementReportForm::closeEvent(QCloseEvent *event)
{
    listed_.reset();
    model_->clear();
    QWidget::closeEvent(event);
}
