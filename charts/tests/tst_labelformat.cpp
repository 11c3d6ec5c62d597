/*
 * Pins down the text that numbers take in chart labels, with a decimal comma and a point between
 * thousands unless told otherwise. Each check is a pair of slots: the one ending in _data fills a
 * table, and Qt Test runs its partner once per row, which reads the columns back by name and
 * compares one call's result with the expected text. The amount rows go through two routes, the
 * direct formatter and a template rendered by the label formatter, so both must agree on
 * separators, rounding and spacing.
 */
#include "charts/labelformat.h"
#include "common/tests/support/testenvironment.h"

#include <QtTest>

using Fields = QHash<QString, double>;

class TestLabelFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templates_data();
    void templates();
    void numbers_data();
    void numbers();
    void amounts_data();
    void amounts();
    void stepDecimals_data();
    void stepDecimals();
};

void TestLabelFormat::templates_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("text");

    const Fields none;
    // The part after the bar reads as decimals, then thousands separator, then decimal separator:
    // with "2.,", 7654321.987 rounds to 7654321.99 and becomes 7.654.321,99.
    QTest::newRow("grouped, two decimals") << "{value|2.,}" << 7654321.987 << none << "7.654.321,99";
    QTest::newRow("grouped negative") << "{value|2.,}" << -1234.5 << none << "-1.234,50";
    QTest::newRow("grouped, no decimals") << "{value|0.,}" << 1234567.4 << none << "1.234.567";
    // With no separators in the pattern the thousands stay ungrouped and the decimal mark is still
    // a comma.
    QTest::newRow("decimals without grouping") << "{value|1}" << 1234.56 << none << "1234,6";
    QTest::newRow("plain value") << "{value}" << 0.5 << none << "0,5";
    // A plain value reads: grouped, whole from a thousand on, else two
    // decimals at most and no trailing zero.
    QTest::newRow("plain value: no false precision") << "{value}" << 0.00001 << none << "0";
    QTest::newRow("plain value: four decimals cut") << "{value}€" << 94249.8433 << none << "94.250€";
    QTest::newRow("plain value: grouped") << "{value}" << 313530.48 << none << "313.530";
    QTest::newRow("plain value: two decimals below a thousand") << "{value}%" << 12.3456 << none << "12,35%";
    QTest::newRow("plain value: trailing zeros dropped") << "{value}" << 28.50 << none << "28,5";
    QTest::newRow("plain negative") << "{value}" << -1234567.0 << none << "-1.234.567";
    // Separators go into the rounded digits: 999.996 carries to 1000, which has a fourth digit and
    // so gains a point that 999 would not have.
    QTest::newRow("plain value rounds to a thousand") << "{value}" << 999.996 << none << "1.000";
    QTest::newRow("expression of the value") << "{={value}} %" << 12.5 << none << "12,5 %";
    QTest::newRow("literal text after") << "{value} Dias" << 30.0 << none << "30 Dias";
    QTest::newRow("literal text around") << "Total: {value|2.,} €" << 1500.0 << none << "Total: 1.500,00 €";
    // Format's rounding works on the decimal value: 1.005 is not 1.00499...
    QTest::newRow("half away from zero on the decimal value") << "{value|2}" << 1.005 << none << "1,01";
    // Rounding half to even would give -2 here.
    QTest::newRow("half away from zero, negative") << "{value|0}" << -2.5 << none << "-3";
    // The sign depends on the rounded digits, not on the input, so -0.001 must not read as -0,00.
    QTest::newRow("rounded to zero has no sign") << "{value|2}" << -0.001 << none << "0,00";
    QTest::newRow("other separators") << "{value|2 .}" << 1234567.891 << none << "1 234 567.89";
    // An expression other than the bare value is kept whole, inner braces included; replacing the
    // inner {value} alone would leave {=3*100}.
    QTest::newRow("other expressions stay") << "{={value}*100}" << 3.0 << none << "{={value}*100}";
    QTest::newRow("unknown fields stay") << "{label}: {value}" << 3.0 << none << "{label}: 3";
    QTest::newRow("an unclosed brace stays") << "{value" << 3.0 << none << "{value";
    // Both numbers come from the field map; the 0.0 is unused because the pattern has no {value}.
    QTest::newRow("trend title") << "Slope = {slope|4} sec/TPS; Intercept = {intercept|4} sec" << 0.0
                                 << Fields { { "slope", 1.6 }, { "intercept", 2.666667 } }
                                 << "Slope = 1,6000 sec/TPS; Intercept = 2,6667 sec";
    QTest::newRow("x of a point") << "x = {x}, y = {value|1}" << 7.25 << Fields { { "x", 3.0 } }
                                  << "x = 3, y = 7,3";
}

void TestLabelFormat::templates()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    // The alias keeps the comma of QHash<QString, double> out of the macro call, where it would
    // split the type into two arguments.
    QFETCH(Fields, fields);
    QFETCH(QString, text);
    QCOMPARE(charts::formatLabel(pattern, value, fields), text);
}

void TestLabelFormat::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("thousands");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("text");

    // -1 decimals asks for the plain reading of {value}. Empty separators then mean the usual
    // ones, so 1234.5 rounds to 1235 and is grouped as 1.235.
    QTest::newRow("as a chart reads") << 1234.5 << -1 << QString() << QString() << "1.235";
    QTest::newRow("as a chart reads, own separators") << 1234.25 << -1 << " " << "." << "1 234";
    QTest::newRow("as a chart reads, below a thousand") << 0.125 << -1 << QString() << QString() << "0,13";
    // Once decimals are given, an empty thousands separator means no grouping, unlike in the rows
    // with -1.
    QTest::newRow("locale decimal separator") << 1234.5 << 2 << QString() << QString() << "1234,50";
    QTest::newRow("group of exactly three") << 999.0 << 0 << "." << QString() << "999";
    QTest::newRow("group carried by rounding") << 999.996 << 2 << "."
                                               << ","
                                               << "1.000,00";
    QTest::newRow("below one") << 0.25 << 1 << "."
                               << ","
                               << "0,3";
    // NaN gives an empty text, so a missing value leaves no word such as "nan" in a label.
    QTest::newRow("no number") << qQNaN() << 2 << QString() << QString() << QString();
}

void TestLabelFormat::numbers()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, thousands);
    QFETCH(QString, decimal);
    QFETCH(QString, text);
    QCOMPARE(charts::formatNumber(value, decimals, thousands, decimal), text);
}

// One amount form for the charts and the texts: the separators, the
// decimals asked for and a non-breaking space before the unit.
void TestLabelFormat::amounts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");

    // An ordinary space in the result would look the same in a failure message but fail the
    // comparison.
    const QString nbsp(QChar(0x00A0));
    QTest::newRow("axis amount") << 1700000.0 << 0 << "€"
                                 << "1.700.000" + nbsp + "€";
    QTest::newRow("most probable amount") << 2488893.75 << 2 << "€"
                                          << "2.488.893,75" + nbsp + "€";
    QTest::newRow("percentage") << 19.3 << 2 << "%"
                                << "19,30" + nbsp + "%";
    QTest::newRow("negative amount") << -1234.5 << 2 << "€"
                                     << "-1.234,50" + nbsp + "€";
    // Without a unit the non-breaking space goes too, so nothing trails the digits.
    QTest::newRow("no unit, no space") << 2250000.0 << 2 << QString() << "2.250.000,00";
}

void TestLabelFormat::amounts()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    QCOMPARE(charts::formatAmount(value, decimals, unit), text);
    // The template gives the same text through the chart's labels.
    QCOMPARE(charts::formatLabel(charts::amountTemplate(decimals, unit), value), text);
}

void TestLabelFormat::stepDecimals_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");
    QTest::newRow("whole amounts") << 100000.0 << 0;
    QTest::newRow("whole units") << 2.0 << 0;
    QTest::newRow("halves") << 0.5 << 1;
    QTest::newRow("quarters") << 0.25 << 2;
    QTest::newRow("finer steps stop at two") << 0.001 << 2;
    // 0.1 * 3 is 0.30000000000000004 in binary, so the count needs a tolerance: an exact test
    // would find more decimals and stop at two instead of one.
    QTest::newRow("a step read back from a division") << 0.1 * 3 << 1;
}

void TestLabelFormat::stepDecimals()
{
    QFETCH(double, step);
    QFETCH(int, decimals);
    QCOMPARE(charts::stepDecimals(step), decimals);
}

VENNICK_TEST_MAIN(TestLabelFormat)
#include "tst_labelformat.moc"
