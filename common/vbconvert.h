#pragma once

#include "common/currency.h"

#include <QString>
#include <QVariant>

namespace common {

// VB's Trim: blanks (U+0020) only, at both ends; tabs and line feeds stay.
QString Trim(const QString &text);

// VB's Val: reads a number the program's own way, whatever the locale.
// Blanks, tabs and line feeds are skipped (also between digits); "." is the
// only decimal point; reading stops at the first character that does not
// fit; e/E/d/D start an exponent; "&H" and "&O" read hexadecimal and octal
// whole numbers (16-bit when they fit in four hex digits, else 32-bit:
// "&HFFFF" is -1). Val("  12,5abc") = 12, Val("3.7e2x") = 370. A number
// beyond the Double range is an overflow error.
double Val(const QString &text);

// Number text in the locale setting (NumberLocale::current()), as IsNumeric
// and CDbl read it: surrounding blanks, a sign in front or behind, or
// parentheses for a negative, the currency symbol in front or behind,
// thousands separators after the first digit, one decimal separator, an
// exponent, or "&H"/"&O" whole numbers. In Spanish "1.234,50" is 1234.5.
struct LocaleNumber
{
    enum Status { Ok, NotNumeric, Overflow };
    Status status = NotNumeric;
    double value = 0.0;
};
LocaleNumber parseLocaleNumber(const QString &text);

bool IsNumeric(const QString &text);
// Empty, numbers, Booleans and Currency are numeric; Null, dates and error
// values are not; text as above.
bool IsNumeric(const QVariant &value);

// VB's CDbl: text in the locale setting (type mismatch when it is not a
// number, overflow beyond the range); Empty is 0, Null an "invalid use of
// Null" error, True -1, a date its day serial.
double CDbl(const QString &text);
double CDbl(const QVariant &value);

// VB's CCur: as CDbl, rounded to four decimals with a half to even (text is
// read exactly, without a detour through Double).
Currency CCur(const QString &text);
Currency CCur(const QVariant &value);

// VB's CStr of a Double: up to 15 significant digits without trailing
// zeros, the locale's decimal separator, no grouping, exponent form beyond
// 15 digits or below 0.0001 ("1E-05", "1,5E+20").
QString CStr(double value);
// Empty gives "", Null an "invalid use of Null" error, Booleans "Verdadero"
// and "Falso" (the locale's texts), a date its general date text, an error
// value "Error " and its number.
QString CStr(const QVariant &value);

// VB's Str: number text whatever the locale: a leading blank for a number
// not below zero, "-" for a negative one, "." as decimal point, no grouping,
// and no zero before the point of a fraction (Str(0.5) = " .5"). A Double
// keeps up to 15 significant digits (exponent form as CStr); a Currency its
// four decimals without trailing zeros (Str(1234.5) = " 1234.5").
QString Str(double value);
QString Str(const Currency &value);

} // namespace common
