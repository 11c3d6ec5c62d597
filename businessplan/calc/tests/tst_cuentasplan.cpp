// The five profit-and-loss accounts of a business plan built in memory: the
// turnover, the yearly lines from the plan row, the profit tax, where a Null
// growth column stops the accounts, the plan's data checks and the loans'
// interest by schedule period.
#include "businessplan/calc/entorno.h"
#include "businessplan/calc/estadosplan.h"
#include "businessplan/calc/lecturaplan.h"
#include "businessplan/calc/tests/support/lecturamemoria.h"
#include "common/findings.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "common/variants.h"
#include "common/vberror.h"

#include <QtTest>

#include <algorithm>

using businessplan::C_PYG;
using businessplan::Col;
using businessplan::LecturaPlan;
using businessplan::PrestamoPlan;

namespace {

// One plan column changed from the ordinary row.
struct Cambio
{
    Col columna;
    QVariant valor;
};
using Cambios = QList<Cambio>;

// The first and last schedule period counted in each plan year 1 to 5;
// {0, 0}: none.
using Tramos = QList<QPair<int, int>>;

// The accounts of one plan and where their steps report.
struct Corrida
{
    // Error messages meant for the user arrive here and the numbered findings of the data checks
    // in hallazgos, so a test can tell an interrupted calculation from a plan that merely failed a
    // check.
    common::MessageRecorder mensajes;
    common::MemoryFindings hallazgos;
    // Each run starts with its own empty accounts, so a line that a step never reached still reads
    // 0. Several tests rely on that.
    std::unique_ptr<businessplan::C_PYGs> cuentas = planmemoria::cuentasNuevas();

    // The turnover and the change in inventory, as the pipeline puts them
    // before the accounts' lines.
    void prepararVentas(const LecturaPlan &plan)
    {
        // The turnover has to come first: the accounts are handed on to the inventory step, and
        // cargar later works out the cost of goods from both lines.
        cuentas->Cargar_ImporteNetoCifradeNegocio(plan);
        // The balances are not kept. Only what this step writes into the accounts matters to the
        // tests.
        planmemoria::balancesNuevos()->CargarExistencias(*cuentas, plan);
    }
    void cargar(const LecturaPlan &plan)
    {
        // An error inside CargarDatos does not reach the caller: it ends the calculation and is
        // reported in mensajes. Cargar_ImporteNetoCifradeNegocio, by contrast, throws a VbError to
        // whoever called it.
        cuentas->CargarDatos(plan, businessplan::Entorno { mensajes, hallazgos });
    }
    // The year runs from 1 to 5, not from 0. The method is const but hands out a modifiable
    // account, which lets tests write a turnover straight into a year.
    C_PYG &cuenta(int a) const { return *cuentas->Item(a); }

    // The numbers keep the order in which they were reported, repeats included, so comparing this
    // list with an expected one also checks the order of the checks.
    QList<int> codigos() const
    {
        QList<int> c;
        for (const common::MemoryFindings::Finding &f : hallazgos.findings())
            c << f.numero;
        return c;
    }
    // True for a run without findings too, since all_of accepts an empty range.
    bool textosVacios() const
    {
        return std::all_of(hallazgos.findings().cbegin(), hallazgos.findings().cend(),
                           [](const common::MemoryFindings::Finding &f) { return f.texto.isEmpty(); });
    }
};

// Begins from a fresh ordinary row on each call and applies the changes in list order. A test
// therefore names only the columns it cares about, and no change leaks into another row.
LecturaPlan planCon(const Cambios &cambios)
{
    LecturaPlan plan = planmemoria::lecturaOrdinaria();
    for (const Cambio &c : cambios)
        plan.fila.fijar(c.columna, c.valor);
    return plan;
}

// A plan whose only amounts are the turnover put on the accounts and the
// taxes: every cost column 0 and a margin of 100 %.
LecturaPlan planSinGastos(double tributos, double tasa)
{
    // With these columns the profit is simply turnover minus tributos: 10000 of sales and 2000 of
    // taxes leave 8000. That holds only while the inventory change is 0, because a margin of 100 %
    // still lets that change through to the cost of goods.
    return planCon({ { Col::margen_contribucion, 100.0 },
                     { Col::gastos_sys_anual_total, 0.0 },
                     { Col::ss_mensual_total, 0.0 },
                     { Col::tesoreria_gastos_iniciales, 0.0 },
                     { Col::servicios_exteriores_total, 0.0 },
                     { Col::total_dotacion_mensual, 0.0 },
                     { Col::tributos_total, tributos },
                     { Col::tasa_impositiva, tasa } });
}

// Every line of an account, named for the failure messages.
QList<QPair<QString, double>> lineas(const C_PYG &p)
{
    // The labels are more than message text: nullGrowthStopsAtItsYear picks out "turnover" and
    // "inventory change" by them, so renaming either here makes that test fail. A line added to
    // the accounts is compared there only once it is listed here too.
    const businessplan::c_Operaciones_continuadas &o = p.Operaciones_continuadas;
    return {
        { QStringLiteral("turnover"), o.Importe_neto_de_la_cifra_de_negocios },
        { QStringLiteral("inventory change"), o.Variacion_de_existencias_de_productos },
        { QStringLiteral("cost of goods"), o.Aprovisionamientos.Consumo_de_mercaderias },
        { QStringLiteral("salaries"), o.Gastos_de_Personal.Sueldos_salarios_y_asimilados },
        { QStringLiteral("social charges"), o.Gastos_de_Personal.Cargas_sociales },
        { QStringLiteral("set-up costs"),
          o.Otros_gastos_explotacion.Servicios_exteriores.Gastos_de_constitucion },
        { QStringLiteral("general expenses"),
          o.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales },
        { QStringLiteral("taxes"), o.Otros_gastos_explotacion.Tributos },
        { QStringLiteral("depreciation"), o.Amortizacion_del_inmobilizado },
        { QStringLiteral("financial expense"), p.Gastos_financieros.Por_deudas_con_Terceros },
        { QStringLiteral("profit tax"), p.Impuestos_sobre_beneficios },
    };
}

// Equal, or equal to twelve significant digits.
bool cerca(double a, double b)
{
    // The tolerance is relative to the smaller of the two values, so when one side is 0 the other
    // must be exactly 0 as well. Even 1e-15 against 0 counts as different.
    return a == b || qFuzzyCompare(a, b);
}

QString texto(const QList<int> &v)
{
    QStringList s;
    for (int x : v)
        s << QString::number(x);
    return QLatin1Char('[') + s.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Twelve digits match the precision of cerca. With the default six, 1234567 and 1234568 would both
// print as 1.23457e+06 and a failure message would show two equal lists.
QString texto(const QList<double> &v)
{
    QStringList s;
    for (double x : v)
        s << QString::number(x, 'g', 12);
    return QLatin1Char('[') + s.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The interest of schedule periods tramo.first to tramo.second of a loan.
double interesDe(const PrestamoPlan *p, QPair<int, int> tramo)
{
    double suma = 0.0;
    // A missing loan and a year without periods both count as 0, so callers can add up the two
    // loans without testing for either case.
    if (!p || tramo.first == 0)
        return suma;
    // Both ends are included, and period n is read from row n of the schedule. The schedule must
    // therefore have more than tramo.second rows; loanInterest checks this before it calls here.
    for (int n = tramo.first; n <= tramo.second; ++n)
        suma += p->cuadro.at(n).at(loans::CPrestamos::ColInteres);
    return suma;
}

// Year a covers periods 12(a - 1) + 1 to 12a, so year 3 is 25 to 36. Four years make 48 periods,
// which leaves year 5 empty. The list needs all five entries because it is indexed by year.
const Tramos mensualCuatroAños { { 1, 12 }, { 13, 24 }, { 25, 36 }, { 37, 48 }, { 0, 0 } };
const Tramos ninguno { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } };

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data, and once if there
// is none. The two names must stay paired, and each QFETCH must repeat the column's name and type
// exactly, or the test aborts at run time. Every row builds its own plan and Corrida, so rows do
// not depend on one another.
class TestCuentasPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void turnover_data();
    void turnover();
    void turnoverRefusesMissingValue_data();
    void turnoverRefusesMissingValue();
    void costOfGoods_data();
    void costOfGoods();
    void yearlyExpenses_data();
    void yearlyExpenses();
    void profitTax_data();
    void profitTax();
    void nullGrowthStopsAtItsYear();
    void dataChecks_data();
    void dataChecks();
    void loanInterest_data();
    void loanInterest();
};

void TestCuentasPlan::turnover_data()
{
    QTest::addColumn<double>("mensual");
    QTest::addColumn<QList<double>>("crecimientos");
    QTest::addColumn<QList<double>>("ventas");

    // Year 1 is 12 times the monthly sales, 24000, and each later year builds on the one before:
    // 24000 × 1.05 = 25200, then 25200 × 0.90 = 22680. The two zero rates keep that figure.
    QTest::newRow("up 5 %, down 10 %, then flat")
        << 2000.0 << QList<double> { 5, -10, 0, 0 } << QList<double> { 24000, 25200, 22680, 22680, 22680 };
    // A different rate each year: year a takes ventas(a - 1).
    QTest::newRow("each year its own rate")
        << 2000.0 << QList<double> { 5, -10, 20, 50 } << QList<double> { 24000, 25200, 22680, 27216, 40824 };
    // 12000 grows by 50 % to 18000 and then falls to 0. The later 30 % rates apply to that 0, so
    // sales never recover.
    QTest::newRow("a fall of 100 % ends the sales")
        << 1000.0 << QList<double> { 50, -100, 30, 30 } << QList<double> { 12000, 18000, 0, 0, 0 };
}

void TestCuentasPlan::turnover()
{
    QFETCH(double, mensual);
    QFETCH(QList<double>, crecimientos);
    QFETCH(QList<double>, ventas);
    LecturaPlan plan = planCon({ { Col::ventas_mensuales, mensual } });
    // Growth k leads from year k to year k + 1, which is why five years need only four rates.
    for (int k = 1; k <= 4; ++k)
        plan.fila.fijar(businessplan::columnaVentas(k), crecimientos.at(k - 1));
    Corrida c;
    c.cuentas->Cargar_ImporteNetoCifradeNegocio(plan);
    // All five years are gathered before any is compared, so a failure in one year prints the
    // whole series.
    QList<double> obtenidas;
    for (int a = 1; a <= 5; ++a)
        obtenidas << c.cuenta(a).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios;
    for (int a = 1; a <= 5; ++a) {
        QVERIFY2(cerca(obtenidas.at(a - 1), ventas.at(a - 1)),
                 qPrintable(QStringLiteral("monthly %1, growth %2: got %3, expected %4")
                                .arg(mensual)
                                .arg(texto(crecimientos), texto(obtenidas), texto(ventas))));
    }
}

void TestCuentasPlan::turnoverRefusesMissingValue_data()
{
    QTest::addColumn<bool>("conFila");
    QTest::addColumn<Cambios>("cambios");
    QTest::addColumn<int>("numero");

    const QVariant nulo = common::nullValue();
    QTest::newRow("monthly sales Null")
        << true << Cambios { { Col::ventas_mensuales, nulo } } << int(common::VbError::InvalidUseOfNull);
    QTest::newRow("ventas2 Null") << true << Cambios { { Col::ventas2, nulo } }
                                  << int(common::VbError::InvalidUseOfNull);
    // The fourth growth is used for year 5 alone, so this row shows that a Null is refused even at
    // the last step.
    QTest::newRow("ventas4 Null, the last growth")
        << true << Cambios { { Col::ventas4, nulo } } << int(common::VbError::InvalidUseOfNull);
    // A plan without a row has its own error number, distinct from that of a row holding a Null.
    QTest::newRow("no plan row") << false << Cambios {} << int(common::VbError::NoCurrentRecord);
}

void TestCuentasPlan::turnoverRefusesMissingValue()
{
    QFETCH(bool, conFila);
    QFETCH(Cambios, cambios);
    QFETCH(int, numero);
    LecturaPlan plan = conFila ? planCon(cambios) : LecturaPlan();
    Corrida c;
    // Stays 0 if nothing is thrown, which matches none of the expected numbers, so a silently
    // accepted plan fails the test.
    int lanzado = 0;
    try {
        c.cuentas->Cargar_ImporteNetoCifradeNegocio(plan);
    } catch (const common::VbError &e) {
        lanzado = e.number();
    }
    QVERIFY2(lanzado == numero,
             qPrintable(QStringLiteral("error %1 thrown, expected %2").arg(lanzado).arg(numero)));
    QCOMPARE(c.mensajes.count(), 0);
}

void TestCuentasPlan::costOfGoods_data()
{
    QTest::addColumn<double>("ventas");
    QTest::addColumn<double>("margen");
    QTest::addColumn<double>("variacion");
    QTest::addColumn<double>("consumo");

    // The cost is the part of the turnover outside the margin plus the change in stock, with a
    // negative sign: 50000 × 70 % = 35000, plus 1000, gives -36000.
    QTest::newRow("margin 30 %, stock up 1000") << 50000.0 << 30.0 << 1000.0 << -36000.0;
    QTest::newRow("margin 100 %: only minus the change") << 50000.0 << 100.0 << 1000.0 << -1000.0;
    QTest::newRow("margin 0: the whole turnover") << 50000.0 << 0.0 << 0.0 << -50000.0;
    // A falling stock lowers the charge: -35000 + 2000 = -33000.
    QTest::newRow("stock down 2000 adds back") << 50000.0 << 30.0 << -2000.0 << -33000.0;
}

void TestCuentasPlan::costOfGoods()
{
    QFETCH(double, ventas);
    QFETCH(double, margen);
    QFETCH(double, variacion);
    QFETCH(double, consumo);
    const LecturaPlan plan = planCon({ { Col::margen_contribucion, margen } });
    Corrida c;
    // Year a has a times the turnover and the change, so each year must read its own.
    for (int a = 1; a <= 5; ++a) {
        // The two inputs are written by hand instead of through prepararVentas, so the expected
        // cost depends on the margin alone and not on the sales or inventory steps. In the first
        // row year 3 has 150000 and 3000, and must give -108000.
        c.cuenta(a).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = a * ventas;
        c.cuenta(a).Operaciones_continuadas.Variacion_de_existencias_de_productos = a * variacion;
    }
    c.cargar(plan);
    for (int a = 1; a <= 5; ++a) {
        const double obtenido = c.cuenta(a).Operaciones_continuadas.Aprovisionamientos.Consumo_de_mercaderias;
        QVERIFY2(cerca(obtenido, a * consumo),
                 qPrintable(QStringLiteral("year %1, turnover %2, margin %3, change %4: got %5, expected %6")
                                .arg(a)
                                .arg(a * ventas)
                                .arg(margen)
                                .arg(a * variacion)
                                .arg(obtenido)
                                .arg(a * consumo)));
    }
    // Findings are not checked here on purpose: margins of 0 and 100 raise codes 4 and 5. These go
    // to hallazgos and do not stop the accounts from being filled.
    QCOMPARE(c.mensajes.count(), 0);
}

void TestCuentasPlan::yearlyExpenses_data()
{
    QTest::addColumn<int>("año");
    QTest::addColumn<double>("sueldos");
    QTest::addColumn<double>("cargas");
    QTest::addColumn<double>("constitucion");
    QTest::addColumn<double>("generales");

    // Salaries 30000 and social charges 12 × 750 grow by personal 10, -5,
    // 20, 0; general expenses 12000 by generales 5, 10, -20, 50.
    QTest::newRow("year 1 from the row") << 1 << -30000.0 << -9000.0 << -3000.0 << -12000.0;
    // The set-up costs belong to year 1 only, so they are 0 from here on. The other lines grow:
    // 30000 × 1.10 = 33000, 9000 × 1.10 = 9900 and 12000 × 1.05 = 12600.
    QTest::newRow("year 2 by personal1, generales1") << 2 << -33000.0 << -9900.0 << 0.0 << -12600.0;
    // Growth compounds on the previous year, not on the plan row: 33000 × 0.95 = 31350, whereas
    // starting again from 30000 would give 28500.
    QTest::newRow("year 3 by personal2, generales2") << 3 << -31350.0 << -9405.0 << 0.0 << -13860.0;
    QTest::newRow("year 4 by personal3, generales3") << 4 << -37620.0 << -11286.0 << 0.0 << -11088.0;
    // personal4 is 0, so salaries and charges repeat year 4, while general expenses still move:
    // 11088 × 1.5 = 16632.
    QTest::newRow("year 5 by personal4, generales4") << 5 << -37620.0 << -11286.0 << 0.0 << -16632.0;
}

void TestCuentasPlan::yearlyExpenses()
{
    QFETCH(int, año);
    QFETCH(double, sueldos);
    QFETCH(double, cargas);
    QFETCH(double, constitucion);
    QFETCH(double, generales);
    LecturaPlan plan = planCon({ { Col::gastos_sys_anual_total, 30000.0 },
                                       { Col::ss_mensual_total, 750.0 },
                                       { Col::personal1, 10.0 },
                                       { Col::personal2, -5.0 },
                                       { Col::personal3, 20.0 },
                                       { Col::personal4, 0.0 },
                                       { Col::tesoreria_gastos_iniciales, 3000.0 },
                                       { Col::servicios_exteriores_total, 12000.0 },
                                       { Col::generales1, 5.0 },
                                       { Col::generales2, 10.0 },
                                       { Col::generales3, -20.0 },
                                       { Col::generales4, 50.0 },
                                       { Col::tributos_total, 600.0 },
                                       { Col::total_dotacion_mensual, 400.0 } });
    // Machinery of 15.000 over 5 years: the budget's charge, not the plan
    // row's stored total, which may be an earlier budget's.
    plan.presupuesto.elementos = { { 8, 18150.0, 3150.0, 250.0 } };
    Corrida c;
    // Must run before cargar, which needs the turnover and the inventory change for the cost of
    // goods and, through the profit, for the tax.
    c.prepararVentas(plan);
    c.cargar(plan);
    const businessplan::c_Operaciones_continuadas &o = c.cuenta(año).Operaciones_continuadas;
    QCOMPARE(o.Gastos_de_Personal.Sueldos_salarios_y_asimilados, sueldos);
    QCOMPARE(o.Gastos_de_Personal.Cargas_sociales, cargas);
    QCOMPARE(o.Otros_gastos_explotacion.Servicios_exteriores.Gastos_de_constitucion, constitucion);
    QCOMPARE(o.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales, generales);
    // The same every year: the taxes and 12 × the budget's monthly depreciation.
    QCOMPARE(o.Otros_gastos_explotacion.Tributos, -600.0);
    // The budget's 250 a month gives 3000. The plan row's 400 would give 4800, so the two sources
    // cannot be confused.
    QCOMPARE(o.Amortizacion_del_inmobilizado, -3000.0);
    // An ordinary plan passes every check and shows nothing.
    QVERIFY2(c.hallazgos.count() == 0, qPrintable(texto(c.codigos())));
    QVERIFY2(c.mensajes.count() == 0, qPrintable(c.mensajes.texts().join(u'\n')));
}

void TestCuentasPlan::profitTax_data()
{
    QTest::addColumn<double>("ventas");
    QTest::addColumn<double>("tributos");
    QTest::addColumn<double>("tasa");
    QTest::addColumn<double>("impuesto");

    // Tax is the profit times the rate with the sign turned: 10000 - 2000 = 8000, and 25 % of it
    // is booked as -2000.
    QTest::newRow("profit 8000 at 25 %") << 10000.0 << 2000.0 << 25.0 << -2000.0;
    QTest::newRow("profit 10000 at 30 %") << 10000.0 << 0.0 << 30.0 << -3000.0;
    // A loss is not cut off at 0. The same formula turns -4000 into +1000, a credit that improves
    // the result.
    QTest::newRow("loss 4000: a credit of 1000") << 0.0 << 4000.0 << 25.0 << 1000.0;
    QTest::newRow("break-even: no tax") << 4000.0 << 4000.0 << 25.0 << 0.0;
}

void TestCuentasPlan::profitTax()
{
    QFETCH(double, ventas);
    QFETCH(double, tributos);
    QFETCH(double, tasa);
    QFETCH(double, impuesto);
    const LecturaPlan plan = planSinGastos(tributos, tasa);
    Corrida c;
    // Turnover is put on the accounts directly, so the plan's own monthly sales play no part. The
    // taxes do not grow either, which is why one expected figure serves all five years.
    for (int a = 1; a <= 5; ++a)
        c.cuenta(a).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = ventas;
    c.cargar(plan);
    for (int a = 1; a <= 5; ++a) {
        const C_PYG &p = c.cuenta(a);
        QVERIFY2(cerca(p.Impuestos_sobre_beneficios, impuesto),
                 qPrintable(QStringLiteral("year %1, turnover %2, taxes %3, rate %4: tax %5, expected %6")
                                .arg(a)
                                .arg(ventas)
                                .arg(tributos)
                                .arg(tasa)
                                .arg(p.Impuestos_sobre_beneficios)
                                .arg(impuesto)));
    }
    QCOMPARE(c.mensajes.count(), 0);
}

void TestCuentasPlan::nullGrowthStopsAtItsYear()
{
    // The reference run differs from the tested one only in personal2, so any difference between
    // them comes from the Null.
    const LecturaPlan completo = planmemoria::lecturaOrdinaria();
    Corrida referencia;
    referencia.prepararVentas(completo);
    referencia.cargar(completo);

    const LecturaPlan plan = planCon({ { Col::personal2, common::nullValue() } });
    Corrida c;
    c.prepararVentas(plan);
    c.cargar(plan);

    // Comparing the whole list also proves that the error is shown once and that the calculation
    // does not carry on to fail again in years 4 and 5.
    QCOMPARE(c.mensajes.texts(),
             QStringList { QStringLiteral("error en Cargar Datos C_Pygs: Uso no válido de Null") });
    QCOMPARE(c.mensajes.last().icon, common::MessageIcon::Critical);
    // personal2 is first needed for year 3. Years 1 and 2 must already be complete, down to the
    // profit tax, which requires the accounts to be filled year by year and not line by line
    // across the years.
    for (int a = 1; a <= 2; ++a)
        QCOMPARE(lineas(c.cuenta(a)), lineas(referencia.cuenta(a)));
    // Year 3 is left half done: its cost of goods is written before the salaries are worked out,
    // so the first stays and the rest is missing. Reordering those steps would break these checks.
    const businessplan::c_Operaciones_continuadas &o3 = c.cuenta(3).Operaciones_continuadas;
    QCOMPARE(o3.Aprovisionamientos.Consumo_de_mercaderias,
             referencia.cuenta(3).Operaciones_continuadas.Aprovisionamientos.Consumo_de_mercaderias);
    // Without this, the comparison above would also pass if both runs had left the line at 0.
    QVERIFY(o3.Aprovisionamientos.Consumo_de_mercaderias != 0.0);
    QCOMPARE(o3.Gastos_de_Personal.Sueldos_salarios_y_asimilados, 0.0);
    QCOMPARE(o3.Gastos_de_Personal.Cargas_sociales, 0.0);
    // Years 4 and 5 keep only what the earlier steps put there.
    for (int a = 4; a <= 5; ++a) {
        for (const auto &[nombre, valor] : lineas(c.cuenta(a))) {
            // prepararVentas filled these two lines for all the years before the failure, so they
            // are not expected to be 0.
            if (nombre == u"turnover" || nombre == u"inventory change")
                continue;
            QVERIFY2(valor == 0.0,
                     qPrintable(QStringLiteral("year %1, %2: %3").arg(a).arg(nombre).arg(valor)));
        }
    }
}

void TestCuentasPlan::dataChecks_data()
{
    QTest::addColumn<Cambios>("cambios");
    QTest::addColumn<QVariant>("tipoProveedores");
    QTest::addColumn<QVariant>("tipoBancario");
    QTest::addColumn<QList<int>>("codigos");

    const QVariant seis = 6.0;
    const QVariant nulo = common::nullValue();
    // Changes a single column and gives both loans an acceptable rate of 6, so the expected codes
    // can come only from that column.
    const auto fila = [&](const char *nombre, Col columna, const QVariant &valor, QList<int> codigos) {
        QTest::newRow(nombre) << Cambios { { columna, valor } } << seis << seis << codigos;
    };
    QTest::newRow("ordinary plan: none") << Cambios {} << seis << seis << QList<int> {};
    // The range is 20 to 35 with both ends allowed. Falling below and rising above share code 1.
    fila("tax rate 19.99 below 20", Col::tasa_impositiva, 19.99, { 1 });
    fila("tax rate 20 at the bottom", Col::tasa_impositiva, 20.0, {});
    fila("tax rate 35 at the top", Col::tasa_impositiva, 35.0, {});
    fila("tax rate 35.01 above 35", Col::tasa_impositiva, 35.01, { 1 });
    fila("tax rate Null passes", Col::tasa_impositiva, nulo, {});
    fila("risk-free rate 0", Col::tasa_libre_riesgo, 0.0, { 2 });
    fila("margin 0", Col::margen_contribucion, 0.0, { 4 });
    fila("margin 100", Col::margen_contribucion, 100.0, { 5 });
    fila("salaries 0", Col::gastos_sys_anual_total, 0.0, { 6 });
    fila("general expenses 0", Col::servicios_exteriores_total, 0.0, { 7 });
    fila("monthly sales 0", Col::ventas_mensuales, 0.0, { 8 });
    // Both VAT columns accept 4 to 21, ends included. They differ only in the code: 9 for input
    // and 10 for output.
    fila("input VAT 3.5 below 4", Col::iva_soportado, 3.5, { 9 });
    fila("input VAT 4 at the bottom", Col::iva_soportado, 4.0, {});
    fila("input VAT 10", Col::iva_soportado, 10.0, {});
    fila("input VAT 21, today's general rate", Col::iva_soportado, 21.0, {});
    fila("input VAT 21.01 above 21", Col::iva_soportado, 21.01, { 9 });
    fila("input VAT Null passes", Col::iva_soportado, nulo, {});
    fila("output VAT 21, today's general rate", Col::iva_repercutido, 21.0, {});
    fila("output VAT 21.01 above 21", Col::iva_repercutido, 21.01, { 10 });
    fila("output VAT 3.99 below 4", Col::iva_repercutido, 3.99, { 10 });
    // A loan's stored rate of exactly 0 is accepted, yet 0.0001 and Null are reported. Here,
    // unlike in the tax and VAT columns, a Null does not pass.
    QTest::newRow("supplier loan stored 0: no interest, no error")
        << Cambios {} << QVariant(0.0) << seis << QList<int> {};
    QTest::newRow("bank loan stored 0: no error") << Cambios {} << seis << QVariant(0.0) << QList<int> {};
    QTest::newRow("supplier loan stored 0.0001")
        << Cambios {} << QVariant(0.0001) << seis << QList<int> { 11 };
    QTest::newRow("supplier loan Null") << Cambios {} << nulo << seis << QList<int> { 11 };
    QTest::newRow("bank loan Null") << Cambios {} << seis << nulo << QList<int> { 12 };
    // Code 5 cannot appear with the others, because it needs a margin of 100 and code 4 a margin
    // of 0. The rates fail on different sides: 40 is above 35, 25 above 21 and 2 below 4.
    QTest::newRow("every check fails, in order")
        << Cambios { { Col::tasa_impositiva, 40.0 },
                     { Col::tasa_libre_riesgo, 0.0 },
                     { Col::margen_contribucion, 0.0 },
                     { Col::gastos_sys_anual_total, 0.0 },
                     { Col::servicios_exteriores_total, 0.0 },
                     { Col::ventas_mensuales, 0.0 },
                     { Col::iva_soportado, 25.0 },
                     { Col::iva_repercutido, 2.0 } }
        << nulo << nulo << QList<int> { 1, 2, 4, 6, 7, 8, 9, 10, 11, 12 };
    // Code 5 takes the place code 4 has in the full list, between 2 and 6. Only the bank loan
    // lacks a rate, hence 12 without 11.
    QTest::newRow("margin 100 among the others") << Cambios { { Col::tasa_libre_riesgo, 0.0 },
                                                              { Col::margen_contribucion, 100.0 },
                                                              { Col::gastos_sys_anual_total, 0.0 } }
                                                 << seis << nulo << QList<int> { 2, 5, 6, 12 };
}

void TestCuentasPlan::dataChecks()
{
    QFETCH(Cambios, cambios);
    QFETCH(QVariant, tipoProveedores);
    QFETCH(QVariant, tipoBancario);
    QFETCH(QList<int>, codigos);
    Corrida c;
    LecturaPlan plan = planCon(cambios);
    planmemoria::anadirPrestamo(plan, c.mensajes, LecturaPlan::NombrePrestamoProveedores, 6000.0,
                                tipoProveedores, 4.0, 12);
    planmemoria::anadirPrestamo(plan, c.mensajes, LecturaPlan::NombrePrestamoBancario, 20000.0, tipoBancario,
                                4.0, 12);
    // prepararVentas is left out, so the accounts hold no turnover. Code 8 therefore depends on
    // the plan row's monthly sales and not on the turnover line, otherwise the ordinary plan would
    // report it too.
    c.cargar(plan);
    QVERIFY2(c.codigos() == codigos,
             qPrintable(QStringLiteral("codes %1, expected %2").arg(texto(c.codigos()), texto(codigos))));
    // The calculation reports a finding by its number alone and leaves the text empty.
    QVERIFY(c.textosVacios());
    // A loan without a rate still has its interest counted.
    const double interes
        = interesDe(plan.proveedores.get(), { 1, 12 }) + interesDe(plan.bancario.get(), { 1, 12 });
    // Failed checks do not stop the accounts: even the row where every check fails must arrive at
    // year 1's interest.
    QCOMPARE(c.cuenta(1).Gastos_financieros.Por_deudas_con_Terceros, interes);
}

void TestCuentasPlan::loanInterest_data()
{
    // A loan's term in years (0: no loan) and instalments a year.
    QTest::addColumn<double>("añosProveedores");
    QTest::addColumn<int>("fraccProveedores");
    QTest::addColumn<Tramos>("tramosProveedores");
    QTest::addColumn<double>("añosBancario");
    QTest::addColumn<int>("fraccBancario");
    QTest::addColumn<Tramos>("tramosBancario");

    QTest::newRow("both monthly over 4 years, nothing in year 5")
        << 4.0 << 12 << mensualCuatroAños << 4.0 << 12 << mensualCuatroAños;
    // Periods 25 to 30 exist, but the term ends before year 3 does.
    QTest::newRow("supplier over 2.5 years: nothing from year 3")
        << 2.5 << 12 << Tramos { { 1, 12 }, { 13, 24 }, { 0, 0 }, { 0, 0 }, { 0, 0 } } << 4.0 << 12
        << mensualCuatroAños;
    // The 0 instalments are never used, since a term of 0 years means the loan is not added at
    // all.
    QTest::newRow("no supplier loan: the bank's alone")
        << 0.0 << 0 << ninguno << 4.0 << 12 << mensualCuatroAños;
    // Year a covers periods 4(a - 1) + 1 to 4a, and 3 years × 4 make 12 periods. Counting 12
    // periods to a year here would put the whole loan's interest into year 1.
    QTest::newRow("quarterly bank over 3 years: 4 periods a year")
        << 4.0 << 12 << mensualCuatroAños << 3.0 << 4
        << Tramos { { 1, 4 }, { 5, 8 }, { 9, 12 }, { 0, 0 }, { 0, 0 } };
    QTest::newRow("no loans: no expense") << 0.0 << 0 << ninguno << 0.0 << 0 << ninguno;
}

void TestCuentasPlan::loanInterest()
{
    QFETCH(double, añosProveedores);
    QFETCH(int, fraccProveedores);
    QFETCH(Tramos, tramosProveedores);
    QFETCH(double, añosBancario);
    QFETCH(int, fraccBancario);
    QFETCH(Tramos, tramosBancario);
    Corrida c;
    LecturaPlan plan = planmemoria::lecturaOrdinaria();
    // When the loan is skipped its pointer in the plan stays null, which interesDe and the bounds
    // check below both allow for.
    if (añosProveedores > 0.0)
        planmemoria::anadirPrestamo(plan, c.mensajes, LecturaPlan::NombrePrestamoProveedores, 6000.0, 6.0,
                                    añosProveedores, fraccProveedores);
    if (añosBancario > 0.0)
        planmemoria::anadirPrestamo(plan, c.mensajes, LecturaPlan::NombrePrestamoBancario, 20000.0, 6.0,
                                    añosBancario, fraccBancario);
    // Confirms that each expected period exists in the schedule before interesDe reads it, so a
    // wrong table in the data fails here with a clear check and not on an index out of range.
    for (const auto &[p, tramos] : { std::pair { plan.proveedores.get(), tramosProveedores },
                                     std::pair { plan.bancario.get(), tramosBancario } }) {
        for (const auto &t : tramos)
            QVERIFY(!p || t.second < p->cuadro.size());
    }
    c.prepararVentas(plan);
    c.cargar(plan);

    for (int a = 1; a <= 5; ++a) {
        const double esperado = interesDe(plan.proveedores.get(), tramosProveedores.at(a - 1))
            + interesDe(plan.bancario.get(), tramosBancario.at(a - 1));
        const C_PYG &p = c.cuenta(a);
        // The interest is stored as a positive amount, unlike the operating costs, which are
        // negative. It therefore has to be subtracted from the operating result.
        QVERIFY2(cerca(p.Gastos_financieros.Por_deudas_con_Terceros, esperado),
                 qPrintable(QStringLiteral("year %1: interest %2, expected %3")
                                .arg(a)
                                .arg(p.Gastos_financieros.Por_deudas_con_Terceros, 0, 'f', 6)
                                .arg(esperado, 0, 'f', 6)));
        // An expected interest of 0 is accepted only in a year where neither loan has periods.
        // Otherwise a schedule full of zeros would agree with accounts that had counted nothing.
        QVERIFY(esperado > 0.0 || tramosProveedores.at(a - 1).first + tramosBancario.at(a - 1).first == 0);
        // The year's interest is deducted before its profit tax.
        QCOMPARE(p.Impuestos_sobre_beneficios, -(p.Resultado_de_Explotacion() - esperado) * 25.0 / 100.0);
    }
    QVERIFY2(c.hallazgos.count() == 0, qPrintable(texto(c.codigos())));
    QVERIFY2(c.mensajes.count() == 0, qPrintable(c.mensajes.texts().join(u'\n')));
}

// The test class is declared in this source file and uses Q_OBJECT, so the moc output has to be
// included after it, or its meta-object code would be missing at link time.
VENNICK_TEST_MAIN(TestCuentasPlan)
#include "tst_cuentasplan.moc"
