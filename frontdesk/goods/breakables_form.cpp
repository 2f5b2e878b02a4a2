/*
 * Lets the operator list, add and delete kinds of room damage with a reference amount. The grid is
 * a copy of what ListBreakables returned, and each row carries its record's ID, which is how a
 * deletion finds its record. Adding and deleting go through the catalogue functions, then reload
 * reads the whole list again instead of patching the grid. Showing the form fills it and closing
 * empties it, so the object can be shown again.
 */
#include "frontdesk/goods/breakables_form.h"

#include "common/message_service.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "frontdesk/goods/goods_catalogues.h"
#include "frontdesk/goods/goods_grids.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>

namespace {
// Same order as the header labels set in the constructor.
enum GridColumn { kDamage, kAmount };
} // namespace

BreakablesForm::BreakablesForm(DbSession &session, MessageService &messages, QWidget *parent)
    : QWidget(parent, Qt::Window), session_(session), messages_(messages)
{
    setObjectName(QStringLiteral("BreakablesForm"));
    setWindowTitle(QStringLiteral("客房易损物品赔偿设置"));

    // Starts without rows; they are read when the form is shown, not while it is built.
    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("损坏现象"), QStringLiteral("参考赔偿金额")});
    SetUpRecordGrid(grid_);
    FittedColumns::install(grid_, kDamage);
    grid_->setMinimumSize(420, 260);

    damage_ = new QLineEdit(this);
    damage_->setObjectName(QStringLiteral("DamageEdit"));
    amount_ = new QSpinBox(this);
    amount_->setObjectName(QStringLiteral("AmountSpin"));
    // Whole yuan; the operation refuses 0 and lets a negative amount pass.
    amount_->setRange(-kLargestCompensation, kLargestCompensation);
    amount_->setAlignment(Qt::AlignRight);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("损坏现象：  "), this), 0, 0);
    fields->addWidget(damage_, 0, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("参考赔偿金额：  "), this), 1, 0);
    fields->addWidget(amount_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("元  "), this), 1, 2);
    fields->setColumnStretch(3, 1);

    auto *add = NamedButton(QStringLiteral("   添  加  &A"), QStringLiteral("AddButton"), this);
    auto *remove = NamedButton(QStringLiteral("   删  除  &D"), QStringLiteral("DeleteButton"), this);
    auto *back = NamedButton(QStringLiteral("   返   回&C"), QStringLiteral("CloseButton"), this);
    LayOutGridFieldsButtons(this, grid_, fields, {add, remove, back});

    connect(add, &QPushButton::clicked, this, &BreakablesForm::addBreakable);
    connect(remove, &QPushButton::clicked, this, &BreakablesForm::deleteCurrentBreakable);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

void BreakablesForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what was typed.
    if (event->spontaneous())
        return;
    damage_->clear();
    amount_->setValue(0);
    ShowingErrors(messages_, [this] { reload(); });
}

// The rows are dropped because the next showing reads the list again.
void BreakablesForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    grid_->setRowCount(0);
}

void BreakablesForm::reload(qint64 currentId)
{
    // Read before the grid is touched: if the read throws, the rows on display stay.
    const std::vector<Breakable> breakables = ListBreakables(session_);
    // Going through 0 discards the old cells, so nothing of a longer or older list is left behind.
    grid_->setRowCount(0);
    grid_->setRowCount(int(breakables.size()));
    for (int row = 0; row < int(breakables.size()); ++row) {
        const Breakable &breakable = breakables[size_t(row)];
        SetKeyCell(grid_, row, breakable.damage, breakable.id);
        grid_->setItem(row, kAmount, NumberCell(QString::number(breakable.amount)));
    }
    MakeCurrent(grid_, currentId);
}

// The whole step runs inside ShowingErrors, and the returns in the lambda end only the step.
void BreakablesForm::addBreakable()
{
    ShowingErrors(messages_, [this] {
        const QString damage = damage_->text();
        if (const std::optional<QString> refused = AddBreakable(session_, damage, amount_->value())) {
            // The typed text and amount stay in place after a refusal, so they can be corrected
            // and sent again.
            messages_.information(*refused);
            return;
        }
        // Reached only once the record is stored.
        damage_->clear();
        amount_->setValue(0);
        qint64 added = 0;
        for (const Breakable &breakable : ListBreakables(session_))
            if (breakable.damage == damage)
                added = breakable.id;
        reload(added);
    });
}

void BreakablesForm::deleteCurrentBreakable()
{
    ShowingErrors(messages_, [this] {
        const int row = grid_->currentRow();
        const qint64 id = RowId(grid_, row);
        // An ID of 0 means that no record is current, as with an empty list.
        if (id == 0)
            return;
        DeleteBreakable(session_, id);
        // The ID to go to is worked out while the grid still holds the deleted row and its
        // neighbours; reload clears them.
        reload(IdAfterDeleting(grid_, row));
    });
}
