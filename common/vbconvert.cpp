/*
 * Converts between text, QVariant values, Doubles and Currency by VB's rules. Locale text passes
 * through localeNumberText, which strips sign, currency symbol and group separators and leaves C
 * number text; parseLocaleNumber turns that into a Double, while CCur works on its digits to stay
 * exact. Val scans for itself, with '.' as the point, and shares only the helpers for "&H"/"&O"
 * numbers and strtod. In the other direction cText15 writes the digits, to which CStr applies the
 * locale's decimal separator and Str its sign column. The QVariant overloads choose by the held
 * type; conversions that fail throw a VbError, whereas parseLocaleNumber and IsNumeric report by
 * their result.
 */
#include "common/vbconvert.h"

#include "common/dayserial.h"
#include "common/numberlocale.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "common/vbformat.h"
#include "common/vbmath.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace common {

namespace {

// The no-break space counts as blank too, as locale text may put it between amount and currency
// symbol; Trim takes U+0020 only.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
        || c == QChar(0x00A0);
}

int digitValue(QChar c, int base)
{
    int v = -1;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        v = c.unicode() - '0';
    else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        v = c.unicode() - 'a' + 10;
    else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        v = c.unicode() - 'A' + 10;
    // Letters were read up to F whatever the base, so this test is what ends an octal number at
    // "8" or "A".
    return v >= 0 && v < base ? v : -1;
}

// A "&H"/"&O" whole number, 16-bit when it fits, else 32-bit.
LocaleNumber radixValue(quint64 value, int base, int digits)
{
    LocaleNumber n;
    n.status = LocaleNumber::Ok;
    // Hex goes by the digits written, octal by the value: &HFFFF is -1, but &H0000FFFF has eight
    // digits and stays 65535, while &O177777 (65535) becomes -1.
    const bool fitsInteger = base == 16 ? (digits <= 4) : (value <= 0xFFFF);
    if (fitsInteger && value <= 0xFFFF)
        n.value = double(qint16(quint16(value)));
    else if (value <= 0xFFFFFFFFu)
        n.value = double(qint32(quint32(value)));
    else
        n.status = LocaleNumber::Overflow;
    return n;
}

// Reads digits of `base` from text at i; returns false on too many digits.
bool readRadix(const QString &text, qsizetype &i, int base, quint64 &value, int &digits)
{
    value = 0;
    digits = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text.at(i), base);
        if (d < 0)
            break;
        value = value * quint64(base) + quint64(d);
        // Tested after each digit, so the product stays below 2^36 and cannot wrap the quint64.
        // Leading zeros add to digits but never fail.
        if (value > 0xFFFFFFFFull)
            return false;
        ++digits;
    }
    return true;
}

// Expects text already checked to be a number: strtod's end position is not asked for, so anything
// left over would go unnoticed.
LocaleNumber fromCText(const QByteArray &ctext)
{
    LocaleNumber n;
    errno = 0;
    const double v = std::strtod(ctext.constData(), nullptr);
    // ERANGE is also reported for results too small to hold; the size test lets those through, so
    // "1e-400" gives 0 while "1e400" is an Overflow.
    if (!std::isfinite(v) || (errno == ERANGE && std::fabs(v) > 1.0)) {
        n.status = LocaleNumber::Overflow;
        return n;
    }
    n.status = LocaleNumber::Ok;
    n.value = v;
    return n;
}

// The mantissa and exponent of locale text, as C text ("-1234.5e3") into
// `ctext`; false when the text is no number.
bool localeNumberText(const QString &input, QByteArray &ctext, LocaleNumber *radix)
{
    const NumberLocale &locale = NumberLocale::current();
    QString t = input;
    auto trim = [&t]() {
        qsizetype a = 0;
        qsizetype b = t.size();
        while (a < b && isBlank(t.at(a)))
            ++a;
        while (b > a && isBlank(t.at(b - 1)))
            --b;
        t = t.mid(a, b - a);
    };
    trim();
    if (t.isEmpty())
        return false;

    bool negative = false;
    bool signSeen = false;
    // Parentheses mean minus: "(5)" is -5. They use up the one sign allowed, so the '-' in "(-5)"
    // stays in the text and makes it fail at the digits.
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        signSeen = true;
        t = t.mid(1, t.size() - 2);
        trim();
    }
    auto takeSign = [&](bool front) {
        if (signSeen || t.isEmpty())
            return;
        const QChar c = front ? t.front() : t.back();
        if (c == QLatin1Char('-') || c == QLatin1Char('+')) {
            negative = c == QLatin1Char('-');
            signSeen = true;
            t = front ? t.mid(1) : t.left(t.size() - 1);
            trim();
        }
    };
    auto takeSymbol = [&](bool front) {
        const QString &sym = locale.currencySymbol;
        if (sym.isEmpty())
            return;
        if (front && t.startsWith(sym)) {
            t = t.mid(sym.size());
            trim();
        } else if (!front && t.endsWith(sym)) {
            t.chop(sym.size());
            trim();
        }
    };
    // The sign may stand on either side of the symbol, before or after the number: with "$" as the
    // symbol, "-$5", "$-5", "5-$" and "5$-" all give -5, which is why the sign is tried around
    // each symbol step. A second sign is left in place, so "-5-" is refused.
    takeSign(true);
    takeSymbol(true);
    takeSign(true);
    takeSign(false);
    takeSymbol(false);
    takeSign(false);
    if (t.isEmpty())
        return false;

    if (t.startsWith(QLatin1Char('&'))) {
        qsizetype i = 1;
        int base = 8;
        if (i < t.size() && (t.at(i) == QLatin1Char('h') || t.at(i) == QLatin1Char('H'))) {
            base = 16;
            ++i;
        } else if (i < t.size() && (t.at(i) == QLatin1Char('o') || t.at(i) == QLatin1Char('O'))) {
            ++i;
        }
        quint64 value = 0;
        int digits = 0;
        // Too large is still a number, so this returns true and leaves the caller to find the
        // Overflow in radix.
        if (!readRadix(t, i, base, value, digits)) {
            radix->status = LocaleNumber::Overflow;
            return true;
        }
        // The whole text must be used up: "&H" and "&H1G" are no numbers here, though Val reads
        // them as 0 and 1.
        if (digits == 0 || i != t.size())
            return false;
        *radix = radixValue(value, base, digits);
        if (negative)
            radix->value = -radix->value;
        return true;
    }

    ctext.clear();
    if (negative)
        ctext.append('-');
    const QString &dec = locale.decimalSeparator;
    const QString &group = locale.thousandsSeparator;
    qsizetype i = 0;
    int mantissaDigits = 0;
    bool pointSeen = false;
    // Group separators are skipped without checking the size of the groups: with ',' for groups
    // and '.' as the point, "1,2,34.5" becomes "1234.5". They count only after a digit and before
    // the point, so ",5" and "1.5,0" are refused.
    while (i < t.size()) {
        const QChar c = t.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            ctext.append(char(c.unicode()));
            ++mantissaDigits;
            ++i;
        } else if (!pointSeen && !dec.isEmpty() && t.mid(i, dec.size()) == dec) {
            ctext.append('.');
            pointSeen = true;
            i += dec.size();
        } else if (!pointSeen && mantissaDigits > 0 && !group.isEmpty() && t.mid(i, group.size()) == group) {
            i += group.size();
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < t.size()) {
        const QChar e = t.at(i).toLower();
        if (e != QLatin1Char('e') && e != QLatin1Char('d'))
            return false;
        ++i;
        // Both exponent letters are written as 'e', the one strtod and CCur look for: "1d3"
        // becomes "1e3".
        QByteArray exponent("e");
        if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
            exponent.append(char(t.at(i++).unicode()));
        int expDigits = 0;
        while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128) {
            exponent.append(char(t.at(i++).unicode()));
            ++expDigits;
        }
        if (expDigits == 0 || i != t.size())
            return false;
        ctext.append(exponent);
    }
    return true;
}

} // namespace

double Val(const QString &text)
{
    // Blanks are dropped inside the number as well, so "12 34 ab" reads as 1234.
    QString t;
    t.reserve(text.size());
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            t += c;
    }
    qsizetype i = 0;
    if (t.startsWith(QLatin1Char('&'))) {
        i = 1;
        int base = 8;
        if (i < t.size() && (t.at(i) == QLatin1Char('h') || t.at(i) == QLatin1Char('H'))) {
            base = 16;
            ++i;
        } else if (i < t.size() && (t.at(i) == QLatin1Char('o') || t.at(i) == QLatin1Char('O'))) {
            ++i;
        }
        quint64 value = 0;
        int digits = 0;
        if (!readRadix(t, i, base, value, digits))
            throw VbError::overflow();
        // No digits after the prefix leaves value at 0, so "&H" gives 0, and text after the digits
        // is ignored.
        const LocaleNumber n = radixValue(value, base, digits);
        if (n.status != LocaleNumber::Ok)
            throw VbError::overflow();
        return n.value;
    }

    QByteArray c;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        c.append(char(t.at(i++).unicode()));
    bool point = false;
    int digits = 0;
    // Stops at the first character that does not fit instead of failing: "1.5.2" gives 1.5, and
    // "1,5" gives 1 whatever the locale.
    for (; i < t.size(); ++i) {
        const QChar ch = t.at(i);
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            c.append(char(ch.unicode()));
            ++digits;
        } else if (ch == QLatin1Char('.') && !point) {
            c.append('.');
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return 0.0;
    if (i < t.size()) {
        const QChar e = t.at(i).toLower();
        if (e == QLatin1Char('e') || e == QLatin1Char('d')) {
            // Reads ahead with its own index and appends the exponent only once it has a digit, so
            // "2e+" still gives 2.
            qsizetype j = i + 1;
            QByteArray exponent("e");
            if (j < t.size() && (t.at(j) == QLatin1Char('+') || t.at(j) == QLatin1Char('-')))
                exponent.append(char(t.at(j++).unicode()));
            int expDigits = 0;
            while (j < t.size() && t.at(j) >= QLatin1Char('0') && t.at(j) <= QLatin1Char('9')) {
                exponent.append(char(t.at(j++).unicode()));
                ++expDigits;
            }
            if (expDigits > 0)
                c.append(exponent);
        }
    }
    const LocaleNumber n = fromCText(c);
    if (n.status != LocaleNumber::Ok)
        throw VbError::overflow();
    return n.value;
}

LocaleNumber parseLocaleNumber(const QString &text)
{
    QByteArray ctext;
    LocaleNumber radix;
    // NotNumeric here means "radix not filled in": localeNumberText sets it only for an "&"
    // number, so any other status says that the result is in radix and not in ctext.
    radix.status = LocaleNumber::NotNumeric;
    if (!localeNumberText(text, ctext, &radix))
        return {};
    if (radix.status != LocaleNumber::NotNumeric)
        return radix;
    return fromCText(ctext);
}

bool IsNumeric(const QString &text)
{
    return parseLocaleNumber(text).status == LocaleNumber::Ok;
}

bool IsNumeric(const QVariant &value)
{
    // Agrees with CDbl, which turns Empty into 0.
    if (isEmptyValue(value))
        return true;
    if (isNullValue(value) || isErrorValue(value))
        return false;
    if (value.metaType() == QMetaType::fromType<Currency>())
        return true;
    const int type = value.metaType().id();
    if (type == QMetaType::Bool || isNumberType(type))
        return true;
    switch (type) {
    case QMetaType::QString:
        return IsNumeric(value.toString());
    case QMetaType::QByteArray:
        return IsNumeric(QString::fromUtf8(value.toByteArray()));
    // Dates and times end here: not numeric, although CDbl does convert them.
    default:
        return false;
    }
}

double CDbl(const QString &text)
{
    const LocaleNumber n = parseLocaleNumber(text);
    // Must come before the general test, which would report a number out of range as a type
    // mismatch.
    if (n.status == LocaleNumber::Overflow)
        throw VbError::overflow();
    if (n.status != LocaleNumber::Ok)
        throw VbError::typeMismatch();
    return n.value;
}

double CDbl(const QVariant &value)
{
    if (isEmptyValue(value))
        return 0.0;
    if (isNullValue(value))
        throw VbError::invalidUseOfNull();
    if (isErrorValue(value))
        throw VbError::typeMismatch();
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toDouble();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        // True is -1 in VB, not the 1 that QVariant's own conversion would give.
        return value.toBool() ? -1.0 : 0.0;
    case QMetaType::QString:
        return CDbl(value.toString());
    case QMetaType::QByteArray:
        return CDbl(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QDate:
        return toDaySerial(value.toDate());
    case QMetaType::QDateTime:
        return toDaySerial(value.toDateTime());
    case QMetaType::QTime:
        // A time alone is put on the epoch day, because the serial is taken from a full date and
        // time.
        return toDaySerial(QDateTime(kDaySerialEpoch, value.toTime()));
    default:
        break;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throw VbError::typeMismatch();
    return d;
}

Currency CCur(const QString &text)
{
    QByteArray ctext;
    LocaleNumber radix;
    radix.status = LocaleNumber::NotNumeric;
    if (!localeNumberText(text, ctext, &radix))
        throw VbError::typeMismatch();
    if (radix.status == LocaleNumber::Overflow)
        throw VbError::overflow();
    // An "&" number is whole and has at most 32 bits, so the Double holds it exactly.
    if (radix.status == LocaleNumber::Ok)
        return Currency(radix.value);

    // Exact: split "-ddd.ddd[e±x]" into digits and point position.
    bool negative = ctext.startsWith('-');
    if (negative)
        ctext.remove(0, 1);
    int exponent = 0;
    const qsizetype e = ctext.indexOf('e');
    if (e >= 0) {
        exponent = int(std::clamp(ctext.mid(e + 1).toLongLong(), -1000LL, 1000LL));
        ctext.truncate(e);
    }
    const qsizetype point = ctext.indexOf('.');
    QByteArray digits = ctext;
    // pointPos is the number of digits before the point: "12.5" gives digits "125" and pointPos 2,
    // and "12.5e1" moves it to 3.
    int pointPos = int(ctext.size());
    if (point >= 0) {
        digits.remove(point, 1);
        pointPos = int(point);
    }
    pointPos += exponent;
    int lead = 0;
    // Without leading zeros pointPos tells the real size of the number. The last digit is kept
    // even when it is 0, so digits is not left empty.
    while (lead < digits.size() - 1 && digits.at(lead) == '0') {
        ++lead;
    }
    digits.remove(0, lead);
    pointPos -= lead;
    // Limits whole to 20 digits, which __int128 holds easily. The exact range is checked after
    // rounding.
    if (pointPos > 16)
        throw VbError::overflow();

    // Scaled by 10^4 as a whole number, then a half to even on what is left.
    const int scaledPoint = pointPos + 4;
    // "1234.56785" has pointPos 4, so whole is "12345678" and rest "5": an exact half after an
    // even digit, giving 1234.5678. "1234.56775" has the odd 12345677 and goes up to the same
    // result. Short numbers are padded: "12" becomes "120000".
    QByteArray whole = scaledPoint > 0 ? digits.left(scaledPoint) : QByteArray();
    if (whole.size() < scaledPoint)
        whole.append(QByteArray(scaledPoint - whole.size(), '0'));
    // A negative scaledPoint means zeros between the fourth decimal and the first digit; they must
    // lead rest, or its first digit would wrongly decide the rounding.
    const QByteArray rest
        = scaledPoint >= 0 ? digits.mid(scaledPoint) : QByteArray(-scaledPoint, '0') + digits;
    __int128 w = 0;
    for (char c : whole)
        w = w * 10 + (c - '0');
    bool half = false;
    bool aboveHalf = false;
    if (!rest.isEmpty()) {
        half = rest.at(0) == '5';
        aboveHalf = rest.at(0) > '5';
        // A 5 is a half only when nothing but zeros follows: "0.00005" gives 0, but "0.000051"
        // gives 0.0001.
        if (half) {
            for (qsizetype k = 1; k < rest.size(); ++k) {
                if (rest.at(k) != '0') {
                    aboveHalf = true;
                    half = false;
                    break;
                }
            }
        }
    }
    if (aboveHalf || (half && (w & 1) != 0))
        w += 1;
    if (negative)
        w = -w;
    // Checked with the sign applied, as the range is not symmetric: -922337203685477.5808 fits,
    // the same amount without the sign does not.
    if (w > std::numeric_limits<qint64>::max() || w < std::numeric_limits<qint64>::min())
        throw VbError::overflow();
    return Currency::fromRaw(qint64(w));
}

Currency CCur(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    // Text takes the exact digit path; by way of CDbl it would first be rounded to a Double.
    if (value.metaType().id() == QMetaType::QString)
        return CCur(value.toString());
    if (isNullValue(value))
        throw VbError::invalidUseOfNull();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return Currency::fromRaw(10000) * value.toLongLong();
    default:
        // The rest follows CDbl's rules: Empty is 0, True is -1, a date its day serial, and an
        // error value a type mismatch.
        return Currency(CDbl(value));
    }
}

namespace {

// A Double in 15 significant digits, C-locale ("0.5", "1E+15"); zero is
// "0" and a value beyond the range an overflow error.
QString cText15(double value)
{
    if (!std::isfinite(value))
        throw VbError::overflow();
    // Also catches negative zero, which would otherwise be printed as "-0".
    if (value == 0.0)
        return QStringLiteral("0");
    char buffer[64];
    // Fifteen digits hide binary noise: 0.1 + 0.2 gives "0.3". The exponent form starts at 1E+15
    // and below 0.0001, as in "1E-05".
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    return QString::fromLatin1(buffer);
}

} // namespace

QString CStr(double value)
{
    QString text = cText15(value);
    text.replace(QLatin1Char('.'), NumberLocale::current().decimalSeparator);
    return text;
}

QString CStr(const QVariant &value)
{
    if (isEmptyValue(value))
        return {};
    if (isNullValue(value))
        throw VbError::invalidUseOfNull();
    // Unlike CDbl, which throws for an error value, this gives a text such as "Error 13".
    if (isErrorValue(value))
        return QStringLiteral("Error ") + QString::number(value.value<ErrorValue>().number);
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toString();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? NumberLocale::current().trueText : NumberLocale::current().falseText;
    case QMetaType::Double:
        return CStr(value.toDouble());
    case QMetaType::Float: {
        // Single: seven significant digits.
        char buffer[64];
        // By way of the Double overload, 0.1 held as a Float would come out as 0.100000001490116.
        std::snprintf(buffer, sizeof buffer, "%.7G", double(value.toFloat()));
        QString text = QString::fromLatin1(buffer);
        text.replace(QLatin1Char('.'), NumberLocale::current().decimalSeparator);
        return text;
    }
    case QMetaType::QDate:
        return Format(value.toDate(), QStringLiteral("General Date"));
    case QMetaType::QDateTime:
        return Format(value.toDateTime(), QStringLiteral("General Date"));
    case QMetaType::QTime:
        return Format(QDateTime(kDaySerialEpoch, value.toTime()), QStringLiteral("General Date"));
    default:
        return value.toString();
    }
}

namespace {

// The sign and the digits of Str from C-locale number text ("0.5", "-12").
QString strFromCText(QString text)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    // A number that is not negative gets a space where the '-' would be: 0.5 gives " .5", -0.5
    // gives "-.5" and 0 gives " 0".
    return (negative ? QLatin1Char('-') : QLatin1Char(' ')) + text;
}

} // namespace

QString Str(double value)
{
    return strFromCText(cText15(value));
}

QString Str(const Currency &value)
{
    const qint64 raw = value.raw();
    // Negated as unsigned, since the lowest qint64 has no positive counterpart in qint64.
    const quint64 magnitude = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    QString text = QString::number(magnitude / 10000);
    // The padding keeps the zeros after the point: raw 10050 has the remainder 50, which becomes
    // "0050", then "005", so the text is " 1.005".
    QString frac = QString::number(magnitude % 10000).rightJustified(4, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (!frac.isEmpty())
        text += QLatin1Char('.') + frac;
    // The sign comes from raw, because the whole part may be 0: raw -5000 makes "-0.5" and in the
    // end "-.5".
    if (raw < 0)
        text.prepend(QLatin1Char('-'));
    return strFromCText(text);
}

QString Trim(const QString &text)
{
    // Takes off plain spaces only, so tabs, line ends and no-break spaces stay; text made up of
    // spaces gives an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == u' ')
        ++start;
    while (end > start && text.at(end - 1) == u' ')
        --end;
    return text.mid(start, end - start);
}

} // namespace common
