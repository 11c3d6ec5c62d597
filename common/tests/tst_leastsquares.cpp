/*
 * Checks the straight-line fit of common::leastSquares and the confidence and prediction
 * half-widths worked out from it. The statistics and band tests share one six-point sample, small
 * enough to redo by hand. The remaining tests feed inputs where a divisor becomes zero or no line
 * exists, and fix which of them give an empty optional and which give plain zeros. The test slots
 * share no mutable state, so their order does not matter.
 */
#include "common/leastsquares.h"
#include "common/tests/support/testenvironment.h"

#include <QtTest>

#include <cmath>

using common::LeastSquares;

namespace {

// With x = 0 .. 5 the means are 2.5 and 6.666667, Sxx = 17.5, Sxy = 28 and Syy = 49.333333. So the
// slope is 28 / 17.5 = 1.6, the intercept 6.666667 - 1.6 * 2.5 = 2.666667 and the standard error
// sqrt((49.333333 - 1.6 * 28) / 4) = 1.064581. Changing a value here invalidates the expected
// numbers in both data tables.
const QList<double> SampleY { 3, 5, 4, 8, 9, 11 };

// The tolerance is absolute; the default suits expected values written with six decimals. A NaN on
// either side compares false and so fails the check.
bool near(double a, double b, double tolerance = 1e-6)
{
    return std::abs(a - b) <= tolerance;
}

} // namespace

class TestLeastSquares : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statisticsOfTheSample_data();
    void statisticsOfTheSample();
    void bandHalfWidths_data();
    void bandHalfWidths();
    void pointsOnALineHaveNoSpread();
    void degenerateInputHasNoLine_data();
    void degenerateInputHasNoLine();
    void yWithoutSpreadIsFlat();
    void twoPointsHaveNoBands();
};

void TestLeastSquares::statisticsOfTheSample_data()
{
    QTest::addColumn<QList<double>>("x");
    QTest::addColumn<QList<double>>("y");
    QTest::addColumn<double>("meanX");
    QTest::addColumn<double>("intercept");

    QTest::newRow("empty x list is 0 .. n - 1") << QList<double>() << SampleY << 2.5 << 2.666667;
    QTest::newRow("x given as column positions")
        << QList<double> { 0, 1, 2, 3, 4, 5 } << SampleY << 2.5 << 2.666667;
    // Far from zero the sums must still cancel: the one-pass formula loses
    // every digit here.
    QTest::newRow("x far from zero") << QList<double> { 1e9, 1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 4, 1e9 + 5 }
                                     << SampleY << 1e9 + 2.5 << 2.666667 - 1.6e9;
}

void TestLeastSquares::statisticsOfTheSample()
{
    QFETCH(QList<double>, x);
    QFETCH(QList<double>, y);
    QFETCH(double, meanX);
    QFETCH(double, intercept);

    const std::optional<LeastSquares> line = common::leastSquares(x, y);
    QVERIFY(line);
    QCOMPARE(line->n, 6);
    QVERIFY2(near(line->slope, 1.6, 1e-9), qPrintable(QString::number(line->slope, 'g', 17)));
    // The allowance grows with the intercept: about 1e-6 for 2.666667, but about 0.0016 for the
    // row near -1.6e9, where a slope error is multiplied by a mean x of 1e9.
    QVERIFY2(near(line->intercept, intercept, std::abs(intercept) * 1e-12 + 1e-6),
             qPrintable(QString::number(line->intercept, 'g', 17)));
    QVERIFY2(near(line->correlation, 0.952947), qPrintable(QString::number(line->correlation, 'g', 17)));
    QVERIFY2(near(line->standardError, 1.064581), qPrintable(QString::number(line->standardError, 'g', 17)));
    QCOMPARE(line->meanX, meanX);
    QVERIFY2(near(line->sxx, 17.5, 1e-9), qPrintable(QString::number(line->sxx, 'g', 17)));
}

void TestLeastSquares::bandHalfWidths_data()
{
    QTest::addColumn<bool>("prediction");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("halfWidth");

    // The confidence half-width is t s sqrt(1/n + (x - meanX)^2 / Sxx); a prediction adds 1 under
    // the root. At 0 that is 2.776445 * 1.064581 * sqrt(1/6 + 6.25/17.5) = 2.139216.
    QTest::newRow("confidence at the mean") << false << 2.5 << 1.206681;
    QTest::newRow("confidence at 0") << false << 0.0 << 2.139216;
    QTest::newRow("prediction at the mean") << true << 2.5 << 3.192577;
    QTest::newRow("prediction at 0") << true << 0.0 << 3.648659;
}

void TestLeastSquares::bandHalfWidths()
{
    QFETCH(bool, prediction);
    QFETCH(double, x);
    QFETCH(double, halfWidth);

    const LeastSquares line = *common::leastSquares({}, SampleY);
    const std::optional<double> width = prediction ? common::predictionHalfWidth(line, x, 0.95)
                                                   : common::confidenceHalfWidth(line, x, 0.95);
    QVERIFY(width);
    QVERIFY2(near(*width, halfWidth), qPrintable(QString::number(*width, 'g', 17)));
    // At the mean the confidence half-width is t s / sqrt(n): t(0.975, 4).
    if (!prediction && x == line.meanX) {
        const double t = *width * std::sqrt(6.0) / line.standardError;
        QVERIFY2(near(t, 2.7764451), qPrintable(QString::number(t, 'g', 17)));
    }
}

void TestLeastSquares::pointsOnALineHaveNoSpread()
{
    // The points lie on y = 2x + 1, with means 3.5 and 8 that a double holds exactly. This matters
    // because comparing with 0.0, alone or inside an optional, leaves no room for rounding.
    const std::optional<LeastSquares> line = common::leastSquares({ 1, 2, 4, 7 }, { 3, 5, 9, 15 });
    QVERIFY(line);
    QCOMPARE(line->slope, 2.0);
    QCOMPARE(line->intercept, 1.0);
    QCOMPARE(line->correlation, 1.0);
    QCOMPARE(line->standardError, 0.0);
    for (const double x : { 0.0, 3.5, 10.0 }) {
        QCOMPARE(common::confidenceHalfWidth(*line, x, 0.95), std::optional<double>(0.0));
        QCOMPARE(common::predictionHalfWidth(*line, x, 0.95), std::optional<double>(0.0));
    }
}

void TestLeastSquares::degenerateInputHasNoLine_data()
{
    QTest::addColumn<QList<double>>("x");
    QTest::addColumn<QList<double>>("y");

    QTest::newRow("no points") << QList<double>() << QList<double>();
    QTest::newRow("one point") << QList<double>() << QList<double> { 4 };
    // Sxx is 0 here, so the slope would be a division by zero.
    QTest::newRow("one distinct x") << QList<double> { 2, 2, 2 } << QList<double> { 1, 5, 9 };
    // Only an empty x list stands for column positions; any other length must match y.
    QTest::newRow("x and y of different lengths") << QList<double> { 0, 1, 2 } << QList<double> { 1, 2 };
    QTest::newRow("a value that is not a number") << QList<double>() << QList<double> { 1, qQNaN(), 3 };
}

void TestLeastSquares::degenerateInputHasNoLine()
{
    QFETCH(QList<double>, x);
    QFETCH(QList<double>, y);
    QVERIFY(!common::leastSquares(x, y));
}

void TestLeastSquares::yWithoutSpreadIsFlat()
{
    // Syy is 0, so the correlation would be 0 / 0; it is reported as 0 and the line still counts
    // as valid.
    const std::optional<LeastSquares> line = common::leastSquares({}, { 7, 7, 7, 7 });
    QVERIFY(line);
    QCOMPARE(line->slope, 0.0);
    QCOMPARE(line->intercept, 7.0);
    QCOMPARE(line->correlation, 0.0);
    QCOMPARE(line->standardError, 0.0);
    QCOMPARE(common::confidenceHalfWidth(*line, 1.0, 0.95), std::optional<double>(0.0));
}

void TestLeastSquares::twoPointsHaveNoBands()
{
    // The line through both points is exact, yet n - 2 = 0 leaves the residual variance undefined.
    // The standard error is given as 0, while the bands are empty optionals, not zero widths as
    // for four collinear points.
    const std::optional<LeastSquares> line = common::leastSquares({ 1, 3 }, { 2, 8 });
    QVERIFY(line);
    QCOMPARE(line->n, 2);
    QCOMPARE(line->slope, 3.0);
    QCOMPARE(line->intercept, -1.0);
    QCOMPARE(line->correlation, 1.0);
    QCOMPARE(line->standardError, 0.0);
    // t has no degrees of freedom.
    QVERIFY(!common::confidenceHalfWidth(*line, 2.0, 0.95));
    QVERIFY(!common::predictionHalfWidth(*line, 2.0, 0.95));
}

VENNICK_TEST_MAIN(TestLeastSquares)
#include "tst_leastsquares.moc"
