#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace common {

class Currency;

// How a "%" of a number pattern acts: VB's Format multiplies the value by
// 100; the numeric input boxes take the value as a percentage already.
enum class PercentSign { Scales, Literal };

// VB's Format for numbers. Patterns have up to four sections separated by
// ";": positive (and zero when there is no third section), negative, zero
// and Null. A negative value in a pattern with one section, or with an
// empty second one, gets "-" in front (also when it rounds to zero, as VB
// does). Placeholders "0" (digit or zero) and "#" (digit or nothing); the
// first "." is the decimal separator; a "," between integer placeholders
// groups by three, one after the last integer placeholder divides by 1000;
// "%" multiplies by 100; "\x" and "..." are literal text, and every other
// character prints as it is. Digits are rounded half away from zero on the
// decimal value (roundHalfAwayFromZeroDecimal). Separators come from
// NumberLocale::current(). Named formats (any case): "General Number",
// "Currency", "Fixed", "Standard", "Percent", "Scientific". An empty
// pattern gives CStr.
QString Format(double value, const QString &pattern);
QString Format(double value, const QString &pattern, PercentSign percent);
// The same on the Currency's exact decimal value.
QString Format(const Currency &value, const QString &pattern, PercentSign percent = PercentSign::Scales);

// VB's Format for dates: d dd ddd dddd ddddd dddddd, w ww, m mm mmm mmmm
// (minutes after h/hh or before s/ss), q, y yy yyyy, h hh, n nn, s ss,
// ttttt, c, AM/PM am/pm A/P a/p; "/" and ":" print the locale's date and
// time separators. Month and day names from NumberLocale::current(). Named
// formats: "General Date", "Long Date", "Short Date", "Long Time", "Short
// Time".
QString Format(const QDateTime &value, const QString &pattern);
QString Format(QDate value, const QString &pattern);

// Format of a Variant: Empty gives "", Null the fourth section when there is
// one (else ""), a date is formatted as a date, numbers, Booleans (-1/0) and
// numeric text in the locale setting as numbers; other text is returned as
// it is. A Boolean with an empty pattern gives the locale's word ("Verdadero",
// "Falso").
QString Format(const QVariant &value, const QString &pattern);

} // namespace common
