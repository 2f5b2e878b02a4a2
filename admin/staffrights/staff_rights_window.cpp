/*
 * Builds the window that lists the operator accounts, adds and deletes them, and edits their
 * flags. accounts_ holds the accounts in the order of the grid rows, so a row number indexes both,
 * and the flags kept there are the baseline for saving a tick. Each action takes its session from
 * ConnectedServer and does its database work inside ShowingErrors. Successful adding and deleting
 * end in reload, which fills accounts_, grid and check boxes anew; a saved tick just updates its
 * account in memory.
 */
#include "admin/staffrights/staff_rights_window.h"

#include "admin/staffrights/initial_password_dialog.h"
#include "admin/staffrights/staff_accounts.h"
#include "common/message_service.h"
#include "common/program_context.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/window_placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace OperatorRoles;

namespace {

const QString kInitialPasswordHint =
    QStringLiteral("注：新员工的密码为初始密码设置中的初始密码（服务员一个，其他权限一个），"
                   "请新员工登录后立即修改自己的密码。");
const QString kFlagsNote = QStringLiteral("注：勾选或取消某项权限后，系统立即保存该操作员的权限修改．        ");

// The flags of each row of the rights panel, by number.
const std::vector<std::vector<int>> kFlagRows = {
    {1, 2, 3, 4, 5, 6}, {7, 8, 9},          {10, 11, 12, 13}, {14, 15, 16, 17},     {18, 19, 20, 21},
    {22, 23},           {24, 25, 26, 39, 37}, {27, 28, 29, 30}, {31, 32, 33, 34, 35}, {36, 40, 41, 38, 42},
};

// Has to be at least the length of the longest row above, now six; with less, the column span
// worked out for that row's last box would drop to zero.
constexpr int kFlagColumns = 6;

QLabel *redLabel(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: red"));
    return label;
}

} // namespace

// Only builds and connects the widgets; the accounts are read when the window is shown.
StaffRightsWindow::StaffRightsWindow(ProgramContext &context, SecretStore secrets, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      context_(context), secrets_(std::move(secrets))
{
    setObjectName(QStringLiteral("StaffRightsWindow"));
    setWindowTitle(kTitle);

    // The accounts.
    auto *accounts = new QGroupBox(QStringLiteral("      员 工 基 本 资 料    "), this);
    grid_ = new QTableWidget(0, 3, accounts);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("用户名"), QStringLiteral("姓名"), QStringLiteral("权限")});
    SetUpRecordGrid(grid_);
    FittedColumns::install(grid_);
    grid_->setFixedSize(380, 230);
    auto *accountsLayout = new QVBoxLayout(accounts);
    accountsLayout->addWidget(grid_);

    // The add panel.
    auto *addPanel = new QGroupBox(this);
    addPanel->setObjectName(QStringLiteral("AddPanel"));
    userName_ = new QLineEdit(addPanel);
    userName_->setObjectName(QStringLiteral("UserNameEdit"));
    userName_->setMaxLength(kMaxOperatorUserName);
    name_ = new QLineEdit(addPanel);
    name_->setObjectName(QStringLiteral("NameEdit"));
    role_ = new QComboBox(addPanel);
    role_->setObjectName(QStringLiteral("RoleBox"));
    role_->setEditable(true);
    // A role can be typed, but typed text does not become a new item of the list.
    role_->setInsertPolicy(QComboBox::NoInsert);
    role_->addItems(EditableRoles());
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("用户名：  "), addPanel), 0, 0);
    fields->addWidget(userName_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("姓  名：  "), addPanel), 1, 0);
    fields->addWidget(name_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("权  限：  "), addPanel), 2, 0);
    fields->addWidget(role_, 2, 1);
    auto *add = NamedButton(QStringLiteral("添 加  &A"), QStringLiteral("AddButton"), addPanel);
    auto *remove = NamedButton(QStringLiteral("删 除  &D"), QStringLiteral("DeleteButton"), addPanel);
    auto *initialPassword =
        NamedButton(QStringLiteral("初始密码设置"), QStringLiteral("InitialPasswordButton"), addPanel);
    auto *addLayout = new QVBoxLayout(addPanel);
    addLayout->addLayout(fields);
    addLayout->addWidget(redLabel(kInitialPasswordHint, QStringLiteral("InitialPasswordHint"), addPanel));
    addLayout->addStretch();
    addLayout->addLayout(RightAlignedButtons({initialPassword, add, remove}));
    addPanel->setFixedWidth(grid_->width());

    // The rights of the current account.
    auto *rights = new QGroupBox(QStringLiteral("      员 工 权 限 设 置    "), this);
    auto *boxes = new QGridLayout;
    boxes->setHorizontalSpacing(18);
    for (int row = 0; row < int(kFlagRows.size()); ++row) {
        for (int column = 0; column < int(kFlagRows[size_t(row)].size()); ++column) {
            const int flag = kFlagRows[size_t(row)][size_t(column)];
            auto *box = new QCheckBox(FlagCaption(flag), rights);
            box->setObjectName(FlagColumn(flag));
            // The last of a row takes the rest of it, so a long caption
            // there does not push the columns of the other rows apart.
            const bool last = column + 1 == int(kFlagRows[size_t(row)].size());
            // In the row {22, 23}, box 23 stands in column 1 and spans 6 - 1 = 5 columns.
            boxes->addWidget(box, row, column, 1, last ? kFlagColumns - column : 1);
            // Each number from 1 to 42 occurs once in kFlagRows, so every slot gets a box. A
            // number left out there would leave a null pointer that showFlags and saveFlags then
            // use.
            flags_[size_t(flag - 1)] = box;
            // Saved at once: a tick kept only on screen is lost with the window.
            connect(box, &QCheckBox::clicked, this, &StaffRightsWindow::saveFlags);
        }
    }
    auto *note = redLabel(kFlagsNote, QStringLiteral("FlagsNote"), rights);
    // Undoes the wrapping that redLabel turns on, so the note stays on one line beside the button.
    note->setWordWrap(false);
    auto *restore = NamedButton(QStringLiteral(" 恢复默认值 "), QStringLiteral("RestoreButton"), rights);
    auto *noteRow = new QHBoxLayout;
    noteRow->addWidget(note, 1);
    noteRow->addWidget(restore);
    auto *rightsLayout = new QVBoxLayout(rights);
    rightsLayout->addLayout(boxes);
    rightsLayout->addLayout(noteRow);

    auto *back = NamedButton(QStringLiteral("   返  回    &C"), QStringLiteral("ReturnButton"), this);

    auto *top = new QHBoxLayout;
    top->addWidget(accounts);
    top->addWidget(addPanel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(rights);
    layout->addLayout(RightAlignedButtons({back}));
    // Holds the window at the size its layout asks for, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected after the role list is filled, so addItems above does not set off keepRoleKnown.
    connect(role_, &QComboBox::editTextChanged, this, &StaffRightsWindow::keepRoleKnown);
    connect(grid_, &QTableWidget::currentCellChanged, this, &StaffRightsWindow::showFlags);
    connect(add, &QPushButton::clicked, this, &StaffRightsWindow::addOperator);
    connect(remove, &QPushButton::clicked, this, &StaffRightsWindow::deleteCurrentOperator);
    connect(initialPassword, &QPushButton::clicked, this, &StaffRightsWindow::setInitialPassword);
    connect(restore, &QPushButton::clicked, this, &StaffRightsWindow::restoreDefaults);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    // No account is loaded yet, so this clears and disables the boxes.
    showFlags();
    PlaceOnFirstOpening(this);
}

void StaffRightsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps what was typed.
    if (event->spontaneous())
        return;
    clearAddPanel();
    // On the first showing there is no current account, so the name is empty and the first row is
    // chosen.
    reload(currentUser());
}

void StaffRightsWindow::clearAddPanel()
{
    userName_->clear();
    name_->clear();
    role_->setCurrentIndex(0);
    // Sets the text itself, because addOperator reads the text of the box and not the index.
    role_->setEditText(kOperator);
    userName_->setFocus();
}

void StaffRightsWindow::keepRoleKnown(const QString &text)
{
    // Runs at each change of the text, so deleting one character of a role puts kOperator back at
    // once.
    if (!EditableRoles().contains(text))
        role_->setEditText(kOperator);
}

QString StaffRightsWindow::currentUser() const
{
    const int row = grid_->currentRow();
    // The grid gives -1 when no cell is current; the upper bound guards the index into accounts_.
    if (row < 0 || row >= int(accounts_.size()))
        return {};
    return accounts_[size_t(row)].userName;
}

void StaffRightsWindow::reload(const QString &currentUser)
{
    DbSession *session = ConnectedServer(context_);
    if (!session)
        return;
    ShowingErrors(*context_.messages, [&] {
        // Read into a local list first, so an error while reading leaves accounts_ and the grid as
        // they were.
        std::vector<OperatorAccount> accounts = ListOperatorAccounts(*session);
        // Keeps currentCellChanged from running showFlags while the rows are being filled; the
        // call at the end does it once instead.
        const QSignalBlocker quiet(grid_);
        accounts_ = std::move(accounts);
        // Going through zero rows drops the old items and the old current cell before the new rows
        // are made.
        grid_->setRowCount(0);
        grid_->setRowCount(int(accounts_.size()));
        // Falls back to the first row when the wanted name is not listed, and to -1 when there are
        // no accounts.
        int current = accounts_.empty() ? -1 : 0;
        for (int row = 0; row < int(accounts_.size()); ++row) {
            const OperatorAccount &account = accounts_[size_t(row)];
            // The table takes ownership of the items.
            grid_->setItem(row, 0, new QTableWidgetItem(account.userName));
            grid_->setItem(row, 1, new QTableWidgetItem(account.name));
            grid_->setItem(row, 2, new QTableWidgetItem(account.role));
            if (account.userName == currentUser)
                current = row;
        }
        if (current >= 0)
            grid_->setCurrentCell(current, 0);
    });
    showFlags();
}

void StaffRightsWindow::showFlags()
{
    const int row = grid_->currentRow();
    // Tested before the flags are read, so accounts_ is not indexed with -1 when no row is
    // current.
    const bool any = row >= 0 && row < int(accounts_.size());
    for (int i = 0; i < kFlagCount; ++i) {
        // setChecked does not emit clicked, so showing another account's flags does not save them.
        flags_[size_t(i)]->setChecked(any && accounts_[size_t(row)].flags[size_t(i)]);
        flags_[size_t(i)]->setEnabled(any);
    }
}

void StaffRightsWindow::saveFlags()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= int(accounts_.size()))
        return;
    DbSession *session = ConnectedServer(context_);
    OperatorAccount &account = accounts_[size_t(row)];
    Flags flags{};
    // Takes all the boxes, not just the one clicked; SaveOperatorFlags finds the difference from
    // account.flags.
    for (int i = 0; i < kFlagCount; ++i)
        flags[size_t(i)] = flags_[size_t(i)]->isChecked();
    std::optional<QString> refused;
    const bool written =
        session && ShowingErrors(*context_.messages, [&] { refused = SaveOperatorFlags(*session, account.userName, account.flags, flags); });
    if (written && !refused) {
        // Moves the baseline along with the database. If flag 5 were ticked and saved but still
        // off here, unticking it would look like no change and the stored flag would stay on.
        account.flags = flags;
        return;
    }
    if (refused)
        context_.messages->information(*refused);
    // The boxes show what is stored, not a tick that was not saved.
    reload(account.userName);
}

InitialPasswords StaffRightsWindow::initialPasswords(DbSession &session) const
{
    // Made anew for each use, so the deployment follows the database the session is on.
    return InitialPasswords(secrets_, DeploymentOf(session));
}

bool StaffRightsWindow::askInitialPassword(InitialPasswordKind kind, const QString &reason)
{
    DbSession *session = ConnectedServer(context_);
    if (!session)
        return false;
    // Declared before the dialog, which keeps a reference to it.
    InitialPasswords passwords = initialPasswords(*session);
    InitialPasswordDialog dialog(passwords, kind, *context_.messages, reason, this);
    return dialog.exec() == QDialog::Accepted;
}

void StaffRightsWindow::setInitialPassword()
{
    // The role chosen in the add panel decides which of the two passwords is set; the empty reason
    // marks a change the administrator asked for.
    askInitialPassword(InitialPasswordKindOf(role_->currentText()), QString());
}

void StaffRightsWindow::addOperator()
{
    DbSession *session = ConnectedServer(context_);
    if (!session)
        return;
    const NewOperator account{userName_->text(), name_->text(), role_->currentText()};
    // An untouched result reads as added(), so a failed run has to return before the result is
    // looked at.
    AddOperatorResult result;
    // Kept as a lambda because it may run twice: once at first, and again after a missing initial
    // password has been set. Each run overwrites result and goes through all of AddOperator's
    // checks again.
    const auto add = [&] {
        return ShowingErrors(*context_.messages,
                             [&] { result = AddOperator(*session, initialPasswords(*session), account); });
    };
    if (!add())
        return;
    if (result.initialPasswordMissing) {
        const QString reason = QStringLiteral("尚未设置这个初始密码，设置后即添加员工。");
        // Cancelling the dialog ends the step with the typed fields kept.
        if (!askInitialPassword(*result.initialPasswordMissing, reason) || !add())
            return;
    }
    // Comes after the retry, so a refusal from either run is shown; the fields stay filled for
    // correction.
    if (result.refused) {
        context_.messages->information(*result.refused);
        return;
    }
    // Reached without an account when the second run still found no initial password.
    if (!result.added())
        return;
    clearAddPanel();
    // AddOperator stores the name trimmed. Searching for " li " as typed would match no row and
    // make the first account current instead.
    reload(account.userName.trimmed());
}

void StaffRightsWindow::deleteCurrentOperator()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= int(accounts_.size()))
        return;
    DbSession *session = ConnectedServer(context_);
    if (!session)
        return;
    std::optional<QString> refused;
    if (!ShowingErrors(*context_.messages, [&] { refused = DeleteOperator(*session, accounts_[size_t(row)].userName); }))
        return;
    if (refused) {
        context_.messages->information(*refused);
        return;
    }
    // The row after the deleted one becomes current, as in the grid.
    QString next;
    // Picked while accounts_ still holds the old list. Of A, B and C, deleting B leads to C and
    // deleting C leads to B; deleting a sole account leaves the name empty.
    if (row + 1 < int(accounts_.size()))
        next = accounts_[size_t(row) + 1].userName;
    else if (row > 0)
        next = accounts_[size_t(row) - 1].userName;
    reload(next);
}

void StaffRightsWindow::restoreDefaults()
{
    // A copy, because reload replaces the accounts it was taken from.
    const QString user = currentUser();
    if (user.isEmpty())
        return;
    DbSession *session = ConnectedServer(context_);
    if (!session)
        return;
    std::optional<QString> refused;
    if (ShowingErrors(*context_.messages, [&] { refused = RestoreDefaultFlags(*session, user); }) && refused)
        context_.messages->information(*refused);
    // Runs after a refusal too, so an account that is gone also leaves the list.
    reload(user);
}
