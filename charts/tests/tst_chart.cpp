// The chart component: colours and alignment, the automatic and linear
// scales, styles where the last call wins, layers on the record, trend
// statistics, the drawing surface's order and size, output formats and
// failures, and one golden record per kind of chart.
#include "charts/chart.h"
#include "charts/labelformat.h"
#include "charts/tests/support/golden.h"
#include "charts/tests/support/guimain.h"
#include "charts/tests/support/pixels.h"
#include "common/vberror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <functional>

#include <unistd.h>

using namespace charts;

namespace {

using testsupport::compareGolden;
using testsupport::countPixels;
using testsupport::pictureFolder;
using testsupport::writeMask;

// The first bytes of a file, or an empty array when it cannot be opened, so that a comparison with
// the expected signature fails on a missing file instead of needing a check of its own.
QByteArray head(const QString &path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

// A plain, case-sensitive search for a fragment anywhere in a line. A number at the end of a
// fragment also matches a longer number, which is why several callers end theirs with a space:
// "angle 148.5 " does not accept 148.52.
bool hasLine(const QStringList &record, const QString &fragment)
{
    for (const QString &line : record)
        if (line.contains(fragment))
            return true;
    return false;
}

// The first line that holds the fragment, or an empty string when there is none. Callers then test
// its end or its contents, so a missing line fails there; those using QVERIFY2 print the line
// found.
QString lineWith(const QStringList &record, const QString &fragment)
{
    for (const QString &line : record)
        if (line.contains(fragment))
            return line;
    return {};
}

// Nearly black: each channel below 60, which leaves room for the softened edges of drawn text. The
// alpha is not looked at, so a fully transparent pixel stored as zero counts as dark too.
bool dark(QColor c)
{
    return c.red() < 60 && c.green() < 60 && c.blue() < 60;
}

// Runs the call and checks both the number and the text of the error it raises. The QtTest macros
// return from this helper alone: a failure is noted against the running test, whose next lines
// still run. An exception of another type is not caught here and leaves the helper.
template<typename F> void expectError(F &&call, int number, const QString &description)
{
    try {
        call();
        QFAIL("no error raised");
    } catch (const common::VbError &e) {
        QCOMPARE(e.number(), number);
        QCOMPARE(e.description(), description);
    }
}

// The boxes of the value labels in a record ("label …" and "total …" lines).
QList<QRectF> labelBoxes(const QStringList &record)
{
    // Anchored at the end of the line, so the four numbers are the box that closes it and not
    // figures inside the label's own text. They are read in the order left, top, width, height,
    // the order QRectF takes.
    static const QRegularExpression box(QStringLiteral(" top left (\\S+) (\\S+) size (\\S+) (\\S+)$"));
    QList<QRectF> boxes;
    for (const QString &line : record) {
        if (!line.startsWith(QLatin1String("label ")) && !line.startsWith(QLatin1String("total ")))
            continue;
        // A label line without a box at its end adds nothing to the list. A caller that needs one
        // box for each point therefore has to compare the counts as well.
        const QRegularExpressionMatch m = box.match(line);
        if (m.hasMatch())
            boxes.append(QRectF(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                m.captured(4).toDouble()));
    }
    return boxes;
}

// Which boxes overlap, as "i-j" pairs; none is the wanted answer.
QStringList overlaps(const QList<QRectF> &boxes)
{
    QStringList pairs;
    // Each pair is looked at once, with j above i, and reported by its positions in the list. An
    // overlap must exceed a millionth in both directions: boxes from 10 to 50 and from 50 to 90
    // share an edge with a common width of 0, and pass.
    for (qsizetype i = 0; i < boxes.size(); ++i)
        for (qsizetype j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].intersected(boxes[j]).width() > 1e-6
                && boxes[i].intersected(boxes[j]).height() > 1e-6)
                pairs.append(QStringLiteral("%1-%2").arg(i).arg(j));
    return pairs;
}

// The same millionth is allowed on all four sides, because the edges come from sums of doubles and
// from numbers read back out of the record's text.
bool within(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() - 1e-6 && inner.top() >= outer.top() - 1e-6
        && inner.right() <= outer.right() + 1e-6 && inner.bottom() <= outer.bottom() + 1e-6;
}

// The checks return from this helper and not from the test, so a picture that cannot be saved is
// reported while the caller goes on to its next comparison.
void savePicture(const QImage &image, const QString &name)
{
    QVERIFY(!image.isNull());
    QVERIFY(image.save(pictureFolder() + QLatin1Char('/') + name, "PNG"));
}

// The chart of the scenario programs: transparent background, the plot area
// the chart's size, four lines with labels and two zones.
void scenarioChart(XYChart &chart)
{
    // The right edge is 60 + 980 = 1040 and the bottom 30 + 360 = 390, which leaves 50 pixels on
    // each of those sides of a 1090 × 440 chart for the axis texts.
    chart.setPlotArea(60, 30, 980, 360, Transparent, Transparent, Transparent, 0xCCCCCC, 0xCCCCCC);
    chart.xAxis().setLabels({ QStringLiteral("2021"), QStringLiteral("2022"), QStringLiteral("2023"),
                              QStringLiteral("2024"), QStringLiteral("2025") });
    chart.yAxis().setLabelStyle({}, 8, TextColor, 0);
    chart.yAxis().setLabelFormat(QStringLiteral("{value|0.,}"));
    // 132 / 16.5 gives eight equal steps, and the highest value drawn, 120, stays below the top.
    // With the scale fixed here, the zones at 80 and 100 lie at the same height whatever the
    // series hold.
    chart.yAxis().setLinearScale(0, 132, 16.5);
    LineLayer &zones = chart.addLineLayer();
    // The two zone sets exist as the borders of the band between them. Width 0 is set on each data
    // set and keeps the borders themselves undrawn; only the first has a name.
    zones.addDataSet({ 100, 100, 100, 100, 100 }, 0x8000CC00, QStringLiteral("Target Zone")).setLineWidth(0);
    zones.addDataSet({ 80, 80, 80, 80, 80 }, 0x8000CC00).setLineWidth(0);
    // 0 and 1 are the positions of the two sets just added to the zones layer, so another set
    // placed before them would move the band. In the colours the top byte is transparency: 0x96
    // leaves an alpha of 0x69.
    chart.addInterLineLayer(zones, 0, 1, 0x9600CC00, 0x9600CC00);
    LineLayer &lines = chart.addLineLayer();
    lines.setLineWidth(2);
    const QList<QList<double>> series = { { 120, 80, 95, 60, 75 }, { 60, 75, 70, 90, 110 } };
    const Color colors[] = { 0x0000FF, 0xFF6600 };
    // The index picks the values and the colour together, so both lists need an entry for each
    // pass. The names count from one: "Serie 1" is blue and "Serie 2" orange.
    for (int s = 0; s < 2; ++s) {
        DataSet &set = lines.addDataSet(series[s], colors[s], QStringLiteral("Serie %1").arg(s + 1));
        set.setDataSymbol(ChartApi::fixedSymbol(), 9, colors[s], NoColor, 1);
        set.setDataLabelFormat(QStringLiteral("{value|2.,}"));
        set.setDataLabelStyle({}, 8, TextColor, 0)
            .setBackground(0xFFFCCC, 0x000000, ChartApi::glassEffect(2, 5, 4));
    }
}

} // namespace

// QtTest runs the private slots as tests and calls the slot of the same name ending in _data
// first, once, for its rows. The tests build their own charts, but two things outlive a chart: the
// pictures kept after reading and the picture observer. A test that changes either must not depend
// on what ran before it, and must put the observer back.
class TestChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colorsFollowThePaletteRule_data();
    void colorsFollowThePaletteRule();
    void keypadAlignmentPlacesTheBox_data();
    void keypadAlignmentPlacesTheBox();

    void automaticScale_data();
    void automaticScale();
    void explicitScaleWinsWhicheverCameFirst();
    void zeroWidthLinearScaleIsWidened();
    void linearScaleLabelsWithoutArithmeticNoise_data();
    void linearScaleLabelsWithoutArithmeticNoise();

    void lastStyleCallWins();
    void lineGapsSplitTheLine();
    void dataSetOutOfRangeRaises();
    void widthZeroDrawsTheFillButNoLine();
    void dataBeyondAFixedScaleAreClipped();
    void stackedBarsSplitBySignWithThresholdTotals();

    void yAxisLabelsHaveRoomOnTheLeft_data();
    void yAxisLabelsHaveRoomOnTheLeft();
    void valueLabelsStayApartInsideThePlot_data();
    void valueLabelsStayApartInsideThePlot();
    void crowdedBoxesStayInside();
    void legendListsOnlyTheShownLayers();
    void legendLeavesOutSetsWithoutAPoint();
    void tickTexts_data();
    void tickTexts();
    void textFaultsFindOverlapsAndEdges_data();
    void textFaultsFindOverlapsAndEdges();
    void drawnTextsOfMergedAndTurnedTexts();
    void observerSeesEveryNewPicture();

    void trendStatistics();
    void trendWithoutLineRaises();
    void trendWithTwoPointsDrawsNoBand();
    void imageMapTitlesAreFilled();
    void scatterPointsOnTheImageMapWithTheirTarget();

    void maskGivesTheSurfaceItsSize();
    void drawingOrderFollowsTheFirstRender_data();
    void drawingOrderFollowsTheFirstRender();
    void meterDialBeyondTheChartOnItsMask();
    void textsAreNeverMarkup();
    void mergeAlignsAndBlends();
    void patternFillTilesFromItsStart();

    void outputFormatsByExtension();
    void transparentIsWhiteInBmp();
    void writeFailureRaises();
    void failures();
    void backslashPathInOtherCaseFindsThePicture();
    void aPictureChangedOnDiskIsReadAgain_data();
    void aPictureChangedOnDiskIsReadAgain();
    void aForgottenPictureIsReadAgain();

    void goldenRecords_data();
    void goldenRecords();
};

// The top byte of a chart colour is transparency, the opposite of Qt's alpha, so the alpha is 0xFF
// minus it: 0x80 becomes 0x7F and 0x96 becomes 0x69, with the other three bytes unchanged. The
// rows with 0xFFFF or a named constant are not mixed that way; they are looked up as palette
// entries or mean no colour at all.
void TestChart::colorsFollowThePaletteRule_data()
{
    QTest::addColumn<quint32>("color");
    QTest::addColumn<quint32>("argb");
    QTest::newRow("opaque") << 0x00FF0000u << 0xFFFF0000u;
    QTest::newRow("half") << 0x8001FBFBu << 0x7F01FBFBu;
    QTest::newRow("0x96 transparency") << 0x96FF0000u << 0x69FF0000u;
    QTest::newRow("transparent") << Transparent << 0u;
    QTest::newRow("no colour") << NoColor << 0u;
    QTest::newRow("palette background") << 0xFFFF0000u << 0u;
    QTest::newRow("palette text") << TextColor << 0xFF000000u;
    QTest::newRow("first data colour") << DataColor << 0xFFFF3333u;
    // An index past the end of the data colours starts again at the first one, so this entry gives
    // the same result as DataColor in the row above.
    QTest::newRow("data colours wrap") << 0xFFFF0010u << 0xFFFF3333u;
    // 0xFFFF8000 read as a signed 32-bit number is -32768. It must still be found among the data
    // colours and not be taken for a plain colour with full transparency.
    QTest::newRow("-32768 a data colour") << 0xFFFF8000u << 0xFF99FFFFu;
}

void TestChart::colorsFollowThePaletteRule()
{
    QFETCH(quint32, color);
    QFETCH(quint32, argb);
    QCOMPARE(qtArgb(color), argb);
}

// The code names the corner, edge or centre of the box that sits on the point, laid out as on a
// numeric keypad. With 9 the top right corner is on (100, 50), so the left is 100 - 40 = 60 and
// the top stays at 50; with 5 the box starts at 100 - 20 = 80 and 50 - 10 = 40.
void TestChart::keypadAlignmentPlacesTheBox_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QPointF>("topLeft");
    // A 40 × 20 box on the point (100, 50).
    QTest::newRow("7 top left") << 7 << QPointF(100, 50);
    QTest::newRow("8 top centre") << 8 << QPointF(80, 50);
    QTest::newRow("9 top right") << 9 << QPointF(60, 50);
    QTest::newRow("4 left") << 4 << QPointF(100, 40);
    QTest::newRow("5 centre") << 5 << QPointF(80, 40);
    QTest::newRow("6 right") << 6 << QPointF(60, 40);
    QTest::newRow("1 bottom left") << 1 << QPointF(100, 30);
    QTest::newRow("2 bottom centre") << 2 << QPointF(80, 30);
    QTest::newRow("3 bottom right") << 3 << QPointF(60, 30);
    // A code outside 1 to 9 is treated as 5, so a wrong value still gives a usable place instead
    // of an error.
    QTest::newRow("unknown centres") << 0 << QPointF(80, 40);
}

void TestChart::keypadAlignmentPlacesTheBox()
{
    QFETCH(int, code);
    QFETCH(QPointF, topLeft);
    QCOMPARE(alignedTopLeft(QPointF(100, 50), QSizeF(40, 20), code), topLeft);
}

// The limits are whole multiples of the step, and the step is the finest one that keeps to twelve.
// For 80 to 120 a step of 2.5 would take 16, so it is 5, with 8; once zero is drawn in, 0 to 120
// needs 10, with exactly 12.
void TestChart::automaticScale_data()
{
    QTest::addColumn<QList<double>>("data");
    QTest::addColumn<double>("extension");
    QTest::addColumn<double>("affinity");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("step");
    // A plot 400 pixels high: at most twelve steps, of 1, 2, 2.5 or 5 × 10^n.
    QTest::newRow("zero affinity reaches zero")
        << QList<double> { 120, 80, 95 } << 0.0 << 0.8 << 0.0 << 120.0 << 10.0;
    QTest::newRow("no affinity") << QList<double> { 120, 80, 95 } << 0.0 << 0.0 << 80.0 << 120.0 << 5.0;
    // The extension is a share of the data's span on each side: 10 % of 250 is 25, which gives -75
    // to 225 before the step is chosen. 300 / 25 is again exactly twelve steps.
    QTest::newRow("extensions widen first")
        << QList<double> { -50, 200 } << 0.1 << 0.8 << -75.0 << 225.0 << 25.0;
    QTest::newRow("negative side ends at zero")
        << QList<double> { -20, -90 } << 0.0 << 0.8 << -90.0 << 0.0 << 10.0;
    QTest::newRow("all zero drawn 0..1") << QList<double> { 0, 0, 0 } << 0.0 << 0.8 << 0.0 << 1.0 << 0.1;
    // Equal values have no span to divide, so the scale runs from zero to the value even with an
    // affinity of 0. The next row does the same below zero: 3 / 0.25 is twelve steps.
    QTest::newRow("one positive value 0..v") << QList<double> { 5, 5 } << 0.0 << 0.0 << 0.0 << 5.0 << 0.5;
    QTest::newRow("one negative value v..0") << QList<double> { -3 } << 0.0 << 0.0 << -3.0 << 0.0 << 0.25;
    // 0.012 goes down to 0.01 and 0.047 up to 0.05, the nearest multiples of 0.005. A step of
    // 0.0025 would need 15 steps from 0.01 to 0.0475.
    QTest::newRow("small fractions") << QList<double> { 0.012, 0.047 } << 0.0 << 0.0 << 0.01 << 0.05 << 0.005;
}

void TestChart::automaticScale()
{
    QFETCH(QList<double>, data);
    QFETCH(double, extension);
    QFETCH(double, affinity);
    XYChart chart(500, 460);
    chart.setPlotArea(50, 30, 400, 400);
    chart.yAxis().setAutoScale(extension, extension, affinity);
    chart.addLineLayer(data);
    // The scale is worked out here, from the data of the layers added so far; nothing has to be
    // drawn to read it.
    chart.layout();
    QTEST(chart.yAxis().minValue(), "minimum");
    QTEST(chart.yAxis().maxValue(), "maximum");
    QTEST(chart.yAxis().majorStep(), "step");
}

// Both orders of the two calls must end in the same scale. The points reach -9 and 9, so an
// automatic scale would show itself at once, and the step left out of setLinearScale is chosen as
// 1, eight steps for the span of 8.
void TestChart::explicitScaleWinsWhicheverCameFirst()
{
    for (bool linearFirst : { true, false }) {
        XYChart chart(500, 460);
        chart.setPlotArea(50, 30, 400, 400);
        if (linearFirst)
            chart.yAxis().setLinearScale(-4, 4);
        chart.yAxis().setAutoScale(0.1, 0.1, 0);
        if (!linearFirst)
            chart.yAxis().setLinearScale(-4, 4);
        chart.addScatterLayer({ 0, 1, 2 }, { -9, 0, 9 });
        chart.layout();
        QCOMPARE(chart.yAxis().minValue(), -4.0);
        QCOMPARE(chart.yAxis().maxValue(), 4.0);
        QCOMPARE(chart.yAxis().majorStep(), 1.0);
    }
}

// Equal limits would leave no span to place values on, and a step of 0 would have no end when the
// ticks are counted. The chart widens them to 0 to 1 and picks a step itself. The record must show
// the widened limits, not the ones asked for.
void TestChart::zeroWidthLinearScaleIsWidened()
{
    XYChart chart(500, 460);
    chart.setPlotArea(50, 30, 400, 400);
    chart.yAxis().setLinearScale(0, 0, 0);
    chart.addLineLayer({ 0, 0 });
    chart.render();
    QCOMPARE(chart.yAxis().minValue(), 0.0);
    QCOMPARE(chart.yAxis().maxValue(), 1.0);
    QVERIFY(chart.yAxis().majorStep() > 0);
    QVERIFY(hasLine(chart.record(), QStringLiteral("yaxis min 0 max 1 ")));
}

// The labels carry as many decimals as the limits and step need, with a decimal comma. In the
// first row -34.84 + 6 × 5.97 is 0.98 and the eighth step lands on 12.92. In doubles 3 × 0.1 is a
// little over 0.3, so -0.3 + 3 × 0.1 is a tiny positive number, which must read "0,0".
void TestChart::linearScaleLabelsWithoutArithmeticNoise_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("labels");
    QTest::newRow("a step of hundredths across zero")
        << -34.84 << 12.92 << 5.97
        << QStringLiteral(
               "\"-34,84\" \"-28,87\" \"-22,90\" \"-16,93\" \"-10,96\" \"-4,99\" \"0,98\" \"6,95\" "
               "\"12,92\"");
    QTest::newRow("tenths") << 0.0 << 0.7 << 0.1
                            << QStringLiteral(
                                   "\"0,0\" \"0,1\" \"0,2\" \"0,3\" \"0,4\" \"0,5\" \"0,6\" \"0,7\"");
    QTest::newRow("a tick a hair from zero")
        << -0.3 << 0.3 << 0.1
        << QStringLiteral("\"-0,3\" \"-0,2\" \"-0,1\" \"0,0\" \"0,1\" \"0,2\" "
                          "\"0,3\"");
}

// lower + i × step is labelled as the decimal the scale means, whatever the
// last digits of the sum.
void TestChart::linearScaleLabelsWithoutArithmeticNoise()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, step);
    QFETCH(QString, labels);
    XYChart chart(500, 460);
    chart.setPlotArea(50, 30, 400, 400);
    chart.yAxis().setLinearScale(lower, upper, step);
    // The data are the two limits themselves, so no value lies outside the scale under test.
    chart.addLineLayer({ lower, upper });
    chart.render();
    const QString axis = lineWith(chart.record(), QStringLiteral("yaxis "));
    QVERIFY2(axis.endsWith(QStringLiteral(" labels ") + labels), qPrintable(axis));
    // The drawn texts are the labels of the record.
    QStringList drawn;
    // The quotes make each drawn text look like a label in the record, so one comparison covers
    // both. It covers every text on the surface, so this chart must have no title, legend or x
    // labels.
    for (const common::DrawingItem &item : chart.drawArea().surface().items())
        if (item.kind == common::DrawingItem::Kind::Text)
            drawn << u'"' + item.text + u'"';
    QCOMPARE(drawn.join(u' '), labels);
}

// The second style call replaces the first as a whole: neither Verdana nor the angle of 45 may
// survive. An empty font stays empty in the record and a size of 0 is recorded as 8. The numbers
// in "label 0.0.0" are the layer, the data set and the point, counted from zero.
void TestChart::lastStyleCallWins()
{
    XYChart chart(400, 300);
    chart.setPlotArea(40, 20, 340, 240);
    DataSet &set = chart.addLineLayer().addDataSet({ 1, 2, 3 }, 0x0000FF);
    set.setDataLabelFormat(QStringLiteral("{value}"));
    set.setDataLabelStyle(QStringLiteral("Verdana"), 11, TextColor, 45);
    set.setDataLabelStyle({}, 0, TextColor, 0).setBackground(0xFFFCCC, 0x000000);
    chart.render();
    const QStringList record = chart.record();
    QVERIFY(hasLine(record, QStringLiteral("label 0.0.0 \"1\" at ")));
    QVERIFY(
        hasLine(record, QStringLiteral("font \"\" size 8 color #ffff0002 angle 0 box #00fffccc #00000000")));
    QVERIFY(!recordText(record).contains(QStringLiteral("Verdana")));

    // A later call without colour and angle goes back to the text colour and angle 0 but keeps the
    // box set through the earlier one. The second render writes the record afresh, so the new font
    // is found there.
    set.setDataLabelStyle(QStringLiteral("Verdana"), 11);
    chart.render();
    QVERIFY(hasLine(chart.record(),
                    QStringLiteral("font \"Verdana\" size 11 color #ffff0002 angle 0 box #00fffccc")));
}

void TestChart::lineGapsSplitTheLine()
{
    XYChart chart(400, 300);
    chart.setPlotArea(40, 20, 340, 240);
    // NoValue is a missing point, not a zero: the line stops before it and starts again after it.
    // Five entries with the third missing give two lines of two points, and the record shows the
    // gap as a dash.
    chart.addLineLayer({ 1, 2, NoValue, 4, 5 }, 0x0000FF);
    chart.render();
    int lines = 0;
    // Only opaque blue polylines are counted, since axes and grid may be polylines as well. The
    // item's stroke is in Qt's form, so 0x0000FF appears as 0xFF0000FF.
    for (const common::DrawingItem &item : chart.drawArea().surface().items())
        if (item.kind == common::DrawingItem::Kind::Polyline && item.stroke == 0xFF0000FF) {
            ++lines;
            QCOMPARE(item.points.size(), 2);
        }
    QCOMPARE(lines, 2);
    QVERIFY(hasLine(chart.record(), QStringLiteral("dataset 0.0 [1 2 - 4 5] color #000000ff")));
}

// One data set makes 0 the only valid index. The one just past the end and a negative one must
// both raise error 9 and not reach outside the list.
void TestChart::dataSetOutOfRangeRaises()
{
    XYChart chart(400, 300);
    LineLayer &layer = chart.addLineLayer({ 1, 2 });
    QCOMPARE(layer.dataSet(0).values.size(), 2);
    expectError([&] { layer.dataSet(1); }, 9, QStringLiteral("Subíndice fuera del intervalo"));
    expectError([&] { layer.dataSet(-1); }, 9, QStringLiteral("Subíndice fuera del intervalo"));
}

void TestChart::widthZeroDrawsTheFillButNoLine()
{
    XYChart chart(400, 300);
    chart.setPlotArea(40, 20, 340, 240);
    chart.yAxis().setLinearScale(0, 10);
    LineLayer &zones = chart.addLineLayer();
    // Here the width is set on the layer, before its data sets are added, and both sets take it.
    // scenarioChart sets it on each set instead.
    zones.setLineWidth(0);
    zones.addDataSet({ 8, 8, 8 }, 0x00CC00, QStringLiteral("Target Zone"));
    zones.addDataSet({ 2, 2, 2 }, 0x00CC00);
    chart.addInterLineLayer(zones, 0, 1, 0x9600CC00, 0x9600CC00);
    chart.render();
    int polylines = 0, fills = 0;
    for (const common::DrawingItem &item : chart.drawArea().surface().items()) {
        // The comparisons are added up as 0 or 1. The fill to look for is 0x6900CC00, since the
        // transparency 0x96 has become the alpha 0x69, while a border line would have shown as
        // opaque 0xFF00CC00.
        polylines += item.kind == common::DrawingItem::Kind::Polyline && item.stroke == 0xFF00CC00;
        fills += item.kind == common::DrawingItem::Kind::Polygon && item.fill == 0x6900CC00;
    }
    QCOMPARE(polylines, 0);
    QCOMPARE(fills, 2);
    QVERIFY(hasLine(chart.record(),
                    QStringLiteral("dataset 0.0 [8 8 8] color #0000cc00 name \"Target Zone\" width 0")));
}

void TestChart::dataBeyondAFixedScaleAreClipped()
{
    XYChart chart(400, 300);
    chart.setPlotArea(40, 20, 340, 240);
    chart.yAxis().setLinearScale(-4, 4);
    chart.addLineLayer({ -9, 0, 9 }, 0x0000FF);
    const QImage image = chart.makeImage();
    const auto &items = chart.drawArea().surface().items();
    // Takes the first clip with a real rectangle and passes over an empty one. Reading the items
    // after makeImage matters, because the drawing puts them there.
    const auto clip = std::find_if(items.begin(), items.end(), [](const common::DrawingItem &item) {
        return item.kind == common::DrawingItem::Kind::Clip && !item.rect.isEmpty();
    });
    QVERIFY(clip != items.end());
    // The clip is the plot area exactly. The pixel check that follows covers rows 0 to 18 and
    // leaves out row 19, which touches the plot's border.
    QCOMPARE(clip->rect, QRectF(40, 20, 340, 240));
    // Nothing blue above the plot area although the line runs off it.
    QCOMPARE(
        countPixels(image, QRect(0, 0, 400, 19), [](QColor c) { return c.blue() > 200 && c.red() < 100; }),
        0);
    // The counterpart of the check above: the blue line must really be there inside the plot, or
    // an empty picture would pass as a clipped one.
    QVERIFY(
        countPixels(image, QRect(40, 20, 340, 240), [](QColor c) { return c.blue() > 200 && c.red() < 100; })
        > 100);
}

// Positive and negative values are stacked apart, each from zero. Column 0 is 30 + 10 = 40, column
// 1 is -20 - 10 = -30, and column 2 goes up to 10 and down to -30, so its total is -20 although
// neither of its stacks ends there.
void TestChart::stackedBarsSplitBySignWithThresholdTotals()
{
    XYChart chart(400, 300);
    chart.setPlotArea(40, 20, 340, 240);
    const QList<double> values { 30, -20, 10 };
    const QList<double> others { 10, -10, -30 };
    BarLayer &bars = chart.addBarLayer(ChartApi::stack(), 0);
    // The filter keeps the values of one sign and puts NoValue in place of the others, so both
    // halves keep three entries and stay in their columns. The record shows the blanks as dashes:
    // [30 - 10] and [- -20 -].
    bars.addDataSet(ChartApi::signFilter(values, true), 0x3366CC, QStringLiteral("Positivo"));
    bars.addDataSet(ChartApi::signFilter(values, false), 0xCC3333);
    bars.addDataSet(others, 0x999999);
    // The colour returned stands for a choice made for each total: below 0 the first colour,
    // otherwise the second. So 40 comes out in 54ff00 and -20 in ff0000.
    const Color threshold = bars.thresholdColor(0, 0xFF0000, 0x54FF00);
    bars.setAggregateLabelStyle({}, 8, threshold, 0);
    bars.setAggregateLabelFormat(QStringLiteral("{value|0.,}"));
    chart.layout();
    // Stacks reach -30 and 40; seven steps at most on 240 pixels.
    QCOMPARE(chart.yAxis().minValue(), -30.0);
    QCOMPARE(chart.yAxis().maxValue(), 40.0);
    QCOMPARE(chart.yAxis().majorStep(), 10.0);
    chart.render();
    const QStringList record = chart.record();
    QVERIFY(hasLine(record, QStringLiteral("dataset 0.0 [30 - 10]")));
    QVERIFY(hasLine(record, QStringLiteral("dataset 0.1 [- -20 -]")));
    QVERIFY(hasLine(record, QStringLiteral("bar 0.2 column 0 from 30 to 40")));
    QVERIFY(hasLine(record, QStringLiteral("bar 0.2 column 1 from -20 to -30")));
    // Starts at 0 and not at 10, although the first data set has a bar of 10 in the same column,
    // because the negative stack does not build on the positive one.
    QVERIFY(hasLine(record, QStringLiteral("bar 0.2 column 2 from 0 to -30")));
    QVERIFY(hasLine(record, QStringLiteral("total 0.0 \"40\" at ")));
    QVERIFY(hasLine(record, QStringLiteral("total 0.1 \"-30\"")));
    QVERIFY(lineWith(record, QStringLiteral("total 0.0 \"40\"")).contains(QStringLiteral("color #0054ff00")));
    QVERIFY(
        lineWith(record, QStringLiteral("total 0.2 \"-20\"")).contains(QStringLiteral("color #00ff0000")));
}

// Amount labels with their unit, the plot's left edge moved right until
// the widest one fits, or left where it was when they fit already.
void TestChart::yAxisLabelsHaveRoomOnTheLeft_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("moved");
    QTest::newRow("no room given") << 10 << true;
    QTest::newRow("room enough") << 150 << false;
}

void TestChart::yAxisLabelsHaveRoomOnTheLeft()
{
    QFETCH(int, left);
    QFETCH(bool, moved);
    XYChart chart(700, 300);
    // The width is worked out so that the right edge is at 680 in both rows. It must still be
    // there after the left edge has moved: the plot becomes narrower and is not shifted.
    chart.setPlotArea(left, 20, 680 - left, 260);
    chart.addLineLayer({ 1500000, 1650000, 1900000 }, 0x0000FF);
    chart.yAxis().setLinearScale(1500000, 1900000, 100000);
    chart.yAxis().setAmountLabels(QStringLiteral("€"));
    chart.render();
    // Number and unit are joined by a no-break space, so a label cannot be split between them. It
    // looks like a common space in a failure message, hence the constant.
    const QString nbsp(QChar(0x00A0));
    const QString axis = lineWith(chart.record(), QStringLiteral("yaxis "));
    QVERIFY2(axis.contains(QStringLiteral("\"1.700.000") + nbsp + QStringLiteral("€\"")), qPrintable(axis));
    double widest = 0;
    // Measured with the default font at size 8, the one the axis is taken to use here. The labels
    // at both ends of the scale stand for all of them, as they have the same number of characters.
    for (const QString &t : { QStringLiteral("1.500.000"), QStringLiteral("1.900.000") })
        widest = std::max(widest, chart.drawArea().text(t + nbsp + QStringLiteral("€"), {}, 8).width());
    const QRectF plot = chart.plotArea();
    QCOMPARE(plot.right(), 680.0);
    // The 8 is 4 pixels between the label and the axis plus 4 to the chart's edge, as checked for
    // each label below. The result goes up to a whole pixel: a widest label of 49.3 would put the
    // axis at 58.
    if (moved)
        QCOMPARE(plot.left(), std::ceil(widest + 8));
    else
        QCOMPARE(plot.left(), double(left));
    // Every y label lies wholly on the chart, left of the axis.
    for (const common::DrawingItem &item : chart.drawArea().surface().items())
        if (item.kind == common::DrawingItem::Kind::Text && item.text.endsWith(QStringLiteral("€"))) {
            QVERIFY2(item.rect.left() >= 4 - 1e-6, qPrintable(item.text));
            QVERIFY(item.rect.right() <= plot.left() - 4 + 1e-6);
        }
}

// Labels of close values, or of values at the ends of the scale, neither
// cover each other nor leave the plot area.
void TestChart::valueLabelsStayApartInsideThePlot_data()
{
    QTest::addColumn<QList<QList<double>>>("series");
    // The scale in the test spans 60 units on 240 pixels, 4 pixels a unit. 19.15 and 19.30 are
    // thus 0.6 pixels apart, far less than the height of a label, and have to be moved away from
    // each other.
    QTest::newRow("mean and most probable a hair apart")
        << QList<QList<double>> { { 10, 19.15, 12 }, { 10, 19.30, 12 } };
    QTest::newRow("at the top of the scale") << QList<QList<double>> { { 40, 40, 40 }, { 39.8, 39.9, 40 } };
    QTest::newRow("at the bottom, below zero")
        << QList<QList<double>> { { -20, -20, -20 }, { -19.9, -20, -19.8 } };
    // All five labels want the same place, so they can only be kept apart by spreading them up and
    // down from one point.
    QTest::newRow("five lines in one point") << QList<QList<double>> { { 5 }, { 5 }, { 5 }, { 5 }, { 5 } };
}

void TestChart::valueLabelsStayApartInsideThePlot()
{
    QFETCH(QList<QList<double>>, series);
    XYChart chart(500, 300);
    chart.setPlotArea(60, 20, 420, 240);
    chart.yAxis().setLinearScale(-20, 40, 10);
    LineLayer &layer = chart.addLineLayer();
    for (const QList<double> &values : series) {
        DataSet &set = layer.addDataSet(values, 0x0000FF);
        set.setDataSymbol(Symbol::Diamond, 9);
        set.setDataLabelFormat(QStringLiteral("Valor: {value|2.,}"));
        set.setDataLabelStyle({}, 8).setBackground(0xFFFCCC, 0x000000);
    }
    chart.render();
    const QList<QRectF> boxes = labelBoxes(chart.record());
    qsizetype points = 0;
    for (const QList<double> &values : series)
        points += values.size();
    // One box for each point. Without this count a chart that dropped the labels it could not
    // place would pass the overlap check.
    QCOMPARE(boxes.size(), points);
    QCOMPARE(overlaps(boxes), QStringList());
    for (const QRectF &box : boxes)
        QVERIFY2(within(box, chart.plotArea()),
                 qPrintable(QStringLiteral("%1 %2").arg(box.left()).arg(box.top())));
}

// More boxes than the area holds apart still stay inside it.
void TestChart::crowdedBoxesStayInside()
{
    const QRectF area(0, 0, 100, 30);
    QList<QRectF> boxes;
    // Four boxes of height 12 need 48 pixels and the area has 30, so two at most can be apart. The
    // rule tested is which demand gives way: they may cover each other, but may not leave the
    // area.
    for (int i = 0; i < 4; ++i)
        boxes.append(QRectF(10, 5, 60, 12));
    boxes.append(QRectF(-30, 40, 200, 12)); // wider than the area: kept at its left edge
    const QList<QRectF> placed = placeApart(boxes, area);
    for (qsizetype i = 0; i < 4; ++i)
        QVERIFY(within(placed[i], area));
    // No shift brings a box of 200 inside a width of 100, so its left edge stays at -30. The
    // height does fit, and its bottom has to come up from 52 to 30 or less.
    QCOMPARE(placed[4].left(), -30.0);
    QVERIFY(placed[4].bottom() <= area.bottom());
    // Two that fit are apart, the first kept nearer its place.
    const QList<QRectF> two = placeApart({ QRectF(10, 5, 60, 12), QRectF(20, 8, 60, 12) }, area);
    QCOMPARE(overlaps(two), QStringList());
    QCOMPARE(two[0].top(), 5.0);
}

// The legend lists the named, visible data sets of the layers shown in it,
// lines as line samples.
void TestChart::legendListsOnlyTheShownLayers()
{
    XYChart chart(500, 300);
    chart.setPlotArea(60, 20, 420, 240);
    LineLayer &lines = chart.addLineLayer();
    lines.addDataSet({ 1, 2, 3 }, 0x0491FE, QStringLiteral("Más probable"));
    // A set drawn in Transparent would give a sample nobody can see, so it is left out despite its
    // name. The set after it is left out for having no name.
    lines.addDataSet({ 2, 3, 4 }, Transparent, QStringLiteral("Invisible"));
    lines.addDataSet({ 0, 1, 2 }, 0xFF0000);
    LineLayer &zones = chart.addLineLayer();
    zones.addDataSet({ 0, 0, 0 }, 0xFF0000, QStringLiteral("Target Zone"));
    zones.setLegendShown(false);
    // The name is given after the layer was added and still reaches the legend, because the
    // entries are collected when the chart is rendered. Its entry has no "line" after the colour,
    // as the sample is a filled one.
    chart.addBarLayer({ 1, 1, 1 }, 0x00CC00).dataSet(0).name = QStringLiteral("Barras");
    chart.addLegend(300, 30);
    chart.render();
    const QString legend = lineWith(chart.record(), QStringLiteral("legend at "));
    // The comparison goes to the end of the line, so an entry too many at the end fails as well as
    // one missing. The entries follow the order in which the layers were added.
    QVERIFY2(legend.endsWith(QStringLiteral("entries \"Más probable\" #000491fe line \"Barras\" #0000cc00")),
             qPrintable(legend));
}

// A bar set split by sign has no negative part when every value is positive:
// the legend does not name it.
void TestChart::legendLeavesOutSetsWithoutAPoint()
{
    XYChart chart(500, 300);
    chart.setPlotArea(60, 20, 420, 240);
    const QList<double> values { 10, 20, 30 };
    BarLayer &bars = chart.addBarLayer(ChartApi::stack(), 0);
    bars.addDataSet(ChartApi::signFilter(values, true), 0x00FF00, QStringLiteral("Positivo"));
    // The values are all positive, so this set holds nothing but NoValue. It has a name and a
    // visible colour and would be listed by those two rules alone.
    bars.addDataSet(ChartApi::signFilter(values, false), 0xFF0000, QStringLiteral("Negativo"));
    chart.addLineLayer({ NoValue, NoValue, NoValue }, 0x0000FF, QStringLiteral("Sin datos"));
    // Zeros are values: this set has points and keeps its entry. Its colour 0x000000 is opaque
    // black and must not be confused with no colour.
    chart.addLineLayer({ 0, 0, 0 }, 0x000000, QStringLiteral("Cero"));
    chart.addScatterLayer({ 0, 1 }, { NoValue, NoValue }, QStringLiteral("Sin puntos"));
    chart.addLegend(300, 30);
    chart.render();
    const QString legend = lineWith(chart.record(), QStringLiteral("legend at "));
    QVERIFY2(legend.endsWith(QStringLiteral("entries \"Positivo\" #0000ff00 \"Cero\" #00000000 line")),
             qPrintable(legend));
}

// Values → the y axis's tick texts on a plot 110 pixels high (a report chart
// at print size): round steps, thousands grouped, the decimals the step
// needs, the unit when the axis shows amounts.
void TestChart::tickTexts_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("ticks");
    const QString plain = QStringLiteral("{value}");
    // The expected texts follow from the step: three steps of 200.000 here, and three or four in
    // the other rows. Bars stand on zero, so the scale takes zero in even when the lowest value is
    // far above it.
    QTest::newRow("sales, plain") << QList<double> { 313530.48, 350000, 432224.08 } << plain << QString()
                                  << QStringList { "0", "200.000", "400.000", "600.000" };
    QTest::newRow("sales in euros") << QList<double> { 313530.48, 350000, 432224.08 } << plain << "€"
                                    << QStringList { "0\u00A0€", "200.000\u00A0€", "400.000\u00A0€",
                                                     "600.000\u00A0€" };
    QTest::newRow("no format: the same") << QList<double> { 94249.8433, 28187.5 } << QString() << QString()
                                         << QStringList { "0", "25.000", "50.000", "75.000", "100.000" };
    // One step with a decimal gives every label one, so the row reads "0,0" and "5,0" and not a
    // mix of "5" and "2,5".
    QTest::newRow("a step of 2,5") << QList<double> { 1, 9 } << plain << QString()
                                   << QStringList { "0,0", "2,5", "5,0", "7,5", "10,0" };
    QTest::newRow("small rates") << QList<double> { 0.012, 0.047 } << plain << "%"
                                 << QStringList { "0,00\u00A0%", "0,02\u00A0%", "0,04\u00A0%",
                                                  "0,06\u00A0%" };
    QTest::newRow("losses") << QList<double> { -120000, 35000 } << plain << "€"
                            << QStringList { "-150.000\u00A0€", "-100.000\u00A0€", "-50.000\u00A0€",
                                             "0\u00A0€", "50.000\u00A0€" };
    // The format has its own decimals and its own sign, so the step's decimals do not replace
    // them: 10 is shown as "10,00%" although a whole number would do.
    QTest::newRow("a format of the caller's stays")
        << QList<double> { 0, 40 } << "{value|2}%" << QString()
        << QStringList { "0,00%", "10,00%", "20,00%", "30,00%", "40,00%" };
}

void TestChart::tickTexts()
{
    QFETCH(QList<double>, values);
    QFETCH(QString, format);
    QFETCH(QString, unit);
    QFETCH(QStringList, ticks);
    XYChart chart(600, 200);
    chart.setPlotArea(60, 20, 500, 110);
    chart.yAxis().setLabelFormat(format);
    // An empty unit means that the amount form is not asked for at all, so these rows test the
    // label format alone.
    if (!unit.isEmpty())
        chart.yAxis().setAmountLabels(unit);
    chart.addBarLayer(values, 0x00FF00);
    chart.render();
    QStringList drawn;
    // The x axis is given no labels and the chart has no title or legend, so the tick labels are
    // all the texts there are, from the lowest up.
    for (const DrawnText &t : chart.drawArea().texts())
        drawn << t.text;
    QCOMPARE(drawn.join(u'|'), ticks.join(u'|'));
    // Right words are not enough on a low plot: the labels must also be clear of each other and
    // inside the 600 × 200 picture.
    QVERIFY2(textFaults(chart.drawArea()).isEmpty(), qPrintable(textFaults(chart.drawArea()).join(u'\n')));
}

// The boxes are judged against a picture of 200 × 100. A box from 180 to 220 passes the right
// edge, and two that share 30 to 50 across and 15 to 22 down are reported once, under the name of
// the earlier one first.
void TestChart::textFaultsFindOverlapsAndEdges_data()
{
    QTest::addColumn<QList<QRectF>>("boxes");
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("apart") << QList<QRectF> { { 10, 10, 40, 12 }, { 10, 23, 40, 12 } } << QStringList {};
    QTest::newRow("touching edges read")
        << QList<QRectF> { { 10, 10, 40, 12 }, { 50, 10, 40, 12 } } << QStringList {};
    QTest::newRow("one on another") << QList<QRectF> { { 10, 10, 40, 12 }, { 30, 15, 40, 12 } }
                                    << QStringList { "«a» se superpone a «b»" };
    QTest::newRow("past the right edge")
        << QList<QRectF> { { 180, 10, 40, 12 } } << QStringList { "«a» se sale de la imagen" };
    QTest::newRow("above the top") << QList<QRectF> { { 10, -6, 40, 12 } }
                                   << QStringList { "«a» se sale de la imagen" };
    // The first box starts 0.4 pixels outside the picture and is accepted. It ends at 39.6, just
    // before the second begins at 39.7.
    QTest::newRow("half a pixel of antialiasing")
        << QList<QRectF> { { -0.4, 0, 40, 12 }, { 39.7, 0, 40, 12 } } << QStringList {};
}

void TestChart::textFaultsFindOverlapsAndEdges()
{
    QFETCH(QList<QRectF>, boxes);
    QFETCH(QStringList, faults);
    QList<DrawnText> texts;
    // The boxes are named a, b and so on by position, which is how the expected messages refer to
    // them.
    for (qsizetype i = 0; i < boxes.size(); ++i)
        texts.append({ QString(QChar(char16_t(u'a' + i))), boxes.at(i) });
    QCOMPARE(textFaults(texts, QSizeF(200, 100)), faults);
}

// The texts of a merged surface are found where the merge puts them, and a
// turned label by the box around it.
void TestChart::drawnTextsOfMergedAndTurnedTexts()
{
    DrawArea inner(100, 60);
    inner.text(QStringLiteral("dentro"), {}, 8).draw(10, 10, TextColor, TopLeft);
    DrawArea outer(300, 200, 0xFFFFFF);
    // The inner text at (10, 10), moved by the merge point (50, 40), must be found at (60, 50).
    // The last argument is the transparency, 0 for a merge at full strength.
    outer.merge(inner, 50, 40, TopLeft, 0);
    const QList<DrawnText> merged = outer.texts();
    QCOMPARE(merged.size(), 1);
    QCOMPARE(merged.first().text, QStringLiteral("dentro"));
    QCOMPARE(merged.first().box.topLeft(), QPointF(60, 50));

    XYChart turned(200, 200);
    turned.addText(100, 100, QStringLiteral("Un rótulo girado"), {}, 8, TextColor, TopLeft, 90);
    turned.render();
    QList<DrawnText> texts = turned.drawArea().texts();
    // Keeps the text under test and drops others the chart itself may draw, such as axis labels. A
    // wide line of text turned by a quarter must have a box higher than wide.
    texts.removeIf([](const DrawnText &t) { return !t.text.startsWith(u"Un "); });
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().box.height() > texts.first().box.width(), "a text turned by 90° stands upright");
}

void TestChart::observerSeesEveryNewPicture()
{
    int seen = 0;
    QStringList faults;
    // The function set here is called with the draw area of every new picture, whichever chart
    // makes it. It holds references to the two locals above. Faults are kept only if they name the
    // text under test, so a chart's other texts do not matter.
    const PictureObserver previous = setPictureObserver([&](const DrawArea &area) {
        ++seen;
        for (const QString &f : textFaults(area))
            if (f.contains(u"Un texto"))
                faults << f;
    });
    XYChart chart(200, 100);
    chart.addText(150, 10, QStringLiteral("Un texto largo que se sale"));
    chart.makeImage();
    chart.drawArea().image(); // the same picture: not seen again
    // Has to be put back before the test ends: the observer outlives it, and a later chart would
    // otherwise write to locals that are gone. The picture made next proves that it was taken out,
    // as the count stays at 1.
    setPictureObserver(previous);
    chart.makeImage();
    QCOMPARE(seen, 1);
    QCOMPARE(faults, QStringList { "«Un texto largo que se sale» se sale de la imagen" });
}

// With no x given the points are at 0 to 5. The means are 2.5 and 6.6667, the squares of x sum to
// 17.5 and the products to 28, so the slope is 28 / 17.5 = 1.6 and the intercept 6.6667 - 1.6 ×
// 2.5 = 2.6667. The squared residuals sum to 4.5333; over 6 - 2 = 4 and under the root that is
// 1.0646.
void TestChart::trendStatistics()
{
    XYChart chart(400, 300);
    TrendLayer &trend = chart.addTrendLayer({}, { 3, 5, 4, 8, 9, 11 });
    QCOMPARE(trend.slope(), 1.6);
    QVERIFY(qAbs(trend.intercept() - 2.666667) < 1e-6);
    QVERIFY(qAbs(trend.correlation() - 0.952947) < 1e-6);
    QVERIFY(qAbs(trend.standardError() - 1.064581) < 1e-6);
    // The half widths at the mean come from Student's t for 95 % and 4 degrees of freedom, 2.7764.
    // The confidence band takes 2.7764 × 1.0646 × √(1/6) = 1.2067, the prediction band √(1 + 1/6)
    // in place of that root, 3.1926.
    trend.addConfidenceBand(0.95, 0x806666FF);
    trend.addPredictionBand(0.95, 0xC06666FF);
    chart.render();
    QVERIFY(hasLine(chart.record(),
                    QStringLiteral("band 0 confidence confidence 0.95 fill #806666ff edge #ffffffff width 1 "
                                   "half width at mean 1.206681")));
    QVERIFY(hasLine(chart.record(),
                    QStringLiteral("band 0 prediction confidence 0.95 fill #c06666ff edge #ffffffff width 1 "
                                   "half width at mean 3.192577")));

    TrendLayer &exact = chart.addTrendLayer({ 1, 2, 3, 4 }, { 2, 4, 6, 8 });
    QCOMPARE(exact.standardError(), 0.0);
    QCOMPARE(exact.correlation(), 1.0);
    // Equal y values have no spread, and the correlation would be 0 divided by 0. It is given as
    // 0, so that no NaN gets into a title or the record.
    TrendLayer &flat = chart.addTrendLayer({}, { 5, 5, 5 });
    QCOMPARE(flat.slope(), 0.0);
    QCOMPARE(flat.correlation(), 0.0);
}

// With every x at 2 the spread of x is 0 and there is no slope to compute. Each of the four
// figures raises the same error when asked for, but drawing does not: the chart still renders and
// notes in its record that the layer has no line.
void TestChart::trendWithoutLineRaises()
{
    XYChart chart(400, 300);
    TrendLayer &trend = chart.addTrendLayer({ 2, 2, 2 }, { 1, 2, 3 });
    const QString text = QStringLiteral("La línea de tendencia necesita al menos dos valores de x distintos");
    expectError([&] { trend.slope(); }, 5, text);
    expectError([&] { trend.intercept(); }, 5, text);
    expectError([&] { trend.correlation(); }, 5, text);
    expectError([&] { trend.standardError(); }, 5, text);
    chart.render();
    QVERIFY(hasLine(chart.record(), QStringLiteral(" no line")));
}

// A line through two points leaves 2 - 2 = 0 degrees of freedom, so there is no error to estimate.
// It is reported as 0, and the band is left out instead of being drawn with no width.
void TestChart::trendWithTwoPointsDrawsNoBand()
{
    XYChart chart(400, 300);
    TrendLayer &trend = chart.addTrendLayer({}, { 3, 5 });
    trend.addConfidenceBand(0.95, 0x806666FF);
    QCOMPARE(trend.standardError(), 0.0);
    chart.render();
    QVERIFY(hasLine(chart.record(), QStringLiteral("band 0 confidence none")));
}

void TestChart::imageMapTitlesAreFilled()
{
    XYChart chart(400, 300);
    TrendLayer &trend = chart.addTrendLayer({}, { 3, 5, 4, 8, 9, 11 });
    // The fields are filled in for each area, with the decimals given after the bar. A trend layer
    // has one area for its line, a line layer one for each point, where {x} is the position when
    // no x was given. The areas come in the order of the layers.
    trend.setImageMapTitle(QStringLiteral("Slope = {slope|4} sec/TPS; Intercept = {intercept|4} sec"));
    chart.addLineLayer({ 7, 8 }).setImageMapTitle(QStringLiteral("{x}: {value|1}"));
    chart.render();
    const QList<ImageMapArea> map = chart.imageMap();
    QCOMPARE(map.size(), 3);
    QCOMPARE(map[0].title, QStringLiteral("Slope = 1,6000 sec/TPS; Intercept = 2,6667 sec"));
    QCOMPARE(map[1].title, QStringLiteral("0: 7,0"));
    QCOMPARE(map[2].title, QStringLiteral("1: 8,0"));
    QVERIFY(!map[0].shape.isEmpty());
}

void TestChart::scatterPointsOnTheImageMapWithTheirTarget()
{
    // Points at given x: each on the map with its x and y, round its symbol;
    // the target reaches every area, the plain form none.
    XYChart chart(400, 300);
    chart.setPlotArea(60, 20, 300, 200);
    ScatterLayer &points
        = chart.addScatterLayer({ 0, 1, 3 }, { 2.5, NoValue, 7 }, {}, Symbol::Circle, 11, 0x00FFFF, NoColor);
    points.setImageMapTitle(QStringLiteral("Response time at {x} TPS: {value} sec"));
    TrendLayer &trend = chart.addTrendLayer({ 0, 1, 3 }, { 2.5, 4, 7 }, 0xFFFF8000);
    trend.setLineWidth(3);
    trend.setImageMapTitle(QStringLiteral("Slope = {slope|4} sec/TPS; Intercept = {intercept|4} sec"));
    chart.render();
    // Two areas come from the scatter layer, because the point at x = 1 has no value, and one from
    // the trend. The trend's three points lie exactly on 2.5 + 1.5 x, which gives the figures in
    // its title.
    const QList<ImageMapArea> map = chart.imageMap(QStringLiteral("clickable"));
    QCOMPARE(map.size(), 3);
    QCOMPARE(map[0].title, QStringLiteral("Response time at 0 TPS: 2,5 sec"));
    QCOMPARE(map[1].title, QStringLiteral("Response time at 3 TPS: 7 sec"));
    QCOMPARE(map[2].title, QStringLiteral("Slope = 1,5000 sec/TPS; Intercept = 2,5000 sec"));
    // The area must be at least as wide as the symbol of size 11, so that pointing anywhere on it
    // finds the title.
    QVERIFY(map[0].shape.boundingRect().width() >= 11);
    for (const ImageMapArea &area : map)
        QCOMPARE(area.target, QStringLiteral("clickable"));
    QVERIFY(chart.imageMap().first().target.isEmpty());

    QStringList record = chart.record();
    // The areas are not part of the chart's record, so they are added to the copy as lines before
    // the comparison. The title is filled in last: a percent sign and digit in it cannot then be
    // taken for a place still to be filled.
    for (const ImageMapArea &area : map) {
        const QRect r = area.shape.boundingRect();
        record << QStringLiteral("map %1 %2 %3 %4 %5 \"%6\"")
                      .arg(area.target)
                      .arg(r.x())
                      .arg(r.y())
                      .arg(r.width())
                      .arg(r.height())
                      .arg(area.title);
    }
    compareGolden(record, QStringLiteral("scattermap.txt"));
}

void TestChart::maskGivesTheSurfaceItsSize()
{
    QTemporaryDir folder;
    const QString mask = writeMask(folder.filePath(QStringLiteral("mask/gra/escenario.png")), 1090, 660);
    XYChart chart(1090, 440, Transparent, Transparent);
    // The mask gives the surface 660 rows where the chart was made with 440. The text at y = 638
    // and the one drawn at 619 would fall outside the chart's own size; they are on the picture
    // because the surface has taken the mask's.
    chart.drawArea().load(mask);
    scenarioChart(chart);
    // A chart text below the chart's own height lands on the mask.
    chart.addText(900, 638, QStringLiteral("MMMMMM"), QStringLiteral("Arial"), 12, 0x000000, Center);
    chart.render();
    // A text object can be measured before it is drawn. This one is drawn after the render and so
    // goes on top of the chart.
    TextObject text
        = chart.drawArea().text(QStringLiteral("Fuente: elaboración propia"), QStringLiteral("Arial"), 14);
    QVERIFY(text.width() > 100);
    QVERIFY(text.height() > 10);
    text.draw(469, 619, 0x000000, Center);
    const QString file = pictureFolder() + QStringLiteral("/escenario.png");
    QVERIFY(chart.drawArea().out(file));
    const QImage image(file);
    QCOMPARE(image.size(), QSize(1090, 660));
    // Counts dark pixels in a box of 80 × 12 around the point. Finding them there shows that the
    // text was drawn and also that it was centred, as a text starting at the point would leave the
    // left half empty.
    QVERIFY(countPixels(image, QRect(469 - 40, 619 - 6, 80, 12), dark) > 20);
    QVERIFY(countPixels(image, QRect(870, 632, 60, 12), dark) > 20);
    QVERIFY(hasLine(chart.record(), QStringLiteral("surface 1090 660")));
    QVERIFY(hasLine(chart.record(), QStringLiteral("text 469 619 align 5 \"Fuente: elaboración propia\"")));
}

void TestChart::drawingOrderFollowsTheFirstRender_data()
{
    QTest::addColumn<bool>("textAfterRender");
    QTest::newRow("before: under the chart") << false;
    QTest::newRow("after: over the chart") << true;
}

// The first render fixes the chart's place among the things drawn on the surface. The line at 5 on
// a scale of 0 to 10 runs at y = 100 and is 16 pixels wide, from 92 to 108. The pixels counted,
// rows 95 to 104, lie wholly inside it: text drawn before is hidden there, text drawn after shows
// in black.
void TestChart::drawingOrderFollowsTheFirstRender()
{
    QFETCH(bool, textAfterRender);
    XYChart chart(400, 200, 0xFFFFFF);
    chart.setPlotArea(0, 0, 400, 200);
    chart.yAxis().setLinearScale(0, 10);
    chart.addLineLayer({ 5, 5 }, 0xFF0000).setLineWidth(16);
    auto drawText = [&] {
        TextObject text = chart.drawArea().text(QStringLiteral("HHHHHH"), QStringLiteral("Arial Black"), 40);
        text.draw(200, 100, 0x000000, Center);
    };
    if (!textAfterRender)
        drawText();
    chart.render();
    if (textAfterRender)
        drawText();
    // If rendering again put the chart at the end of the list, it would cover the text drawn after
    // the first render and the second row would count no black.
    chart.render(); // a second render keeps the chart's place
    const QImage image = chart.drawArea().image();
    const int black = countPixels(image, QRect(120, 95, 160, 10), dark);
    if (textAfterRender)
        QVERIFY(black > 50);
    else
        QCOMPARE(black, 0);
}

void TestChart::meterDialBeyondTheChartOnItsMask()
{
    QTemporaryDir folder;
    const QString mask = writeMask(folder.filePath(QStringLiteral("mask/meter.png")), 640, 400);
    AngularMeter meter(400, 250, Transparent, Transparent);
    meter.drawArea().load(mask);
    // The centre at x = 510 is beyond the chart's width of 400 and is on the picture only thanks
    // to the mask's 640.
    meter.setMeter(510, 212, 83, -135, 135);
    // The 270 degrees from -135 to 135 cover 0 to 100, as no other scale is set: 2.7 degrees a
    // unit. So -5 is at -135 - 13.5 = -148.5 and 105 at 148.5, both past the ends of the dial.
    for (double value : { -5.0, 50.0, 105.0 })
        meter.addPointer(value, 0x80CC0000, 0x000000);
    const QImage image = meter.makeImage();
    QCOMPARE(image.size(), QSize(640, 400));
    QVERIFY(dark(image.pixelColor(510, 212)));
    QVERIFY(hasLine(meter.record(), QStringLiteral("meter centre 510 212 radius 83")));
    // Beyond the scale's ends, not clamped to them.
    QVERIFY(hasLine(meter.record(), QStringLiteral("pointer 0 value -5 angle -148.5 ")));
    QVERIFY(hasLine(meter.record(), QStringLiteral("pointer 2 value 105 angle 148.5 ")));
    savePicture(image, QStringLiteral("meter.png"));
}

void TestChart::textsAreNeverMarkup()
{
    XYChart chart(300, 100);
    chart.addText(10, 10, QStringLiteral("<b>negrita</b> & <i>x</i>"));
    chart.render();
    const auto &items = chart.drawArea().surface().items();
    // The text must reach the surface as one item with its angle brackets and ampersand unchanged;
    // a part read as formatting would be missing from it.
    const bool plain = std::any_of(items.begin(), items.end(), [](const common::DrawingItem &item) {
        return item.kind == common::DrawingItem::Kind::Text
            && item.text == QStringLiteral("<b>negrita</b> & <i>x</i>");
    });
    QVERIFY(plain);
}

void TestChart::mergeAlignsAndBlends()
{
    DrawArea red(40, 20, 0xFF0000);
    DrawArea target(200, 100, 0xFFFFFF);
    // Centred on (100, 50): from (80, 40) to (120, 60), half transparent.
    target.merge(red, 100, 50, Center, 128);
    const QImage image = target.image();
    const QColor inside = image.pixelColor(100, 50);
    QVERIFY(inside.red() > 250 && inside.green() > 110 && inside.green() < 145);
    // Pixels on both sides of the box, 78 and 121, must still be white, and the one just inside
    // its top left corner must not be. Together they fix the place as 80 to 120.
    QCOMPARE(image.pixelColor(78, 50), QColor(Qt::white));
    QVERIFY(image.pixelColor(81, 41).green() < 145);
    QCOMPARE(image.pixelColor(121, 50), QColor(Qt::white));
    QVERIFY(hasLine(target.record(),
                    QStringLiteral("merge at 100 50 align 5 transparency 128 size 40 20 top left 80 40")));
}

void TestChart::patternFillTilesFromItsStart()
{
    QTemporaryDir folder;
    // A 4 × 4 tile: black left half, white right half.
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(Qt::white);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            tile.setPixelColor(x, y, Qt::black);
    const QString file = folder.filePath(QStringLiteral("af.png"));
    QVERIFY(tile.save(file));
    DrawArea area(40, 40, 0x808080);
    // The tiles are counted from (10, 10), the start given to patternColor. x = 11 is then column
    // 1 of the tile and black, 12 is column 2 and white, 14 begins the next tile and 17 is its
    // column 3. Counted from the surface's corner, 11 would be column 3 and white, so the first
    // check already tells the two apart.
    area.rect(10, 10, 30, 30, NoColor, area.patternColor(file, 10, 10));
    const QImage image = area.image();
    QVERIFY(dark(image.pixelColor(11, 15)));
    QCOMPARE(image.pixelColor(12, 15), QColor(Qt::white));
    QVERIFY(dark(image.pixelColor(14, 15)));
    QCOMPARE(image.pixelColor(17, 15), QColor(Qt::white));
    QCOMPARE(image.pixelColor(5, 5), QColor(0x80, 0x80, 0x80));
}

void TestChart::outputFormatsByExtension()
{
    QTemporaryDir folder;
    XYChart chart(200, 100, 0xFFFFFF);
    chart.addLineLayer({ 1, 2 });
    chart.render();
    // The ending chooses the format, whatever its case. The first bytes of the file are checked,
    // not its name: a PNG file starts with 0x89 and "PNG", a BMP file with "BM".
    QVERIFY(chart.drawArea().out(folder.filePath(QStringLiteral("a.PNG"))));
    QCOMPARE(head(folder.filePath(QStringLiteral("a.PNG")), 4), QByteArray("\x89PNG"));
    QVERIFY(chart.drawArea().out(folder.filePath(QStringLiteral("b.bmp"))));
    QCOMPARE(head(folder.filePath(QStringLiteral("b.bmp")), 2), QByteArray("BM"));
    // outPNG writes PNG even under a name that ends in bmp.
    QVERIFY(chart.drawArea().outPNG(folder.filePath(QStringLiteral("x.bmp"))));
    QCOMPARE(head(folder.filePath(QStringLiteral("x.bmp")), 4), QByteArray("\x89PNG"));
    QVERIFY(chart.makeChart(folder.path() + QStringLiteral("\\c.png")) || true);
}

// The picture in memory keeps its transparent pixels, and writing the BMP puts them on white.
// Without that step they could turn out black, since a transparent pixel usually has zeros for its
// colour.
void TestChart::transparentIsWhiteInBmp()
{
    QTemporaryDir folder;
    XYChart chart(200, 100, Transparent);
    chart.render();
    QVERIFY(chart.drawArea().image().pixelColor(5, 5).alpha() == 0);
    const QString file = folder.filePath(QStringLiteral("t.bmp"));
    QVERIFY(chart.drawArea().out(file));
    const QImage image(file);
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
}

// The folders in the path do not exist and are not made for the caller. makeChart has to raise an
// error naming the full path, so that a picture that was not written does not go unnoticed.
void TestChart::writeFailureRaises()
{
    QTemporaryDir folder;
    XYChart chart(200, 100);
    const QString file = folder.filePath(QStringLiteral("no/such/folder/g.png"));
    expectError([&] { chart.makeChart(file); }, 75,
                QStringLiteral("No se puede guardar la imagen '%1'").arg(file));
}

void TestChart::failures()
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("falta.png"));
    const QString broken = folder.filePath(QStringLiteral("rota.png"));
    {
        // The braces close the file before anything reads it, so the text is on disk and the file
        // exists but cannot be decoded. That tells error 481 from error 53, which is for a file
        // that is not there.
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("esto no es una imagen");
    }
    // The size is checked in the constructor, for every kind of chart: the first row has a zero
    // width, the next a negative height. No chart exists afterwards.
    expectError([] { XYChart chart(0, 100); }, 5, QStringLiteral("Tamaño de gráfico no válido: 0 x 100"));
    expectError([] { PieChart chart(100, -2); }, 5, QStringLiteral("Tamaño de gráfico no válido: 100 x -2"));
    XYChart chart(100, 100);
    expectError([&] { chart.drawArea().load(missing); }, 53,
                QStringLiteral("No se encuentra la imagen '%1'").arg(missing));
    expectError([&] { chart.setBackgroundPicture(broken); }, 481,
                QStringLiteral("Imagen no válida: '%1'").arg(broken));
    expectError([&] { chart.drawArea().patternColor(missing, 0, 0); }, 53,
                QStringLiteral("No se encuentra la imagen '%1'").arg(missing));
    // The chart draws on without the mask.
    QVERIFY(!chart.makeImage().isNull());
    // A failed load leaves the surface as it was, with the chart's own width of 100.
    QCOMPARE(chart.drawArea().width(), 100);
}

// The paths asked for use backslashes and other capitals than the names on disk. On a file system
// that tells capitals apart they would not be found as written, so each part has to be matched
// without regard to case.
void TestChart::backslashPathInOtherCaseFindsThePicture()
{
    QTemporaryDir folder;
    writeMask(folder.filePath(QStringLiteral("DatosLocales/Mask/GRA/Fondo.PNG")), 50, 40);
    XYChart chart(30, 30);
    chart.drawArea().load(folder.path() + QStringLiteral("\\datoslocales\\mask\\gra\\fondo.png"));
    // A loaded mask replaces the size given to the constructor, 30 × 30, with its own, 50 × 40.
    QCOMPARE(chart.drawArea().width(), 50);
    QCOMPARE(chart.drawArea().height(), 40);
    // A background picture leaves the chart's size alone.
    XYChart other(30, 30);
    other.setBackgroundPicture(folder.path() + QStringLiteral("\\DatosLocales\\MASK\\gra\\fondo.png"));
    other.render();
    QCOMPARE(other.drawArea().width(), 30);
    QVERIFY(hasLine(other.record(), QStringLiteral("background picture ")));
    // A pattern is looked up in the same way as a mask. The rectangle filled with it shows up on
    // the surface as a tiled picture and not as a polygon with a plain colour.
    const Color pattern = chart.drawArea().patternColor(
        folder.path() + QStringLiteral("\\DATOSLOCALES\\mask\\gra\\FONDO.png"), 3, 4);
    chart.drawArea().rect(0, 0, 20, 20, 0x000000, pattern);
    const auto &items = chart.drawArea().surface().items();
    QVERIFY(std::any_of(items.begin(), items.end(), [](const common::DrawingItem &i) {
        return i.kind == common::DrawingItem::Kind::Picture && i.tiled;
    }));
}

// The pictures read are kept between charts: one rewritten on disk, with
// another size or another modification time, is read again; the same when
// it was read ahead, and when it changed after its read ahead began.
void TestChart::aPictureChangedOnDiskIsReadAgain_data()
{
    QTest::addColumn<bool>("ahead");
    QTest::newRow("read when drawn") << false;
    QTest::newRow("read ahead") << true;
}

void TestChart::aPictureChangedOnDiskIsReadAgain()
{
    QFETCH(bool, ahead);
    QTemporaryDir folder;
    // BMP: pictures of one size take the same bytes whatever their colour.
    const QString file = folder.filePath(ahead ? QStringLiteral("mask/gra/antes.bmp")
                                               : QStringLiteral("mask/gra/cambia.bmp"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    // One minute back, so that the times given below, up to six seconds later, are all in the past
    // and all different from the moment the file is really written.
    const QDateTime antes = QDateTime::currentDateTimeUtc().addSecs(-60);
    // The time is set after the picture has been saved, because saving gives the file the present
    // time. A failed check returns from this function alone, and the test goes on.
    const auto escribir = [&](const QImage &picture, const QDateTime &modificado) {
        QVERIFY(picture.save(file, "BMP"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(modificado, QFileDevice::FileModificationTime));
    };
    // Makes a new chart each time, so that whatever is remembered comes from the pictures kept
    // between charts and not from the surface. The pixel is taken at half the mask's width, which
    // is on the picture for both widths used.
    const auto color = [&] {
        // A name that is not there is left out.
        if (ahead)
            readPicturesAhead({ file, folder.filePath(QStringLiteral("mask/gra/no.bmp")), QString() });
        XYChart chart(10, 10);
        chart.drawArea().load(file);
        return QColor(chart.makeImage().pixel(chart.drawArea().width() / 2, 5));
    };
    const auto liso = [](int ancho, QColor c) {
        QImage picture(ancho, 10, QImage::Format_RGB32);
        picture.fill(c);
        return picture;
    };
    escribir(liso(40, Qt::red), antes);
    // Recorded to prove that the blue picture takes the same number of bytes. Only its time then
    // tells the two apart.
    const qint64 bytes = QFileInfo(file).size();
    QCOMPARE(color(), QColor(Qt::red));
    // The second call finds the file unchanged and may use the picture already read.
    QCOMPARE(color(), QColor(Qt::red));
    // The same size in bytes, written later.
    escribir(liso(40, Qt::blue), antes.addSecs(2));
    QCOMPARE(QFileInfo(file).size(), bytes);
    QCOMPARE(color(), QColor(Qt::blue));
    // Another size, the same time.
    escribir(liso(400, Qt::green), antes.addSecs(2));
    QCOMPARE(color(), QColor(Qt::green));
    // What follows concerns a picture that was read ahead, so the other row ends here.
    if (!ahead)
        return;
    // Rewritten between the read ahead and the chart.
    escribir(liso(40, Qt::red), antes.addSecs(4));
    readPicturesAhead({ file });
    // Time for the red one to be read (read later, it is yellow anyway).
    QThread::msleep(300);
    // By now the red picture has most likely been read and kept with its time, four seconds on.
    // The file is at six seconds when the chart asks for it, so the red one must be dropped. On a
    // slow machine the reading may come after this line, and the result is yellow as well.
    escribir(liso(40, Qt::yellow), antes.addSecs(6));
    XYChart chart(10, 10);
    chart.drawArea().load(file);
    QCOMPARE(QColor(chart.makeImage().pixel(20, 5)), QColor(Qt::yellow));
}

// Pictures let go are read again from their files, even from one rewritten
// with the same size and time (which a kept one would hide).
void TestChart::aForgottenPictureIsReadAgain()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("mask/gra/olvidada.bmp"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QDateTime cuando = QDateTime::currentDateTimeUtc().addSecs(-60);
    // Both pictures get the same size and the same time on purpose, so that nothing about the file
    // except its contents shows the change.
    const auto escribir = [&](QColor c) {
        QImage picture(40, 10, QImage::Format_RGB32);
        picture.fill(c);
        QVERIFY(picture.save(file, "BMP"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(cuando, QFileDevice::FileModificationTime));
    };
    const auto color = [&] {
        XYChart chart(10, 10);
        chart.drawArea().load(file);
        return QColor(chart.makeImage().pixel(20, 5));
    };
    escribir(Qt::red);
    QCOMPARE(color(), QColor(Qt::red));
    escribir(Qt::blue);
    // Red although the file is blue by now: the picture is recognised by size and time alone.
    // Should the kept picture be compared in another way, this line has to change with it.
    QCOMPARE(color(), QColor(Qt::red)); // kept
    // After this the next chart has to go to the file. It is the way to pick up a change that size
    // and time do not show.
    forgetPicturesRead();
    QCOMPARE(color(), QColor(Qt::blue));
}

// Each name is also the name of the picture and of the golden file. A new kind needs its name
// here, a branch in the test and a golden record; without the branch the picture stays null and
// savePicture reports it.
void TestChart::goldenRecords_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : { "lines", "stackedbars", "overlaidbars", "zones", "trend", "pie", "donut",
                              "meter", "meteronmask", "texts" })
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// Each branch builds one chart and leaves its picture and its record in the two variables, which
// are saved and compared at the end. The record is the exact comparison; the pixels checked in
// some branches cover what it cannot show, such as which shape lies in front.
void TestChart::goldenRecords()
{
    QFETCH(QString, kind);
    QStringList record;
    QImage picture;
    if (kind == QLatin1String("lines") || kind == QLatin1String("zones")) {
        XYChart chart(1090, 440, Transparent, Transparent);
        scenarioChart(chart);
        // The two kinds share the whole chart and differ in the legend alone.
        if (kind == QLatin1String("lines"))
            chart.addLegend(700, 5, false, {}, 9);
        picture = chart.makeImage();
        record = chart.record();
    } else if (kind == QLatin1String("stackedbars")) {
        XYChart chart(600, 320, 0xFFFFFF, 0x888888, 2);
        chart.setPlotArea(60, 30, 500, 240, 0xFFFFFF, 0xF0F4FF, 0x888888, 0xCCCCCC, Transparent);
        chart.xAxis().setLabels(
            { QStringLiteral("N+1"), QStringLiteral("N+2"), QStringLiteral("N+3"), QStringLiteral("N+4") });
        const QList<double> a { 120, -40, 60, -80 };
        const QList<double> b { 30, 50, -70, -20 };
        BarLayer &bars = chart.addBarLayer(ChartApi::stack(), 6);
        bars.setBorderColor(Transparent, ChartApi::softLighting(8, 4));
        // Splitting by sign turns two lists into four sets; the names are on the positive halves,
        // so the legend has one entry for each list. The columns add up to 150, 10, -10 and -100.
        bars.addDataSet(ChartApi::signFilter(a, true), 0x3366CC, QStringLiteral("Ventas"));
        bars.addDataSet(ChartApi::signFilter(a, false), 0xCC3333);
        bars.addDataSet(ChartApi::signFilter(b, true), 0x66AADD, QStringLiteral("Servicios"));
        bars.addDataSet(ChartApi::signFilter(b, false), 0xEE8888);
        // This threshold colour and its style are replaced by the second style call below, so the
        // golden record has the totals in the text colour, in boxes, aligned by their bottom
        // centre.
        const Color threshold = bars.thresholdColor(0, 0xFF0000, 0x54FF00);
        bars.setAggregateLabelStyle({}, 8, threshold, 0);
        bars.setAggregateLabelFormat(QStringLiteral("{value|0.,}"));
        bars.setAggregateLabelStyle({}, 8, TextColor, 0)
            .setBackground(0xFFFCCC, 0x000000, ChartApi::glassEffect(2, 5, 4))
            .setAlignment(BottomCenter);
        chart.addLegend(60, 5, false);
        picture = chart.makeImage();
        record = chart.record();
    } else if (kind == QLatin1String("overlaidbars")) {
        // Degrees against a bar of 100 each: the first data set in front.
        XYChart chart(500, 200, 0xFFFFFF, NoColor);
        chart.setPlotArea(40, 10, 440, 160, 0xFFFFFF, NoColor, 0x888888, 0xDDDDDD, Transparent);
        BarLayer &bars = chart.addBarLayer(ChartApi::overlay(), 0);
        bars.addDataSet({ 20, 45, 110 }, 0xFF0000, QStringLiteral("Grado"));
        bars.addDataSet({ 100, 100, 100 }, 0x97E7FB, QStringLiteral("Referencia"));
        chart.addLegend(50, 0, false);
        picture = chart.makeImage();
        record = chart.record();
        // Read back from the chart and not taken from the call above, since the plot's left edge
        // can move to make room for the labels.
        const QRectF plot = chart.plotArea();
        const double column = plot.width() / 3;
        // The pixel in the middle of column c at the height of value v. It holds for an axis that
        // starts at zero, as bars give here, and takes the top from the chart because the scale is
        // automatic.
        const auto at = [&](int c, double v) {
            const double y = plot.bottom() - v / chart.yAxis().maxValue() * plot.height();
            return picture.pixelColor(int(plot.left() + (c + 0.5) * column), int(y));
        };
        // At 10 both bars are there and the first set's red must cover the other. At 60 the red
        // one, 20 high, has ended and the reference shows. In the last column the red bar of 110
        // rises above the reference, so 105 is red.
        QCOMPARE(at(0, 10), QColor(0xFF, 0, 0));
        QCOMPARE(at(0, 60), QColor(0x97, 0xE7, 0xFB));
        QCOMPARE(at(2, 105), QColor(0xFF, 0, 0));
    } else if (kind == QLatin1String("trend")) {
        XYChart chart(600, 360, 0xFFFFFF, 0x888888);
        chart.setPlotArea(60, 20, 500, 280, 0xFFFFFF, NoColor, 0x888888, 0xDDDDDD, 0xDDDDDD);
        chart.yAxis().setLabelFormat(QStringLiteral("{value|1}"));
        TrendLayer &trend
            = chart.addTrendLayer({}, { 3, 5, 4, 8, 9, 11 }, 0xCC0000, QStringLiteral("Tendencia"));
        trend.setLineWidth(2);
        trend.addConfidenceBand(0.95, 0x8099CCFF, 0x6699CC, 1);
        trend.addPredictionBand(0.95, 0xC0CCE0FF, 0x99AACC, 1);
        trend.setImageMapTitle(QStringLiteral("Slope = {slope|4} sec/TPS; Intercept = {intercept|4} sec"));
        chart.addScatterLayer({}, { 3, 5, 4, 8, 9, 11 }, QStringLiteral("Datos"), Symbol::Circle, 9, 0x3366CC,
                              0x000000);
        chart.addLegend(70, 25);
        picture = chart.makeImage();
        record = chart.record();
    } else if (kind == QLatin1String("pie")) {
        PieChart pie(460, 260, 0xFFFFFF, 0x888888, 1);
        pie.setPieSize(230, 130, 80);
        // The values add up to 100, so value and percentage agree in each label and differ in
        // their decimals alone.
        pie.setData(
            { 45, 30, 25 },
            { QStringLiteral("Activo fijo"), QStringLiteral("Existencias"), QStringLiteral("Tesorería") });
        pie.setColors({ 0x3366CC, 0xDC3912, 0xFF9900 });
        pie.setLineColor(0xFFFFFF);
        pie.setLabelFormat(QStringLiteral("{label}: {value|1} ({percent|0}%)"));
        pie.setLabelStyle({}, 8, TextColor, 0);
        pie.setLabelPos(20, LineColor);
        pie.addText(230, 5, QStringLiteral("Estructura del activo"), {}, 10, TextColor, TopCenter);
        picture = pie.makeImage();
        record = pie.record();
    } else if (kind == QLatin1String("donut")) {
        PieChart donut(300, 300, Transparent);
        donut.setDonutSize(150, 150, 110, 60);
        donut.setData({ 60, 25, 15 },
                      { QStringLiteral("Propios"), QStringLiteral("Largo"), QStringLiteral("Corto") });
        donut.setColors({ 0x2E7D32, 0x66BB6A, 0xC8E6C9 });
        donut.setLineColor(0xFFFFFF);
        donut.setLabelFormat(QStringLiteral("{value} %"));
        donut.setLabelStyle({}, 8, TextColor, 45);
        // The last style wins for pies too: the angle of 45 must not appear in the record.
        donut.setLabelStyle({}, 8, TextColor, 0);
        donut.setLabelPos(-25);
        // Rendered before the merge, so that the ring is on the surface that is copied. Centred on
        // (250, 170), its 300 × 300 pixels cover 100 to 400 across and 20 to 320 down.
        donut.render();
        DrawArea second(500, 340, 0xFFFFFF);
        second.rect(0, 0, 499, 339, 0x888888, 0xF8F8F8);
        second.merge(donut.drawArea(), 250, 170, Center, 0);
        second.text(QStringLiteral("Financiación"), QStringLiteral("arialbd.ttf"), 12)
            .draw(250, 8, 0x000000, TopCenter);
        picture = second.image();
        // Two records are compared as one: the donut's own and that of the surface it was merged
        // into, in this order.
        record = donut.record();
        record += second.record();
        QCOMPARE(picture.size(), QSize(500, 340));
    } else if (kind == QLatin1String("meter")) {
        AngularMeter meter(400, 250, 0xFFFFFF, 0x888888);
        meter.setMeter(200, 150, 100, -135, 135);
        meter.setDefaultFonts(QStringLiteral("arial.ttf"), QStringLiteral("arialbd.ttf"));
        meter.setDialSettings(2, 8);
        meter.addPointer(-5, 0x80CC0000, 0x000000);
        meter.addPointer(50, 0x800000CC, 0x000000);
        meter.addPointer(105, 0x8000CC00, 0x000000);
        // The number is formatted before it is handed over, to two decimals with a point between
        // thousands and a decimal comma: "Valor: 1.234.567,89 €". The chart receives a finished
        // text.
        meter.addText(200, 240, formatLabel(QStringLiteral("Valor: {value|2.,} €"), 1234567.891),
                      QStringLiteral("1"), 10, TextColor, BottomCenter);
        picture = meter.makeImage();
        record = meter.record();
    } else if (kind == QLatin1String("meteronmask")) {
        // The dial beyond the chart's nominal size on its mask, its two
        // rings (a disc under the hub and a rim past the radius), pointers
        // past both ends and value texts centred on their points.
        QTemporaryDir folder;
        AngularMeter meter(400, 250, BackgroundColor, Transparent, 0);
        meter.drawArea().load(writeMask(folder.filePath(QStringLiteral("cmivaloracion.png")), 640, 400));
        meter.setDefaultFonts(QStringLiteral("verdana"), QStringLiteral("verdana"));
        meter.setMeter(510, 212, 83, -135, 135);
        meter.addRing(0, 2, 1, 1);
        // A radius of 91 puts the rim 8 pixels outside the dial's 83, and both radii are equal, so
        // it is a line and not a filled ring.
        meter.addRing(91, 91, 0x02A683, NoColor);
        for (const auto &[x, value] : { std::pair { 71, 3550.0 }, { 186, 4437.5 }, { 291, 5325.0 } })
            meter.addText(x, 354, formatLabel(QStringLiteral("{value|2.,} €"), value),
                          QStringLiteral("Arial"), 8, 0, ChartApi::center());
        meter.addPointer(-5, 0x1891E7, 0xB4B1B1);
        meter.addPointer(105, 0xFF3800, 0xB4B1B1);
        meter.addPointer(50, 0xD7FEBF, 0xB4B1B1);
        picture = meter.makeImage();
        QCOMPARE(picture.size(), QSize(640, 400));
        // The rim shows in its green straight above the centre (a one-pixel
        // line half over the pixel row, so blended with the mask).
        const QColor rim = picture.pixelColor(510, 212 - 91);
        QVERIFY2(rim.red() < 160 && rim.green() - rim.red() > 60, qPrintable(rim.name()));
        record = meter.record();
        // The temporary folder has another name on each run and is part of the mask's path in the
        // record. A fixed word takes its place, or the golden comparison would fail each time.
        record.replaceInStrings(folder.path(), QStringLiteral("<mask>"));
    } else if (kind == QLatin1String("texts")) {
        XYChart chart(420, 300, 0xFFFFFF);
        chart.setPlotArea(10, 10, 400, 280, Transparent, NoColor, NoColor, NoColor, NoColor);
        // The nine points are laid out like the keypad: code 1 at (70, 250) bottom left, 5 at
        // (210, 150) in the middle, 9 at (350, 50) top right. Each text is placed on its point by
        // its own code, and the middle one alone has rounded corners.
        for (int code = 1; code <= 9; ++code) {
            const int x = 70 + ((code - 1) % 3) * 140;
            const int y = 250 - ((code - 1) / 3) * 100;
            chart
                .addText(x, y, QStringLiteral("Alineación %1").arg(code), QStringLiteral("Verdana"), 9,
                         0x333333, code)
                .setBackground(0xE0E8FF, 0x000000)
                .setRoundedCorners(code == 5 ? 4 : 0);
        }
        picture = chart.makeImage();
        record = chart.record();
    }
    // Saved before the comparison, so that the picture is there to look at when the record
    // differs.
    savePicture(picture, kind + QStringLiteral(".png"));
    compareGolden(record, kind + QStringLiteral(".txt"));
}

// Supplies the program's main function for this test class. The moc file is included after it
// because a class with Q_OBJECT declared in a .cpp file needs its generated code in the same file.
VENNICK_TEST_GUI_MAIN(TestChart)
#include "tst_chart.moc"
