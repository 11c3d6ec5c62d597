// merovane's chart step on the fixture plan (SQLite program database) over
// generated pictures: the four charts' labels, values as the chart object
// reads them, bars by sign, the flat average, the Null threshold; the run's
// pictures, progress and messages, stale pictures dropped; the scorecard's
// pictures in place, its variables with and without a table, its error
// path; and the structural record of each chart against golden files.
#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/cuadromando.h"
#include "businessplan/calc/imagenesplan.h"
#include "businessplan/charts/graficosplan.h"
#include "businessplan/charts/tests/support/mundograficos.h"
#include "charts/chart.h"
#include "charts/tests/support/golden.h"
#include "charts/tests/support/guimain.h"
#include "charts/xelgraficoschartdirector.h"
#include "common/currency.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbformat.h"

#include <QImageReader>
#include <QRectF>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using businessplan::C_Balance_Situacion;
using businessplan::C_PYG;
using businessplan::CDatos;
using businessplan::GraficosPlan;
using common::Currency;
using common::MessageIcon;
using graficostest::VentanaGrabada;
using plantest::MundoPlan;
using plantest::PlanPrueba;

namespace {

using MetodoGrafico = void (GraficosPlan::*)(CDatos &, charts::PictureSink &, QString &);

// Folder handed to compareGolden along with the file name of each record.
const QString kGolden = QStringLiteral("businessplan/charts/tests/golden");

// The four charts: the member, its picture's name and its golden file.
struct Grafico
{
    const char *fila;
    MetodoGrafico metodo;
    // Stem of two files: the background "<nombre>.png" and the written preview "<nombre>_dc.png".
    // The capitals differ between entries ("Evolucion" for expenses, "evolucion" for sales) and
    // must stay so where file names are case sensitive.
    const char *nombre;
    const char *golden;
};

// One table feeds both xLabelsOfEveryChart and goldenRecords, so a chart added here is run by the
// two tests and needs a background in mascaras() and a golden file.
const QList<Grafico> &graficosPlan()
{
    static const QList<Grafico> lista {
        { "expenses", &GraficosPlan::Grafico_Evolucion_gastos, "Grafico_Evolucion_gastos", "gastos.txt" },
        { "sales", &GraficosPlan::Grafico_Evolucion_ventas, "Grafico_evolucion_ventas", "ventas.txt" },
        { "returns", &GraficosPlan::grafico_rentabilidades, "grafico_rentabilidades", "rentabilidades.txt" },
        { "solvency", &GraficosPlan::grafico_solvencia, "grafico_solvencia", "solvencia.txt" },
    };
    return lista;
}

// Id of the second plan, the one initTestCase stores with a Null insolvency threshold. Both places
// build it from modelo(1), so they must keep the same argument to mean the same plan.
qint64 modeloNulo()
{
    return PlanPrueba::modelo(1).idano;
}

// Asks the reader for the size without decoding the picture. A file that is absent or unreadable
// gives an invalid size, so comparing it with a mask's size fails.
QSize tamañoImagen(const QString &ruta)
{
    QImageReader lector(ruta);
    return lector.size();
}

} // namespace

// Lets the pointer to member travel as a QtTest data column through addColumn and QFETCH. The
// macro has to stand outside any namespace, hence its place after the unnamed one.
Q_DECLARE_METATYPE(MetodoGrafico)

class TestGraficosPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void xLabelsOfEveryChart_data();
    void xLabelsOfEveryChart();
    void expenseDrawnFromSinglePrecision();
    void turnoverBarsBySign();
    void returnsAsTheChartReadsThem();
    void averageReturnLineIsFlat();
    void returnLabelsStandClear();
    void nullThresholdIsTenPercent();

    void runWritesEveryPicture();
    void failingSolvencyLeavesNoStalePicture();
    void missingStatementsDrawNothing();

    void scorecardWritesNoVariable_data();
    void scorecardWritesNoVariable();
    void scorecardVariablesWithTable();
    void riskFreeRateZeroIsTheScorecardsError();
    void scorecardPicturesInPlace_data();
    void scorecardPicturesInPlace();

    void goldenRecords_data();
    void goldenRecords();

private:
    std::unique_ptr<CDatos> cargar(qint64 idano = PlanPrueba().idano);
    // Path of a picture in the preview folder of the world's user; an empty name gives the folder
    // itself, which runWritesEveryPicture uses to list it.
    QString preview(QStringView nombre) const
    {
        return QDir(businessplan::carpetaVistaPrevia(m_mundo->entradas().carpetaUsuario))
            .filePath(nombre.toString());
    }
    // The texts recorded since the last clear; init and cargar both clear, so a test that loads
    // through cargar sees only what came after its load.
    QStringList mensajes() const { return m_mundo->mensajes().texts(); }

    // One world for the whole run, built by initTestCase; the tests change the CDatos they load,
    // not the stored plans.
    std::unique_ptr<MundoPlan> m_mundo;
    // Shared by the tests as well; init blanks its two scorecard rows so that no test sees the
    // values of another.
    common::MemoryReportVariables m_store { common::ProgramId::Merovane };
};

// Runs once, before the tests: stores both plans, writes the generated pictures into the
// installation folder and creates the two rows the scorecard fills.
void TestGraficosPlan::initTestCase()
{
    m_mundo = std::make_unique<MundoPlan>();
    PLAN_PREPARAR(*m_mundo, PlanPrueba());
    PlanPrueba nulo = PlanPrueba::modelo(1);
    // A database Null, not a zero: nullThresholdIsTenPercent needs a plan whose threshold is
    // absent.
    nulo.fijar(QStringLiteral("porcentaje_umbral_insolvencia"), plantest::nulo());
    QString porque;
    QVERIFY2(m_mundo->añadir(nulo, &porque), qPrintable(porque));
    graficostest::escribirMascaras(m_mundo->carpetaInstalacion());
    graficostest::añadirFilasCuadroMando(m_store);
}

// QtTest calls this before each test function and again before each of its data rows. Messages,
// preview pictures and scorecard variables start empty, so a check that a file exists or that a
// row was filled speaks for that one test.
void TestGraficosPlan::init()
{
    m_mundo->mensajes().clear();
    QDir(businessplan::carpetaVistaPrevia(m_mundo->entradas().carpetaUsuario)).removeRecursively();
    for (const QString &nombre : { QStringLiteral("@epi_cmi@"), QStringLiteral("@posicion@") }) {
        common::ReportVariableRow &fila = m_store.addRow(0, nombre, QString());
        fila.valor = Currency();
        fila.valortexto.clear();
        // The flag by which the tests tell a written variable from an untouched one; left true,
        // the checks that nothing was written would fail after a test that did write.
        fila.rellena = false;
    }
}

// Loads a plan with the shared store attached. Returns null when the load fails, so callers verify
// the pointer before using it. Each call gives a fresh object, which lets a test overwrite
// balances and accounts freely.
std::unique_ptr<CDatos> TestGraficosPlan::cargar(qint64 idano)
{
    CDatos::Entradas e = m_mundo->entradas();
    // The scorecard writes its variables only with both a store here and a table in the call.
    e.variables = &m_store;
    auto datos = std::make_unique<CDatos>(e);
    if (!datos->CargarDatos(idano, false))
        return nullptr;
    // Drops whatever the load reported, so that mensajes() afterwards holds only what drawing
    // reports.
    m_mundo->mensajes().clear();
    return datos;
}

// --- the four charts --------------------------------------------------------------

void TestGraficosPlan::xLabelsOfEveryChart_data()
{
    QTest::addColumn<MetodoGrafico>("metodo");
    QTest::addColumn<QString>("nombre");
    for (const Grafico &g : graficosPlan())
        QTest::newRow(g.fila) << g.metodo << QString::fromLatin1(g.nombre);
}

void TestGraficosPlan::xLabelsOfEveryChart()
{
    QFETCH(MetodoGrafico, metodo);
    QFETCH(QString, nombre);
    auto datos = cargar();
    QVERIFY(datos);
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    // Starts with text in it to prove that the chart replaces the caller's string and does not
    // append to it.
    QString labels = QStringLiteral("left over");
    (graficos.*metodo)(*datos, ventana.visor, labels);
    QCOMPARE(mensajes(), QStringList());
    const QStringList años { "Año 1", "Año 2", "Año 3", "Año 4", "Año 5" };
    // The text ends in "@" yet yields five labels: the last separator must not add an empty sixth
    // one to the axis.
    QCOMPARE(labels, QStringLiteral("Año 1@Año 2@Año 3@Año 4@Año 5@"));
    QCOMPARE(graficos.rotulosX(), años);
    // Both levels can be null, the chart object before the first chart and the chart inside it, so
    // they are checked before being followed.
    QVERIFY(graficos.grafico() && graficos.grafico()->Grafico);
    QCOMPARE(graficos.grafico()->Grafico->xAxis().labels(), años);
    // Shown once, on the mask's size, and written under its own name.
    const QSize mascara = graficostest::tamañoMascara(nombre + QStringLiteral(".png"));
    QCOMPARE(ventana.visor.imagenes.size(), 1);
    QCOMPARE(ventana.visor.imagenes.first().size(), mascara);
    QCOMPARE(tamañoImagen(preview(QString(nombre + QStringLiteral("_dc.png")))), mascara);
    // The window's progress is the run's, not a chart's.
    QCOMPARE(ventana.llamadas, QStringList());
}

void TestGraficosPlan::expenseDrawnFromSinglePrecision()
{
    auto datos = cargar();
    QVERIFY(datos);
    C_PYG &año1 = *datos->pygs->Item(1);
    // Emptied first, so the group's total is the one amount set next.
    año1.Operaciones_continuadas.Aprovisionamientos = {};
    año1.Operaciones_continuadas.Aprovisionamientos.Consumo_de_mercaderias = -87654321.0;
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    QString labels;
    graficos.Grafico_Evolucion_gastos(*datos, ventana.visor, labels);
    const auto &valores = graficos.grafico()->datos();
    QCOMPARE(valores.size(), std::size_t(4));
    QVERIFY(valores[0][0]);
    // The amount passes through single precision. Between 2^26 and 2^27 such numbers lie 8 apart,
    // and 87654321 / 8 = 10956790.125, so the nearest one is 10956790 × 8 = 87654320.
    QCOMPARE(*valores[0][0], Currency(87654320.0));
    // Staff costs, negative in the account, are drawn positive.
    const double personal = datos->pygs->Item(2)->Operaciones_continuadas.Gastos_de_Personal.total();
    // Guards the sign check below: with staff costs of zero, a chart that forgot to turn the sign
    // would pass too.
    QVERIFY(personal < 0);
    // The first index is the series, the second the year less one: here staff costs in year 2,
    // matching Item(2) above. An empty cell would be a gap in the drawing.
    QVERIFY(valores[1][1]);
    // The drawn value is the account's with the sign turned, so the two add up to about 0; the
    // margin of 1 leaves room for the loss of single precision.
    QVERIFY(std::abs(valores[1][1]->toDouble() + personal) < 1.0);
}

void TestGraficosPlan::turnoverBarsBySign()
{
    auto datos = cargar();
    QVERIFY(datos);
    // One loss, one zero and three gains, so that both colours and the border between them occur
    // in a single chart.
    const double ventas[] = { -500.0, 0.0, 1000.0, 1500.0, 2000.0 };
    for (int año = 1; año <= 5; ++año)
        datos->pygs->Item(año)->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios
            = ventas[año - 1];
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    QString labels;
    graficos.Grafico_Evolucion_ventas(*datos, ventana.visor, labels);
    const QStringList registro = graficos.grafico()->Grafico->record();
    // True when exactly one record line contains the text; a bar drawn twice fails just as a
    // missing one does.
    const auto tiene = [&](const QString &linea) {
        return registro.filter(linea).size() == 1;
    };
    // Zero and above in green, below zero in red; zero a bar of no height.
    QVERIFY2(tiene(QStringLiteral("dataset 0.0 [- 0 1000 1500 2000] color #0054ff00")),
             qPrintable(registro.join(u'\n')));
    // The complement of the green set: a year has its value in one set and "-" in the other, so
    // here only year 1 is filled.
    QVERIFY(tiene(QStringLiteral("dataset 0.1 [-500 - - - -] color #00ff0000")));
    // Columns count from 0, so the zero turnover of year 2 is column 1.
    QVERIFY(tiene(QStringLiteral("bar 0.0 column 1 from 0 to 0")));
    QVERIFY(tiene(QStringLiteral("bar 0.1 column 0 from 0 to -500")));
    QVERIFY(tiene(QStringLiteral("layer 0 bar method 1 depth 0")));
}

void TestGraficosPlan::returnsAsTheChartReadsThem()
{
    auto datos = cargar();
    QVERIFY(datos);
    // Equity 10000 up to year 3, -10000 at the end of year 4 (its average
    // 0), 20000 at the end of year 5.
    const double patrimonio[] = { 10000.0, 10000.0, 10000.0, 10000.0, -10000.0, 20000.0 };
    // Six balances serve five years: item 1 is the opening position and year n closes in item n +
    // 1. Emptying the own funds first makes Capital their whole amount.
    for (int posicion = 1; posicion <= 6; ++posicion) {
        auto &fp = datos->Balances->Item(posicion)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
        fp = {};
        fp.Capital = patrimonio[posicion - 1];
    }
    // 2.5 %, 7 % (written "7,"), 0.003 % (written "0"), no average equity, a loss.
    const double resultados[] = { 250.0, 700.0, 0.3, 999.0, -617.0 };
    for (int año = 1; año <= 5; ++año) {
        C_PYG &c = *datos->pygs->Item(año);
        // In an emptied account the turnover is the year's result, which lets the test set the
        // profit directly.
        c = C_PYG();
        c.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = resultados[año - 1];
    }
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    QString labels;
    graficos.grafico_rentabilidades(*datos, ventana.visor, labels);
    const auto &valores = graficos.grafico()->datos();
    QCOMPARE(valores.size(), std::size_t(2));
    // Result over average equity, in percent. Year 1 gives 250 / 10000 = 2.5. Year 4 has a profit
    // of 999 but an average of (10000 - 10000) / 2 = 0 and is read as 0. Year 5 gives -617 /
    // ((-10000 + 20000) / 2) = -617 / 5000 = -12.34.
    const double leidos[] = { 2.5, 7.0, 0.0, 0.0, -12.34 };
    for (int año = 1; año <= 5; ++año) {
        // A value, never a gap in the line.
        QVERIFY(valores[0][std::size_t(año - 1)]);
        QCOMPARE(valores[0][std::size_t(año - 1)]->toDouble(), leidos[año - 1]);
    }
}

void TestGraficosPlan::averageReturnLineIsFlat()
{
    auto datos = cargar();
    QVERIFY(datos);
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    QString labels;
    graficos.grafico_rentabilidades(*datos, ventana.visor, labels);
    // Series 0 holds the yearly returns, series 1 the average repeated for the five years.
    const auto &media = graficos.grafico()->datos().at(1);
    QCOMPARE(media.size(), std::size_t(5));
    // The expected value takes the same way through text, because the chart reads figures of at
    // most two decimals: an average of 12.3456 would be drawn as 12.35, and the unrounded number
    // would not compare equal.
    const Currency esperada
        = common::CCur(common::Format(datos->RentabilidadMedia(), QStringLiteral("#0.0#")));
    // An average of 0 would let a series of mere default values pass.
    QVERIFY(esperada != Currency());
    for (const auto &celda : media) {
        QVERIFY(celda);
        QCOMPARE(*celda, esperada);
    }
}

// Yearly returns close to the average (a flat plan): every value label
// stands clear of the others by a few points. The average's own label in
// every year sat on top of the year's return.
void TestGraficosPlan::returnLabelsStandClear()
{
    auto datos = cargar();
    QVERIFY(datos);
    for (int posicion = 1; posicion <= 6; ++posicion) {
        auto &fp = datos->Balances->Item(posicion)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
        fp = {};
        fp.Capital = 10000.0;
    }
    // On a constant equity of 10000 these are returns of 0.2, -0.3, 0.1, -0.1 and 0.3 %, so close
    // together that labels placed without care would collide.
    const double resultados[] = { 20.0, -30.0, 10.0, -10.0, 30.0 };
    for (int año = 1; año <= 5; ++año) {
        C_PYG &c = *datos->pygs->Item(año);
        c = C_PYG();
        c.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = resultados[año - 1];
    }
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    QString labels;
    graficos.grafico_rentabilidades(*datos, ventana.visor, labels);
    // Takes a label line of the record apart: 1 the label's id, 2 its text, 3 and 4 the top left
    // corner, 5 and 6 the size. Corners may be negative, sizes may not. A change in the record's
    // wording has to be followed here.
    static const QRegularExpression caja(QStringLiteral(
        "^label (\\S+) \"([^\"]*)\".* top left ([-\\d.]+) ([-\\d.]+) size ([\\d.]+) ([\\d.]+)$"));
    QList<std::pair<QString, QRectF>> cajas;
    for (const QString &linea : graficos.grafico()->Grafico->record()) {
        const QRegularExpressionMatch m = caja.match(linea);
        // Other record lines are passed over. If the pattern matched nothing, no pair would be
        // left to compare, which is why the number of boxes is verified after the loop.
        if (m.hasMatch())
            cajas.append({ m.captured(1) + u' ' + m.captured(2),
                           QRectF(m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5).toDouble(),
                                  m.captured(6).toDouble()) });
    }
    // The five years' returns are labelled.
    QVERIFY2(cajas.size() >= 5, qPrintable(QString::number(cajas.size())));
    // Least gap in points between two labels, sideways or up and down.
    constexpr double Holgura = 3.0;
    QStringList juntas;
    for (qsizetype i = 0; i < cajas.size(); ++i) {
        // Starting after i compares each pair once and no box with itself.
        for (qsizetype j = i + 1; j < cajas.size(); ++j) {
            // Only one box of the pair is widened, so the gap asked for is 3 and not 6. A box from
            // x = 10 to 30 becomes 7 to 33: a neighbour at the same height starting at 32 is
            // reported, one starting at 34 is not.
            const QRectF ampliada = cajas.at(i).second.adjusted(-Holgura, -Holgura, Holgura, Holgura);
            if (ampliada.intersects(cajas.at(j).second))
                juntas << cajas.at(i).first + QStringLiteral(" / ") + cajas.at(j).first;
        }
    }
    // The failure text names the pairs that stand too close, by id and label.
    QVERIFY2(juntas.isEmpty(), qPrintable(juntas.join(QStringLiteral("; "))));
}

void TestGraficosPlan::nullThresholdIsTenPercent()
{
    auto datos = cargar(modeloNulo());
    QVERIFY(datos);
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    QString labels;
    graficos.grafico_solvencia(*datos, ventana.visor, labels);
    QCOMPARE(mensajes(), QStringList());
    // Series 0 of the solvency chart is the threshold line.
    const auto &umbral = graficos.grafico()->datos().at(0);
    bool algunoNoNulo = false;
    for (int año = 1; año <= 5; ++año) {
        // Year n closes in balance n + 1, since item 1 is the opening position.
        const double pasivo
            = datos->Balances->Item(año + 1)->Patrimonio_neto_y_Pasivo.Pasivo_corriente.total();
        // With current liabilities of zero in all five years any percentage would give 0 and the
        // comparison would prove nothing; the final check asks for at least one year that is not
        // zero.
        algunoNoNulo = algunoNoNulo || pasivo != 0.0;
        QVERIFY(umbral[std::size_t(año - 1)]);
        // Rounded to two decimals through text like the chart's own figures: liabilities of
        // 1234.56 give 123.456 and so 123.46.
        QCOMPARE(*umbral[std::size_t(año - 1)],
                 common::CCur(common::Format(pasivo * 0.10, QStringLiteral("0.00"))));
    }
    QVERIFY(algunoNoNulo);
}

// --- the run ----------------------------------------------------------------------

void TestGraficosPlan::runWritesEveryPicture()
{
    auto datos = cargar();
    QVERIFY(datos);
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    auto tabla = m_store.open(0);
    graficos.CalcularGraficos(*datos, *tabla);
    QCOMPARE(mensajes(), QStringList());
    // The first four calls prepare and show the window. Position 6 is reached only with the
    // solvency chart drawn; failingSolvencyLeavesNoStalePicture sees the run end at 5.
    const QStringList progreso { "pos 1", "max 6", "pos 1", "show",  "pos 1",
                                 "pos 2", "pos 3", "pos 4", "pos 5", "pos 6" };
    // Left shown for the caller.
    QCOMPARE(ventana.llamadas, progreso);
    // Five pictures shown but six files written, because the scorecard is saved both as PNG and as
    // BMP.
    QCOMPARE(ventana.visor.imagenes.size(), 5);
    // In the order of ImagenesGraficos, as the two lists are compared index by index. The masks
    // all differ in size, so a chart drawn on another's background is noticed.
    const QStringList mascaras { "Grafico_Evolucion_gastos.png", "Grafico_evolucion_ventas.png",
                                 "grafico_rentabilidades.png", "grafico_solvencia.png" };
    for (int i = 0; i < 4; ++i)
        QCOMPARE(tamañoImagen(preview(businessplan::ImagenesGraficos[i])),
                 graficostest::tamañoMascara(mascaras.at(i)));
    const QSize dial = graficostest::tamañoMascara(QStringLiteral("cmivaloracion.png"));
    QCOMPARE(tamañoImagen(preview(businessplan::ImagenCuadroMandoPng)), dial);
    QCOMPARE(tamañoImagen(preview(businessplan::ImagenCuadroMandoBmp)), dial);
    // Reports the format of the handler that can read the data, so a PNG saved under the BMP name
    // would be found out.
    QCOMPARE(QImageReader(preview(businessplan::ImagenCuadroMandoBmp)).format(), QByteArray("bmp"));
    // Kept to be looked at.
    const QDir vistas(testsupport::pictureFolder());
    for (const QString &f : QDir(preview(u"")).entryList(QDir::Files)) {
        // QFile::copy does not overwrite, so the picture kept from an earlier run is removed
        // first.
        QFile::remove(vistas.filePath(QStringLiteral("merovane-") + f));
        QFile::copy(preview(f), vistas.filePath(QStringLiteral("merovane-") + f));
    }
    // The last chart shown is the solvency chart, the object keeps it.
    QCOMPARE(ventana.visor.imagenes.last().size(), graficostest::tamañoMascara(mascaras.at(3)));
    // Three series point to the solvency chart; the expenses chart has four and the returns chart
    // two.
    QCOMPARE(graficos.grafico()->datos().size(), std::size_t(3));
}

// A good run first puts all the pictures in place; the second, failing one must then remove the
// solvency picture and not leave the old one to be taken for its own.
void TestGraficosPlan::failingSolvencyLeavesNoStalePicture()
{
    auto datos = cargar();
    QVERIFY(datos);
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    auto tabla = m_store.open(0);
    graficos.CalcularGraficos(*datos, *tabla);
    QVERIFY(QFile::exists(preview(u"grafico_solvencia_dc.png")));
    QCOMPARE(mensajes(), QStringList());

    // A model with no plan row: the solvency chart's read fails.
    datos->Idano = 424242;
    // From here on the recorded calls are those of the failing run alone.
    ventana.llamadas.clear();
    graficos.CalcularGraficos(*datos, *tabla);
    // The whole list is compared: the scorecard and the three charts before solvency work from the
    // statements already loaded and must report nothing, though the id no longer names a plan.
    QCOMPARE(mensajes(),
             QStringList { QStringLiteral("Error en CalcularGraficos: ")
                           + common::VbError::noCurrentRecord().description() });
    QCOMPARE(m_mundo->mensajes().last().icon, MessageIcon::Critical);
    QVERIFY(!QFile::exists(preview(u"grafico_solvencia_dc.png")));
    // Entries 0 to 2 are expenses, sales and returns; entry 3, solvency, is the one missing.
    for (int i = 0; i < 3; ++i)
        QVERIFY(QFile::exists(preview(businessplan::ImagenesGraficos[i])));
    QVERIFY(QFile::exists(preview(businessplan::ImagenCuadroMandoPng)));
    QVERIFY(QFile::exists(preview(businessplan::ImagenCuadroMandoBmp)));
    // Position 5 is set before the solvency chart is drawn and 6 is never reached, so the failure
    // shows where the run stopped.
    QCOMPARE(ventana.llamadas.last(), QStringLiteral("pos 5"));
    QVERIFY(!ventana.llamadas.contains(QStringLiteral("hide")));
}

void TestGraficosPlan::missingStatementsDrawNothing()
{
    {
        // A good run in its own block fills the preview folder, so that the checks at the end
        // prove a deletion and not merely that nothing was written.
        auto datos = cargar();
        QVERIFY(datos);
        VentanaGrabada ventana;
        GraficosPlan graficos(ventana);
        graficos.CalcularGraficos(*datos, *m_store.open(0));
    }
    // A load that failed: no statements, so no picture of this run.
    CDatos::Entradas e = m_mundo->entradas();
    CDatos datos(e);
    QVERIFY(!datos.CargarDatos(424242, false));
    // The failed load leaves messages of its own, which would upset the count below.
    m_mundo->mensajes().clear();
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    graficos.CalcularGraficos(datos, *m_store.open(0));
    const QStringList textos = mensajes();
    // The scorecard traps its error and lets the run go on; the first chart does not, and its
    // error ends the step. That makes two messages, not one for each chart.
    QCOMPARE(textos.size(), 2);
    QVERIFY2(textos.at(0).startsWith(QStringLiteral("Error en Garfico_CMIValoracion: ")),
             qPrintable(textos.at(0)));
    QVERIFY2(textos.at(1).startsWith(QStringLiteral("Error en CalcularGraficos: ")),
             qPrintable(textos.at(1)));
    for (QStringView nombre : businessplan::ImagenesGraficos)
        QVERIFY(!QFile::exists(preview(nombre)));
    QVERIFY(!QFile::exists(preview(businessplan::ImagenCuadroMandoPng)));
    QVERIFY(!QFile::exists(preview(businessplan::ImagenCuadroMandoBmp)));
    QCOMPARE(ventana.visor.imagenes.size(), 0);
}

// --- the scorecard ----------------------------------------------------------------

void TestGraficosPlan::scorecardWritesNoVariable_data()
{
    QTest::addColumn<bool>("conTabla");
    QTest::addColumn<bool>("conStore");
    QTest::newRow("no table") << false << true;
    QTest::newRow("a table but no store") << true << false;
}

// Variables need both the table and the store. Each data row takes one of them away and expects
// the pictures as usual, no message and the two rows untouched.
void TestGraficosPlan::scorecardWritesNoVariable()
{
    QFETCH(bool, conTabla);
    QFETCH(bool, conStore);
    CDatos::Entradas e = m_mundo->entradas();
    e.variables = conStore ? &m_store : nullptr;
    CDatos datos(e);
    QVERIFY(datos.CargarDatos(PlanPrueba().idano, false));
    m_mundo->mensajes().clear();
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    const auto tabla = m_store.open(0);
    graficos.Garfico_CMIValoracion(datos, conTabla ? tabla.get() : nullptr);
    QCOMPARE(mensajes(), QStringList());
    // The pictures all the same.
    QCOMPARE(ventana.visor.imagenes.size(), 1);
    QVERIFY(QFile::exists(preview(businessplan::ImagenCuadroMandoPng)));
    QVERIFY(QFile::exists(preview(businessplan::ImagenCuadroMandoBmp)));
    QVERIFY(!m_store.row(0, QStringLiteral("@epi_cmi@"))->rellena);
    QVERIFY(!m_store.row(0, QStringLiteral("@posicion@"))->rellena);
}

void TestGraficosPlan::scorecardVariablesWithTable()
{
    auto datos = cargar();
    QVERIFY(datos);
    // Worked out apart from the drawing, from the same loaded plan, as the yardstick for what the
    // scorecard stores.
    const businessplan::ValoracionCuadroMando v = businessplan::valorarCuadroMando(*datos);
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    graficos.CalcularGraficos(*datos, *m_store.open(0));
    QCOMPARE(mensajes(), QStringList());
    const auto epigrafe = m_store.row(0, QStringLiteral("@epi_cmi@"));
    QVERIFY(epigrafe->rellena);
    QCOMPARE(epigrafe->valortexto, businessplan::nombreEpigrafe(v.epigrafe));
    QCOMPARE(epigrafe->err.toBool(), false);
    const auto posicion = m_store.row(0, QStringLiteral("@posicion@"));
    QVERIFY(posicion->rellena);
    QCOMPARE(posicion->valor, Currency(v.posicion));
    // init resets the amount to zero, so a position of 0 could not be told from a value never
    // written.
    QVERIFY(v.posicion > 0.0);
    QCOMPARE(posicion->err.toBool(), false);
}

void TestGraficosPlan::riskFreeRateZeroIsTheScorecardsError()
{
    auto datos = cargar();
    QVERIFY(datos);
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    // An earlier scorecard's pictures go too.
    graficos.Garfico_CMIValoracion(*datos, nullptr);
    QVERIFY(QFile::exists(preview(businessplan::ImagenCuadroMandoPng)));
    datos->TasaLibreRiesgo = 0.0;
    // The first scorecard was shown as well; without this the count of 0 below could not hold.
    ventana.visor.imagenes.clear();
    // A table is passed on purpose, to show that the error strikes before the variables are
    // written. The temporary pointer lives until the call has returned.
    graficos.Garfico_CMIValoracion(*datos, m_store.open(0).get());
    QCOMPARE(mensajes(),
             QStringList { QStringLiteral("Error en Garfico_CMIValoracion: ")
                           + common::VbError::divisionByZero().description() });
    const common::MessageRecorder::Record aviso = m_mundo->mensajes().last();
    // Unlike an error of CalcularGraficos, which carries the critical icon.
    QCOMPARE(aviso.icon, MessageIcon::None);
    QCOMPARE(aviso.buttons, common::MessageButtons::OkOnly);
    QVERIFY(!QFile::exists(preview(businessplan::ImagenCuadroMandoPng)));
    QVERIFY(!QFile::exists(preview(businessplan::ImagenCuadroMandoBmp)));
    QCOMPARE(ventana.visor.imagenes.size(), 0);
    QVERIFY(!m_store.row(0, QStringLiteral("@epi_cmi@"))->rellena);
}

void TestGraficosPlan::scorecardPicturesInPlace_data()
{
    QTest::addColumn<bool>("autoempleo");
    QTest::addColumn<QString>("dial");
    QTest::newRow("other plans") << false << QStringLiteral("cmivaloracion.png");
    // The two dials differ by two points in height, 450 against 452, so the size of the written
    // picture tells which one was used.
    QTest::newRow("self-employment") << true << QStringLiteral("cmivaloracion1.png");
}

void TestGraficosPlan::scorecardPicturesInPlace()
{
    QFETCH(bool, autoempleo);
    QFETCH(QString, dial);
    auto datos = cargar();
    QVERIFY(datos);
    datos->autoempleo = autoempleo;
    // Year 1 red, year 2 amber (cash at the threshold), the others green.
    const double tesoreria[] = { 0.0, 200.0, 5000.0, 5000.0, 5000.0 };
    for (int año = 1; año <= 5; ++año) {
        C_Balance_Situacion &b = *datos->Balances->Item(año + 1);
        // Emptied, then given suppliers of 1000 as the only current liability. Cash of 0, 200 and
        // 5000 is then 0 %, 20 % and 500 % of it, which yields the three colours.
        b.Patrimonio_neto_y_Pasivo.Pasivo_corriente = {};
        b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales.Proveedores = 1000.0;
        b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria = tesoreria[año - 1];
    }
    const businessplan::ValoracionCuadroMando v = businessplan::valorarCuadroMando(*datos);
    // Settles beforehand which picture belongs on the right, so that the last check can name
    // Insolvente directly.
    QCOMPARE(v.financiero, businessplan::DiagnosticoFinanciero::Insolvente);
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    graficos.Garfico_CMIValoracion(*datos, nullptr);
    QCOMPARE(mensajes(), QStringList());
    QVERIFY(graficos.medidor());
    const QStringList registro = graficos.medidor()->drawArea().record();
    // Spells a merge as the draw area records it; the wording must follow that record's format.
    const auto fusion = [&](int x, int y, QSize tamaño) {
        return QStringLiteral("merge at %1 %2 align 7 transparency 0 size %3 %4")
            .arg(x)
            .arg(y)
            .arg(tamaño.width())
            .arg(tamaño.height());
    };
    const QSize luz(50, 50);
    // The lights stand 65 apart from x = 335 (1 × 65 + 270) to 595 for year 5; being 50 wide, they
    // leave 15 between them.
    for (int año = 1; año <= 5; ++año)
        QVERIFY2(registro.filter(fusion(año * 65 + 270, 124, luz)).size() == 1,
                 qPrintable(registro.join(u'\n')));
    QCOMPARE(registro.filter(fusion(0, 389, graficostest::tamañoEpigrafe())).size(), 1);
    // The economic verdict lies at x = 9 and the financial one at 339. At 320 wide they end at 329
    // and 659, side by side within the dial's 660, and at 386 they end above the epigraph, which
    // starts at 389.
    QCOMPARE(registro.filter(fusion(9, 346, QSize(320, 40))).size(), 1);
    QCOMPARE(registro.filter(fusion(339, 346, QSize(320, 40))).size(), 1);

    // The written picture: the dial's size, each light in its colour, the
    // epigraph and both verdicts where they were merged.
    const QImage imagen(preview(businessplan::ImagenCuadroMandoPng));
    QCOMPARE(imagen.size(), graficostest::tamañoMascara(dial));
    const QRgb colores[] = { 0xE00000, 0xFF9900, 0x00C000, 0x00C000, 0x00C000 };
    // Samples the middle of each 50 × 50 light. The mask drops the alpha byte, which the colours
    // in the list do not carry.
    for (int año = 1; año <= 5; ++año)
        QCOMPARE(imagen.pixel(año * 65 + 270 + 25, 124 + 25) & 0xFFFFFF, colores[año - 1]);
    // escribirMascaras paints epigraph n in the grey 10 × n, so the shade identifies the picture:
    // number 7 must show as 70, 70, 70.
    const int n = v.epigrafe;
    QCOMPARE(imagen.pixel(600, 389 + 28) & 0xFFFFFF, qRgb(10 * n, 10 * n, 10 * n) & 0xFFFFFFu);
    const QString economico
        = QStringLiteral("epis/") + businessplan::nombreDiagnostico(v.economico) + u".png";
    // The generated colours come from the list that wrote the files. Both samples lie 300 across
    // and 20 down inside their picture, at x = 309 and x = 639.
    for (const graficostest::Mascara &m : graficostest::mascaras()) {
        if (QLatin1String(m.ruta) == economico)
            QCOMPARE(imagen.pixel(9 + 300, 346 + 20) & 0xFFFFFF, m.color);
        if (QLatin1String(m.ruta) == u"epis/Insolvente.png")
            QCOMPARE(imagen.pixel(339 + 300, 346 + 20) & 0xFFFFFF, m.color);
    }
}

// --- golden records ---------------------------------------------------------------

void TestGraficosPlan::goldenRecords_data()
{
    QTest::addColumn<MetodoGrafico>("metodo");
    QTest::addColumn<QString>("golden");
    for (const Grafico &g : graficosPlan())
        QTest::newRow(g.fila) << g.metodo << QString::fromLatin1(g.golden);
    // The null member stands for the scorecard, which is no chart method and leaves its record in
    // the meter; goldenRecords branches on it.
    QTest::newRow("scorecard") << MetodoGrafico(nullptr) << QStringLiteral("cuadromando.txt");
}

void TestGraficosPlan::goldenRecords()
{
    QFETCH(MetodoGrafico, metodo);
    QFETCH(QString, golden);
    auto datos = cargar();
    QVERIFY(datos);
    VentanaGrabada ventana;
    GraficosPlan graficos(ventana);
    QStringList registro;
    if (metodo) {
        QString labels;
        (graficos.*metodo)(*datos, ventana.visor, labels);
        registro = graficos.grafico()->Grafico->record();
    } else {
        graficos.Garfico_CMIValoracion(*datos, nullptr);
        QVERIFY(graficos.medidor());
        // The record of the whole meter, where scorecardPicturesInPlace looks at its draw area
        // only.
        registro = graficos.medidor()->record();
    }
    // Checked before the comparison, so that a trapped error is reported as itself and not as a
    // puzzling difference in the record.
    QCOMPARE(mensajes(), QStringList());
    // The installation folder belongs to the run's own world; a fixed mark in its place keeps the
    // golden files independent of where the test runs.
    registro.replaceInStrings(m_mundo->carpetaInstalacion(), QStringLiteral("<instalacion>"));
    testsupport::compareGolden(registro, golden, kGolden);
}

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
VENNICK_TEST_GUI_MAIN(TestGraficosPlan)

#include "tst_graficosplan.moc"
