/*
 * Turns a number written as text into Spanish words, with an optional currency word and cents.
 * Numero2Letra drives the work: ConvDecimal settles on one decimal mark, the text is split there,
 * and each side goes through NumeroEnLetras and gets its noun from Pluralizar. The gender endings
 * live in members, and the word tables built from them are reused until an ending changes, so a
 * conversion can alter the state the next one finds. Text that can't be read, or is too large,
 * gives a null string rather than an exception.
 */
#include "common/cnum2text.h"

#include "common/numberlocale.h"
#include "common/vbconvert.h"

#include <QStringList>

#include <cmath>

namespace common {

namespace {

// Whole parts from here on have no words (one thousand billions).
constexpr double kLimite = 1e15;
// With 15 decimals, 16 digits are read including the rounding one, which fits a qint64, and the
// rounded cents stay below kLimite, so they still have words.
constexpr int kMaxDecimales = 15;

QString rtrim(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

// A blank word becomes one space, any other the trimmed word between spaces.
QString palabraConEspacios(const QString &palabra)
{
    const QString t = palabra.trimmed();
    if (t.isEmpty())
        return QStringLiteral(" ");
    return QLatin1Char(' ') + t + QLatin1Char(' ');
}

// A whole-number text in the program locale; empty, or a sign alone, is 0.
bool leerEntero(const QString &text, double &valor)
{
    const QString t = text.trimmed();
    valor = 0.0;
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+"))
        return true;
    const LocaleNumber n = parseLocaleNumber(t);
    // A NaN would pass both range checks in NumeroEnLetras and reach its cast to qint64, so
    // non-finite values count as unreadable here.
    if (n.status != LocaleNumber::Ok || !std::isfinite(n.value))
        return false;
    valor = n.value;
    return true;
}

} // namespace

cNum2Text::cNum2Text()
    : m_sufijo(QStringLiteral("a"))
    , m_terminacion(QStringLiteral("as"))
{ }

// Builds the word tables for the current endings: m_sufijo completes "un" ("una") and
// m_terminacion completes the hundreds from 200 up ("doscientas", "doscientos"). The endings used
// are recorded so that NumeroEnLetras can tell when the tables are stale.
void cNum2Text::IniciarTablas()
{
    static const char *const unidades[10]
        = { "", "un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve" };
    static const char *const decenas[10] = { "",          "diez",    "veinte",  "treinta", "cuarenta",
                                             "cincuenta", "sesenta", "setenta", "ochenta", "noventa" };
    static const char *const prefijos[10]
        = { "",           "dieci",      "veinti",     "treinta y ", "cuarenta y ", "cincuenta y ",
            "sesenta y ", "setenta y ", "ochenta y ", "noventa y " };
    static const char *const centenas[10]
        = { "",         "ciento",    "doscient",  "trescient", "cuatrocient",
            "quinient", "seiscient", "setecient", "ochocient", "novecient" };
    for (int i = 0; i < 10; ++i) {
        m_unidades[i] = QString::fromLatin1(unidades[i]);
        m_decenas[i] = QString::fromLatin1(decenas[i]);
        m_prefijosDecenas[i] = QString::fromLatin1(prefijos[i]);
        m_centenas[i] = QString::fromLatin1(centenas[i]);
        // "ciento" takes no gender ending, so the ending starts at index 2.
        if (i >= 2)
            m_centenas[i] += m_terminacion;
    }
    m_unidades[1] += m_sufijo;
    m_tablasSufijo = m_sufijo;
    m_tablasTerminacion = m_terminacion;
    m_tablasListas = true;
}

// Expects palabra already spaced by palabraConEspacios and hands it back unchanged when it is
// blank or the number is exactly 1. Otherwise a final vowel takes "s" and any other letter "es",
// with a space kept on both sides so the result can be joined directly.
QString cNum2Text::Pluralizar(const QString &numero, const QString &palabra) const
{
    if (palabra.trimmed().isEmpty())
        return palabra;
    if (Val(numero) == 1.0)
        return palabra;
    const QString t = palabra.trimmed();
    const QChar ultima = t.back().toLower();
    const bool vocal = QStringLiteral("aeiou").contains(ultima);
    return QLatin1Char(' ') + t + (vocal ? QStringLiteral("s ") : QStringLiteral("es "));
}

// One group of three digits: hundreds word, then tens and units.
QString cNum2Text::grupoEnLetras(int grupo) const
{
    const int h = grupo / 100;
    const int e = grupo % 100;
    const int t = e / 10;
    const int u = e % 10;
    static const char *const once[5] = { "once", "doce", "trece", "catorce", "quince" };

    QString parte;
    // Round tens, and 0 itself, come straight from m_decenas; 11 to 15 have words of their own;
    // the rest join prefix and unit, so 16 is "dieci" + "seis" and 34 is "treinta y " + "cuatro".
    // Digits 1 to 9 have an empty prefix.
    if (u == 0)
        parte = m_decenas[t];
    else if (e >= 11 && e <= 15)
        parte = QString::fromLatin1(once[e - 11]);
    else
        parte = m_prefijosDecenas[t] + m_unidades[u];

    // Exactly 100 is "cien", while 101 to 199 use "ciento" from the table.
    const QString cien = grupo == 100 ? QStringLiteral("cien") : m_centenas[h];
    if (cien.isEmpty())
        return parte;
    if (parte.isEmpty())
        return cien;
    return cien + QLatin1Char(' ') + parte;
}

// Returns a null string for unreadable text or a magnitude of kLimite and above; callers test
// isNull for this. Any fraction is dropped, and a magnitude below 1 gives "cero".
QString cNum2Text::NumeroEnLetras(const QString &numero, const QString &sufijo)
{
    // Cents may have been written with another suffix than the currency, so the tables are
    // compared with both endings on each call instead of being trusted once built.
    if (!m_tablasListas || m_tablasSufijo != sufijo || m_tablasTerminacion != m_terminacion) {
        m_sufijo = sufijo;
        IniciarTablas();
    }

    double valor = 0.0;
    if (!leerEntero(numero, valor))
        return {};
    const double a = std::fabs(valor);
    const bool negativo = valor != a;
    if (a < 1.0)
        return QStringLiteral("cero");
    if (a >= kLimite)
        return {};

    // Splits into groups of three digits, lowest first: 1002003 gives g[0] = 3, g[1] = 2, g[2] =
    // 1. The limit of 1e15 guarantees that five groups are enough.
    qint64 resto = qint64(a);
    int g[5];
    for (int &grupo : g) {
        grupo = int(resto % 1000);
        resto /= 1000;
    }

    // From the highest scale down; a scale group of exactly one takes no
    // unit word ("mil", "un millón", "un billón").
    QStringList partes;
    if (g[4] == 1)
        partes << QStringLiteral("un billón");
    else if (g[4] > 1)
        partes << grupoEnLetras(g[4]) << QStringLiteral("billones");

    // Thousands of millions have no scale word of their own, so g[3] and g[2] are read together:
    // 2005000000 gives 2 and 5, "dos mil cinco millones".
    const int millones = g[3] * 1000 + g[2];
    if (millones == 1) {
        partes << QStringLiteral("un millón");
    } else if (millones > 1) {
        if (g[3] == 1)
            partes << QStringLiteral("mil");
        else if (g[3] > 1)
            partes << grupoEnLetras(g[3]) << QStringLiteral("mil");
        if (g[2] > 0)
            partes << grupoEnLetras(g[2]);
        partes << QStringLiteral("millones");
    }

    if (g[1] == 1)
        partes << QStringLiteral("mil");
    else if (g[1] > 1)
        partes << grupoEnLetras(g[1]) << QStringLiteral("mil");

    if (g[0] > 0)
        partes << grupoEnLetras(g[0]);

    const QString texto = partes.join(QLatin1Char(' '));
    return negativo ? QStringLiteral("menos ") + texto : texto;
}

// Rewrites the number with the locale's decimal mark as its only mark and reports both marks. With
// a comma locale, "1.234,56" becomes "1234,56", "1.234.567" becomes "1234567", and a single
// foreign mark on its own is taken as the decimal one, so "1234.5" becomes "1234,5".
QString cNum2Text::ConvDecimal(const QString &strNum, QString &sDecimal, QString &sDecimalNo) const
{
    if (NumberLocale::current().decimalSeparator.contains(QLatin1Char('.'))) {
        sDecimal = QStringLiteral(".");
        sDecimalNo = QStringLiteral(",");
    } else {
        sDecimal = QStringLiteral(",");
        sDecimalNo = QStringLiteral(".");
    }

    QString t = strNum.trimmed();
    if (t.startsWith(sDecimalNo))
        t.replace(0, sDecimalNo.size(), sDecimal);

    // A mark written two or more times separates thousands.
    if (t.count(sDecimal) >= 2)
        t.remove(sDecimal);
    // Runs after repeated locale marks are gone, so in "1,234,567.89" under a comma locale the
    // point finds no comma left and becomes the decimal mark.
    const qsizetype otros = t.count(sDecimalNo);
    if (otros >= 2)
        t.remove(sDecimalNo);
    else if (otros == 1)
        t.replace(sDecimalNo, t.contains(sDecimal) ? QStringLiteral(" ") : sDecimal);

    t.remove(QLatin1Char(' '));
    return t;
}

// SexoMoneda 0 selects feminine endings and any other value masculine; SexoCentimos 1 selects the
// bare "un" and any other value "una". For example "1234,56" with "euro", "centimo", two decimals
// and both genders 1 gives "mil doscientos treinta y cuatro euros con cincuenta y seis centimos".
QString cNum2Text::Numero2Letra(const QString &strNum, qint32 lO, qint32 NumDecimales, const QString &sMoneda,
                                const QString &sCentimos, qint32 SexoMoneda, qint32 SexoCentimos)
{
    if (NumDecimales < 0 || NumDecimales > kMaxDecimales)
        return {};

    try {
        const bool femenino = SexoMoneda == 0;
        const QString sufijo = femenino ? QStringLiteral("a") : QString();
        m_terminacion = femenino ? QStringLiteral("as") : QStringLiteral("os");
        if (femenino != m_sexoMonedaFemenino || !m_tablasListas) {
            m_sexoMonedaFemenino = femenino;
            m_sufijo = sufijo;
            IniciarTablas();
        }

        const QString moneda = palabraConEspacios(sMoneda);
        const QString centimos = palabraConEspacios(sCentimos);

        QString sDecimal;
        QString sDecimalNo;
        const QString texto = ConvDecimal(strNum, sDecimal, sDecimalNo);
        const qsizetype pos = texto.indexOf(sDecimal);

        QString resultado;
        if (pos < 0) {
            const QString entero = NumeroEnLetras(texto, sufijo);
            if (entero.isNull())
                return {};
            resultado = rtrim(entero + Pluralizar(texto, moneda));
        } else {
            QString parteEntera = texto.left(pos);

            // The decimals with one digit more, rounded half up; reading
            // stops at the first character that is not a digit.
            const QString cifras = QString(texto.mid(pos + 1) + QString(NumDecimales, QLatin1Char('0')))
                                       .left(NumDecimales + 1);
            qint64 leidas = 0;
            for (QChar c : cifras) {
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    break;
                leidas = leidas * 10 + (c.unicode() - '0');
            }
            // With two decimals, "05" is read as 050 and gives 5, while "999" gives 100, which
            // equals unidad and carries.
            const qint64 redondeadas = (leidas + 5) / 10;

            qint64 unidad = 1;
            for (int i = 0; i < NumDecimales; ++i)
                unidad *= 10;

            QString centavos;
            if (NumDecimales > 0 && redondeadas >= unidad) {
                // Carry the whole unit into the integer part.
                double valor = 0.0;
                if (!leerEntero(parteEntera, valor) || std::fabs(valor) >= kLimite)
                    return {};
                // The sign is also taken from the text because "-0" or a lone "-" may carry no
                // sign as a number; "-0,999" must move away from zero to -1, not to 1.
                const bool haciaAbajo
                    = std::signbit(valor) || parteEntera.trimmed().startsWith(QLatin1Char('-'));
                const qint64 entero = qint64(std::trunc(valor));
                parteEntera = QString::number(haciaAbajo ? entero - 1 : entero + 1);
            } else if (NumDecimales > 0) {
                centavos = QString::number(redondeadas);
            }

            const QString entero = NumeroEnLetras(parteEntera, sufijo);
            if (entero.isNull())
                return {};
            // Cents that round to zero are left out together with "con".
            if (!centavos.isEmpty() && redondeadas >= 1) {
                const QString sufijoCentimos = SexoCentimos == 1 ? QString() : QStringLiteral("a");
                resultado
                    = rtrim(entero + Pluralizar(parteEntera, moneda) + QStringLiteral("con ")
                            + NumeroEnLetras(centavos, sufijoCentimos) + Pluralizar(centavos, centimos));
            } else {
                resultado = rtrim(entero + Pluralizar(parteEntera, moneda));
            }
        }

        // A positive lO is an exact width: shorter text is padded with spaces and longer text is
        // cut. Zero or less leaves the length alone.
        if (lO > 0)
            resultado = resultado.leftJustified(lO, QLatin1Char(' '), true);
        return resultado;
    } catch (...) {
        return {};
    }
}

} // namespace common
