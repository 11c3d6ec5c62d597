#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cmath>

namespace common {

// Rounds x to `decimals` places with a half going to the even neighbour,
// working on the binary value scaled by 10^decimals: VB's Round, and the
// rounding of CInt, CLng and the Currency conversion. Round(2.5) = 2,
// Round(3.5) = 4, Round(0.125, 2) = 0.12. Negative decimals: invalid call.
double roundHalfEven(double x, int decimals = 0);

// Rounds the decimal value of x, that is its text with 15 significant digits,
// to `decimals` places (0 or more) with a half going away from zero: the
// rounding of Format. 1.005 gives 1.01 and 2.5 gives 3.
double roundHalfAwayFromZeroDecimal(double x, int decimals);

// An amount to the cent as roundHalfAwayFromZeroDecimal(x, 2) gives it, and
// as a report prints it; away from half a cent the binary product rounds the
// same, without the decimal text. Never -0.
double roundToCent(double x);

// The decimal text behind roundHalfAwayFromZeroDecimal, in pieces: the sign,
// the integer digits without leading zeros (empty for 0) and exactly
// `decimals` fraction digits. Non-finite values are an overflow error.
struct RoundedDecimal
{
    bool negative = false;
    QByteArray integerDigits;
    QByteArray fractionDigits;

    bool isZero() const;
};
RoundedDecimal roundDecimal(double x, int decimals);
// The same rounding on a decimal text given as its digits (no sign, no
// point) with `pointPos` digits before the decimal point (may be <= 0 or
// beyond the digits' end).
RoundedDecimal roundDecimalDigits(bool negative, QByteArray digits, int pointPos, int decimals);

// VB's conversions to Integer (16-bit) and Long (32-bit): round half to even,
// an overflow error when the result does not fit.
qint16 CInt(double x);
qint32 CLng(double x);
// VB's conversion to Byte: round half to even, an overflow error outside 0 to 255.
quint8 CByte(double x);
// VB's conversion to Single: an overflow error beyond its range.
float CSng(double x);

// VB's Round: half to even (roundHalfEven).
double Round(double x, int decimals = 0);

// VB's Int (the largest whole number not above x) and Fix (towards zero).
double Int(double x);
double Fix(double x);

// Double arithmetic checked for a floating-point fault as VB raises it: a
// non-zero amount divided by zero is a division-by-zero error, zero divided
// by zero and any result out of range are an overflow error.
double vbDivide(double a, double b);

// Throws the overflow error; out of line so that the checks below stay small.
[[noreturn]] void throwOverflow();

// In the header: the statements' totals add thousands of amounts per experiment.
inline double vbChecked(double r)
{
    if (!std::isfinite(r)) [[unlikely]]
        throwOverflow();
    return r;
}
inline double vbAdd(double a, double b)
{
    return vbChecked(a + b);
}
inline double vbSubtract(double a, double b)
{
    return vbChecked(a - b);
}
inline double vbMultiply(double a, double b)
{
    return vbChecked(a * b);
}

} // namespace common
