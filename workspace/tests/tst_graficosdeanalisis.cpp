// The working-capital chart with the fixed text metrics: the boxes, the
// band, the labels, the frame and the title where the layout puts them, the
// negative net worth, the structure that cannot be drawn, the fill colours
// from the uniform source, and the whole record against its golden file.
#include "workspace/graficosdeanalisis.h"
#include "workspace/tests/casoscapitalcirculante.h"

#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "common/uniformsource.h"

#include <QtTest>

using common::DrawingItem;
using common::DrawingSurface;
using common::FillStyle;
using common::MessageRecorder;
using workspace::GraficosdeAnalisis::MasasPatrimoniales;

using casos::masasNegativas;
using casos::masasPositivas;
using casos::sorteos;

namespace {

// In the surface's own units, twips, of which 567 make a centimetre. It absorbs the rounding of
// coordinates computed in single precision.
constexpr double Tolerancia = 0.01;
// The space before a unit in the labels.
const QChar nb(0x00A0);

// Keeps the surface, the messages and the output values of one chart together, so that a test can
// draw several charts side by side. The fixed metrics make text sizes independent of the installed
// fonts.
struct Dibujo
{
    DrawingSurface VD { common::fixedTextMetrics() };
    MessageRecorder mensajes;
    bool resultado = false;
    float porcentajeCC = 0.0f;
    double CC = 0.0;
};

// masas is taken by value because the chart function may change it; a test that wants to see that
// change calls the function directly. The scripted source lives for this one call, so each chart
// starts from the first draw.
void dibujar(Dibujo &d, MasasPatrimoniales masas, double primerSorteo = 0.25)
{
    common::ScriptedSource azar(sorteos(primerSorteo));
    d.resultado = workspace::GraficosdeAnalisis::GraficoCapitalCirculante(
        masas, d.porcentajeCC, d.CC, d.VD, azar, QStringLiteral("ACME"), QStringLiteral("2009"), &d.mensajes);
}

// Keeps the drawing order, on which the tests rely when they address rectangles by index.
QList<DrawingItem> of(const DrawingSurface &VD, DrawingItem::Kind kind)
{
    QList<DrawingItem> result;
    for (const DrawingItem &item : VD.items())
        if (item.kind == kind)
            result.append(item);
    return result;
}

// The limit itself counts as equal, and a comparison with NaN is false, so a coordinate that is
// not a number fails the check.
bool near(double a, double b)
{
    return qAbs(a - b) <= Tolerancia;
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

bool sameRect(const QRectF &a, const QRectF &b)
{
    return near(a.left(), b.left()) && near(a.top(), b.top()) && near(a.width(), b.width())
        && near(a.height(), b.height());
}

// The text item that starts with `start`.
DrawingItem texto(const DrawingSurface &VD, const QString &start)
{
    // The first match in drawing order wins, so the prefix has to be specific enough to pick out
    // one label.
    for (const DrawingItem &item : of(VD, DrawingItem::Kind::Text))
        if (item.text.startsWith(start))
            return item;
    // No match gives a default item. Its empty text is what the tests look at when they expect a
    // label to be absent.
    return {};
}

// The fourteen rows of `variables` in quintara's store, from the values of
// `masas`; a name in `omitidas` gets no row.
void llenar(common::MemoryReportVariables &store, const MasasPatrimoniales &m,
            const QStringList &omitidas = {})
{
    // The shares come first and the amounts after them, under names that differ just by the
    // percent sign.
    const QList<std::pair<QString, double>> filas {
        { QStringLiteral("@%af@"), m.porcentajeAF },
        { QStringLiteral("@%ac@"), m.porcentajeAC },
        { QStringLiteral("@%n@"), m.porcentajeN },
        { QStringLiteral("@%idve@"), m.porcentajeIdve },
        { QStringLiteral("@%pryg@"), m.porcentajePryg },
        { QStringLiteral("@%pf@"), m.porcentajePF },
        { QStringLiteral("@%pc@"), m.porcentajePC },
        { QStringLiteral("@af@"), m.AF },
        { QStringLiteral("@ac@"), m.AC },
        { QStringLiteral("@n@"), m.N },
        { QStringLiteral("@idve@"), m.Idve },
        { QStringLiteral("@pryg@"), m.Pryg },
        { QStringLiteral("@pf@"), m.PF },
        { QStringLiteral("@pc@"), m.PC },
    };
    // A name is left out on an exact, case-sensitive match, so omitidas must use the lower-case
    // spelling of the list. The rows are of kind M and carry their number in valor;
    // renderReadingFailure adds a row of kind T, which carries text instead.
    for (const auto &[nombre, valor] : filas) {
        if (!omitidas.contains(nombre))
            store.addRow(0, nombre, QStringLiteral("M")).valor = common::Currency(valor);
    }
}

// A box with the chart's corners, font and fill, black text.
void recuadro(DrawingSurface &VD, common::UniformSource &azar, float izquierda, float arriba, float ancho,
              float alto, QString &texto, qint16 puntos, bool ajustar, MessageRecorder *mensajes = nullptr)
{
    // texto is passed on by reference and Recuadro may shorten it, as fillColourFromTheSource
    // shows. Callers therefore need a named string and should not expect it to be unchanged
    // afterwards.
    workspace::GraficosdeAnalisis::Recuadro(VD, azar, izquierda, arriba, ancho, alto, 2, 2, texto,
                                            QStringLiteral("Arial"), puntos, FillStyle::Solid, ajustar,
                                            common::vbBlack, mensajes);
}

// If the variable is not set the path starts at /workspace, and opening the file fails with that
// path in the message.
QString goldenPath(const QString &name)
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/workspace/tests/golden/") + name;
}

} // namespace

class TestGraficosdeAnalisis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxesOfPositiveNetWorth();
    void labelsFitTheirBoxes();
    void labelsStayInsideAndOffTheBand_data();
    void labelsStayInsideAndOffTheBand();
    void bandFrameAndTitle();
    void band_data();
    void band();
    void negativeNetWorth();
    void structureTooDeep();
    void boxWithoutSizeDrawsNothing();
    void fillColourFromTheSource();
    void fitCanShrinkToNothing();
    void labelBelowTheDrawingGoesAbove();
    void failingSourceShowsTheBoxMessage();
    void sameSourceSameRecord();
    void recordMatchesGolden();
    void renderReadsTheStoreAndHalves();
    void renderOfNegativeNetWorth();
    void renderWithAMissingVariable();
    void renderReadingFailure();
};

void TestGraficosdeAnalisis::boxesOfPositiveNetWorth()
{
    Dibujo d;
    dibujar(d, masasPositivas());
    QVERIFY(d.resultado);
    QCOMPARE(d.mensajes.count(), 0);
    QVERIFY(near(d.porcentajeCC, 7.5));
    QCOMPARE(d.CC, 150000.0);

    // The band runs from the end of the fixed assets, 3543.75, to the top of the short-term debt,
    // 3969. Its height of 425.25 is 7.5 %, the same figure as porcentajeCC, and its width of 15 cm
    // spans both columns.
    const QList<DrawingItem> rects = of(d.VD, DrawingItem::Kind::Rectangle);
    const QList<QRectF> expected {
        { 283.5, 283.5, 2835, 3260.25 }, // AF
        { 283.5, 3543.75, 2835, 2409.75 }, // AC
        { 5953.5, 283.5, 2835, 1842.75 }, // N
        { 5953.5, 2126.25, 2835, 283.5 }, // I.Distri; provisions of 0 draw no box
        { 5953.5, 2409.75, 2835, 1559.25 }, // creditors
        { 5953.5, 3969, 2835, 1984.5 }, // PC
        { 283.5, 3543.75, 8505, 425.25 }, // band
        { 0, 0, 9022, 6300.4 }, // frame
        { 0, 6066.9, 9022, 233.5 }, // title band
    };
    // The count comes first, because the loops below index the rectangles without a check of their
    // own.
    QCOMPARE(rects.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QVERIFY2(sameRect(rects.at(i).rect, expected.at(i)),
                 qPrintable(QStringLiteral("box %1: %2").arg(i).arg(describe(rects.at(i).rect))));
    }
    // The first six rectangles are the boxes of the two columns. Band, frame and title band
    // follow, with other fills and corners that bandFrameAndTitle checks.
    for (qsizetype i = 0; i < 6; ++i) {
        QCOMPARE(rects.at(i).fillStyle, FillStyle::Solid);
        QCOMPARE(rects.at(i).cornerWidth, 2.0);
        QCOMPARE(rects.at(i).cornerHeight, 2.0);
        QCOMPARE(rects.at(i).lineColor, common::vbBlack);
    }
    QVERIFY(texto(d.VD, QStringLiteral("Provisiones")).text.isEmpty());
}

// The fit starts at 0.15 of the box width, 0.15 × 2835 = 425.25, and goes down in steps of 10. The
// first line ends at 375.25, five steps lower, and the longer amount at 245.25, eighteen steps
// lower.
void TestGraficosdeAnalisis::labelsFitTheirBoxes()
{
    Dibujo d;
    dibujar(d, masasPositivas());

    const DrawingItem af = texto(d.VD, QStringLiteral("AF: "));
    QCOMPARE(af.text, QStringLiteral("AF: 57,5") + nb + u'%');
    QVERIFY2(near(af.font.size, 375.25), qPrintable(QString::number(af.font.size)));
    // x is the middle of the box, 283.5 + 1417.5. y is its middle height less half the font size:
    // 1913.625 - 187.625 = 1726.
    QVERIFY2(near(af.position.x(), 1701) && near(af.position.y(), 1726),
             qPrintable(QStringLiteral("%1, %2").arg(af.position.x()).arg(af.position.y())));
    QCOMPARE(af.font.name, QStringLiteral("Arial"));
    QVERIFY(!af.font.bold && !af.font.italic);
    QCOMPARE(af.textColor, common::vbBlack);

    const DrawingItem importe = texto(d.VD, QStringLiteral("1.150.000,00"));
    QCOMPARE(importe.text, QStringLiteral("1.150.000,00") + nb + u'€');
    QVERIFY2(near(importe.font.size, 245.25), qPrintable(QString::number(importe.font.size)));
    // Under the first line, by the first line's height over 1.2.
    QVERIFY(near(importe.position.x(), 1701));
    QVERIFY2(near(importe.position.y(), 1726 + 375.25), qPrintable(QString::number(importe.position.y())));

    // A whole share has no decimal separator.
    Dibujo entero;
    MasasPatrimoniales masas = masasPositivas();
    // The other shares stay as they were, so the asset column now adds up to 112.5 %. That does
    // not matter here, since the text of one label is all that is read.
    masas.porcentajeAF = 70.0f;
    dibujar(entero, masas);
    QCOMPARE(texto(entero.VD, QStringLiteral("AF: ")).text, QStringLiteral("AF: 70") + nb + u'%');
}

// In each row the first two shares add up to 100 and so do the other four. The band is the second
// share less the last: 23.19 - 18.6 = 4.59 in the second row and 7 - 8 = -1 in the fourth.
void TestGraficosdeAnalisis::labelsStayInsideAndOffTheBand_data()
{
    QTest::addColumn<QList<float>>("shares"); // AF, AC, N, provisions, creditors, PC
    QTest::newRow("the issue's case") << QList<float> { 57.5f, 42.5f, 32.5f, 5.0f, 27.5f, 35.0f };
    QTest::newRow("short-term debt of 18,6 %, a band of 4,59 %")
        << QList<float> { 76.81f, 23.19f, 61.4f, 0.0f, 20.0f, 18.6f };
    QTest::newRow("a band of 1 %") << QList<float> { 80.0f, 20.0f, 50.0f, 0.0f, 31.0f, 19.0f };
    QTest::newRow("provisions of 2 %, a band of -1 %")
        << QList<float> { 93.0f, 7.0f, 60.0f, 2.0f, 30.0f, 8.0f };
    QTest::newRow("negative working capital of 3 %") << QList<float> { 78.0f, 22.0f, 50.0f, 0.0f, 25.0f, 25.0f };
    QTest::newRow("short-term debt of 9 % under a band of 12 %")
        << QList<float> { 79.0f, 21.0f, 60.0f, 0.0f, 31.0f, 9.0f };
}

// Every label lies inside the box it names, and no box's label crosses a
// line of the working-capital band that runs through the box. (A box in the
// drawing's last half centimetre has its label above it, as
// labelBelowTheDrawingGoesAbove shows; the frame's title band is the
// frame's.)
void TestGraficosdeAnalisis::labelsStayInsideAndOffTheBand()
{
    QFETCH(QList<float>, shares);
    MasasPatrimoniales masas;
    masas.porcentajeAF = shares.at(0);
    masas.porcentajeAC = shares.at(1);
    masas.porcentajeN = shares.at(2);
    masas.porcentajePryg = shares.at(3);
    masas.porcentajePF = shares.at(4);
    masas.porcentajePC = shares.at(5);
    // Amounts proportional to the shares give long labels: 57.5 becomes about 70.99 million with
    // cents. The second lines thus put the fitting under strain, while a share of 0 has an amount
    // of 0.
    masas.AF = 1234567.89 * shares.at(0);
    masas.AC = 1234567.89 * shares.at(1);
    masas.N = 1234567.89 * shares.at(2);
    masas.Pryg = 1234567.89 * shares.at(3);
    masas.PF = 1234567.89 * shares.at(4);
    masas.PC = 1234567.89 * shares.at(5);
    Dibujo d;
    dibujar(d, masas);

    // Each text belongs to the box drawn before it.
    QList<std::pair<DrawingItem, QList<DrawingItem>>> cajas;
    // Pairing works because a box draws its rectangle before its texts. A text that came before
    // any rectangle would be left out.
    for (const DrawingItem &item : d.VD.items()) {
        if (item.kind == DrawingItem::Kind::Rectangle)
            cajas.append({ item, {} });
        else if (item.kind == DrawingItem::Kind::Text && !cajas.isEmpty())
            cajas.last().second.append(item);
    }
    // The band is recognised by its width of 15 cm = 8505, which the columns (2835) and the frame
    // (9022) do not have. Without a band the rectangle stays null and the crossing check is
    // skipped.
    QRectF banda;
    for (const auto &[caja, textos] : cajas)
        if (near(caja.rect.width(), 8505))
            banda = caja.rect;
    const double borde = 0.5;
    for (const auto &[caja, textos] : cajas) {
        // Square corners mark the frame and the title band, which are not boxes of the chart.
        if (caja.cornerWidth == 0)
            continue;
        for (const DrawingItem &t : textos) {
            const QString que = t.text + u' ' + describe(t.rect) + QStringLiteral(" in ") + describe(caja.rect);
            QVERIFY2(caja.rect.adjusted(-borde, -borde, borde, borde).contains(t.rect), qPrintable(que));
            // The band's own label belongs between its lines, and a label shrunk to nothing has no
            // height with which to cross one.
            if (caja.rect == banda || banda.isNull() || t.rect.height() == 0)
                continue;
            // A line is crossed when the label starts above it and ends below it by more than half
            // a twip on both sides. A label that just touches the line passes.
            for (double linea : { banda.top(), banda.bottom() })
                QVERIFY2(!(t.rect.top() < linea - borde && linea + borde < t.rect.bottom()),
                         qPrintable(que + QStringLiteral(" crosses the band at %1").arg(linea)));
        }
    }
}

// The band is 425.25 high. One line at 15 points takes 300 × 1.2 = 360 and fits, while two would
// take 720, so share and amount are joined. The label sits at the band's middle, 3756.375, less
// half the font size, which gives 3606.375.
void TestGraficosdeAnalisis::bandFrameAndTitle()
{
    Dibujo d;
    dibujar(d, masasPositivas());

    const QList<DrawingItem> rects = of(d.VD, DrawingItem::Kind::Rectangle);
    const DrawingItem &banda = rects.at(6);
    QCOMPARE(banda.fillStyle, FillStyle::Transparent);
    // Too low for two lines: one line, joined.
    const DrawingItem etiqueta = texto(d.VD, QStringLiteral("C.C.: "));
    QCOMPARE(etiqueta.text, QStringLiteral("C.C.: 7,5") + nb + QStringLiteral("% : 150.000,00") + nb + u'€');
    QCOMPARE(etiqueta.font.size, 300.0);
    QCOMPARE(etiqueta.textColor, common::vbBlack);
    QVERIFY(near(etiqueta.position.x(), 4536));
    QVERIFY2(near(etiqueta.position.y(), 3606.375), qPrintable(QString::number(etiqueta.position.y())));
    QVERIFY(texto(d.VD, QStringLiteral(" 150.000")).text.isEmpty());

    const DrawingItem &marco = rects.at(7);
    QCOMPARE(marco.fillStyle, FillStyle::Transparent);
    QCOMPARE(marco.cornerWidth, 0.0);
    const DrawingItem &banda_titulo = rects.at(8);
    QCOMPARE(banda_titulo.fillStyle, FillStyle::Solid);
    QCOMPARE(banda_titulo.cornerWidth, 0.0);
    // At 10 points the title would be 200 × 1.2 = 240 high, more than the band's 233.5. One step
    // of 10 down gives 190 × 1.2 = 228, which fits.
    const DrawingItem titulo = texto(d.VD, QStringLiteral("Gráfico"));
    QCOMPARE(titulo.text,
             QStringLiteral("Gráfico de Capital Circulante de la Empresa: ' ACME ' del año 2009"));
    // 10 points, less the step that keeps the fixed metrics' line (1.2 em)
    // inside the band.
    QCOMPARE(titulo.font.size, 190.0);

    // The frame's step leaves the drawing 1 cm wider and 1.2 cm higher, the
    // extents on it.
    QVERIFY(near(d.VD.drawingWidth(), 9072) && near(d.VD.drawingHeight(), 6350.4));
    // 9072 is 8505 + 567 and 6350.4 is 5670 + 680.4. The frame itself is drawn 50 twips short of
    // both, at 9022 and 6300.4.
    QVERIFY(sameRect(d.VD.coordinateExtents(), QRectF(0, 0, 9072, 6350.4)));
}

// top and height are in centimetres. In the first row the fixed assets end at 0.5 + 6 = 6.5 and
// the permanent financing, 50 + 5 + 15 = 70 %, at 7.5. In the second row the financing ends first,
// at 7.5, and the assets at 8.5, so the band has the same height but is red.
void TestGraficosdeAnalisis::band_data()
{
    QTest::addColumn<float>("af");
    QTest::addColumn<float>("n");
    QTest::addColumn<float>("pryg");
    QTest::addColumn<float>("pf");
    QTest::addColumn<float>("pc");
    QTest::addColumn<double>("top"); // cm; negative: no band
    QTest::addColumn<double>("height");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<float>("share");

    QTest::newRow("positive working capital, black")
        << 60.0f << 50.0f << 5.0f << 15.0f << 30.0f << 6.5 << 1.0 << common::vbBlack << 10.0f;
    QTest::newRow("fixed assets beyond permanent financing, red")
        << 80.0f << 50.0f << 0.0f << 20.0f << 30.0f << 7.5 << 1.0 << common::vbRed << -10.0f;
    QTest::newRow("equal tops draw no band")
        << 60.0f << 50.0f << 0.0f << 10.0f << 40.0f << -1.0 << 0.0 << common::vbBlack << 0.0f;
}

void TestGraficosdeAnalisis::band()
{
    QFETCH(float, af);
    QFETCH(float, n);
    QFETCH(float, pryg);
    QFETCH(float, pf);
    QFETCH(float, pc);
    QFETCH(double, top);
    QFETCH(double, height);
    QFETCH(quint32, colour);
    QFETCH(float, share);

    MasasPatrimoniales masas;
    masas.porcentajeAF = af;
    // Derived from af so that the asset column adds up to 100, as the financing shares of each
    // data row do.
    masas.porcentajeAC = 100.0f - af;
    masas.porcentajeN = n;
    masas.porcentajePryg = pryg;
    masas.porcentajePF = pf;
    masas.porcentajePC = pc;
    Dibujo d;
    dibujar(d, masas);
    // The share keeps its sign: 40 - 30 = 10 in the first row and 20 - 30 = -10 in the second. The
    // band's height is positive in both.
    QVERIFY(near(d.porcentajeCC, share));

    QList<DrawingItem> bandas;
    for (const DrawingItem &item : of(d.VD, DrawingItem::Kind::Rectangle))
        if (near(item.rect.width(), 8505))
            bandas.append(item);
    // A negative top marks the row without a band. Neither a rectangle nor a label may be drawn
    // then, and there is nothing further to compare.
    if (top < 0) {
        QVERIFY(bandas.isEmpty());
        QVERIFY(texto(d.VD, QStringLiteral("C.C.")).text.isEmpty());
        return;
    }
    QCOMPARE(bandas.size(), 1);
    // The expected values are turned from centimetres into twips here: 6.5 × 567 = 3685.5.
    QVERIFY2(sameRect(bandas.constFirst().rect, QRectF(283.5, top * 567, 8505, height * 567)),
             qPrintable(describe(bandas.constFirst().rect)));
    QCOMPARE(texto(d.VD, QStringLiteral("C.C.")).textColor, common::OleColor(colour));
}

// Calls the chart function itself and not dibujar, whose copy of masas would hide the change of
// sign checked below.
void TestGraficosdeAnalisis::negativeNetWorth()
{
    Dibujo d;
    MasasPatrimoniales masas = masasNegativas(-150.0f);
    common::ScriptedSource azar(sorteos(0.25));
    d.resultado = workspace::GraficosdeAnalisis::GraficoCapitalCirculante(
        masas, d.porcentajeCC, d.CC, d.VD, azar, QStringLiteral("ACME"), QStringLiteral("2009"), &d.mensajes);
    QVERIFY(d.resultado);
    QCOMPARE(d.mensajes.count(), 0);
    // The function turns the share of -150 into 150 in the caller's structure, since a height has
    // to be positive. The amount keeps its minus sign in the label, as checked further down.
    QCOMPARE(masas.porcentajeN, 150.0f);

    const QList<DrawingItem> rects = of(d.VD, DrawingItem::Kind::Rectangle);
    // The net worth moves to the asset side, so both columns grow to 250 %: 150 + 70 + 30 on the
    // left and 10 + 40 + 100 + 100 on the right. That is 25 cm below the margin of 0.5, and 25.5 ×
    // 567 = 14458.5.
    const QList<QRectF> expected {
        { 283.5, 283.5, 2835, 8505 }, // net worth on top of the assets
        { 283.5, 8788.5, 2835, 3969 }, // AF
        { 283.5, 12757.5, 2835, 1701 }, // AC, ending at 14458.5
        { 5953.5, 283.5, 2835, 567 }, // I. Distri.
        { 5953.5, 850.5, 2835, 2268 }, // provisions
        { 5953.5, 3118.5, 2835, 5670 }, // creditors
        { 5953.5, 8788.5, 2835, 5670 }, // PC
        { 283.5, 8788.5, 8505, 3969 }, // band
        { 0, 0, 9022, 15088.9 }, // frame around 8505 × 14458.5
    };
    // The list stops at the frame, so rectangles drawn after it are not compared here.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QVERIFY2(sameRect(rects.at(i).rect, expected.at(i)),
                 qPrintable(QStringLiteral("box %1: %2").arg(i).arg(describe(rects.at(i).rect))));
    }
    // The band covers 70 %, from the top of the short-term debt to the end of the fixed assets. In
    // this layout it is hatched, where the positive one is transparent.
    QCOMPARE(rects.at(7).fillStyle, FillStyle::DownwardDiagonal);
    QCOMPARE(texto(d.VD, QStringLiteral("C.C.")).textColor, common::vbRed);
    QCOMPARE(texto(d.VD, QStringLiteral("Neto: ")).text, QStringLiteral("Neto: 150") + nb + u'%');
    QCOMPARE(texto(d.VD, QStringLiteral("-1.500.000,00")).text, QStringLiteral("-1.500.000,00") + nb + u'€');
    QCOMPARE(texto(d.VD, QStringLiteral("I. Distri.: ")).text, QStringLiteral("I. Distri.: 10") + nb + u'%');
    QVERIFY(near(d.VD.drawingHeight(), 14458.5 + 680.4));
}

// Pins the limit from both sides. With -500 the columns would end at 60.5 × 567 = 34303.5 twips,
// and the function then warns and returns false.
void TestGraficosdeAnalisis::structureTooDeep()
{
    // 0.5 + 40 + 10 cm = 28634 twips is still drawn; 0.5 + 50 + 10 cm is not.
    Dibujo hondo;
    dibujar(hondo, masasNegativas(-400.0f));
    QVERIFY(hondo.resultado);
    QCOMPARE(hondo.mensajes.count(), 0);
    QVERIFY(near(hondo.VD.drawingHeight(), 28633.5 + 680.4));

    Dibujo d;
    dibujar(d, masasNegativas(-500.0f));
    QVERIFY(!d.resultado);
    QCOMPARE(d.mensajes.count(), 1);
    QCOMPARE(d.mensajes.last().icon, common::MessageIcon::Exclamation);
    QVERIFY2(d.mensajes.last().text.startsWith(QStringLiteral(
                 "Atención: la estructura de masas patrimoniales de esta empresa no puede ser")),
             qPrintable(d.mensajes.last().text));
    // 10 × 10 cm, then the frame and the title.
    QVERIFY(near(d.VD.drawingWidth(), 5670 + 567) && near(d.VD.drawingHeight(), 5670 + 680.4));
    // The title is still drawn after the warning, so the caller gets a framed, empty chart and not
    // a blank surface.
    QVERIFY(!texto(d.VD, QStringLiteral("Gráfico de Capital")).text.isEmpty());
}

// Height and width are tried at 0 in turn. No draw may be taken from the source either: three lost
// draws would shift the colours of the boxes that follow.
void TestGraficosdeAnalisis::boxWithoutSizeDrawsNothing()
{
    DrawingSurface VD(common::fixedTextMetrics());
    common::ScriptedSource azar({ 0.5, 0.5, 0.5 });
    MessageRecorder mensajes;
    QString texto = QStringLiteral("AF: 0 %# 0,00 €");
    recuadro(VD, azar, 0.5f, 0.5f, 5.0f, 0.0f, texto, 10, true, &mensajes);
    recuadro(VD, azar, 0.5f, 0.5f, 0.0f, 5.0f, texto, 10, true, &mensajes);
    QVERIFY(VD.items().isEmpty());
    QCOMPARE(azar.taken(), 0);
    QCOMPARE(mensajes.count(), 0);
}

// A box takes three draws, one each for red, green and blue in that order. The three values are
// chosen so that the results fall on or next to a rounding step.
void TestGraficosdeAnalisis::fillColourFromTheSource()
{
    DrawingSurface VD(common::fixedTextMetrics());
    VD.setDrawingSize(8505, 5670);
    // 210 + 40 × draw in single precision, halves to even: 210.5 → 210,
    // 211.5 → 212, 249.996 → 250.
    common::ScriptedSource azar({ 0.0125, 0.0375, 0.9999 });
    MessageRecorder mensajes;
    QString texto = QStringLiteral("AF: 1 %# 2,00 €");
    recuadro(VD, azar, 1.0f, 1.0f, 5.0f, 5.0f, texto, 10, true, &mensajes);
    QCOMPARE(mensajes.count(), 0);
    // The caller's string is cut at the #: the first line stays in it and the amount is gone.
    QCOMPARE(texto, QStringLiteral("AF: 1 %"));
    QCOMPARE(VD.items().constFirst().fillColor, common::rgbColor(210, 212, 250));
}

void TestGraficosdeAnalisis::fitCanShrinkToNothing()
{
    DrawingSurface VD(common::fixedTextMetrics());
    VD.setDrawingSize(8505, 5670);
    common::ScriptedSource azar({ 0.1, 0.2, 0.3 });
    QString texto = QStringLiteral("Acreedores L.P.: 0,1 %");
    // 0.15 × 56.7 twips starts at 8.5, too wide, and a step of 10 would go below 0.
    recuadro(VD, azar, 1.0f, 1.0f, 0.1f, 5.0f, texto, 10, true);
    // The rectangle is still drawn and the label is still recorded, with size 0. The size stops
    // there and does not become negative: 8.505 - 10 would be below 0.
    QCOMPARE(VD.items().size(), 2);
    QCOMPARE(VD.items().at(1).font.size, 0.0);
}

void TestGraficosdeAnalisis::labelBelowTheDrawingGoesAbove()
{
    DrawingSurface VD(common::fixedTextMetrics());
    VD.setDrawingSize(8505, 5670);
    common::ScriptedSource azar({ 0.1, 0.2, 0.3 });
    QString texto = QStringLiteral("PC: 5 %");
    // Top at 10 cm = 5670: the drawing's height less the text height plus 300 is above it.
    recuadro(VD, azar, 10.5f, 10.0f, 5.0f, 5.0f, texto, 15, false);
    // With ajustar false the size is 15 points × 20 = 300 twips and no fitting takes place. The
    // box starts on the drawing's lower edge, so the line goes one text height, 300 × 1.2 = 360,
    // above it.
    const DrawingItem &linea = VD.items().at(1);
    QCOMPARE(linea.font.size, 300.0);
    QVERIFY2(near(linea.position.y(), 5670 - 360), qPrintable(QString::number(linea.position.y())));
}

// A failure in one box stays in that box. It reports its message and returns, and the result of
// the whole chart is still true.
void TestGraficosdeAnalisis::failingSourceShowsTheBoxMessage()
{
    Dibujo d;
    // Enough draws for the first box only: every later box reports and the
    // chart goes on to its frame.
    common::ScriptedSource azar({ 0.1, 0.2, 0.3 });
    MasasPatrimoniales masas = masasPositivas();
    d.resultado = workspace::GraficosdeAnalisis::GraficoCapitalCirculante(
        masas, d.porcentajeCC, d.CC, d.VD, azar, QStringLiteral("ACME"), QStringLiteral("2009"), &d.mensajes);
    QVERIFY(d.resultado);
    QCOMPARE(d.mensajes.count(), 7); // five boxes, the band and the title band
    for (const MessageRecorder::Record &r : d.mensajes.records()) {
        QCOMPARE(r.icon, common::MessageIcon::Critical);
        QVERIFY2(r.text.startsWith(QStringLiteral("Error al renderizar Recuadro: ")), qPrintable(r.text));
    }
    const QList<DrawingItem> rects = of(d.VD, DrawingItem::Kind::Rectangle);
    // A failing box leaves no rectangle behind, so the colour is drawn before anything is put on
    // the surface. The frame appears because it takes no draws.
    QCOMPARE(rects.size(), 2); // the first box and the frame
    QVERIFY(sameRect(rects.at(1).rect, QRectF(0, 0, 9022, 6300.4)));
}

// The scripted draws decide the colours and nothing else. The same draws must give the same
// record, and other draws must leave positions, sizes and texts as they were.
void TestGraficosdeAnalisis::sameSourceSameRecord()
{
    Dibujo a;
    Dibujo b;
    Dibujo c;
    dibujar(a, masasPositivas(), 0.25);
    dibujar(b, masasPositivas(), 0.25);
    dibujar(c, masasPositivas(), 0.61);
    QCOMPARE(a.VD.record(), b.VD.record());

    QCOMPARE(a.VD.items().size(), c.VD.items().size());
    bool colourDiffers = false;
    for (qsizetype i = 0; i < a.VD.items().size(); ++i) {
        DrawingItem x = a.VD.items().at(i);
        const DrawingItem &y = c.VD.items().at(i);
        // The comparison has to come before the next line, which copies the other chart's colour
        // so that the rest of the item can be compared as text.
        colourDiffers = colourDiffers || x.fillColor != y.fillColor;
        x.fillColor = y.fillColor;
        QCOMPARE(x.toString(), y.toString());
    }
    // Without this check the test would also pass if the source had no influence on the colours.
    QVERIFY(colourDiffers);
}

void TestGraficosdeAnalisis::recordMatchesGolden()
{
    Dibujo d;
    dibujar(d, masasPositivas());
    const QString path = goldenPath(QStringLiteral("capitalcirculante.txt"));
    // The closing line break is part of the stored text. The same string is written and compared,
    // so both paths have to keep it.
    const QString actual = d.VD.record().join(QLatin1Char('\n')) + QLatin1Char('\n');
    // With the variable set to 1 the file is written anew and the test is skipped, so that such a
    // run does not count as a passed comparison.
    if (qEnvironmentVariableIntValue("VENNICK_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
        QSKIP("golden file written");
    }
    QFile in(path);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(actual, QString::fromUtf8(in.readAll()));
}

void TestGraficosdeAnalisis::renderReadsTheStoreAndHalves()
{
    common::MemoryReportVariables store(common::ProgramId::Quintara);
    MasasPatrimoniales masas = masasPositivas();
    // The label shows the amount the store holds, cents and all (a Single
    // would print 2.345.679,00).
    masas.AF = 2345678.9;
    llenar(store, masas);
    // The surface starts with slanted text, red lines and a leftover rectangle, so that the checks
    // below can tell whether rendering resets all three.
    DrawingSurface VD(common::fixedTextMetrics());
    VD.setTextAngle(45.0);
    VD.setLineColor(common::vbRed);
    VD.drawRectangle(1, 1, 2, 2);
    MessageRecorder mensajes;
    common::ScriptedSource azar(sorteos(0.25));

    const qint16 resultado = workspace::GraficosdeAnalisis::RenderizarCapitalCirculante(
        VD, store, azar, QStringLiteral("ACME"), QStringLiteral("2009"), &mensajes);
    // -1 is the value for success and 0 the one for failure, as the tests further down show.
    QCOMPARE(resultado, qint16(-1));
    QCOMPARE(mensajes.count(), 0);
    // Half of 9072 × 6350.4, the size of the full drawing. The items keep their full coordinates,
    // and just the drawing size is halved.
    QVERIFY2(near(VD.drawingWidth(), 4536) && near(VD.drawingHeight(), 3175.2),
             qPrintable(QStringLiteral("%1 × %2").arg(VD.drawingWidth()).arg(VD.drawingHeight())));
    // The extents stay on the full drawing, so it paints at half size.
    QVERIFY(sameRect(VD.coordinateExtents(), QRectF(0, 0, 9072, 6350.4)));
    // Cleared first; black outlines and horizontal text.
    QVERIFY(sameRect(VD.items().constFirst().rect, QRectF(283.5, 283.5, 2835, 3260.25)));
    // The title, the frame and the band are covered too, not just the boxes, so no item may keep
    // the colour or the angle set before the call.
    for (const DrawingItem &item : VD.items()) {
        QCOMPARE(item.lineColor, common::vbBlack);
        QCOMPARE(item.textAngle, 0.0);
    }
    QCOMPARE(texto(VD, QStringLiteral("2.345")).text, QStringLiteral("2.345.678,90") + nb + u'€');
    QVERIFY(!texto(VD, QStringLiteral("C.C.: 7,5") + nb + QStringLiteral("% : 150.000,00") + nb + u'€')
                 .text.isEmpty());
}

void TestGraficosdeAnalisis::renderOfNegativeNetWorth()
{
    common::MemoryReportVariables store(common::ProgramId::Quintara);
    llenar(store, masasNegativas(-150.0f));
    DrawingSurface VD(common::fixedTextMetrics());
    MessageRecorder mensajes;
    common::ScriptedSource azar(sorteos(0.25));
    QCOMPARE(workspace::GraficosdeAnalisis::RenderizarCapitalCirculante(
                 VD, store, azar, QStringLiteral("ACME"), QStringLiteral("2009"), &mensajes),
             qint16(-1));
    // The full height is 14458.5 + 680.4 = 15138.9, and half of that is 7569.45.
    QVERIFY2(near(VD.drawingWidth(), 4536) && near(VD.drawingHeight(), 7569.45),
             qPrintable(QStringLiteral("%1 × %2").arg(VD.drawingWidth()).arg(VD.drawingHeight())));

    // Too deep a structure: 0 after the warning, still framed.
    common::MemoryReportVariables hondo(common::ProgramId::Quintara);
    llenar(hondo, masasNegativas(-500.0f));
    // The second rendering needs a source of its own, because the first one has already taken
    // draws from azar.
    common::ScriptedSource otro(sorteos(0.25));
    QCOMPARE(workspace::GraficosdeAnalisis::RenderizarCapitalCirculante(
                 VD, hondo, otro, QStringLiteral("ACME"), QStringLiteral("2009"), &mensajes),
             qint16(0));
    // The recorder is shared by both renderings, so a count of 1 also shows that the first
    // reported nothing.
    QCOMPARE(mensajes.count(), 1);
    QVERIFY(near(VD.drawingWidth(), (5670 + 567) / 2.0) && near(VD.drawingHeight(), (5670 + 680.4) / 2.0));
}

void TestGraficosdeAnalisis::renderWithAMissingVariable()
{
    common::MemoryReportVariables store(common::ProgramId::Quintara);
    // Both values are 0 in masasPositivas, so leaving them out must not change the chart, as the
    // comparison at the end requires.
    llenar(store, masasPositivas(), { QStringLiteral("@pryg@"), QStringLiteral("@%pryg@") });
    DrawingSurface VD(common::fixedTextMetrics());
    MessageRecorder mensajes;
    common::ScriptedSource azar(sorteos(0.25));
    QCOMPARE(workspace::GraficosdeAnalisis::RenderizarCapitalCirculante(
                 VD, store, azar, QStringLiteral("ACME"), QStringLiteral("2009"), &mensajes),
             qint16(-1));
    // The store's warning at each read, nothing asked; the chart as with 0.
    QCOMPARE(mensajes.texts(),
             (QStringList { QStringLiteral("Variable @%PRYG@ no encontrada en la tabla de variables "),
                            QStringLiteral("Variable @PRYG@ no encontrada en la tabla de variables ") }));
    for (const MessageRecorder::Record &r : mensajes.records()) {
        QCOMPARE(r.icon, common::MessageIcon::Exclamation);
        QCOMPARE(r.buttons, common::MessageButtons::OkOnly);
    }
    Dibujo d;
    dibujar(d, masasPositivas());
    // dibujar leaves the drawing at full size, so it is halved here in single precision before the
    // two records are compared.
    d.VD.setDrawingSize(float(d.VD.drawingWidth()) / 2.0f, float(d.VD.drawingHeight()) / 2.0f);
    QCOMPARE(VD.record(), d.VD.record());
}

void TestGraficosdeAnalisis::renderReadingFailure()
{
    common::MemoryReportVariables store(common::ProgramId::Quintara);
    // The numeric row is left out so that the text row added next is the single one with this
    // name. Its text cannot be read as a number, which makes the reading fail.
    llenar(store, masasPositivas(), { QStringLiteral("@%af@") });
    store.addRow(0, QStringLiteral("@%af@"), QStringLiteral("T")).valortexto = QStringLiteral("abc");
    DrawingSurface VD(common::fixedTextMetrics());
    VD.setDrawingSize(100, 100);
    VD.drawRectangle(1, 1, 2, 2);
    MessageRecorder mensajes;
    common::ScriptedSource azar(sorteos(0.25));
    QCOMPARE(workspace::GraficosdeAnalisis::RenderizarCapitalCirculante(
                 VD, store, azar, QStringLiteral("ACME"), QStringLiteral("2009"), &mensajes),
             qint16(0));
    // A type error ends the rendering with one critical message, unlike a missing variable, which
    // warns and counts as 0.
    QCOMPARE(mensajes.count(), 1);
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Critical);
    QCOMPARE(mensajes.last().text,
             QStringLiteral("Error al renderizar el Gráfico de Capital Circulante: No coinciden los tipos"));
    // Nothing drawn, nothing drawn from the source.
    QCOMPARE(VD.items().size(), 1);
    // The size of 100 and the rectangle drawn before the call are still there, so the surface is
    // cleared only after the values have been read.
    QCOMPARE(VD.drawingWidth(), 100.0);
    QCOMPARE(azar.taken(), 0);
}

VENNICK_TEST_MAIN(TestGraficosdeAnalisis)
#include "tst_graficosdeanalisis.moc"
