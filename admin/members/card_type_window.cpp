/*
 * Lists the card types in a small tool window, adds one from a text field and deletes the current
 * one. The rows on screen are a snapshot: after a change, reload() reads them again and picks the
 * row to make current. Each step asks ConnectedServer for the session, ends at once when there is
 * none, and runs its database work inside ShowingErrors. Deleting relies on the IDs the model
 * keeps beside the visible text.
 */
#include "admin/members/card_type_window.h"

#include "admin/members/member_cards.h"
#include "common/message_service.h"
#include "common/program_context.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

CardTypeWindow::CardTypeWindow(ProgramContext &context, QWidget *parent)
    : QWidget(parent, Qt::Tool), context_(context)
{
    setObjectName(QStringLiteral("CardTypeWindow"));
    setWindowTitle(QStringLiteral("会员类型设置"));

    types_ = new RecordRowsModel({QStringLiteral("类型")}, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setModel(types_);
    SetUpRecordGrid(grid_);
    FittedColumns::install(grid_);
    grid_->setMinimumSize(300, 240);

    type_ = new QLineEdit(this);
    type_->setObjectName(QStringLiteral("CardTypeEdit"));
    auto *fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("会员卡类型：     "), this));
    fields->addWidget(type_, 1);

    auto *add = NamedButton(QStringLiteral(" 增加 &A"), QStringLiteral("AddButton"), this);
    auto *remove = NamedButton(QStringLiteral("  删除 &D"), QStringLiteral("DeleteButton"), this);
    auto *close = NamedButton(QStringLiteral(" 关闭 &C"), QStringLiteral("CloseButton"), this);
    QVBoxLayout *layout = LayOutGridFieldsButtons(this, grid_, fields, {add, remove, close});
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(add, &QPushButton::clicked, this, &CardTypeWindow::addType);
    connect(remove, &QPushButton::clicked, this, &CardTypeWindow::deleteCurrentType);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void CardTypeWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising; the
    // list, the current row and a half-typed name are kept then.
    if (event->spontaneous())
        return;
    reload();
    type_->clear();
    type_->setFocus(Qt::OtherFocusReason);
}

void CardTypeWindow::reload(qint64 currentId)
{
    DbSession *server = ConnectedServer(context_);
    if (!server)
        return;
    ShowingErrors(*context_.messages, [&] {
        types_->setRows(OpenCardTypes(*server));
        const int row = types_->rowWithId(currentId);
        // A negative row, for an ID not in the list, becomes row 0 through max; an empty list
        // selects nothing.
        if (row >= 0 || types_->rowCount() > 0)
            grid_->selectRow(std::max(row, 0));
    });
}

void CardTypeWindow::addType()
{
    DbSession *server = ConnectedServer(context_);
    if (!server)
        return;
    const QString typed = type_->text();
    ShowingErrors(*context_.messages, [&] {
        if (const std::optional<QString> refused = AddCardType(*server, typed)) {
            context_.messages->information(*refused);
            return;
        }
        // The list must be read again before the last row is picked, since until then the model
        // holds the rows from before the insert.
        reload();
        grid_->selectRow(types_->rowCount() - 1);   // the type just added
        context_.messages->information(MemberMessages::CardTypeAdded(typed.trimmed()));
        type_->clear();
    });
    // The return above leaves only the lambda, so the field gets the focus after a refusal too.
    type_->setFocus(Qt::OtherFocusReason);
}

void CardTypeWindow::deleteCurrentType()
{
    const int row = grid_->currentIndex().row();
    // With no current cell the index is invalid and its row is -1.
    if (row < 0 || row >= types_->rowCount())
        return;
    DbSession *server = ConnectedServer(context_);
    if (!server)
        return;
    ShowingErrors(*context_.messages, [&] {
        DeleteCardType(*server, types_->rowId(row));
        // The model still holds the deleted row here, so the neighbour's ID can be read from it.
        // Of rows 0 to 2, deleting 1 picks the old row 2 and deleting 2 picks row 1; deleting a
        // sole row gives -1, passed on as ID 0.
        const int next = row + 1 < types_->rowCount() ? row + 1 : row - 1;
        reload(next >= 0 ? types_->rowId(next) : 0);
    });
}
