#include "common/ui/amount_box.h"

#include <QDoubleSpinBox>

namespace {
constexpr double kLargest = 99999999.99;
}

QDoubleSpinBox *NewAmountBox(const QString &objectName, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(objectName);
    box->setDecimals(2);
    box->setRange(-kLargest, kLargest);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    return box;
}

QDoubleSpinBox *NewCurrencyBox(const QString &objectName, QWidget *parent)
{
    QDoubleSpinBox *box = NewAmountBox(objectName, parent);
    box->setPrefix(QStringLiteral("¥"));
    return box;
}

Amount AmountIn(const QDoubleSpinBox *box)
{
    return Amount::parse(QString::number(box->value(), 'f', 2)).value_or(Amount());
}

void ShowAmount(QDoubleSpinBox *box, Amount amount)
{
    box->setValue(amount.roundedTo(2).toGeneralText().toDouble());
}
