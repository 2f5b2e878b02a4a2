/*
 * Builds a window that lists guests above and the current guest's stays below, and lets the person
 * mark that guest. Showing the window, searching and marking all lead to showGuests, which fills
 * the upper list, picks a row and has currentGuestChanged load the mark boxes and the stays.
 * listedName_ carries the last search that found someone over to mark, which uses it to read the
 * same list again. The database work runs inside ShowingErrors with the context's messages.
 */
#include "frontdesk/backoffice/guest_history_form.h"

#include "common/db/date_range_marks.h"
#include "common/message_service.h"
#include "common/ui/form_buttons.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/backoffice/guest_history.h"
#include "frontdesk/shell/front_desk_context.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kName = QStringLiteral("姓名");
const QString kIdNumber = QStringLiteral("证件号码");
const QString kCategory = QStringLiteral("类别");
const QString kHabit = QStringLiteral("习惯");
// Has to be one of kGuestCategories: currentGuestChanged looks up its index there, and indexOf
// would give -1, which leaves the box with no item selected.
const QString kPlainGuest = QStringLiteral("普通");

// The model, the list of all guests and cell work with these names. GuestsNamed spells out the
// same seven columns on its own, so a column added here has to be added there too.
const QStringList kGuestColumns = {kName, kIdNumber, QStringLiteral("性别"), QStringLiteral("籍贯"),
                                   QStringLiteral("地址"), kCategory, kHabit};
const QStringList kStayColumns = {
    QStringLiteral("业务单编号"), QStringLiteral("所开房间号"), QStringLiteral("客人姓名"), QStringLiteral("房间类型"),
    QStringLiteral("开房价"), QStringLiteral("计费方式"), QStringLiteral("开房日期"), QStringLiteral("开房时间"),
    QStringLiteral("付款方式"), QStringLiteral("签单单位"), QStringLiteral("开户银行"), QStringLiteral("信用卡号"),
    QStringLiteral("支票账号"), QStringLiteral("预收款"), QStringLiteral("开房操作员"), QStringLiteral("开房备注")};

QString cell(const RecordRowsModel *rows, int row, const QString &column)
{
    // The position comes from the model's own column list, so reordering the columns does not
    // break the callers.
    return rows->index(row, int(rows->columns().indexOf(column))).data().toString();
}

} // namespace

TForm67::TForm67(DbSession &session, FrontDeskContext &context, QWidget *parent)
    : QWidget(parent),
      session_(session),
      context_(context),
      guests_(new QTableView(this)),
      stays_(new QTableView(this)),
      guestModel_(new RecordRowsModel(kGuestColumns, this)),
      stayModel_(new RecordRowsModel(kStayColumns, this)),
      name_(new QLineEdit(this)),
      category_(new QComboBox(this)),
      habit_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("Form67"));
    setWindowTitle(QStringLiteral("历史客人资料"));

    guests_->setObjectName(QStringLiteral("DBGrid1"));
    // The model has to be set before the selectionModel connection further down. setModel gives
    // the view a new selection model, and a connection made to an earlier one would miss the row
    // changes.
    guests_->setModel(guestModel_);
    SetUpRecordGrid(guests_);
    stays_->setObjectName(QStringLiteral("DBGrid2"));
    stays_->setModel(stayModel_);
    SetUpRecordGrid(stays_);

    name_->setObjectName(QStringLiteral("NameEdit"));
    category_->setObjectName(QStringLiteral("CategoryBox"));
    category_->addItems(kGuestCategories);
    habit_->setObjectName(QStringLiteral("HabitEdit"));
    QPushButton *query = NamedButton(QStringLiteral("   查  询"), QStringLiteral("QueryButton"), this);
    QPushButton *ok = NamedButton(QStringLiteral("确  定"), QStringLiteral("MarkButton"), this);
    QPushButton *back = NamedButton(QStringLiteral("  返回主界面"), QStringLiteral("CloseButton"), this);

    auto *panel = new QGroupBox(QStringLiteral("         历史入住客人资料    "), this);
    panel->setObjectName(QStringLiteral("GuestPanel"));
    auto *controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("请输入查询姓名："), panel));
    controls->addWidget(name_);
    controls->addWidget(query);
    controls->addSpacing(16);
    controls->addWidget(new QLabel(QStringLiteral("客人类别标注："), panel));
    controls->addWidget(category_);
    controls->addWidget(new QLabel(QStringLiteral("客人习惯喜好标注："), panel));
    controls->addWidget(habit_, 1);
    controls->addWidget(ok);
    controls->addSpacing(16);
    controls->addWidget(back);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(controls);
    panelLayout->addWidget(guests_, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addWidget(stays_, 1);
    resize(900, 640);

    // By mouse or keys: the marks and the stays follow the current guest.
    connect(guests_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TForm67::currentGuestChanged);
    connect(query, &QPushButton::clicked, this, &TForm67::search);
    connect(name_, &QLineEdit::returnPressed, this, &TForm67::search);
    connect(ok, &QPushButton::clicked, this, &TForm67::mark);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

TForm67::~TForm67() = default;

void TForm67::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. The typed name and the current list are kept then; a show from the program starts
    // afresh.
    if (event->spontaneous())
        return;
    name_->clear();
    listAllGuests();
}

void TForm67::closeEvent(QCloseEvent *event)
{
    guestModel_->clear();
    stayModel_->clear();
    // The filter goes together with the rows it described. The next show reads the list again.
    listedName_.clear();
    QWidget::closeEvent(event);
}

void TForm67::listAllGuests()
{
    // Emptied before the query, so that a later mark also reads every guest again.
    listedName_.clear();
    ShowingErrors(*context_.messages, [&] {
        showGuests(ListQueryRows(session_, {QStringLiteral("lskr"), {}, {}, kGuestColumns, {}}));
    });
}

void TForm67::showGuests(Table rows, qint64 selectId)
{
    guestModel_->setRows(std::move(rows));
    guests_->resizeColumnsToContents();
    // 0 stands for no wanted guest. A wanted ID that is not in the new rows gives a negative row,
    // and the first row becomes current instead.
    const int row = selectId ? guestModel_->rowWithId(selectId) : -1;
    if (guestModel_->rowCount() > 0)
        guests_->selectRow(row >= 0 ? row : 0);
    // selectRow on the row already current emits nothing.
    currentGuestChanged();
}

void TForm67::currentGuestChanged()
{
    const int row = guests_->currentIndex().row();
    // With no current guest, as after an empty list, the boxes and the lower list are reset, so
    // nothing of the previous guest stays on screen.
    if (row < 0 || row >= guestModel_->rowCount()) {
        category_->setCurrentText(kPlainGuest);
        habit_->clear();
        stayModel_->clear();
        return;
    }
    // mark writes what the box shows, so an unlisted category shown as 普通 is also stored as 普通
    // once the guest is marked.
    const QString category = cell(guestModel_, row, kCategory);
    // A category the list does not offer (never marked) shows as 普通.
    category_->setCurrentIndex(kGuestCategories.contains(category) ? int(kGuestCategories.indexOf(category))
                                                                    : int(kGuestCategories.indexOf(kPlainGuest)));
    habit_->setText(cell(guestModel_, row, kHabit));
    ShowingErrors(*context_.messages, [&] {
        stayModel_->setRows(StaysOfGuest(session_, cell(guestModel_, row, kName), cell(guestModel_, row, kIdNumber)));
        stays_->resizeColumnsToContents();
        if (stayModel_->rowCount() > 0)
            stays_->selectRow(0);
    });
}

void TForm67::search()
{
    const QString name = name_->text();
    ShowingErrors(*context_.messages, [&] {
        // The name is used exactly as typed, without trimming.
        Table found = GuestsNamed(session_, name);
        if (found.isEmpty()) {
            listAllGuests();
            context_.messages->information(GuestHistoryMessages::kNoSuchGuest);
            return;
        }
        // Set only when the search found someone; otherwise listAllGuests has already emptied it.
        listedName_ = name;
        showGuests(std::move(found));
    });
}

void TForm67::mark()
{
    const int row = guests_->currentIndex().row();
    if (row < 0 || row >= guestModel_->rowCount())
        return;
    // Taken before showGuests replaces the rows, because the same row number may then belong to
    // another guest.
    const qint64 id = guestModel_->rowId(row);
    ShowingErrors(*context_.messages, [&] {
        // The list is read again whatever the result: if the guest is gone, the first remaining
        // row becomes current. The filter is listedName_ rather than the text in the name box,
        // which may have been changed since the search.
        const GuestMarkResult result = MarkGuest(session_, id, category_->currentText(), habit_->text());
        // The list shows the stored marks again, on the same guest.
        showGuests(listedName_.isEmpty()
                       ? ListQueryRows(session_, {QStringLiteral("lskr"), {}, {}, kGuestColumns, {}})
                       : GuestsNamed(session_, listedName_),
                   id);
        context_.messages->information(result.message);
    });
}
