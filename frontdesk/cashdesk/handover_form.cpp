/*
 * Shows the cash in the till and lets the incoming operator sign for it. Showing the form loads
 * the balance into shownBalance_, and taking over sends that same figure to HandOverShift, which
 * ties the booking to the sum on screen. When the balance has moved meanwhile, the form shows the
 * new one and waits for another click. A completed handover runs the callback from setTakenOver
 * and then closes the form.
 */
#include "frontdesk/cashdesk/handover_form.h"

#include "common/message_service.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "common/ui/signing_panel.h"
#include "frontdesk/desk/front_desk_context.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
const QString kHandoverLog = QStringLiteral("jjb");
const QString kNormalRemark = QStringLiteral("正常!");
} // namespace

TForm19::TForm19(FrontDeskContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window), context_(context)
{
    setObjectName(QStringLiteral("Form19"));
    setWindowTitle(QStringLiteral("交接班"));

    cash_ = new QLabel(this);
    cash_->setObjectName(QStringLiteral("CashLabel"));
    QFont large = cash_->font();
    large.setPointSize(large.pointSize() * 2);
    large.setBold(true);
    cash_->setFont(large);
    const SigningPanel panel =
        BuildSigningPanel(this,
                          {QStringLiteral("应交接现金(元)：            "), QStringLiteral("交接班备注：       "),
                           QStringLiteral("接班人员用户名：          "), QStringLiteral("密  码：        ")},
                          cash_);
    remark_ = panel.remark;
    user_ = panel.user;
    password_ = panel.password;

    auto *takeOverButton = NamedButton(QStringLiteral("  接  班"), QStringLiteral("TakeOverButton"), this);
    auto *cancelButton = NamedButton(QStringLiteral("  取  消  "), QStringLiteral("CancelButton"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel.group);
    layout->addLayout(RightAlignedButtons({takeOverButton, cancelButton}));
    resize(420, 230);

    connect(takeOverButton, &QPushButton::clicked, this, [this] { takeOver(); });
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void TForm19::showBalance(Amount balance)
{
    // Member and label change together here, so the sum takeOver() sends is the one the operator
    // can read.
    shownBalance_ = balance;
    cash_->setText(balance.toGeneralText());
}

void TForm19::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window merely restored by the window system keeps its typed values and its balance.
    if (event->spontaneous())
        return;
    remark_->setText(kNormalRemark);
    user_->clear();
    password_->clear();
    // Zero goes up first, so without a server, or when the read fails, no balance from an earlier
    // showing is left standing.
    showBalance(Amount());
    DbSession *server = ConnectedServer(context_);
    if (!server)
        return;
    ShowingErrors(*context_.messages, [&] { showBalance(CashBalance(*server, FrontDeskCashLedger())); });
}

bool TForm19::takeOver()
{
    DbSession *server = ConnectedServer(context_);
    if (!server)
        return false;
    const CashStamp stamp = context_.captions->stamp();
    // Filled inside the step and read after it, once an unknown or failed commit has been ruled
    // out.
    HandoverResult result;
    const CommitEnd end = CommittingStep(*context_.messages, {}, [&] {
        result = HandOverShift(*server, FrontDeskCashLedger(), kHandoverLog, user_->text(), password_->text(),
                               shownBalance_, remark_->text(), stamp);
    });
    if (end == CommitEnd::OutcomeUnknown) {
        // Maybe handed over: closed as after a handover, so one more click
        // cannot book it twice; the desk keeps its operator until checked.
        close();
        return false;
    }
    if (end == CommitEnd::Failed)
        return false;
    // With 1500 shown and 200 posted elsewhere, the first click ends here and shows 1700; the next
    // click then sends 1700.
    if (result.outcome == HandoverResult::Outcome::BalanceChanged)
        showBalance(result.balance);
    // The message first, then the desk switches to the incoming operator,
    // so the reminder the program opens comes after it.
    context_.messages->information(result.message);
    if (result.outcome != HandoverResult::Outcome::Done)
        return false;
    // Calling an empty std::function throws, so a form without a callback skips the call and just
    // closes.
    if (takenOver_)
        takenOver_(result.incoming);
    close();
    return true;
}
