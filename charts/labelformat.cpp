/*
 * Turns numbers into label text, either straight from a value or through a template with fields in
 * braces. formatLabel walks the template, finds the end of each field with closingBrace and hands
 * its inside to fieldText, which picks the number, reads the format and leaves the digits to
 * formatNumber. formatAmount reaches the same digits directly, while amountTemplate writes a
 * template for formatLabel to fill in later. Separators not given come from the current
 * NumberLocale, except that fixed decimals without a thousands separator are not grouped.
 */
#include "charts/labelformat.h"

#include "common/numberlocale.h"
#include "common/vbconvert.h"
#include "common/vbmath.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace charts {

namespace {

// The index of the brace closing the one at `open`, braces nested; -1 when
// it is never closed.
qsizetype closingBrace(const QString &pattern, qsizetype open)
{
    // The brace at `open` is counted too, so the match is where the depth falls back to 0: in
    // "{={value}}" from 0 that is index 9, not 8.
    int depth = 0;
    for (qsizetype i = open; i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('{'))
            ++depth;
        else if (pattern.at(i) == QLatin1Char('}') && --depth == 0)
            return i;
    }
    return -1;
}

// The text of one field "name" or "name|format"; none when the name is not a
// field or the format is not a number format.
std::optional<QString> fieldText(const QString &field, double value, const QHash<QString, double> &fields)
{
    const qsizetype bar = field.indexOf(QLatin1Char('|'));
    // Without a bar, indexOf gives -1 and left(-1) is the whole field.
    const QString name = field.left(bar).trimmed();
    double number = value;
    // "value" is reserved: an entry of that name in `fields` is not looked at.
    if (name != QLatin1String("value")) {
        const auto found = fields.constFind(name);
        if (found == fields.constEnd())
            return std::nullopt;
        number = *found;
    }
    if (bar < 0)
        return formatNumber(number, -1);

    const QString format = field.mid(bar + 1);
    qsizetype digits = 0;
    while (digits < format.size() && format.at(digits).isDigit())
        ++digits;
    // "value|" reads as "value"; a format that starts with anything but a digit is refused.
    if (digits == 0)
        return format.isEmpty() ? std::optional<QString>(formatNumber(number, -1)) : std::nullopt;
    const QString separators = format.mid(digits);
    if (separators.size() > 2)
        return std::nullopt;
    bool ok = false;
    const int decimals = format.left(digits).toInt(&ok);
    if (!ok || decimals > 15)
        return std::nullopt;
    // "2.," gives "." for thousands and "," for decimals. A single character is the thousands
    // separator, and the decimal one is then the locale's.
    return formatNumber(number, decimals, separators.left(1), separators.mid(1, 1));
}

} // namespace

QString formatNumber(double value, int decimals, const QString &thousands, const QString &decimal)
{
    // No number to show (a missing value reaching a label).
    if (!std::isfinite(value))
        return QString();
    if (decimals < 0) {
        // A value as it reads on a chart: thousands grouped, whole units
        // from a thousand on, else at most two decimals and no trailing zero.
        const common::NumberLocale &locale = common::NumberLocale::current();
        const QString group = thousands.isEmpty() ? locale.thousandsSeparator : thousands;
        // From here two decimals would round up to 1000.00, so 999.994 still reads "999,99" but
        // 999.995 already "1.000".
        if (std::abs(value) >= 999.995)
            return formatNumber(value, 0, group, decimal);
        // With a decimal comma, 12.5 goes from "12,50" to "12,5", and 12 from "12,00" through
        // "12," to "12".
        QString text = formatNumber(value, 2, group, decimal);
        const QString point = decimal.isEmpty() ? locale.decimalSeparator : decimal;
        if (text.contains(point)) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(point))
                text.chop(point.size());
        }
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }

    const common::RoundedDecimal rounded = common::roundDecimal(value, decimals);
    QString integer
        = rounded.integerDigits.isEmpty() ? QStringLiteral("0") : QString::fromLatin1(rounded.integerDigits);
    if (!thousands.isEmpty()) {
        // From right to left, so an insertion does not shift the places still to come: "2250000"
        // becomes "2250.000", then "2.250.000". Stopping at 0 keeps a separator from the front of
        // "250".
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, thousands);
    }
    QString text;
    // A value that rounds to zero is shown without a sign.
    if (rounded.negative && !rounded.isZero())
        text += QLatin1Char('-');
    text += integer;
    if (decimals > 0) {
        text += decimal.isEmpty() ? common::NumberLocale::current().decimalSeparator : decimal;
        text += QString::fromLatin1(rounded.fractionDigits);
    }
    return text;
}

QString formatAmount(double value, int decimals, const QString &unit)
{
    const common::NumberLocale &locale = common::NumberLocale::current();
    const QString number = formatNumber(value, decimals, locale.thousandsSeparator, locale.decimalSeparator);
    // A value that is not finite has no digits, and then gets no lone unit either.
    return unit.isEmpty() || number.isEmpty() ? number : number + QChar(0x00A0) + unit;
}

QString amountTemplate(int decimals, const QString &unit)
{
    const common::NumberLocale &locale = common::NumberLocale::current();
    // Kept within what fieldText accepts: at most 15 decimals and one character for each
    // separator.
    QString pattern = QStringLiteral("{value|") + QString::number(std::clamp(decimals, 0, 15))
        + locale.thousandsSeparator.left(1) + locale.decimalSeparator.left(1) + QLatin1Char('}');
    if (!unit.isEmpty())
        pattern += QChar(0x00A0) + unit;
    return pattern;
}

int stepDecimals(double step)
{
    step = std::abs(step);
    for (int decimals = 0; decimals < 2; ++decimals) {
        const double scaled = step * std::pow(10.0, decimals);
        // The tolerance absorbs binary rounding in the product. A step of 0.5 fails at 0.5 and
        // passes at 5, giving 1; 0.25 fails at 0.25 and 2.5, giving 2.
        if (!std::isfinite(scaled) || std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled))
            return decimals;
    }
    return 2;
}

QString formatLabel(const QString &pattern, double value, const QHash<QString, double> &fields)
{
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const qsizetype open = pattern.indexOf(QLatin1Char('{'), i);
        if (open < 0) {
            out += QStringView(pattern).mid(i);
            break;
        }
        out += QStringView(pattern).mid(i, open - i);
        const qsizetype close = closingBrace(pattern, open);
        if (close < 0) {
            out += QStringView(pattern).mid(open);
            break;
        }
        const QString inner = pattern.mid(open + 1, close - open - 1);
        std::optional<QString> text;
        if (inner.startsWith(QLatin1Char('='))) {
            // An expression: only a single field in braces is evaluated.
            const QString expression = inner.mid(1).trimmed();
            // The first brace must close at the very end: "{a}+{b}" also starts and ends with
            // braces, but its first one closes at index 2.
            if (expression.size() >= 2 && expression.front() == QLatin1Char('{')
                && closingBrace(expression, 0) == expression.size() - 1)
                text = fieldText(expression.mid(1, expression.size() - 2), value, fields);
        } else {
            text = fieldText(inner, value, fields);
        }
        // An unreadable field is copied with its braces. The scan resumes behind it, so inserted
        // text is not searched for fields.
        out += text ? *text : QStringView(pattern).mid(open, close - open + 1).toString();
        i = close + 1;
    }
    return out;
}

} // namespace charts
