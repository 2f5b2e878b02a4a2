/*
 * Records what a guest has damaged during one stay: the upper grid offers the known kinds of
 * damage with their reference amounts, the lower one shows the lines booked for the stay. Choosing
 * a price row copies its amount into a box that can still be changed, and adding a line sends that
 * damage, amount and quantity to the server. Each add or delete rereads the lines and sums them
 * into total_, which the label shows and closing passes to the handler. setStay has to come before
 * the form is shown, because showing is what reads the lines.
 */
#include "frontdesk/goods/damage_form.h"

#include "common/message_service.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "frontdesk/goods/goods_catalogues.h"
#include "frontdesk/goods/goods_grids.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>

namespace {
const QString kTotalCaption = QStringLiteral("该房间设施损坏赔偿总计:");
// Holds for the price grid only; in the lines grid the amount is column 2.
constexpr int kAmountColumn = 1;
} // namespace

TForm10::TForm10(DbSession &session, MessageService &messages, QWidget *parent)
    : QWidget(parent, Qt::Window), session_(session), messages_(messages)
{
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("房间设施损坏赔偿登记查看"));

    prices_ = NewLineGrid(QStringLiteral("PriceListGrid"), {QStringLiteral("损坏现象"), QStringLiteral("参考赔偿金额")},
                          this);
    lines_ = NewLineGrid(QStringLiteral("LinesGrid"),
                         {QStringLiteral("房间号"), QStringLiteral("房间设施损坏现象"), QStringLiteral("赔偿金额"),
                          QStringLiteral("损坏数量"), QStringLiteral("合计")},
                         this);

    // Negative values and 0 are refused with the form's messages, not by
    // the boxes.
    quantity_ = new QSpinBox(this);
    quantity_->setObjectName(QStringLiteral("QuantitySpin"));
    quantity_->setRange(-9999, 9999);
    quantity_->setValue(1);
    amount_ = new QSpinBox(this);
    amount_->setObjectName(QStringLiteral("AmountSpin"));
    amount_->setRange(-kLargestCompensation, kLargestCompensation);
    amount_->setValue(0);
    auto *add = NamedButton(QStringLiteral("加入损坏赔偿列表"), QStringLiteral("AddButton"), this);

    auto *remove = NamedButton(QStringLiteral("   删  除"), QStringLiteral("DeleteButton"), this);
    auto *confirm = NamedButton(QStringLiteral("   确    定"), QStringLiteral("ConfirmButton"), this);
    totalLabel_ = new QLabel(this);
    totalLabel_->setObjectName(QStringLiteral("TotalLabel"));
    LayOutLineForm(this, {QStringLiteral("损坏现象及赔偿金额"), prices_, quantity_, QStringLiteral("赔偿金额:"), amount_,
                          QStringLiteral("元"), add, QStringLiteral("损坏赔偿列表"), lines_, totalLabel_, remove, confirm});
    resize(600, 520);

    // The amount is copied, not bound: it may be edited afterwards, and choosing another row
    // overwrites the edit.
    OnRowChosen(prices_, this, [this](int row) { takeAmountOf(row); });
    connect(add, &QPushButton::clicked, this, &TForm10::addLine);
    connect(remove, &QPushButton::clicked, this, &TForm10::removeCurrentLine);
    // Confirming only closes the form. Lines were already stored one by one as they were added.
    connect(confirm, &QPushButton::clicked, this, &QWidget::close);
}

void TForm10::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what was typed.
    if (event->spontaneous())
        return;
    quantity_->setValue(1);
    amount_->setValue(0);
    // Emptied first, so a failed read never hands the last stay's total back.
    lines_->setRowCount(0);
    // Sets total_ as well as the label, so closing the form after a failed read reports 0.
    showTotal(0);
    // Prices and lines are read in one step: if the price list throws, the lines are not read and
    // the total stays 0.
    ShowingErrors(messages_, [this] {
        const std::vector<Breakable> list = ListBreakables(session_);
        prices_->setRowCount(0);
        prices_->setRowCount(int(list.size()));
        for (int row = 0; row < int(list.size()); ++row) {
            const Breakable &b = list[size_t(row)];
            SetKeyCell(prices_, row, b.damage, b.id);
            prices_->setItem(row, kAmountColumn, NumberCell(QString::number(b.amount)));
        }
        MakeCurrent(prices_, 0);
        // Called directly so that the amount box starts with the price of the current row. With an
        // empty list the box keeps the 0 set above.
        takeAmountOf(prices_->currentRow());
        reloadLines(0);
    });
}

// Hands over the total last shown without reading the lines again. It is reported at each close,
// whether or not a line was changed.
void TForm10::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (totalHandler_)
        totalHandler_(total_);
}

void TForm10::takeAmountOf(int priceRow)
{
    // No row, given as a negative number, or a missing cell leaves the box as it is. The cell text
    // was made from a whole number, so "50" comes back as 50.
    if (QTableWidgetItem *amount = priceRow >= 0 ? prices_->item(priceRow, kAmountColumn) : nullptr)
        amount_->setValue(amount->text().toInt());
}

// Lists the stay's lines as stored and adds up their own totals: lines of 60 and 90 give 150.
// Since the sum is built from nothing on every call, lines deleted or added elsewhere are
// accounted for too.
void TForm10::reloadLines(qint64 currentId)
{
    const std::vector<DamageLine> lines = DamageLinesOf(session_, stay_);
    lines_->setRowCount(0);
    lines_->setRowCount(int(lines.size()));
    qint64 total = 0;
    for (int row = 0; row < int(lines.size()); ++row) {
        const DamageLine &line = lines[size_t(row)];
        SetKeyCell(lines_, row, line.room, line.id);
        lines_->setItem(row, 1, TextCell(line.damage));
        lines_->setItem(row, 2, NumberCell(QString::number(line.amount)));
        lines_->setItem(row, 3, NumberCell(QString::number(line.quantity)));
        lines_->setItem(row, 4, NumberCell(QString::number(line.total)));
        total += line.total;
    }
    MakeCurrent(lines_, currentId);
    showTotal(total);
}

// The one place that changes the total, so the figure handed over at closing is the one on the
// label.
void TForm10::showTotal(qint64 total)
{
    total_ = total;
    totalLabel_->setText(kTotalCaption + QString::number(total) + QStringLiteral("元"));
}

void TForm10::addLine()
{
    // Noted before the step runs, because the step rebuilds the grid and showLinesAfter may need
    // the row that was current before.
    const qint64 current = RowId(lines_, lines_->currentRow());
    const CommitEnd end = CommittingStep(messages_, {}, [this] {
        const int row = CurrentOrFirstRow(prices_);
        // An empty price list gives an empty damage text, which AddDamageLine is left to judge.
        const QString damage = row >= 0 ? prices_->item(row, 0)->text() : QString();
        // The amount comes from the box, so a changed amount counts and not the reference in the
        // price list.
        const std::optional<QString> refused =
            AddDamageLine(session_, stay_, damage, amount_->value(), quantity_->value());
        if (refused)
            messages_.information(*refused);
        // Refused or not, the total is taken again over the stay's lines.
        reloadLines(RowId(lines_, lines_->currentRow()));
        // Has to follow the reload, which puts the former line back as the current one.
        if (!refused)
            MakeNewestCurrent(lines_);
    });
    showLinesAfter(end, current);
}

void TForm10::removeCurrentLine()
{
    const qint64 current = RowId(lines_, lines_->currentRow());
    const CommitEnd end = CommittingStep(messages_, {}, [this] {
        // When no line is current the first one is taken, so the button does nothing only on an
        // empty list.
        const int row = CurrentOrFirstRow(lines_);
        if (row < 0)
            return;
        RemoveDamageLine(session_, RowId(lines_, row));
        // The argument is worked out before reloadLines clears the grid, while the removed row
        // still shows which line is next to it.
        reloadLines(IdAfterDeleting(lines_, row));
    });
    showLinesAfter(end, current);
}

// Does nothing for the other ends. The reload is a step of its own, apart from the one whose
// commit is in doubt, and reads with the ID noted before that step.
void TForm10::showLinesAfter(CommitEnd end, qint64 currentId)
{
    // Maybe saved: the lines and total as the server holds them, to be
    // checked before the step is done again.
    if (end == CommitEnd::OutcomeUnknown)
        ShowingErrors(messages_, [&] { reloadLines(currentId); });
}
