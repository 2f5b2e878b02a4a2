/*
 * Shows the guest file with the stays of the current guest, finds guests by name and stores marks
 * on the current one. Search and mark both end by listing guests again and calling
 * currentGuestChanged, which sets the category and habit boxes from the grid's current row.
 * listedName_ remembers the last successful search, so a reload after marking shows the same
 * guests even if the name box has been edited since.
 */
#include "frontdesk/queries/guest_history_form.h"

#include "common/message_service.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/queries/guest_history.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <optional>

namespace {

const QString kName = QStringLiteral("姓名");
const QString kIdNumber = QStringLiteral("证件号码");
const QString kCategory = QStringLiteral("类别");
const QString kHabit = QStringLiteral("习惯");
const QString kPlainGuest = QStringLiteral("普通");

} // namespace

RecordQueryDescription TForm67::Description()
{
    RecordQueryDescription d;
    d.objectName = QStringLiteral("Form67");
    d.caption = QStringLiteral("历史客人资料");
    d.table = QStringLiteral("lskr");
    d.columns = kGuestFileColumns;
    d.printCaption.clear();
    d.panelTitle = QStringLiteral("         历史入住客人资料    ");
    // Each pair links a guest column to a stay column. Matching name and 证件号码 together keeps apart
    // the stays of guests who share a name but not a number.
    d.detail = RecordQueryDetail{
        QStringLiteral("rzjl"),
        {QStringLiteral("业务单编号"), QStringLiteral("所开房间号"), QStringLiteral("客人姓名"),
         QStringLiteral("房间类型"), QStringLiteral("开房价"), QStringLiteral("计费方式"), QStringLiteral("开房日期"),
         QStringLiteral("开房时间"), QStringLiteral("付款方式"), QStringLiteral("签单单位"),
         QStringLiteral("开户银行"), QStringLiteral("信用卡号"), QStringLiteral("支票账号"), QStringLiteral("预收款"),
         QStringLiteral("开房操作员"), QStringLiteral("开房备注")},
        {{kName, QStringLiteral("客人姓名")}, {kIdNumber, kIdNumber}},
        {{QStringLiteral("ID")}}};
    return d;
}

// The grid must already have its model here: QTableView gets a new selection model with each
// setModel, and the connection to currentRowChanged below would stay with the old one.
TForm67::TForm67(DbSession &session, FrontDeskContext &context, QWidget *parent)
    : RecordQueryForm(session, *context.messages, *context.clock, Description(), parent),
      session_(session),
      context_(context),
      name_(new QLineEdit(this)),
      category_(new QComboBox(this)),
      habit_(new QLineEdit(this))
{
    name_->setObjectName(QStringLiteral("NameEdit"));
    category_->setObjectName(QStringLiteral("CategoryBox"));
    category_->addItems(kGuestCategories);
    habit_->setObjectName(QStringLiteral("HabitEdit"));
    QPushButton *query = NamedButton(QStringLiteral("   查  询"), QStringLiteral("QueryButton"), this);
    QPushButton *ok = NamedButton(QStringLiteral("确  定"), QStringLiteral("MarkButton"), this);

    // Search and marks ahead of the shell's "返回主界面".
    int at = 0;
    // The index steps after every insert, the spacing included, because a spacer takes a layout
    // position too. The nine items land on 0 to 8 and push the shell's own to the right.
    QHBoxLayout *bar = queryBar();
    bar->insertWidget(at++, new QLabel(QStringLiteral("请输入查询姓名："), this));
    bar->insertWidget(at++, name_);
    bar->insertWidget(at++, query);
    bar->insertSpacing(at++, 16);
    bar->insertWidget(at++, new QLabel(QStringLiteral("客人类别标注："), this));
    bar->insertWidget(at++, category_);
    bar->insertWidget(at++, new QLabel(QStringLiteral("客人习惯喜好标注："), this));
    bar->insertWidget(at++, habit_, 1);
    bar->insertWidget(at++, ok);

    // By mouse or keys: the marks follow the current guest (the shell keeps the stays in step).
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TForm67::currentGuestChanged);
    connect(query, &QPushButton::clicked, this, &TForm67::search);
    connect(name_, &QLineEdit::returnPressed, this, &TForm67::search);
    connect(ok, &QPushButton::clicked, this, &TForm67::mark);
}

TForm67::~TForm67() = default;

void TForm67::showEvent(QShowEvent *event)
{
    RecordQueryForm::showEvent(event);
    // A window restored by the system keeps its search and marks; other shows start over with an
    // empty name.
    if (event->spontaneous())
        return;
    name_->clear();
    listedName_.clear();
    // An empty list moves no current row.
    currentGuestChanged();
}

void TForm67::closeEvent(QCloseEvent *event)
{
    listedName_.clear();
    RecordQueryForm::closeEvent(event);
}

// Filters by listedName_, not by the text in the name box. If the list shows one name and another
// has been typed but not searched, marking still reloads the first.
void TForm67::listGuests(qint64 selectId)
{
    if (listedName_.isEmpty())
        listAll();
    else
        ShowingErrors(*context_.messages, [&] { showRows(GuestsNamed(session_, listedName_)); });
    // An ID of 0 means no particular guest. That, or an ID no longer listed, skips the selection.
    const int row = selectId ? rows()->rowWithId(selectId) : -1;
    if (row >= 0)
        grid()->selectRow(row);
    // The list may be empty, or its row current already: neither emits.
    currentGuestChanged();
}

// Runs from the selection signal and also directly after each listing, so it must cope with no
// current row (-1) and with an index beyond the rows now held.
void TForm67::currentGuestChanged()
{
    const int row = grid()->currentIndex().row();
    if (row < 0 || row >= rows()->rowCount()) {
        category_->setCurrentText(kPlainGuest);
        habit_->clear();
        return;
    }
    // The box offers 尊贵, 黑名单 and 普通 at 0, 1 and 2, so an unlisted category selects 2. Marking
    // writes what the box shows, which makes such a guest 普通 in the table.
    const QString category = rows()->text(row, kCategory);
    // A category the list does not offer (never marked) shows as 普通.
    category_->setCurrentIndex(kGuestCategories.contains(category) ? int(kGuestCategories.indexOf(category))
                                                                    : int(kGuestCategories.indexOf(kPlainGuest)));
    habit_->setText(rows()->text(row, kHabit));
}

void TForm67::search()
{
    const QString name = name_->text();
    std::optional<Table> named;
    // The read comes before any change of state, so a failure leaves both the list and listedName_
    // as they were.
    if (!ShowingErrors(*context_.messages, [&] { named.emplace(GuestsNamed(session_, name)); }))
        return;
    // Taken now because the table is moved into the list below and cannot be asked afterwards.
    const bool found = !named->isEmpty();
    listedName_ = found ? name : QString();
    // The rows just read are the list; only a name not found reads every guest.
    if (listedName_.isEmpty())
        listAll();
    else
        showRows(std::move(*named));
    currentGuestChanged();
    // Shown last, so the full list is already in place behind the message.
    if (!found)
        context_.messages->information(GuestHistoryMessages::kNoSuchGuest);
}

void TForm67::mark()
{
    const int row = grid()->currentIndex().row();
    if (row < 0 || row >= rows()->rowCount())
        return;
    // The ID is taken before the reload, after which the same row number may belong to another
    // guest.
    const qint64 id = rows()->rowId(row);
    ShowingErrors(*context_.messages, [&] {
        // If this throws, the reload and the message are skipped and the typed marks stay in the
        // boxes. A deleted guest returns normally, so the reload drops the row before the message
        // explains why.
        const GuestMarkResult result = MarkGuest(session_, id, category_->currentText(), habit_->text());
        // The list shows the stored marks again, on the same guest.
        listGuests(id);
        context_.messages->information(result.message);
    });
}
