#pragma once

#include <QMetaType>
#include <QString>

#include <compare>
#include <concepts>
#include <limits>

namespace common {

// VB's Currency: a signed 64-bit count of ten-thousandths, range
// -922337203685477.5808 to 922337203685477.5807. A double converted to it is
// rounded to four decimals with a half going to the even neighbour; out of
// range is an overflow error (VbError), as is any sum or product that
// leaves the range.
//
// Result types follow VB: Currency +/- Currency or double gives Currency (the
// double is converted first); Currency * Currency or a whole number gives
// Currency; Currency * double gives double; every division gives double,
// checked as vbDivide does (x / 0 division by zero, 0 / 0 overflow).
class Currency
{
public:
    constexpr Currency() = default;
    explicit Currency(double value);

    static Currency fromDouble(double value);
    static constexpr Currency fromRaw(qint64 tenThousandths)
    {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }
    static constexpr Currency max() { return fromRaw(std::numeric_limits<qint64>::max()); }
    static constexpr Currency min() { return fromRaw(std::numeric_limits<qint64>::min()); }

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const;
    // CStr of a Currency: up to four decimals without trailing zeros, the
    // decimal separator of NumberLocale::current(), no grouping ("-12,5").
    QString toString() const;

    Currency operator-() const;
    Currency &operator+=(Currency other);
    Currency &operator-=(Currency other);
    Currency &operator*=(Currency other);
    Currency &operator+=(double other) { return *this += Currency(other); }
    Currency &operator-=(double other) { return *this -= Currency(other); }

    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend Currency operator*(Currency a, Currency b) { return a *= b; }
    friend Currency operator+(Currency a, double b) { return a += Currency(b); }
    friend Currency operator+(double a, Currency b) { return Currency(a) += b; }
    friend Currency operator-(Currency a, double b) { return a -= Currency(b); }
    friend Currency operator-(double a, Currency b) { return Currency(a) -= b; }
    friend double operator*(Currency a, double b);
    friend double operator*(double a, Currency b) { return b * a; }
    template<std::integral T> friend Currency operator*(Currency a, T b) { return a.multipliedBy(qint64(b)); }
    template<std::integral T> friend Currency operator*(T a, Currency b) { return b.multipliedBy(qint64(a)); }
    friend double operator/(Currency a, Currency b);
    friend double operator/(Currency a, double b);
    friend double operator/(double a, Currency b);

    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr std::strong_ordering operator<=>(Currency a, Currency b) = default;
    friend bool operator==(Currency a, double b) { return a.toDouble() == b; }
    friend std::partial_ordering operator<=>(Currency a, double b) { return a.toDouble() <=> b; }

private:
    Currency multipliedBy(qint64 factor) const;

    qint64 m_raw = 0;
};

} // namespace common

Q_DECLARE_METATYPE(common::Currency)
