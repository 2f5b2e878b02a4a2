/*
 * Shows the stored notes in a grid beside an entry box, and sends, deletes, clears and prints
 * them. reload() fills the grid and ids_ together, so grid row n is the note ids_[n], and later
 * steps turn rows into IDs through that list. Moves by the operator set chosenId_; moves by the
 * code run with positioning_ set, which keeps the signal handler from taking them for a choice.
 * Database calls run inside ShowingErrors and come before the grid changes, so one that throws
 * leaves the rows as they were.
 */
#include "common/ui/message_board.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/records/message_board.h"
#include "common/text/text_formats.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/striped_rows.h"

#include <QAbstractItemView>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

QPushButton *makeButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

// The caption functions are stored here, not called, and the grid stays empty until reload(). The
// PDF folder is worked out from the working directory at this moment; a later change of directory
// does not move it.
MessageBoard::MessageBoard(DbSession &session, MessageService &messages, const Clock &clock,
                           std::function<QString()> operatorCaption, std::function<QString()> roleCaption,
                           QWidget *parent)
    : QWidget(parent), session_(session), messages_(messages), clock_(clock),
      operatorCaption_(std::move(operatorCaption)), roleCaption_(std::move(roleCaption)),
      pdfFolder_(QDir::current().filePath(QStringLiteral("print")))
{
    setObjectName(QStringLiteral("MessageBoard"));

    auto *listGroup = new QGroupBox(QStringLiteral("        留 言 板    "), this);
    listGroup->setObjectName(QStringLiteral("MessageListGroup"));
    grid_ = new QTableWidget(0, 4, listGroup);
    grid_->setObjectName(QStringLiteral("MessageGrid"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("时间"), QStringLiteral("留言人"), QStringLiteral("性质"), QStringLiteral("内容")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The board is low: every line of it goes to notes.
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setMinimumSectionSize(grid_->fontMetrics().height() + 2);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    DrawStripedRows(grid_);
    // Far narrower than the printed widths: time, sender and kind as wide as
    // they are, the note in what is left.
    FittedColumns::install(grid_, 3);
    auto *deleteButton = makeButton(QStringLiteral("删除本行留言"), "DeleteMessageButton", listGroup);
    // As low as its text allows: the lines saved show one more note.
    deleteButton->setFixedHeight(deleteButton->fontMetrics().height() + 6);
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->setContentsMargins(4, 2, 4, 2);
    listLayout->setSpacing(1);
    listLayout->addWidget(grid_, 1);
    listLayout->addWidget(deleteButton, 0, Qt::AlignLeft);

    auto *entryGroup = new QGroupBox(QStringLiteral("        留 言 操 作"), this);
    entryGroup->setObjectName(QStringLiteral("MessageEntryGroup"));
    entry_ = new QLineEdit(entryGroup);
    entry_->setObjectName(QStringLiteral("MessageEdit"));
    // A real placeholder: an untouched box is empty, so it is refused.
    entry_->setPlaceholderText(QStringLiteral("留言内容....."));
    normal_ = new QRadioButton(QStringLiteral("普 通      "), entryGroup);
    normal_->setObjectName(QStringLiteral("NormalRadio"));
    // Both radio buttons have the same parent, so checking one unchecks the other, and send() has
    // a kind from the start.
    normal_->setChecked(true);
    urgent_ = new QRadioButton(QStringLiteral("紧 急          "), entryGroup);
    urgent_->setObjectName(QStringLiteral("UrgentRadio"));
    auto *sendButton = makeButton(QStringLiteral(" 发 送  &V"), "SendButton", entryGroup);
    auto *entryLayout = new QVBoxLayout(entryGroup);
    entryLayout->setContentsMargins(4, 4, 4, 4);
    entryLayout->setSpacing(2);
    entryLayout->addWidget(entry_);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(normal_);
    kinds->addWidget(urgent_);
    entryLayout->addLayout(kinds);
    entryLayout->addWidget(sendButton);

    auto *top = makeButton(QStringLiteral("顶 端"), "FirstButton", this);
    auto *bottom = makeButton(QStringLiteral("底 端"), "LastButton", this);
    auto *clear = makeButton(QStringLiteral("清 除 全 部"), "ClearButton", this);
    auto *print = makeButton(QStringLiteral("打 印"), "PrintButton", this);
    auto *moves = new QGridLayout;
    moves->setSpacing(2);
    moves->addWidget(top, 0, 0);
    moves->addWidget(bottom, 0, 1);
    moves->addWidget(clear, 1, 0);
    moves->addWidget(print, 1, 1);

    auto *side = new QVBoxLayout;
    side->setSpacing(2);
    side->addWidget(entryGroup);
    side->addLayout(moves);
    side->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(listGroup, 1);
    layout->addLayout(side);

    connect(sendButton, &QPushButton::clicked, this, &MessageBoard::send);
    connect(entry_, &QLineEdit::returnPressed, this, &MessageBoard::send);
    connect(deleteButton, &QPushButton::clicked, this, &MessageBoard::deleteCurrent);
    connect(clear, &QPushButton::clicked, this, &MessageBoard::clearAll);
    connect(print, &QPushButton::clicked, this, &MessageBoard::printPreview);
    connect(top, &QPushButton::clicked, this, [this] { choose(0); });
    // On an empty grid this asks for row -1, which choose() ignores.
    connect(bottom, &QPushButton::clicked, this, [this] { choose(grid_->rowCount() - 1); });
    // Any move by the operator chooses, and so does a click on the row that
    // is current already.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Row -1 means no current cell and gives 0, nothing chosen. Without the positioning_ test,
        // emptying the grid in reload() would wipe the choice before it could be looked up again.
        if (!positioning_)
            chosenId_ = row >= 0 && row < int(ids_.size()) ? ids_[size_t(row)] : 0;
    });
    connect(grid_, &QAbstractItemView::pressed, this, [this](const QModelIndex &index) { choose(index.row()); });
}

void MessageBoard::reload()
{
    ShowingErrors(messages_, [this] {
        const std::vector<BoardMessage> notes = ListMessages(session_);
        // The former value is put back afterwards, not plain false, so a guarded stretch inside
        // another does not end the outer guard early.
        const bool wasPositioning = std::exchange(positioning_, true);
        grid_->setRowCount(0);
        ids_.clear();
        grid_->setRowCount(int(notes.size()));
        for (int row = 0; row < int(notes.size()); ++row) {
            const BoardMessage &note = notes[size_t(row)];
            ids_.push_back(note.id);
            const QString cells[] = {TextFormats::dateTime(note.time), note.sender, ShownMessageKind(note.kind),
                                     note.text};
            for (int column = 0; column < 4; ++column)
                grid_->setItem(row, column, new QTableWidgetItem(cells[column]));
            grid_->item(row, 2)->setIcon(kindIcon(note.kind));
        }
        positioning_ = wasPositioning;
        // A chosen note deleted meanwhile leaves nothing chosen.
        const int chosen = rowOf(chosenId_);
        if (chosen < 0)
            chosenId_ = 0;
        // With IDs 4, 7, 9 and 7 chosen, a reload giving 7, 9, 12 makes row 0 current. Had it
        // given 9, 12, the last row, 1, would be current and chosenId_ 0. An empty list gives -1,
        // which goToRow() ignores.
        goToRow(chosen >= 0 ? chosen : grid_->rowCount() - 1);
    });
}

// Turns an ID into its grid row, or -1 when it is not listed. ID 0 stands for nothing chosen and
// gives -1 without regard to the list.
int MessageBoard::rowOf(qint64 id) const
{
    const auto found = std::find(ids_.begin(), ids_.end(), id);
    return id == 0 || found == ids_.end() ? -1 : int(found - ids_.begin());
}

QIcon MessageBoard::kindIcon(const QString &storedKind) const
{
    // The style's own pictures, so an urgent note stands out at a glance.
    const QString kind = storedKind.trimmed();
    // Both sides are trimmed, so padding around either text does not spoil the match. A kind that
    // is neither gets an empty icon.
    if (kind == StoredMessageKind(MessageKind::Urgent).trimmed())
        return style()->standardIcon(QStyle::SP_MessageBoxWarning);
    if (kind == StoredMessageKind(MessageKind::Normal).trimmed())
        return style()->standardIcon(QStyle::SP_MessageBoxInformation);
    return {};
}

// Moves under the positioning_ guard, so chosenId_ is untouched. Rows outside the grid are
// ignored, which lets callers pass rowCount() - 1 without testing for an empty grid.
void MessageBoard::goToRow(int row)
{
    if (row < 0 || row >= grid_->rowCount())
        return;
    const bool wasPositioning = std::exchange(positioning_, true);
    grid_->setCurrentCell(row, 0);
    grid_->scrollToItem(grid_->item(row, 0));
    positioning_ = wasPositioning;
}

void MessageBoard::choose(int row)
{
    if (row < 0 || row >= int(ids_.size()))
        return;
    // The guard in goToRow() hides the move from the currentCellChanged handler, so the choice is
    // recorded here.
    goToRow(row);
    chosenId_ = ids_[size_t(row)];
}

// Ends in one of three ways: a failure stopped by ShowingErrors, a refusal whose text is shown, or
// success. The box is cleared on success alone, so after the other two the text can be corrected
// and sent again.
void MessageBoard::send()
{
    const MessageKind kind = normal_->isChecked() ? MessageKind::Normal : MessageKind::Urgent;
    std::optional<QString> refused;
    // A failed post leaves the text in the box.
    if (!ShowingErrors(messages_, [&] { refused = PostMessage(session_, clock_, operatorCaption_(), kind, entry_->text()); }))
        return;
    if (refused) {
        messages_.information(*refused);
        return;
    }
    entry_->clear();
    normal_->setChecked(true);
    entry_->setFocus();
    // A note chosen earlier stays current through this reload; the last row becomes current when
    // none is chosen.
    reload();
}

// Checks the role first, then deletes from the database and after that from the grid.
// DeleteMessage gets the role as well and can refuse with its own text, which leaves the row in
// place.
void MessageBoard::deleteCurrent()
{
    if (!MayRemoveMessages(roleCaption_())) {
        messages_.information(MessageBoardTexts::kDeleteRefused);
        return;
    }
    // The note chosen is the one the operator meant, wherever a reload put it.
    const int row = chosenId_ != 0 ? rowOf(chosenId_) : grid_->currentRow();
    // A chosen ID that is no longer listed gives -1 and nothing is deleted; falling back to the
    // current row could delete another note.
    if (row < 0 || row >= int(ids_.size()))
        return;
    ShowingErrors(messages_, [&] {
        if (std::optional<QString> refused = DeleteMessage(session_, roleCaption_(), ids_[size_t(row)])) {
            messages_.information(*refused);
            return;
        }
        // The row that takes its place was not chosen.
        const bool wasPositioning = std::exchange(positioning_, true);
        // List and grid must lose the same row, or the rows below would stand for the wrong IDs:
        // removing row 1 of 4, 7, 9 leaves 4, 9, and row 1 is now 9.
        ids_.erase(ids_.begin() + row);
        grid_->removeRow(row);
        positioning_ = wasPositioning;
        chosenId_ = 0;
    });
}

// The role check comes before the question, so an operator without the right is refused without
// being asked to confirm.
void MessageBoard::clearAll()
{
    if (!MayRemoveMessages(roleCaption_())) {
        messages_.information(MessageBoardTexts::kClearRefused);
        return;
    }
    if (messages_.question(MessageBoardTexts::kClearQuestion) != MessageService::kYes)
        return;
    ShowingErrors(messages_, [&] {
        if (std::optional<QString> refused = ClearMessages(session_, roleCaption_(), ids_)) {
            messages_.information(*refused);
            return;
        }
        const bool wasPositioning = std::exchange(positioning_, true);
        ids_.clear();
        grid_->setRowCount(0);
        positioning_ = wasPositioning;
        chosenId_ = 0;
    });
}

// Takes the grid as it stands, without reading the notes again. The widths follow the column
// order, 139 + 72 + 44 + 498 = 753 in all, whatever the widths on screen. The print time is the
// clock's at this call, not that of the last reload.
GridPrint MessageBoard::gridPrint() const
{
    GridPrint::Options options;
    options.title = QStringLiteral("留言板 记录");
    options.headerCenter = options.title;
    options.footCenter = options.title;
    GridPrint print(grid_->model(), {kTimeWidth, kSenderWidth, kKindWidth, kTextWidth}, options);
    print.setPrintTime(clock_.now());
    return print;
}

void MessageBoard::printPreview()
{
    gridPrint().preview(this, pdfFolder_, messages_);
}
