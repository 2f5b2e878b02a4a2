#pragma once

#include "common/money/amount.h"

#include <QString>

// An amount as typed ("168", "5.5", "-1").
inline Amount yuan(const char *text)
{
    return *Amount::parse(QString::fromLatin1(text));
}

// `n` blanks: the padding in front of a stored room number.
inline QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}
