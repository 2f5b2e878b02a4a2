/*
 * Lists the revenue rows of one picked date and runs the audit for it. Showing the window, picking
 * a date and finishing an audit all lead to showPickedDate, which reads ywk afresh into the model
 * behind the grid, so the grid shows stored rows and not the audit's return value. Printing takes
 * its rows from the grid without another query. The chosen date is kept only in the picker, which
 * the listing and the audit both read.
 */
#include "frontdesk/audit/daily_audit_form.h"

#include "common/clock.h"
#include "common/db/table.h"
#include "common/message_service.h"
#include "common/text/text_formats.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/column_colours.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/form_buttons.h"
#include "common/ui/query_pickers.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_query_form.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/audit/daily_audit.h"

#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("营业审核");
const QString kAuditDate = QStringLiteral("审核日期");

// The grid is not repainted row by row while the audit rewrites its table.
class FrozenView {
public:
    // Updates are switched on again unconditionally at the end, so a second freeze of the same
    // view inside the first would end it early.
    explicit FrozenView(QWidget *view) : view_(view) { view_->setUpdatesEnabled(false); }
    ~FrozenView() { view_->setUpdatesEnabled(true); }
    FrozenView(const FrozenView &) = delete;
    FrozenView &operator=(const FrozenView &) = delete;

private:
    QWidget *view_;
};

} // namespace

// The print folder is resolved from the working directory here, once; changing that directory
// later does not move it.
TForm61::TForm61(DbSession &session, MessageService &messages, const Clock &clock, QWidget *parent)
    : QWidget(parent, Qt::Window),
      session_(session),
      messages_(messages),
      clock_(clock),
      picker_(NewDayPicker(QStringLiteral("DateTimePicker1"), this)),
      grid_(new QTableView(this)),
      rows_(new RecordRowsModel(RevenueRowColumns(), this)),
      pdfFolder_(QDir::current().filePath(QStringLiteral("print")))
{
    setObjectName(QStringLiteral("Form61"));
    setWindowTitle(kTitle);

    // Room numbers maroon, the four charges green, the total purple.
    const QColor green(0x00, 0x80, 0x00);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    // The grid reads through the colouring model, while the form fills and clears rows_ beneath
    // it. The colours go by column position, so RevenueColumn must keep the order of
    // RevenueRowColumns.
    grid_->setModel(new ColumnColours(rows_,
                                      {{RevenueColumn::Room, QColor(0x80, 0x00, 0x00)},
                                       {RevenueColumn::RoomFee, green},
                                       {RevenueColumn::Goods, green},
                                       {RevenueColumn::Phone, green},
                                       {RevenueColumn::Damage, green},
                                       {RevenueColumn::Total, QColor(0x80, 0x00, 0x80)}},
                                      this));
    SetUpRecordGrid(grid_);
    grid_->verticalHeader()->setDefaultSectionSize(22);
    FittedColumns::install(grid_);

    QPushButton *audit = NamedButton(QStringLiteral(" 审  核  &S"), QStringLiteral("AuditButton"), this);
    QPushButton *print = NamedButton(QStringLiteral("  打  印   &P"), QStringLiteral("PrintButton"), this);
    QPushButton *close = NamedButton(QStringLiteral("  关  闭  &C"), QStringLiteral("CloseButton"), this);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("审核日期："), this));
    bar->addWidget(picker_);
    bar->addSpacing(12);
    bar->addWidget(audit);
    bar->addWidget(print);
    bar->addWidget(close);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(grid_, 1);
    resize(1000, 560);

    connect(picker_, &QDateEdit::dateChanged, this, &TForm61::showPickedDate);
    connect(audit, &QPushButton::clicked, this, &TForm61::audit);
    connect(print, &QPushButton::clicked, this, &TForm61::printPreview);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

TForm61::~TForm61() = default;

void TForm61::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps its date.
    if (event->spontaneous())
        return;
    {
        // Setting the date would emit dateChanged and query once here and again below. The signal
        // alone would not do either: it stays silent when the picker already holds yesterday.
        const QSignalBlocker quiet(picker_);
        picker_->setDate(clock_.now().date().addDays(-1));
    }
    showPickedDate();
}

void TForm61::closeEvent(QCloseEvent *event)
{
    // The next show fills the model again, so no old rows wait in a closed window.
    rows_->clear();
    QWidget::closeEvent(event);
}

void TForm61::showPickedDate()
{
    ShowingErrors(messages_, [&] {
        Table rows(session_, QStringLiteral("ywk"));
        rows.setColumns(RevenueRowColumns());
        rows.setFilter(Filter::equals(kAuditDate, TextFormats::shortDate(picker_->date())));
        // ID settles the order of rows that share room and order number, so repeated listings
        // agree.
        rows.setSort({{QStringLiteral("房间号"), true}, {QStringLiteral("业务单编号"), true}, {QStringLiteral("ID"), true}});
        rows.open();
        // Handed over last, so an exception from the query leaves the model's former rows in
        // place.
        rows_->setRows(std::move(rows));
    });
    if (rows_->rowCount() > 0)
        grid_->selectRow(0);
}

void TForm61::audit()
{
    bool failed = false;
    {
        const BusyCursor busy;
        const FrozenView frozen(grid_);
        try {
            // Today comes from the clock, not the picker, since it decides whether yzytj is
            // written: auditing 2026-11-30 on 2026-12-17 leaves the chart's counts alone.
            RunDailyAudit(session_, picker_->date(), clock_.now().date());
        } catch (const std::exception &error) {
            qWarning("营业审核 %s: %s", qUtf8Printable(TextFormats::shortDate(picker_->date())), error.what());
            failed = true;
        }
        // Runs after a failure too; the rollback has kept the earlier rows, and these are listed
        // again.
        showPickedDate();
    }
    // After the cursor is back, so the message is not answered under an hourglass.
    if (failed)
        messages_.information(DailyAuditMessages::kFailed);
}

GridPrint TForm61::gridPrint() const
{
    GridPrint::Options options = RecordQueryPrint(kTitle);
    options.sumColumns = {RevenueColumn::RoomFee, RevenueColumn::Goods, RevenueColumn::Phone, RevenueColumn::Damage, RevenueColumn::Total};
    options.marginCm = 1.0;
    GridPrint print = GridPrint::fromView(grid_, options);
    // Taken from the form's clock, so a fixed clock gives a repeatable print time.
    print.setPrintTime(clock_.now());
    return print;
}

void TForm61::printPreview()
{
    gridPrint().preview(this, pdfFolder_, messages_);
}
