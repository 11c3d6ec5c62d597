// Numbers written in Spanish words: genders, scales, decimals and their
// rounding, currency and cents words, width, and the reading of number texts
// in either separator.
#include "common/cnum2text.h"
#include "common/numberlocale.h"
#include "common/tests/support/testenvironment.h"

#include <QtTest>

using namespace common;

namespace {

// Holds the Numero2Letra arguments that follow the number. The row lambda takes a default-built
// one, so a row that names none asks for natural width, two decimals, no words and masculine on
// both sides. The builders below start from these defaults and change what their rows are about.
struct Llamada
{
    // Zero or a negative width leaves the text at its natural length; a positive one pads it with
    // blanks or cuts it to exactly that many characters.
    qint32 ancho = 0;
    // The rows accept 0 to 15. Both 16 and -1 give a null result, even for a plain number like
    // 1,5.
    qint32 decimales = 2;
    QString moneda;
    QString centimos;
    // The two gender codes treat unexpected values in opposite ways: here 0 is feminine and other
    // values are masculine (7 gives "quinientos"), while for the cents 1 is masculine and other
    // values are feminine (2 gives "una").
    qint32 sexoMoneda = 1;
    qint32 sexoCentimos = 1;
};

// Sets both genders to 0, so the whole part and the digits after "con" turn feminine together. Use
// conSexos when the two must differ.
Llamada femenino()
{
    Llamada c;
    c.sexoMoneda = 0;
    c.sexoCentimos = 0;
    return c;
}

Llamada conDecimales(qint32 n)
{
    Llamada c;
    c.decimales = n;
    return c;
}

// Without a second word the cents stay a bare number after "con". Both genders keep the masculine
// default, so a feminine currency has to set sexoMoneda itself, as the peseta row does.
Llamada conMoneda(const QString &moneda, const QString &centimos = QString())
{
    Llamada c;
    c.moneda = moneda;
    c.centimos = centimos;
    return c;
}

Llamada conAncho(qint32 ancho)
{
    Llamada c;
    c.ancho = ancho;
    return c;
}

Llamada conSexos(qint32 moneda, qint32 centimos, qint32 decimales = 2)
{
    Llamada c;
    c.sexoMoneda = moneda;
    c.sexoCentimos = centimos;
    c.decimales = decimales;
    return c;
}

// Restores the program locale when a row changed it.
class LocaleGuard
{
public:
    // Copies the locale in force at construction, so the guard has to be built before the test
    // calls setCurrent. The destructor puts it back even when a failing QVERIFY2 or QCOMPARE
    // returns early from the test function.
    LocaleGuard()
        : m_saved(NumberLocale::current())
    { }
    ~LocaleGuard() { NumberLocale::setCurrent(m_saved); }

private:
    NumberLocale m_saved;
};

} // namespace

class TestNum2Text : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name plus _data: the _data slot fills the
    // table first, then the test slot runs once per row. Renaming one without the other breaks the
    // pair.
    void numberToWords_data();
    void numberToWords();
    void numberTextReading_data();
    void numberTextReading();

private:
    // Kept across all rows: its tables must follow each call's genders.
    cNum2Text m_reused;
};

// The column names are the ones QFETCH asks for in numberToWords, and their order and types must
// match what the row lambda streams. A new argument therefore needs a change in Llamada, here, in
// the lambda and in the test.
void TestNum2Text::numberToWords_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<qint32>("width");
    QTest::addColumn<qint32>("decimals");
    QTest::addColumn<QString>("moneda");
    QTest::addColumn<QString>("centimos");
    QTest::addColumn<qint32>("sexoMoneda");
    QTest::addColumn<qint32>("sexoCentimos");
    QTest::addColumn<QString>("expected");

    // Takes the expected text right after the number to keep the rows readable, but streams it
    // last, because "expected" is the last column.
    auto row = [](const char *name, const QString &number, const QString &expected, const Llamada &c = {}) {
        QTest::newRow(name) << number << c.ancho << c.decimales << c.moneda << c.centimos << c.sexoMoneda
                            << c.sexoCentimos << expected;
    };

    // Units, tens, hundreds and the gender of one.
    row("zero", QStringLiteral("0"), QStringLiteral("cero"));
    // A null text counts as zero, unlike a text with letters in it, which gives a null result.
    row("empty text is zero", QString(), QStringLiteral("cero"));
    row("one masculine", QStringLiteral("1"), QStringLiteral("un"));
    row("one feminine", QStringLiteral("1"), QStringLiteral("una"), femenino());
    row("teen built from dieci", QStringLiteral("16"), QStringLiteral("dieciseis"));
    row("fifteen", QStringLiteral("15"), QStringLiteral("quince"));
    // One is shortened to "un" in the masculine, also inside "veintiun", and the words of the
    // twenties are expected without accents.
    row("twenty-one apocope", QStringLiteral("21"), QStringLiteral("veintiun"));
    row("twenty-one feminine", QStringLiteral("21"), QStringLiteral("veintiuna"), femenino());
    row("twenty-two without accent", QStringLiteral("22"), QStringLiteral("veintidos"));
    row("thirty-one feminine", QStringLiteral("31"), QStringLiteral("treinta y una"), femenino());
    // "cien" is used when nothing follows inside the group of three digits, also before "mil" as
    // in 100000; 101 already takes "ciento".
    row("hundred alone is cien", QStringLiteral("100"), QStringLiteral("cien"));
    row("hundred and one", QStringLiteral("101"), QStringLiteral("ciento un"));
    row("hundred and fifteen", QStringLiteral("115"), QStringLiteral("ciento quince"));
    row("two hundred masculine", QStringLiteral("200"), QStringLiteral("doscientos"));
    row("hundreds feminine", QStringLiteral("221"), QStringLiteral("doscientas veintiuna"), femenino());
    row("SexoMoneda other than 0 is masculine", QStringLiteral("500"), QStringLiteral("quinientos"),
        conSexos(7, 1));

    // Thousands, millions and beyond.
    row("thousand without un", QStringLiteral("1000"), QStringLiteral("mil"));
    row("thousand feminine without una", QStringLiteral("1000"), QStringLiteral("mil"), femenino());
    row("thousand and one", QStringLiteral("1001"), QStringLiteral("mil un"));
    row("twenty-one thousand", QStringLiteral("21000"), QStringLiteral("veintiun mil"));
    row("hundred thousand", QStringLiteral("100000"), QStringLiteral("cien mil"));
    row("hundred and one thousand", QStringLiteral("101000"), QStringLiteral("ciento un mil"));
    // The currency gender reaches the hundreds of the thousands group, so 200000 gives "doscientas
    // mil".
    row("feminine thousands", QStringLiteral("200000"), QStringLiteral("doscientas mil"), femenino());
    row("one million", QStringLiteral("1000000"), QStringLiteral("un millón"));
    // The word "millón" is itself masculine, so the count before it stays "un" although the
    // currency gender is feminine.
    row("one million feminine", QStringLiteral("1000000"), QStringLiteral("un millón"), femenino());
    row("million and thousands", QStringLiteral("1500000"), QStringLiteral("un millón quinientos mil"));
    row("one thousand inside a million", QStringLiteral("1001000"), QStringLiteral("un millón mil"));
    row("two millions", QStringLiteral("2000000"), QStringLiteral("dos millones"));
    row("thousand millions", QStringLiteral("1000000000"), QStringLiteral("mil millones"));
    // The digits are read in groups of six: 1001 and 000000. The upper group is written as a
    // number of its own, "mil un", and takes the plural because it is 1001 and not 1.
    row("thousand and one millions", QStringLiteral("1001000000"), QStringLiteral("mil un millones"));
    row("largest of twelve digits", QStringLiteral("999999999999"),
        QStringLiteral("novecientos noventa y nueve mil novecientos noventa y nueve millones novecientos "
                       "noventa y nueve mil novecientos noventa y nueve"));
    row("one billion", QStringLiteral("1000000000000"), QStringLiteral("un billón"));
    // Splits into 2, 000001 and 000000: "dos billones", then the singular "un millón", and nothing
    // for the last group. The singular depends on that group alone.
    row("billions with one million", QStringLiteral("2000001000000"),
        QStringLiteral("dos billones un millón"));
    row("billion and thousand millions", QStringLiteral("1001000000000"),
        QStringLiteral("un billón mil millones"));
    // Fifteen digits are the limit: the billions group holds up to 999. One more, the sixteen
    // digits of the next row, gives a null result instead of a cut or wrong text.
    row("largest written", QStringLiteral("999999999999999"),
        QStringLiteral("novecientos noventa y nueve billones novecientos noventa y nueve mil novecientos "
                       "noventa y nueve millones novecientos noventa y nueve mil novecientos noventa y "
                       "nueve"));
    row("thousand billions has no words", QStringLiteral("1000000000000000"), QString());

    // Sign.
    row("negative", QStringLiteral("-5"), QStringLiteral("menos cinco"));
    // The sign is written when the whole part is not zero, so "menos" is missing here. That is
    // decided after rounding: -0,999 further down becomes "menos un".
    row("negative below one has no sign", QStringLiteral("-0,5"), QStringLiteral("cero con cincuenta"));
    // A whole part consisting of just the sign is read as zero, not as a text that is no number.
    row("lone sign before the decimals", QStringLiteral("-,5"), QStringLiteral("cero con cincuenta"));

    // Decimals: rounded half up with one digit more, written after "con".
    row("tenths", QStringLiteral("0,4"), QStringLiteral("cero con cuarenta"));
    row("hundredths", QStringLiteral("0,05"), QStringLiteral("cero con cinco"));
    row("half", QStringLiteral("12,5"), QStringLiteral("doce con cincuenta"));
    row("more digits are rounded", QStringLiteral("3,14159"), QStringLiteral("tres con catorce"));
    // The third decimal, 4, rounds down and leaves 00. A zero decimal part drops "con" as well, so
    // the result is "un" and not "un con cero".
    row("decimals rounding to nothing are dropped", QStringLiteral("1,004"), QStringLiteral("un"));
    row("no decimals drops them, no rounding", QStringLiteral("12,5"), QStringLiteral("doce"),
        conDecimales(0));
    // With no decimals asked for, the fraction is cut off: 12,9 stays twelve. The carry into the
    // whole part is seen when at least one decimal is kept.
    row("no decimals, nine tenths", QStringLiteral("12,9"), QStringLiteral("doce"), conDecimales(0));
    // The digit after the last one kept decides: in 7,25 the 5 turns 2 into 3.
    row("one decimal rounds half up", QStringLiteral("7,25"), QStringLiteral("siete con tres"),
        conDecimales(1));
    // 0,2 is filled up to 200 thousandths, so the decimal part needs the hundreds words too.
    row("three decimals use the hundreds", QStringLiteral("0,2"), QStringLiteral("cero con doscientos"),
        conDecimales(3));
    row("leading decimal separator", QStringLiteral(",5"), QStringLiteral("cero con cincuenta"));
    row("fifteen decimals", QStringLiteral("0,000000000000001"), QStringLiteral("cero con un"),
        conDecimales(15));
    row("more than fifteen decimals", QStringLiteral("1,5"), QString(), conDecimales(16));
    row("negative decimals", QStringLiteral("1,5"), QString(), conDecimales(-1));

    // Rounding up to a whole unit carries into the whole part.
    row("carry into the units", QStringLiteral("1,996"), QStringLiteral("dos"));
    row("carry makes the thousand", QStringLiteral("999,999"), QStringLiteral("mil"));
    // The carry comes before the choice between singular and plural: 0 would take "euros", but the
    // rounded 1 takes "euro", and the cents word disappears with the cents.
    row("carry from zero with currency", QStringLiteral("0,996"), QStringLiteral("un euro"),
        conMoneda(QStringLiteral("euro"), QStringLiteral("céntimo")));
    // Rounding works on the digits without the sign, so a negative number moves away from zero:
    // -1,996 gives minus two.
    row("carry of a negative number", QStringLiteral("-1,996"), QStringLiteral("menos dos"));
    row("carry of a negative below one", QStringLiteral("-0,999"), QStringLiteral("menos un"));
    // The fourth decimal, 9, turns 999 into 1000 thousandths, which carries 9 to 10.
    row("carry with three decimals", QStringLiteral("9,9999"), QStringLiteral("diez"), conDecimales(3));

    // Genders of the two parts: hundreds follow the currency, one the cents.
    row("masculine whole, feminine cents", QStringLiteral("1,21"), QStringLiteral("un con veintiuna"),
        conSexos(1, 0));
    row("feminine whole, masculine cents", QStringLiteral("1,21"), QStringLiteral("una con veintiun"),
        conSexos(0, 1));
    row("SexoCentimos other than 1 is feminine", QStringLiteral("1,01"), QStringLiteral("un con una"),
        conSexos(2, 2));
    // 201 thousandths mix both codes: the hundreds take the currency gender 0, "doscientas", and
    // the final one takes the cents gender 1, "un".
    row("cents hundreds follow the currency gender", QStringLiteral("0,201"),
        QStringLiteral("cero con doscientas un"), conSexos(0, 1, 3));

    // Currency and cents words, singular and plural.
    row("one euro", QStringLiteral("1"), QStringLiteral("un euro"), conMoneda(QStringLiteral("euro")));
    row("one euro with zero cents", QStringLiteral("1,00"), QStringLiteral("un euro"),
        conMoneda(QStringLiteral("euro")));
    // The singular is chosen by value and not by comparing the text with "1", so a leading zero
    // makes no difference.
    row("one written 01 is singular", QStringLiteral("01"), QStringLiteral("un euro"),
        conMoneda(QStringLiteral("euro")));
    row("zero takes the plural", QStringLiteral("0"), QStringLiteral("cero euros"),
        conMoneda(QStringLiteral("euro")));
    row("euros and one cent", QStringLiteral("2,01"), QStringLiteral("dos euros con un céntimo"),
        conMoneda(QStringLiteral("euro"), QStringLiteral("céntimo")));
    row("euros and cents", QStringLiteral("12,05"), QStringLiteral("doce euros con cinco céntimos"),
        conMoneda(QStringLiteral("euro"), QStringLiteral("céntimo")));
    row("no words", QStringLiteral("12,05"), QStringLiteral("doce con cinco"));
    // The plural adds "s" after a vowel and "es" after a consonant. The vowel test ignores case,
    // but the added letter stays small, hence "EUROs" in the next row.
    row("consonant takes es", QStringLiteral("5"), QStringLiteral("cinco dólares"),
        conMoneda(QStringLiteral("dólar")));
    row("capital vowel takes s", QStringLiteral("2"), QStringLiteral("dos EUROs"),
        conMoneda(QStringLiteral("EURO")));
    row("words are trimmed", QStringLiteral("2"), QStringLiteral("dos pesos"),
        conMoneda(QStringLiteral("  peso  ")));
    // A word of blanks is trimmed to nothing and then counts as absent. Without that, a lone
    // plural ending would follow the number.
    row("blank word is none", QStringLiteral("2,50"), QStringLiteral("dos con cincuenta"),
        conMoneda(QStringLiteral("   "), QStringLiteral(" ")));
    {
        // Changes just the currency gender, which is enough here because 31 has no cents.
        Llamada c = conMoneda(QStringLiteral("peseta"));
        c.sexoMoneda = 0;
        row("feminine pesetas", QStringLiteral("31"), QStringLiteral("treinta y una pesetas"), c);
    }

    // Width.
    row("padded to the width", QStringLiteral("1"), QStringLiteral("un        "), conAncho(10));
    row("cut to the width", QStringLiteral("16"), QStringLiteral("diec"), conAncho(4));
    row("negative width is natural", QStringLiteral("16"), QStringLiteral("dieciseis"), conAncho(-3));

    // Thousands marks and separators.
    row("thousands mark and decimal comma", QStringLiteral("1.234,56"),
        QStringLiteral("mil doscientos treinta y cuatro con cincuenta y seis"));
    // A point with no comma beside it is taken as the decimal separator, while two or more points
    // can only be thousands marks and are removed.
    row("lone point is the decimal separator", QStringLiteral("1234.56"),
        QStringLiteral("mil doscientos treinta y cuatro con cincuenta y seis"));
    row("several points are thousands marks", QStringLiteral("1.234.567"),
        QStringLiteral("un millón doscientos treinta y cuatro mil quinientos sesenta y siete"));
    row("several points and decimals", QStringLiteral("1.234.567,89"),
        QStringLiteral("un millón doscientos treinta y cuatro mil quinientos sesenta y siete con ochenta "
                       "y nueve"));
    row("several commas are thousands marks", QStringLiteral("1,234,567"),
        QStringLiteral("un millón doscientos treinta y cuatro mil quinientos sesenta y siete"));
    row("surrounding and inner spaces", QStringLiteral("  2 000,5 "),
        QStringLiteral("dos mil con cincuenta"));

    // A whole part that is no number gives nothing.
    row("letters", QStringLiteral("abc"), QString());
    // A letter anywhere in the whole part rejects the text; the 12 in front of it is not used.
    row("digits broken by a letter", QStringLiteral("12a4"), QString());
    row("letter before the decimals", QStringLiteral("1a2,50"), QString(),
        conMoneda(QStringLiteral("euro"), QStringLiteral("céntimo")));
    // No padding is applied to a missing result: a width of 10 must not turn it into ten blanks.
    row("no number with a width", QStringLiteral("abc"), QString(), conAncho(10));
    // The decimals alone would round up to a whole unit. The whole part has to be checked first,
    // or the carry would make a number out of "x".
    row("no number that would carry", QStringLiteral("x,999"), QString());
}

void TestNum2Text::numberToWords()
{
    QFETCH(QString, number);
    QFETCH(qint32, width);
    QFETCH(qint32, decimals);
    QFETCH(QString, moneda);
    QFETCH(QString, centimos);
    QFETCH(qint32, sexoMoneda);
    QFETCH(qint32, sexoCentimos);
    QFETCH(QString, expected);

    const QString call = QStringLiteral("Numero2Letra(\"%1\", %2, %3, \"%4\", \"%5\", %6, %7)")
                             .arg(number)
                             .arg(width)
                             .arg(decimals)
                             .arg(moneda, centimos)
                             .arg(sexoMoneda)
                             .arg(sexoCentimos);

    // A new converter gives the reference answer. The same call is then repeated on m_reused, so a
    // table left over from an earlier row's genders shows up in the second check and not in the
    // first.
    cNum2Text fresh;
    const QString result
        = fresh.Numero2Letra(number, width, decimals, moneda, centimos, sexoMoneda, sexoCentimos);
    QVERIFY2(result == expected,
             qPrintable(QStringLiteral("%1 gave \"%2\", expected \"%3\"").arg(call, result, expected)));
    // QString treats null and empty as equal in ==, so the comparison above cannot tell them
    // apart. A number without words must give null.
    if (expected.isEmpty())
        QVERIFY2(result.isNull(), qPrintable(QStringLiteral("%1 should give no result").arg(call)));

    const QString again
        = m_reused.Numero2Letra(number, width, decimals, moneda, centimos, sexoMoneda, sexoCentimos);
    QVERIFY2(again == expected,
             qPrintable(QStringLiteral("%1 on a reused instance gave \"%2\"").arg(call, again)));
}

// Rows with pointLocale false run under the locale the program already has, which must use the
// decimal comma; the test function checks this through sDecimal.
void TestNum2Text::numberTextReading_data()
{
    QTest::addColumn<bool>("pointLocale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");
    QTest::addColumn<QString>("words");

    const QString milDoscientos = QStringLiteral("mil doscientos treinta y cuatro con cincuenta y seis");
    QTest::newRow("comma: already normalised")
        << false << QStringLiteral("1234,56") << QStringLiteral("1234,56") << milDoscientos;
    QTest::newRow("comma: point beside a comma is a thousands mark")
        << false << QStringLiteral("1.234,56") << QStringLiteral("1234,56") << milDoscientos;
    QTest::newRow("comma: lone point becomes the comma")
        << false << QStringLiteral("1234.56") << QStringLiteral("1234,56") << milDoscientos;
    // Blanks are dropped and the separator is changed, but no zero is put in front; the reading
    // into words copes with ",5".
    QTest::newRow("comma: leading point")
        << false << QStringLiteral(" .5 ") << QStringLiteral(",5") << QStringLiteral("cero con cincuenta");
    QTest::newRow("comma: several points are removed")
        << false << QStringLiteral("1.234.567") << QStringLiteral("1234567")
        << QStringLiteral("un millón doscientos treinta y cuatro mil quinientos sesenta y siete");
    // Works in two steps: two commas cannot be decimal separators and are removed, then the point
    // left alone becomes the comma, giving 1234567,89.
    QTest::newRow("comma: several commas, then a lone point")
        << false << QStringLiteral("1,234,567.89") << QStringLiteral("1234567,89")
        << QStringLiteral("un millón doscientos treinta y cuatro mil quinientos sesenta y siete con ochenta "
                          "y nueve");
    QTest::newRow("comma: inner spaces removed")
        << false << QStringLiteral("- 12 ,5") << QStringLiteral("-12,5")
        << QStringLiteral("menos doce con cincuenta");

    // From here the roles are exchanged: the point is the decimal separator, and the comma follows
    // the rules the point had above.
    QTest::newRow("point: lone comma becomes the point")
        << true << QStringLiteral("1234,56") << QStringLiteral("1234.56") << milDoscientos;
    QTest::newRow("point: comma beside a point is a thousands mark")
        << true << QStringLiteral("1,234.56") << QStringLiteral("1234.56") << milDoscientos;
    QTest::newRow("point: leading comma")
        << true << QStringLiteral(",5") << QStringLiteral(".5") << QStringLiteral("cero con cincuenta");
}

void TestNum2Text::numberTextReading()
{
    QFETCH(bool, pointLocale);
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    QFETCH(QString, words);

    LocaleGuard guard;
    if (pointLocale) {
        // Starts from the Spanish locale and swaps just the two separators, so its other fields
        // stay as they are.
        NumberLocale l = NumberLocale::spanish();
        l.decimalSeparator = QStringLiteral(".");
        l.thousandsSeparator = QStringLiteral(",");
        NumberLocale::setCurrent(l);
    }

    // Created after the locale is set, so the result is the same whether the separators are read
    // at construction or at the call.
    cNum2Text n;
    QString sDecimal;
    QString sDecimalNo;
    // Returns the text with blanks and thousands marks removed, and fills the two out parameters:
    // the decimal separator in force, then the other one.
    const QString got = n.ConvDecimal(text, sDecimal, sDecimalNo);
    QVERIFY2(got == normalised, qPrintable(QStringLiteral("ConvDecimal(\"%1\") gave \"%2\"").arg(text, got)));
    QCOMPARE(sDecimal, pointLocale ? QStringLiteral(".") : QStringLiteral(","));
    QCOMPARE(sDecimalNo, pointLocale ? QStringLiteral(",") : QStringLiteral("."));

    // Passes the original text, not the normalised one, so Numero2Letra has to apply the same
    // reading by itself.
    const QString result = n.Numero2Letra(text, 0, 2, QString(), QString(), 1, 1);
    QVERIFY2(result == words,
             qPrintable(QStringLiteral("Numero2Letra(\"%1\") gave \"%2\"").arg(text, result)));
}

VENNICK_TEST_MAIN(TestNum2Text)
#include "tst_num2text.moc"
