#include "common/currency.h"

#include "common/numberlocale.h"
#include "common/vberror.h"
#include "common/vbmath.h"

#include <cmath>

namespace common {

namespace {

constexpr double kScale = 10000.0;
constexpr double kTwoTo63 = 9223372036854775808.0;

// The product of two raw values carries the scale twice, so one scale is divided out. 3 * 5000 =
// 15000 gives q 1 and r 5000, and the odd q goes up to 2; 1 * 5000 gives q 0, which is even and
// stays.
qint64 roundedRaw(__int128 scaledTwice)
{
    // scaledTwice holds raw * 10000; divide by 10000 with a half to even.
    __int128 q = scaledTwice / 10000;
    __int128 r = scaledTwice % 10000;
    // Division truncates towards zero; this turns it into a floor, so one test serves both signs:
    // -15000 gives q -1, r -5000, then q -2, r 5000, and stays at -2.
    if (r < 0) {
        r += 10000;
        q -= 1;
    }
    if (r > 5000 || (r == 5000 && (q & 1) != 0))
        q += 1;
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min())
        throw VbError::overflow();
    return qint64(q);
}

} // namespace

Currency::Currency(double value)
{
    if (!std::isfinite(value))
        throw VbError::overflow();
    const double scaled = value * kScale;
    // The upper bound is exclusive because 2^63 does not fit in qint64, while -2^63 does.
    if (!(scaled >= -kTwoTo63 && scaled < kTwoTo63))
        throw VbError::overflow();
    // Half to even by hand: 0.03125 scales to 312.5 and gives 312, 0.09375 scales to 937.5 and
    // gives 938.
    const double f = std::floor(scaled);
    const double diff = scaled - f;
    double r = f;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0))
        r = f + 1.0;
    if (r >= kTwoTo63)
        throw VbError::overflow();
    m_raw = qint64(r);
}

Currency Currency::fromDouble(double value)
{
    return Currency(value);
}

double Currency::toDouble() const
{
    // Exact below 2^53; above it whole and fraction apart keep the fraction.
    if (m_raw > -(qint64(1) << 53) && m_raw < (qint64(1) << 53))
        return double(m_raw) / kScale;
    const qint64 whole = m_raw / 10000;
    const qint64 frac = m_raw % 10000;
    return double(whole) + double(frac) / kScale;
}

QString Currency::toString() const
{
    const bool negative = m_raw < 0;
    // Negated as unsigned, since the lowest value has no positive counterpart in qint64.
    const quint64 magnitude = negative ? quint64(0) - quint64(m_raw) : quint64(m_raw);
    QString text = QString::number(magnitude / 10000);
    // The padding keeps the place of the digits: raw 50 gives "0050", then "005", so the text is
    // 0.005 with the locale's separator.
    QString frac = QString::number(magnitude % 10000).rightJustified(4, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (!frac.isEmpty())
        text += NumberLocale::current().decimalSeparator + frac;
    if (negative)
        text.prepend(QLatin1Char('-'));
    return text;
}

Currency Currency::operator-() const
{
    if (m_raw == std::numeric_limits<qint64>::min())
        throw VbError::overflow();
    return fromRaw(-m_raw);
}

Currency &Currency::operator+=(Currency other)
{
    qint64 r;
    if (__builtin_add_overflow(m_raw, other.m_raw, &r))
        throw VbError::overflow();
    m_raw = r;
    return *this;
}

Currency &Currency::operator-=(Currency other)
{
    qint64 r;
    if (__builtin_sub_overflow(m_raw, other.m_raw, &r))
        throw VbError::overflow();
    m_raw = r;
    return *this;
}

Currency &Currency::operator*=(Currency other)
{
    m_raw = roundedRaw(__int128(m_raw) * __int128(other.m_raw));
    return *this;
}

Currency Currency::multipliedBy(qint64 factor) const
{
    // A whole factor leaves the scale as it is, so nothing is divided or rounded: 1.5 * 3 is 15000
    // * 3 = 45000.
    qint64 r;
    if (__builtin_mul_overflow(m_raw, factor, &r))
        throw VbError::overflow();
    return fromRaw(r);
}

double operator*(Currency a, double b)
{
    return vbMultiply(a.toDouble(), b);
}

double operator/(Currency a, Currency b)
{
    return vbDivide(a.toDouble(), b.toDouble());
}

double operator/(Currency a, double b)
{
    return vbDivide(a.toDouble(), b);
}

double operator/(double a, Currency b)
{
    return vbDivide(a, b.toDouble());
}

} // namespace common
