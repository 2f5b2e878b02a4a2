#include "frontdesk/corrections/adjustment_form.h"

#include "common/message_service.h"
#include "common/ui/form_buttons.h"
#include "frontdesk/corrections/cash_adjustment_page.h"
#include "frontdesk/corrections/settled_charge_page.h"
#include "frontdesk/corrections/stay_time_page.h"
#include "frontdesk/corrections/write_off_change_page.h"
#include "frontdesk/desk/front_desk_context.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

TForm45::TForm45(DbSession &session, FrontDeskContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window),
      context_(context),
      pages_(new QTabWidget(this)),
      charges_(new SettledChargePage(session, context, pages_)),
      writeOffs_(new WriteOffChangePage(session, context, pages_)),
      cash_(new CashAdjustmentPage(session, context, pages_)),
      stayTimes_(new StayTimePage(session, context, pages_))
{
    setObjectName(QStringLiteral("Form45"));
    setWindowTitle(QStringLiteral("营业性数据调整"));
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->addTab(charges_, QStringLiteral(" 已结算房间费用调整 "));
    pages_->addTab(writeOffs_, QStringLiteral(" 已核销签单、挂账、呆账 变更 "));
    pages_->addTab(cash_, QStringLiteral(" 前台现金调整 "));
    pages_->addTab(stayTimes_, QStringLiteral(" 入住时间、退房时间调整 "));
    // Undoing a write-off is the usual reason to come here.
    pages_->setCurrentWidget(writeOffs_);

    QPushButton *back = NamedButton(QStringLiteral("  返回主界面"), QStringLiteral("BackButton"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    resize(1100, 700);

    connect(back, &QPushButton::clicked, this, &QWidget::close);
    // A correction on one page changes what another lists.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int) {
        ShowingErrors(*context_.messages, [this] {
            if (pages_->currentWidget() == charges_)
                charges_->refresh();
            else if (pages_->currentWidget() == writeOffs_)
                writeOffs_->refresh();
            else if (pages_->currentWidget() == cash_)
                cash_->refreshBalance();
            else
                stayTimes_->refresh();
        });
    });
}

TForm45::~TForm45() = default;

void TForm45::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    cash_->setRefreshing(true);
    // A window restored from the task bar keeps what it shows.
    if (event->spontaneous())
        return;
    ShowingErrors(*context_.messages, [this] {
        charges_->reset();
        writeOffs_->reset();
        cash_->reset();
        stayTimes_->reset();
    });
}

void TForm45::hideEvent(QHideEvent *event)
{
    cash_->setRefreshing(false);
    QWidget::hideEvent(event);
}

void TForm45::closeEvent(QCloseEvent *event)
{
    charges_->dropPendingGoods();
    QWidget::closeEvent(event);
}
