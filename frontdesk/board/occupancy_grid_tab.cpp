/*
 * Shows a month's room usage as a table with the room in column 0 and day d in column d. Rows
 * arrive in two ways: the show button reads the month in the box through showMonth, and the
 * board's refresh hands over rows it has already read. Both end in showRows, which updates the
 * model's items in place. Printing takes what the grid and the month box hold at that moment.
 */
#include "frontdesk/board/occupancy_grid_tab.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/ui/record_query_form.h"
#include "common/ui/striped_rows.h"
#include "frontdesk/board/room_board_snapshot.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

// Starts with no rows and 32 columns, the room number and 31 days, whatever the length of the
// month. The PDF folder is print under the directory that is current at construction, until
// setPdfFolder replaces it.
OccupancyGridTab::OccupancyGridTab(DbSession &session, MessageService &messages, const Clock &clock, QWidget *parent)
    : QWidget(parent),
      session_(session),
      messages_(messages),
      clock_(clock),
      monthBox_(new QLineEdit(this)),
      showButton_(new QPushButton(QStringLiteral("查  看"), this)),
      printButton_(new QPushButton(QStringLiteral("打 印"), this)),
      grid_(new QTableView(this)),
      model_(new QStandardItemModel(0, 32, this)),
      pdfFolder_(QDir::current().filePath(QStringLiteral("print")))
{
    monthBox_->setObjectName(QStringLiteral("monthBox"));
    monthBox_->setFixedWidth(90);
    showButton_->setObjectName(QStringLiteral("showMonthButton"));
    printButton_->setObjectName(QStringLiteral("printMonthButton"));
    grid_->setObjectName(QStringLiteral("occupancyGrid"));

    QStringList headers{QStringLiteral("房间号")};
    for (int day = 1; day <= 31; ++day)
        headers << QString::number(day);
    model_->setHorizontalHeaderLabels(headers);
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    DrawStripedRows(grid_);
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(22);
    grid_->horizontalHeader()->setMinimumSectionSize(20);
    grid_->setColumnWidth(0, 64);
    for (int day = 1; day <= 31; ++day)
        grid_->setColumnWidth(day, 26);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("年月："), this));
    bar->addWidget(monthBox_);
    bar->addWidget(showButton_);
    bar->addWidget(printButton_);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(grid_);

    connect(showButton_, &QPushButton::clicked, this, &OccupancyGridTab::showMonth);
    connect(printButton_, &QPushButton::clicked, this, &OccupancyGridTab::printPreview);
}

void OccupancyGridTab::setMonth(const QString &monthKey)
{
    // Fills the box and nothing more; the rows change with the next showMonth or showRows.
    monthBox_->setText(monthKey);
}

QString OccupancyGridTab::month() const
{
    return monthBox_->text();
}

void OccupancyGridTab::showMonth()
{
    // Filled inside the guarded call. When that does not succeed, the grid keeps the rows it had.
    std::vector<BoardCalendarRow> rows;
    if (ShowingErrors(messages_, [&] { rows = LoadOccupancyCalendar(session_, monthBox_->text()); }))
        showRows(rows);
}

void OccupancyGridTab::showRows(const std::vector<BoardCalendarRow> &rows)
{
    const QBrush marked(QColor(0xf6, 0xc8, 0x7a));
    // Cuts surplus rows, or adds rows that have no items yet; the loop below creates those.
    model_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const BoardCalendarRow &row = rows[r];
        for (int column = 0; column <= 31; ++column) {
            QStandardItem *item = model_->item(r, column);
            if (!item) {
                item = new QStandardItem;
                if (column > 0)
                    item->setTextAlignment(Qt::AlignCenter);
                model_->setItem(r, column, item);
            }
            // Day d sits at index d - 1, so column 5 reads days[4]. A zero leaves the cell blank.
            const int mark = column > 0 ? row.days[column - 1] : 0;
            const QString text = column == 0 ? row.room : mark ? QString::number(mark) : QString();
            if (item->text() != text)
                item->setText(text);
            // A valid background doubles as the record that the cell is already painted. A mark
            // going from 1 to 2 therefore changes the text alone.
            const bool isMarked = item->data(Qt::BackgroundRole).isValid();
            if (mark && !isMarked)
                item->setBackground(marked);
            else if (!mark && isMarked)
                item->setData(QVariant(), Qt::BackgroundRole);
        }
    }
}

GridPrint OccupancyGridTab::gridPrint() const
{
    GridPrint::Options options =
        TimedReportPrint(QStringLiteral("〖 ") + monthBox_->text() + QStringLiteral(" 〗 客 房 月 度 入 住 图 表    "));
    GridPrint print = GridPrint::fromView(grid_, options);
    print.setPrintTime(clock_.now());
    return print;
}

void OccupancyGridTab::printPreview()
{
    gridPrint().preview(this, pdfFolder_, messages_);
}
