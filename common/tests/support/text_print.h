#pragma once

#include <QString>
#include <ostream>

// Readable failure output for texts (gtest finds it by argument lookup).
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
