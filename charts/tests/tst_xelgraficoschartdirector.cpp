// The chart object: the data text, the y axis it sets, colours with
// transparency, highlight zones, label styles of the two forms, texts,
// silent and raised failures, output, rings and a golden record of a
// scenario chart.
#include "charts/imagewriter.h"
#include "charts/labelformat.h"
#include "charts/tests/support/golden.h"
#include "charts/tests/support/guimain.h"
#include "charts/xelgraficoschartdirector.h"
#include "common/vberror.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace charts;

namespace {

using testsupport::compareGolden;
using testsupport::pictureFolder;
using testsupport::writeMask;

// Returns the first match in record order, or an empty string when there is none, so callers test
// isEmpty() for absence. The fragment has to be specific enough to pick out a single kind of line.
QString lineWith(const QStringList &record, const QString &fragment)
{
    for (const QString &line : record)
        if (line.contains(fragment))
            return line;
    return {};
}

// Matches keep the order of the record, so an index into the result is the order in which the
// chart recorded those lines.
QStringList linesWith(const QStringList &record, const QString &fragment)
{
    QStringList out;
    for (const QString &line : record)
        if (line.contains(fragment))
            out.append(line);
    return out;
}

// The Qt Test macros return from this helper and not from the test that calls it: a wrong or
// missing error marks the test as failed, but its next statements still run. An exception of
// another type passes through.
template<typename F> void expectError(F &&call, int number)
{
    try {
        call();
        QFAIL("no error raised");
    } catch (const common::VbError &e) {
        QCOMPARE(e.number(), number);
    }
}

// Keeps every picture it is handed, null ones included, so tests can check how many times the
// chart was shown and in what order. The image map is ignored.
class RecordingSink : public PictureSink
{
public:
    void setPicture(const QImage &picture, const QList<ImageMapArea> &) override { pictures.append(picture); }
    QList<QImage> pictures;
};

// A new object with a 600 × 400 chart, plot area from (50, 20).
void initialise(XelGraficosChartDirector &g, PictureSink *sink = nullptr, const QString &mask = {})
{
    // The height comes before the width: 400, 600 gives a picture 600 wide and 400 high.
    g.InicializarGrafico(sink, 400, 600, 50, 20, 0, 0, mask);
}

// Writes the data table on one line: blanks between cells, " | " between series and "-" for an
// empty cell, so a cell without a number can be told from a zero.
QString cells(const XelGraficosChartDirector &g)
{
    QStringList rows;
    for (const auto &row : g.datos()) {
        QStringList out;
        for (const auto &cell : row)
            out.append(cell ? cell->toString() : QStringLiteral("-"));
        rows.append(out.join(QLatin1Char(' ')));
    }
    return rows.join(QStringLiteral(" | "));
}

} // namespace

// The class has no fields and each test builds its own chart object, so no data, labels or zones
// carry over from one test to the next.
class TestXelGraficos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dataText_data();
    void dataText();
    void emptyTextKeepsTheData();
    void axisOfANewObject_data();
    void axisOfANewObject();
    void givenEndsUseTheAutomaticScale();
    void escala();
    void seriesReadsRaiseOutOfRange();
    void maximoYMinimoSerie();
    void serieStringIsAllOrNothing();
    void xLabels();

    void colorConTransparencia_data();
    void colorConTransparencia();
    void threeZonesFillBetweenTheirLines();
    void zoneAtTheBottomOfTheAxisDrawsNothing();
    void zoneBoundAboveTheTopIsClamped();
    void zoneOnAMissingSeriesRaisesBeforeAdding();
    void bandOfWidthZeroRecordsItsFill();

    void lineLabelStyles_data();
    void lineLabelStyles();
    void barsSplitBySign();
    void namedSeriesLabelsAndLegend();
    void shortFormsOfTheOtherPrograms();
    void secondSetUpKeepsTheLayersUsable();
    void textFitsItsBox();
    void boxPatternFromTheInstallationFolder();
    void box3FillsWithANumber();

    void saveIntoAnUnwritableFolderIsSilent();
    void missingMaskDrawsWithoutIt();
    void refreshShowsThePicture();
    void rings();

    void scenarioChartGolden();
    void paintedOnWorkersAsDrawnHere_data();
    void paintedOnWorkersAsDrawnHere();
};

void TestXelGraficos::dataText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("cells");
    // "@" closes a cell and "#" starts the next series.
    QTest::newRow("two by three") << "120@80@95@#60@75@70@" << 2 << 3 << "120 80 95 | 60 75 70";
    // The first series sets the number of columns. A shorter one is filled up with empty cells,
    // and in the next row a longer one loses its surplus.
    QTest::newRow("short second") << "1@2@3@#4@5@" << 2 << 3 << "1 2 3 | 4 5 -";
    QTest::newRow("long second") << "1@2@#3@4@5@6@" << 2 << 2 << "1 2 | 3 4";
    // The last "#" opens one more series with nothing in it, so the count is 3 and its cells are
    // all empty.
    QTest::newRow("final hash") << "10@20@#30@40@#" << 3 << 2 << "10 20 | 30 40 | - -";
    // A text that is no number keeps its column as an empty cell, so the values after it stay
    // under their own labels.
    QTest::newRow("not a number") << "5@abc@7@" << 1 << 3 << "5 - 7";
    QTest::newRow("decimal comma") << "1155,66@" << 1 << 1 << "1155,66";
    QTest::newRow("grouped") << "1.155,66@" << 1 << 1 << "1155,66";
    QTest::newRow("tiny exponent") << "5,55111512312578E-17@" << 1 << 1 << "0";
    QTest::newRow("no final at") << "1@2" << 1 << 2 << "1 2";
    // With no cells in the first series there are no columns, so the second loses its 1 and 2 as
    // well. The expected text is two empty rows joined by the separator.
    QTest::newRow("empty first series") << "#1@2@" << 2 << 0 << " | ";
}

void TestXelGraficos::dataText()
{
    QFETCH(QString, text);
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(text, 0, 0);
    QTEST(g.NumeroSeries, "series");
    QTEST(g.NumeroColumnas, "columns");
    QTEST(cells(g), "cells");
    // There is one label slot per column even before labels are given.
    QCOMPARE(g.rotulos().size(), g.NumeroColumnas);
}

void TestXelGraficos::emptyTextKeepsTheData()
{
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(QStringLiteral("1@2@3@"), 0, 0);
    const double top = g.YMaxima;
    // An empty text sets the series count to 0 and returns with the cells, the columns and the
    // axis ends as they were. The count and the table therefore disagree afterwards, and code that
    // loops over the data has to choose which of them to follow.
    g.AñadirDatos(QString(), 0, 0);
    QCOMPARE(g.NumeroSeries, 0);
    QCOMPARE(g.NumeroColumnas, 3);
    QCOMPARE(cells(g), QStringLiteral("1 2 3"));
    QCOMPARE(g.YMaxima, top);
}

void TestXelGraficos::axisOfANewObject_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("yMin");
    QTest::addColumn<double>("yMax");
    QTest::addColumn<QString>("axis");
    // The ends a tenth beyond the data, the ticks at a round step between them.
    QTest::newRow("positive") << "120@80@95@" << 0.0 << 132.0 << "yaxis min 0 max 132 step 20 ";
    // With a negative value both ends move out by a tenth: -50 * 1.1 = -55 and 200 * 1.1 = 220.
    // With positive data alone, as in the row before, the bottom is 0 and the top 120 * 1.1 = 132.
    QTest::newRow("both signs") << "-50@10@200@" << -55.0 << 220.0 << "yaxis min -55 max 220 step 25 ";
    QTest::newRow("ends half to even") << "20@-10@" << -11.0 << 22.0 << "yaxis min -11 max 22 step 5 ";
    // The empty cell takes no part in the top, which is 7 * 1.1 = 7.7.
    QTest::newRow("middle cell not a number") << "5@abc@7@" << 0.0 << 7.7 << "yaxis min 0 max 7.7 ";
    // The fields keep 0 and 0, but an axis needs a height, so the chart draws it from 0 to 1.
    QTest::newRow("all zero") << "0@0@0@" << 0.0 << 0.0 << "yaxis min 0 max 1 ";
}

void TestXelGraficos::axisOfANewObject()
{
    QFETCH(QString, text);
    QFETCH(QString, axis);
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(text, 0, 0);
    QTEST(g.YMinima, "yMin");
    QTEST(g.YMaxima, "yMax");
    // The axis line is read from the record after rendering, when the ends and the tick step have
    // been settled.
    g.Grafico->render();
    const QString line = lineWith(g.Grafico->record(), QStringLiteral("yaxis "));
    // The expected texts end in a blank, so "max 132 " cannot match a longer number such as 1320.
    QVERIFY2(line.startsWith(axis), qPrintable(line));
}

void TestXelGraficos::givenEndsUseTheAutomaticScale()
{
    XelGraficosChartDirector g;
    initialise(g);
    // 100 is given as the top of the axis and 0 leaves the bottom to the default. The fields take
    // these ends at once, before anything is drawn.
    g.AñadirDatos(QStringLiteral("120@80@95@"), 100, 0);
    QCOMPARE(g.YMaxima, 100.0);
    QCOMPARE(g.YMinima, 0.0);
    g.DibujarSerie_Lineas(1, 0x0000FF, 0x0000FF, true, {});
    // Reads the ends of the drawn axis back into YMinima and YMaxima, replacing the values that
    // were set with the data.
    g.ObtenerEscalas_EjeY();
    // The automatic scale covers the data, not the 100 kept for the zones.
    QVERIFY(g.YMaxima >= 120);
    QVERIFY(g.YMinima <= 80);
    // 132 would be the tenth-beyond rule for a top value of 120, which must not apply once an end
    // was given.
    QVERIFY(g.YMaxima != 132);
}

void TestXelGraficos::escala()
{
    {
        XelGraficosChartDirector g;
        initialise(g);
        g.AñadirDatos(QStringLiteral("80@100@120@"), 0, 0);
        // -1 scales over all the data. With no negative value the margin is a twentieth: 80 * 0.95
        // = 76 and 120 * 1.05 = 126.
        g.Escala(-1, false);
        g.ObtenerEscalas_EjeY();
        QCOMPARE(g.YMinima, 76.0);
        QCOMPARE(g.YMaxima, 126.0);
    }
    {
        XelGraficosChartDirector g;
        initialise(g);
        g.AñadirDatos(QStringLiteral("80@-1@120@"), 0, 0);
        g.Escala(-1, false);
        g.ObtenerEscalas_EjeY();
        // One negative value changes the margin to a tenth on both sides: -1 * 1.1 = -1.1 and 120
        // * 1.1 = 132.
        QCOMPARE(g.YMinima, -1.1);
        QCOMPARE(g.YMaxima, 132.0);
    }
    {
        XelGraficosChartDirector g;
        initialise(g);
        g.AñadirDatos(QStringLiteral("500@600@700@#0@25@50@"), 0, 0);
        // Here series 2 alone sets the axis: its 0 to 50 is taken without a margin, and the 700 of
        // series 1 is left out.
        g.Escala(2, true);
        QCOMPARE(g.YMinima, 0.0);
        QCOMPARE(g.YMaxima, 50.0);
        g.ObtenerEscalas_EjeY();
        QCOMPARE(g.YMaxima, 50.0);
        // A series out of range ends silently.
        g.Escala(5, true);
        QCOMPARE(g.YMaxima, 50.0);
    }
}

void TestXelGraficos::seriesReadsRaiseOutOfRange()
{
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(QStringLiteral("1@2@#3@4@"), 0, 0);
    // Callers number the series from 1, while the cells inside the returned row count from 0. Both
    // 0 and 3 are therefore out of range for two series.
    QCOMPARE(g.DevolverDatosY(2).size(), std::size_t(2));
    QVERIFY(!g.DevolverDatosY(2)[1] || g.DevolverDatosY(2)[1]->toDouble() == 4.0);
    double value = 0;
    QString label;
    expectError([&] { g.DevolverDatosY(3); }, 9);
    expectError([&] { g.DevolverDatosY(0); }, 9);
    expectError([&] { g.MaximoSerie(3, value, label, 1); }, 9);
    // The last argument is the column to start from, also counted from 1, and column 3 does not
    // exist here.
    expectError([&] { g.MinimoSerie(1, value, label, 3); }, 9);
    // An object without a set-up chart raises 91, the Visual Basic number for an object variable
    // that is not set, instead of following a null pointer.
    XelGraficosChartDirector empty;
    expectError([&] { empty.RotulosY_formato(QStringLiteral("{value}")); }, 91);
    expectError([&] { empty.Refrescar(); }, 91);
    expectError([&] { empty.RefrescarPie(); }, 91);
}

void TestXelGraficos::maximoYMinimoSerie()
{
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(QStringLiteral("5@9@9@-2@#x@3@"), 0, 0);
    g.RotulosX_Enumerados(QStringLiteral("2021@2022@2023@2024@"));
    double value = 0;
    QString label;
    g.MaximoSerie(1, value, label, 1);
    QCOMPARE(value, 9.0);
    // The 9 stands in columns 2 and 3; the first one found keeps its label, so equal values must
    // not replace it.
    QCOMPARE(label, QStringLiteral("2022"));
    g.MinimoSerie(1, value, label, 1);
    QCOMPARE(value, -2.0);
    QCOMPARE(label, QStringLiteral("2024"));
    // From column 4 on only the -2 counts; an empty cell counts as 0.
    g.MaximoSerie(1, value, label, 4);
    QCOMPARE(value, -2.0);
    g.MinimoSerie(2, value, label, 1);
    QCOMPARE(value, 0.0);
    // The "x" cell in column 1 reads as 0 and so beats the 3, and the two padded columns after it
    // are only ties.
    QCOMPARE(label, QStringLiteral("2021"));
}

void TestXelGraficos::serieStringIsAllOrNothing()
{
    XelGraficosChartDirector g;
    // No chart is set up here: the text is parsed on its own, and an empty one gives no result.
    QVERIFY(!g.DevolverDatosSerieString(QString()));
    // The good 3 is dropped along with the bad x, so a caller never gets a list shorter than the
    // text it passed.
    QVERIFY(!g.DevolverDatosSerieString(QStringLiteral("3@x@")));
    const auto values = g.DevolverDatosSerieString(QStringLiteral("16711680@65280@1,5@"));
    QVERIFY(values);
    QCOMPARE(values->size(), 3);
    // The decimal comma is understood here too, so "1,5" is 1.5.
    QCOMPARE(values->at(2).toDouble(), 1.5);
}

void TestXelGraficos::xLabels()
{
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(QStringLiteral("1@2@3@"), 0, 0);
    g.RotulosX_Enumerados(QStringLiteral("a@b@"));
    // Two labels for three columns: the last one is filled with an empty text, so the lists keep
    // the length of the data.
    QCOMPARE(g.rotulos(), QStringList({ "a", "b", "" }));
    QCOMPARE(g.Grafico->xAxis().labels(), QStringList({ "a", "b", "" }));
    // More labels than columns: Rotulos filled, the axis left as it was.
    g.RotulosX_Enumerados(QStringLiteral("x@y@z@w@"));
    QCOMPARE(g.rotulos(), QStringList({ "x", "y", "z" }));
    QCOMPARE(g.Grafico->xAxis().labels(), QStringList({ "a", "b", "" }));
    // New data clear the labels.
    g.AñadirDatos(QStringLiteral("1@2@"), 0, 0);
    QCOMPARE(g.rotulos(), QStringList({ "", "" }));
}

void TestXelGraficos::colorConTransparencia_data()
{
    QTest::addColumn<quint32>("color");
    QTest::addColumn<int>("transparency");
    QTest::addColumn<quint32>("result");
    // The transparency goes into the top byte: 150 is 0x96, so red becomes 0x96FF0000. In this
    // notation 0 is opaque, the reverse of the alpha that Qt uses.
    QTest::newRow("red 150") << 0xFF0000u << 150 << 0x96FF0000u;
    QTest::newRow("cyan 128") << 0x01FBFBu << 128 << 0x8001FBFBu;
    QTest::newRow("blue opaque") << 0x0000FFu << 0 << 0x000000FFu;
    // A top byte already present in the colour is replaced and not added to: 0x7F goes and 16,
    // which is 0x10, takes its place.
    QTest::newRow("top byte dropped") << 0x7F123456u << 16 << 0x10123456u;
    // 256 does not fit in one byte. The result is 0 as a whole, not the colour with a shortened
    // transparency.
    QTest::newRow("out of range") << 0xFF0000u << 256 << 0u;
}

void TestXelGraficos::colorConTransparencia()
{
    QFETCH(quint32, color);
    QFETCH(int, transparency);
    QTEST(XelGraficosChartDirector::ColorConTransparencia(color, transparency), "result");
}

void TestXelGraficos::threeZonesFillBetweenTheirLines()
{
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(QStringLiteral("10@20@30@#-5@6@7@"), 0, 0);
    g.Dibujar_ZonasResalte_Valores(QStringLiteral(""), 0, 0xFF0000, 200, 2);
    g.Dibujar_ZonasResalte_Valores(5, 15, 0x00FF00, 150, 2);
    g.Dibujar_ZonasResalte_Valores(QStringLiteral("2S"), QStringLiteral("1S"), 0x0000FF, 100);
    QCOMPARE(g.NumeroZonasResalte, 6);
    g.Grafico->render();
    const QStringList record = g.Grafico->record();
    const QStringList fills = linesWith(record, QStringLiteral(" fill between "));
    QCOMPARE(fills.size(), 3);
    // 100 is 0x64 in the top byte. The transparency belongs to the fill; the border lines are
    // recorded with 00 there.
    QVERIFY2(fills.at(2).contains(QStringLiteral("fill between 4 and 5 colors #640000ff #640000ff")),
             qPrintable(fills.at(2)));
    QVERIFY(
        !lineWith(record, QStringLiteral("[30 30 30] color #000000ff name \"Target Zone\"")).isEmpty()
        || !lineWith(record, QStringLiteral("[10 20 30] color #000000ff name \"Target Zone\"")).isEmpty());
    // A bound written as "2S" follows the values of series 2 point by point, where a number gives
    // a level line.
    QVERIFY(!lineWith(record, QStringLiteral("[-5 6 7] color #000000ff name \"\"")).isEmpty());
    QVERIFY(!lineWith(record, QStringLiteral("[15 15 15] color #0000ff00 name \"Target Zone\" width 2"))
                 .isEmpty());
}

void TestXelGraficos::zoneAtTheBottomOfTheAxisDrawsNothing()
{
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(QStringLiteral("10@20@"), 0, 0);
    // With positive data the axis starts at 0, so a zone from 0 to 0 lies on its bottom edge and
    // is left out.
    g.Dibujar_ZonasResalte_Valores(0, 0, 0xFF0000, 200, 2);
    QCOMPARE(g.NumeroZonasResalte, 0);

    XelGraficosChartDirector below;
    initialise(below);
    below.AñadirDatos(QStringLiteral("-10@20@"), 0, 0);
    // The lowest value -10 puts the bottom of the axis at -11, so 0 is now inside it and the same
    // call adds both lines.
    below.Dibujar_ZonasResalte_Valores(0, 0, 0xFF0000, 200, 2);
    QCOMPARE(below.NumeroZonasResalte, 2);
    below.Grafico->render();
    QVERIFY(!lineWith(below.Grafico->record(),
                      QStringLiteral("[0 0] color #00ff0000 name \"Target Zone\" width 2"))
                 .isEmpty());
}

void TestXelGraficos::zoneBoundAboveTheTopIsClamped()
{
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(QStringLiteral("100@50@"), 0, 0); // YMaxima 110
    // 5000 is cut to the top of the axis, 110, and the empty second bound stands for the top as
    // well. The first bound's line has no name and the second carries "Target Zone".
    g.Dibujar_ZonasResalte_Valores(5000, QStringLiteral(""), 0x00FF00, 100, 1);
    // The number given as text is cut to 110 too, while -20 stays although the axis starts at 0.
    // This makes the second line named "Target Zone" at 110.
    g.Dibujar_ZonasResalte_Valores(-20, QStringLiteral("500"), 0x00FF00, 100, 1);
    g.Grafico->render();
    const QStringList record = g.Grafico->record();
    QVERIFY(!lineWith(record, QStringLiteral("[110 110] color #0000ff00 name \"\"")).isEmpty());
    QVERIFY(!lineWith(record, QStringLiteral("[-20 -20] color #0000ff00 name \"\"")).isEmpty());
    QCOMPARE(linesWith(record, QStringLiteral("[110 110] color #0000ff00 name \"Target Zone\"")).size(), 2);
}

void TestXelGraficos::zoneOnAMissingSeriesRaisesBeforeAdding()
{
    QString eight;
    for (int s = 0; s < 8; ++s)
        eight += QStringLiteral("1@2@#");
    // Takes off the last "#", which would open a ninth, empty series and make "9S" valid.
    eight.chop(1);
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(eight, 0, 0);
    QCOMPARE(g.NumeroSeries, 8);
    // The first bound is good and the second is not. Both have to be resolved before a line is
    // added, or the chart would be left with half a zone and an odd count.
    expectError(
        [&] { g.Dibujar_ZonasResalte_Valores(QStringLiteral("1S"), QStringLiteral("9S"), 0xFF0000, 100, 2); },
        9);
    // A bound with the series mark but no number ends in the same error and is not taken as a
    // plain value.
    expectError([&] { g.Dibujar_ZonasResalte_Valores(QStringLiteral("S"), 5, 0xFF0000, 100, 2); }, 9);
    expectError([&] { g.Dibujar_ZonasResalte_Series(1, 9, 0xFF0000, 100); }, 9);
    QCOMPARE(g.NumeroZonasResalte, 0);
    g.Grafico->render();
    QVERIFY(lineWith(g.Grafico->record(), QStringLiteral("layer ")).isEmpty());
}

void TestXelGraficos::bandOfWidthZeroRecordsItsFill()
{
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(QStringLiteral("10@20@"), 0, 0);
    g.Dibujar_ZonasResalte_Valores(5, 15, 0x00CC00, 150, 0);
    g.Grafico->render();
    const QStringList record = g.Grafico->record();
    // 150 is 0x96, the transparency in the chart's own notation.
    QVERIFY(!lineWith(record, QStringLiteral("fill between 0 and 1 colors #9600cc00 #9600cc00")).isEmpty());
    QVERIFY(
        !lineWith(record, QStringLiteral("[15 15] color #0000cc00 name \"Target Zone\" width 0")).isEmpty());
    int lines = 0, fills = 0;
    for (const common::DrawingItem &item : g.Grafico->drawArea().surface().items()) {
        // The record keeps border lines of width 0, but they must not reach the painted items,
        // where an opaque stroke would appear as 0xFF00CC00.
        lines += item.kind == common::DrawingItem::Kind::Polyline && item.stroke == 0xFF00CC00;
        // Painted colours use alpha, so the transparency of 150 turns into 255 - 150 = 105, which
        // is 0x69.
        fills += item.kind == common::DrawingItem::Kind::Polygon && item.fill == 0x6900CC00;
    }
    QCOMPARE(lines, 0);
    QVERIFY(fills > 0);
}

void TestXelGraficos::lineLabelStyles_data()
{
    QTest::addColumn<int>("size"); // -1: the short form
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("verdana");
    QTest::newRow("short form")
        << -1 << "font \"\" size 8 color #ffff0002 angle 0 box #00fffccc #00000000 glass 2 5 4" << false;
    QTest::newRow("long form") << 11 << "font \"Verdana\" size 11 color #ffff0002 angle 0 box #00fffccc"
                               << true;
}

void TestXelGraficos::lineLabelStyles()
{
    QFETCH(int, size);
    QFETCH(QString, style);
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(QStringLiteral("1@2@3@"), 0, 0);
    // The short form takes no font size. Its third argument is 0 here, and the line is recorded as
    // #ff000000, fully transparent, which leaves the symbols in their own colour.
    if (size < 0)
        g.DibujarSerie_Lineas(1, 0x0000FF, 0, true, QStringLiteral("{value}"));
    else
        g.DibujarSerie_Lineas(1, 0x0000FF, 0x0000FF, true, QStringLiteral("{value}"), qint16(size));
    g.Grafico->render();
    const QStringList record = g.Grafico->record();
    // The three numbers are layer, data set and column, all counted from 0, so this is the label
    // of the first point.
    const QString label = lineWith(record, QStringLiteral("label 0.0.0 \"1\""));
    QVERIFY2(label.contains(style), qPrintable(label));
    // The short form must not name Verdana anywhere in the record; the long form must.
    QTEST(recordText(record).contains(QStringLiteral("Verdana")), "verdana");
    const QString set = lineWith(record, QStringLiteral("dataset 0.0"));
    QVERIFY2(set.contains(QStringLiteral("symbol 2 9 #000000ff #ffffffff 1")), qPrintable(set));
    QVERIFY(lineWith(record, QStringLiteral("layer 0 line width 2")).size() > 0);
    if (size < 0)
        QVERIFY2(set.contains(QStringLiteral("color #ff000000")), qPrintable(set));
}

// A named series labels each column with its own template, a series not
// drawn stays out of the legend, so do the zones; the y axis reads as
// amounts.
void TestXelGraficos::namedSeriesLabelsAndLegend()
{
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(QStringLiteral("100@120@130@#100@120@125@#100@120@140@"), 0, 0);
    g.DibujarSerie_Lineas(1, 0x0491FE, 0x0491FE, true, QStringLiteral("{value|2.,} €"), 8);
    g.DibujarSerie_Lineas(2, 0xFFCC00, 0xFFCC00, true, QStringLiteral("{value|2.,} €"), 8);
    g.Dibujar_ZonasResalte_Valores(QStringLiteral("2S"), QStringLiteral("1S"), 0xFF0000, 150, 0);
    const QString importe = amountTemplate(2, QStringLiteral("€"));
    // The list goes by column: "Real" for the first, "Más probable" for the second. The third
    // column has no entry and falls back to the template given when the series was drawn.
    g.RotularSerie(1, QStringLiteral("Más probable"),
                   { QStringLiteral("Real: ") + importe, QStringLiteral("Más probable: ") + importe });
    // An empty entry hides the label of its column, which differs from a missing one. Of this
    // series just the 125 in the third column is labelled.
    g.RotularSerie(2, QStringLiteral("Media"), { QString(), QString(), QStringLiteral("Media: ") + importe });
    g.RotularSerie(3, QStringLiteral("Con la inversión"), { importe }); // never drawn
    g.RotulosY_Importe(QStringLiteral("€"));
    g.Leyenda(450, 30, QStringLiteral("Arial"), 9, 0xFFFFFF);
    g.Refrescar();
    const QStringList record = g.Grafico->record();
    const QString nbsp(QChar(0x00A0));
    const QStringList labels = linesWith(record, QStringLiteral("label "));
    QStringList texts;
    // Takes what stands between the first pair of quotes in the record line, which is the label's
    // text.
    for (const QString &l : labels)
        texts.append(l.section(u'"', 1, 1));
    QCOMPARE(texts,
             QStringList({ QStringLiteral("Real: 100,00") + nbsp + u'€',
                           QStringLiteral("Más probable: 120,00") + nbsp + u'€',
                           QStringLiteral("130,00 €"), // past the list: the series' own template
                           QStringLiteral("Media: 125,00") + nbsp + u'€' }));
    const QString legend = lineWith(record, QStringLiteral("legend at "));
    QVERIFY2(
        legend.endsWith(QStringLiteral("entries \"Más probable\" #000491fe line \"Media\" #00ffcc00 line")),
        qPrintable(legend));
    // The closing quote is part of the fragment, so the unit has to be the last thing in the axis
    // format.
    QVERIFY2(lineWith(record, QStringLiteral("yaxis ")).contains(nbsp + QStringLiteral("€\"")),
             qPrintable(lineWith(record, QStringLiteral("yaxis "))));
}

void TestXelGraficos::barsSplitBySign()
{
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(QStringLiteral("5@-3@0@"), 0, 0);
    g.DibujarSerie_BarraApilada(1, QStringLiteral("Caja"), 0x808080, 1, 0, true,
                                QStringLiteral("{value|0.,}"), 0x00AA00, 0xCC0000);
    g.Grafico->render();
    const QStringList record = g.Grafico->record();
    // One series becomes two data sets in the same layer, each with gaps where the other has its
    // values. Zero goes with the positive ones: 5 and 0 here, -3 in the next.
    QVERIFY(!lineWith(record, QStringLiteral("[5 - 0] color #0000aa00")).isEmpty());
    QVERIFY(!lineWith(record, QStringLiteral("[- -3 -] color #00cc0000")).isEmpty());
    // The totals are labelled; the later style call replaced the threshold colour.
    const QString total = lineWith(record, QStringLiteral("total 0.1 \"-3\""));
    QVERIFY2(total.contains(QStringLiteral(
                 "font \"\" size 8 color #ffff0002 angle 0 box #00fffccc #00000000 glass 2 5 4")),
             qPrintable(total));
    QVERIFY(!lineWith(record, QStringLiteral("total 0.0 \"5\"")).isEmpty());
    // A series out of range ends silently and adds nothing.
    g.DibujarSerie_BarraApilada(4, QStringLiteral("x"), 0x808080, 1, 0, false, {}, 0, 0);
    g.Grafico->render();
    // Still the two sets of series 1, counted after a second rendering, so the ignored call left
    // nothing behind.
    QCOMPARE(linesWith(g.Grafico->record(), QStringLiteral("dataset 0.")).size(), 2);
}

void TestXelGraficos::shortFormsOfTheOtherPrograms()
{
    XelGraficosChartDirector g;
    g.InicializarGrafico(nullptr, 400, 600, 50, 20, 0, 0, {});
    g.AñadirDatos(QStringLiteral("-10@20@30@"), 0, 0);
    // No line width is given; the record further down shows that it is then 2.
    g.Dibujar_ZonasResalte_Valores(0, 0, 0xFF0000, 200);
    g.Dibujar_ZonasResalte_Valores(QStringLiteral(""), QStringLiteral("1S"), 0x00FF00, 100);
    // Two zones of two lines each. The one from 0 to 0 is drawn because the data reach below zero,
    // which puts 0 above the bottom of the axis.
    QCOMPARE(g.NumeroZonasResalte, 4);
    // With a box of 0 by 0 there is nothing to fit the text into, so the point is taken as its
    // centre and the given size is used.
    g.Texto(100, 40, 0, 0, QStringLiteral("centrado"), {}, 9, 0x000000);
    g.Grafico->render();
    const QStringList record = g.Grafico->record();
    QVERIFY(!lineWith(record, QStringLiteral("grid #00cccccc #00cccccc")).isEmpty());
    // No label format was set, so this is the one the axis starts with: the value followed by a
    // percent sign.
    QVERIFY(lineWith(record, QStringLiteral("yaxis ")).contains(QStringLiteral("format \"{={value}} %\"")));
    const QString layer = lineWith(record, QStringLiteral("line width 2"));
    QVERIFY(!layer.isEmpty());
    const QString zone = lineWith(record, QStringLiteral("[0 0 0] color #00ff0000 name \"Target Zone\""));
    QVERIFY2(zone.endsWith(QStringLiteral("width 2")), qPrintable(zone));
    QVERIFY(!lineWith(record, QStringLiteral("[-10 20 30] color #0000ff00 name \"Target Zone\"")).isEmpty());
    QVERIFY(!lineWith(g.Grafico->drawArea().record(), QStringLiteral("text 100 40 align 5 \"centrado\""))
                 .isEmpty());
}

void TestXelGraficos::secondSetUpKeepsTheLayersUsable()
{
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(QStringLiteral("1@2@"), 0, 0);
    g.DibujarSerie_Lineas(1, 0x0000FF, 0x0000FF, true, {});
    g.Dibujar_ZonasResalte_Valores(1, 2, 0xFF0000, 100, 1);
    // A second set-up on the same object replaces the chart and resets the zone count, while the
    // object goes on holding the layers made before.
    initialise(g);
    QCOMPARE(g.NumeroZonasResalte, 0);
    // The layers stay with the first chart: the new one does not show them.
    g.DibujarSerie_Lineas(1, 0x0000FF, 0x0000FF, true, {});
    g.Dibujar_ZonasResalte_Valores(1, 2, 0xFF0000, 100, 1);
    // The zone is counted although the new chart does not show it, so the count alone does not
    // tell what is visible.
    QCOMPARE(g.NumeroZonasResalte, 2);
    g.Grafico->render();
    QVERIFY(lineWith(g.Grafico->record(), QStringLiteral("dataset ")).isEmpty());
}

void TestXelGraficos::textFitsItsBox()
{
    XelGraficosChartDirector g;
    initialise(g);
    DrawArea &area = g.Grafico->drawArea();
    const QString text = QStringLiteral("Fondo de maniobra");
    // Size 0 asks for the largest size that fits the 200 × 30 box. The size used is returned, and
    // the checks below confirm that it fits with 5 pixels to spare in width and that one size more
    // would not.
    const int size = g.Texto(10, 10, 200, 30, text, QStringLiteral("Arial"), 0, 0x000000);
    QVERIFY(size > 0 && size <= 20);
    QVERIFY(area.text(text, QStringLiteral("Arial"), size).height() <= 30);
    QVERIFY(area.text(text, QStringLiteral("Arial"), size).width() + 5 <= 200);
    QVERIFY(area.text(text, QStringLiteral("Arial"), size + 1).width() + 5 > 200
            || area.text(text, QStringLiteral("Arial"), size + 1).height() > 30);
    // Nothing fits a width of 3, so the search ends at its lower limit of 5 and the text is drawn
    // too wide.
    QCOMPARE(g.Texto(10, 10, 3, 30, text, QStringLiteral("Arial"), 0, 0x000000), 5);
    QCOMPARE(g.Texto(100, 40, 0, 0, text, {}, 10, 0x000000), 10);
    const QString line = lineWith(area.record(), QStringLiteral("text 100 40 align 5 \"Fondo de maniobra\""));
    QVERIFY2(!line.isEmpty(), qPrintable(area.record().join(QLatin1Char('\n'))));
}

void TestXelGraficos::boxPatternFromTheInstallationFolder()
{
    QTemporaryDir local;
    QDir().mkpath(local.filePath(QStringLiteral("datoslocales/mask/cc/new")));
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(QColor(0x20, 0x40, 0xC0));
    QVERIFY(tile.save(local.filePath(QStringLiteral("datoslocales/mask/cc/new/af.jpg")), "JPEG", 100));
    // The folder passed to the constructor is the base under which the pattern pictures are looked
    // up.
    XelGraficosChartDirector g(local.path());
    initialise(g);
    const Color fill = g.DibujarBox(10, 10, 50, 30, 0x000000);
    // A pattern is returned as a colour number from DynamicBase up, so it can be passed wherever a
    // colour is taken; below that the number is a plain colour.
    QVERIFY(fill >= DynamicBase);
    const QColor inside(g.Grafico->drawArea().image().pixel(30, 25));
    // JPEG does not keep colours exactly, so the tile's red 32 and blue 192 are checked with wide
    // limits.
    QVERIFY2(inside.blue() > 150 && inside.red() < 80, qPrintable(inside.name()));
    // Without the picture the box is not drawn and nothing fails.
    XelGraficosChartDirector missing(local.filePath(QStringLiteral("otra")));
    initialise(missing);
    QCOMPARE(missing.DibujarBox(10, 10, 50, 30, 0x000000), Color(0));
}

void TestXelGraficos::box3FillsWithANumber()
{
    XelGraficosChartDirector g;
    initialise(g);
    // The fill arrives as text. A decimal number is taken as a colour, and 16711680 is 0xFF0000,
    // red; other text is read as the path of a tile picture.
    g.DibujarBox3(10, 10, 100, 40, 0x000000, QStringLiteral("16711680"), false, QStringLiteral("Caja"), {},
                  0xFFFFFF, 9);
    const QImage image = g.Grafico->drawArea().image();
    // The pixel is in the lower left of the box, away from its title.
    QCOMPARE(QColor(image.pixel(20, 45)).red() > 200 && QColor(image.pixel(20, 45)).blue() < 60, true);
    // A missing tile ends silently and draws neither box nor text.
    const int before = g.Grafico->drawArea().record().size();
    g.DibujarBox3(10, 10, 100, 40, 0x000000, QStringLiteral("no/hay/tile.png"), false, QStringLiteral("Caja"),
                  {}, 0xFFFFFF, 9);
    QCOMPARE(g.Grafico->drawArea().record().size(), before);
}

void TestXelGraficos::saveIntoAnUnwritableFolderIsSilent()
{
    QTemporaryDir folder;
    XelGraficosChartDirector g;
    initialise(g);
    g.AñadirDatos(QStringLiteral("1@2@"), 0, 0);
    g.Refrescar();
    g.GuardarGrafico(folder.filePath(QStringLiteral("no/such/folder/g.png")));
    {
        // A plain file with this name makes "fichero/g.png" impossible to create. The block closes
        // it before the chart tries to save below it.
        QFile plain(folder.filePath(QStringLiteral("fichero")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    g.GuardarGrafico(folder.filePath(QStringLiteral("fichero/g.png")));
    // The same path raises 75 one level down, so it is GuardarGrafico that absorbs the error. Code
    // that needs to know whether the file was written cannot tell from that call.
    expectError([&] { g.Grafico->drawArea().out(folder.filePath(QStringLiteral("fichero/g.png"))); }, 75);
    const QString file = folder.filePath(QStringLiteral("g.bmp"));
    g.GuardarGrafico(file);
    QFile bmp(file);
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    // The extension chooses the format: a bitmap starts with the letters BM.
    QCOMPARE(bmp.read(2), QByteArray("BM"));
    // This one writes PNG whatever the extension says, here over the bitmap of the same name.
    g.GuardarGraficoPNG(file);
    bmp.close();
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    // The escape \x89 ends at the P, which is no hexadecimal digit, so the first byte is 0x89 as
    // the PNG signature has it.
    QCOMPARE(bmp.read(4), QByteArray("\x89PNG"));
    // The pie is saved silently even when there is none.
    g.GuardarGraficoPie(folder.filePath(QStringLiteral("pie.png")));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("pie.png"))));
}

void TestXelGraficos::missingMaskDrawsWithoutIt()
{
    QTemporaryDir folder;
    XelGraficosChartDirector g;
    initialise(g, nullptr, folder.filePath(QStringLiteral("falta.png")));
    QVERIFY(g.Grafico);
    QCOMPARE(g.NumeroZonasResalte, 0);
    g.AñadirDatos(QStringLiteral("1@2@"), 0, 0);
    g.DibujarSerie_Lineas(1, 0x0000FF, 0x0000FF, true, {});
    const QImage image = g.Grafico->makeImage();
    // Without a mask the picture takes the size of the chart, and the corner outside the plot area
    // stays fully transparent.
    QCOMPARE(image.size(), QSize(600, 400));
    QCOMPARE(qAlpha(image.pixel(2, 2)), 0);
}

void TestXelGraficos::refreshShowsThePicture()
{
    RecordingSink sink;
    XelGraficosChartDirector g;
    initialise(g, &sink);
    g.AñadirDatos(QStringLiteral("1@2@"), 0, 0);
    g.Refrescar();
    // A refresh hands over two pictures: a null one that empties the viewer, then the chart.
    QCOMPARE(sink.pictures.size(), 2);
    QVERIFY(sink.pictures.at(0).isNull());
    QCOMPARE(sink.pictures.at(1).size(), QSize(600, 400));
}

void TestXelGraficos::rings()
{
    QTemporaryDir folder;
    const QString mask = writeMask(folder.filePath(QStringLiteral("anillo.png")), 700, 260);
    RecordingSink sink;
    XelGraficosChartDirector g;
    // The ring chart needs no InicializarGrafico, so the viewer is set directly on the object.
    g.visor = &sink;
    g.DibujarAnillos(QStringLiteral("30@45@25@"), QStringLiteral("10@20@"),
                     QStringLiteral("16711680@65280@255@"), QStringLiteral("255@16711680@"),
                     QStringLiteral("Ciclo"), QStringLiteral("Caja"), 100, 0, 90, mask);
    QVERIFY(g.graficoPie());
    QCOMPARE(sink.pictures.size(), 1);
    // The picture takes the size of the mask, 700 × 260, and not that of the rings.
    QCOMPARE(sink.pictures.at(0).size(), QSize(700, 260));
    const QString record = recordText(g.graficoPie()->record());
    QVERIFY2(record.contains(QStringLiteral("\"30 días\"")), qPrintable(record));
    QVERIFY(recordText(g.graficoPie()->drawArea().record()).contains(QStringLiteral("merge")));
    sink.pictures.at(0).save(pictureFolder() + QStringLiteral("/xel-rings.png"), "PNG");
    // A ring chart without its picture raises.
    expectError([&] { g.DibujarAnillos(QStringLiteral("1@"), {}, {}, {}, {}, {}, 0, 0, 50, QString()); }, 53);
    g.DibujarDobleAnillo(QStringLiteral("30@70@"), QStringLiteral("255@"), QStringLiteral("40@60@"), {}, 150,
                         130, 90, {});
    g.RefrescarPie();
    // One more than after the first rings: the call that raised showed nothing, and the double
    // ring appeared once.
    QCOMPARE(sink.pictures.size(), 2);
}

void TestXelGraficos::scenarioChartGolden()
{
    QTemporaryDir folder;
    const QString mask = writeMask(folder.filePath(QStringLiteral("mask.png")), 1090, 660);
    RecordingSink sink;
    XelGraficosChartDirector g;
    // The chart is 1090 × 440, but the mask gives the finished picture a height of 660. Both
    // colours pass through float unharmed, since whole numbers up to 2^24 = 16777216 are exact
    // there.
    g.InicializarGrafico(&sink, 440, 1090, 60, 30, 0, 0, mask, float(0xCCCCCC), float(-16777216));
    g.AñadirDatos(QStringLiteral("120@80@95@60@75@#60@75@70@90@110@#100@100@100@100@100@"), 0, 0);
    g.RotulosX_Enumerados(QStringLiteral("2021@2022@2023@2024@2025@"));
    g.RotulosY_formato(QStringLiteral("{value|0.,}"));
    // One bound is a level and the other a series: the zone runs from 80 up to the constant 100 of
    // series 3.
    g.Dibujar_ZonasResalte_Valores(80, QStringLiteral("3S"), 0x00CC00, 150, 0);
    g.DibujarSerie_Lineas(1, 0x0000FF, 0x0000FF, true, QStringLiteral("{value|2.,}"), 8);
    g.DibujarSerie_Lineas(2, 0xFF6600, 0xFF6600, true, QStringLiteral("{value|2.,}"), 8);
    g.Refrescar();
    // Drawn after the refresh and below the chart's 440 rows, in the strip that the mask adds.
    g.Texto(469, 619, 0, 0, QStringLiteral("Escenario base"), QStringLiteral("Arial"), 10, 0x000000);
    const QString file = pictureFolder() + QStringLiteral("/xel-scenario.png");
    g.GuardarGrafico(file);
    QCOMPARE(QImage(file).size(), QSize(1090, 660));
    QStringList record = g.Grafico->record();
    // The temporary folder has another name on each run, so it is replaced before the record is
    // compared with the stored one.
    record.replaceInStrings(folder.path(), QStringLiteral("<mask>"));
    compareGolden(record, QStringLiteral("xelgraficos-scenario.txt"));
}

namespace {

// The scenario chart of the golden, over `mask` or transparent without one.
void drawScenario(XelGraficosChartDirector &g, PictureSink *sink, const QString &mask)
{
    // Both ways of painting start from this one sequence of calls, so a difference between their
    // pictures can come from the painting alone.
    g.InicializarGrafico(sink, 440, 1090, 60, 30, 0, 0, mask, float(0xCCCCCC), float(-16777216));
    g.AñadirDatos(QStringLiteral("120@80@95@60@75@#60@75@70@90@110@#100@100@100@100@100@"), 0, 0);
    g.RotulosX_Enumerados(QStringLiteral("2021@2022@2023@2024@2025@"));
    g.RotulosY_Importe(QStringLiteral("€"));
    g.Dibujar_ZonasResalte_Valores(80, QStringLiteral("3S"), 0x00CC00, 150, 0);
    g.DibujarSerie_Lineas(1, 0x0000FF, 0x0000FF, true, QStringLiteral("{value|2.,}"), 8);
    g.DibujarSerie_Lineas(2, 0xFF6600, 0xFF6600, true, QStringLiteral("{value|2.,}"));
    g.DibujarSerie_BarraApilada(3, QStringLiteral("Base"), 0x8080FF, 0, 0, false, QStringLiteral("{value}"),
                                0, 0);
    g.RotularSerie(1, QStringLiteral("Más probable"), { QStringLiteral("Real: {value}") });
    g.Leyenda(780, 527, QStringLiteral("Arial"), 9, 0xFFFFFF);
    g.Texto(122, 575, 0, 0, QStringLiteral("12,50 %"), QStringLiteral("Arial Black"), 31, 0xFFFFFF);
}

// An unreadable file gives an empty array, the same as an empty file, so callers have to rule that
// out before they compare two results.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestXelGraficos::paintedOnWorkersAsDrawnHere_data()
{
    QTest::addColumn<bool>("mask");
    QTest::newRow("over a mask") << true;
    QTest::newRow("transparent") << false;
}

// The picture painted on a worker thread is the one painted here, shown
// and written the same, also when the chart changes after its refresh and
// when the object goes before its pictures are painted.
void TestXelGraficos::paintedOnWorkersAsDrawnHere()
{
    QFETCH(bool, mask);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fondo
        = mask ? writeMask(folder.filePath(QStringLiteral("mask.png")), 1090, 660) : QString();
    // Changes the chart after its refresh. A worker that read the live chart instead of a copy
    // taken at the refresh would paint this text into the shown picture.
    const auto after = [](XelGraficosChartDirector &g) {
        g.Texto(300, 100, 0, 0, QStringLiteral("Escenario base"), QStringLiteral("Verdana"), 10, 0x000000);
    };
    const QStringList names { QStringLiteral("g.png"), QStringLiteral("g.bmp") };

    RecordingSink here;
    {
        XelGraficosChartDirector g;
        drawScenario(g, &here, fondo);
        g.Refrescar();
        after(g);
        for (const QString &n : names)
            g.GuardarGrafico(folder.filePath(QStringLiteral("here-") + n));
    }
    RecordingSink workers;
    {
        // Declared outside the inner block so that it outlives the chart object: the pictures are
        // still to be finished when the object is destroyed.
        ImageWrites writes;
        {
            auto g = std::make_unique<XelGraficosChartDirector>();
            drawScenario(*g, &workers, fondo);
            g->Refrescar(writes);
            after(*g);
            for (const QString &n : names)
                g->GuardarGrafico(folder.filePath(QStringLiteral("workers-") + n), writes);
        }
        // Nothing has reached the viewer yet although the object is gone; wait() hands the picture
        // over, so the viewer must live at least until then.
        QVERIFY(workers.pictures.isEmpty());
        QVERIFY(writes.wait());
    }
    QCOMPARE(here.pictures.size(), 2);
    // The direct refresh showed an empty picture first, the queued one does not. Picture 0 of the
    // workers is therefore compared with picture 1 painted here.
    QCOMPARE(workers.pictures.size(), 1);
    QCOMPARE(workers.pictures.at(0), here.pictures.at(1));
    for (const QString &n : names) {
        const QByteArray written = contents(folder.filePath(QStringLiteral("here-") + n));
        // Without this check two files that are both missing would compare as equal.
        QVERIFY(!written.isEmpty());
        QCOMPARE(contents(folder.filePath(QStringLiteral("workers-") + n)), written);
    }
    // The text drawn after the refresh is in the files, not in the picture
    // shown.
    QVERIFY(QImage(folder.filePath(QStringLiteral("here-g.png"))).convertToFormat(QImage::Format_RGB32)
            != here.pictures.at(1).convertToFormat(QImage::Format_RGB32));
}

VENNICK_TEST_GUI_MAIN(TestXelGraficos)
#include "tst_xelgraficoschartdirector.moc"
