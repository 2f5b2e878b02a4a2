/*
 * Converts text and database values to exact amounts counted in ten-thousandths, and back to text.
 * Database values take a path chosen by their variant type, and those that go through parse() are
 * then checked by require(). Products, percentages and rounding to fewer places share one
 * half-to-even division done in 128 bits. Values outside the permitted range end in the DbError
 * built by outOfRange().
 */
#include "common/money/amount.h"

#include "common/db/db_error.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

DbError outOfRange(const QString &text)
{
    return DbError(QStringLiteral("金额 %1 超出可保存的范围（整数部分最多 11 位）").arg(text));
}

// Divides and rounds the quotient half to even; a quotient beyond 64 bits
// would wrap when narrowed, so it throws, naming `what`.
template <typename What>
int64_t divideHalfEven(__int128 numerator, __int128 denominator, const What &what)
{
    __int128 q = numerator / denominator;
    __int128 r = numerator % denominator;
    if (r != 0) {
        // Comparing twice the remainder with the divisor finds the tie without fractions: 5 / 2
        // leaves q = 2, even, and stays 2, while 7 / 2 leaves q = 3, odd, and becomes 4.
        __int128 twice = 2 * (r < 0 ? -r : r);
        __int128 d = denominator < 0 ? -denominator : denominator;
        // The sign comes from the operands because q may be 0: -3 / 4 gives q = 0 and must round
        // to -1.
        bool negative = (numerator < 0) != (denominator < 0);
        if (twice > d || (twice == d && (q % 2 != 0)))
            q += negative ? -1 : 1;
    }
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        throw outOfRange(what());
    return static_cast<int64_t>(q);
}

// Captures sign, whole digits and fraction digits. Both digit groups may be empty, so a lone point
// matches and parse() has to reject it.
const QRegularExpression &plainNumber()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    return pattern;
}

constexpr int kMaxWholeDigits = 14;   // parse() holds these without overflow

Amount require(std::optional<Amount> parsed, const QVariant &stored)
{
    if (!parsed) {
        // parse() returns nothing both for malformed text and for too many whole digits; matching
        // again tells which error to report. Without a match the capture is empty, so the text
        // counts as malformed.
        if (plainNumber().match(stored.toString()).captured(2).size() > kMaxWholeDigits)
            throw outOfRange(stored.toString());
        throw DbError(QStringLiteral("金额数据有误: %1").arg(stored.toString()));
    }
    if (!parsed->fitsColumn())
        throw outOfRange(stored.toString());
    return *parsed;
}

// 99999999999, the whole part of the largest storable amount.
constexpr int64_t kMaxStoredWhole = Amount::kMaxStoredUnits / Amount::kUnit;

QString product(Amount a, const QString &b)
{
    return QStringLiteral("%1 × %2").arg(a.toGeneralText(), b);
}

} // namespace

std::optional<Amount> Amount::parse(const QString &text)
{
    const auto m = plainNumber().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2);
    QString fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (whole.size() > kMaxWholeDigits)
        return std::nullopt;

    // Keep one digit past the scale plus a sticky bit for the tie test.
    bool stickyNonZero = false;
    for (int i = kScale + 1; i < fraction.size(); ++i)
        stickyNonZero |= fraction.at(i) != QLatin1Char('0');
    // Exactly five digits remain, so the fraction can be added as hundred-thousandths: "5" becomes
    // "50000".
    fraction = fraction.left(kScale + 1).leftJustified(kScale + 1, QLatin1Char('0'));

    __int128 value = whole.isEmpty() ? 0 : whole.toLongLong();
    // Fourteen whole digits and five decimals can reach nearly 10^19, which needs the 128-bit
    // type; after the division by 10 the units fit 64 bits.
    value = value * 100000 + fraction.toLongLong();
    int64_t units = static_cast<int64_t>(value / 10);
    int lastDigit = static_cast<int>(value % 10);
    // 0.00005 is a tie on even 0 and stays 0, 0.00015 is a tie on odd 1 and becomes 0.0002, and
    // 0.000051 rounds up because a later digit is not zero.
    if (lastDigit > 5 || (lastDigit == 5 && (stickyNonZero || units % 2 != 0)))
        ++units;
    if (m.captured(1) == QLatin1String("-"))
        units = -units;
    return fromUnits(units);
}

Amount Amount::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Checked before fromInt(), whose multiplication by 10000 could overflow.
        if (value.toLongLong() > kMaxStoredWhole || value.toLongLong() < -kMaxStoredWhole)
            throw outOfRange(value.toString());
        return fromInt(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        if (value.toULongLong() > uint64_t(kMaxStoredWhole))
            throw outOfRange(value.toString());
        return fromInt(int64_t(value.toULongLong()));
    case QMetaType::Double: {
        // SQLite keeps NUMERIC values with a fraction as doubles; 17
        // significant digits round-trip, then the scale rounds once.
        const double d = value.toDouble();
        // Infinity and NaN skip this test and fail in parse() as malformed. A double just under
        // the limit that rounds past it is caught by require().
        if (std::isfinite(d) && std::fabs(d) >= double(kMaxStoredWhole + 1))
            throw outOfRange(value.toString());
        return require(parse(QString::number(d, 'f', 8)), value);
    }
    default:
        if (value.toString().trimmed().isEmpty())
            return {};
        return require(parse(value.toString()), value);
    }
}

QString Amount::toSqlText() const
{
    if (!fitsColumn())
        throw outOfRange(toGeneralText());
    return fixedText();
}

QString Amount::fixedText() const
{
    const bool negative = units_ < 0;
    // Adding 1 before negating avoids overflow at the smallest 64-bit value: -5 becomes 4, then 5.
    const uint64_t abs = negative ? uint64_t(-(units_ + 1)) + 1 : uint64_t(units_);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(abs / kUnit)
        .arg(abs % kUnit, kScale, 10, QLatin1Char('0'));
}

QString Amount::toGeneralText() const
{
    QString text = fixedText();
    // The text has a decimal point, so the loop stops there and keeps zeros of the whole part:
    // 150.0000 becomes "150." and then "150".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

Amount Amount::roundedTo(int places) const
{
    if (places >= kScale)
        return *this;
    int64_t step = 1;
    for (int i = places; i < kScale; ++i)
        step *= 10;
    // For two places step is 100: 12345 units (1.2345) give 123, then 12300 units. Step is at
    // least 10 here, so the quotient fits 64 bits and the empty error text is not used.
    return fromUnits(divideHalfEven(units_, step, [] { return QString(); }) * step);
}

Amount Amount::times(Amount other) const
{
    // Both factors carry the scale, so one kUnit is divided out: 1.5 × 0.3333 is 15000 × 3333 /
    // 10000 = 4999.5, a tie that goes to 5000 units, or 0.5.
    return fromUnits(divideHalfEven(static_cast<__int128>(units_) * other.units_, kUnit,
                                    [&] { return product(*this, other.toGeneralText()); }));
}

Amount Amount::times(int64_t factor) const
{
    int64_t units = 0;
    // The factor is a plain whole number, so no scale has to be divided out and nothing is
    // rounded.
    if (__builtin_mul_overflow(units_, factor, &units))
        throw outOfRange(product(*this, QString::number(factor)));
    return fromUnits(units);
}

int64_t Amount::percentOf(Amount base) const
{
    // The scales of the two amounts cancel out: 1 of 8 is 1000000 / 80000 = 12.5, which rounds to
    // 12.
    return divideHalfEven(static_cast<__int128>(units_) * 100, base.units_,
                          [&] { return QStringLiteral("%1 ÷ %2").arg(toGeneralText(), base.toGeneralText()); });
}
