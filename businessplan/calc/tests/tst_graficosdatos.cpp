// The data texts of the plan's evolution charts: the x labels, the
// single-precision expenses, the signed turnover, the yearly returns and the
// flat average, the solvency threshold through money text, and the plan's
// threshold percentage read from the program database of each engine.
#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/graficosdatos.h"
#include "businessplan/calc/tests/support/lecturamemoria.h"
#include "businessplan/calc/tests/support/planfixture.h"
#include "common/tests/support/testenvironment.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbformat.h"

#include <QtTest>

#include <functional>

using businessplan::C_Balance_Situacion;
using businessplan::C_PYG;
using businessplan::CDatos;
using plantest::MundoPlan;
using plantest::PlanPrueba;

namespace {

// A plan loaded in memory whose statements a test then sets by hand.
struct PlanMemoria
{
    data::OConexionBasedatos programa;
    common::MessageRecorder mensajes;
    common::MemoryFindings hallazgos;
    // Declared after the three members that its initializer names, because members are initialised
    // in declaration order.
    CDatos datos { CDatos::Entradas { programa, mensajes, hallazgos, QString(), QString() } };

    // Fills `datos` from the ordinary in-memory reading and passes on whether the load succeeded.
    // The accessors below dereference its collections, so call this before them; a plan left
    // unloaded raises error 91 in the chart functions.
    bool cargar()
    {
        const bool ok = datos.CargarDatos(planmemoria::lecturaOrdinaria(), false);
        // What the load reported is dropped, so the recorder starts empty for whatever the test
        // does next.
        mensajes.clear();
        return ok;
    }
    // The account of plan year `año`, every line 0 first.
    C_PYG &cuenta(int año)
    {
        // The reference goes into the account held by `datos`, so what a test writes through it is
        // what the chart functions read. Each call wipes the account again: a second call for the
        // same year loses the lines set after the first.
        C_PYG &c = *datos.pygs->Item(año);
        c = C_PYG();
        return c;
    }
    // Positions run one ahead of the plan years: 1 is the opening sheet and plan year n closes
    // with position n + 1.
    C_Balance_Situacion &balance(int posicion) { return *datos.Balances->Item(posicion); }
    // The equity of a balance position as its capital alone.
    void fijarPatrimonio(int posicion, double importe)
    {
        auto &fp = balance(posicion).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
        // Emptying the own funds first removes the reserves and results that the load left, so the
        // capital set next is their whole total.
        fp = {};
        fp.Capital = importe;
    }
    // Puts all current liabilities in the suppliers line, so that their total is `pasivo`. The
    // rest of the sheet is not adjusted and need not square; this suits tests that read just the
    // liabilities and the cash.
    void fijarPasivoYTesoreria(int posicion, double pasivo, double tesoreria)
    {
        C_Balance_Situacion &b = balance(posicion);
        b.Patrimonio_neto_y_Pasivo.Pasivo_corriente = {};
        b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales.Proveedores = pasivo;
        b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria = tesoreria;
    }
};

// The series of a data text, each as its list of values.
QList<QStringList> series(const QString &texto)
{
    // A hash separates series and an at sign follows each value: "1@2@#3@" gives { 1, 2 } and { 3
    // }. An empty text gives one series without values, not an empty list.
    QList<QStringList> s;
    for (const QString &parte : texto.split(u'#')) {
        QStringList valores = parte.split(u'@');
        // The closing at sign leaves one empty piece at the end of the split. Just that piece is
        // removed, so an empty value further in still shows in a comparison.
        if (!valores.isEmpty() && valores.last().isEmpty())
            valores.removeLast();
        s << valores;
    }
    return s;
}

// Runs `paso` and requires a VbError with this number. A failed check returns from this helper
// alone, so the calling test goes on to its next line; an exception of another type passes
// through.
void esperarError(const std::function<void()> &paso, int numero)
{
    try {
        paso();
    } catch (const common::VbError &e) {
        QCOMPARE(e.number(), numero);
        return;
    }
    QFAIL("no error");
}

} // namespace

class TestGraficosDatos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void xLabelsOfEveryChart();

    void singlePrecisionText_data();
    void singlePrecisionText();
    void expensesAreAbsoluteSinglePrecision();
    void turnoverKeepsItsSign();

    void yearReturnText_data();
    void yearReturnText();
    void returnsAndFlatAverage();

    void thresholdThroughMoneyText_data();
    void thresholdThroughMoneyText();
    void solvencySeries();

    void noStatementsIsAnObjectError();

    void planThresholdFromTheDatabase_data();
    void planThresholdFromTheDatabase();
    void noPlanRowIsNoCurrentRecord();
    void solvencyOfAPlanLoadedFromTheDatabase();

private:
    // Built once in initTestCase and then shared by the tests that read the database; the others
    // make their own PlanMemoria.
    std::unique_ptr<MundoPlan> m_mundo;
};

// Qt Test runs this before the test functions and skips them if it fails. It leaves three plans
// that differ in the threshold percentage: the default one, expected to hold 20, model 1 with Null
// and model 2 with 5.
void TestGraficosDatos::initTestCase()
{
    m_mundo = std::make_unique<MundoPlan>();
    PLAN_PREPARAR(*m_mundo, PlanPrueba());
    PlanPrueba nulo = PlanPrueba::modelo(1);
    nulo.fijar(QStringLiteral("porcentaje_umbral_insolvencia"), plantest::nulo());
    QString porque;
    QVERIFY2(m_mundo->añadir(nulo, &porque), qPrintable(porque));
    PlanPrueba cinco = PlanPrueba::modelo(2);
    cinco.fijar(QStringLiteral("porcentaje_umbral_insolvencia"), 5.0);
    QVERIFY2(m_mundo->añadir(cinco, &porque), qPrintable(porque));
}

void TestGraficosDatos::xLabelsOfEveryChart()
{
    QCOMPARE(businessplan::rotulosAñosPlan(), QStringLiteral("Año 1@Año 2@Año 3@Año 4@Año 5@"));
}

void TestGraficosDatos::singlePrecisionText_data()
{
    QTest::addColumn<double>("importe");
    QTest::addColumn<QString>("texto");
    // Singles between 2^26 and 2^27 lie 8 apart, so 87654321 already becomes 87654320 in the
    // conversion.
    QTest::newRow("eight digits exact in a single") << 87654321.0 << QStringLiteral("87654320");
    // Below 2^24 a single holds whole numbers exactly, so here it is the text that rounds, to
    // seven significant digits: 1234568 and a zero.
    QTest::newRow("eight digits rounded to seven") << 12345678.0 << QStringLiteral("12345680");
    QTest::newRow("decimal comma") << 1234.5 << QStringLiteral("1234,5");
    QTest::newRow("no float noise") << 0.1 << QStringLiteral("0,1");
    QTest::newRow("cents") << 98765.43 << QStringLiteral("98765,43");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
}

void TestGraficosDatos::singlePrecisionText()
{
    QFETCH(double, importe);
    QFETCH(QString, texto);
    QCOMPARE(businessplan::textoPrecisionSimple(float(importe)), texto);
}

void TestGraficosDatos::expensesAreAbsoluteSinglePrecision()
{
    PlanMemoria p;
    QVERIFY(p.cargar());
    // Each figure is a multiple of the year, so a value in the wrong place shows. The first three
    // costs are negative as in an account and the financial expense is positive: both signs must
    // come out without a minus.
    for (int año = 1; año <= 5; ++año) {
        C_PYG &c = p.cuenta(año);
        c.Operaciones_continuadas.Aprovisionamientos.Consumo_de_mercaderias = -1000.0 * año;
        c.Operaciones_continuadas.Gastos_de_Personal.Sueldos_salarios_y_asimilados = -200.5 * año;
        c.Operaciones_continuadas.Otros_gastos_explotacion.Tributos = -30.0 * año;
        c.Gastos_financieros.Por_deudas_con_Terceros = 4.25 * año;
    }
    // Set through the collection after the loop, since `cuenta(3)` would clear the other lines of
    // that year.
    p.datos.pygs->Item(3)->Operaciones_continuadas.Aprovisionamientos.Consumo_de_mercaderias = -87654321.0;
    const QList<QStringList> s = series(businessplan::datosEvolucionGastos(p.datos));
    QCOMPARE(s.size(), 4);
    QCOMPARE(s.at(0), QStringList({ "1000", "2000", "87654320", "4000", "5000" }));
    QCOMPARE(s.at(1), QStringList({ "200,5", "401", "601,5", "802", "1002,5" }));
    QCOMPARE(s.at(2), QStringList({ "30", "60", "90", "120", "150" }));
    QCOMPARE(s.at(3), QStringList({ "4,25", "8,5", "12,75", "17", "21,25" }));
    // A hash after the last series would read back as a further, empty one.
    QVERIFY(!businessplan::datosEvolucionGastos(p.datos).endsWith(u'#'));
}

void TestGraficosDatos::turnoverKeepsItsSign()
{
    PlanMemoria p;
    QVERIFY(p.cargar());
    // A loss of sales, a zero and an amount of nine digits: in single precision 98765432.1 would
    // print as 98765430, so the expected text shows that turnover keeps double precision.
    const double ventas[] = { -1500.25, 0.0, 120000.0, 98765432.1, 0.5 };
    for (int año = 1; año <= 5; ++año)
        p.cuenta(año).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = ventas[año - 1];
    // Compared as raw text, not through `series`, so that the closing at sign is checked too.
    QCOMPARE(businessplan::datosEvolucionVentas(p.datos),
             QStringLiteral("-1500,25@0@120000@98765432,1@0,5@"));
}

void TestGraficosDatos::yearReturnText_data()
{
    QTest::addColumn<double>("resultado");
    QTest::addColumn<double>("medio");
    QTest::addColumn<QString>("texto");
    QTest::newRow("2.5 %") << 250.0 << 10000.0 << QStringLiteral("2,5");
    QTest::newRow("7 % keeps the bare comma") << 700.0 << 10000.0 << QStringLiteral("7,");
    QTest::newRow("half a percent, no leading zero") << 50.0 << 10000.0 << QStringLiteral(",5");
    // 0.3 of 10000 is 0.003 %, which two decimals cannot show; a plain 0 is expected instead of a
    // lone comma.
    QTest::newRow("0.003 % rounds to nothing") << 0.3 << 10000.0 << QStringLiteral("0");
    QTest::newRow("a small loss rounds to nothing") << -0.3 << 10000.0 << QStringLiteral("0");
    QTest::newRow("two decimals at most") << 1234.56 << 10000.0 << QStringLiteral("12,35");
    QTest::newRow("a loss") << -250.0 << 10000.0 << QStringLiteral("-2,5");
    // With no average equity there is nothing to divide by, and the year shows 0.
    QTest::newRow("no average equity") << 250.0 << 0.0 << QStringLiteral("0");
}

void TestGraficosDatos::yearReturnText()
{
    QFETCH(double, resultado);
    QFETCH(double, medio);
    QFETCH(QString, texto);
    QCOMPARE(businessplan::textoRentabilidadAño(resultado, medio), texto);
}

void TestGraficosDatos::returnsAndFlatAverage()
{
    PlanMemoria p;
    QVERIFY(p.cargar());
    // Equity 10000 at the start, 10000, 10000, then -10000 and 20000: the
    // average of year 4 is 0.
    const double patrimonio[] = { 10000.0, 10000.0, 10000.0, 10000.0, -10000.0, 20000.0 };
    // A year's average is the mean of the equity at its start and end. Year 4 goes from 10000 to
    // -10000, average 0, and shows 0; year 5 goes from -10000 to 20000, average 5000, so a result
    // of 500 gives 10 %.
    for (int posicion = 1; posicion <= 6; ++posicion)
        p.fijarPatrimonio(posicion, patrimonio[posicion - 1]);
    const double resultados[] = { 250.0, 700.0, 0.3, 999.0, 500.0 };
    // Turnover is the single line set in each account, so it is also the year's result.
    for (int año = 1; año <= 5; ++año)
        p.cuenta(año).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = resultados[año - 1];
    const QList<QStringList> s = series(businessplan::datosRentabilidades(p.datos));
    QCOMPARE(s.size(), 2);
    QCOMPARE(s.at(0), QStringList({ "2,5", "7,", "0", "0", "10," }));
    // 10000 to 20000 over five years.
    const double media = p.datos.RentabilidadMedia();
    // Doubling in five years is a compound rate of about 14.870 %. The tolerance is narrow enough
    // that any value it admits prints as 14,87.
    QVERIFY(std::abs(media - 14.871) < 0.002);
    const QString m = common::Format(media, QStringLiteral("#0.0#"));
    QCOMPARE(m, QStringLiteral("14,87"));
    // The average is one figure repeated for the five years, which draws as a level line.
    QCOMPARE(s.at(1), QStringList(5, m));
}

void TestGraficosDatos::thresholdThroughMoneyText_data()
{
    QTest::addColumn<double>("pasivo");
    QTest::addColumn<double>("porcentaje");
    QTest::addColumn<double>("umbral");
    QTest::newRow("10 %") << 1000.0 << 10.0 << 100.0;
    // 10 % of 1234.567 is 123.4567, and the pass through money text leaves 123.46.
    QTest::newRow("rounded to cents") << 1234.567 << 10.0 << 123.46;
    QTest::newRow("thousands grouped and read back") << 98765432.1 << 20.0 << 19753086.42;
    QTest::newRow("no liabilities") << 0.0 << 10.0 << 0.0;
    QTest::newRow("negative liabilities") << -2500.0 << 10.0 << -250.0;
}

void TestGraficosDatos::thresholdThroughMoneyText()
{
    QFETCH(double, pasivo);
    QFETCH(double, porcentaje);
    QFETCH(double, umbral);
    // QCOMPARE allows doubles a tiny relative difference, far below a cent, so an unrounded
    // 123.4567 would still fail.
    QCOMPARE(businessplan::umbralInsolvenciaAño(pasivo, porcentaje), umbral);
}

void TestGraficosDatos::solvencySeries()
{
    PlanMemoria p;
    QVERIFY(p.cargar());
    // Position 1 (the opening sheet) is not read.
    p.fijarPasivoYTesoreria(1, 99999.0, 99999.0);
    const double pasivo[] = { 1000.0, 1234.567, 0.0, 2000.0, 500.0 };
    const double tesoreria[] = { 50.0, -20.5, 150.0, 0.0, -5.0 };
    // Year 1 goes to position 2, the sheet that closes it.
    for (int año = 1; año <= 5; ++año)
        p.fijarPasivoYTesoreria(año + 1, pasivo[año - 1], tesoreria[año - 1]);
    const QList<QStringList> s = series(businessplan::datosSolvencia(p.datos, 10.0));
    QCOMPARE(s.size(), 3);
    QCOMPARE(s.at(0), QStringList({ "100", "123,46", "0", "200", "50" }));
    QCOMPARE(s.at(1), QStringList({ "50", "-20,5", "150", "0", "-5" }));
    // The third series is the zero level, one 0 for each year.
    QCOMPARE(s.at(2), QStringList(5, QStringLiteral("0")));
}

void TestGraficosDatos::noStatementsIsAnObjectError()
{
    // Left unloaded on purpose: with no accounts or sheets, each chart function must raise 91, the
    // Visual Basic error for an object variable not set.
    PlanMemoria p;
    esperarError([&] { businessplan::datosEvolucionGastos(p.datos); }, 91);
    esperarError([&] { businessplan::datosEvolucionVentas(p.datos); }, 91);
    esperarError([&] { businessplan::datosRentabilidades(p.datos); }, 91);
    esperarError([&] { businessplan::datosSolvencia(p.datos, 10.0); }, 91);
}

void TestGraficosDatos::planThresholdFromTheDatabase_data()
{
    QTest::addColumn<qint64>("idano");
    QTest::addColumn<double>("porcentaje");
    QTest::newRow("stored 20") << PlanPrueba().idano << 20.0;
    // A Null percentage does not fail or count as 0: it is read as 10.
    QTest::newRow("Null is 10") << PlanPrueba::modelo(1).idano << 10.0;
    QTest::newRow("stored 5") << PlanPrueba::modelo(2).idano << 5.0;
}

void TestGraficosDatos::planThresholdFromTheDatabase()
{
    QFETCH(qint64, idano);
    QFETCH(double, porcentaje);
    QCOMPARE(businessplan::porcentajeUmbralPlan(m_mundo->programa(), idano), porcentaje);
}

void TestGraficosDatos::noPlanRowIsNoCurrentRecord()
{
    // No plan in the test database has this id, so the query finds no row; this differs from a row
    // holding Null, which gives the default.
    esperarError([&] { businessplan::porcentajeUmbralPlan(m_mundo->programa(), 424242); },
                 common::VbError::NoCurrentRecord);
}

void TestGraficosDatos::solvencyOfAPlanLoadedFromTheDatabase()
{
    // The Null model: its threshold is 10 % of each year's current liabilities.
    CDatos datos(m_mundo->entradas());
    QVERIFY(datos.CargarDatos(PlanPrueba::modelo(1).idano, false));
    // Called without a percentage, so the function has to find the threshold of the loaded plan
    // itself; the loop recomputes it with 10.
    const QList<QStringList> s = series(businessplan::datosSolvencia(datos));
    QCOMPARE(s.size(), 3);
    for (int año = 1; año <= 5; ++año) {
        const C_Balance_Situacion &b = *datos.Balances->Item(año + 1);
        const double umbral
            = businessplan::umbralInsolvenciaAño(b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.total(), 10.0);
        QCOMPARE(s.at(0).at(año - 1), common::CStr(umbral));
        // Adding 0.0 turns a negative zero into plain zero, so the expected text cannot carry a
        // stray minus sign.
        QCOMPARE(s.at(1).at(año - 1),
                 common::CStr(b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria + 0.0));
    }
    // Another model's row is not read: its 20 % gives other thresholds.
    QVERIFY(businessplan::datosSolvencia(datos, 20.0) != businessplan::datosSolvencia(datos));
}

VENNICK_TEST_MAIN(TestGraficosDatos)

#include "tst_graficosdatos.moc"
