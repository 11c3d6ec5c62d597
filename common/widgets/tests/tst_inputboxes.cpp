// Number, date and text input boxes: display formats, typed text and Null.
#include "common/messagerecorder.h"
#include "common/numberlocale.h"
#include "common/tests/support/widgetsmain.h"
#include "common/variants.h"
#include "common/widgets/datebox.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/textbox.h"

#include <QtTest>

#include <limits>

using common::DateBox;
using common::NumberBox;

// Checks how number, date and text boxes turn values into text and typed text into values. The
// data tables run the static format and parse functions, and the number formats run through a real
// box as well. The other tests send keys to a box and then either call commitText() or move the
// focus, and compare text, value and refusal. Apart from the test that swaps the separators,
// expected texts use a decimal comma and grouping dots. That swap changes a setting shared through
// NumberLocale::current(), so the test has to restore it for those that follow.
class TestInputBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberDisplayFormats_data();
    void numberDisplayFormats();
    void numberTypedText_data();
    void numberTypedText();
    void numberBoxCommitsTypedTextOnly();
    void numberBoxSwitchesFormatsWithFocus();
    void numberBoxRefusesAndKeepsFocus();
    void rangeRefusalNamesTheField_data();
    void rangeRefusalNamesTheField();
    void keypadDecimalTypesComma();
    void fixedSeparatorsIgnoreTheLocale();
    void dateParse_data();
    void dateParse();
    void dateBoxShowsAndEmpties();
    void textBoxCutsToMaxLength();
};

// A pattern holds up to four sections split by semicolons: positive, negative, zero and Null. Each
// row gives a pattern, a value and the exact text expected from both the static function and the
// box.
void TestInputBoxes::numberDisplayFormats_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // The comma and dot inside a pattern are placeholders for grouping and decimals, not literal
    // output. With this pattern 1234567.891 is grouped by thousands and rounded to two decimals,
    // giving 1.234.567,89.
    const QString amount = QStringLiteral("###,###,##0.00;-###,###,##0.00;0.00");
    QTest::newRow("amount positive grouped")
        << amount << QVariant(1234567.891) << QStringLiteral("1.234.567,89");
    QTest::newRow("amount negative section") << amount << QVariant(-1234.5) << QStringLiteral("-1.234,50");
    QTest::newRow("amount zero section") << amount << QVariant(0.0) << QStringLiteral("0,00");
    // Without a fourth section Null gives an empty text; it does not fall back to the zero
    // section, which would give 0,00.
    QTest::newRow("amount Null is empty") << amount << common::nullValue() << QString();

    // The middle section is empty, so a negative number uses the first section with a minus sign
    // in front: -5 gives -5,00%. The percent sign is only a suffix here, so 21 stays 21,00% and is
    // not multiplied by 100.
    const QString percent = QStringLiteral("##0.00%;;0.00%");
    QTest::newRow("percent is literal, not scaled") << percent << QVariant(21.0) << QStringLiteral("21,00%");
    QTest::newRow("percent empty negative section") << percent << QVariant(-5.0) << QStringLiteral("-5,00%");
    QTest::newRow("percent zero section") << percent << QVariant(0.0) << QStringLiteral("0,00%");

    // The word Null as zero section means that zero shows nothing. The value is still 0.0, and
    // numberDisplayFormats() checks that the box does not report itself as Null for this row.
    const QString nullZero = QStringLiteral("##0.00 %;;Null");
    QTest::newRow("zero section Null shows empty") << nullZero << QVariant(0.0) << QString();
    QTest::newRow("spaced percent positive") << nullZero << QVariant(7.5) << QStringLiteral("7,50 %");

    QTest::newRow("euro suffix") << QStringLiteral("#,##0.00 €") << QVariant(1234.5)
                                 << QStringLiteral("1.234,50 €");

    // A negative section of its own brings its own sign, so -2 becomes (2,00) with no minus.
    // Quoted sections are literal text, and the fourth one replaces the empty text that Null gives
    // otherwise.
    const QString four = QStringLiteral("0.00;(0.00);\"cero\";\"vacío\"");
    QTest::newRow("four sections negative") << four << QVariant(-2.0) << QStringLiteral("(2,00)");
    QTest::newRow("four sections zero") << four << QVariant(0.0) << QStringLiteral("cero");
    QTest::newRow("four sections empty") << four << common::nullValue() << QStringLiteral("vacío");

    // An empty pattern applies no rounding or padding: 5.1 is written with just its decimals and
    // the decimal comma of the locale.
    QTest::newRow("no format writes CStr") << QString() << QVariant(5.1) << QStringLiteral("5,1");
}

// Each row is checked twice, first through the static formatter and then through a box that has
// the same pattern, so the two paths cannot drift apart.
void TestInputBoxes::numberDisplayFormats()
{
    QFETCH(QString, pattern);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);

    const QString direct = NumberBox::formatValue(value, pattern);
    QVERIFY2(direct == expected,
             qPrintable(QStringLiteral("%1 in \"%2\": \"%3\"").arg(value.toString(), pattern, direct)));

    NumberBox box;
    box.setDisplayFormat(pattern);
    box.setValue(value);
    QCOMPARE(box.text(), expected);
    // Null is judged by the value and not by the text: a zero that displays as an empty string
    // must still give false here.
    QCOMPARE(box.isNull(), common::isNullValue(value));
}

// The ok column tells whether the text is accepted. In refused rows the expected value is a
// filler, because numberTypedText() returns before it reads it.
void TestInputBoxes::numberTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("Spanish grouping and decimals") << QStringLiteral("1.234,5") << true << QVariant(1234.5);
    QTest::newRow("negative") << QStringLiteral("-0,25") << true << QVariant(-0.25);
    // A unit typed behind the number is accepted and dropped, so text copied from a formatted box
    // can be read back. The percent sign does not divide: 21 % is 21.
    QTest::newRow("percent behind") << QStringLiteral("21 %") << true << QVariant(21.0);
    QTest::newRow("euro behind") << QStringLiteral("1.234,50 €") << true << QVariant(1234.5);
    // Blank text is a valid entry that means Null, so ok is true. That sets it apart from the
    // refused rows below.
    QTest::newRow("blank is Null") << QStringLiteral("  ") << true << common::nullValue();
    QTest::newRow("letters refused") << QStringLiteral("abc") << false << QVariant();
    // The whole text must be a number; a good start such as 12,5 is not enough.
    QTest::newRow("trailing letters refused") << QStringLiteral("12,5abc") << false << QVariant();
}

void TestInputBoxes::numberTypedText()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QVariant, expected);

    bool parsedOk = false;
    const QVariant parsed = NumberBox::parseText(typed, &parsedOk);
    QVERIFY2(parsedOk == ok, qPrintable(typed));
    if (!ok)
        return;
    // Null is compared by itself, because the numeric comparison below would need a number on both
    // sides.
    if (common::isNullValue(expected)) {
        QVERIFY2(common::isNullValue(parsed), qPrintable(typed));
        return;
    }
    // qFuzzyCompare works with a relative tolerance and is of no use against zero. The numbers
    // expected in this table are all nonzero; a row expecting 0 would need another comparison.
    QVERIFY2(qFuzzyCompare(parsed.toDouble(), expected.toDouble()),
             qPrintable(QStringLiteral("%1 read as %2").arg(typed).arg(parsed.toDouble())));
}

// Follows one box through an untouched commit, a refusal, a good number and an emptied text. The
// steps build on each other: each one starts with the value and text the previous step left.
void TestInputBoxes::numberBoxCommitsTypedTextOnly()
{
    NumberBox box;
    box.setDisplayFormat(QStringLiteral("##0.00"));
    box.setRange(0, 100);
    box.setValue(1.2345);
    QCOMPARE(box.text(), QStringLiteral("1,23"));
    // The shown text is rounded; untouched, it does not replace the value.
    QVERIFY(box.commitText());
    QCOMPARE(box.value().toDouble(), 1.2345);

    // The spy starts after the first setValue(), so it counts only what the commits below change.
    QSignalSpy changed(&box, &NumberBox::valueChanged);
    box.selectAll();
    // The keys replace the selected text. Read with Spanish separators, 1.234,5 is 1234.5, above
    // the maximum of 100.
    QTest::keyClicks(&box, QStringLiteral("1.234,5"));
    QVERIFY2(!box.commitText(), "1234,5 is outside 0 to 100");
    // A refused commit keeps the old value but leaves the typed text in the box, so value and text
    // differ until the next good commit.
    QCOMPARE(box.value().toDouble(), 1.2345);
    QCOMPARE(box.text(), QStringLiteral("1.234,5"));

    // The refused text is still in the box; without selecting it the new keys would be added to
    // it.
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("42,5"));
    QVERIFY(box.commitText());
    QCOMPARE(box.value().toDouble(), 42.5);
    QCOMPARE(box.text(), QStringLiteral("42,50"));

    box.selectAll();
    // Emptying the text and committing gives Null, not zero, and the 0 to 100 range does not
    // refuse it.
    QTest::keyClick(&box, Qt::Key_Delete);
    QVERIFY(box.commitText());
    QVERIFY(box.isNull());
    QVERIFY(common::isNullValue(box.value()));
    // Two changes: 42.5 and then Null. The refused 1234.5 must not emit the signal.
    QCOMPARE(changed.count(), 2);
}

// Leaving the box with Tab commits its text. A refusal must give one message, bring the focus back
// and select the bad text; the recorder lets the test read the message.
void TestInputBoxes::numberBoxRefusesAndKeepsFocus()
{
    common::ScopedMessageRecorder recorder;

    QWidget window;
    auto *box = new NumberBox(&window);
    box->setDisplayFormat(QStringLiteral("##0.00 %;;Null"));
    box->setRange(-100, 100);
    auto *next = new QLineEdit(&window);
    next->move(0, 40);
    window.show();
    // Focus changes are only delivered as expected in an active window, so the test waits for it
    // before it presses Tab.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // One refused entry: the text typed, a part of the message that must appear, and the value the
    // box must still hold afterwards.
    struct Case { const char *typed; const char *said; double kept; };
    const Case cases[] = {
        {"2x5", "«2x5» no es un número", 12.0},
        {"250", "entre -100 y 100", 12.0},
    };
    // Set once, before the loop. The second case finds 12 again only if the first refusal left it
    // alone.
    box->setValue(12.0);
    for (const Case &c : cases) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        QTest::keyClick(box, Qt::Key_Tab);
        // Message and returned focus are polled with QTRY, since they may come only after further
        // events have been processed.
        QTRY_VERIFY2(recorder.count() == 1, c.typed);
        QVERIFY2(recorder.last().text.contains(QString::fromUtf8(c.said)), qPrintable(recorder.last().text));
        QTRY_VERIFY2(box->hasFocus(), c.typed);
        // The text it refused stays, selected, for the user to mend.
        QCOMPARE(box->text(), QString::fromUtf8(c.typed));
        QCOMPARE(box->selectedText(), box->text());
        QCOMPARE(box->value().toDouble(), c.kept);
        // Each case expects exactly one message, and the last step expects none, so the count must
        // go back to zero.
        recorder.clear();
    }
    // A good text leaves without a word.
    box->selectAll();
    // 2,5 lies within -100 to 100, so Tab reaches the next box and the text is rewritten with the
    // display format as 2,50 %.
    QTest::keyClicks(box, QStringLiteral("2,5"));
    QTest::keyClick(box, Qt::Key_Tab);
    QTRY_VERIFY(next->hasFocus());
    QCOMPARE(box->value().toDouble(), 2.5);
    QCOMPARE(box->text(), QStringLiteral("2,50 %"));
    QCOMPARE(recorder.count(), 0);
}

void TestInputBoxes::rangeRefusalNamesTheField_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The largest double stands for no limit: as a maximum it leaves the range open above, and
    // negated as a minimum it leaves it open below. The message then names only the limit that
    // exists.
    const double none = std::numeric_limits<double>::max();
    const QString money = QStringLiteral("###,###,##0.00 €;-###,###,##0.00 €");
    // Whole limits are written without decimals, so 100 appears as 100 % although the pattern has
    // two decimals.
    QTest::newRow("percent behind") << QStringLiteral("##0.00 %;;Null") << 0.0 << 100.0
                                    << QStringLiteral("El margen de contribución") << QStringLiteral("250")
                                    << QStringLiteral("El margen de contribución debe estar entre 0 % y 100 %.");
    // The pattern has the percent sign in front, but the message still writes it behind each
    // limit.
    QTest::newRow("percent in front")
        << QStringLiteral("% ###,##0.00") << 0.0 << 100.0 << QStringLiteral("El IVA") << QStringLiteral("-4")
        << QStringLiteral("El IVA debe estar entre 0 % y 100 %.");
    QTest::newRow("money, thousands grouped")
        << money << 0.0 << 9999999999.0 << QStringLiteral("El sueldo líquido mensual") << QStringLiteral("-5")
        << QStringLiteral("El sueldo líquido mensual debe estar entre 0 € y 9.999.999.999 €.");
    QTest::newRow("no maximum") << money << 0.0 << none << QStringLiteral("El importe") << QStringLiteral("-1")
                                << QStringLiteral("El importe debe ser igual o mayor que 0 €.");
    // A limit with a fraction takes the decimals of the pattern: 2.5 is written as 2,50.
    QTest::newRow("no minimum") << QStringLiteral("0.00") << -none << 2.5 << QStringLiteral("El tipo")
                                << QStringLiteral("3") << QStringLiteral("El tipo debe ser igual o menor que 2,50.");
    // With no field name the message falls back to a general subject and leaves out the unit, even
    // though the pattern has one.
    QTest::newRow("no field: the plain message")
        << QStringLiteral("##0.00 %;;Null") << 0.0 << 100.0 << QString() << QStringLiteral("250")
        << QStringLiteral("El valor debe estar entre 0 y 100.");
}

// The refusal names the field and its range in the box's unit; the value
// stays.
void TestInputBoxes::rangeRefusalNamesTheField()
{
    QFETCH(QString, pattern);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    NumberBox box;
    // Makes the grouping and decimals in the message independent of the separators in force.
    box.setFixedSeparators(true);
    box.setDisplayFormat(pattern);
    box.setRange(minimum, maximum);
    box.setProperty("fieldName", field);
    // 1 lies inside the range of each row, so the box starts with a valid value that the refusal
    // must keep.
    box.setValue(1.0);
    box.selectAll();
    QTest::keyClicks(&box, typed);
    QVERIFY(!box.commitText());
    // commitText() only returns false; the reason is fetched from rejection() afterwards.
    QCOMPARE(box.rejection(), message);
    QCOMPARE(box.value().toDouble(), 1.0);
}

// The decimal key of the keypad types the decimal separator of the locale, while the period of the
// main keyboard stays a period.
void TestInputBoxes::keypadDecimalTypesComma()
{
    NumberBox box;
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("12"));
    QTest::keyClick(&box, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(&box, QStringLiteral("5"));
    QCOMPARE(box.text(), QStringLiteral("12,5"));

    QLineEdit cell;
    // The same behaviour can be added to a plain QLineEdit, such as a cell editor. It tells the
    // two keys apart by the keypad modifier, so 3, keypad period and ordinary period give 3,. as
    // text.
    common::useDecimalKeyOfLocale(&cell);
    QTest::keyClicks(&cell, QStringLiteral("3"));
    QTest::keyClick(&cell, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(&cell, Qt::Key_Period);
    QCOMPARE(cell.text(), QStringLiteral("3,."));
}

void TestInputBoxes::fixedSeparatorsIgnoreTheLocale()
{
    // A locale setting with "." decimals and "," thousands.
    const common::NumberLocale saved = common::NumberLocale::current();
    common::NumberLocale english = saved;
    english.decimalSeparator = QStringLiteral(".");
    english.thousandsSeparator = QStringLiteral(",");
    common::NumberLocale::setCurrent(english);
    // A failed QCOMPARE returns from the function at once. The guard restores the saved separators
    // on that way out too, so a failure here does not spread to later tests.
    const auto restore = qScopeGuard([&] { common::NumberLocale::setCurrent(saved); });

    const QString money = QStringLiteral("###,###,##0.00 €;-###,###,##0.00 €;0.00 €;0.00 €");
    NumberBox fixed;
    fixed.setFixedSeparators(true);
    fixed.setDisplayFormat(money);
    fixed.setValue(1234.5);
    QCOMPARE(fixed.text(), QStringLiteral("1.234,50 €"));
    fixed.selectAll();
    // With the English separators in force, the fixed box still reads the dot as grouping and the
    // comma as decimal, giving 1234.5.
    QTest::keyClicks(&fixed, QStringLiteral("1.234,5"));
    QVERIFY(fixed.commitText());
    QCOMPARE(fixed.value().toDouble(), 1234.5);
    QCOMPARE(fixed.text(), QStringLiteral("1.234,50 €"));

    // The setting itself is back, and a box without the option follows it.
    QCOMPARE(common::NumberLocale::current().decimalSeparator, QStringLiteral("."));
    NumberBox ordinary;
    ordinary.setDisplayFormat(money);
    ordinary.setValue(1234.5);
    QCOMPARE(ordinary.text(), QStringLiteral("1,234.50 €"));
    bool ok = false;
    QCOMPARE(NumberBox::parseText(QStringLiteral("1,234.5"), &ok).toDouble(), 1234.5);
    // The third argument asks for the fixed separators. Without it, the call above reads the
    // English form 1,234.5 as the same number.
    QCOMPARE(NumberBox::parseText(QStringLiteral("1.234,5"), &ok, true).toDouble(), 1234.5);
    QCOMPARE(NumberBox::formatValue(-3.0, money, true), QStringLiteral("-3,00 €"));
}

// A box shows its display format while the focus is elsewhere and a plainer text for editing while
// it has the focus. Losing the focus commits.
void TestInputBoxes::numberBoxSwitchesFormatsWithFocus()
{
    QWidget window;
    auto *box = new NumberBox(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    box->setDisplayFormat(QStringLiteral("##0.00 %;;Null"));
    box->setValue(21.0);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QCOMPARE(box->text(), QStringLiteral("21,00 %"));

    box->setFocus();
    QVERIFY(box->hasFocus());
    // With no edit format set, the focused text is the bare number, without padding or unit.
    QCOMPARE(box->text(), QStringLiteral("21"));
    // Nothing is selected by the test, so the result 7.5 also shows that gaining the focus selects
    // the old text. Otherwise the keys would be added to 21.
    QTest::keyClicks(box, QStringLiteral("7,5"));
    other->setFocus();
    QCOMPARE(box->value().toDouble(), 7.5);
    QCOMPARE(box->text(), QStringLiteral("7,50 %"));

    // An edit format replaces the bare number: 7.5 is now edited as 7,500.
    box->setEditFormat(QStringLiteral("0.000"));
    box->setFocus();
    QCOMPARE(box->text(), QStringLiteral("7,500"));
    QTest::keyClicks(box, QStringLiteral("0"));
    other->setFocus();
    QCOMPARE(box->text(), QString()); // zero shows as the Null section
    QCOMPARE(box->value().toDouble(), 0.0);
}

// The edit format decides which texts count as a date. An accepted row with an invalid QDate as
// expected value stands for Null.
void TestInputBoxes::dateParse_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("editFormat");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDate>("expected");

    const QString dmy = QStringLiteral("dd/mm/yyyy");
    QTest::newRow("day month year") << QStringLiteral("05/01/2009") << dmy << true << QDate(2009, 1, 5);
    // Slash, dash and dot all separate the parts, and leading zeros are optional. A two-digit year
    // below 30 falls in 20xx, so 09 is 2009, while 75 in the next row is 1975.
    QTest::newRow("short parts and dashes") << QStringLiteral("5-1-09") << dmy << true << QDate(2009, 1, 5);
    QTest::newRow("two-digit year from 30 is 19xx")
        << QStringLiteral("1.2.75") << dmy << true << QDate(1975, 2, 1);
    QTest::newRow("no 31 February") << QStringLiteral("31/02/2009") << dmy << false << QDate();
    QTest::newRow("text refused") << QStringLiteral("mañana") << dmy << false << QDate();
    QTest::newRow("blank is Null") << QStringLiteral(" ") << dmy << true << QDate();
    // With a year-only format the text is just a year, stored as 1 January of that year; a
    // complete date is refused.
    QTest::newRow("year box") << QStringLiteral("2010") << QStringLiteral("yyyy") << true
                              << QDate(2010, 1, 1);
    QTest::newRow("year box refuses a full date")
        << QStringLiteral("05/01/2009") << QStringLiteral("yyyy") << false << QDate();
}

void TestInputBoxes::dateParse()
{
    QFETCH(QString, typed);
    QFETCH(QString, editFormat);
    QFETCH(bool, ok);
    QFETCH(QDate, expected);

    bool parsedOk = false;
    const QVariant parsed = DateBox::parseText(typed, editFormat, &parsedOk);
    QVERIFY2(parsedOk == ok, qPrintable(typed));
    if (!ok)
        return;
    if (!expected.isValid())
        QVERIFY2(common::isNullValue(parsed), qPrintable(typed));
    else
        QCOMPARE(parsed.toDate(), expected);
}

void TestInputBoxes::dateBoxShowsAndEmpties()
{
    DateBox box;
    QVERIFY(box.isNull());
    QVERIFY(common::isNullValue(box.value()));
    // The box accepts a date with a time, and only the date part shows in text() and date().
    box.setValue(QVariant(QDateTime(QDate(2009, 1, 5), QTime(13, 0))));
    QCOMPARE(box.text(), QStringLiteral("05/01/2009"));
    QCOMPARE(box.date(), QDate(2009, 1, 5));

    box.selectAll();
    // The date does not exist, so the commit fails and the earlier date stays.
    QTest::keyClicks(&box, QStringLiteral("31/02/2009"));
    QVERIFY(!box.commitText());
    QCOMPARE(box.date(), QDate(2009, 1, 5));

    box.selectAll();
    // 2008 is a leap year, so this date is good. The commit also rewrites the text in full, with
    // the month padded to 02.
    QTest::keyClicks(&box, QStringLiteral("29/2/2008"));
    QVERIFY(box.commitText());
    QCOMPARE(box.date(), QDate(2008, 2, 29));
    QCOMPARE(box.text(), QStringLiteral("29/02/2008"));

    box.setValue(common::nullValue());
    QVERIFY(box.isNull());
    QCOMPARE(box.text(), QString());

    box.setDisplayFormat(QStringLiteral("yyyy"));
    box.setDate(QDate(2011, 6, 30));
    QCOMPARE(box.text(), QStringLiteral("2011"));
}

// The maximum length applies both to values set by code and to typed text.
void TestInputBoxes::textBoxCutsToMaxLength()
{
    common::TextBox box;
    box.setMaxLength(5);
    // The value is cut to its first five characters without any error, so code that sets a longer
    // text loses the rest.
    box.setValue(QStringLiteral("Ferreterías"));
    QCOMPARE(box.text(), QStringLiteral("Ferre"));
    QTest::keyClicks(&box, QStringLiteral("xyz"));
    QCOMPARE(box.text(), QStringLiteral("Ferre"));
    // Zero means no limit here, not a box that accepts nothing: the full eleven characters fit
    // again.
    box.setMaxLength(0);
    box.setValue(QStringLiteral("Ferreterías"));
    QCOMPARE(box.text(), QStringLiteral("Ferreterías"));
}

VENNICK_TEST_WIDGETS_MAIN(TestInputBoxes)
#include "tst_inputboxes.moc"
