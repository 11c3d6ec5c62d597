// The break-even model of both plans: the worked example, the faults and
// their warnings, the chart's point texts and drawing, and the value labels.
#include "breakeven/puntomuerto.h"
#include "breakeven/tests/support.h"
#include "charts/surfacepainter.h"
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/tests/support/testenvironment.h"
#include "common/vbmath.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using breakeven::Corvanevalorespuntomuerto;
using breakeven::Corvanevalorespuntomuerto2008;
using breakeven::Corvanevalorespuntomuertobase;
using breakeven::XelLabel;

namespace {

// The worked example: operating consumptions wholly variable, wages fixed.
std::unique_ptr<Corvanevalorespuntomuertobase> ejemplo(bool plan2008, common::MessageService *mensajes)
{
    // CalcularVariables is left to the caller, so a test can change inputs first. The message
    // service may be null, as the tests that expect no warning pass it.
    breakeven::EntornoPuntoMuerto entorno;
    entorno.mensajes = mensajes;
    std::unique_ptr<Corvanevalorespuntomuertobase> o;
    if (plan2008) {
        auto p = std::make_unique<Corvanevalorespuntomuerto2008>(entorno);
        // This plan enters costs as negative amounts and the 1990 one as positive. The fields
        // ending in P are the variable share in percent, so 100 makes a cost wholly variable and 0
        // wholly fixed.
        p->Aprovisionamientos = -1000;
        p->AprovisionamientosP = 100;
        p->GastosdePersonal = -500;
        p->GastosdePersonalP = 0;
        o = std::move(p);
    } else {
        auto p = std::make_unique<Corvanevalorespuntomuerto>(entorno);
        p->ConsumosExplotacion = 1000;
        p->ConsumosExplotacionP = 100;
        p->SueldosySalarios = 500;
        p->SueldosySalariosP = 0;
        o = std::move(p);
    }
    o->ventas = 2000;
    o->PrevisionVentas = 2200;
    return o;
}

// Currency counts in ten-thousandths, so comparing the raw integer is exact: 500000 stands for
// 50.0000.
qint64 raw(const common::Currency &c)
{
    return c.raw();
}

// Picks the surface's recorded operations of one kind and keeps their drawing order, which lets
// tests address them by index. The prefix should end in a blank, so that it matches the whole
// first word.
QStringList lineasDe(const common::DrawingSurface &s, const QString &inicio)
{
    QStringList out;
    for (const QString &l : s.record())
        if (l.startsWith(inicio))
            out << l;
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. The tests build their own model and surface, so they do not depend on the order
// in which they run.
class TestPuntoMuerto : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ejemploResuelto_data();
    void ejemploResuelto();
    void fallosYAvisos_data();
    void fallosYAvisos();
    void previsionRedondeada();
    void puntoPoligono_data();
    void puntoPoligono();
    void etiquetaRaton();
    void etiquetaSeleccionada_data();
    void etiquetaSeleccionada();
    void etiquetaFijaYValores();
    void selector_data();
    void selector();
    void puntoMuertoUno();
    void graficoDorado();
    void puntoMuertoNegativo();
    void rutaImagen();
    void copiarEInicializar();
};

void TestPuntoMuerto::ejemploResuelto_data()
{
    QTest::addColumn<bool>("plan2008");
    QTest::addColumn<double>("margenPrevision");
    QTest::addColumn<double>("costesTotalesPrevision");
    QTest::addColumn<double>("costesPrevision");
    // The forecast costs are 1000 × 2200 / 2000 = 1100 variable plus 500 fixed, 1600 in all. The
    // plans differ in sign, and also in unit: the forecast margin is a percentage in 1990 and a
    // ratio in 2008.
    QTest::newRow("1990") << false << 50.0 << 1600.0 << 1600.0;
    QTest::newRow("2008") << true << 0.5 << -1600.0 << -1600.0;
}

void TestPuntoMuerto::ejemploResuelto()
{
    QFETCH(bool, plan2008);
    QFETCH(double, margenPrevision);
    QFETCH(double, costesTotalesPrevision);
    QFETCH(double, costesPrevision);
    common::MessageRecorder mensajes;
    auto o = ejemplo(plan2008, &mensajes);
    o->CalcularVariables();
    QCOMPARE(mensajes.count(), 0);
    // Only cost amounts carry the plan's sign. Ratios, the break-even point and the results must
    // come out the same for both plans, so they are compared without it.
    const double signo = plan2008 ? -1.0 : 1.0;
    QCOMPARE(o->CostesVariables, 1000.0 * signo);
    QCOMPARE(o->CostesFijos, 500.0 * signo);
    QCOMPARE(o->CostesTotales, 1500.0 * signo);
    QCOMPARE(o->MargenContribucion(), 0.5);
    QCOMPARE(o->PorcentajeIncrementodeVentas, 110.0);
    // Fixed costs of 500 over a margin of 0.5 give 1000, and sales of 2000 less costs of 1500 give
    // the result of 500 checked next.
    QCOMPARE(o->PuntoMuerto(), 1000.0);
    QCOMPARE(o->BaiiPM(), 500.0);
    QCOMPARE(raw(o->IndiceEficienciaComercial()), 500000);
    QCOMPARE(raw(o->IndiceAbsorcionCargasFijas()), 500000);
    QCOMPARE(raw(o->IndiceSeguridadCostesVariables()), 500000);
    QCOMPARE(raw(o->IndiceSeguridadCargasEstructura()), 1000000);
    QCOMPARE(o->PrevisiondeCostes, costesPrevision);
    QCOMPARE(o->PrevisionCostesTotales, costesTotalesPrevision);
    QCOMPARE(o->PrevisionCostesVariables, 1100.0 * signo);
    QCOMPARE(o->PrevisionCostesFijos, 500.0 * signo);
    // Shares of the forecast total: 500 / 1600 = 31.25 % and 1100 / 1600 = 68.75 %.
    QCOMPARE(o->PrevisionPorcentajeCostesfijosSobreTotalCostes, 31.25);
    QCOMPARE(o->PrevisionPorcentajeCostesVariablesSobreTotalCostes, 68.75);
    QCOMPARE(o->PrevisionPorcentajeMargenContribucion(), margenPrevision);
    QCOMPARE(o->PrevisionPuntoMuerto, 1000.0);
    // Forecast sales of 2200 less forecast costs of 1600.
    QCOMPARE(o->BaiiEscenario, 600.0);
    QCOMPARE(o->PrevisionIndiceSeguridadCargasEstructura, 120.0);
    QVERIFY(qFuzzyCompare(o->PrevisionIndiceEficienciaComercial, 100.0 * 1200 / 2200));
    QCOMPARE(o->PorcentajeCostesvariablessobreventas(), 0.5);
    QCOMPARE(o->previsionItemV[0], 1100.0 * signo);
    // Wages sit at index 1 among the items of the 1990 plan and at index 2 in the 2008 one.
    // Consumptions come first in both.
    QCOMPARE(o->previsionItemF[plan2008 ? 2 : 1], 500.0 * signo);
}

// Which warnings a fault gives: a division of an amount by zero selects
// them by the forecast totals; 0/0 gives none. Nothing is thrown.
void TestPuntoMuerto::fallosYAvisos_data()
{
    QTest::addColumn<double>("compartido");
    QTest::addColumn<double>("ventas");
    QTest::addColumn<double>("prevision");
    QTest::addColumn<QStringList>("avisos");
    QTest::addColumn<double>("puntoMuerto");
    const QString variable = QStringLiteral("coste VARIABLE");
    const QString fijo = QStringLiteral("coste FIJO");
    // The listed warnings are in the order in which they must appear, variable before fixed,
    // because the test compares them by position.
    QTest::newRow("sin ventas") << 50.0 << 0.0 << 100.0 << QStringList { variable, fijo } << 0.0;
    QTest::newRow("sin ventas ni previsión") << 50.0 << 0.0 << 0.0 << QStringList {} << 0.0;
    QTest::newRow("todo variable") << 100.0 << 2000.0 << 2200.0 << QStringList { fijo } << 0.0;
    // With nothing variable the margin is 1, so the break-even point equals the whole cost, 1000 +
    // 500 = 1500. In the row before, no fixed cost is left to recover and the point is 0.
    QTest::newRow("todo fijo") << 0.0 << 2000.0 << 2200.0 << QStringList { variable } << 1500.0;
}

void TestPuntoMuerto::fallosYAvisos()
{
    QFETCH(double, compartido);
    QFETCH(double, ventas);
    QFETCH(double, prevision);
    QFETCH(QStringList, avisos);
    QFETCH(double, puntoMuerto);
    common::MessageRecorder mensajes;
    auto o = ejemplo(false, &mensajes);
    // Both costs of the example take the row's share, in place of 100 and 0. Changing only one
    // would leave the other kind of cost present and its warning absent.
    o->compartido[0] = compartido;
    o->compartido[1] = compartido;
    o->ventas = ventas;
    o->PrevisionVentas = prevision;
    o->CalcularVariables();
    QCOMPARE(mensajes.count(), avisos.size());
    for (int i = 0; i < avisos.size(); ++i) {
        const auto &r = mensajes.records().at(i);
        QVERIFY2(r.text.startsWith(QStringLiteral("ATENCIÓN: ")) && r.text.contains(avisos.at(i)),
                 qPrintable(r.text));
        QCOMPARE(r.icon, common::MessageIcon::Exclamation);
        QCOMPARE(r.buttons, common::MessageButtons::OkOnly);
    }
    QCOMPARE(o->PuntoMuerto(), puntoMuerto);
    const QStringList textos = mensajes.texts();
    // The loop above looks only for a fragment; here the complete wording is compared. The
    // adjacent literals join into one string, so their breaks do not appear in the message.
    if (avisos.contains(QStringLiteral("coste FIJO")))
        QVERIFY(textos.contains(QStringLiteral(
            "ATENCIÓN: En la estructura de costes de la empresa que está introduciendo no está considerando "
            "ningún tipo de coste FIJO, le recordamos que esta situación no se puede dar en ninguna empresa, "
            "ya "
            "que toda empresa tiene algún tipo de costes fijos en su ciclo de explotación, como por ejemplo "
            "'Amortización de inmovilizado', 'Sueldos y Salarios', 'Tasas Municipales', etc...")));
    if (avisos.contains(QStringLiteral("coste VARIABLE")))
        QVERIFY(textos.contains(QStringLiteral(
            "ATENCIÓN: En la estructura de costes de la empresa que está introduciendo no está considerando "
            "ningún tipo de coste VARIABLE, le recordamos que esta situación no se puede dar en ninguna "
            "empresa, ya que toda empresa tiene algún tipo de costes variables en su ciclo de explotación, "
            "como "
            "por ejemplo, 'Materias Primas', 'Mercaderías', 'Luz', 'Teléfono', etc...")));
    // Without sales the ratios over sales have no divisor. They must come back as 0 instead of
    // throwing.
    if (ventas == 0.0) {
        QCOMPARE(raw(o->IndiceEficienciaComercial()), 0);
        QCOMPARE(o->PorcentajeCostesvariablessobreventas(), 0.0);
        QCOMPARE(o->MargenContribucion(), 0.0);
    }
    if (compartido == 100.0)
        QCOMPARE(raw(o->IndiceSeguridadCargasEstructura()), 0);
    if (compartido == 0.0)
        QCOMPARE(raw(o->IndiceSeguridadCostesVariables()), 0);
}

// The 1990 forecast rounds each part and their sum; the 2008 one does not.
void TestPuntoMuerto::previsionRedondeada()
{
    for (bool plan2008 : { false, true }) {
        auto o = ejemplo(plan2008, nullptr);
        // The amount and share are chosen to leave more than two decimals: the fixed part is
        // 333.335 × 0.667 = 222.334445, which only the 1990 plan brings to 222.33. The variable
        // part grows with sales by 1.07, the fixed part does not.
        o->importe[0] = 333.335 * (plan2008 ? -1 : 1);
        o->compartido[0] = 33.3;
        o->PrevisionVentas = 2000 * 1.07;
        o->CalcularVariables();
        const double f = o->previsionItemF[0];
        const double v = o->previsionItemV[0];
        if (plan2008) {
            QVERIFY(f != common::roundHalfEven(f, 2));
            QCOMPARE(o->previsionItem[0], f + v);
        } else {
            QCOMPARE(f, common::roundHalfEven(f, 2));
            QCOMPARE(v, common::roundHalfEven(v, 2));
            QCOMPARE(o->previsionItem[0], common::roundHalfEven(f + v, 2));
        }
    }
}

void TestPuntoMuerto::puntoPoligono_data()
{
    QTest::addColumn<double>("maximo");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("texto");
    QTest::newRow("mitad y cuarto") << 1000.0 << 500.0 << 250.0 << QStringLiteral(" 3685.5  4252.5");
    // Even the origin is not at 0: it lies 1.5 cm from the left, 850.5 twips, and 10 cm down,
    // 5670. The leading blank of each number is the place Str keeps for a sign.
    QTest::newRow("origen") << 1000.0 << 0.0 << 0.0 << QStringLiteral(" 850.5  5670");
    // One third in single precision is slightly more than a third, so x is 2740.50005632639 where
    // double precision would give 2740.5. Removing the narrowing in PuntoPoligono breaks this row.
    QTest::newRow("razones Single") << 3000.0 << 1000.0 << 700.0
                                    << QStringLiteral(" 2740.50005632639  4346.99999436736");
    // A maximum of 0 makes the division fail, and the point becomes an empty text.
    QTest::newRow("eje nulo") << 0.0 << 1000.0 << 700.0 << QString();
}

void TestPuntoMuerto::puntoPoligono()
{
    QFETCH(double, maximo);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, texto);
    breakeventest::Ventana ventana;
    Corvanevalorespuntomuerto o;
    o.Inicializar(ventana);
    o.InicializarGrafico();
    // InicializarGrafico works out its own maxima from the model, so the row's values can only be
    // set after it.
    o.VmaxX = maximo;
    o.VmaxY = maximo;
    // Asking for a point must only compute text; an unchanged pen width shows that this surface
    // setting was left alone.
    const double grosor = ventana.superficie().penWidth();
    QCOMPARE(o.PuntoPoligono(x, y), texto);
    QCOMPARE(ventana.superficie().penWidth(), grosor);
}

void TestPuntoMuerto::etiquetaRaton()
{
    breakeventest::Ventana ventana;
    XelLabel label;
    label.setVD(&ventana.superficie());
    label.setText(QStringLiteral("C.T: 1,00 €"));
    label.MostrarSelector = false;
    // The label's box runs from 150 twips before the pointer to 300 beyond it on both axes: 1000
    // gives 850 and 1300, 600 gives 450 and 900. These are surface positions, so the label is
    // drawn even though no axis maxima were given.
    label.DibujarPosicionMouse(1000, 600);
    QCOMPARE(label.x(), 850.0f);
    QCOMPARE(label.y(), 450.0f);
    QCOMPARE(label.X1, 1300.0f);
    QCOMPARE(label.Y1, 900.0f);
    // A label placed with the mouse becomes a fixed one, so a later redraw of the chart cannot
    // move it back.
    QVERIFY(label.ModificadaPosicion);
    const QStringList textos = lineasDe(ventana.superficie(), QStringLiteral("text "));
    QCOMPARE(textos.size(), 1);
    QVERIFY2(textos.first().startsWith(QStringLiteral("text 850 450 ")), qPrintable(textos.first()));
}

void TestPuntoMuerto::etiquetaSeleccionada_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<float>("xm");
    QTest::addColumn<float>("ym");
    QTest::addColumn<bool>("dentro");
    // The box set below starts at x = 400 and ends at 900, yet 250 counts as inside: the sensitive
    // area begins 200 twips further left. The next two rows show that the limits 200 and 900
    // themselves are outside.
    QTest::newRow("dentro") << QStringLiteral("B.A.I.I.") << 250.0f << 400.0f << true;
    QTest::newRow("borde izquierdo") << QStringLiteral("B.A.I.I.") << 200.0f << 400.0f << false;
    QTest::newRow("borde derecho") << QStringLiteral("B.A.I.I.") << 900.0f << 400.0f << false;
    // The pointer is well within the box here, so only the empty text can make the answer false.
    QTest::newRow("sin texto") << QString() << 500.0f << 400.0f << false;
}

void TestPuntoMuerto::etiquetaSeleccionada()
{
    QFETCH(QString, texto);
    QFETCH(float, xm);
    QFETCH(float, ym);
    QFETCH(bool, dentro);
    breakeventest::Ventana ventana;
    XelLabel label;
    label.setVD(&ventana.superficie());
    label.setText(texto);
    label.setX(400);
    label.setY(300);
    label.X1 = 900;
    label.Y1 = 500;
    QCOMPARE(label.Seleccionado(xm, ym), dentro);
}

// A label placed by values lands where the axes put it; a fixed one keeps its
// position and box through new values and texts.
void TestPuntoMuerto::etiquetaFijaYValores()
{
    breakeventest::Ventana ventana;
    XelLabel label;
    label.setVD(&ventana.superficie());
    label.MostrarSelector = false;
    // The arguments are the two axis maxima, then the height and the width. Different numbers are
    // used for each, so a swapped pair would show in the position.
    label.InicializarVMax(300, 200, 10, 15);
    label.setText(QStringLiteral("C.V"));
    label.setX(100);
    label.setY(50);
    label.angulo = 45;
    label.Dibujar();
    const QStringList textos = lineasDe(ventana.superficie(), QStringLiteral("text "));
    QCOMPARE(textos.size(), 1);
    // x is 100 / 300 × 15 cm = 5 cm, or 2835 twips. y is measured from the top: 10 - 50 / 200 × 10
    // = 7.5 cm, or 4252.5.
    QVERIFY2(textos.first().startsWith(QStringLiteral("text 2835 4252.5 \"C.V\"")),
             qPrintable(textos.first()));
    QVERIFY2(textos.first().contains(QStringLiteral(" angle 45 align left"))
                 || textos.first().contains(" angle 45"),
             qPrintable(textos.first()));

    label.ModificadaPosicion = true;
    // The right edge and text width are noted before the changes, because the longer text below
    // would widen a label that is still free.
    const float x1 = label.X1;
    const float ancho = label.AnchoTexto;
    label.setX(10);
    label.setY(10);
    label.setText(QStringLiteral("Un texto mucho más largo"));
    QCOMPARE(label.x(), 2835.0f);
    QCOMPARE(label.X1, x1);
    QCOMPARE(label.AnchoTexto, ancho);
    QCOMPARE(label.text(), QStringLiteral("Un texto mucho más largo"));

    // Without axis maxima nothing is drawn; while moving neither.
    XelLabel nueva;
    nueva.setVD(&ventana.superficie());
    nueva.setText(QStringLiteral("x"));
    // The number of recorded items is the measure for both cases: neither Dibujar call may add
    // one. The text given while the label is moving is also refused, so it stays "x".
    const qsizetype antes = ventana.superficie().items().size();
    nueva.Dibujar();
    nueva.InicializarVMax(300, 200, 10, 15);
    nueva.Moviendo = true;
    nueva.setText(QStringLiteral("y"));
    nueva.Dibujar();
    QCOMPARE(ventana.superficie().items().size(), antes);
    QCOMPARE(nueva.text(), QStringLiteral("x"));
}

// The selector picture is drawn beside the text when its file can be read,
// whatever its name; a missing one only leaves it out.
void TestPuntoMuerto::selector_data()
{
    QTest::addColumn<QString>("fichero");
    QTest::addColumn<int>("dibujos");
    // This row depends on the build directory named in the environment, where the installed
    // picture must exist. Without it the test fails instead of being skipped.
    QTest::newRow("instalado") << qEnvironmentVariable("VENNICK_BUILD_DIR")
            + QStringLiteral("/installation/datoslocales/mask/pm/sel.xel")
                               << 1;
    QTest::newRow("ausente") << QStringLiteral("/nonexistent/sel.xel") << 0;
}

void TestPuntoMuerto::selector()
{
    QFETCH(QString, fichero);
    QFETCH(int, dibujos);
    breakeventest::Ventana ventana;
    // No chart is initialised here, so the page gets its size of 12 by 12 cm by hand before the
    // picture is rendered at the end.
    ventana.superficie().setDrawingSize(6804, 6804);
    XelLabel label(fichero);
    label.setVD(&ventana.superficie());
    label.InicializarVMax(300, 200, 10, 15);
    label.setText(QStringLiteral("C.T"));
    label.setX(100);
    label.setY(50);
    label.Dibujar();
    const QStringList dibujados = lineasDe(ventana.superficie(), QStringLiteral("picture "));
    QCOMPARE(dibujados.size(), dibujos);
    // The text must be drawn in both rows: a picture that cannot be read may not take the caption
    // with it.
    QCOMPARE(lineasDe(ventana.superficie(), QStringLiteral("text ")).size(), 1);
    if (dibujos)
        QVERIFY2(dibujados.first().contains(QStringLiteral(" 167.74 208.55 ")),
                 qPrintable(dibujados.first()));
    // The painter reads the picture by its content and paints it.
    QVERIFY(!charts::renderImage(ventana.superficie(), 96).isNull());
}

// A break-even point of exactly 1 makes the guides' step 0: each ends at its
// start point, and the chart is drawn and written.
void TestPuntoMuerto::puntoMuertoUno()
{
    breakeventest::Ventana ventana;
    Corvanevalorespuntomuerto o;
    // The variable share is 5 / 10 = 0.5, so fixed costs of 0.5 over a margin of 0.5 give a
    // break-even point of exactly 1. These values have exact binary forms, so the comparison
    // further down is not disturbed by rounding.
    o.ConsumosExplotacion = 5;
    o.ConsumosExplotacionP = 100;
    o.SueldosySalarios = 0.5;
    o.SueldosySalariosP = 0;
    o.ventas = 10;
    o.PrevisionVentas = 10;
    o.Inicializar(ventana);
    // Has to come after Inicializar, which creates the labels; without them the call throws. With
    // the selectors off the record holds no selector pictures.
    o.VerSelectores(false);
    o.CalcularVariables();
    QCOMPARE(o.PuntoMuerto(), 1.0);
    o.DibujarPuntoMuerto();
    // Width 0, style 2 and black together belong to the guides alone. Their start points are also
    // black but solid, so they are not counted, and each guide leaves one line.
    const QStringList guias = lineasDe(ventana.superficie(), QStringLiteral("line "))
                                  .filter(QRegularExpression(QStringLiteral(" pen 0 2 line #000000$")));
    QCOMPARE(guias.size(), 2);
    for (const QString &g : guias) {
        const QStringList partes = g.split(u' ');
        QCOMPARE(partes.at(1), partes.at(2)); // from and to the same point
    }
    QVERIFY(!lineasDe(ventana.superficie(), QStringLiteral("text "))
                 .filter(QStringLiteral("P.M.: 1,00 €"))
                 .isEmpty());

    QTemporaryDir dir;
    charts::PngPainter pintor;
    QString error;
    // The file name has no extension, so reading it back has to name the PNG format explicitly.
    QVERIFY2(pintor.writePng(ventana.superficie(), dir.filePath(QStringLiteral("pm1")), 200, &error),
             qPrintable(error));
    QVERIFY(!QImage(dir.filePath(QStringLiteral("pm1")), "PNG").isNull());
}

// The record of the 1990 worked example's chart, kept as a reference, and
// its picture written to be looked at.
void TestPuntoMuerto::graficoDorado()
{
    breakeventest::Ventana ventana;
    auto o = ejemplo(false, nullptr);
    o->Inicializar(ventana);
    o->VerSelectores(false);
    o->CalcularVariables();
    o->DibujarPuntoMuerto();
    const common::DrawingSurface &s = ventana.superficie();
    QCOMPARE(s.drawingWidth(), 6804.0);
    // 1.5 times the sales of 2000, as these are above the break-even point of 1000.
    QCOMPARE(o->VmaxX, 3000.0);

    // The areas: loss, profit, current (hatched, blue), forecast.
    const QStringList areas = lineasDe(s, QStringLiteral("shape "));
    // The order of the areas in the record is the order of drawing, which the indexes below rely
    // on. The frame and masks are rectangles and are recorded under another word.
    QCOMPARE(areas.size(), 4);
    QVERIFY2(areas.at(0).contains(QStringLiteral("fill #ffc8c8 style 0")), qPrintable(areas.at(0)));
    QVERIFY2(areas.at(2).contains(QStringLiteral("fill #0000ff style 7")), qPrintable(areas.at(2)));
    // The break-even point: 1.5 + 10 × 1000 / 3000 cm from the left.
    QVERIFY2(areas.at(0).contains(QStringLiteral(" 2740.5,")), qPrintable(areas.at(0)));
    // The captions and the labels.
    const QString todo = s.record().join(u'\n');
    // The loop only asks that each caption is present. Where it stands is left to the comparison
    // with the reference.
    for (const QString &t :
         { QStringLiteral("\"P.M.: 1.000,00 €\""), QStringLiteral("\"Ventas: 2.000,00 €\""),
           QStringLiteral("\"C.F: 500,00 €\""), QStringLiteral("\"C.T: 1.500,00 €\""),
           QStringLiteral("\"C.V: 1.000,00 €\""), QStringLiteral("\"B.A.I.I.: 500,00 €\""),
           QStringLiteral("\"Previsión Ventas: 2.200,00 €\""),
           QStringLiteral("\"Prev. B.A.I.I.: 600,00 €\"") })
        QVERIFY2(todo.contains(t), qPrintable(t));

    const QString golden = qEnvironmentVariable("VENNICK_SOURCE_DIR")
        + QStringLiteral("/breakeven/tests/golden/puntomuerto1990.txt");
    const QString actual = s.record().join(u'\n') + u'\n';
    // With the variable set to 1 the reference is rewritten from this run and nothing is compared,
    // so the new file has to be read before it is kept. A normal run compares the whole text, so a
    // change in order, position or colour fails.
    if (qEnvironmentVariableIntValue("VENNICK_UPDATE_GOLDEN") == 1) {
        QFile out(golden);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
    } else {
        QFile in(golden);
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(golden));
        QCOMPARE(actual, QString::fromUtf8(in.readAll()));
    }

    // A folder of this run's own: another account's run leaves nothing in the way.
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    charts::PngPainter pintor;
    QString error;
    QVERIFY2(pintor.writePng(s, carpeta.filePath(QStringLiteral("puntomuerto1990.png")), 200, &error),
             qPrintable(error));
}

// A negative break-even point leaves the frame and the axes only.
void TestPuntoMuerto::puntoMuertoNegativo()
{
    breakeventest::Ventana ventana;
    auto o = ejemplo(false, nullptr);
    o->Inicializar(ventana);
    o->CalcularVariables();
    // Set after CalcularVariables, which works out the margin itself and would replace it. Fixed
    // costs of 500 over -0.5 put the break-even point below zero.
    o->setMargenContribucion(-0.5);
    // The spy must be connected before drawing, as the signal is sent during the call.
    QSignalSpy error(o.get(), &Corvanevalorespuntomuertobase::ErrorNoAlcanzaPuntoMuerto);
    o->DibujarPuntoMuerto();
    QCOMPARE(error.count(), 1);
    QCOMPARE(lineasDe(ventana.superficie(), QStringLiteral("shape ")).size(), 0);
    QCOMPARE(lineasDe(ventana.superficie(), QStringLiteral("text ")).size(), 0);
    // The two lines are the axes. No area or text is recorded because the drawing stops before the
    // first of them.
    QCOMPARE(lineasDe(ventana.superficie(), QStringLiteral("line ")).size(), 2);
}

void TestPuntoMuerto::rutaImagen()
{
    // The two folders differ so that the result shows which one is used: pictures go below
    // LocalPath_UAC. The number is appended as it is, without padding or extension.
    common::OMiPrograma programa;
    programa.LocalPath = QStringLiteral("/opt/vennick/halvex");
    programa.LocalPath_UAC = QStringLiteral("/home/u/.local/share/vennick/halvex");
    QCOMPARE(common::breakEvenPicturePath(programa, 12),
             QStringLiteral("/home/u/.local/share/vennick/halvex/preview/pm12"));
    QCOMPARE(common::breakEvenPicturePath(programa, 1),
             QStringLiteral("/home/u/.local/share/vennick/halvex/preview/pm1"));
}

// The copy carries the items, shares, parts, keys, totals, margin and sales,
// and nothing of the forecast or the scenario. A second binding keeps the
// labels and moves them to the new surface.
void TestPuntoMuerto::copiarEInicializar()
{
    auto o = ejemplo(false, nullptr);
    o->Idano = 41;
    o->idempresa = 9;
    // Scenario 2 and the switch turned off on the copy differ from what the other object holds, so
    // either one being carried over would show below.
    o->Escenario = 2;
    o->CalcularVariables();
    Corvanevalorespuntomuerto copia;
    copia.CalcularPrevisiones = false;
    o->Copiar(copia);
    QCOMPARE(copia.ConsumosExplotacion, 1000.0);
    QCOMPARE(copia.ConsumosExplotacionP, 100.0);
    QCOMPARE(copia.ConsumosExplotacionV, 1000.0);
    QCOMPARE(copia.SueldosySalariosF, 500.0);
    QCOMPARE(copia.Idano, qint64(41));
    QCOMPARE(copia.idempresa, qint64(9));
    QCOMPARE(copia.CostesTotales, 1500.0);
    QCOMPARE(copia.MargenContribucion(), 0.5);
    QCOMPARE(copia.PrevisionVentas, 2200.0);
    QCOMPARE(copia.Escenario, 1);
    QVERIFY(!copia.CalcularPrevisiones);
    QCOMPARE(copia.BaiiEscenario, 0.0);
    QCOMPARE(copia.PrevisionPuntoMuerto, 0.0);

    breakeventest::Ventana primera;
    breakeventest::Ventana segunda;
    copia.Inicializar(primera);
    // The plain pointer remembers which label object existed, so the second Inicializar can be
    // shown to keep it instead of creating another.
    XelLabel *ct = copia.LabelCT.get();
    QVERIFY(ct && copia.LabelCV && copia.LabelBeneficio && copia.LabelPrevision);
    copia.Inicializar(segunda);
    QCOMPARE(copia.LabelCT.get(), ct);
    // The label holds its own pointer to the surface, apart from the model's. Both must move, or
    // the label would go on drawing in the first window.
    QCOMPARE(ct->VD(), &segunda.superficie());
    QCOMPARE(copia.VD, &segunda.superficie());
    QCOMPARE(copia.padre, &segunda);
}

// Rendering pictures with text needs a QGuiApplication, not just a core one. The moc file is
// included because the class with Q_OBJECT is declared in this source and not in a header.
VENNICK_TEST_MAIN_OF(QGuiApplication, TestPuntoMuerto)
#include "tst_puntomuerto.moc"
