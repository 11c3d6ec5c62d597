/*
 * Turns typed text into a status and a value, and words the Spanish messages for input that is
 * refused or out of range. Reading peels the text from the outside in: suffix, then sign, then
 * decimal mark, then thousands groups. What is left is rebuilt with a plain "." and converted.
 * Separators come from the current NumberLocale at each call, so reading and messages follow a
 * change of setting.
 */
#include "common/numberreader.h"

#include "common/numberlocale.h"
#include "common/vbconvert.h"
#include "common/vbformat.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace common {

namespace {

// True for an empty text as well, which lets ",5" and "5," through; the reader checks separately
// that some digit exists. Only 0 to 9 count, not the digits of other scripts.
bool allDigits(QStringView s)
{
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// "1.234.567": 1 to 3 digits, then groups of exactly three.
bool validGrouping(const QStringList &groups)
{
    if (groups.isEmpty() || groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (const QString &g : groups) {
        if (!allDigits(g))
            return false;
    }
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups.at(i).size() != 3)
            return false;
    }
    return true;
}

// Trims after the cut, so the next suffix is again at the very end: "5 € %" loses "%" first and
// then "€". In the order "5 % €" the "%" stays and the text is refused.
QString stripSuffix(QString t, const QString &suffix)
{
    if (!suffix.isEmpty() && t.endsWith(suffix)) {
        t.chop(suffix.size());
        return t.trimmed();
    }
    return t;
}

} // namespace

TypedNumber readTypedNumber(const QString &text)
{
    const NumberLocale &locale = NumberLocale::current();
    const QString dec = locale.decimalSeparator.isEmpty() ? QStringLiteral(",") : locale.decimalSeparator;
    const QString group = locale.thousandsSeparator;

    QString t = text.trimmed();
    // The percent sign is only dropped, nothing is divided: "50 %" reads as 50.
    t = stripSuffix(t, QStringLiteral("%"));
    t = stripSuffix(t, locale.currencySymbol);
    t = stripSuffix(t, QStringLiteral("€"));
    // A suffix alone, such as "%", counts as empty and not as a wrong number.
    if (t.isEmpty())
        return {};

    bool negative = false;
    // One form of sign is taken off, no more: "(5)" is -5, while "(-5)" and "-5-" keep a sign that
    // the digit test refuses.
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    } else if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t = t.mid(1).trimmed();
    } else if (t.endsWith(u'-') || t.endsWith(u'+')) {
        negative = t.endsWith(u'-');
        t.chop(1);
        t = t.trimmed();
    }
    TypedNumber refused;
    refused.status = TypedNumber::NotNumeric;
    if (t.isEmpty())
        return refused;

    const QStringList decParts = t.split(dec);
    if (decParts.size() > 2)
        return refused;
    QString whole = decParts.at(0);
    const QString fraction = decParts.size() == 2 ? decParts.at(1) : QString();
    // Thousands marks are not accepted behind the decimal mark, so "1,234.5" is refused in
    // Spanish.
    if (!allDigits(fraction))
        return refused;

    QString digits;
    QString decimals = fraction;
    // "12.000" splits into 12 and 000 and gives 12000. "1234.567" fails the grouping, as its first
    // group has four digits, and is read as 1234 with decimals 567. "1.23.4" fits neither case.
    if (!group.isEmpty() && whole.contains(group)) {
        const QStringList groups = whole.split(group);
        if (validGrouping(groups)) {
            digits = groups.join(QString());
        } else if (decParts.size() == 1 && groups.size() == 2 && allDigits(groups.at(0))
                   && allDigits(groups.at(1)) && !groups.at(1).isEmpty()) {
            // "2.5": the only mark, and not a thousands one.
            digits = groups.at(0);
            decimals = groups.at(1);
        } else {
            return refused;
        }
    } else {
        if (!allDigits(whole))
            return refused;
        digits = whole;
    }
    if (digits.isEmpty() && decimals.isEmpty())
        return refused;

    const QString ctext = (digits.isEmpty() ? QStringLiteral("0") : digits)
        + (decimals.isEmpty() ? QString() : QStringLiteral(".") + decimals);
    bool ok = false;
    const double v = ctext.toDouble(&ok);
    // A row of digits too long for a double ends here as not numeric.
    if (!ok || !std::isfinite(v))
        return refused;
    TypedNumber n;
    n.status = TypedNumber::Ok;
    n.value = negative ? -v : v;
    if (n.value == 0.0)
        n.value = 0.0; // no "-0"
    return n;
}

QString typedNumberMessage(const QString &text)
{
    QString shown = text.trimmed();
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("…");
    const NumberLocale &locale = NumberLocale::current();
    const QString example = QStringLiteral("1") + locale.thousandsSeparator + QStringLiteral("234")
        + locale.decimalSeparator + QStringLiteral("56");
    // Both texts go in with one arg call, so a "%2" typed by the user is shown as typed and not
    // replaced.
    return QStringLiteral("«%1» no es un número. Escriba la cifra con los separadores que muestra "
                          "la casilla, por ejemplo %2.")
        .arg(shown, example);
}

QString typedNumberRangeMessage(double minimum, double maximum)
{
    return QStringLiteral("El valor debe estar entre %1 y %2.").arg(CStr(minimum), CStr(maximum));
}

QString typedNumberRangeMessage(double minimum, double maximum, const QString &field, const QString &unit)
{
    if (field.isEmpty())
        return typedNumberRangeMessage(minimum, maximum);
    const auto bound = [&unit](double v) {
        // Whole bounds show no decimals and others show two: in Spanish 1000 with "€" gives "1.000
        // €", and 2.5 gives "2,50 €".
        const QString n = Format(v, v == std::floor(v) ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00"),
                                 PercentSign::Literal);
        return unit.isEmpty() ? n : n + u' ' + unit;
    };
    const double limit = std::numeric_limits<double>::max();
    if (maximum >= limit)
        return QStringLiteral("%1 debe ser igual o mayor que %2.").arg(field, bound(minimum));
    if (minimum <= -limit)
        return QStringLiteral("%1 debe ser igual o menor que %2.").arg(field, bound(maximum));
    return QStringLiteral("%1 debe estar entre %2 y %3.").arg(field, bound(minimum), bound(maximum));
}

} // namespace common
