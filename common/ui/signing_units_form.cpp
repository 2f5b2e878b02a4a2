/*
 * Lets an operator list, add and delete signing units in one window. The grid is a snapshot: each
 * successful add or delete goes to the database through the session and then calls reload(), which
 * rebuilds every row and picks the current one by ID. Each database step runs inside
 * ShowingErrors() with the message service, while refusals come back as text and are shown as
 * information.
 */
#include "common/ui/signing_units_form.h"

#include "common/message_service.h"
#include "common/records/signing_units.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>

TForm11::TForm11(DbSession &session, MessageService &messages, QWidget *parent)
    : QWidget(parent, Qt::Window), session_(session), messages_(messages)
{
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("签单单位设置"));

    grid_ = new QTableWidget(0, 3, this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("签单单位名称"), QStringLiteral("代码"), QStringLiteral("折扣率")});
    SetUpRecordGrid(grid_);
    FittedColumns::install(grid_, 0);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("NameEdit"));
    name_->setMaxLength(kMaxSigningUnitName);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("CodeEdit"));
    code_->setMaxLength(kMaxSigningUnitCode);
    rate_ = new QSpinBox(this);
    rate_->setObjectName(QStringLiteral("RateSpin"));
    rate_->setRange(0, kMaxDiscountRate);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("签单单位名称：         "), this), 0, 0);
    // The name box spans two columns because the code row below it uses the third column for its
    // hint.
    fields->addWidget(name_, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("代  码：  "), this), 1, 0);
    fields->addWidget(code_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("(三位数字或字母)          "), this), 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("折扣率：                   %         "), this), 2, 0);
    fields->addWidget(rate_, 2, 1);

    auto *add = NamedButton(QStringLiteral("   添  加  &A"), QStringLiteral("AddButton"), this);
    auto *remove = NamedButton(QStringLiteral("   删  除  &D"), QStringLiteral("DeleteButton"), this);
    auto *back = NamedButton(QStringLiteral("   返   回&C"), QStringLiteral("CloseButton"), this);
    LayOutGridFieldsButtons(this, grid_, fields, {add, remove, back});

    connect(add, &QPushButton::clicked, this, &TForm11::addUnit);
    connect(remove, &QPushButton::clicked, this, &TForm11::deleteCurrentUnit);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

void TForm11::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what was typed.
    if (event->spontaneous())
        return;
    // Each fresh opening starts with empty boxes, a rate of 100 and a newly read list, so a reused
    // window does not show old input.
    name_->clear();
    code_->clear();
    rate_->setValue(100);
    ShowingErrors(messages_, [this] { reload(); });
}

void TForm11::reload(qint64 currentId)
{
    const std::vector<SigningUnit> units = ListSigningUnits(session_);
    // Going through zero rows discards the old items and the current cell before the new rows are
    // filled in.
    grid_->setRowCount(0);
    grid_->setRowCount(int(units.size()));
    // The first row is the fallback when currentId is not listed, as with the default 0 when no
    // unit has that ID; -1 means there is nothing to select.
    int current = units.empty() ? -1 : 0;
    for (int row = 0; row < int(units.size()); ++row) {
        const SigningUnit &unit = units[size_t(row)];
        auto *name = new QTableWidgetItem(unit.name);
        // The ID travels unseen in the name cell's user data, where deleteCurrentUnit() reads it
        // back. A row without that item cannot be deleted.
        name->setData(Qt::UserRole, unit.id);
        grid_->setItem(row, 0, name);
        grid_->setItem(row, 1, new QTableWidgetItem(unit.code));
        auto *rate = new QTableWidgetItem(QString::number(unit.discountRate));
        rate->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(row, 2, rate);
        if (unit.id == currentId)
            current = row;
    }
    if (current >= 0)
        grid_->setCurrentCell(current, 0);
}

void TForm11::addUnit()
{
    ShowingErrors(messages_, [this] {
        SigningUnit unit;
        unit.name = name_->text();
        unit.code = code_->text();
        unit.discountRate = rate_->value();
        // A returned text means the unit was refused. Leaving here keeps the typed values in the
        // boxes so they can be corrected.
        if (const std::optional<QString> refused = AddSigningUnit(session_, unit)) {
            messages_.information(*refused);
            return;
        }
        name_->clear();
        code_->clear();
        // The new unit's ID is found by looking up its trimmed name, so that reload() can make its
        // row current. The rate box keeps its value for the next entry.
        const std::optional<SigningUnit> added = FindSigningUnitByName(session_, unit.name.trimmed());
        reload(added ? added->id : 0);
    });
}

void TForm11::deleteCurrentUnit()
{
    ShowingErrors(messages_, [this] {
        const int row = grid_->currentRow();
        // currentRow() is -1 when no cell is current, for example in an empty list.
        if (row < 0 || !grid_->item(row, 0))
            return;
        if (const std::optional<QString> refused =
                DeleteSigningUnit(session_, grid_->item(row, 0)->data(Qt::UserRole).toLongLong())) {
            messages_.information(*refused);
            return;
        }
        // The row after the deleted one becomes current, as in the grid.
        qint64 nextId = 0;
        // The neighbour's ID is taken before reload() discards the items. With rows 0 to 2,
        // deleting row 1 selects the unit of row 2, and deleting row 2 selects that of row 1. For
        // a sole row both lookups give null and nextId stays 0.
        if (QTableWidgetItem *next = grid_->item(row + 1, 0))
            nextId = next->data(Qt::UserRole).toLongLong();
        else if (QTableWidgetItem *before = grid_->item(row - 1, 0))
            nextId = before->data(Qt::UserRole).toLongLong();
        reload(nextId);
    });
}
