/*
 * Shows one cash ledger as a caption over an amount, alternating between two phases. tick flips
 * the phase, reads the ledger's last row and writes both labels through setTexts; greet writes
 * them directly and sets which phase comes next. Nothing here starts a timer, so the caller paces
 * the ticks and passes the session to each.
 */
#include "common/ui/cash_panel.h"

#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>

CashPanel::CashPanel(CashLedger ledger, QString currentCashCaption, QWidget *parent)
    : QFrame(parent), ledger_(std::move(ledger)), currentCashCaption_(std::move(currentCashCaption))
{
    setObjectName(QStringLiteral("cashPanel"));
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(240);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("cashLabel1"));
    amount_ = new QLabel(this);
    amount_->setObjectName(QStringLiteral("cashLabel2"));
    for (QLabel *label : {caption_, amount_}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
}

void CashPanel::greet(const QString &caption, const QString &text)
{
    setTexts(caption, text);
    // tick flips this before using it, so false here makes the next tick show the last operation.
    showsLastOperation_ = false;
}

void CashPanel::tick(DbSession &server)
{
    // Flipped before the read, so a tick whose read fails still uses up its phase.
    showsLastOperation_ = !showsLastOperation_;
    QString kind = kNoOperation;
    // An empty ledger holds no cash, as its first posting counts it.
    Amount movement;
    Amount balance;
    try {
        if (const std::optional<CashLedgerRow> last = LastCashRow(server, ledger_)) {
            kind = last->kind;
            movement = last->movement;
            balance = last->balance.value_or(Amount());
        }
    } catch (const std::exception &error) {
        qWarning() << "CashPanel::tick:" << error.what();
        return;
    }
    const QString yuan = QStringLiteral("￥");
    if (showsLastOperation_)
        setTexts(kLastOperation + kind, yuan + movement.toGeneralText());
    else
        setTexts(currentCashCaption_, yuan + balance.toGeneralText());
}

QString CashPanel::caption() const
{
    return caption_->text();
}

QString CashPanel::amount() const
{
    return amount_->text();
}

// Emitted on the release of any mouse button, not the left one alone.
void CashPanel::mouseReleaseEvent(QMouseEvent *)
{
    emit clicked();
}

void CashPanel::setTexts(const QString &caption, const QString &amount)
{
    caption_->setText(caption);
    amount_->setText(amount);
}
