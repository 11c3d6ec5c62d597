// The investment budget's row arithmetic and period check, the budget totals,
// the treasury parts and the iterative funding of the plan with its two loans.
#include "businessplan/entry/financiacion.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "common/vberror.h"
#include "loans/cprestamos.h"

#include <QtTest>

#include <cmath>

using businessplan::EntradasFinanciacion;
using businessplan::ResultadoFinanciacion;
using common::Currency;
using Estado = ResultadoFinanciacion::Estado;

namespace {

// Absolute tolerance with the limit included. QCOMPARE on doubles is relative instead, which suits
// exact figures but not sums that pass through rounded currency amounts, so those tests name a
// wider tolerance here.
bool cerca(double a, double b, double tolerancia = 1e-9)
{
    return std::abs(a - b) <= tolerancia;
}

// Currency keeps four decimals, so an expected amount built here is rounded the same way as the
// amounts it is compared with: 24511.8 / 0.98 becomes 25012.0408.
Currency moneda(double valor)
{
    return Currency(valor);
}

// Monthly payments at the end of each period at 6 % over 4 years.
businessplan::CondicionesPrestamo seisPorCientoCuatroAnos(double comision = 0.0)
{
    businessplan::CondicionesPrestamo c;
    // The loan terms are fractions, 0.06 for 6 %, and so is the commission. The shares, margin and
    // VAT in the plan are whole percentages such as 40.0, and the two must not be mixed.
    c.interesnominal = Currency(0.06);
    c.anosprestamo = 4.0f;
    c.Fraccionamiento = 12;
    c.TipoPrestamo = 0;
    c.PorcentajeComisionApertura = Currency(comision);
    return c;
}

// Independent reckoning of the constant instalment, so the loan figures are not checked against
// the code that made them. With 0.005 a month and 48 payments each euro costs about 0.023485 a
// month, so 6000 gives about 140.91.
double cuotaFrancesa(double principal)
{
    const double r = 0.06 / 12.0;
    return principal * r / (1.0 - std::pow(1.0 + r, -48.0));
}

// One budget row of 24200 with 4200 VAT; sales 6000 a month, margin 35,
// input VAT 10, 2 months of stock, 5 % safety stock; staff 30000 a year with
// 750 a month of social security; one service line 200 + 42 and one tax
// line of 80; 2 months of running costs; own funds 40 %, suppliers 30 %;
// both loans 6 % over 4 years monthly, the bank with a 2 % commission.
EntradasFinanciacion plan(double mesesDeudas = 0.0)
{
    EntradasFinanciacion e;
    // The row holds the total with VAT, the VAT and the monthly depreciation, in that order. The
    // fixed assets are the difference, 24200 - 4200 = 20000, and the suppliers' 30 % of that is
    // 6000.
    e.presupuesto = businessplan::SumarPresupuesto({ { 24200.0, 4200.0, 100.0 } });
    e.personal = { { 30000.0, 750.0 } };
    e.servicios = { { 200.0, 42.0 } };
    // The second cell is left empty on purpose: it has to count as 0, so the tax line adds 80 and
    // nothing more.
    e.tributos = { { 80.0, QVariant() } };
    e.ventas_mensuales = 6000.0;
    e.margen_contribucion = 35.0;
    e.iva_soportado = 10.0;
    e.mmp = 2.0;
    e.stock_seguridad = 5.0;
    e.gastos_generales = 2.0;
    // The only input that makes the funding circular. With 0 months the loans do not feed back
    // into the applications; with more, larger loans need more cash, which in turn needs larger
    // loans.
    e.deudas_financieras = mesesDeudas;
    e.fondosPropios = 40.0;
    e.financiadoProveedores = 30.0;
    e.bancario = seisPorCientoCuatroAnos(0.02);
    e.proveedores = seisPorCientoCuatroAnos();
    return e;
}

// What every funded run keeps: the sources reach the applications at four
// decimals, the own funds are their share, the bank principal yields the bank
// need after its commission and the loan cash is the months of instalments.
void comprobarEquilibrio(const EntradasFinanciacion &e, const ResultadoFinanciacion &r)
{
    // A failed check leaves this helper only, and the calling test goes on with its own
    // comparisons.
    QVERIFY(r.financiado());
    // The applications are a double and the sources are currency, so the applications are rounded
    // first. Otherwise a remainder beyond the fourth decimal could make a balanced plan look
    // short.
    QVERIFY(moneda(r.total_aplicaciones_de_fondos) <= r.total_origenes);
    QCOMPARE(r.Fondos_Propios, moneda(r.total_aplicaciones_de_fondos * e.fondosPropios / 100.0));
    QCOMPARE(r.total_origenes, r.Fondos_Propios + r.proveedores.Principal + r.necesidadBancos);
    // Skipped without a bank need, because the principal is then 0.0001 and not the 0 this
    // division would give.
    if (r.necesidadBancos > Currency())
        QCOMPARE(
            r.bancario.Principal,
            moneda(r.necesidadBancos.toDouble() / (1.0 - e.bancario.PorcentajeComisionApertura.toDouble())));
    // Both instalments count, the suppliers' as well as the bank's, each multiplied by the same
    // number of months.
    QVERIFY(cerca(r.tesoreria_inicial_pago_prestamo,
                  e.deudas_financieras * (r.bancario.ImporteCuota + r.proveedores.ImporteCuota), 1e-6));
    // The six parts are added again from the result's own fields. On the plan without months of
    // debt they are 20000 + 4200 + 9009 + 7144 + 0 + 500 = 40853. A new kind of application must
    // be added here as well.
    const double aplicaciones = r.aplicaciones_activo_no_corriente + r.presupuesto.totalIVA
        + r.Tesoreria_inicial_MMPP + r.tesoreria_inicial_Ciclo_explotacion + r.tesoreria_inicial_pago_prestamo
        + r.tesoreria_gastos_iniciales;
    QVERIFY(cerca(r.total_aplicaciones_de_fondos, aplicaciones, 1e-6));
}

} // namespace

// The tests go from the single budget row through the totals and treasury parts to the whole run.
// The later ones share the plan above, change one or a few inputs and rely on its known total of
// 40853.
class TestFinanciacionPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --- budget row ---
    void filaPresupuesto_data()
    {
        QTest::addColumn<QVariant>("cantidad");
        QTest::addColumn<QVariant>("bi");
        QTest::addColumn<QVariant>("iva");
        QTest::addColumn<QVariant>("periodo");
        QTest::addColumn<double>("dotacion");
        QTest::addColumn<double>("cuotaiva");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("mensual");
        // 3 x 800 = 2400 before VAT; 21 % of it is 504 and the total 2904. Four years give 100 / 4
        // = 25 % a year, and 2400 / 4 / 12 = 50 a month.
        QTest::newRow("3 x 800 at 21 % over 4 years") << QVariant(3) << QVariant(800.0) << QVariant(21.0)
                                                      << QVariant(4) << 25.0 << 504.0 << 2904.0 << 50.0;
        QTest::newRow("2 x 1500 at 16 % over 5 years") << QVariant(2) << QVariant(1500.0) << QVariant(16.0)
                                                       << QVariant(5) << 20.0 << 480.0 << 3480.0 << 50.0;
        // An empty period is not the same as 0: it counts as one year, so the rate is 100 % and
        // 1200 / 12 = 100 a month. A typed 0 ends in an error, as the test below shows.
        QTest::newRow("empty period counts one year") << QVariant(1) << QVariant(1200.0) << QVariant(21.0)
                                                      << QVariant() << 100.0 << 252.0 << 1452.0 << 100.0;
        // The depreciation rate comes from the period alone, so it is still 100 / 10 = 10 % while
        // all the amounts are 0.
        QTest::newRow("empty quantity, base and rate")
            << QVariant() << QVariant() << QVariant() << QVariant(10) << 10.0 << 0.0 << 0.0 << 0.0;
        // Tells the two bases apart: the month takes 1000 / 10 / 12, about 8.33, where the total
        // with VAT would give 1100 / 10 / 12, about 9.17.
        QTest::newRow("VAT on quantity times price, depreciation before VAT")
            << QVariant(4) << QVariant(250.0) << QVariant(10.0) << QVariant(10) << 10.0 << 100.0 << 1100.0
            << 1000.0 / 10.0 / 12.0;
    }
    void filaPresupuesto()
    {
        QFETCH(QVariant, cantidad);
        QFETCH(QVariant, bi);
        QFETCH(QVariant, iva);
        QFETCH(QVariant, periodo);
        QFETCH(double, dotacion);
        QFETCH(double, cuotaiva);
        QFETCH(double, total);
        QFETCH(double, mensual);
        const auto fila = businessplan::CalcularFilaPresupuesto(cantidad, bi, iva, periodo);
        QVERIFY(cerca(fila.dotacion_amortizacion, dotacion));
        QVERIFY(cerca(fila.cuotaiva, cuotaiva));
        QVERIFY(cerca(fila.total, total));
        QVERIFY(cerca(fila.amortizacion_mensual, mensual));
    }

    // A period of 0 stops the row before anything is derived.
    void filaPresupuestoPeriodoCero()
    {
        try {
            businessplan::CalcularFilaPresupuesto(1, 100.0, 21.0, 0);
            // Reached only if no error was thrown. An exception of another type is not caught here
            // either, so it also fails the test.
            QFAIL("a period of 0 was computed");
        } catch (const common::VbError &error) {
            QCOMPARE(error.number(), int(common::VbError::DivisionByZero));
        }
    }

    void comprobarPeriodo_data()
    {
        QTest::addColumn<QVariant>("periodo");
        QTest::addColumn<QVariant>("minimo");
        QTest::addColumn<QVariant>("maximo");
        QTest::addColumn<double>("esperado");
        QTest::addColumn<QStringList>("mensajes");
        QTest::newRow("above the maximum")
            << QVariant(25) << QVariant(5.0) << QVariant(20.0) << 20.0
            << QStringList { QStringLiteral("El valor no puede ser superior a 20") };
        QTest::newRow("below the minimum")
            << QVariant(2) << QVariant(5.0) << QVariant(20.0) << 5.0
            << QStringList { QStringLiteral("El valor no puede ser inferior a 5") };
        QTest::newRow("equal to the maximum")
            << QVariant(20) << QVariant(5.0) << QVariant(20.0) << 20.0 << QStringList {};
        QTest::newRow("equal to the minimum")
            << QVariant(5) << QVariant(5.0) << QVariant(20.0) << 5.0 << QStringList {};
        QTest::newRow("inside") << QVariant(8) << QVariant(5.0) << QVariant(20.0) << 8.0 << QStringList {};
        // The period is compared as it was typed, without rounding to whole years first, since
        // 20.5 rounded down would pass as 20.
        QTest::newRow("a fraction above the maximum")
            << QVariant(20.5) << QVariant(5.0) << QVariant(20.0) << 20.0
            << QStringList { QStringLiteral("El valor no puede ser superior a 20") };
        // With crossed bounds the upper one is tested first, the lower one wins.
        QTest::newRow("crossed bounds, upper first")
            << QVariant(12) << QVariant(10.0) << QVariant(4.0) << 10.0
            << QStringList { QStringLiteral("El valor no puede ser superior a 4"),
                             QStringLiteral("El valor no puede ser inferior a 10") };
    }
    void comprobarPeriodo()
    {
        QFETCH(QVariant, periodo);
        QFETCH(QVariant, minimo);
        QFETCH(QVariant, maximo);
        QFETCH(double, esperado);
        QFETCH(QStringList, mensajes);
        const auto r = businessplan::ComprobarPeriodo(periodo, minimo, maximo);
        // The messages are returned with the corrected period and not shown, so the caller decides
        // how to present them.
        QCOMPARE(r.periodo.toDouble(), esperado);
        QCOMPARE(r.mensajes, mensajes);
    }

    // A period that is no number ends the check with an error, before any row work.
    void comprobarPeriodoNoNumerico()
    {
        QVERIFY_THROWS_EXCEPTION(common::VbError,
                                 businessplan::ComprobarPeriodo(QStringLiteral("abc"), 5.0, 20.0));
    }

    // --- budget totals ---
    void sumarPresupuesto()
    {
        // Without rows the flag is false, which sets an empty budget apart from one whose rows add
        // up to 0. The funding run answers an empty budget with a state of its own.
        const auto vacio = businessplan::SumarPresupuesto({});
        QVERIFY(!vacio.hayFilas);
        // The middle row has only empty cells and adds 0 to each sum. The totals are 2904 + 3480,
        // 504 + 480 and 50 + 50; totalBI therefore includes the VAT, in spite of its name.
        const auto t = businessplan::SumarPresupuesto(
            { { 2904.0, 504.0, 50.0 }, { QVariant(), QVariant(), QVariant() }, { 3480.0, 480.0, 50.0 } });
        QVERIFY(t.hayFilas);
        QCOMPARE(t.totalBI, 6384.0);
        QCOMPARE(t.totalIVA, 984.0);
        QCOMPARE(t.totalDotacion, 100.0);
    }

    // --- treasury parts ---
    void tesoreriaMMPP_data()
    {
        QTest::addColumn<double>("ventas");
        QTest::addColumn<double>("margen");
        QTest::addColumn<double>("iva");
        QTest::addColumn<double>("meses");
        QTest::addColumn<double>("seguridad");
        QTest::addColumn<double>("esperado");
        // The cost of sales is what the margin leaves: 6000 x 0.65 = 3900. With 10 % VAT it is
        // 4290, for 2 months 8580, and with 5 % safety stock 9009.
        QTest::newRow("6000 at 35 %, VAT 10, 2 months, 5 %")
            << 6000.0 << 35.0 << 10.0 << 2.0 << 5.0 << 9009.0;
        QTest::newRow("5000 at 40 %, VAT 16, 1 month, 10 %")
            << 5000.0 << 40.0 << 16.0 << 1.0 << 10.0 << 3828.0;
        // The safety stock is a percentage of the months of stock, so without months it is 0 too.
        QTest::newRow("no months of stock") << 6000.0 << 35.0 << 10.0 << 0.0 << 5.0 << 0.0;
    }
    void tesoreriaMMPP()
    {
        QFETCH(double, ventas);
        QFETCH(double, margen);
        QFETCH(double, iva);
        QFETCH(double, meses);
        QFETCH(double, seguridad);
        QFETCH(double, esperado);
        QVERIFY(
            cerca(businessplan::TesoreriaInicialMMPP(ventas, margen, iva, meses, seguridad), esperado, 1e-7));
    }

    void tesoreriaCicloExplotacion_data()
    {
        QTest::addColumn<double>("anual");
        QTest::addColumn<double>("social");
        QTest::addColumn<double>("servicios");
        QTest::addColumn<double>("tributos");
        QTest::addColumn<double>("meses");
        QTest::addColumn<double>("esperado");
        // 30000 / 12 = 2500 a month for staff; with 750, 242 and 80 that makes 3572, and two
        // months make 7144. Only the staff figure is yearly, the other three are already monthly.
        QTest::newRow("30000, 750, 242, 80, 2 months") << 30000.0 << 750.0 << 242.0 << 80.0 << 2.0 << 7144.0;
        QTest::newRow("24000, 640, 116, 50, 3 months") << 24000.0 << 640.0 << 116.0 << 50.0 << 3.0 << 8418.0;
        // The monthly staff part is rounded to four decimals before it is added.
        QTest::newRow("2000 a year") << 2000.0 << 0.0 << 0.0 << 0.0 << 1.0 << 166.6667;
        // Shows where the rounding falls: 1000 / 12 is rounded to 83.3333 and three months make
        // 249.9999, not 250.
        QTest::newRow("1000 a year") << 1000.0 << 0.0 << 0.0 << 0.0 << 3.0 << 3 * 83.3333;
    }
    void tesoreriaCicloExplotacion()
    {
        QFETCH(double, anual);
        QFETCH(double, social);
        QFETCH(double, servicios);
        QFETCH(double, tributos);
        QFETCH(double, meses);
        QFETCH(double, esperado);
        // The months come first, and the social security is passed as a double while the other
        // amounts are currency. The rows above list the months last, so the order differs from
        // theirs.
        const double t = businessplan::TesoreriaInicialCicloExplotacion(meses, moneda(anual), social,
                                                                        moneda(servicios), moneda(tributos));
        QVERIFY2(cerca(t, esperado, 1e-9), qPrintable(QString::number(t, 'f', 8)));
    }

    void personalMensual()
    {
        // The raw value counts ten-thousandths: 1666667 stands for 166.6667, the rounded twelfth
        // of 2000.
        QCOMPARE(businessplan::PersonalMensual(moneda(2000.0)), Currency::fromRaw(1666667));
        QCOMPARE(businessplan::PersonalMensual(moneda(30000.0)), moneda(2500.0));
    }

    // Partial sums in currency, empty cells and empty sets as 0.
    void sumaMoneda()
    {
        QCOMPARE(businessplan::SumaMoneda({}), Currency());
        QCOMPARE(businessplan::SumaMoneda({ 200.0, QVariant(), 42.0 }), moneda(242.0));
        // 0.00006 + 0.00006 is 0.0001 rounded once, 0.0002 rounded at each step.
        QCOMPARE(businessplan::SumaMoneda({ 0.00006, 0.00006 }), Currency::fromRaw(2));
    }

    // The run's treasury parts on the plan's inputs, start-up 500 on every run.
    void tesoreriaDelPlan()
    {
        common::MessageRecorder mensajes;
        const auto r = businessplan::CalcularFinanciacion(plan(), mensajes);
        QVERIFY(r.financiado());
        // The fixed assets enter without VAT, 24200 - 4200. The VAT is an application of its own,
        // so taking the full 24200 here would count it twice.
        QCOMPARE(r.aplicaciones_activo_no_corriente, 20000.0);
        QVERIFY(cerca(r.Tesoreria_inicial_MMPP, 9009.0, 1e-7));
        QCOMPARE(r.tesoreria_inicial_Ciclo_explotacion, 7144.0);
        QCOMPARE(r.tesoreria_gastos_iniciales, 500.0);
        // The yearly staff cost is kept as a year's figure in the result, whereas the social
        // security next to it is a monthly one.
        QCOMPARE(r.gastos_sys_anual_total, 30000.0);
        QCOMPARE(r.ss_mensual_total, 750.0);
        QCOMPARE(r.presupuesto.totalIVA, 4200.0);
        QCOMPARE(r.presupuesto.totalDotacion, 100.0);
    }

    // --- funding ---
    void sinMesesDeDeudas()
    {
        common::MessageRecorder mensajes;
        const auto e = plan(0.0);
        const auto r = businessplan::CalcularFinanciacion(e, mensajes);
        comprobarEquilibrio(e, r);
        // With no months of debt the instalments add nothing to the applications, so the first
        // pass already balances.
        QCOMPARE(r.iteraciones, 1);
        QCOMPARE(r.tesoreria_inicial_pago_prestamo, 0.0);
        QVERIFY(cerca(r.total_aplicaciones_de_fondos, 40853.0, 1e-7));
        // From 40853 the own funds take 40 %, 16341.2, and 24511.8 is borrowed. The suppliers lend
        // 30 % of the fixed assets, 6000, and the bank has to cover the remaining 18511.8.
        QCOMPARE(r.Fondos_Propios, moneda(16341.2));
        QCOMPARE(r.fondosAjenos, moneda(24511.8));
        QCOMPARE(r.proveedores.Principal, moneda(6000.0));
        QCOMPARE(r.necesidadBancos, moneda(18511.8));
        // The bank keeps its 2 % from what it lends, so the need is divided by 0.98 and not
        // multiplied by 1.02: 18511.8 / 0.98 = 18889.5918.
        QCOMPARE(r.bancario.Principal, Currency::fromRaw(188895918));
        QCOMPARE(r.total_origenes, moneda(40853.0));
        QVERIFY(cerca(r.bancario.ImporteCuota, cuotaFrancesa(18889.5918), 1e-6));
        QVERIFY(cerca(r.proveedores.ImporteCuota, cuotaFrancesa(6000.0), 1e-6));
    }

    void unMesDeDeudas()
    {
        common::MessageRecorder mensajes;
        const auto e = plan(1.0);
        const auto r = businessplan::CalcularFinanciacion(e, mensajes);
        comprobarEquilibrio(e, r);
        // The first pass no longer suffices: the instalments it yields raise the applications, and
        // the funding has to be worked out again. The total settles near 41446, with about 593 of
        // it for one month of both loans.
        QVERIFY(r.iteraciones > 1);
        QVERIFY(r.tesoreria_inicial_pago_prestamo > 0.0);
        QVERIFY(cerca(r.tesoreria_inicial_pago_prestamo,
                      cuotaFrancesa(r.bancario.Principal.toDouble())
                          + cuotaFrancesa(r.proveedores.Principal.toDouble()),
                      1e-6));
        // The supplier credit depends on the fixed assets only, so the cash for instalments leaves
        // it alone and the growth falls on the own funds and the bank.
        QCOMPARE(r.proveedores.Principal, moneda(6000.0));
        // The applications grow by one month of instalments over the case without them.
        QVERIFY(cerca(r.total_aplicaciones_de_fondos, 40853.0 + r.tesoreria_inicial_pago_prestamo, 1e-6));
        QVERIFY(r.bancario.Principal > Currency::fromRaw(188895918));
    }

    // Year 1 of each loan's own schedule: periods 1 to 12 repaid, the rest pending.
    void partesDelPrimerAno()
    {
        common::MessageRecorder mensajes;
        const auto r = businessplan::CalcularFinanciacion(plan(1.0), mensajes);
        QVERIFY(r.financiado());
        // Both loans run for four years, so after the first one 36 of the 48 payments remain and
        // the long-term part has to be the larger.
        for (const auto &p : { r.bancario, r.proveedores }) {
            QVERIFY(p.cortoPlazo > 0.0);
            QVERIFY(p.largoPlazo > p.cortoPlazo);
        }
        // Without a commission the two parts make the principal.
        QVERIFY(cerca(r.proveedores.cortoPlazo + r.proveedores.largoPlazo, r.proveedores.Principal.toDouble(),
                      1e-3));
        // Plain French amortisation of 6000 at 6 % over 48 months: capital pending after 12.
        const double i = 0.005;
        // Closed form of the balance after 12 of 48 payments, again independent of the loan code.
        // It leaves about 4632 of the 6000 pending, so about 1368 falls due in the first year.
        const double pendiente
            = 6000.0 * (std::pow(1 + i, 48) - std::pow(1 + i, 12)) / (std::pow(1 + i, 48) - 1);
        QVERIFY2(cerca(r.proveedores.largoPlazo, pendiente, 1e-3),
                 qPrintable(QString::number(r.proveedores.largoPlazo)));
        // The bank loan amortises what it paid out, the principal less the commission.
        QVERIFY(cerca(r.bancario.cortoPlazo + r.bancario.largoPlazo, r.bancario.Principal.toDouble() * 0.98,
                      1e-3));
        QVERIFY(mensajes.records().isEmpty());
    }

    void fondosPropiosCien()
    {
        common::MessageRecorder mensajes;
        auto e = plan(1.0);
        e.fondosPropios = 100.0;
        const auto r = businessplan::CalcularFinanciacion(e, mensajes);
        QVERIFY(r.financiado());
        // An instalment on 0.0001 is about 0.0000023, far below the fourth decimal. The month of
        // debt asked for therefore does not change the rounded applications, and one pass is
        // enough.
        QCOMPARE(r.iteraciones, 1);
        QCOMPARE(r.fondosAjenos, Currency());
        QCOMPARE(r.proveedores.Principal, Currency());
        QCOMPARE(r.necesidadBancos, Currency());
        // With nothing to borrow the bank's principal is held at the smallest currency amount, not
        // at 0, and so its schedule still yields an instalment above 0.
        QCOMPARE(r.bancario.Principal, Currency::fromRaw(1));
        QVERIFY(r.bancario.ImporteCuota > 0.0);
        QVERIFY(cerca(r.bancario.ImporteCuota, cuotaFrancesa(0.0001), 1e-12));
        QCOMPARE(r.Fondos_Propios, moneda(r.total_aplicaciones_de_fondos));
        // A supplier credit of 0 has nothing to repay; the bank's 0.0001 is still pending after year 1.
        QCOMPARE(r.proveedores.cortoPlazo, 0.0);
        QCOMPARE(r.proveedores.largoPlazo, 0.0);
        // A year of instalments would repay about 0.00003, yet the full 0.0001 is expected as
        // pending.
        QCOMPARE(r.bancario.largoPlazo, 0.0001);
        QVERIFY(mensajes.records().isEmpty());
    }

    // Who lends the borrowed need, with no months of instalments: the suppliers
    // up to their share of the fixed assets, the bank the rest raised by its
    // commission; with no bank need its principal stays 0.0001.
    void reparto_data()
    {
        QTest::addColumn<double>("fondos");
        QTest::addColumn<double>("financiado");
        QTest::addColumn<Currency>("proveedores");
        QTest::addColumn<Currency>("necesidadBancos");
        QTest::addColumn<Currency>("principalBancos");
        // With no supplier credit the bank carries the whole 24511.8, and its principal becomes
        // 25012.0408.
        QTest::newRow("suppliers 0 %")
            << 40.0 << 0.0 << Currency() << moneda(24511.8) << moneda(24511.8 / 0.98);
        QTest::newRow("suppliers 100 %, all the fixed assets")
            << 40.0 << 100.0 << moneda(20000.0) << moneda(4511.8) << moneda(4511.8 / 0.98);
        // The need caps the suppliers here: 40 % of 40853 is 16341.2, less than the 20000 they
        // could lend, so they lend only that and nothing is left for the bank.
        QTest::newRow("own funds 60 %, suppliers 100 %, the whole need")
            << 60.0 << 100.0 << moneda(16341.2) << Currency() << Currency::fromRaw(1);
    }
    void reparto()
    {
        QFETCH(double, fondos);
        QFETCH(double, financiado);
        QFETCH(Currency, proveedores);
        QFETCH(Currency, necesidadBancos);
        QFETCH(Currency, principalBancos);
        common::MessageRecorder mensajes;
        auto e = plan(0.0);
        e.fondosPropios = fondos;
        e.financiadoProveedores = financiado;
        const auto r = businessplan::CalcularFinanciacion(e, mensajes);
        comprobarEquilibrio(e, r);
        QCOMPARE(r.Fondos_Propios, moneda(40853.0 * fondos / 100.0));
        QCOMPARE(r.proveedores.Principal, proveedores);
        QCOMPARE(r.necesidadBancos, necesidadBancos);
        QCOMPARE(r.bancario.Principal, principalBancos);
    }

    void noConverge()
    {
        common::MessageRecorder mensajes;
        // Each further euro of applications adds 0.95 / 0.98 euros of bank principal, and sixty
        // instalments on that cost about 1.37 euros. The gap grows with every pass, so no amount
        // can balance.
        auto e = plan(60.0);
        e.fondosPropios = 5.0;
        const auto r = businessplan::CalcularFinanciacion(e, mensajes);
        QCOMPARE(r.estado, Estado::NoConverge);
        QCOMPARE(r.mensaje,
                 QStringLiteral("El cálculo de la financiación no converge: reduzca los meses de pago de "
                                "las deudas financieras o aumente el porcentaje de fondos propios."));
        // An upper limit and not an exact count, since growth this fast may end the run before the
        // last pass.
        QVERIFY(r.iteraciones <= businessplan::MaximoIteracionesFinanciacion);
        QVERIFY(mensajes.records().isEmpty());
    }

    // Applications that keep creeping up without leaving the currency range stop at the bound.
    void noConvergeSinDesbordar()
    {
        common::MessageRecorder mensajes;
        auto e = plan(0.0);
        // Each euro of applications adds just under one euro of bank instalments' cash.
        e.deudas_financieras = 0.9999999 / cuotaFrancesa(1.0);
        e.fondosPropios = 5.0;
        e.financiadoProveedores = 0.0;
        e.bancario = seisPorCientoCuatroAnos(0.05);
        const auto r = businessplan::CalcularFinanciacion(e, mensajes);
        QCOMPARE(r.estado, Estado::NoConverge);
        // The balance would lie near 40853 / 0.0000001, about 4.1e11, but each pass adds only some
        // 40853, so the passes run out first and the count is exact.
        QCOMPARE(r.iteraciones, businessplan::MaximoIteracionesFinanciacion);
    }

    void comisionTotal_data()
    {
        QTest::addColumn<double>("comision");
        // The principal is the need divided by one less the commission, here 1 - 1 = 0.
        QTest::newRow("100 %") << 1.0;
        // The divisor is -0.5, which would divide without complaint and give a negative principal.
        // It is expected to end in the same error as a divisor of 0.
        QTest::newRow("150 %") << 1.5;
    }
    void comisionTotal()
    {
        QFETCH(double, comision);
        common::MessageRecorder mensajes;
        auto e = plan(1.0);
        e.bancario.PorcentajeComisionApertura = moneda(comision);
        const auto r = businessplan::CalcularFinanciacion(e, mensajes);
        QCOMPARE(r.estado, Estado::Error);
        QCOMPARE(r.mensaje, common::VbError::divisionByZero().description());
    }

    void sinPersonal()
    {
        common::MessageRecorder mensajes;
        auto e = plan(1.0);
        // Run before the staff is removed, so both results come from the same inputs apart from
        // the wages.
        const auto conPersonal = businessplan::CalcularFinanciacion(e, mensajes);
        e.personal.clear();
        const auto r = businessplan::CalcularFinanciacion(e, mensajes);
        QCOMPARE(r.estado, Estado::SinPersonal);
        QCOMPARE(r.mensaje,
                 QStringLiteral("No existen sueldos y salarios en el 'Paso 1:Estructura de costes', "
                                "pestaña 'Sueldos y Salarios'. Debe introducir al menos un trabajador"));
        QCOMPARE(r.presupuesto.totalBI, 24200.0);
        QCOMPARE(r.presupuesto.totalIVA, 4200.0);
        // The funding of the rows there are: the reserve holds no wages.
        QCOMPARE(r.gastos_sys_anual_total, 0.0);
        QCOMPARE(r.ss_mensual_total, 0.0);
        // Two months of 2500 + 750 make 6500. The reserve therefore falls from 7144 to 644, which
        // is two months of the service and tax lines.
        const double sueldos
            = e.gastos_generales * (conPersonal.gastos_sys_anual_total / 12.0 + conPersonal.ss_mensual_total);
        QVERIFY(sueldos > 0.0);
        QVERIFY2(std::abs(conPersonal.tesoreria_inicial_Ciclo_explotacion
                          - r.tesoreria_inicial_Ciclo_explotacion - sueldos)
                     < 0.01,
                 qPrintable(QStringLiteral("%1 with staff, %2 without")
                                .arg(conPersonal.tesoreria_inicial_Ciclo_explotacion)
                                .arg(r.tesoreria_inicial_Ciclo_explotacion)));
        // The state refuses the plan, but the amounts are still worked out and returned, lower
        // than with staff.
        QVERIFY(r.total_aplicaciones_de_fondos > 0.0);
        QVERIFY(r.total_aplicaciones_de_fondos < conPersonal.total_aplicaciones_de_fondos);
    }

    void sinPresupuesto()
    {
        common::MessageRecorder mensajes;
        auto e = plan(1.0);
        // The sum over no rows carries the flag for an empty budget together with totals of 0,
        // which the run hands back beside its state.
        e.presupuesto = businessplan::SumarPresupuesto({});
        const auto r = businessplan::CalcularFinanciacion(e, mensajes);
        QCOMPARE(r.estado, Estado::SinPresupuesto);
        QCOMPARE(r.presupuesto.totalBI, 0.0);
        QCOMPARE(r.presupuesto.totalIVA, 0.0);
        QCOMPARE(r.presupuesto.totalDotacion, 0.0);
    }

    // No service or tax line, or empty cells: those sums count 0 and the plan is funded.
    void sinServiciosNiTributos()
    {
        common::MessageRecorder mensajes;
        auto e = plan(0.0);
        e.servicios.clear();
        e.tributos.clear();
        const auto r = businessplan::CalcularFinanciacion(e, mensajes);
        comprobarEquilibrio(e, r);
        QCOMPARE(r.tesoreria_inicial_Ciclo_explotacion, 2.0 * (750.0 + 2500.0));

        // One row of empty cells must weigh the same as no row at all, so the reserve stays at 2 x
        // 3250 = 6500.
        e.servicios = { { QVariant(), QVariant() } };
        e.tributos = { { QVariant(), QVariant() } };
        const auto vacias = businessplan::CalcularFinanciacion(e, mensajes);
        QVERIFY(vacias.financiado());
        QCOMPARE(vacias.tesoreria_inicial_Ciclo_explotacion, 6500.0);
    }

    // The loan terms are taken as the loan object holds them.
    void condicionesDeUnPrestamo()
    {
        common::MessageRecorder mensajes;
        loans::CPrestamos prestamo(loans::CPrestamos::Entradas { nullptr, 0, {}, mensajes });
        // The five values differ from one another and from the terms used in the plan, so a field
        // copied from the wrong place or left out would show.
        prestamo.interesnominal = moneda(0.05);
        prestamo.anosprestamo = 5.0f;
        prestamo.Fraccionamiento = 4;
        prestamo.TipoPrestamo = 1;
        prestamo.PorcentajeComisionApertura = moneda(0.01);
        const auto c = businessplan::CondicionesPrestamo::de(prestamo);
        QCOMPARE(c.interesnominal, moneda(0.05));
        QCOMPARE(c.anosprestamo, 5.0f);
        QCOMPARE(c.Fraccionamiento, 4);
        QCOMPARE(c.TipoPrestamo, 1);
        QCOMPARE(c.PorcentajeComisionApertura, moneda(0.01));
    }
};

VENNICK_TEST_MAIN(TestFinanciacionPlan)
#include "tst_financiacionplan.moc"
