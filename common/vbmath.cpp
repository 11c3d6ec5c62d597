/*
 * Rounds and converts doubles by VB's rules and raises VB errors where the result has no valid
 * value. Two kinds of rounding live side by side: roundHalfEven works on the scaled binary value
 * and serves CInt, CLng, CByte and Round, while roundDecimal goes through decimal text and serves
 * roundHalfAwayFromZeroDecimal and, near half a cent, roundToCent. The two can differ on the same
 * input: 1.005 to two places gives 1 by the first, as 1.005 * 100 falls just below 100.5, and 1.01
 * by the second. Nothing here keeps state between calls.
 */
#include "common/vbmath.h"

#include "common/vberror.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace common {

namespace {

// Taking the floor first makes negatives work too: -2.5 has floor -3 and diff 0.5, and as -3 is
// odd the result is -2.
double halfEven(double y)
{
    const double f = std::floor(y);
    const double diff = y - f;
    if (diff > 0.5)
        return f + 1.0;
    if (diff < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

} // namespace

double roundHalfEven(double x, int decimals)
{
    if (decimals < 0)
        throw VbError::invalidProcedureCall();
    if (!std::isfinite(x))
        throw VbError::overflow();
    // Beyond 2^52 a double has no fraction left to round.
    if (std::fabs(x) >= 4503599627370496.0)
        return x;
    if (decimals == 0)
        return halfEven(x);
    // The powers of ten up to 10^22 are exact doubles, as pow gives them.
    static constexpr double potencias[]
        = { 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    const double scale = decimals <= 22 ? potencias[decimals] : std::pow(10.0, decimals);
    const double y = x * scale;
    // A product too large to hold a fraction, or not finite, means that x already has no digits to
    // drop at this place, so x itself is returned.
    if (!std::isfinite(y) || std::fabs(y) >= 4503599627370496.0)
        return x;
    return halfEven(y) / scale;
}

// Empty digit strings count as zero. The sign is not looked at: -0.001 to two places is zero here
// with negative still true.
bool RoundedDecimal::isZero() const
{
    for (char c : integerDigits) {
        if (c != '0')
            return false;
    }
    for (char c : fractionDigits) {
        if (c != '0')
            return false;
    }
    return true;
}

RoundedDecimal roundDecimal(double x, int decimals)
{
    if (decimals < 0)
        throw VbError::invalidProcedureCall();
    if (!std::isfinite(x))
        throw VbError::overflow();

    RoundedDecimal result;
    result.negative = std::signbit(x) && x != 0.0;
    if (x == 0.0) {
        result.fractionDigits = QByteArray(decimals, '0');
        return result;
    }

    // 15 significant digits, as VB turns a Double into decimal text.
    char buffer[64];
    // 1234.5 prints as 1.23450000000000e+03: the digits are collected without the point, and
    // exponent 3 puts the decimal point after 3 + 1 = 4 of them.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(x));
    QByteArray digits;
    const char *p = buffer;
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits.append(*p);
    }
    const int exponent = std::atoi(p + 1);
    return roundDecimalDigits(result.negative, digits, exponent + 1, decimals);
}

// Pads the digits with zeros until the point lies within them, cuts after the wanted decimals and
// carries by hand. Digits 1005 with pointPos 1 and two decimals split into 1 and 005; the dropped
// 5 rounds 100 up to 101, which gives 1 and 01.
RoundedDecimal roundDecimalDigits(bool negative, QByteArray digits, int pointPos, int decimals)
{
    if (decimals < 0)
        throw VbError::invalidProcedureCall();
    RoundedDecimal result;
    result.negative = negative;
    if (pointPos <= 0) {
        digits.prepend(QByteArray(-pointPos, '0'));
        pointPos = 0;
    } else if (pointPos > digits.size()) {
        digits.append(QByteArray(pointPos - digits.size(), '0'));
    }

    QByteArray intPart = digits.left(pointPos);
    QByteArray fracPart = digits.mid(pointPos);
    bool roundUp = false;
    if (fracPart.size() > decimals) {
        // The first dropped digit is enough to decide, since a half goes away from zero whatever
        // follows it.
        roundUp = fracPart.at(decimals) >= '5';
        fracPart.truncate(decimals);
    } else {
        fracPart.append(QByteArray(decimals - fracPart.size(), '0'));
    }
    if (roundUp) {
        QByteArray all = intPart + fracPart;
        int i = all.size() - 1;
        for (; i >= 0; --i) {
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                all[i] = char(all[i] + 1);
                break;
            }
        }
        // The carry ran off the left end: 9.995 to two places turns 999 into 1000. It also covers
        // 0.5 to no places, where there are no digits left and the result is 1.
        if (i < 0)
            all.prepend('1');
        intPart = all.left(all.size() - decimals);
        fracPart = all.right(decimals);
    }
    int firstNonZero = 0;
    while (firstNonZero < intPart.size() && intPart.at(firstNonZero) == '0')
        ++firstNonZero;
    result.integerDigits = intPart.mid(firstNonZero);
    result.fractionDigits = fracPart;
    return result;
}

double roundHalfAwayFromZeroDecimal(double x, int decimals)
{
    const RoundedDecimal d = roundDecimal(x, decimals);
    QByteArray text;
    if (d.negative)
        text.append('-');
    text.append(d.integerDigits.isEmpty() ? QByteArray("0") : d.integerDigits);
    if (!d.fractionDigits.isEmpty())
        text.append('.').append(d.fractionDigits);
    return std::strtod(text.constData(), nullptr);
}

// For 1.005 the product is within the tolerance of a half, so the decimal text decides and gives
// 1.01; 2.344 gives 234.4 and takes the short way to 2.34. NaN and infinity fail the comparison
// and so reach the overflow error of roundDecimal.
double roundToCent(double x)
{
    const double centimos = x * 100.0;
    // Away from a half the binary product rounds as the decimal text does;
    // near one (or beyond 15 digits) the decimal text decides.
    const double resto = centimos - std::floor(centimos);
    const double r = std::abs(resto - 0.5) > std::abs(centimos) * 1e-13 + 1e-9 && std::abs(centimos) < 1e15
        ? std::round(centimos) / 100.0
        : roundHalfAwayFromZeroDecimal(x, 2);
    return r == 0.0 ? 0.0 : r;
}

// The range is tested after rounding: 32767.4 fits, 32767.5 becomes 32768 and overflows, and
// -32768.5 goes to the even -32768 and fits.
qint16 CInt(double x)
{
    if (std::isnan(x))
        throw VbError::overflow();
    const double r = roundHalfEven(x);
    if (r < -32768.0 || r > 32767.0)
        throw VbError::overflow();
    return qint16(r);
}

qint32 CLng(double x)
{
    if (std::isnan(x))
        throw VbError::overflow();
    const double r = roundHalfEven(x);
    if (r < -2147483648.0 || r > 2147483647.0)
        throw VbError::overflow();
    return qint32(r);
}

quint8 CByte(double x)
{
    if (std::isnan(x))
        throw VbError::overflow();
    const double r = roundHalfEven(x);
    if (r < 0.0 || r > 255.0)
        throw VbError::overflow();
    return quint8(r);
}

float CSng(double x)
{
    if (std::isnan(x))
        throw VbError::overflow();
    const float f = float(x);
    if (std::isinf(f))
        throw VbError::overflow();
    return f;
}

double Round(double x, int decimals)
{
    return roundHalfEven(x, decimals);
}

// Int and Fix differ only below zero: -2.5 gives -3 here and -2 in Fix.
double Int(double x)
{
    return std::floor(x);
}

double Fix(double x)
{
    return std::trunc(x);
}

double vbDivide(double a, double b)
{
    if (b == 0.0) {
        if (a == 0.0 || std::isnan(a))
            throw VbError::overflow();
        throw VbError::divisionByZero();
    }
    return vbChecked(a / b);
}

void throwOverflow()
{
    throw VbError::overflow();
}

} // namespace common
