// The scenario charts of a stress test on the fixture company (company and
// run databases on SQLite, variables in a memory store): the frame's data
// text and labels, the investment cases, the verdicts of the solvency chart,
// a run whose N+1 result is exactly 0, a complete chart run with its
// pictures, progress and variables, stale pictures removed before a failing
// run, the guard, the structural goldens and the forecast window.
#include "charts/forecastwindow.h"
#include "charts/labelformat.h"
#include "charts/tests/support/golden.h"
#include "charts/widgets/chartviewer.h"
#include "charts/widgets/forecastwindowwidget.h"
#include "charts/xelgraficoschartdirector.h"
#include "common/memoryreportvariables.h"
#include "common/randomsource.h"
#include "common/tests/support/widgetsmain.h"
#include "common/uniformsource.h"
#include "loans/cprestamos.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/runguard.h"
#include "strategic/engine/runprogress.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/engine/tests/support/variablesinstaladas.h"
#include "strategic/ui/widgets/graficosescenarios.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QtTest>

#include <cmath>

using namespace estrategiatest;
using common::Currency;
using strategic::CDatos;
using strategic::GraficosEscenarios;
using strategic::RunGuard;

namespace {

// The forecast window as the run drives it: the calls in order, a real viewer.
class VentanaGrabada final : public charts::ForecastWindow
{
public:
    // The calls as short texts in the order they came, such as "max 11" or "pos 4", so that a test
    // can compare the whole sequence at once. A call to viewer() leaves no entry.
    QStringList llamadas;
    charts::ChartViewer visor;
    // Follows the last show or hide; the failing run is checked on it, since the window has to
    // stay open there.
    bool visible = false;

    void show() override
    {
        visible = true;
        llamadas << QStringLiteral("show");
    }
    void hide() override
    {
        visible = false;
        llamadas << QStringLiteral("hide");
    }
    // Hands out the same viewer on each call, so a test can read the last picture from `visor`
    // after the run.
    charts::PictureSink &viewer() override { return visor; }
    void setProgressMaximum(int m) override { llamadas << QStringLiteral("max %1").arg(m); }
    void setProgressPosition(int p) override { llamadas << QStringLiteral("pos %1").arg(p); }
};

// Gives the first line that holds `parte`, or an empty string when none does. The callers then
// look for a non-empty text in the result, so a missing line fails their check.
QString lineaCon(const QStringList &record, const QString &parte)
{
    for (const QString &l : record) {
        if (l.contains(parte))
            return l;
    }
    return {};
}

// A run of 20 experiments on the fixture company, the charts of its
// calculation object and a store holding a row for every chart variable.
struct Escenario
{
    // The order of the members matters: they are destroyed from last to first. The charts go
    // before the window, the open variables and the calculation object, and `datos` goes before
    // the store whose address it was given.
    Modelo modelo;
    Mundo mundo;
    common::MemoryReportVariables store { common::ProgramId::Halvex };
    std::unique_ptr<CDatos> datos;
    std::unique_ptr<common::ReportVariableTable> variables;
    VentanaGrabada ventana;
    QString uac;
    std::unique_ptr<GraficosEscenarios> graficos;

    // Builds everything in the order the parts depend on each other: databases, calculation
    // object, projections, variable rows, and the charts last. On false, `why` holds the reason
    // and the later members may still be null, so a test must stop there.
    bool preparar(QString *why, bool *sinServidor)
    {
        if (!mundo.prepararConModelo(modelo, why, sinServidor))
            return false;
        // The random source is reset and a fixed seed is used so that the figures repeat from one
        // scenario to the next. The goldens of estructura compare whole chart records and would
        // differ with other draws.
        common::RandomSource::resetForTests();
        CDatos::Entradas entradas = mundo.entradas(common::fixedSeedSource());
        // Set before the calculation object is built, because that object is constructed from
        // these inputs.
        entradas.variables = &store;
        datos = std::make_unique<CDatos>(entradas);
        datos->CargarDatos(modelo.idano, modelo.idempresa, modelo.fechaInicio(), false);
        {
            // The guard covers the projections alone and is released at the closing brace. A test
            // that wants a full chart run takes its own, and sinGuardiaNoDibuja counts on none
            // being left over from here.
            RunGuard guardia(*datos);
            strategic::NoProgress nada;
            datos->Inicializar_Calcular_Proyecciones(nada);
            // The projections need the initialisation above to have come first, under the same
            // guard. Twenty experiments fill the statistics that the charts read.
            if (!datos->runProjections(20, nada)) {
                *why = QStringLiteral("the run did not go through");
                return false;
            }
        }
        // A run that raised a message is refused, so the recorder starts empty for the test
        // itself. The tests can then compare the count with 0 or 1 directly, without subtracting
        // anything.
        if (mundo.mensajes().count() != 0) {
            *why = QStringLiteral("run: ") + mundo.mensajes().texts().join(u'|');
            return false;
        }
        // Without these rows the charts would have nowhere to write their values: the lookup in
        // fila would find no row, and the not-found question would come up.
        if (!variablestest::cargarFilasInstaladas(store, why))
            return false;
        // With the question switched on, a variable name that has no row raises a message. A count
        // of 0 after a chart run therefore also shows that no name was missing.
        store.MostrarVariablesNoEncontradas = true;
        variables = store.open(0);
        // The pictures go under the folder of this scenario's own fixture, not under the build's
        // installation folder. No preview folder exists there until a chart run or a test creates
        // it.
        uac = mundo.carpetaInstalacion() + QStringLiteral("/uac");
        // The charts work on the objects held here, so a test can change `datos` after the run and
        // the next drawing uses the change. The installation path comes from the environment: with
        // VENNICK_BUILD_DIR unset it would shrink to "/installation".
        graficos = std::make_unique<GraficosEscenarios>(GraficosEscenarios::Entradas {
            *datos, ventana, store,
            qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation"), uac });
        return true;
    }

    // Looks in the same group 0 that `variables` was opened with. The result is empty when the
    // name has no row, which is different from a row that exists but was not filled.
    std::optional<common::ReportVariableRow> fila(const QString &nombre) const
    {
        return store.row(0, nombre);
    }
    // A missing row gives -1e300 instead of 0, so that a comparison with a figure that happens to
    // be 0 cannot pass by accident.
    double valor(const QString &nombre) const
    {
        return fila(nombre) ? fila(nombre)->valor.toDouble() : -1e300;
    }
    QString preview(const QString &nombre) const { return uac + QStringLiteral("/preview/") + nombre; }
};

// A macro and not a function, because QFAIL returns from the function it stands in: here that is
// the test, which must not go on with a half-built scenario. The object is declared outside the do
// block so that it lives until the test ends.
#define ESCENARIO(e)                                                                                         \
    Escenario e;                                                                                             \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        bool sinServidor_ = false;                                                                           \
        if (!(e).preparar(&porque_, &sinServidor_))                                                          \
            QFAIL(qPrintable(porque_));                                                                      \
    } while (false)

// A plan at a tax rate of 25 % whose investment raises turnover by 10 %,
// lowers the expenses by `disminucion` percent and costs `importe` without
// VAT over five years, without external financing.
const strategic::c_datosExtra &inversionSinPrestamo(Escenario &e, double disminucion, double importe)
{
    // The returned reference points into the calculation object of `e`, so it may be used only
    // while the scenario lives. The policies are changed after the projections have run: the
    // drawing reads them, the experiments are not repeated.
    auto &pol = e.datos->Politicas_Estrategicas;
    pol.tasa_impositiva = Currency(0.25);
    auto &x = pol.Datos_Extra;
    x.FinanciacionExterna = false;
    x.IncrementoIngresosNetos = 10;
    x.DisminucionGastosExplotacion = disminucion;
    x.ImporteInversion = Currency(importe);
    // With no VAT and five years, the yearly depreciation is simply a fifth of the amount: 50000
    // gives 10000, which casosDeInversion checks before it relies on it.
    x.TipoIVAInversion = 0;
    x.AnosInversion = 5;
    return x;
}

using Metodo = void (GraficosEscenarios::*)(qint32, qint32, charts::PictureSink *, QString &,
                                            common::ReportVariableTable &);

// Draws one chart directly, without a RunGuard; only the full run through CalcularGraficos asks
// for one. The chart still writes its variables and its picture files and shows itself in the
// viewer. The labels it returns are dropped.
void dibujar(Escenario &e, Metodo m)
{
    QString labels;
    (e.graficos.get()->*m)(1, 5, &e.ventana.visor, labels, *e.variables);
}

} // namespace

// QTest::addColumn and QFETCH carry the method pointer through Qt's metatype system, which has to
// know the type. The macro must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Metodo)

class TstGraficosEscenarios : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once, before the first test. A QLocale made without arguments then
    // follows Spanish rules, the style of the expected texts: a point between thousands and a
    // comma before decimals, as in 1.234,56.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }

    void rotulosX_data()
    {
        QTest::addColumn<QString>("valores");
        QTest::newRow("final at sign") << QStringLiteral("2009@2010@2011@2012@2013@");
        QTest::newRow("none at the end") << QStringLiteral("2009@2010@2011@2012@2013");
    }
    void rotulosX()
    {
        QFETCH(QString, valores);
        ESCENARIO(e);
        // The chart object has to exist before labels can be given to it, so the initialisation
        // comes first.
        e.graficos->InicializarGrafico(&e.ventana.visor, QString(), 440, 1090, 42, 64, -16777216.0f,
                                       -16777216.0f);
        // The final at sign closes the last label and does not open a sixth, empty one: both rows
        // must give the same five. The labels are kept as text, not as numbers.
        e.graficos->RotulosX_Enumerados(valores);
        QCOMPARE(e.graficos->rotulosX(),
                 QVariantList({ QStringLiteral("2009"), QStringLiteral("2010"), QStringLiteral("2011"),
                                QStringLiteral("2012"), QStringLiteral("2013") }));
    }

    // The operating-result chart of a model whose N-1 is 2009.
    void marcoDelGrafico()
    {
        // Written out instead of using the macro, because the first year must be set in the model
        // before preparar loads it.
        Escenario e;
        e.modelo.anoNmenos1 = 2009;
        QString porque;
        bool sin = false;
        QVERIFY2(e.preparar(&porque, &sin), qPrintable(porque));
        auto est = e.datos->Estadisticos.Item(QStringLiteral("PYGA1"));
        // N+1 and N+3 tie for the highest experiment.
        est->AnalisisPorAños.Item(qint64(2011))->maximo = Currency(9000000.0);
        // With N-1 at 2009, 2011 is N+1 and 2013 is N+3. Both get 9000000, and the check further
        // down expects 2011: on a tie the earlier year is the one reported.
        est->AnalisisPorAños.Item(qint64(2013))->maximo = Currency(9000000.0);
        QString labels;
        e.graficos->Grafico_Resultado_Explotacion(1, 5, &e.ventana.visor, labels, *e.variables);
        // The text handed back ends each year with an at sign, the last one too, while the chart's
        // own labels below have no sign and a leading space.
        QCOMPARE(labels, QStringLiteral("2009@2010@2011@2012@2013@"));
        QCOMPARE(e.graficos->grafico()->rotulos(),
                 QStringList({ QStringLiteral(" 2009"), QStringLiteral(" 2010"), QStringLiteral(" 2011"),
                               QStringLiteral(" 2012"), QStringLiteral(" 2013") }));
        const QString texto = e.graficos->datosUltimoGrafico();
        // The data text separates series with a hash and ends each value with an at sign. A hash
        // at the end would make the split yield a ninth, empty piece, so it is ruled out first;
        // each piece must then hold five values, one for each year.
        QVERIFY(!texto.endsWith(u'#'));
        const QStringList series = texto.split(u'#');
        QCOMPARE(series.size(), 8);
        for (const QString &s : series) {
            QVERIFY2(s.endsWith(u'@'), qPrintable(s));
            QCOMPARE(s.count(u'@'), 5);
        }
        QCOMPARE(e.graficos->grafico()->datos().size(), size_t(8));
        // The variable takes the year as the chart labels it, with the leading space.
        QCOMPARE(e.fila(QStringLiteral("@ANO_MAX_BAII_ESCENARIOS@"))->valortexto, QStringLiteral(" 2011"));
        QCOMPARE(e.valor(QStringLiteral("@MAX_BAII_ESCENARIOS@")), 9000000.0);
        // Columns 1 and 2 of every series are the entered years.
        const double n = e.datos->Estados_Financieros.pygs.Item(2)->Resultado_de_Explotacion();
        // Positions count from 0, so at(1) is the second column, year N, and it must equal the
        // second profit and loss account in each series. An empty point would count as zero. Both
        // sides pass through Currency so that they are converted alike.
        for (const auto &serie : e.graficos->grafico()->datos())
            QCOMPARE(serie.at(1).value_or(Currency()).toDouble(), Currency(n).toDouble());
        QCOMPARE(e.valor(QStringLiteral("@BAII_ANO_N@")), Currency(n).toDouble());
    }

    // The investment case of a projected year, from one account set for it.
    void casosDeInversion_data()
    {
        QTest::addColumn<Metodo>("metodo");
        QTest::addColumn<int>("caso");
        // The number in the second column picks the expected value from the array at the end of
        // the test, so the rows and that array must keep the same order.
        QTest::newRow("turnover") << Metodo(&GraficosEscenarios::Grafico_Importe_Neto) << 0;
        QTest::newRow("operating result") << Metodo(&GraficosEscenarios::Grafico_Resultado_Explotacion) << 1;
        QTest::newRow("operating expenses") << Metodo(&GraficosEscenarios::Grafico_Gastos_Explotacion) << 2;
        QTest::newRow("net profit") << Metodo(&GraficosEscenarios::Grafico_Beneficio_Neto) << 3;
        QTest::newRow("financial result") << Metodo(&GraficosEscenarios::Grafico_Resultado_financiero) << 4;
    }
    void casosDeInversion()
    {
        QFETCH(Metodo, metodo);
        QFETCH(int, caso);
        ESCENARIO(e);
        const auto &x = inversionSinPrestamo(e, 5, 50000.0);
        QCOMPARE(x.Cuota_Amortizacion(), Currency(10000.0));
        // Account 3 is the first projected year, N+1, which the charts show at position 2 of each
        // series.
        auto pyg = e.datos->Estados_Financieros.pygs.Item(3);
        auto &o = pyg->Operaciones_continuadas;
        // The expenses of the year are set to 300000 for staff, 400000 for supplies, 100000 for
        // depreciation and 100000 for other expenses, 900000 in all. A saving of 5 % is then
        // exactly 45000.
        o.Importe_neto_de_la_cifra_de_negocios = 1000000;
        o.Gastos_de_Personal = -300000;
        o.Aprovisionamientos.i601_compras_materias_primas = 0;
        o.Aprovisionamientos.i602_compras_otros_aprovisionamientos = 0;
        o.Aprovisionamientos.i4_otros = 0;
        o.Aprovisionamientos.i600_compras_mercaderias = 0;
        // The group may hold other amounts that were not cleared. This entry is zero when the
        // total is read, so it takes up the difference: if the rest adds up to -20000, it becomes
        // -380000 and the total is -400000. Without the clearing just before, its old amount would
        // be counted in the total and spoil the sum. Depreciation and other expenses are set the
        // same way.
        o.Aprovisionamientos.i600_compras_mercaderias = -400000 - o.Aprovisionamientos.total();
        o.Amortizacion_del_inmobilizado.i681_amortizacion_del_inmobilizado_materias = 0;
        o.Amortizacion_del_inmobilizado.i682_amortizacion_inversiones_inmobiliarias = 0;
        o.Amortizacion_del_inmobilizado.Otros = 0;
        o.Amortizacion_del_inmobilizado.i680_Amortizacion_del_inmobilizado_intangible = 0;
        o.Amortizacion_del_inmobilizado.i680_Amortizacion_del_inmobilizado_intangible
            = -100000 - o.Amortizacion_del_inmobilizado.total();
        o.Otros_gastos_explotacion.Tributos = 0;
        o.Otros_gastos_explotacion.Tributos = -100000 - o.Otros_gastos_explotacion.total();
        QCOMPARE(o.Amortizacion_del_inmobilizado.total(), -100000.0);
        QCOMPARE(o.Aprovisionamientos.total(), -400000.0);
        QCOMPARE(o.Otros_gastos_explotacion.total(), -100000.0);
        dibujar(e, metodo);
        // Series 7 is the case with the investment and series 6 the same year without it; position
        // 2 is N+1.
        const double inv = e.graficos->grafico()->datos().at(7).at(2).value_or(Currency()).toDouble();
        const double A = e.graficos->grafico()->datos().at(6).at(2).value_or(Currency()).toDouble();
        // Turnover is 1000000 plus 10 %. The operating result gains 100000 of turnover and 45000
        // of savings and loses 10000 of depreciation. Expenses are 900000 - 45000 + 10000 =
        // 865000. Net profit takes 75 % of each effect: 75000, 33750 and 7500. The financial
        // result stays at A, because there is no loan.
        const double esperado[]
            = { 1100000.0, A + 100000 + 45000 - 10000, 865000.0, A + 75000 + 33750 - 7500, A };
        QCOMPARE(inv, Currency(esperado[caso]).toDouble());
    }

    // The loan in the solvency chart's investment case: a year of
    // instalments is the loan's own number of them; no loan counts 0.
    void prestamoEnSolvencia_data()
    {
        QTest::addColumn<bool>("financiacion");
        QTest::addColumn<int>("fraccionamiento");
        QTest::newRow("monthly loan") << true << 12;
        QTest::newRow("quarterly loan") << true << 4;
        QTest::newRow("yearly loan") << true << 1;
        QTest::newRow("no external financing") << false << 12;
    }
    void prestamoEnSolvencia()
    {
        QFETCH(bool, financiacion);
        QFETCH(int, fraccionamiento);
        ESCENARIO(e);
        auto &x = e.datos->Politicas_Estrategicas.Datos_Extra;
        // Turnover and expenses are left unchanged, so only the cost of the investment and the
        // loan can move the figure.
        x.IncrementoIngresosNetos = 0;
        x.DisminucionGastosExplotacion = 0;
        x.FinanciacionExterna = financiacion;
        // The fixture has a loan of 100000 in all four rows, also in the one without external
        // financing. That row therefore shows that the flag decides, not the presence of a loan.
        QVERIFY(x.Prestamo && x.Prestamo->Principal == Currency(100000.0));
        x.Prestamo->Fraccionamiento = fraccionamiento;
        const Currency u = Currency(1.0) - e.datos->Politicas_Estrategicas.tasa_impositiva;
        dibujar(e, &GraficosEscenarios::Grafico_Solvencia);
        const double A = e.graficos->grafico()->datos().at(6).at(2).value_or(Currency()).toDouble();
        // Without financing the whole taxable base of the investment is paid from the year's own
        // figure.
        double esperado = (Currency(A) - x.Base_imponible_inversion()).toDouble();
        if (financiacion) {
            const double q = x.Prestamo->ImporteCuota();
            QVERIFY(q > 0);
            // The principal comes in, the investment and one year of instalments go out, and the
            // interest of year 1 enters after tax through the factor u. A quarterly loan counts 4
            // instalments and a monthly one 12. The instalment becomes Currency before it is
            // multiplied, so any rounding falls on one instalment first.
            esperado = (Currency(A) + x.Prestamo->Principal - x.Base_imponible_inversion()
                        - Currency(q) * fraccionamiento + u * x.InteresAnuales(1))
                           .toDouble();
        }
        QCOMPARE(e.valor(QStringLiteral("@NABVI_ESTIMADA_ANO1_inversion@")), esperado);
    }

    // The verdict on the initial cash of the solvency chart.
    void veredictoSolvencia_data()
    {
        QTest::addColumn<double>("percentil");
        QTest::addColumn<bool>("iguales");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QVariant>("variable");
        // Amounts as the report texts give them; a deficit by its size.
        const QString euro = QChar(0x00A0) + QStringLiteral("€ de tesorería inicial");
        // The sign turns into the word: -1234.56 is written as a deficit of 1.234,56, and the
        // variable also holds the positive amount.
        QTest::newRow("deficit") << -1234.56 << false << QStringLiteral("Déficit de 1.234,56") + euro
                                 << QStringLiteral("#00ff0000") << QVariant(1234.56);
        QTest::newRow("excess") << 5000.4 << false << QStringLiteral("Exceso de 5.000,40") + euro
                                << QStringLiteral("#00000001") << QVariant(5000.4);
        // The boundary case: an excess needs an amount above 0, so exactly 0 is reported as a
        // deficit and in the deficit's colour.
        QTest::newRow("zero is a deficit") << 0.0 << false << QStringLiteral("Déficit de 0,00") + euro
                                           << QStringLiteral("#00ff0000") << QVariant(0.0);
        // When the probability of default equals the maximum allowed, the amount no longer
        // matters: the percentile is the same as in the first row, yet the text says the level is
        // right. The variable then holds that text instead of a number.
        QTest::newRow("equal probabilities")
            << -1234.56 << true << QStringLiteral("Nivel de Tesorería inicial correcto")
            << QStringLiteral("#00000001") << QVariant(QStringLiteral("Nivel de Tesorería inicial correcto"));
    }
    void veredictoSolvencia()
    {
        QFETCH(double, percentil);
        QFETCH(bool, iguales);
        QFETCH(QString, texto);
        QFETCH(QString, color);
        QFETCH(QVariant, variable);
        ESCENARIO(e);
        auto &exp = e.datos->Estadisticos.Item(QStringLiteral("NABVI"))->AnalisisPorExperimento;
        // The statistics are overwritten after the run and before the drawing, so the verdict
        // depends on these two values and not on the experiments.
        exp.Percentil = Currency(percentil);
        // Either exactly the maximum, or 1.5 above it, which is enough to leave the equal case.
        exp.Probabilidad_Default = e.datos->Politicas_Estrategicas.Probabilidad_Maxima_Default
            + (iguales ? Currency() : Currency(1.5));
        dibujar(e, &GraficosEscenarios::Grafico_Solvencia);
        // The quotes around the text make the match cover the whole string drawn on the chart; a
        // longer text that merely contains it would not be found.
        const QString linea
            = lineaCon(e.graficos->grafico()->Grafico->record(), QLatin1Char('"') + texto + QLatin1Char('"'));
        QVERIFY2(linea.contains(QStringLiteral("text 580 638 align 5")), qPrintable(linea));
        QVERIFY2(linea.contains(QStringLiteral("font \"Verdana\" size 12 color ") + color),
                 qPrintable(linea));
        const auto fila = e.fila(QStringLiteral("@NABVI_PROB_MAX_DEFAULT@"));
        QVERIFY(fila && fila->rellena);
        // The type of the expected value tells which field to read: the verdict on equal
        // probabilities is stored as text, the other rows as an amount.
        if (variable.typeId() == QMetaType::QString)
            QCOMPARE(fila->valortexto, variable.toString());
        else
            QCOMPARE(fila->valor, Currency(variable.toDouble()));
    }

    // A projected year whose result is exactly 0: the return-on-equity
    // chart takes the closed form and the run draws all eight charts.
    void resultadoCeroDibujaLosOcho()
    {
        ESCENARIO(e);
        // An investment that costs nothing and saves nothing: its only effect is the 10 % more
        // turnover, taxed at 25 %.
        inversionSinPrestamo(e, 0, 0.0);
        auto pyg = e.datos->Estados_Financieros.pygs.Item(3);
        pyg->Impuestos_sobre_beneficios = 0;
        // The tax serves as the balancing entry. It is cleared first so that the result read here
        // is the one before tax: if that is 8000, the tax becomes -8000 and the year closes at
        // exactly 0.
        pyg->Impuestos_sobre_beneficios = -pyg->resultado_del_ejercicio();
        QCOMPARE(pyg->resultado_del_ejercicio(), 0.0);
        bool ok = false;
        {
            RunGuard guardia(*e.datos);
            ok = e.graficos->CalcularGraficos(*e.variables);
        }
        QVERIFY2(ok, qPrintable(e.mundo.mensajes().texts().join(u'|')));
        QCOMPARE(e.mundo.mensajes().count(), 0);
        for (const QString &n : GraficosEscenarios::nombresPreview())
            QVERIFY2(QFile::exists(e.preview(n)), qPrintable(n));
        // The extra turnover after tax, 7.5 % of the year's turnover. Since the year itself earns
        // 0, this is the whole profit with the investment.
        const double X = 0.75 * 0.1 * pyg->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios;
        const auto fp = [&](int k) {
            return e.datos->Estados_Financieros.Balances.Item(k)
                ->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.total();
        };
        // The profit over the mean of the own funds of N and N+1, the latter raised by the same
        // profit. For example, with X = 75000 and own funds of 400000 and 425000, the mean is
        // 450000 and the return 16.67 %.
        const double W = 100.0 * X / ((fp(2) + fp(3) + X) / 2.0);
        QCOMPARE(e.valor(QStringLiteral("@RF_ESTIMADA_ANO_N+1_inversion@")), Currency(W).toDouble());
    }

    // A complete chart run: the window, the progress, sixteen lower-case
    // pictures, every chart variable written, no not-found question.
    void corridaDeGraficos()
    {
        ESCENARIO(e);
        bool ok = false;
        {
            RunGuard guardia(*e.datos);
            ok = e.graficos->CalcularGraficos(*e.variables);
        }
        QVERIFY(ok);
        QCOMPARE(e.mundo.mensajes().count(), 0);
        // The exact sequence is checked. The position is set to 1 both before and after the
        // maximum, and the window is shown only once the bar is ready. Eight positions follow, as
        // many as there are charts, with 8 left out; hiding comes last.
        QCOMPARE(e.ventana.llamadas,
                 QStringList({ QStringLiteral("pos 1"), QStringLiteral("max 11"), QStringLiteral("pos 1"),
                               QStringLiteral("show"), QStringLiteral("pos 2"), QStringLiteral("pos 3"),
                               QStringLiteral("pos 4"), QStringLiteral("pos 5"), QStringLiteral("pos 6"),
                               QStringLiteral("pos 7"), QStringLiteral("pos 9"), QStringLiteral("pos 10"),
                               QStringLiteral("hide") }));
        QDir preview(e.uac + QStringLiteral("/preview"));
        // The comparison is for equality after sorting, so it catches a missing picture as well as
        // an extra file left in the folder.
        QStringList esperados = GraficosEscenarios::nombresPreview();
        esperados.sort();
        QCOMPARE(preview.entryList(QDir::Files, QDir::Name), esperados);
        QCOMPARE(QImage(e.preview(QStringLiteral("resultado_financiero_1_dc.png"))).size(), QSize(1130, 660));
        QCOMPARE(QImage(e.preview(QStringLiteral("grafico_solvencia_1_dc.bmp"))).size(), QSize(1130, 660));
        // Kept to be looked at.
        const QString mirar = testsupport::pictureFolder();
        for (const QString &n : preview.entryList({ QStringLiteral("*.png") }, QDir::Files)) {
            // QFile::copy does not overwrite an existing file, so the picture of an earlier test
            // run has to be removed first or it would stay.
            QFile::remove(mirar + u'/' + n);
            QFile::copy(preview.filePath(n), mirar + u'/' + n);
        }
        // The viewer shows the last chart.
        QCOMPARE(e.ventana.visor.picture().size(), QSize(1130, 660));
        // The capital reduction limit is written only when the probability of default of NPA is
        // not zero and the share capital of year N is above 0. The same condition is worked out
        // here from the data, because the fixture may fall on either side.
        const bool zona
            = e.datos->Estadisticos.Item(QStringLiteral("NPA"))->AnalisisPorExperimento.Probabilidad_Default
                != Currency()
            && e.datos->Estados_Financieros.Balances.Item(2)
                    ->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado
                > 0;
        for (const QString &nombre : variablestest::nombresGraficos() + variablestest::nombresAjustes()) {
            const auto fila = e.fila(nombre);
            QVERIFY2(fila, qPrintable(nombre));
            // Outside that condition the row exists but may be unfilled, so the general check
            // would fail on it. The last line of the test checks this row in both directions.
            if (nombre == u"@lim_obli_red_capital@" && !zona)
                continue;
            QVERIFY2(fila->rellena, qPrintable(nombre));
            QCOMPARE(fila->err, QVariant(false));
        }
        QCOMPARE(e.fila(QStringLiteral("@LIM_OBLI_RED_CAPITAL@"))->rellena, zona);
    }

    // The run paints its pictures on worker threads: every file and the
    // picture shown last are those of the charts drawn one by one here.
    void corridaComoLosGraficosUnoAUno()
    {
        ESCENARIO(e);
        bool ok = false;
        {
            RunGuard guardia(*e.datos);
            ok = e.graficos->CalcularGraficos(*e.variables);
        }
        QVERIFY(ok);
        // Gives an empty array when the file cannot be opened.
        const auto contenido = [&](const QString &n) {
            QFile f(e.preview(n));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The files of the run are read into memory now, because the charts drawn one by one below
        // write to the same names. The picture in the viewer is kept for the same reason.
        QHash<QString, QByteArray> corrida;
        for (const QString &n : GraficosEscenarios::nombresPreview())
            corrida.insert(n, contenido(n));
        const QImage mostrada = e.ventana.visor.picture();
        // The financial result has to come last: the viewer keeps the last chart drawn, and that
        // is compared with the one the run left there.
        for (Metodo m :
             { &GraficosEscenarios::Grafico_Solvencia, &GraficosEscenarios::Grafico_Beneficio_Neto,
               &GraficosEscenarios::Grafico_Importe_Neto, &GraficosEscenarios::Grafico_Resultado_Explotacion,
               &GraficosEscenarios::Grafico_Rentabilidad_financiera,
               &GraficosEscenarios::Grafico_Posibilidad_Quiebra,
               &GraficosEscenarios::Grafico_Gastos_Explotacion,
               &GraficosEscenarios::Grafico_Resultado_financiero })
            dibujar(e, m);
        for (const QString &n : GraficosEscenarios::nombresPreview()) {
            // Two missing files would both read as empty and compare equal, so an empty content is
            // refused before the bytes are compared.
            QVERIFY2(!corrida.value(n).isEmpty(), qPrintable(n));
            QVERIFY2(contenido(n) == corrida.value(n), qPrintable(n));
        }
        QVERIFY(!mostrada.isNull());
        QCOMPARE(e.ventana.visor.picture(), mostrada);
    }

    // A name without a row asks the not-found question; the chart goes on.
    void variableSinFilaPregunta()
    {
        Escenario e;
        QString porque;
        bool sin = false;
        QVERIFY2(e.preparar(&porque, &sin), qPrintable(porque));
        // A store without rows, used in place of the scenario's own, so the first variable the
        // chart writes is not found. The charts object is built anew because it is tied to its
        // store.
        common::MemoryReportVariables vacio(common::ProgramId::Halvex);
        vacio.MostrarVariablesNoEncontradas = true;
        auto tabla = vacio.open(0);
        GraficosEscenarios g({ *e.datos, e.ventana, vacio,
                               qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation"),
                               e.uac });
        // The answer must be queued before the drawing, since the question comes up in the middle
        // of it.
        e.mundo.mensajes().queueAnswer(common::MessageAnswer::No);
        QString labels;
        g.Grafico_Importe_Neto(1, 5, &e.ventana.visor, labels, *tabla);
        // One question for the whole chart; after No, the chart is completed and its picture
        // saved.
        QCOMPARE(e.mundo.mensajes().count(), 1);
        QVERIFY(e.mundo.mensajes().texts().at(0).startsWith(
            QStringLiteral("Variable no encontrada: @INCN_ESTIMADA_ANO_N+1@")));
        QVERIFY(QFile::exists(e.preview(QStringLiteral("importe_neto_1_dc.png"))));
    }

    // A chart that fails: pictures of an earlier run are gone (those names
    // only, in any letter case), the message is shown, the window stays.
    void fallaBorraLasImagenesAnteriores()
    {
        ESCENARIO(e);
        QDir().mkpath(e.uac + QStringLiteral("/preview"));
        // Two names of the run in other letter cases and one that is not the run's. The first two
        // must go, and the third must be left alone.
        const QStringList previas { QStringLiteral("Resultado_financiero_1_dc.PNG"),
                                    QStringLiteral("Gastos_explotacion_1_dc.bmp"),
                                    QStringLiteral("otro.png") };
        for (const QString &n : previas) {
            QFile f(e.preview(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // Takes away the statistics that the financial result chart needs. That chart is the last
        // one, so the other seven are drawn before the run fails.
        e.datos->Estadisticos.Remove(QStringLiteral("PYGB"));
        bool ok = true;
        {
            RunGuard guardia(*e.datos);
            ok = e.graficos->CalcularGraficos(*e.variables);
        }
        QVERIFY(!ok);
        QCOMPARE(e.mundo.mensajes().count(), 1);
        QVERIFY(e.mundo.mensajes().texts().at(0).startsWith(QStringLiteral("Error en CalcularGraficos: ")));
        QCOMPARE(e.mundo.mensajes().last().icon, common::MessageIcon::Critical);
        QVERIFY(e.ventana.visible);
        // The last progress call is "pos 9": neither "pos 10" nor "hide" follows the failure.
        QCOMPARE(e.ventana.llamadas.last(), QStringLiteral("pos 9"));
        QVERIFY(!QFile::exists(e.preview(previas.at(0))));
        QVERIFY(!QFile::exists(e.preview(QStringLiteral("resultado_financiero_1_dc.png"))));
        // The expenses chart was drawn before the failure, so its new lower-case file exists while
        // the old mixed-case one is gone. The pair of checks needs a file system that tells letter
        // cases apart.
        QVERIFY(QFile::exists(e.preview(QStringLiteral("gastos_explotacion_1_dc.bmp"))));
        QVERIFY(!QFile::exists(e.preview(previas.at(1))));
        QVERIFY(QFile::exists(e.preview(QStringLiteral("otro.png"))));
        // The variables of the charts drawn stay.
        QVERIFY(e.fila(QStringLiteral("@GASTOS_EXPLOTACION_ANO_N@"))->rellena);
    }

    void sinGuardiaNoDibuja()
    {
        ESCENARIO(e);
        // The refusal comes before any effect: no call reaches the window and the preview folder
        // is not even created.
        QVERIFY(!e.graficos->CalcularGraficos(*e.variables));
        QVERIFY(e.ventana.llamadas.isEmpty());
        QVERIFY(!QDir(e.uac + QStringLiteral("/preview")).exists());
    }

    // The chart labels the figure the report quotes as the most probable,
    // the mean as the mean, reads its y axis as amounts and keys only the
    // lines it draws.
    void rotulosYLeyenda_data()
    {
        QTest::addColumn<int>("tipoPlan");
        QTest::addColumn<bool>("estres");
        QTest::addColumn<QString>("claves");
        // The keys give the full end of the legend line in drawing order. The investment entry
        // comes second when it is present, and without the stress test only the most probable line
        // is left.
        QTest::newRow("plan without investment")
            << 0 << true
            << QStringLiteral("\"Más probable\" #000491fe line \"Máximo\" #0054ff00 line \"Media\" "
                              "#00ffcc00 line \"Mínimo\" #00ff0000 line");
        QTest::newRow("plan with investment")
            << 1 << true
            << QStringLiteral("\"Más probable\" #000491fe line \"Con la inversión\" #00000001 line "
                              "\"Máximo\" #0054ff00 line \"Media\" #00ffcc00 line \"Mínimo\" "
                              "#00ff0000 line");
        QTest::newRow("without the stress-test lines")
            << 0 << false << QStringLiteral("\"Más probable\" #000491fe line");
    }
    void rotulosYLeyenda()
    {
        QFETCH(int, tipoPlan);
        QFETCH(bool, estres);
        QFETCH(QString, claves);
        ESCENARIO(e);
        e.datos->Politicas_Estrategicas.Datos_Extra.TipoPlanEstrategico = tipoPlan;
        e.datos->Politicas_Estrategicas.TestStress = estres;
        dibujar(e, &GraficosEscenarios::Grafico_Beneficio_Neto);
        // Kept to be looked at, with a name for each row: beneficio-neto-0e.png,
        // beneficio-neto-1e.png and beneficio-neto-0n.png.
        e.graficos->grafico()->GuardarGrafico(testsupport::pictureFolder()
                                              + QStringLiteral("/beneficio-neto-") + QString::number(tipoPlan)
                                              + (estres ? u'e' : u'n') + QStringLiteral(".png"));
        const QStringList record = e.graficos->grafico()->Grafico->record();
        QStringList etiquetas;
        // Collects the text between the first pair of quotes of each label line, leaving out its
        // position and font.
        for (const QString &l : record)
            if (l.startsWith(QLatin1String("label ")))
                etiquetas << l.section(u'"', 1, 1);
        const QString euro = QStringLiteral("€");
        // The expected label is built from the variable the report quotes, so chart and report
        // must show the same figure for N+1.
        const QString masProbable = QStringLiteral("Más probable: ")
            + charts::formatAmount(e.valor(QStringLiteral("@BN_ESTIMADA_ANO_N+1@")), 2, euro);
        QVERIFY2(etiquetas.contains(masProbable), qPrintable(etiquetas.join(u'|')));
        // Series 0 holds the mean, and position 2 is N+1. The value is read without a fallback, so
        // the point must be present.
        const double media = e.graficos->grafico()->datos().at(0).at(2)->toDouble();
        const QString etiquetaMedia = QStringLiteral("Media: ") + charts::formatAmount(media, 2, euro);
        // The mean is labelled exactly when the stress-test lines are drawn; its label must be
        // absent in the third row.
        QCOMPARE(etiquetas.contains(etiquetaMedia), estres);
        // The entered years are labelled once, as the real figures.
        QCOMPARE(etiquetas.filter(QStringLiteral("Real: ")).size(), 2);
        // One label for each projected year, N+1 to N+3, and none for a plan without investment.
        QCOMPARE(etiquetas.filter(QStringLiteral("Con la inversión: ")).size(), tipoPlan == 0 ? 0 : 3);
        const QString leyenda = lineaCon(record, QStringLiteral("legend at "));
        // Matching the end of the line also rules out a further entry after the expected ones.
        QVERIFY2(leyenda.endsWith(QStringLiteral("entries ") + claves), qPrintable(leyenda));
        const QString eje = lineaCon(record, QStringLiteral("yaxis "));
        QVERIFY2(eje.contains(QChar(0x00A0) + euro + u'"'), qPrintable(eje));
        QVERIFY2(!eje.contains(QStringLiteral("format \"{value}\"")), qPrintable(eje));
        // The key of the bands only where they are drawn.
        QCOMPARE(charts::recordText(record).contains(QStringLiteral("\"Bandas de los escenarios\"")), estres);
    }

    // A year whose target the plan leaves empty shows it as not set and
    // states no probability for it; a year with its target keeps both.
    void objetivoSinFijar()
    {
        ESCENARIO(e);
        auto &indicadores = e.datos->Politicas_Estrategicas.Indicadores_Estrategicos;
        // Only the middle projected year has no target. Each of the two texts must therefore
        // appear once: zero would mean the gap is hidden, and more would mean a year with a target
        // lost it.
        for (int j = 1; j <= 3; ++j)
            indicadores.Item(j)->Fijados.BeneficioNeto = j != 2;
        dibujar(e, &GraficosEscenarios::Grafico_Beneficio_Neto);
        const QString texto = charts::recordText(e.graficos->grafico()->Grafico->record());
        QCOMPARE(texto.count(QStringLiteral("\"Sin fijar\"")), 1);
        QCOMPARE(texto.count(QStringLiteral("\"No aplicable\"")), 1);
    }

    // The number of scenarios under a chart is written as a figure is.
    void numeroDeEscenarios_data()
    {
        QTest::addColumn<int>("experimentos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("thousands") << 5000 << QStringLiteral("(5.000 escenarios)");
        QTest::newRow("hundreds") << 500 << QStringLiteral("(500 escenarios)");
        QTest::newRow("ten thousand") << 10000 << QStringLiteral("(10.000 escenarios)");
    }
    void numeroDeEscenarios()
    {
        QFETCH(int, experimentos);
        QFETCH(QString, texto);
        ESCENARIO(e);
        // Only the setting is changed, while the scenario ran 20 experiments: the text follows the
        // setting and not the number of experiments run.
        e.datos->Politicas_Estrategicas.NumeroExperimentos = experimentos;
        dibujar(e, &GraficosEscenarios::Grafico_Beneficio_Neto);
        const QString grabado = charts::recordText(e.graficos->grafico()->Grafico->record());
        QVERIFY2(grabado.contains(QLatin1Char('"') + texto + QLatin1Char('"')), qPrintable(grabado));
    }

    // The structure of one outcome chart and one threshold chart.
    void estructura_data()
    {
        QTest::addColumn<Metodo>("metodo");
        QTest::addColumn<QString>("golden");
        QTest::newRow("operating result") << Metodo(&GraficosEscenarios::Grafico_Resultado_Explotacion)
                                          << QStringLiteral("escenario-resultado-explotacion.txt");
        QTest::newRow("solvency") << Metodo(&GraficosEscenarios::Grafico_Solvencia)
                                  << QStringLiteral("escenario-solvencia.txt");
    }
    void estructura()
    {
        QFETCH(Metodo, metodo);
        QFETCH(QString, golden);
        ESCENARIO(e);
        dibujar(e, metodo);
        QStringList record = e.graficos->grafico()->Grafico->record();
        // The records contain the path of the mask folder, which depends on where the build lies.
        // It is replaced by a fixed mark so that the golden text holds on any machine.
        for (QString &l : record)
            l.replace(e.graficos->carpetaMascaras(), QStringLiteral("<mask>"));
        testsupport::compareGolden(record, golden, QStringLiteral("strategic/ui/widgets/tests/golden"));
    }

    void ventanaDePronostico()
    {
        // One window shared by the whole program, so what is set on it stays. The starting values
        // below hold because the other tests here draw through VentanaGrabada and do not touch it.
        charts::ForecastWindowWidget &v = charts::ForecastWindowWidget::instance();
        QCOMPARE(&v, &charts::ForecastWindowWidget::instance());
        QCOMPARE(v.windowTitle(), QStringLiteral("Generando Gráficos"));
        // The window starts with a maximum of 13; a chart run replaces it with 11 through
        // setProgressMaximum.
        QCOMPARE(v.progressBar().maximum(), 13);
        QCOMPARE(v.progressBar().value(), 0);
        QVERIFY(!v.isVisible());
        // The viewer that the charts draw into and the widget on screen must be one object, or the
        // pictures would not be seen.
        QCOMPARE(&v.viewer(), static_cast<charts::PictureSink *>(&v.chartViewer()));
        v.setProgressMaximum(11);
        v.setProgressPosition(4);
        QCOMPARE(v.progressBar().maximum(), 11);
        QCOMPARE(v.progressBar().value(), 4);
        v.show();
        QVERIFY(v.isVisible());
        v.hide();
        QVERIFY(!v.isVisible());
    }
};

VENNICK_TEST_WIDGETS_MAIN(TstGraficosEscenarios)
#include "tst_graficosescenarios.moc"
