// The results step's frame on the program database of the engine under test
// and the report variables of quintara's built "v2008.xel": the table of the
// period, the chart phase, the company value, names and activity, the
// history and projected series and the years.
#include "common/findings.h"
#include "common/tests/support/testenvironment.h"
#include "valuation/engine/forecasthost.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/tests/support/resultadosfixture.h"

#include <QtTest>

#include <optional>

using valoraciontest::Modelo;
using valoraciontest::Mundo;
using valoraciontest::Resultados;
using valoraciontest::Valoracion;
using valuation::OPrediccion;

namespace {

// Compared with contains on the list of messages, which matches a whole message and not a part of
// one, so the text must equal the shown message to the letter.
const QString kErrorIndice = QStringLiteral("Error en GuardarResultados: Subíndice fuera del intervalo");

// A row of slot `slot` as a fresh store reads it from the file.
common::ReportVariableRow fila(Mundo &mundo, int slot, const QString &nombre)
{
    workspace::LocalReportVariables store(common::ProgramId::Quintara, mundo.informes());
    const auto tabla = store.open(slot);
    // Callers write names in mixed case; the key of a row is the upper-cased name. A slot that
    // does not open and a name that is not there both end as nullopt.
    const std::optional<common::ReportVariableRow> f = tabla ? tabla->find(nombre.toUpper()) : std::nullopt;
    if (!f)
        qWarning("no row %s in slot %d", qPrintable(nombre), slot);
    // A missing row becomes a default one, so the caller fails in its own comparison instead of
    // reading an empty optional. The warning above tells a missing row from one that holds 0.
    return f.value_or(common::ReportVariableRow {});
}

// A number as the row keeps it: years and counts of a "T" row as their text.
double valor(Mundo &mundo, const QString &nombre, int slot = 0)
{
    const common::ReportVariableRow f = fila(mundo, slot, nombre);
    return f.formato == u"T" ? f.valortexto.toDouble() : f.valor.toDouble();
}

// Returns the text whatever the format of the row. A null and an empty text stay apart, which the
// test of the empty names relies on.
QString texto(Mundo &mundo, const QString &nombre, int slot = 0)
{
    return fila(mundo, slot, nombre).valortexto;
}

// The column part of a series name: k = 0 gives "#n#" and k = 3 gives "#n+3#". Column 0 is the
// earliest year of the series.
QString sufijo(int k)
{
    return k == 0 ? QStringLiteral("#n#") : QStringLiteral("#n+%1#").arg(k);
}

// The store keeps four decimals.
#define QCOMPARE_VARIABLE(actual, esperado)                                                                  \
    QVERIFY2(std::abs((actual) - (esperado)) < 5.1e-5,                                                       \
             qPrintable(QStringLiteral("%1: %2, expected %3")                                                \
                            .arg(QStringLiteral(#actual))                                                    \
                            .arg((actual), 0, 'g', 12)                                                       \
                            .arg((esperado), 0, 'g', 12)))

// What the results step told its window, in order.
class VentanaGrabada final : public valuation::ForecastHost
{
public:
    // One list for all the calls, so that their order across the different methods can be compared
    // and not just how often each came.
    QStringList llamadas;
    void show() override { llamadas << QStringLiteral("show"); }
    void hide() override { llamadas << QStringLiteral("hide"); }
    void setProgressMaximum(int m) override { llamadas << QStringLiteral("max %1").arg(m); }
    void setProgressValue(int v) override { llamadas << QStringLiteral("value %1").arg(v); }
    void processEvents() override { llamadas << QStringLiteral("events"); }
};

} // namespace

// Each test builds its own Valoracion, changes modelo and datos before RESULTADOS_PREPARAR, which
// takes both, then loads and runs GuardarResultados. The results are read back from the report
// tables through fila.
class TestResultados : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheFrameVariables();
    void namesRaiseTheirChecksAndTheFirmEndsAsGiven();
    void chartPhaseShowsItsProgress();
    void periodChoosesTheTable_data();
    void periodChoosesTheTable();
    void shortModelLeavesTheColumnsPastItsYearsEmpty();
    void balanceSheetMassesOfTheLastYear_data();
    void balanceSheetMassesOfTheLastYear();
};

void TestResultados::writesTheFrameVariables()
{
    Valoracion v;
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    QVERIFY(v.cargar());
    QVERIFY(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));
    Mundo &m = v.mundo;
    QCOMPARE(v.preguntasSinFila(), QStringList());
    // The messages are joined so that the prefix is also found inside a longer message; contains
    // on the list would need the whole text.
    QVERIFY(!m.mensajes().texts().join(u'\n').contains(QStringLiteral("Error en GuardarResultados")));

    // The mean value below is the middle of the two limits: (5050 + 6825) / 2 = 5937.5.
    QCOMPARE(valor(m, QStringLiteral("@valorminimoEmpresa@")), 5050.0);
    QCOMPARE(valor(m, QStringLiteral("@ValorMaximoEmpresa@")), 6825.0);
    QCOMPARE(valor(m, QStringLiteral("@valormedioEmpresa@")), 5937.5);
    QCOMPARE(texto(m, QStringLiteral("@empresavalorada@")), v.datos.valorada);
    QCOMPARE(texto(m, QStringLiteral("@empresavaloradora@")), v.datos.valoradora);
    QCOMPARE(texto(m, QStringLiteral("@empresasolicitante@")), v.datos.solicitante);
    QCOMPARE(valor(m, QStringLiteral("@ano_inicio_actividad@")), 2001.0);
    QCOMPARE(valor(m, QStringLiteral("@periodo_actividad@")), 25.0);

    // The series hang together by column. The first yearly flow is the sum of its five parts: 250
    // + 160 - 50 - 200 + 42 = 202. Each estimated flow is the one before it times 1.125: 207, then
    // 232.875, then 261.984375. A change to one part of the model must therefore be carried into
    // the totals as well.
    const struct
    {
        const char *raiz;
        double valores[5];
    } series[] = {
        { "@flte_anuales@", { 202, -71, 228, 241, 314 } },
        { "@flte_resultadoneto@", { 250, -50, 300, 250, 350 } },
        { "@flte_dotamortizacion@", { 160, 170, 180, 190, 200 } },
        { "@flte_nof@", { -50, -40, 20, -20, -50 } },
        { "@flte_variacionactivosfijos@", { -200, -200, -300, -200, -200 } },
        { "@flte_intereses@", { 42, 49, 28, 21, 14 } },
        { "@flte_anuales_estimados@", { 207, 232.875, 261.984375, 294.732422, 331.573975 } },
        { "@ano_flte@", { 2018, 2019, 2020, 2021, 2022 } },
        { "@ano_flte_proyectado@", { 2023, 2024, 2025, 2026, 2027 } },
    };
    for (const auto &s : series)
        for (int k = 0; k < 5; ++k)
            QCOMPARE_VARIABLE(valor(m, QLatin1String(s.raiz) + sufijo(k)), s.valores[k]);
    // The net result grows by the same 12.5 %: 221.875 * 1.125 = 249.609375. The base is not the
    // plain mean of the five years listed above, which is 220. Kept as 249.6094 the value is
    // 0.000025 off, inside the tolerance.
    QCOMPARE_VARIABLE(valor(m, QStringLiteral("@flte_resultadoneto_estimado@#n#")), 249.609375);
    QCOMPARE(valor(m, QStringLiteral("@anoinicial@")), 2018.0);
    QCOMPARE(valor(m, QStringLiteral("@anofinal@")), 2022.0);
    QCOMPARE(valor(m, QStringLiteral("@flte_año_inicial_proyeccion@")), 2023.0);
    QCOMPARE(valor(m, QStringLiteral("@numeroescenarios@")), 500.0);
    // Both ends count: 2018 to 2022 are five years, and the projection starts in the year after
    // the last of them.
    QCOMPARE(valor(m, QStringLiteral("@n_anos_historicos@")), 5.0);
    // The projected names of the other five series are there too.
    for (const char *raiz : { "@flte_dotamortizacion_estimada@", "@flte_nof_estimado@",
                              "@flte_intereses_estimado@", "@flte_variacionactivosfijos_estimado@" })
        QVERIFY(fila(m, 0, QLatin1String(raiz) + sufijo(4)).rellena);
}

void TestResultados::namesRaiseTheirChecksAndTheFirmEndsAsGiven()
{
    Valoracion v;
    // Two blanks, not an empty text: the step must keep the name as given and not put its default
    // in its place.
    v.datos.valoradora = QStringLiteral("  ");
    v.modelo.inicioActividad = QStringLiteral("1905");
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    QVERIFY(v.cargar());
    QVERIFY(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));

    QList<int> codigos;
    for (const auto &h : v.mundo.hallazgos().findings())
        codigos << h.numero;
    // indexOf gives -1 for a code that is absent. Without this check a missing 13 would let the
    // comparison of the order below pass with 22 in any place.
    QVERIFY(codigos.indexOf(13) >= 0);
    // Only the order of the first 13 and the first 22 matters; other findings may stand before,
    // between or after them.
    QVERIFY(codigos.indexOf(22) > codigos.indexOf(13));
    // Not empty: the blanks stand; step 4's default never survives.
    QCOMPARE(texto(v.mundo, QStringLiteral("@empresavaloradora@")), QStringLiteral("  "));
    // 2026 - 1905 = 121 years, with the same final year as the 25 years of a start in 2001.
    QCOMPARE(valor(v.mundo, QStringLiteral("@periodo_actividad@")), 2026.0 - 1905);

    // An empty name: the default text in step 4, the empty name at the end,
    // kept an empty text (a Null reads "0" in the report's rules, which
    // then miss the name). The same for the buying company.
    v.prediccion->EmpresaValoradora.clear();
    // The names are cleared on the loaded object, not in datos, so the second step meets them
    // without a new load. clear leaves a null QString, so the step has to turn null into an empty
    // text itself.
    v.prediccion->EmpresaSolicitante.clear();
    QVERIFY(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));
    for (const QString &nombre :
         { QStringLiteral("@empresavaloradora@"), QStringLiteral("@empresasolicitante@") }) {
        const QString guardado = texto(v.mundo, nombre);
        // isEmpty is also true for a null text, so isNull has to be asked separately.
        QVERIFY2(guardado.isEmpty() && !guardado.isNull(), qPrintable(nombre));
    }
}

void TestResultados::chartPhaseShowsItsProgress()
{
    Valoracion v;
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    QVERIFY(v.cargar());
    VentanaGrabada ventana;
    // Set after the load, so that the list holds what the step itself tells its window.
    v.prediccion->Viewer = &ventana;
    QVERIFY(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));
    // The start of the phase, then one value for each of the twelve charts, then the closing pair:
    // 5 + 12 + 2 = 19 calls.
    QStringList esperado { QStringLiteral("value 1"), QStringLiteral("max 13"), QStringLiteral("value 1"),
                           QStringLiteral("show"), QStringLiteral("events") };
    for (int k = 1; k <= 12; ++k)
        esperado << QStringLiteral("value %1").arg(k);
    esperado << QStringLiteral("hide") << QStringLiteral("events");
    // Only the first 19 calls are compared, so the step may go on calling its window afterwards.
    // With fewer calls mid returns a shorter list and the comparison fails.
    QCOMPARE(ventana.llamadas.mid(0, esperado.size()), esperado);
}

void TestResultados::periodChoosesTheTable_data()
{
    // The period counts from 1 and the slot from 0, so period 5 writes slot 4. The two refused
    // rows, 0 and 6, lie just outside the two ends of the range.
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("escrita"); // slot written, -1 none
    QTest::newRow("1: variables") << 1 << 0;
    QTest::newRow("2: variablesn_1") << 2 << 1;
    QTest::newRow("5: variablesn_4") << 5 << 4;
    QTest::newRow("6 refused") << 6 << -1;
    QTest::newRow("0 refused") << 0 << -1;
}

void TestResultados::periodChoosesTheTable()
{
    QFETCH(int, n);
    QFETCH(int, escrita);
    Valoracion v;
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    QVERIFY(v.cargar());
    // A value of an earlier run in every table: only the chosen one is reset.
    const QString otra = QStringLiteral("@valorminimoEmpresa@");
    // All five tables get 1.0, a value the step does not write for this variable, so a table that
    // was touched can be told from one left alone.
    for (int slot = 0; slot < 5; ++slot) {
        const auto tabla = v.store->open(slot);
        QVERIFY(tabla);
        QVERIFY(tabla->write(otra.toUpper(), common::Currency(1.0), std::nullopt, false, nullptr));
    }
    const bool hecho = v.prediccion->GuardarResultados(qint16(n), v.datos.metodo, v.modelo.idano);
    // The slot also says how the step should end: -1 means a false result and the index error, 0
    // or more means success without that message.
    QCOMPARE(hecho, escrita >= 0);
    QCOMPARE(v.mundo.mensajes().texts().contains(kErrorIndice), escrita < 0);
    // With escrita at -1 no slot matches, so a refused period must leave the old 1.0 in all five
    // tables.
    for (int slot = 0; slot < 5; ++slot)
        QCOMPARE(valor(v.mundo, otra, slot), slot == escrita ? 5050.0 : 1.0);
}

void TestResultados::shortModelLeavesTheColumnsPastItsYearsEmpty()
{
    // 2018 to 2022: four valued years, one column short of every series.
    Valoracion v;
    // The start date and the list of years move together. The first model year gets no column of
    // its own: the five years from 2018 leave four columns, the last of them 2022.
    v.modelo.fechaInicio = QDate(2018, 1, 1);
    v.modelo.anos.removeFirst();
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    QVERIFY(v.cargar());
    QVERIFY(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));
    Mundo &m = v.mundo;
    QVERIFY(!m.mensajes().texts().join(u'\n').contains(QStringLiteral("Error en GuardarResultados")));
    QCOMPARE(valor(m, QStringLiteral("@n_anos_historicos@")), 4.0);
    for (const char *raiz : { "@flte_resultadoneto@", "@flte_dotamortizacion@", "@flte_anuales@" }) {
        // Column 3 is the last one with a year and column 4 the first without, so the two sides of
        // the limit are checked next to each other.
        const common::ReportVariableRow dentro = fila(m, 0, QLatin1String(raiz) + sufijo(3));
        QVERIFY(dentro.rellena);
        QVERIFY(!dentro.err.toBool());
        // The fifth column holds no year: 0 and marked as not available.
        const common::ReportVariableRow fuera = fila(m, 0, QLatin1String(raiz) + sufijo(4));
        // The column past the years is still written: rellena is set, and it is err that tells its
        // 0 from a real 0.
        QVERIFY(fuera.rellena);
        QVERIFY(fuera.err.toBool());
        QCOMPARE(fuera.valor.toDouble(), 0.0);
    }
    QCOMPARE(valor(m, QStringLiteral("@ano_flte@") + sufijo(3)), 2022.0);
    // An empty year is an empty text, not a 0 with a flag. It is compared as text because valor
    // would turn it into 0.
    QCOMPARE(texto(m, QStringLiteral("@ano_flte@") + sufijo(4)), QString());
    // Four valued years give four projected ones, 2023 to 2026, so the final year of the
    // projection moves back with them.
    QCOMPARE(valor(m, QStringLiteral("@ano_flte_proyectado@") + sufijo(3)), 2026.0);
    QCOMPARE(texto(m, QStringLiteral("@ano_flte_proyectado@") + sufijo(4)), QString());
    QCOMPARE(valor(m, QStringLiteral("@ano_final_proyeccion@")), 2026.0);
}

void TestResultados::balanceSheetMassesOfTheLastYear_data()
{
    QTest::addColumn<double>("neto");
    QTest::addColumn<double>("prestamos");
    QTest::addColumn<double>("acreedores");
    // af, ac, n, pf, pc as percentages of their side.
    QTest::addColumn<QList<double>>("porcentajes");
    // Both sides come to 1000: 600 + 400 in assets and 500 + 300 + 200 in funding, so 600 is 60 %
    // and 300 is 30 %.
    QTest::newRow("equity on the funding side") << 500.0 << 300.0 << 200.0 << QList<double> { 60, 40, 50, 30, 20 };
    // The base is the 1250 of loans and creditors, which equals the 1000 of assets plus the
    // missing 250. So 600 / 1250 = 48 %, -250 / 1250 = -20 % and 750 / 1250 = 60 %.
    QTest::newRow("a negative equity weighs on the assets")
        << -250.0 << 750.0 << 500.0 << QList<double> { 48, 32, -20, 60, 40 };
}

// The working-capital chart of "Análisis Patrimonial" reads the masses of
// the last valued year.
void TestResultados::balanceSheetMassesOfTheLastYear()
{
    QFETCH(double, neto);
    QFETCH(double, prestamos);
    QFETCH(double, acreedores);
    QFETCH(QList<double>, porcentajes);
    Valoracion v;
    valoraciontest::Ano &ultimo = v.modelo.anos.last();
    // With the two amounts in datos the fixed assets are 100 + 400 + 0 + 100 = 600 and the current
    // ones 100 + 200 + 100 = 400. Both rows of the data count on these totals.
    ultimo.activofijointangible = 100;
    ultimo.activofijomaterial = 400;
    ultimo.inversionescontrol = 0;
    ultimo.ext = 100;
    ultimo.cli = 200;
    // The financial investments are fixed assets, the cash a current one.
    v.datos.inversionesFinancieras = 100;
    v.datos.mediosLiquidos = 100;
    ultimo.neto = neto;
    ultimo.prestamos = prestamos;
    ultimo.acreedores = acreedores;
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    QVERIFY(v.cargar());
    QVERIFY(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));
    Mundo &m = v.mundo;
    // The amounts, the names below and the percentages of the data row share one order; the index
    // k ties them together.
    const double importes[] = { 600, 400, neto, prestamos, acreedores };
    const char *masas[] = { "af", "ac", "n", "pf", "pc" };
    for (int k = 0; k < 5; ++k) {
        const QString importe = u'@' + QLatin1String(masas[k]) + u'@';
        const QString porcentaje = QStringLiteral("@%") + QLatin1String(masas[k]) + u'@';
        QCOMPARE(valor(m, importe), importes[k]);
        QCOMPARE(valor(m, porcentaje), porcentajes.at(k));
    }
    QCOMPARE(valor(m, QStringLiteral("@idve@")), 0.0);
    QCOMPARE(valor(m, QStringLiteral("@%pryg@")), 0.0);
}

VENNICK_TEST_MAIN(TestResultados)
#include "tst_resultados.moc"
