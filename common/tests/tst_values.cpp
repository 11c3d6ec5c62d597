// The VB value layer: fixed-point currency, the two roundings, whole-number
// conversions, day serials, Format, Val/IsNumeric/CDbl/CStr, Empty and Null,
// text comparison, installed-file paths and twips.
#include "common/currency.h"
#include "common/dayserial.h"
#include "common/numberlocale.h"
#include "common/numberreader.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"
#include "common/textcompare.h"
#include "common/twips.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbformat.h"
#include "common/vbmath.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <limits>

using namespace common;

using Action = std::function<void()>;
// Qt Test keeps the cells of a data table by meta-type, so a column of Action needs this
// declaration. It has to come before the first addColumn<Action> or QFETCH of that type.
Q_DECLARE_METATYPE(Action)

namespace {

// The VB error number that the action raises, 0 when it raises none.
int errorNumberOf(const Action &action)
{
    try {
        action();
    } catch (const VbError &e) {
        // Only VbError is turned into a number. An exception of another type leaves this function
        // and is not mistaken for a VB error.
        return e.number();
    }
    // Zero is free to mean "no error", which lets one table hold both failing and succeeding
    // actions: CLng(2147483647) expects 0, one more expects Overflow.
    return 0;
}

// Creates an empty file, or empties an existing one; the QFile destructor closes it. The folder
// must already exist, since open does not create folders, and a failure comes back as false for
// the caller's QVERIFY.
bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

} // namespace

// Most tests here come in pairs: Qt Test calls the slot ending in _data to fill a table, then runs
// the slot of the same name once per row. A new case is therefore usually just a new row. The
// expected texts count on the Spanish number locale being current; separatorsComeFromLocaleSetting
// is the one test that swaps it, and it puts it back before it compares anything.
class TestValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedNumbers_data();
    void typedNumbers();
    void currencyFromDouble_data();
    void currencyFromDouble();
    void currencyArithmetic_data();
    void currencyArithmetic();

    void roundHalfEven_data();
    void roundHalfEven();
    void roundHalfAwayFromZeroDecimal_data();
    void roundHalfAwayFromZeroDecimal();
    void wholeNumberConversions_data();
    void wholeNumberConversions();

    void runTimeErrors_data();
    void runTimeErrors();
    void errorDescriptions_data();
    void errorDescriptions();

    void daySerialToDate_data();
    void daySerialToDate();
    void daySerialWithTime_data();
    void daySerialWithTime();
    void daySerialOutOfRange_data();
    void daySerialOutOfRange();

    void formatNumber_data();
    void formatNumber();
    void formatPercentAsTyped();
    void formatCurrencyIsExact();
    void formatVariant();
    void formatDate_data();
    void formatDate();
    void separatorsComeFromLocaleSetting();

    void val_data();
    void val();
    void isNumericAndCDbl_data();
    void isNumericAndCDbl();
    void cCurReadsTextExactly_data();
    void cCurReadsTextExactly();
    void cStr_data();
    void cStr();
    void str_data();
    void str();

    void emptyNullAndError();
    void sqlNullIsNull();

    void textCompare_data();
    void textCompare();

    void joinPath_data();
    void joinPath();
    void findInstalledFileIgnoresCase();
    void findProgramFilePrefersTheProgramsFolder();

    void twips();
};

// ---- Currency ------------------------------------------------------------------

void TestValues::currencyFromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("raw");

    // raw() counts ten-thousandths. 0.03125 is 1/32 and exact in binary, so this is a true tie:
    // 312.5 lies between 312 and 313 and goes to the even 312. The next row has 937.5, where the
    // even neighbour is 938.
    QTest::newRow("half at fifth decimal goes down to even") << 0.03125 << qint64(312);
    QTest::newRow("half at fifth decimal goes up to even") << 0.09375 << qint64(938);
    QTest::newRow("negative half goes to even") << -0.03125 << qint64(-312);
    // 12345.6 ten-thousandths is no tie, so it goes to the nearest unit whether that is even or
    // odd.
    QTest::newRow("above half rounds up") << 1.23456 << qint64(12346);
    QTest::newRow("whole amount") << 1234567.0 << qint64(12345670000);
    // 9.2e14 times 10000 is 9.2e18, just under the qint64 limit of about 9.223e18. The matching
    // failure at 9.3e14 is in runTimeErrors_data.
    QTest::newRow("near the top of the range") << 9.2e14 << qint64(9200000000000000000);
}

void TestValues::currencyFromDouble()
{
    QFETCH(double, value);
    QFETCH(qint64, raw);
    // Compares the scaled integers, so a difference of one ten-thousandth fails. The message
    // prints the input with 17 digits, enough to identify the double exactly.
    QVERIFY2(Currency(value).raw() == raw,
             qPrintable(QStringLiteral("Currency(%1).raw() = %2, expected %3")
                            .arg(value, 0, 'g', 17)
                            .arg(Currency(value).raw())
                            .arg(raw)));
}

void TestValues::currencyArithmetic_data()
{
    QTest::addColumn<Action>("check");

    // Worked in raw units, the first product is 15000 x 3 / 10000 = 4.5, which goes to the even 4.
    QTest::newRow("product of currencies rounds half to even") << Action([] {
        // 1.5 x 0.0003 = 0.00045: the half goes to the even 0.0004.
        QCOMPARE((Currency(1.5) * Currency(0.0003)).raw(), qint64(4));
        // 25000 x 3 / 10000 = 7.5, and here the even neighbour is the upper one, 8. Together the
        // two products rule out both plain truncation and always rounding up.
        QCOMPARE((Currency(2.5) * Currency(0.0003)).raw(), qint64(8)); // 0.00075 -> 0.0008
    });
    QTest::newRow("currency plus double is currency") << Action([] {
        const Currency sum = Currency(1.0) + 0.00005; // the double is rounded first (to 0)
        QCOMPARE(sum.raw(), qint64(10000));
        // 0.00025 is 2.5 units and becomes 2, while 0.00035 on the next line is 3.5 units and
        // becomes 4.
        QCOMPARE((Currency(1.0) + 0.00025).raw(), qint64(10002));
        QCOMPARE((Currency(1.0) + 0.00035).raw(), qint64(10004));
    });
    // The product is 0.000001, below the four decimals of Currency. A Currency result would come
    // out as 0, so the type of the result matters here and not just its value.
    QTest::newRow("currency times double is double") << Action([] {
        const double d = Currency(0.1) * 0.00001;
        QCOMPARE(d, 0.1 * 0.00001);
    });
    // Raw units times a whole number need no rescaling: 3 x 7 = 21. The second line puts the
    // number on the left, so both operand orders are covered.
    QTest::newRow("currency times whole number stays exact") << Action([] {
        QCOMPARE((Currency::fromRaw(3) * 7).raw(), qint64(21));
        QCOMPARE((12 * Currency(0.0001)).raw(), qint64(12));
    });
    QTest::newRow("division gives double") << Action([] {
        const double q = Currency(1.0) / Currency(3.0);
        QCOMPARE(q, 1.0 / 3.0);
    });
    // 0.0312 and 0.0313 are neighbours, raw 312 and 313, so the order must hold down to a single
    // unit. The other lines compare a Currency directly with a double.
    QTest::newRow("comparison with currency and double") << Action([] {
        QVERIFY(Currency(0.0312) < Currency(0.0313));
        QVERIFY(Currency(0.5) == 0.5);
        QVERIFY(Currency(-1.0) < 0.0);
    });
    QTest::newRow("text has locale decimals and no trailing zeros") << Action([] {
        QCOMPARE(Currency(12.5).toString(), QStringLiteral("12,5"));
        QCOMPARE(Currency(-0.0312).toString(), QStringLiteral("-0,0312"));
        QCOMPARE(Currency(7.0).toString(), QStringLiteral("7"));
        // The minimum is raw -9223372036854775808. Its magnitude does not fit in a qint64, so the
        // digits cannot be had by negating the raw value first.
        QCOMPARE(Currency::min().toString(), QStringLiteral("-922337203685477,5808"));
    });
    QTest::newRow("toDouble of four decimals is the nearest double") << Action([] {
        QCOMPARE(Currency(0.0312).toDouble(), 0.0312);
        QCOMPARE(Currency::fromRaw(12345).toDouble(), 1.2345);
    });
}

void TestValues::currencyArithmetic()
{
    QFETCH(Action, check);
    // A QCOMPARE that fails inside the lambda returns from the lambda only. The rest of that row's
    // check is skipped, but the failure is already recorded, so nothing has to be handed back
    // here.
    check();
}

// ---- rounding ------------------------------------------------------------------

void TestValues::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");

    // 2.5 and 3.5 are exact in binary and so are real ties; they go down to 2 and up to 4. The
    // negative rows mirror them, so the sign has no say in the direction.
    QTest::newRow("2.5 to even 2") << 2.5 << 0 << 2.0;
    QTest::newRow("3.5 to even 4") << 3.5 << 0 << 4.0;
    QTest::newRow("-2.5 to even -2") << -2.5 << 0 << -2.0;
    QTest::newRow("-3.5 to even -4") << -3.5 << 0 << -4.0;
    // 0.125 is exact in binary: 12.5 hundredths goes to the even 12. In the next row 37.5
    // hundredths goes to 38.
    QTest::newRow("0.125 to 0.12") << 0.125 << 2 << 0.12;
    QTest::newRow("0.375 to 0.38") << 0.375 << 2 << 0.38;
    // The double nearest to 1.005 is slightly smaller than 1.005, so this is no tie and it goes
    // down. roundHalfAwayFromZeroDecimal is given the same input and must return 1.01, which is
    // the difference between the two functions.
    QTest::newRow("1.005 is below the half in binary") << 1.005 << 2 << 1.0;
    QTest::newRow("above half") << 2.51 << 0 << 3.0;
    // A double of this size has no fraction left to round, so scaling it up and down again must
    // neither overflow nor disturb its last bits.
    QTest::newRow("huge value unchanged") << 1e300 << 2 << 1e300;
}

void TestValues::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    const double got = common::roundHalfEven(value, decimals);
    // Uses == because QCOMPARE allows doubles a small tolerance, which would hide a result that is
    // off in its last bits.
    QVERIFY2(got == expected,
             qPrintable(QStringLiteral("roundHalfEven(%1, %2) = %3, expected %4")
                            .arg(value, 0, 'g', 17)
                            .arg(decimals)
                            .arg(got, 0, 'g', 17)
                            .arg(expected, 0, 'g', 17)));
    // Round is the name VB code calls; it has to agree with roundHalfEven on every row of the
    // table.
    QCOMPARE(Round(value, decimals), got);
}

void TestValues::roundHalfAwayFromZeroDecimal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");

    // Rounding works on the digits 1.005 as written, not on the slightly smaller binary value. The
    // third decimal is then a true 5, and the result is 1.01.
    QTest::newRow("1.005 rounds on its decimal text") << 1.005 << 2 << 1.01;
    QTest::newRow("2.5 away from zero") << 2.5 << 0 << 3.0;
    // The tie moves away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where
    // roundHalfEven gives 2 and -2.
    QTest::newRow("-2.5 away from zero") << -2.5 << 0 << -3.0;
    QTest::newRow("0.285 on its decimal text") << 0.285 << 2 << 0.29;
    QTest::newRow("below half") << 1.0049 << 2 << 1.0;
    // Raising the last 9 runs through all the decimals into the whole part: 9.99 plus one
    // hundredth is 10.00.
    QTest::newRow("carry into the integer part") << 9.995 << 2 << 10.0;
    // The value is 0.4 of the sixth decimal, so it drops to nothing.
    QTest::newRow("tiny value") << 0.0000004 << 6 << 0.0;
}

void TestValues::roundHalfAwayFromZeroDecimal()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    const double got = common::roundHalfAwayFromZeroDecimal(value, decimals);
    QVERIFY2(got == expected,
             qPrintable(QStringLiteral("roundHalfAwayFromZeroDecimal(%1, %2) = %3, expected %4")
                            .arg(value, 0, 'g', 17)
                            .arg(decimals)
                            .arg(got, 0, 'g', 17)
                            .arg(expected, 0, 'g', 17)));
}

void TestValues::wholeNumberConversions_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("cint");
    QTest::addColumn<qint32>("clng");

    // CInt and CLng both round half to even before they convert, so 2.5 gives 2 and 3.5 gives 4.
    QTest::newRow("2.5 to 2") << 2.5 << 2 << 2;
    QTest::newRow("3.5 to 4") << 3.5 << 4 << 4;
    QTest::newRow("-2.5 to -2") << -2.5 << -2 << -2;
    // The value itself lies above 32767, yet it is accepted: the range is checked on the rounded
    // number, not on the input.
    QTest::newRow("top of Integer") << 32767.4 << 32767 << 32767;
    // The tie lies between -32768 and -32769. The even one is -32768, which is still in range, so
    // no error is raised.
    QTest::newRow("bottom of Integer by half to even") << -32768.5 << -32768 << -32768;
}

void TestValues::wholeNumberConversions()
{
    QFETCH(double, value);
    QFETCH(int, cint);
    QFETCH(qint32, clng);
    QVERIFY2(CInt(value) == cint, qPrintable(QStringLiteral("CInt(%1) = %2").arg(value).arg(CInt(value))));
    QVERIFY2(CLng(value) == clng, qPrintable(QStringLiteral("CLng(%1) = %2").arg(value).arg(CLng(value))));
}

// ---- run-time errors ---------------------------------------------------------------

void TestValues::runTimeErrors_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("number");

    // The column holds int, and Qt Test insists that the type streamed into a row is the type of
    // the column. The enumerator is therefore made an int once here, and the rows with other
    // errors cast theirs.
    const int overflow = VbError::Overflow;
    QTest::newRow("CInt(32768) overflows") << Action([] { CInt(32768); }) << overflow;
    // Below 32768 as typed, but the tie goes to the even 32768, one past the top. Compare 32767.4
    // in wholeNumberConversions_data, which is accepted.
    QTest::newRow("CInt(32767.5) rounds out of range") << Action([] { CInt(32767.5); }) << overflow;
    QTest::newRow("CInt(-32769) overflows") << Action([] { CInt(-32769); }) << overflow;
    QTest::newRow("CLng(2147483648) overflows") << Action([] { CLng(2147483648.0); }) << overflow;
    QTest::newRow("CLng(-2147483649) overflows") << Action([] { CLng(-2147483649.0); }) << overflow;
    QTest::newRow("CLng(2147483647) fits") << Action([] { CLng(2147483647.0); }) << 0;
    // 255.5 goes to the even 256, which no longer fits in a byte, while 254.5 further down goes to
    // 254 and is accepted.
    QTest::newRow("CByte(255.5) rounds out of range") << Action([] { CByte(255.5); }) << overflow;
    QTest::newRow("CByte(-0.6) overflows") << Action([] { CByte(-0.6); }) << overflow;
    // -0.5 is a tie between -1 and 0 and goes to the even 0, so a negative input is accepted here.
    // -0.6 in the row above is nearer to -1 and overflows.
    QTest::newRow("CByte(-0.5) rounds to 0") << Action([] { QCOMPARE(CByte(-0.5), quint8(0)); }) << 0;
    QTest::newRow("CByte(254.5) rounds to 254") << Action([] { QCOMPARE(CByte(254.5), quint8(254)); }) << 0;
    // Every ordered comparison with NaN is false, so a test of the form "below the minimum or
    // above the maximum" would let it through. It needs a check that fails for NaN too.
    QTest::newRow("CByte(NaN) overflows") << Action([] { CByte(std::nan("")); }) << overflow;
    QTest::newRow("Currency from 9.3e14 overflows") << Action([] { Currency(9.3e14); }) << overflow;
    QTest::newRow("Currency from -9.3e14 overflows") << Action([] { Currency(-9.3e14); }) << overflow;
    // One raw unit past the top is the smallest possible excess. Plain signed addition would be
    // undefined behaviour here, so the overflow has to be noticed before or during the sum.
    QTest::newRow("Currency sum beyond the top overflows")
        << Action([] { Currency::max() + Currency::fromRaw(1); }) << overflow;
    QTest::newRow("Currency product beyond the top overflows")
        << Action([] { Currency(9e14) * Currency(2.0); }) << overflow;
    // The minimum is one unit larger in magnitude than the maximum, so it has no positive
    // counterpart.
    QTest::newRow("negating the Currency minimum overflows") << Action([] { -Currency::min(); }) << overflow;
    QTest::newRow("currency divided by zero")
        << Action([] { Currency(1.0) / Currency(); }) << int(VbError::DivisionByZero);
    QTest::newRow("amount divided by zero")
        << Action([] { vbDivide(5.0, 0.0); }) << int(VbError::DivisionByZero);
    // With a zero divisor the dividend decides the error: 5 / 0 is DivisionByZero, but 0 / 0 is
    // Overflow. vbDivide must keep the two cases apart.
    QTest::newRow("zero divided by zero overflows") << Action([] { vbDivide(0.0, 0.0); }) << overflow;
    // In plain C++ this sum is infinity and the program runs on. vbAdd must raise the error
    // instead of returning it.
    QTest::newRow("sum beyond Double overflows") << Action([] { vbAdd(1.7e308, 1.7e308); }) << overflow;
    QTest::newRow("CSng beyond Single overflows") << Action([] { CSng(1e39); }) << overflow;
    QTest::newRow("Round with negative decimals")
        << Action([] { Round(1.0, -1); }) << int(VbError::InvalidProcedureCall);
    QTest::newRow("Val beyond Double overflows") << Action([] { Val(QStringLiteral("1e400")); }) << overflow;
    QTest::newRow("CDbl of text that is no number")
        << Action([] { CDbl(QStringLiteral("abc")); }) << int(VbError::TypeMismatch);
    // 94 is VB's number for an invalid use of Null. Null must not turn quietly into 0 or an empty
    // text, while Empty does convert, as emptyNullAndError and cStr_data show.
    QTest::newRow("CDbl of Null") << Action([] { CDbl(nullValue()); }) << 94;
    QTest::newRow("CStr of Null") << Action([] { CStr(nullValue()); }) << 94;
    // The text is a well-formed number, so the error is Overflow and not TypeMismatch; only the
    // size is wrong for a Currency.
    QTest::newRow("CCur of text beyond the range")
        << Action([] { CCur(QStringLiteral("1e16")); }) << overflow;
}

void TestValues::runTimeErrors()
{
    QFETCH(Action, action);
    QFETCH(int, number);
    QCOMPARE(errorNumberOf(action), number);
}

void TestValues::errorDescriptions_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    // The texts that reach the messages "Error en <procedure>: <description>".
    QTest::newRow("overflow") << Action([] { CInt(40000); }) << 6 << QStringLiteral("Desbordamiento");
    // Thrown directly through its factory function, so this row checks the number and the text
    // that the factory puts into the error.
    QTest::newRow("subscript out of range") << Action([] { throw VbError::subscriptOutOfRange(); }) << 9
                                            << QStringLiteral("Subíndice fuera del intervalo");
}

void TestValues::errorDescriptions()
{
    QFETCH(Action, action);
    QFETCH(int, number);
    QFETCH(QString, description);
    try {
        action();
        // Reached only when the action raises nothing. Without it such a row would pass with no
        // comparison made.
        QFAIL("no error raised");
    } catch (const VbError &e) {
        QCOMPARE(e.number(), number);
        QCOMPARE(e.description(), description);
    }
}

// ---- day serials ---------------------------------------------------------------

void TestValues::daySerialToDate_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<QDate>("date");

    // Serial 0 is 30 December 1899, so 1 January 1900 is 2. Code that counts from 1900 is off by
    // two days.
    QTest::newRow("day 0") << 0.0 << QDate(1899, 12, 30);
    QTest::newRow("day 1") << 1.0 << QDate(1899, 12, 31);
    QTest::newRow("1 January 1900") << 2.0 << QDate(1900, 1, 1);
    QTest::newRow("1 January 2000") << 36526.0 << QDate(2000, 1, 1);
    QTest::newRow("15 December 2026") << 46371.0 << QDate(2026, 12, 15);
    // The slot also tries each serial with 0.75 added away from zero. Here that is -1.75, still 29
    // December: the day comes from dropping the fraction, whereas a floor would give -2 and the
    // day before.
    QTest::newRow("before day 0") << -1.0 << QDate(1899, 12, 29);
    // This row and the next are the two ends of the valid range. The serials one step beyond them
    // are in daySerialOutOfRange_data.
    QTest::newRow("first day, 1 January 100") << -657434.0 << QDate(100, 1, 1);
    QTest::newRow("last day, 31 December 9999") << 2958465.0 << QDate(9999, 12, 31);
}

void TestValues::daySerialToDate()
{
    QFETCH(double, serial);
    QFETCH(QDate, date);
    QCOMPARE(dateFromSerial(serial), date);
    // The way back must give the same serial, so that dates can be stored as numbers and read
    // again without drifting.
    QCOMPARE(toDaySerial(date), serial);
    // The time of day does not change the day, before day 0 either.
    QCOMPARE(dateFromSerial(serial + (serial < 0 ? -0.75 : 0.75)), date);
}

void TestValues::daySerialWithTime_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<QDateTime>("dateTime");

    QTest::newRow("noon of day 0") << 0.5 << QDateTime(QDate(1899, 12, 30), QTime(12, 0));
    QTest::newRow("six in the morning") << 46371.25 << QDateTime(QDate(2026, 12, 15), QTime(6, 0));
    // The whole part carries the sign and the fraction counts forwards from midnight: -1.25 is day
    // -1 plus a quarter of a day, six in the morning. Read as an ordinary sum it would be 18:00 of
    // the day before. toDaySerial has to build the same form on the way back.
    QTest::newRow("time adds forwards before day 0") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
}

void TestValues::daySerialWithTime()
{
    QFETCH(double, serial);
    QFETCH(QDateTime, dateTime);
    QCOMPARE(dateTimeFromSerial(serial), dateTime);
    QCOMPARE(toDaySerial(dateTime), serial);
}

// Dates before 01/01/100 or after 31/12/9999 do not exist in VB: both ways
// they are an overflow, never a date of year 99 or 10000.
void TestValues::daySerialOutOfRange_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<QDate>("date");
    QTest::newRow("day before the first") << -657435.0 << QDate(99, 12, 31);
    QTest::newRow("day after the last") << 2958466.0 << QDate(10000, 1, 1);
    // The serial and the date need not name the same day, since they go into separate checks: one
    // column feeds the conversions from a serial, the other those to a serial.
    QTest::newRow("far below") << -2.9e6 << QDate(-6000, 1, 1);
}

void TestValues::daySerialOutOfRange()
{
    QFETCH(double, serial);
    QFETCH(QDate, date);
    // True only for error 6. A normal return and a VbError with another number both give false, so
    // the QVERIFY lines below fail in either case. The parameter is auto because each lambda
    // passed in has a type of its own.
    const auto desborda = [](auto f) {
        try {
            f();
        } catch (const VbError &e) {
            return e.number() == 6;
        }
        return false;
    };
    QVERIFY(desborda([&] { dateFromSerial(serial); }));
    QVERIFY(desborda([&] { dateTimeFromSerial(serial); }));
    QVERIFY(desborda([&] { toDaySerial(date); }));
    QVERIFY(desborda([&] { toDaySerial(QDateTime(date, QTime(12, 0))); }));
    // The last moment of the last day rounds to the next midnight: no date.
    QVERIFY(desborda([] { dateTimeFromSerial(2958465.9999999999); }));
    // The limit must not cut off the last day itself: any serial from 2958465 up to the next
    // midnight is still 31 December 9999.
    QCOMPARE(dateTimeFromSerial(2958465.5), QDateTime(QDate(9999, 12, 31), QTime(12, 0)));
}

// ---- Format --------------------------------------------------------------------

void TestValues::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // The section before the semicolon serves positive numbers and zero, the one behind it
    // negative numbers. The second brings its own "- ", so the magnitude is formatted without a
    // further sign: -1234.5 gives "- 1.234,50". In a pattern the comma always groups and the point
    // is always the decimal place; the output takes its marks from the locale.
    const QString money2 = QStringLiteral("###,###,##0.00;- ###,###,##0.00");
    QTest::newRow("two sections, positive") << 1234.5 << money2 << QStringLiteral("1.234,50");
    QTest::newRow("two sections, negative has its own minus")
        << -1234.5 << money2 << QStringLiteral("- 1.234,50");
    QTest::newRow("two sections, millions rounded")
        << 1234567.891 << money2 << QStringLiteral("1.234.567,89");
    QTest::newRow("two sections, zero") << 0.0 << money2 << QStringLiteral("0,00");
    QTest::newRow("one decimal") << 1234567.891 << QStringLiteral("###,###,##0.0;- ###,###,##0.0")
                                 << QStringLiteral("1.234.567,9");
    QTest::newRow("four decimals") << 1234567.891 << QStringLiteral("###,###,##0.0000;- ###,###,##0.0000")
                                   << QStringLiteral("1.234.567,8910");
    // A # prints nothing where the number has no digit, so 0.5 starts with the separator. With 0
    // in that place it would be "0,50".
    QTest::newRow("no leading zero with #") << 0.5 << QStringLiteral("#.00") << QStringLiteral(",50");
    QTest::newRow("size in KiB") << 30.5 << QStringLiteral("#.00") << QStringLiteral("30,50");
    // Format rounds on the decimal digits and away from zero, like roundHalfAwayFromZeroDecimal.
    // 1.005 and 2.675 are both stored slightly low, and rounding the binary value would give 1,00
    // and 2,67.
    QTest::newRow("1.005 to two decimals") << 1.005 << QStringLiteral("0.00") << QStringLiteral("1,01");
    QTest::newRow("2.675 to two decimals") << 2.675 << QStringLiteral("0.00") << QStringLiteral("2,68");
    // Round(2.5, 0) gives 2, but Format shows 3: the two follow different rules, and neither can
    // stand in for the other.
    QTest::newRow("2.5 as a whole number") << 2.5 << QStringLiteral("0") << QStringLiteral("3");
    QTest::newRow("optional decimals drop zeros")
        << 25.5 << QStringLiteral("##.##") << QStringLiteral("25,5");
    // The point in the pattern prints the separator by itself, even when the # places behind it
    // stay empty.
    QTest::newRow("separator stays without decimals")
        << 12.0 << QStringLiteral("##.##") << QStringLiteral("12,");
    QTest::newRow("#.# of 25.5") << 25.5 << QStringLiteral("#.#") << QStringLiteral("25,5");
    // The 0 behind the point always shows a digit, the # after it only one that is needed: 7 gives
    // "7,0" and 7.25 gives "7,25".
    QTest::newRow("#0.0# keeps one decimal") << 7.0 << QStringLiteral("#0.0#") << QStringLiteral("7,0");
    QTest::newRow("#0.0# shows a second decimal")
        << 7.25 << QStringLiteral("#0.0#") << QStringLiteral("7,25");
    QTest::newRow("four digits are grouped") << 1000.0 << QStringLiteral("#,##0") << QStringLiteral("1.000");
    QTest::newRow("whole money rounded")
        << 1234567.5 << QStringLiteral("###,###,###,##0") << QStringLiteral("1.234.568");
    QTest::newRow("long money pattern") << 123456789012.345 << QStringLiteral("###,###,###,###,##0.00")
                                        << QStringLiteral("123.456.789.012,35");
    // A comma between digit places only switches grouping on; its position does not set the group
    // size. The percent sign multiplies by 100 first, so 1234567 becomes 123456700 and is grouped
    // by threes.
    QTest::newRow("odd comma place still groups by three")
        << 1234567.0 << QStringLiteral("##,###0.00 %") << QStringLiteral("123.456.700,00 %");
    QTest::newRow("percent scales") << 0.1234 << QStringLiteral("0.00%") << QStringLiteral("12,34%");
    QTest::newRow("whole percent") << 0.5 << QStringLiteral("0%") << QStringLiteral("50%");
    QTest::newRow("zero padding") << 7.0 << QStringLiteral("000") << QStringLiteral("007");
    // The places set a minimum width, not a maximum. Whole digits are never cut off.
    QTest::newRow("more digits than places") << 12345.0 << QStringLiteral("00") << QStringLiteral("12345");
    // Zero has no digit that a # would show, so the result is an empty text and not "0".
    QTest::newRow("nothing for zero with #") << 0.0 << QStringLiteral("#") << QString();
    // A comma behind the last digit place divides by 1000 instead of grouping: 1234567 becomes
    // 1234.567 and rounds to 1.235. The comma further left still groups.
    QTest::newRow("comma after the digits divides by 1000")
        << 1234567.0 << QStringLiteral("#,##0,") << QStringLiteral("1.235");
    QTest::newRow("literal symbol behind")
        << 1234.5 << QStringLiteral("###,###,##0.00$") << QStringLiteral("1.234,50$");
    QTest::newRow("literal words behind")
        << 5.0 << QStringLiteral("###,###,###,##0 Años") << QStringLiteral("5 Años");
    QTest::newRow("quoted literal") << 5.0 << QStringLiteral("0\" pts\"") << QStringLiteral("5 pts");
    // The C++ literal holds the pattern \#0. The backslash makes the # plain text, and the 0 then
    // prints the digit.
    QTest::newRow("escaped placeholder") << 5.0 << QStringLiteral("\\#0") << QStringLiteral("#5");
    // The sections stand for positive, negative, zero and Null, in that order. A double can reach
    // only the first three; the fourth is tested in formatVariant.
    const QString euro4 = QStringLiteral("###,###,##0.00 €;-###,###,##0.00 €;0.00 €;0.00 €");
    QTest::newRow("four sections, positive") << 1234.5 << euro4 << QStringLiteral("1.234,50 €");
    QTest::newRow("four sections, negative") << -1234.5 << euro4 << QStringLiteral("-1.234,50 €");
    QTest::newRow("four sections, zero") << 0.0 << euro4 << QStringLiteral("0,00 €");
    QTest::newRow("zero section") << 0.0 << QStringLiteral("0;-0;nada") << QStringLiteral("nada");
    // An empty second section counts as not given, so the first section is used. That one has no
    // sign of its own, so the minus is put in front.
    QTest::newRow("empty negative section uses the first with minus")
        << -5.0 << QStringLiteral("0;;nada") << QStringLiteral("-5");
    QTest::newRow("named Standard") << 1234.5 << QStringLiteral("Standard") << QStringLiteral("1.234,50");
    // Fixed differs from Standard only in leaving out the grouping.
    QTest::newRow("named Fixed") << 1234.5 << QStringLiteral("Fixed") << QStringLiteral("1234,50");
    QTest::newRow("named Percent") << 0.125 << QStringLiteral("Percent") << QStringLiteral("12,50%");
    QTest::newRow("named Currency") << 1234.5 << QStringLiteral("Currency") << QStringLiteral("1.234,50 €");
    // Written in lower case on purpose: the named formats are recognised whatever their case.
    QTest::newRow("named Currency, negative")
        << -1234.5 << QStringLiteral("currency") << QStringLiteral("-1.234,50 €");
    QTest::newRow("named General Number")
        << 1234.5 << QStringLiteral("General Number") << QStringLiteral("1234,5");
    // Without a pattern the number is neither rounded nor grouped; it comes out as CStr would
    // write it.
    QTest::newRow("empty pattern is CStr") << 0.25 << QString() << QStringLiteral("0,25");

    // One section: the minus goes in front of everything.
    QTest::newRow("negative, one section")
        << -1234.5 << QStringLiteral("#,##0.00") << QStringLiteral("-1.234,50");
    QTest::newRow("negative, one section, no leading zero")
        << -0.5 << QStringLiteral("#.00") << QStringLiteral("-,50");
    QTest::newRow("negative, one section, symbol behind")
        << -7.0 << QStringLiteral("0 €") << QStringLiteral("-7 €");
    QTest::newRow("negative half away from zero") << -2.5 << QStringLiteral("0") << QStringLiteral("-3");
    // The minus comes from the value, not from the rounded digits, so it stays although only zeros
    // are shown.
    QTest::newRow("negative that rounds to zero keeps its minus")
        << -0.001 << QStringLiteral("0.00") << QStringLiteral("-0,00");
}

void TestValues::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    const QString got = Format(value, pattern);
    QVERIFY2(got == expected,
             qPrintable(QStringLiteral("Format(%1, \"%2\") = \"%3\", expected \"%4\"")
                            .arg(value, 0, 'g', 17)
                            .arg(pattern, got, expected)));
}

void TestValues::formatPercentAsTyped()
{
    // The same pattern and value under both settings: Literal prints the sign as plain text, for
    // amounts that are already percentages, and Scales multiplies by 100 first.
    QCOMPARE(Format(21.0, QStringLiteral("##0.00 %;;Null"), PercentSign::Literal), QStringLiteral("21,00 %"));
    QCOMPARE(Format(21.0, QStringLiteral("##0.00 %;;Null"), PercentSign::Scales),
             QStringLiteral("2100,00 %"));
}

void TestValues::formatCurrencyIsExact()
{
    // Beyond the 15 digits of a Double.
    QCOMPARE(Format(Currency::max(), QStringLiteral("#,##0.0000")),
             QStringLiteral("922.337.203.685.477,5807"));
    // Raw 12345 is exactly 1.2345, a tie at the third decimal, and it goes away from zero to
    // 1,235. The tie is judged on the integer, with no detour through a double.
    QCOMPARE(Format(Currency::fromRaw(12345), QStringLiteral("0.000")), QStringLiteral("1,235"));
    // The negative section supplies the parentheses, so no minus appears beside them.
    QCOMPARE(Format(Currency::fromRaw(-12345), QStringLiteral("0.00;(0.00)")), QStringLiteral("(1,23)"));
    // 0.125 is 12.5 percent, which goes away from zero to 13. Half to even would give 12.
    QCOMPARE(Format(Currency(0.125), QStringLiteral("0%")), QStringLiteral("13%"));
}

void TestValues::formatVariant()
{
    const QString pattern = QStringLiteral("0.00;-0.00;cero;Vacío");
    // Empty gives an empty text whatever the pattern. It is not treated as 0, which would print
    // "cero", nor as Null, which takes the fourth section.
    QCOMPARE(Format(QVariant(), pattern), QString());
    QCOMPARE(Format(nullValue(), pattern), QStringLiteral("Vacío"));
    // Null with no fourth section gives an empty text; it does not fall back on the number
    // section.
    QCOMPARE(Format(nullValue(), QStringLiteral("0.00")), QString());
    QCOMPARE(Format(QVariant(2.5), pattern), QStringLiteral("2,50"));
    QCOMPARE(Format(QVariant(0), pattern), QStringLiteral("cero"));
    // Text that reads as a number in the current locale is formatted as one: the point groups, the
    // comma is the decimal mark, and the value is 1234.5. Text that is no number comes back as it
    // was, as the next line shows.
    QCOMPARE(Format(QVariant(QStringLiteral("1.234,5")), pattern), QStringLiteral("1234,50"));
    QCOMPARE(Format(QVariant(QStringLiteral("sin valor")), pattern), QStringLiteral("sin valor"));
    // VB's True is -1, so a number pattern prints "-1". Without a pattern the Boolean is written
    // as a word.
    QCOMPARE(Format(QVariant(true), QStringLiteral("0")), QStringLiteral("-1"));
    QCOMPARE(Format(QVariant(false), QStringLiteral("0")), QStringLiteral("0"));
    QCOMPARE(Format(QVariant(true), QString()), QStringLiteral("Verdadero"));
    QCOMPARE(Format(QVariant(false), QString()), QStringLiteral("Falso"));
    QCOMPARE(Format(QVariant::fromValue(Currency(1.5)), QStringLiteral("0.00")), QStringLiteral("1,50"));
    QCOMPARE(Format(QVariant(QDate(2026, 12, 15)), QStringLiteral("yyyy")), QStringLiteral("2026"));
}

void TestValues::formatDate_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    const QDateTime t(QDate(2026, 12, 15), QTime(9, 5, 3));
    QTest::newRow("day/month/year") << t << QStringLiteral("dd/mm/yyyy") << QStringLiteral("15/12/2026");
    QTest::newRow("month/day/year") << t << QStringLiteral("mm/dd/yyyy") << QStringLiteral("12/15/2026");
    QTest::newRow("year/month/day") << t << QStringLiteral("yyyy/mm/dd") << QStringLiteral("2026/12/15");
    // The same letters mean the month elsewhere. Directly after the hours mm stands for the
    // minutes, so the formatter has to remember the placeholder before it.
    QTest::newRow("mm after hh is minutes") << t << QStringLiteral("hh:mm:ss") << QStringLiteral("09:05:03");
    QTest::newRow("year alone") << t << QStringLiteral("yyyy") << QStringLiteral("2026");
    // The quotes are needed because a bare d is the placeholder for the day.
    QTest::newRow("long date of the report")
        << t << QStringLiteral("dd \"de\" mmmm \"de\" yyyy") << QStringLiteral("15 de diciembre de 2026");
    QTest::newRow("short names") << t << QStringLiteral("ddd d mmm yy") << QStringLiteral("mar 15 dic 26");
    // Single letters give no leading zero, and n means minutes wherever it stands, so it needs no
    // hour before it.
    QTest::newRow("single digits") << QDateTime(QDate(2026, 3, 4), QTime(7, 8, 9))
                                   << QStringLiteral("d/m/yyyy h:n:s") << QStringLiteral("4/3/2026 7:8:9");
    // AM/PM in the pattern also changes what h prints: 15 becomes 3.
    QTest::newRow("twelve-hour clock") << QDateTime(QDate(2026, 3, 4), QTime(15, 30))
                                       << QStringLiteral("h:nn AM/PM") << QStringLiteral("3:30 PM");
    QTest::newRow("named Short Date") << t << QStringLiteral("Short Date") << QStringLiteral("15/12/2026");
    QTest::newRow("named Long Date") << t << QStringLiteral("Long Date")
                                     << QStringLiteral("martes, 15 de diciembre de 2026");
    QTest::newRow("General Date with time")
        << t << QStringLiteral("General Date") << QStringLiteral("15/12/2026 9:05:03");
    // A time of exactly midnight counts as no time, and only the date is written.
    QTest::newRow("General Date without time")
        << QDateTime(QDate(2026, 12, 15), QTime(0, 0)) << QStringLiteral("General Date")
        << QStringLiteral("15/12/2026");
}

void TestValues::formatDate()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(Format(value, pattern), expected);
}

void TestValues::separatorsComeFromLocaleSetting()
{
    NumberLocale english = NumberLocale::spanish();
    english.decimalSeparator = QStringLiteral(".");
    english.thousandsSeparator = QStringLiteral(",");
    // The locale is a setting of the whole process, so later tests would see this one too if it
    // were not put back.
    NumberLocale::setCurrent(english);
    const QString formatted = Format(1234.5, QStringLiteral("#,##0.00"));
    const bool numeric = IsNumeric(QStringLiteral("1,234.50"));
    const QString text = CStr(0.5);
    // The results are collected first and compared only after this line. A failing QCOMPARE
    // returns at once, and with the comparisons above it the English separators would stay for the
    // tests that follow.
    NumberLocale::setCurrent(NumberLocale::spanish());
    QCOMPARE(formatted, QStringLiteral("1,234.50"));
    QVERIFY(numeric);
    QCOMPARE(text, QStringLiteral("0.5"));
    QCOMPARE(Format(1234.5, QStringLiteral("#,##0.00")), QStringLiteral("1.234,50"));
}

// ---- conversions ---------------------------------------------------------------

void TestValues::val_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    // Val takes only the point as decimal mark, whatever the locale. The comma ends the number,
    // and the text after it is ignored without an error.
    QTest::newRow("comma stops the number") << QStringLiteral("  12,5abc") << 12.0;
    QTest::newRow("exponent") << QStringLiteral("3.7e2x") << 370.0;
    QTest::newRow("D exponent, negative") << QStringLiteral("-1.5D1") << -15.0;
    // Blanks and tabs are skipped even between digits, so the three digits join into one number.
    QTest::newRow("blanks inside digits") << QStringLiteral("1 2\t3") << 123.0;
    QTest::newRow("blank after the sign") << QStringLiteral("  -  4") << -4.0;
    QTest::newRow("leading point") << QStringLiteral(".5") << 0.5;
    QTest::newRow("second point stops") << QStringLiteral("12.3.4") << 12.3;
    // An e with no digits after it is not part of the number. CDbl is stricter: "1,2e" is refused
    // in isNumericAndCDbl_data.
    QTest::newRow("exponent without digits ignored") << QStringLiteral("1e") << 1.0;
    QTest::newRow("hexadecimal") << QStringLiteral("&HFF") << 255.0;
    // A hexadecimal number that fits in 16 bits is read as a signed Integer, so &HFFFF is -1.
    // &H10000 in the next row needs more bits and stays positive.
    QTest::newRow("hexadecimal Integer wraps") << QStringLiteral("&HFFFF") << -1.0;
    QTest::newRow("hexadecimal Long") << QStringLiteral("&H10000") << 65536.0;
    QTest::newRow("octal") << QStringLiteral("&O17") << 15.0;
    QTest::newRow("empty text") << QString() << 0.0;
    QTest::newRow("no digits") << QStringLiteral("abc") << 0.0;
}

void TestValues::val()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QVERIFY2(
        Val(text) == expected,
        qPrintable(QStringLiteral("Val(\"%1\") = %2, expected %3").arg(text).arg(Val(text)).arg(expected)));
}

void TestValues::isNumericAndCDbl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<double>("value");

    QTest::newRow("grouped with decimal comma") << QStringLiteral("1.234,50") << true << 1234.5;
    QTest::newRow("decimal comma") << QStringLiteral("12,5") << true << 12.5;
    // The point is a grouping mark here and is dropped wherever it stands, so "12.5" is 125.
    // readTypedNumber reads a lone point differently: there "4.75" is 4.75.
    QTest::newRow("a dot groups in Spanish") << QStringLiteral("12.5") << true << 125.0;
    QTest::newRow("surrounding blanks") << QStringLiteral(" 7 ") << true << 7.0;
    QTest::newRow("leading minus") << QStringLiteral("-3") << true << -3.0;
    QTest::newRow("trailing minus") << QStringLiteral("3-") << true << -3.0;
    QTest::newRow("parentheses") << QStringLiteral("(3)") << true << -3.0;
    QTest::newRow("currency symbol") << QStringLiteral("12 €") << true << 12.0;
    QTest::newRow("exponent") << QStringLiteral("1,5E+2") << true << 150.0;
    QTest::newRow("hexadecimal") << QStringLiteral("&HFF") << true << 255.0;
    QTest::newRow("two decimal commas") << QStringLiteral("1,2,3") << false << 0.0;
    // An empty text is not numeric, although an Empty value is; see emptyNullAndError.
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("word") << QStringLiteral("abc") << false << 0.0;
    QTest::newRow("exponent without digits") << QStringLiteral("1,2e") << false << 0.0;
    QTest::newRow("sign alone") << QStringLiteral("-") << false << 0.0;
    QTest::newRow("digits then letters") << QStringLiteral("12abc") << false << 0.0;
}

void TestValues::isNumericAndCDbl()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QFETCH(double, value);
    QVERIFY2(IsNumeric(text) == numeric, qPrintable(QStringLiteral("IsNumeric(\"%1\")").arg(text)));
    // The QVariant overload must give the same answer as the one for text.
    QCOMPARE(IsNumeric(QVariant(text)), numeric);
    // The value column counts only in numeric rows. In the others CDbl must raise TypeMismatch, so
    // that IsNumeric really foretells whether CDbl works.
    if (numeric)
        QCOMPARE(CDbl(text), value);
    else
        QCOMPARE(errorNumberOf([&] { CDbl(text); }), int(VbError::TypeMismatch));
}

void TestValues::cCurReadsTextExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("raw");

    // Half a unit goes to the even 0; the next row has 1.5 units and goes to 2. The tie is judged
    // on the typed digits, since 0.00005 and 0.00015 have no exact double.
    QTest::newRow("half at fifth decimal to even, down") << QStringLiteral("0,00005") << qint64(0);
    QTest::newRow("half at fifth decimal to even, up") << QStringLiteral("0,00015") << qint64(2);
    QTest::newRow("above half") << QStringLiteral("12,345651") << qint64(123457);
    // 12345678.5 units go to the even 12345678. The points are removed as grouping marks first.
    QTest::newRow("grouped amount") << QStringLiteral("1.234,56785") << qint64(12345678);
    QTest::newRow("negative") << QStringLiteral("-0,03125") << qint64(-312);
    QTest::newRow("exponent") << QStringLiteral("1,5E3") << qint64(15000000);
    // The amount has 19 digits, more than a double can hold. Read through a double it would not
    // come out as this exact maximum.
    QTest::newRow("top of the range")
        << QStringLiteral("922337203685477,5807") << std::numeric_limits<qint64>::max();
}

void TestValues::cCurReadsTextExactly()
{
    QFETCH(QString, text);
    QFETCH(qint64, raw);
    QCOMPARE(CCur(text).raw(), raw);
}

void TestValues::cStr_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("decimal comma") << QVariant(12.5) << QStringLiteral("12,5");
    QTest::newRow("no grouping") << QVariant(1234567.25) << QStringLiteral("1234567,25");
    // Fifteen digits are the most that are written out in full. One step further, 1E+15 switches
    // to an exponent.
    QTest::newRow("fifteen digits") << QVariant(123456789012345.0) << QStringLiteral("123456789012345");
    QTest::newRow("exponent from 1E+15") << QVariant(1e15) << QStringLiteral("1E+15");
    QTest::newRow("exponent with decimals") << QVariant(1.5e20) << QStringLiteral("1,5E+20");
    QTest::newRow("small fixed") << QVariant(0.0001) << QStringLiteral("0,0001");
    // 0.0001 in the row above is still written out; from here down the exponent is used, with at
    // least two digits.
    QTest::newRow("small exponent") << QVariant(0.00001) << QStringLiteral("1E-05");
    QTest::newRow("a third") << QVariant(1.0 / 3.0) << QStringLiteral("0,333333333333333");
    // The sum is stored as 0.30000000000000004. Cutting to fifteen significant digits hides the
    // difference from 0.3.
    QTest::newRow("binary noise hidden") << QVariant(0.1 + 0.2) << QStringLiteral("0,3");
    // The sign bit of a negative zero must not reach the text.
    QTest::newRow("negative zero") << QVariant(-0.0) << QStringLiteral("0");
    QTest::newRow("whole number") << QVariant(42) << QStringLiteral("42");
    QTest::newRow("True") << QVariant(true) << QStringLiteral("Verdadero");
    QTest::newRow("False") << QVariant(false) << QStringLiteral("Falso");
    QTest::newRow("Currency") << QVariant::fromValue(Currency(0.5)) << QStringLiteral("0,5");
    QTest::newRow("date") << QVariant(QDate(2026, 12, 15)) << QStringLiteral("15/12/2026");
    QTest::newRow("Empty") << QVariant() << QString();
    QTest::newRow("error value") << errorValue(2007) << QStringLiteral("Error 2007");
    QTest::newRow("text") << QVariant(QStringLiteral("abc")) << QStringLiteral("abc");
}

void TestValues::cStr()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(CStr(value), expected);
}

void TestValues::str_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // Str leaves a blank in the place of the sign when the number is not negative. Code that joins
    // the result into a longer text has to allow for it.
    QTest::newRow("Currency with decimals")
        << QVariant::fromValue(Currency(1234.5)) << QStringLiteral(" 1234.5");
    QTest::newRow("negative Currency") << QVariant::fromValue(Currency(-1234.5)) << QStringLiteral("-1234.5");
    // The zero before the point is dropped, unlike in CStr, which writes "0,5".
    QTest::newRow("Currency four decimals")
        << QVariant::fromValue(Currency(0.0125)) << QStringLiteral(" .0125");
    QTest::newRow("Currency no grouping")
        << QVariant::fromValue(Currency(1234567.0)) << QStringLiteral(" 1234567");
    QTest::newRow("Currency zero") << QVariant::fromValue(Currency()) << QStringLiteral(" 0");
    QTest::newRow("Currency negative fraction")
        << QVariant::fromValue(Currency(-0.5)) << QStringLiteral("-.5");
    QTest::newRow("double") << QVariant(12.25) << QStringLiteral(" 12.25");
    QTest::newRow("negative double") << QVariant(-12.0) << QStringLiteral("-12");
    QTest::newRow("double fraction") << QVariant(0.5) << QStringLiteral(" .5");
    QTest::newRow("double zero") << QVariant(0.0) << QStringLiteral(" 0");
    QTest::newRow("negative zero") << QVariant(-0.0) << QStringLiteral(" 0");
    QTest::newRow("fifteen digits") << QVariant(1.0 / 3.0) << QStringLiteral(" .333333333333333");
    QTest::newRow("exponent") << QVariant(1.5e20) << QStringLiteral(" 1.5E+20");
    QTest::newRow("small exponent") << QVariant(-0.00001) << QStringLiteral("-1E-05");
}

// Str ignores the locale setting: the point stays under Spanish separators.
void TestValues::str()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    // Checks the premise of the test: if the point were already the current separator, the rows
    // below would prove nothing.
    QCOMPARE(NumberLocale::current().decimalSeparator, QStringLiteral(","));
    // Str has separate overloads for Currency and double. The type stored in the cell picks the
    // overload, so that a Currency is not turned into a double on the way.
    if (value.metaType() == QMetaType::fromType<Currency>())
        QCOMPARE(Str(value.value<Currency>()), expected);
    else
        QCOMPARE(Str(value.toDouble()), expected);
}

// ---- Empty, Null, error values -----------------------------------------------------------

void TestValues::emptyNullAndError()
{
    // A default QVariant stands for Empty. Null and error values come from their own functions and
    // must stay distinguishable from it.
    const QVariant empty;
    const QVariant null = nullValue();
    const QVariant error = errorValue(5);
    const QVariant zero(0);
    // Holds a QString without characters. It must count as a value, because a cleared text is
    // something other than a missing one.
    const QVariant emptyText { QString() };

    // Each of the three kinds answers to exactly one of the predicates.
    QVERIFY(isEmptyValue(empty) && !isNullValue(empty) && !isErrorValue(empty));
    QVERIFY(!isEmptyValue(null) && isNullValue(null) && !isErrorValue(null));
    QVERIFY(!isEmptyValue(error) && !isNullValue(error) && isErrorValue(error));
    QVERIFY(!isMissingValue(zero));
    QVERIFY2(!isMissingValue(emptyText), "an empty text is a value, not Null");

    QCOMPARE(nz(empty, 7), QVariant(7));
    QCOMPARE(nz(null, 7), QVariant(7));
    QCOMPARE(nz(error, 7), QVariant(7));
    // nz replaces Empty, Null and error values, but nothing else: a real 0 is kept, and so is the
    // empty text on the next line.
    QCOMPARE(nz(zero, 7), QVariant(0));
    QCOMPARE(nz(emptyText, QStringLiteral(" ")), emptyText);

    // Empty counts as numeric and converts to 0; Null and error values do not count.
    QVERIFY(IsNumeric(empty));
    QVERIFY(!IsNumeric(null));
    QVERIFY(!IsNumeric(error));
    QCOMPARE(CDbl(empty), 0.0);
    QCOMPARE(CDbl(QVariant(true)), -1.0);
    // A date converts to its day serial, the same 46371 as in daySerialToDate_data.
    QCOMPARE(CDbl(QVariant(QDate(2026, 12, 15))), 46371.0);
}

void TestValues::sqlNullIsNull()
{
    // A connection name of its own keeps this database apart from the default connection and from
    // others in the process.
    const QString name = QStringLiteral("tst_values_sqlnull");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table t (a double precision, b varchar(10))")));
        QVERIFY(q.exec(QStringLiteral("insert into t (a, b) values (null, null)")));
        QVERIFY(q.exec(QStringLiteral("select a, b from t")));
        QVERIFY(q.next());
        // Here the null comes from the SQL driver and not from nullValue(), so isNullValue must
        // recognise that form as well.
        QVERIFY2(isNullValue(q.value(0)), "a NULL number column reads as Null");
        QVERIFY2(isNullValue(q.value(1)), "a NULL text column reads as Null");
        QCOMPARE(nz(q.value(0), 0), QVariant(0));
    }
    // Called only after the block has destroyed both the query and the QSqlDatabase, since Qt
    // warns when a connection is removed while still in use.
    QSqlDatabase::removeDatabase(name);
}

// ---- text comparison -------------------------------------------------------------

void TestValues::textCompare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");

    QTest::newRow("Ñ folds to ñ") << QStringLiteral("AÑO") << QStringLiteral("año") << 0;
    QTest::newRow("Á folds to á") << QStringLiteral("ÁRBOL") << QStringLiteral("árbol") << 0;
    QTest::newRow("ASCII case") << QStringLiteral("Empresa") << QStringLiteral("EMPRESA") << 0;
    // Case is folded but the accent stays: the letters match, and the accent then puts the
    // accented word second.
    QTest::newRow("accent is not ignored") << QStringLiteral("Árbol") << QStringLiteral("arbol") << 1;
    // ñ is a letter of its own between n and o. "ñu" comes after "nz" although u sorts before z,
    // so the first letter alone decides. The next row fixes the other side.
    QTest::newRow("ñ after n") << QStringLiteral("ñu") << QStringLiteral("nz") << 1;
    QTest::newRow("ñ before o") << QStringLiteral("ñu") << QStringLiteral("oa") << -1;
    // By character code á would come after every plain letter, and "árbol" after "bote". The
    // comparison uses the base letter first.
    QTest::newRow("accented letter sorts with its base")
        << QStringLiteral("árbol") << QStringLiteral("bote") << -1;
    QTest::newRow("shorter first") << QStringLiteral("año") << QStringLiteral("AÑOS") << -1;
}

void TestValues::textCompare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const int got = common::textCompare(a, b);
    // Only the sign of the result is part of the contract, so it is reduced to -1, 0 or 1 before
    // comparing.
    QVERIFY2((got > 0) - (got < 0) == order,
             qPrintable(QStringLiteral("textCompare(\"%1\", \"%2\") = %3").arg(a, b).arg(got)));
    // Swapping the arguments must turn the order round. A comparison that fails this would break
    // sorting.
    QCOMPARE(common::textCompare(b, a) > 0, order < 0);
    QCOMPARE(textEquals(a, b), order == 0);
}

// ---- paths ---------------------------------------------------------------------

void TestValues::joinPath_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QString>("expected");

    QTest::newRow("backslash fragment")
        << QStringLiteral("/opt/vennick") << QStringLiteral("\\datoslocales\\mask\\h\\h.xel")
        << QStringLiteral("/opt/vennick/datoslocales/mask/h/h.xel");
    // The slash at the end of the root and the separators around the fragment collapse, so the
    // result has no doubled and no trailing slash.
    QTest::newRow("root with trailing slash")
        << QStringLiteral("/opt/vennick/") << QStringLiteral("\\conexiones\\")
        << QStringLiteral("/opt/vennick/conexiones");
    QTest::newRow("fragment without leading separator")
        << QStringLiteral("/r") << QStringLiteral("a\\b.png") << QStringLiteral("/r/a/b.png");
    QTest::newRow("doubled separators")
        << QStringLiteral("/r") << QStringLiteral("\\\\a//b") << QStringLiteral("/r/a/b");
    // Parts named ".." are dropped and not resolved, so the result stays below the root:
    // /r/etc/passwd.
    QTest::newRow("dot-dot cannot climb out")
        << QStringLiteral("/r") << QStringLiteral("\\..\\..\\etc\\passwd") << QStringLiteral("/r/etc/passwd");
    QTest::newRow("empty fragment") << QStringLiteral("/r") << QString() << QStringLiteral("/r");
}

void TestValues::joinPath()
{
    QFETCH(QString, root);
    QFETCH(QString, fragment);
    QFETCH(QString, expected);
    QCOMPARE(common::joinPath(root, fragment), expected);
}

void TestValues::findInstalledFileIgnoresCase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("DatosLocales/Mask/gra")));
    QVERIFY(touch(root + QStringLiteral("/DatosLocales/Mask/gra/Fondo.PNG")));
    // Two folders whose names differ only in case, which needs a case-sensitive file system. They
    // serve the two lookups of AÑO and año below.
    QVERIFY(QDir(root).mkpath(QStringLiteral("exact/Año")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("exact/AÑO")));

    // Each part of the path is matched without regard to case, and the result carries the names as
    // they are on disk.
    QCOMPARE(findInstalledFile(root, QStringLiteral("\\datoslocales\\mask\\gra\\fondo.png")),
             root + QStringLiteral("/DatosLocales/Mask/gra/Fondo.PNG"));
    QCOMPARE(findInstalledFile(root, QStringLiteral("\\datoslocales\\mask\\")),
             root + QStringLiteral("/DatosLocales/Mask"));
    // The exact name wins over the one that matches only when case is ignored.
    QCOMPARE(findInstalledFile(root, QStringLiteral("\\exact\\AÑO")), root + QStringLiteral("/exact/AÑO"));
    // Neither folder matches exactly, and both match when case is ignored. The answer is fixed to
    // AÑO, which also comes first by character code.
    QCOMPARE(findInstalledFile(root, QStringLiteral("\\exact\\año")), root + QStringLiteral("/exact/AÑO"));
    // Nothing matches, so the joined path comes back with the fragment's own spelling, even for
    // the folders that do exist in another case. Callers get a path that may not exist, not an
    // empty text.
    QCOMPARE(findInstalledFile(root, QStringLiteral("\\datoslocales\\mask\\gra\\otro.png")),
             root + QStringLiteral("/datoslocales/mask/gra/otro.png"));
}

// A program's own copy below datoslocales/<program>/ comes first; the shared
// one serves the programs without a copy and fragments outside datoslocales.
void TestValues::findProgramFilePrefersTheProgramsFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("datoslocales/quintara/mask/mod")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("datoslocales/mask/mod")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("Preview")));
    QVERIFY(touch(root + QStringLiteral("/datoslocales/quintara/mask/mod/indat.xel")));
    QVERIFY(touch(root + QStringLiteral("/datoslocales/mask/mod/indat.xel")));
    QVERIFY(touch(root + QStringLiteral("/datoslocales/mask/mod/front.xel")));
    QVERIFY(touch(root + QStringLiteral("/Preview/pm1")));
    const QString indat = QStringLiteral("\\datoslocales\\mask\\mod\\indat.xel");

    QCOMPARE(findProgramFile(root, ProgramId::Quintara, indat),
             root + QStringLiteral("/datoslocales/quintara/mask/mod/indat.xel"));
    // Case is ignored for the program's own copy as well, so a fragment in other case must not
    // fall through to the shared file.
    QCOMPARE(
        findProgramFile(root, ProgramId::Quintara, QStringLiteral("\\DatosLocales\\Mask\\mod\\INDAT.xel")),
        root + QStringLiteral("/datoslocales/quintara/mask/mod/indat.xel"));
    // This program has no folder of its own in the tree above, so it gets the shared file.
    QCOMPARE(findProgramFile(root, ProgramId::Halvex, indat),
             root + QStringLiteral("/datoslocales/mask/mod/indat.xel"));
    // The choice is made file by file: this program does have a folder, but no front.xel in it,
    // and the shared one is used.
    QCOMPARE(
        findProgramFile(root, ProgramId::Quintara, QStringLiteral("\\datoslocales\\mask\\mod\\front.xel")),
        root + QStringLiteral("/datoslocales/mask/mod/front.xel"));
    QCOMPARE(findProgramFile(root, ProgramId::Quintara, QStringLiteral("\\preview\\pm1")),
             root + QStringLiteral("/Preview/pm1"));
    // Nothing installed: the plain path, as findInstalledFile gives it.
    QCOMPARE(
        findProgramFile(root, ProgramId::Quintara, QStringLiteral("\\datoslocales\\mask\\cc\\front.xel")),
        root + QStringLiteral("/datoslocales/mask/cc/front.xel"));
}

// ---- twips ---------------------------------------------------------------------

void TestValues::twips()
{
    // A twip is 1/1440 of an inch. At 96 pixels to the inch that makes 15 twips to a pixel: 1500 /
    // 15 = 100.
    QCOMPARE(twipsToPixels(1500.0), 100.0);
    QCOMPARE(pixelsToTwips(96.0), 1440.0);
    // The factor is the whole number 567 twips to a centimetre, 1134 / 567 = 2, and not the exact
    // 1440 / 2.54, which is about 566.93.
    QCOMPARE(twipsToCm(1134.0), 2.0);
    QCOMPARE(cmToTwips(2.0), 1134.0);
}

void TestValues::typedNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("expected");
    // The column is an int, so the status values are converted here for the rows to stream them.
    const int ok = common::TypedNumber::Ok;
    const int refused = common::TypedNumber::NotNumeric;
    const int empty = common::TypedNumber::Empty;

    // With three digits behind it, the point is a thousands mark. With one or two, as in 2.5 and
    // 4.75 below, a lone point is taken as the decimal mark.
    QTest::newRow("thousands mark") << QStringLiteral("12.000") << ok << 12000.0;
    QTest::newRow("thousands and decimals") << QStringLiteral("1.234,5") << ok << 1234.5;
    QTest::newRow("two thousands marks") << QStringLiteral("1.234.567,89") << ok << 1234567.89;
    QTest::newRow("decimal comma") << QStringLiteral("4,75") << ok << 4.75;
    QTest::newRow("lone point is decimal, not 475") << QStringLiteral("4.75") << ok << 4.75;
    QTest::newRow("lone point is decimal, not 25") << QStringLiteral("2.5") << ok << 2.5;
    QTest::newRow("no whole part") << QStringLiteral(",5") << ok << 0.5;
    QTest::newRow("negative in front") << QStringLiteral("-1.234,5") << ok << -1234.5;
    QTest::newRow("negative behind") << QStringLiteral("0,5-") << ok << -0.5;
    QTest::newRow("parentheses") << QStringLiteral("(12,5)") << ok << -12.5;
    // The percent sign is only removed; the number is not divided by 100.
    QTest::newRow("percent behind") << QStringLiteral("21 %") << ok << 21.0;
    QTest::newRow("euro behind") << QStringLiteral("1.234,50 €") << ok << 1234.5;
    QTest::newRow("blanks around") << QStringLiteral("  7  ") << ok << 7.0;
    QTest::newRow("letter inside") << QStringLiteral("2x5") << refused << 0.0;
    // Between two points there must be exactly three digits. A typing error is refused rather than
    // guessed at, where dropping the points would give 12345.
    QTest::newRow("bad grouping") << QStringLiteral("12.34.5") << refused << 0.0;
    QTest::newRow("point after comma") << QStringLiteral("1,234.5") << refused << 0.0;
    QTest::newRow("two commas") << QStringLiteral("1,2,3") << refused << 0.0;
    QTest::newRow("sign alone") << QStringLiteral("-") << refused << 0.0;
    // CDbl accepts exponents, but typed input does not.
    QTest::newRow("exponent") << QStringLiteral("1e5") << refused << 0.0;
    // Nothing typed, or only blanks, has a status of its own, so a caller can tell an empty field
    // from a wrong one.
    QTest::newRow("empty") << QString() << empty << 0.0;
    QTest::newRow("blank") << QStringLiteral("   ") << empty << 0.0;
}

void TestValues::typedNumbers()
{
    QFETCH(QString, typed);
    QFETCH(int, status);
    QFETCH(double, expected);

    const common::TypedNumber n = common::readTypedNumber(typed);
    QVERIFY2(int(n.status) == status,
             qPrintable(QStringLiteral("«%1»: status %2").arg(typed).arg(int(n.status))));
    // The value is compared only when the status is Ok. qFuzzyCompare is relative and of no use
    // against 0, so an Ok row that expects 0 would need another comparison.
    if (n.isOk())
        QVERIFY2(qFuzzyCompare(n.value, expected),
                 qPrintable(QStringLiteral("«%1» read as %2").arg(typed).arg(n.value, 0, 'g', 17)));
    // The message must quote what was typed, without the blanks around it.
    if (status == common::TypedNumber::NotNumeric)
        QVERIFY(common::typedNumberMessage(typed).contains(typed.trimmed()));
}

// The class with Q_OBJECT is defined in a .cpp, so the code that moc generates for it has to be
// included here as well, after the class definition.
VENNICK_TEST_MAIN(TestValues)

#include "tst_values.moc"
