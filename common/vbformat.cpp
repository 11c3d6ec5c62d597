/*
 * Turns numbers, Currency amounts, dates and variants into text by a VB-style pattern, with
 * separators and names from NumberLocale::current(). The Format overloads sort values by type. A
 * number's pattern is resolved if it is a named one, split into sections, chosen by sign and
 * parsed into items; renderNumber then asks a DigitSource for rounded digits, so Double and
 * Currency share one layout routine while each keeps its own arithmetic. Dates skip sections:
 * formatDateTime walks the pattern from left to right and calls itself for tokens that stand for a
 * whole locale pattern.
 */
#include "common/vbformat.h"

#include "common/currency.h"
#include "common/dayserial.h"
#include "common/numberlocale.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"

#include <cmath>
#include <cstdio>
#include <functional>

namespace common {

namespace {

// Splits a pattern at the ";" that are not quoted or escaped.
QStringList splitSections(const QString &pattern)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (quoted) {
            // Quotes and backslashes stay in the section text because parseNumberSection
            // interprets them again. Inside quotes a backslash has no special meaning here.
            current += c;
            if (c == QLatin1Char('"'))
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            current += c;
        } else if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            current += c;
            current += pattern.at(++i);
        } else if (c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // Appended even when empty, so the result has at least one section and formatNumber may read
    // index 0 unchecked. "0;" gives two sections, the second empty.
    sections.append(current);
    return sections;
}

// Puts a backslash before each character, so that a ".", ",", "#" or ";" within the text is
// printed and not taken as part of the pattern.
QString escapedLiteral(const QString &text)
{
    QString out;
    for (QChar c : text) {
        out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// ---- numbers ---------------------------------------------------------------

enum class Kind { Zero, Hash, Point, Comma, Literal };

// One parsed piece of a section; text is filled for Literal and stays empty for the other kinds.
struct Item
{
    Kind kind;
    QString text;
};

// pointIndex is a position in items, not in the pattern text, and is -1 without a decimal point.
// Items before it form the integer part, those after it the fraction.
struct NumberSection
{
    QList<Item> items;
    int pointIndex = -1;
    int percentCount = 0;
    bool hasPlaceholders = false;
};

// Accepts any text without an error: a lone backslash at the end is dropped, an unclosed quote
// runs to the end, and a second "." becomes a literal. Commas are kept as items because their
// meaning depends on the placeholders around them, which are not all known yet.
NumberSection parseNumberSection(const QString &text, PercentSign percent)
{
    NumberSection s;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 < text.size())
                s.items.append({ Kind::Literal, QString(text.at(++i)) });
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = text.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? text.size() : end;
            s.items.append({ Kind::Literal, text.mid(i + 1, stop - i - 1) });
            i = stop;
        } else if (c == QLatin1Char('0')) {
            s.items.append({ Kind::Zero, {} });
            s.hasPlaceholders = true;
        } else if (c == QLatin1Char('#')) {
            s.items.append({ Kind::Hash, {} });
            s.hasPlaceholders = true;
        } else if (c == QLatin1Char('.') && s.pointIndex < 0) {
            s.pointIndex = int(s.items.size());
            s.items.append({ Kind::Point, {} });
        } else if (c == QLatin1Char(',')) {
            s.items.append({ Kind::Comma, {} });
        } else {
            // The sign is printed in either mode; under Scales each one also multiplies the value
            // by 100.
            if (c == QLatin1Char('%') && percent == PercentSign::Scales)
                ++s.percentCount;
            s.items.append({ Kind::Literal, QString(c) });
        }
    }
    return s;
}

bool isPlaceholder(const Item &item)
{
    return item.kind == Kind::Zero || item.kind == Kind::Hash;
}

// Gives the value, multiplied by 10^shift, rounded to `decimals` places.
using DigitSource = std::function<RoundedDecimal(int decimals, int shift)>;

// Works in two passes: the first measures the placeholders, since the number of decimals and the
// scale must be known before the value is rounded; the second puts the digits into place. The
// source supplies a magnitude, so a minus appears only through withMinus or a literal in the
// section.
QString renderNumber(const NumberSection &s, const DigitSource &source, bool withMinus)
{
    const NumberLocale &locale = NumberLocale::current();
    const int intEnd = s.pointIndex < 0 ? int(s.items.size()) : s.pointIndex;

    int firstPh = -1;
    int lastPh = -1;
    int intPlaceholders = 0;
    int firstZero = -1; // ordinal of the first "0" among the integer placeholders
    for (int i = 0; i < intEnd; ++i) {
        if (!isPlaceholder(s.items[i]))
            continue;
        if (firstPh < 0)
            firstPh = i;
        lastPh = i;
        if (s.items[i].kind == Kind::Zero && firstZero < 0)
            firstZero = intPlaceholders;
        ++intPlaceholders;
    }
    // From the first "0" on every integer place shows a digit.
    const int zeroWidth = firstZero < 0 ? 0 : intPlaceholders - firstZero;
    // For "#,##0" there are four integer places and the first "0" has ordinal 3, so zeroWidth is
    // 1; for "0###" it is 4.
    bool grouping = false;
    int thousandsScale = 0;
    for (int i = 0; i < intEnd; ++i) {
        if (s.items[i].kind != Kind::Comma)
            continue;
        // A comma between integer placeholders turns on grouping, while each one after the last
        // divides by 1000: "#,##0,," groups and divides by a million. A comma before the first
        // placeholder has no effect, and no comma item is itself printed.
        if (firstPh >= 0 && i > firstPh && i < lastPh)
            grouping = true;
        else if (lastPh >= 0 && i > lastPh)
            ++thousandsScale;
    }
    QList<Kind> fracPlaceholders;
    if (s.pointIndex >= 0) {
        for (int i = s.pointIndex + 1; i < s.items.size(); ++i) {
            if (isPlaceholder(s.items[i]))
                fracPlaceholders.append(s.items[i].kind);
        }
    }
    const int decimals = int(fracPlaceholders.size());

    QString out;
    if (withMinus)
        out += QLatin1Char('-');
    // A section of pure text prints no digits, so the source is not called. With a decimal point
    // present the number is still rendered, even without placeholders.
    if (!s.hasPlaceholders && s.pointIndex < 0) {
        for (const Item &item : s.items) {
            if (item.kind == Kind::Literal)
                out += item.text;
        }
        return out;
    }

    // Percent signs and scaling commas merge into one power of ten, applied before rounding:
    // "0.0%" gives shift 2, "0,," gives -6. Scaling after rounding would lose digits.
    const RoundedDecimal d = source(decimals, 2 * s.percentCount - 3 * thousandsScale);
    QString digits = QString::fromLatin1(d.integerDigits);
    if (digits.size() < zeroWidth)
        digits = QString(zeroWidth - digits.size(), QLatin1Char('0')) + digits;
    const int len = int(digits.size());

    // Copies digits by their index from the left and adds a separator where the count of digits
    // still to come is a multiple of three. In 1234567 that is after the 1 (six left) and the 4
    // (three left). Zeros added as padding are counted too.
    auto emitDigits = [&](int from, int count) {
        for (int j = from; j < from + count; ++j) {
            out += digits.at(j);
            const int fromRight = len - 1 - j;
            if (grouping && fromRight > 0 && fromRight % 3 == 0)
                out += locale.thousandsSeparator;
        }
    };

    int k = 0; // integer placeholder index from the left
    for (int i = 0; i < intEnd; ++i) {
        const Item &item = s.items[i];
        if (item.kind == Kind::Literal) {
            out += item.text;
        } else if (isPlaceholder(item)) {
            const int r = intPlaceholders - 1 - k; // digit position from the right
            // The first placeholder takes all digits that have no place of their own, so a large
            // number is never cut. With "#-##" and 12345, r is 2 and count is 3: it prints "123",
            // then the literal and the other two places give "-45". A later place beyond the
            // number's length prints nothing.
            if (k == 0) {
                const int count = std::max(0, len - r);
                emitDigits(0, count);
            } else if (r < len) {
                emitDigits(len - 1 - r, 1);
            }
            ++k;
        }
    }
    // A pattern such as ".00" has no integer place to hold the digits, so they all go out just
    // before the decimal separator.
    if (intPlaceholders == 0)
        emitDigits(0, len);

    if (s.pointIndex >= 0) {
        // Trailing "#" places drop their zeros.
        int shown = decimals;
        // Stops at the first "0" place or nonzero digit from the right: "0.0##" with fraction
        // digits "500" goes from 3 shown to 1. The source must supply a digit for each of the
        // `decimals` places.
        while (shown > 0 && fracPlaceholders[shown - 1] == Kind::Hash
               && d.fractionDigits.at(shown - 1) == '0')
            --shown;
        // Printed even when no fraction digit is left, so "0.##" shows 5 with a trailing
        // separator.
        out += locale.decimalSeparator;
        int f = 0;
        for (int i = s.pointIndex + 1; i < s.items.size(); ++i) {
            const Item &item = s.items[i];
            if (item.kind == Kind::Literal) {
                out += item.text;
            } else if (isPlaceholder(item)) {
                // f counts suppressed places as well, and literals behind them are still printed:
                // the "%" in "0.0#%" stays when the "#" place is dropped.
                if (f < shown)
                    out += QLatin1Char(d.fractionDigits.at(f));
                ++f;
            }
        }
    }
    return out;
}

// Resolves a named format regardless of case and outer blanks. When a flag is set the returned
// text is empty and the caller must not use it as a pattern; an unknown name comes back unchanged,
// with its blanks, as a custom pattern.
QString namedNumberPattern(const QString &pattern, bool *general, bool *scientific)
{
    *general = false;
    *scientific = false;
    const QString key = pattern.trimmed().toLower();
    if (key.isEmpty() || key == QLatin1String("general number")) {
        *general = true;
        return {};
    }
    if (key == QLatin1String("scientific")) {
        *scientific = true;
        return {};
    }
    if (key == QLatin1String("currency")) {
        // The symbol is escaped because it ends up inside a pattern that is parsed again. The
        // negative section carries its own "-", which formatNumber does not double.
        const QString symbol = escapedLiteral(QLatin1Char(' ') + NumberLocale::current().currencySymbol);
        return QStringLiteral("#,##0.00") + symbol + QStringLiteral(";-#,##0.00") + symbol;
    }
    if (key == QLatin1String("fixed"))
        return QStringLiteral("0.00");
    if (key == QLatin1String("standard"))
        return QStringLiteral("#,##0.00");
    if (key == QLatin1String("percent"))
        return QStringLiteral("0.00%");
    return pattern;
}

// Two decimals and an exponent of at least two digits: 12345 becomes "1.23E+04" before the
// locale's separator replaces the point.
QString scientificText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2E", value);
    QString text = QString::fromLatin1(buffer);
    text.replace(QLatin1Char('.'), NumberLocale::current().decimalSeparator);
    return text;
}

// Sections stand for positive, negative and zero. A filled second section takes over the display
// of the sign, so "0.00;(0.00)" shows -3 as (3.00) without a minus; when it is missing or empty,
// the first section is used with a minus in front. A missing or empty third section also falls
// back to the first.
QString formatNumber(int sign, const DigitSource &source, const QString &pattern, PercentSign percent)
{
    const QStringList sections = splitSections(pattern);
    QString section = sections.at(0);
    bool withMinus = sign < 0;
    if (sign < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        withMinus = false;
    } else if (sign == 0 && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        section = sections.at(2);
    }
    return renderNumber(parseNumberSection(section, percent), source, withMinus);
}

// Rejects infinities and NaN before looking at the pattern, so that the code below can count on a
// finite value.
QString formatDouble(double value, const QString &pattern, PercentSign percent)
{
    if (!std::isfinite(value))
        throw VbError::overflow();
    bool general = false;
    bool scientific = false;
    const QString effective = namedNumberPattern(pattern, &general, &scientific);
    if (general)
        return CStr(value);
    if (scientific)
        return scientificText(value);
    const int sign = value < 0 ? -1 : (value > 0 ? 1 : 0);
    const DigitSource source = [value](int decimals, int shift) {
        // The sign is dropped here because formatNumber has already taken it. A negative shift
        // divides by a positive power of ten, since 10^-n has no exact Double form and multiplying
        // by it would add an error.
        double v = std::fabs(value);
        if (shift > 0)
            v *= std::pow(10.0, shift);
        else if (shift < 0)
            v /= std::pow(10.0, -shift);
        return roundDecimal(v, decimals);
    };
    return formatNumber(sign, source, effective, percent);
}

// ---- dates -----------------------------------------------------------------

int runLength(const QString &p, qsizetype i, QChar c)
{
    // Lowers the text but not c, so c must be passed in lower case.
    int n = 0;
    while (i + n < p.size() && p.at(i + n).toLower() == c)
        ++n;
    return n;
}

bool startsWithCi(const QString &p, qsizetype i, QLatin1String what)
{
    // mid() stops at the end of the text, so a tail shorter than the word compares unequal and
    // needs no range check.
    return p.mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// True when the next date token after position i is seconds.
bool secondsFollow(const QString &p, qsizetype i)
{
    for (; i < p.size(); ++i) {
        const QChar c = p.at(i).toLower();
        if (c == QLatin1Char('s'))
            return true;
        // Separators and blanks are passed over, but another letter or a quoted or escaped literal
        // ends the search: in "mm:ss" seconds follow, in "mm/dd" they do not.
        if (c.isLetter() || c == QLatin1Char('"') || c == QLatin1Char('\\'))
            return false;
    }
    return false;
}

QString two(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString formatDateTime(const QDateTime &value, const QString &pattern);

QString namedDatePattern(const QDateTime &value, const QString &pattern)
{
    const NumberLocale &locale = NumberLocale::current();
    const QString key = pattern.trimmed().toLower();
    if (key.isEmpty() || key == QLatin1String("general date") || key == QLatin1String("c")) {
        // General Date leaves out the part that carries nothing: midnight shows the date alone,
        // and another time on the epoch day shows the time alone. The midnight test comes first,
        // so it decides when both hold.
        const bool hasTime = value.time().msecsSinceStartOfDay() != 0;
        if (!hasTime)
            return locale.shortDatePattern;
        if (value.date() == kDaySerialEpoch)
            return locale.longTimePattern;
        return locale.shortDatePattern + QLatin1Char(' ') + locale.longTimePattern;
    }
    if (key == QLatin1String("long date"))
        return locale.longDatePattern;
    if (key == QLatin1String("short date") || key == QLatin1String("medium date"))
        return locale.shortDatePattern;
    if (key == QLatin1String("long time") || key == QLatin1String("medium time"))
        return locale.longTimePattern;
    if (key == QLatin1String("short time"))
        return locale.shortTimePattern;
    return pattern;
}

QString formatDateTime(const QDateTime &value, const QString &rawPattern)
{
    const NumberLocale &locale = NumberLocale::current();
    const QString p = namedDatePattern(value, rawPattern);
    const QDate date = value.date();
    const QTime time = value.time();

    bool twelveHour = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (startsWithCi(p, i, QLatin1String("am/pm")) || startsWithCi(p, i, QLatin1String("a/p")))
            twelveHour = true;
    }
    // On the 12-hour clock 0 and 12 both show as 12, and 13 as 1. The whole pattern is scanned
    // beforehand because the AM/PM marker usually comes after the hour.
    const int hour = twelveHour ? (time.hour() % 12 == 0 ? 12 : time.hour() % 12) : time.hour();

    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"')) {
            const qsizetype end = p.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? p.size() : end;
            out += p.mid(i + 1, stop - i - 1);
            // May go past the end when the quote is unclosed; the loop condition then ends the
            // walk.
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < p.size())
                out += p.at(i + 1);
            i += 2;
            continue;
        }
        // The markers must be tested before single letters and "/", or the "m" would be read as a
        // month and the slash as a date separator. The case of the first pattern letter sets the
        // case of the output.
        if (startsWithCi(p, i, QLatin1String("am/pm"))) {
            const QString t = time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            out += c.isLower() ? t.toLower() : t;
            i += 5;
            continue;
        }
        if (startsWithCi(p, i, QLatin1String("a/p"))) {
            const QString t = time.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            out += c.isLower() ? t.toLower() : t;
            i += 3;
            continue;
        }
        if (c == QLatin1Char('/')) {
            out += locale.dateSeparator;
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            out += locale.timeSeparator;
            ++i;
            continue;
        }
        // lc is the character at i, so n is at least 1 and the walk always moves on.
        const int n = runLength(p, i, lc);
        // QDate numbers Monday 1 to Sunday 7; the remainder by 7 makes Sunday 0, so both day name
        // lists must start with Sunday. Five or more letters format the date again with a locale
        // pattern.
        if (lc == QLatin1Char('d')) {
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += two(date.day());
            else if (n == 3)
                out += locale.shortDayNames.value(date.dayOfWeek() % 7);
            else if (n == 4)
                out += locale.dayNames.value(date.dayOfWeek() % 7);
            else if (n == 5)
                out += formatDateTime(QDateTime(date, QTime()), locale.shortDatePattern);
            else
                out += formatDateTime(QDateTime(date, QTime()), locale.longDatePattern);
            afterHour = false;
        } else if (lc == QLatin1Char('m')) {
            // "m" or "mm" means minutes right after an hour token or right before seconds,
            // otherwise the month. Separators and literals leave afterHour set, so in "dd/mm/yyyy
            // hh:mm" the first "mm" is the month and the second the minutes. Three or more letters
            // are always a month name.
            if (n <= 2 && (afterHour || secondsFollow(p, i + n))) {
                out += n == 1 ? QString::number(time.minute()) : two(time.minute());
            } else if (n == 1) {
                out += QString::number(date.month());
            } else if (n == 2) {
                out += two(date.month());
            } else if (n == 3) {
                out += locale.shortMonthNames.value(date.month() - 1);
            } else {
                out += locale.monthNames.value(date.month() - 1);
            }
            afterHour = false;
        } else if (lc == QLatin1Char('y')) {
            // A run is used up in pieces of four, two and one: "yyy" gives the two-digit year
            // followed by the day of the year.
            int rest = n;
            while (rest > 0) {
                if (rest >= 4) {
                    out += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
                    rest -= 4;
                } else if (rest >= 2) {
                    out += two(date.year() % 100);
                    rest -= 2;
                } else {
                    out += QString::number(date.dayOfYear());
                    rest -= 1;
                }
            }
            afterHour = false;
        } else if (lc == QLatin1Char('w')) {
            if (n == 1) {
                // Sunday is 1 and Saturday 7.
                out += QString::number(date.dayOfWeek() % 7 + 1);
            } else {
                // Week 1 holds 1 January; weeks start on Sunday.
                const int jan1 = QDate(date.year(), 1, 1).dayOfWeek() % 7;
                // jan1 counts the days of the first week that lie before 1 January. In 2024, which
                // began on a Monday, it is 1: 6 January gives (5 + 1) / 7 + 1 = 1, and Sunday 7
                // January gives 2.
                out += QString::number((date.dayOfYear() - 1 + jan1) / 7 + 1);
            }
            afterHour = false;
        } else if (lc == QLatin1Char('q')) {
            out += QString::number((date.month() - 1) / 3 + 1);
            afterHour = false;
        } else if (lc == QLatin1Char('h')) {
            out += n == 1 ? QString::number(hour) : two(hour);
            afterHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += n == 1 ? QString::number(time.minute()) : two(time.minute());
            afterHour = false;
        } else if (lc == QLatin1Char('s')) {
            out += n == 1 ? QString::number(time.second()) : two(time.second());
            afterHour = false;
        } else if (lc == QLatin1Char('t') && n == 5) {
            // Placed on the epoch day because the long time pattern needs just the time.
            out += formatDateTime(QDateTime(kDaySerialEpoch, time), locale.longTimePattern);
        } else if (lc == QLatin1Char('c') && n == 1) {
            out += formatDateTime(value, QStringLiteral("General Date"));
        } else {
            // Blanks, punctuation and letters without a meaning are copied as they stand, in their
            // original case.
            out += p.mid(i, n);
        }
        i += n;
    }
    return out;
}

} // namespace

QString Format(double value, const QString &pattern)
{
    return formatDouble(value, pattern, PercentSign::Scales);
}

QString Format(double value, const QString &pattern, PercentSign percent)
{
    return formatDouble(value, pattern, percent);
}

QString Format(const Currency &value, const QString &pattern, PercentSign percent)
{
    bool general = false;
    bool scientific = false;
    const QString effective = namedNumberPattern(pattern, &general, &scientific);
    if (general)
        return value.toString();
    if (scientific)
        return scientificText(value.toDouble());
    const qint64 raw = value.raw();
    const int sign = raw < 0 ? -1 : (raw > 0 ? 1 : 0);
    // Negating in unsigned arithmetic keeps the lowest qint64 valid, whose magnitude does not fit
    // in a signed value.
    const quint64 magnitude = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    const QByteArray digits = QByteArray::number(magnitude);
    // Scaling just moves the decimal point within the digit text, so no binary fraction can creep
    // in. 1234.5 has the digits "12345000" with the point after 8 - 4 = 4 of them; one percent
    // sign moves it to 6, giving 123450.
    const DigitSource source = [digits](int decimals, int shift) {
        return roundDecimalDigits(false, digits, int(digits.size()) - 4 + shift, decimals);
    };
    return formatNumber(sign, source, effective, percent);
}

QString Format(const QDateTime &value, const QString &pattern)
{
    if (!value.isValid())
        throw VbError::typeMismatch();
    return formatDateTime(value, pattern);
}

QString Format(QDate value, const QString &pattern)
{
    if (!value.isValid())
        throw VbError::typeMismatch();
    // Midnight makes General Date print the date without a time.
    return formatDateTime(QDateTime(value, QTime(0, 0)), pattern);
}

QString Format(const QVariant &value, const QString &pattern)
{
    // Empty, Null and error values are sorted out before the type switch, so the conversions below
    // do not meet them. Empty gives no text whatever the pattern.
    if (isEmptyValue(value))
        return {};
    if (isNullValue(value)) {
        // Null prints through a fourth section if there is one, with zero standing in for its
        // digits; otherwise the result is empty.
        const QStringList sections = splitSections(pattern);
        if (sections.size() < 4)
            return {};
        return renderNumber(
            parseNumberSection(sections.at(3), PercentSign::Scales),
            [](int decimals, int) { return roundDecimal(0.0, decimals); }, false);
    }
    if (isErrorValue(value))
        throw VbError::typeMismatch();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        // Without a pattern a Boolean prints as its word; a pattern formats -1 or 0.
        if (pattern.isEmpty())
            return CStr(value);
        break;
    case QMetaType::QDate:
        return Format(value.toDate(), pattern);
    case QMetaType::QDateTime:
        return Format(value.toDateTime(), pattern);
    case QMetaType::QTime:
        return Format(QDateTime(kDaySerialEpoch, value.toTime()), pattern);
    case QMetaType::QString:
        // Text that is not a number is returned untouched, without applying the pattern. Numeric
        // text is read by the locale's rules and formatted as a Double.
        if (!IsNumeric(value.toString()))
            return value.toString();
        return Format(CDbl(value.toString()), pattern);
    default:
        break;
    }
    // Tested before the general conversion so that an amount keeps its exact decimals and does not
    // pass through Double. Other types, and a Boolean with a pattern, go through CDbl.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return Format(value.value<Currency>(), pattern);
    return Format(CDbl(value), pattern);
}

} // namespace common
