#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

// Exact fixed-point decimal with four places: every money amount, and the
// few decimal quantities (billed days, hours) that enter money sums.
class Amount {
public:
    static constexpr int kScale = 4;
    static constexpr int64_t kUnit = 10000;
    // The largest amount a column keeps exactly on both engines:
    // 99999999999.9999, 15 significant digits, the most that SQLite's REAL
    // (how it holds NUMERIC values with a fraction) gives back exactly.
    static constexpr int64_t kMaxStoredUnits = 999'999'999'999'999;

    constexpr Amount() = default;
    static constexpr Amount fromUnits(int64_t units) { Amount a; a.units_ = units; return a; }
    static constexpr Amount fromInt(int64_t whole) { return fromUnits(whole * kUnit); }

    // Decimal text such as "12", "-0.5", "3.14159" (rounded half to even to
    // four places). Returns nothing for anything that is not a plain number.
    static std::optional<Amount> parse(const QString &text);
    // A value read from the database: text, integer or (SQLite) a double,
    // rounded to the scale. NULL and empty text read as 0; anything else that
    // is not a number, or lies beyond kMaxStoredUnits, throws DbError rather
    // than pass for 0 or wrap.
    static Amount fromVariant(const QVariant &value);

    int64_t units() const { return units_; }
    bool fitsColumn() const { return units_ >= -kMaxStoredUnits && units_ <= kMaxStoredUnits; }
    // Plain decimal text with the four places, for binding into SQL. Throws
    // DbError for an amount no column keeps exactly.
    QString toSqlText() const;
    // The system's general number format: 150, 150.5, -20.
    QString toGeneralText() const;

    // Rounds to `places` decimals (0..4), halves to even.
    Amount roundedTo(int places) const;
    // Product of two decimals, rounded half to even to four places. A
    // product beyond what the type holds throws DbError instead of wrapping.
    Amount times(Amount other) const;
    Amount times(int64_t factor) const;
    // This amount as per cent of `base` (not zero), to the whole number,
    // halves to even; DbError where that passes 64 bits.
    int64_t percentOf(Amount base) const;

    Amount operator+(Amount o) const { return fromUnits(units_ + o.units_); }
    Amount operator-(Amount o) const { return fromUnits(units_ - o.units_); }
    Amount operator-() const { return fromUnits(-units_); }
    Amount &operator+=(Amount o) { units_ += o.units_; return *this; }
    Amount &operator-=(Amount o) { units_ -= o.units_; return *this; }
    auto operator<=>(const Amount &) const = default;
    bool isZero() const { return units_ == 0; }

private:
    QString fixedText() const;

    int64_t units_ = 0;
};
