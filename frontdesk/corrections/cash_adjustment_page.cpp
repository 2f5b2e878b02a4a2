#include "frontdesk/corrections/cash_adjustment_page.h"

#include "common/db/db_error.h"
#include "common/message_service.h"
#include "common/money/cash_ledger.h"
#include "common/records/cash_adjustment.h"
#include "common/ui/committing_step.h"
#include "common/ui/form_buttons.h"
#include "frontdesk/desk/front_desk_context.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

CashAdjustmentPage::CashAdjustmentPage(DbSession &session, FrontDeskContext &context, QWidget *parent)
    : QWidget(parent),
      session_(session),
      context_(context),
      amount_(new QSpinBox(this)),
      balance_(new QLabel(QStringLiteral("0"), this)),
      reason_(new QLineEdit(this)),
      timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("CashAdjustmentPage"));
    auto *why = new QLabel(
        QStringLiteral("对于系统初始运营时前台的已有现金、或现金因其他不可知原因长短时可用此功能进行现金调平。    "), this);
    auto *note = new QLabel(QStringLiteral("注：此处前台现金调整是为维护系统正确动作而设置，若一般情况下因操作失误而引起的"
                                           "现金不符请查证相应错误后用其他数据调整功能修改。    "),
                            this);
    why->setWordWrap(true);
    note->setWordWrap(true);

    amount_->setObjectName(QStringLiteral("AmountBox"));
    amount_->setRange(-999999999, 999999999);
    balance_->setObjectName(QStringLiteral("BalanceLabel"));
    reason_->setObjectName(QStringLiteral("ReasonEdit"));
    QPushButton *adjustButton = NamedButton(QStringLiteral("  调   整   "), QStringLiteral("AdjustButton"), this);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("将前台现金量调整："), this), 0, 0);
    fields->addWidget(amount_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("元"), this), 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("当前前台现金为："), this), 1, 0);
    fields->addWidget(balance_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("元"), this), 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("变更备注：             "), this), 2, 0);
    fields->addWidget(reason_, 2, 1, 1, 2);
    fields->addWidget(adjustButton, 3, 1);
    fields->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(why);
    layout->addWidget(note);
    layout->addLayout(fields);
    layout->addStretch();

    timer_->setObjectName(QStringLiteral("RefreshTimer"));
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, &CashAdjustmentPage::refreshBalance);
    connect(adjustButton, &QPushButton::clicked, this, &CashAdjustmentPage::adjust);
}

CashAdjustmentPage::~CashAdjustmentPage() = default;

void CashAdjustmentPage::reset()
{
    amount_->setValue(0);
    reason_->clear();
    ShowingErrors(*context_.messages, [this] { readBalance(); });
}

void CashAdjustmentPage::setRefreshing(bool on)
{
    if (!on) {
        timer_->stop();
        return;
    }
    refreshBalance();
    timer_->start();
}

bool CashAdjustmentPage::isRefreshing() const
{
    return timer_->isActive();
}

void CashAdjustmentPage::readBalance()
{
    // An empty ledger holds no cash, as its first posting counts it.
    Amount balance;
    if (const std::optional<CashLedgerRow> last = LastCashRow(session_, FrontDeskCashLedger()))
        balance = last->balance.value_or(Amount());
    balance_->setText(balance.toGeneralText());
}

void CashAdjustmentPage::refreshBalance()
{
    try {
        readBalance();
    } catch (const std::exception &error) {
        // A message every 500 ms would bury the form.
        qWarning() << "CashAdjustmentPage::refreshBalance:" << error.what();
    }
}

void CashAdjustmentPage::adjust()
{
    const CashStamp stamp = context_.captions->stamp();
    CashAdjustmentResult result;
    const CommitEnd end = CommittingStep(*context_.messages, AdjustmentLog::kFailed, [&] {
        result = AdjustCash(session_, FrontDeskCashLedger(), kLogTable, Amount::fromInt(amount_->value()),
                            reason_->text(), stamp);
    });
    if (end == CommitEnd::Failed)
        return;
    if (end == CommitEnd::OutcomeUnknown) {
        // Maybe posted: the till as the server holds it, and no second posting.
        amount_->setValue(0);
        refreshBalance();
        return;
    }
    if (result.outcome == CashAdjustmentResult::Outcome::Done) {
        balance_->setText(result.balance.toGeneralText());
        // A second click must not post the same money again.
        amount_->setValue(0);
    }
    context_.messages->information(result.message);
}
