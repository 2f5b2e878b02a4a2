#include "common/ui/amount_box.h"

#include <QDoubleSpinBox>

#include <algorithm>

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
    return Amount::parse(QString::number(box->value(), 'f', box->decimals())).value_or(Amount());
}

void ShowAmount(QDoubleSpinBox *box, Amount amount)
{
    // A figure read or computed shows as it is stored: beyond what a person
    // may type (a long stay's charge) and with every decimal it has. Only
    // while it is shown: the next figure that fits gives the box back the
    // bound and the two decimals a person may type.
    const QString text = amount.toGeneralText();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    box->setDecimals(std::max(2, point < 0 ? 0 : int(text.size() - point - 1)));
    const double value = text.toDouble();
    box->setRange(std::min(-kLargest, value), std::max(kLargest, value));
    box->setValue(value);
}
