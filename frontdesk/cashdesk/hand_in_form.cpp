/*
 * Takes an amount, a remark and the receiver's sign-in, and books them as a hand-in of till cash.
 * Each showing from the program clears the fields. A click passes them with the current stamp to
 * HandInPayment inside a CommittingStep, and how the commit ended decides whether the form closes.
 */
#include "frontdesk/cashdesk/hand_in_form.h"

#include "common/message_service.h"
#include "common/records/cash_desk.h"
#include "common/ui/amount_box.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "common/ui/signing_panel.h"
#include "frontdesk/desk/front_desk_context.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
const QString kHandInLog = QStringLiteral("jkjl");
} // namespace

TForm20::TForm20(FrontDeskContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window), context_(context)
{
    setObjectName(QStringLiteral("Form20"));
    setWindowTitle(QStringLiteral("缴款"));

    amount_ = NewCurrencyBox(QStringLiteral("AmountBox"), this);
    const SigningPanel panel =
        BuildSigningPanel(this,
                          {QStringLiteral("缴款金额(元)：            "), QStringLiteral("缴款备注：         "),
                           QStringLiteral("收款员用户名：          "), QStringLiteral("密   码：         ")},
                          amount_);
    remark_ = panel.remark;
    user_ = panel.user;
    password_ = panel.password;

    auto *handInButton = NamedButton(QStringLiteral("  缴  款"), QStringLiteral("HandInButton"), this);
    auto *cancelButton = NamedButton(QStringLiteral("  取  消  "), QStringLiteral("CancelButton"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel.group);
    layout->addLayout(RightAlignedButtons({handInButton, cancelButton}));
    resize(400, 210);

    connect(handInButton, &QPushButton::clicked, this, [this] { handIn(); });
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void TForm20::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; clearing the fields then would lose what was being typed.
    if (event->spontaneous())
        return;
    ShowAmount(amount_, Amount());
    remark_->clear();
    user_->clear();
    password_->clear();
}

bool TForm20::handIn()
{
    DbSession *server = ConnectedServer(context_);
    if (!server)
        return false;
    const CashStamp stamp = context_.captions->stamp();
    // Declared outside the lambda because it is read after the step. Its message and outcome count
    // only once the checks below have ruled out an unknown or failed commit.
    HandInResult result;
    const CommitEnd end = CommittingStep(*context_.messages, {}, [&] {
        result = HandInPayment(*server, FrontDeskCashLedger(), kHandInLog, user_->text(), password_->text(),
                               AmountIn(amount_), remark_->text(), stamp);
    });
    if (end == CommitEnd::OutcomeUnknown) {
        // Maybe handed in: closed as after a hand-in, so one more click
        // cannot hand the same money in again.
        close();
        return false;
    }
    if (end == CommitEnd::Failed)
        return false;
    // Refusals come through here too: the step ends normally and the message gives the reason, so
    // the outcome still has to be checked before closing.
    context_.messages->information(result.message);
    if (result.outcome != HandInResult::Outcome::Done)
        return false;
    close();
    return true;
}
