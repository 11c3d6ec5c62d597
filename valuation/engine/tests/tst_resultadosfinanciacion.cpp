// The financing, cost-of-capital and value variables of the results step on
// the program database of the engine under test, written into quintara's
// built "v2008.xel": the six-year model's values, the zero bases and data
// checks, a Null parameter, and the company's ratios of a second step.
#include "common/findings.h"
#include "common/tests/support/testenvironment.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/tests/support/resultadosfixture.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>

using valoraciontest::Valoracion;

namespace {

// A variable as the step should leave it: its value, its flag; or not
// written at all.
struct Esperada
{
    QString nombre;
    double valor = 0;
    // Marks a value that is not available. The value is compared all the same, so such a variable
    // must hold 0 as well as the flag.
    bool err = false;
    // When false, only the absence of a write is checked; valor and err are then ignored.
    bool escrita = true;
};

Esperada noDisponible(const char *nombre)
{
    // The braces fill the members in the order they are declared: name, value, err, escrita. A new
    // member in between would shift these values.
    return { QString::fromUtf8(nombre), 0, true };
}

Esperada sinEscribir(const char *nombre)
{
    // The variable must still stand as the reset of the table left it, with rellena off, which is
    // different from a written 0 marked as not available.
    return { QString::fromUtf8(nombre), 0, false, false };
}

// The codes of this step's checks, in order; the charts' checks of a year
// (with the year as their text) are theirs.
QList<int> codigos(const common::MemoryFindings &hallazgos)
{
    // Keeps the order in which the findings came, because the tests compare whole lists: { 11, 20
    // } and { 20, 11 } are not the same result.
    QList<int> c;
    for (const auto &h : hallazgos.findings()) {
        // A code outside this list is passed over without a word. A new check of the financing
        // part has to be added here before a test can see it.
        if (!QList<int> { 1, 6, 7, 11, 20, 21 }.contains(h.numero))
            continue;
        c << h.numero;
        // A text on one of these codes is only reported in the log. The code is already in the
        // list, so the test does not fail for the text alone.
        if (!h.texto.isEmpty())
            qWarning("finding %d carries %s", h.numero, qPrintable(h.texto));
    }
    return c;
}

// The model loaded, its company value less the 1500 of loans of its last year.
bool cargar(Valoracion &v)
{
    if (!v.cargar())
        return false;
    // 5050 - 1500 = 3550, 6825 - 1500 = 5325 and 5937.5 - 1500 = 4437.5. The values are set by
    // hand after the load and stay the same in the data rows that have other loans.
    v.prediccion->ValorMinimoEmpresa_menosPrestamos = 3550;
    v.prediccion->ValorMaximoEmpresa_menosPrestamos = 5325;
    v.prediccion->ValorMedioEmpresa_menosPrestamos = 4437.5;
    return true;
}

common::ReportVariableRow fila(Valoracion &v, const QString &nombre)
{
    // Slot 0 is the table of period 1, the period every test of this class runs.
    const auto tabla = v.store->open(0);
    const std::optional<common::ReportVariableRow> f = tabla ? tabla->find(nombre.toUpper()) : std::nullopt;
    if (!f)
        qWarning("no row %s", qPrintable(nombre));
    return f.value_or(common::ReportVariableRow {});
}

// Compares every expected variable; the failures listed at once.
void comparar(Valoracion &v, const QList<Esperada> &esperadas)
{
    // Failures are collected instead of stopping at the first, since one wrong base moves many
    // variables and the whole list shows where it began.
    QStringList fallos;
    for (const Esperada &e : esperadas) {
        const common::ReportVariableRow f = fila(v, e.nombre);
        // rellena tells a written variable from one that was only reset. If it is not as expected,
        // the value says nothing more and the comparison is skipped.
        if (f.rellena != e.escrita) {
            fallos << e.nombre + (e.escrita ? QStringLiteral(" not written") : QStringLiteral(" written"));
            continue;
        }
        if (!e.escrita)
            continue;
        // The store keeps four decimals.
        if (!(std::abs(f.valor.toDouble() - e.valor) < 5.1e-5) || f.err.toBool() != e.err)
            fallos << QStringLiteral("%1: %2 (err %3), expected %4 (err %5)")
                          .arg(e.nombre)
                          .arg(f.valor.toDouble(), 0, 'g', 12)
                          .arg(f.err.toBool())
                          .arg(e.valor, 0, 'g', 12)
                          .arg(e.err);
    }
    // QVERIFY2 returns from this helper only; the test that called it goes on. A test that must
    // stop here has to ask QTest::currentTestFailed.
    QVERIFY2(fallos.isEmpty(), qPrintable(fallos.join(u'\n')));
}

// Zero and negative amounts are real test values, so NaN stands for no change. It is not equal
// even to itself and has to be asked for with std::isnan.
constexpr double kSinCambio = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Each test loads through the free cargar, which also sets the company values less loans, runs the
// step for period 1 and hands its expected variables to comparar.
class TestResultadosFinanciacion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheFinancingOfTheModel();
    void zeroBasesAndChecks_data();
    void zeroBasesAndChecks();
    void nullParameterEndsTheStep();
    void secondStepWithoutMeanNetResultKeepsNoRatio();
};

void TestResultadosFinanciacion::writesTheFinancingOfTheModel()
{
    Valoracion v;
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    QVERIFY(cargar(v));
    QVERIFY(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));
    QCOMPARE(v.preguntasSinFila(), QStringList());
    QVERIFY(!v.mundo.mensajes().texts().join(u'\n').contains(QStringLiteral("Error en")));

    // The rates build on each other. The premium limits are 0.04 and 0.09 times 1.21, so 0.0484
    // and 0.1089; with the 0.04 of bonds the equity costs are 0.0884 and 0.1489. The lower WACC is
    // 0.7 * 0.0884 + 0.3 * 0.06 * 0.7 = 0.07448. The total assets are 4210 + 290 = 4500, and 3550
    // / 4500 = 0.788889. The ratios divide by the mean net result of 221.875: 3550 / 221.875 = 16.
    comparar(v,
             {
                 { QStringLiteral("@prestamos_actuales@"), 1500 },
                 { QStringLiteral("@prestamos/fondospropios@"), 42.857143 },
                 { QStringLiteral("@%prestamos/fondospropios@"), 0.428571 },
                 { QStringLiteral("@%crecimiento_flte@"), 12.5 },
                 { QStringLiteral("@factor_correccion_prima_riesgo@"), 0.21 },
                 { QStringLiteral("@factor_ponderacion_capitales_propios@"), 0.7 },
                 { QStringLiteral("@factor_ponderacion_capitales_ajenos@"), 0.3 },
                 { QStringLiteral("@%bonos@"), 0.04 },
                 { QStringLiteral("@fondos_propios@"), 3500 },
                 { QStringLiteral("@%Kd@"), 0.06 },
                 { QStringLiteral("@%lim_inferior_prima_riesgo@"), 0.0484 },
                 { QStringLiteral("@%lim_superior_prima_riesgo@"), 0.1089 },
                 { QStringLiteral("@%lim_inferior_capitales_propios@"), 0.0884 },
                 { QStringLiteral("@%lim_superior_capitales_propios@"), 0.1489 },
                 { QStringLiteral("@%1-t@"), 0.7 },
                 { QStringLiteral("@%lim_inferior_WACC@"), 0.07448 },
                 { QStringLiteral("@%lim_superior_WACC@"), 0.11683 },
                 { QStringLiteral("@lim_inferior_WACC@"), 0.0007448 },
                 { QStringLiteral("@lim_superior_WACC@"), 0.0011683 },
                 { QStringLiteral("@lim_superior_valor_continuacion@"), 3749.9773 },
                 { QStringLiteral("@lim_inferior_valor_continuacion@"), 1231.5450 },
                 { QStringLiteral("@activo_total_neto@"), 4210 },
                 { QStringLiteral("@total_activo_valoracion@"), 4500 },
                 { QStringLiteral("@%lim_inferior_prima_riesgo_sin_factor_correcion@"), 0.04 },
                 { QStringLiteral("@%lim_superior_prima_riesgo_sin_factor_correccion@"), 0.09 },
                 { QStringLiteral("@activo_extra_funcional@"), 0 },
                 { QStringLiteral("@inversiones_financieras@"), 290 },
                 { QStringLiteral("@medios_liquidos@"), 0 },
                 { QStringLiteral("@lim_inferior_valor_empresa/total_activo_valoracion@"), 0.788889 },
                 { QStringLiteral("@lim_superior_valor_empresa/total_activo_valoracion@"), 1.183333 },
                 { QStringLiteral("@lim_superior_valor_empresa@"), 5325 },
                 { QStringLiteral("@lim_inferior_valor_empresa@"), 3550 },
                 { QStringLiteral("@media_valor_empresa@"), 4437.5 },
                 { QStringLiteral("@PER_MAX@"), 24 },
                 { QStringLiteral("@PER_Medio@"), 20 },
                 { QStringLiteral("@PER_MIN@"), 16 },
                 { QStringLiteral("@media_FLTE_descontados@"), 5937.5 },
                 { QStringLiteral("@lim_superior_flte_descontados@"), 6825 },
                 { QStringLiteral("@lim_inferior_flte_descontados@"), 5050 },
             });
    // comparar can only return from itself, so without this check the test would go on after a
    // failed comparison and add errors that follow from it.
    if (QTest::currentTestFailed())
        return;
    // The ratios go on to the price-earnings step, which ranks them.
    QCOMPARE(v.prediccion->perMedioEmpresa(), 20.0);
    QCOMPARE(v.prediccion->perMinEmpresa(), 16.0);
    QCOMPARE(v.prediccion->perMaxEmpresa(), 24.0);
    // Only the write is checked here; it shows that the ranking ran after the ratios were known.
    QVERIFY(fila(v, QStringLiteral("@rangopercentil_per_medio@")).rellena);
    // Code 20 comes with liquid assets of 0, as in this model; the data row with 10 of them
    // expects no code at all.
    QCOMPARE(codigos(v.mundo.hallazgos()), QList<int>({ 20 }));
}

void TestResultadosFinanciacion::zeroBasesAndChecks_data()
{
    // The last year's loans and equity, the model's growth and upper
    // premium, its liquid assets and the last year's net functional fixed
    // assets (NaN: the model's own).
    QTest::addColumn<double>("prestamos");
    QTest::addColumn<double>("neto");
    QTest::addColumn<double>("g");
    QTest::addColumn<double>("prSuperior");
    QTest::addColumn<double>("liquidos");
    QTest::addColumn<double>("afNeto");
    // comparar looks at the listed variables alone, so each row names those its case changes and a
    // few that must stay as they are.
    QTest::addColumn<QList<Esperada>>("esperadas");
    QTest::addColumn<QList<int>>("hallazgos");

    // Without loans the weights are 1 and 0 and the premium is not corrected, so the WACC is the
    // cost of equity: 0.04 + 0.04 = 0.08 and 0.04 + 0.08 = 0.12.
    QTest::newRow("no loans") << 0.0 << 1000.0 << 12.5 << 8.0 << 0.0 << kSinCambio
                              << QList<Esperada> {
                                     { QStringLiteral("@factor_correccion_prima_riesgo@"), 0 },
                                     { QStringLiteral("@factor_ponderacion_capitales_propios@"), 1 },
                                     { QStringLiteral("@factor_ponderacion_capitales_ajenos@"), 0 },
                                     { QStringLiteral("@%lim_inferior_prima_riesgo@"), 0.04 },
                                     { QStringLiteral("@%lim_superior_prima_riesgo@"), 0.08 },
                                     { QStringLiteral("@%lim_inferior_WACC@"), 0.08 },
                                     { QStringLiteral("@%lim_superior_WACC@"), 0.12 },
                                     { QStringLiteral("@lim_inferior_WACC@"), 0.0008 },
                                 } << QList<int> { 20 };
    // Code 11 alone; the premium limits are the uncorrected ones.
    QTest::newRow("no equity nor loans")
        << 0.0 << 0.0 << 12.5 << 9.0 << 0.0 << kSinCambio
        << QList<Esperada> {
               noDisponible("@prestamos/fondospropios@"),
               noDisponible("@%prestamos/fondospropios@"),
               noDisponible("@factor_correccion_prima_riesgo@"),
               noDisponible("@factor_ponderacion_capitales_propios@"),
               noDisponible("@factor_ponderacion_capitales_ajenos@"),
               { QStringLiteral("@%lim_inferior_prima_riesgo@"), 0.04 },
               { QStringLiteral("@%lim_superior_prima_riesgo@"), 0.09 },
               noDisponible("@%lim_inferior_WACC@"),
               noDisponible("@%lim_superior_WACC@"),
               noDisponible("@lim_inferior_WACC@"),
               noDisponible("@lim_superior_WACC@"),
               sinEscribir("@lim_superior_valor_continuacion@"),
               sinEscribir("@lim_inferior_valor_continuacion@"),
               { QStringLiteral("@fondos_propios@"), 0 },
               { QStringLiteral("@media_FLTE_descontados@"), 5937.5 },
           }
        << QList<int> { 11, 20 };
    // A negative base is still divided by: 1500 / -200 = -7.5, or -750 %. The result is kept as
    // available and the findings tell of it; only a base of 0 gives the not available flag.
    QTest::newRow("negative equity") << 1500.0 << -200.0 << 12.5 << 9.0 << 0.0 << kSinCambio
                                     << QList<Esperada> {
                                            { QStringLiteral("@fondos_propios@"), -200 },
                                            { QStringLiteral("@prestamos/fondospropios@"), -750 },
                                            { QStringLiteral("@%prestamos/fondospropios@"), -7.5 },
                                        } << QList<int> { 1, 21, 20 };
    // Both negative inputs are written as they are, not cut to 0, and codes 6 and 7 join the usual
    // 20.
    QTest::newRow("negative loans and growth") << -100.0 << 3500.0 << -2.0 << 9.0 << 0.0 << kSinCambio
                                               << QList<Esperada> {
                                                      { QStringLiteral("@prestamos_actuales@"), -100 },
                                                      { QStringLiteral("@%crecimiento_flte@"), -2 },
                                                  } << QList<int> { 6, 7, 20 };
    // 1260 of operating current assets and 290 of investments: a total of 0.
    QTest::newRow("no assets") << 1500.0 << 3500.0 << 12.5 << 9.0 << 0.0 << -1550.0
                               << QList<Esperada> {
                                      { QStringLiteral("@activo_total_neto@"), -290 },
                                      { QStringLiteral("@total_activo_valoracion@"), 0 },
                                      noDisponible("@lim_inferior_valor_empresa/total_activo_valoracion@"),
                                      noDisponible("@lim_superior_valor_empresa/total_activo_valoracion@"),
                                      { QStringLiteral("@lim_inferior_valor_empresa@"), 3550 },
                                  } << QList<int> { 20 };
    // The 10 are added to the 4500 of the basic model, and code 20 is gone.
    QTest::newRow("liquid assets") << 1500.0 << 3500.0 << 12.5 << 9.0 << 10.0 << kSinCambio
                                   << QList<Esperada> {
                                          { QStringLiteral("@medios_liquidos@"), 10 },
                                          { QStringLiteral("@total_activo_valoracion@"), 4510 },
                                      } << QList<int> {};
}

void TestResultadosFinanciacion::zeroBasesAndChecks()
{
    QFETCH(double, prestamos);
    QFETCH(double, neto);
    QFETCH(double, g);
    QFETCH(double, prSuperior);
    QFETCH(double, liquidos);
    QFETCH(double, afNeto);
    QFETCH(QList<Esperada>, esperadas);
    QFETCH(QList<int>, hallazgos);
    Valoracion v;
    // The last year's balance is the one the financing variables read, so the case is set there,
    // before RESULTADOS_PREPARAR takes the model.
    v.modelo.anos.last().prestamos = prestamos;
    v.modelo.anos.last().neto = neto;
    v.modelo.prSuperior = prSuperior;
    v.datos.g = g;
    v.datos.mediosLiquidos = liquidos;
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    // This amount is changed in the program database itself, after the preparation and before the
    // load, so that both the load and the step meet the new value. The two conditions keep the
    // change to the last year of this model.
    if (!std::isnan(afNeto)) {
        QString porque;
        QVERIFY2(datatest::ejecutar(v.mundo.dbPrograma(),
                                    QStringLiteral("UPDATE modelo SET activofijofuncionalneto = ? "
                                                   "WHERE idanomodelo = ? AND ano = ?"),
                                    { afNeto, v.modelo.idano, v.modelo.anos.last().ano }, &porque),
                 qPrintable(porque));
    }
    QVERIFY(cargar(v));
    QVERIFY(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));
    QVERIFY(!v.mundo.mensajes().texts().join(u'\n').contains(QStringLiteral("Error en")));
    // A failure in here does not end the test, so the findings below are compared too and one run
    // shows both results.
    comparar(v, esperadas);
    QCOMPARE(codigos(v.mundo.hallazgos()), hallazgos);
}

// The model's parameters are read as stored: a Null cost of debt ends the
// step where it is needed, what was written before stays.
void TestResultadosFinanciacion::nullParameterEndsTheStep()
{
    Valoracion v;
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    QVERIFY(cargar(v));
    QString porque;
    // The change comes after the load, so the load still saw a cost of debt and it is
    // GuardarResultados that meets the Null.
    QVERIFY2(datatest::ejecutar(v.mundo.dbPrograma(),
                                QStringLiteral("UPDATE anomodelo SET kd = NULL WHERE idano = ?"),
                                { v.modelo.idano }, &porque),
             qPrintable(porque));

    QVERIFY(!v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));

    // The whole text is compared, and it must be the last message: nothing may be reported after
    // the step has ended.
    QCOMPARE(v.mundo.mensajes().texts().last(),
             QStringLiteral("Error en GuardarResultados: Uso no válido de Null"));
    QCOMPARE(v.mundo.mensajes().records().last().icon, common::MessageIcon::Exclamation);
    // The equity is written before the cost of debt is needed and keeps its 3500. The cost itself
    // and the two that come later must not be written, not even as 0.
    comparar(v,
             {
                 { QStringLiteral("@fondos_propios@"), 3500 },
                 sinEscribir("@%Kd@"),
                 sinEscribir("@PER_Medio@"),
                 sinEscribir("@media_FLTE_descontados@"),
             });
}

// The object lives for the program: a model whose mean net result is 0
// ranks no ratio of the model before it.
void TestResultadosFinanciacion::secondStepWithoutMeanNetResultKeepsNoRatio()
{
    Valoracion v;
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    QVERIFY(cargar(v));
    QVERIFY(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));
    // Shows that the first step left a ratio in the object; without it the zeros at the end would
    // prove nothing.
    QCOMPARE(v.prediccion->perMedioEmpresa(), 20.0);

    // The mean net result is the divisor of the three ratios. It is set on the object without a
    // new load, so everything else is as in the first step.
    v.prediccion->GraficoMediaResultadoneto = 0;
    QVERIFY(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));

    // The ratios lose their value, but the step goes on: the rank is written as -5 and the
    // variables that do not need the divisor keep their amounts.
    comparar(v,
             {
                 noDisponible("@PER_MAX@"),
                 noDisponible("@PER_Medio@"),
                 noDisponible("@PER_MIN@"),
                 { QStringLiteral("@rangopercentil_per_medio@"), -5 },
                 { QStringLiteral("@media_FLTE_descontados@"), 5937.5 },
             });
    // The members are checked besides the table because the ranking works from them: 20, 16 and 24
    // of the first step must be gone.
    QCOMPARE(v.prediccion->perMedioEmpresa(), 0.0);
    QCOMPARE(v.prediccion->perMinEmpresa(), 0.0);
    QCOMPARE(v.prediccion->perMaxEmpresa(), 0.0);
    // The ranks in the object agree with the -5 written to the table, for all three ratios.
    QCOMPARE(v.prediccion->percentilPerMedio(), -5.0);
    QCOMPARE(v.prediccion->percentilPerMin(), -5.0);
    QCOMPARE(v.prediccion->percentilPerMax(), -5.0);
}

VENNICK_TEST_MAIN(TestResultadosFinanciacion)
#include "tst_resultadosfinanciacion.moc"
