#pragma once

#include "common/money/amount.h"

#include <QString>

class QDoubleSpinBox;
class QWidget;

// A number box of two decimals for an amount in yuan. The box keeps a
// double; amounts pass through its two-decimal text, so they stay exact.
// Negative amounts can be typed: the operations decide whether they pass.
QDoubleSpinBox *NewAmountBox(const QString &objectName, QWidget *parent);
// An amount box shown in currency format ("¥" before the figure).
QDoubleSpinBox *NewCurrencyBox(const QString &objectName, QWidget *parent);
Amount AmountIn(const QDoubleSpinBox *box);
// Shows `amount` exactly, whatever a column holds: the box takes more
// decimals, or a wider range than a person may type, where it needs them,
// and is back at two decimals within ±99999999.99 for an amount that fits.
void ShowAmount(QDoubleSpinBox *box, Amount amount);
