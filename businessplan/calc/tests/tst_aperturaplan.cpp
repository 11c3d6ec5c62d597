// The plan's opening balance sheet, from the plan row and the investment
// budget summed by element, and the squaring of a balance sheet through its
// cash line.
#include "businessplan/calc/balancesituacion.h"
#include "businessplan/calc/lecturaplan.h"
#include "businessplan/calc/tests/support/lecturamemoria.h"
#include "common/tests/support/testenvironment.h"
#include "common/variants.h"

#include <QtTest>

using businessplan::C_Balance_Situacion;
using businessplan::Col;
using businessplan::PresupuestoInversion;

namespace {

using Elementos = QList<PresupuestoInversion::Elemento>;

// The opening amounts of the plan row, each a different figure so that a
// line read from the wrong column shows.
businessplan::FilaPlan filaApertura()
{
    // The ordinary row comes first, so a column not listed below keeps its usual value instead of
    // being Null.
    businessplan::FilaPlan f = planmemoria::filaOrdinaria();
    // The four cash parts are 1000, 2000, 4000 and 8000, so every subset has its own sum and a
    // wrong total tells which part was lost or counted twice. Only the first entry names
    // std::pair: the list's type is deduced from it, and the bare braces after it could not supply
    // one.
    for (const auto &[c, v] : { std::pair { Col::tesoreria_inicial_mmpp, 1000.0 },
                                { Col::tesoreria_inicial_ciclo_explotacion, 2000.0 },
                                { Col::tesoreria_inicial_pago_prestamo, 4000.0 },
                                { Col::tesoreria_gastos_iniciales, 8000.0 },
                                { Col::iva_inversion, 4200.0 },
                                { Col::fondos_propios, 30000.0 },
                                { Col::prestamos_largo_plazo, 50000.0 },
                                { Col::proveedores_largo_plazo, 7000.0 },
                                { Col::prestamos_corto_plazo, 5000.0 },
                                { Col::proveedores_corto_plazo, 700.0 } })
        f.fijar(c, v);
    return f;
}

// Wraps elements already summed, in the order element, total with VAT, VAT, monthly depreciation.
// The budget rows behind each element stay empty, as these tests give none.
PresupuestoInversion presupuestoCon(const Elementos &elementos)
{
    PresupuestoInversion p;
    p.elementos = elementos;
    return p;
}

} // namespace

// Qt Test runs each private slot as a test and pairs it by name with the slot ending in _data, so
// the two must be renamed together. Every test builds its own sheet, and none depends on the order
// they run in.
class TestAperturaPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromPlanRow_data();
    void fromPlanRow();
    void budgetByElement_data();
    void budgetByElement();
    void noPlanRowLeavesTheSheetEmpty();
    void totalActivoSquaresThroughCash_data();
    void totalActivoSquaresThroughCash();
};

// Each row empties some plan columns and expects only the lines fed by them to change; the other
// figures repeat those of the first row. Values are streamed in the order of the addColumn calls,
// and the names must match the QFETCH lines of the test.
void TestAperturaPlan::fromPlanRow_data()
{
    QTest::addColumn<QList<Col>>("nulos");
    QTest::addColumn<double>("tesoreria");
    QTest::addColumn<double>("deudorIva");
    QTest::addColumn<double>("capital");
    QTest::addColumn<double>("bancoLargo");
    QTest::addColumn<double>("otrosLargo");
    QTest::addColumn<double>("bancoCorto");
    QTest::addColumn<double>("otrosCorto");

    // The cash is 1000 + 2000 + 4000 + 8000 = 15000.
    QTest::newRow("every value") << QList<Col> {} << 15000.0 << 4200.0 << 30000.0 << 50000.0 << 7000.0
                                 << 5000.0 << 700.0;
    QTest::newRow("cash for goods Null") << QList<Col> { Col::tesoreria_inicial_mmpp } << 14000.0 << 4200.0
                                         << 30000.0 << 50000.0 << 7000.0 << 5000.0 << 700.0;
    // 15000 less the 4000 of the loan payment is 11000. A Null part counts as 0 and must not stop
    // the loading of the lines that follow.
    QTest::newRow("cash for the loan Null: equity and debts still set")
        << QList<Col> { Col::tesoreria_inicial_pago_prestamo } << 11000.0 << 4200.0 << 30000.0 << 50000.0
        << 7000.0 << 5000.0 << 700.0;
    QTest::newRow("set-up costs Null") << QList<Col> { Col::tesoreria_gastos_iniciales } << 7000.0 << 4200.0
                                       << 30000.0 << 50000.0 << 7000.0 << 5000.0 << 700.0;
    // The budget used by the test carries 2100 of VAT, so a fallback to it would show as 2100 here
    // instead of 0.
    QTest::newRow("investment VAT Null: the budget's VAT does not stand in")
        << QList<Col> { Col::iva_inversion } << 15000.0 << 0.0 << 30000.0 << 50000.0 << 7000.0 << 5000.0
        << 700.0;
    QTest::newRow("own funds Null") << QList<Col> { Col::fondos_propios } << 15000.0 << 4200.0 << 0.0
                                    << 50000.0 << 7000.0 << 5000.0 << 700.0;
    QTest::newRow("every debt Null") << QList<Col> { Col::prestamos_largo_plazo, Col::proveedores_largo_plazo,
                                                     Col::prestamos_corto_plazo,
                                                     Col::proveedores_corto_plazo }
                                     << 15000.0 << 4200.0 << 30000.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestAperturaPlan::fromPlanRow()
{
    QFETCH(QList<Col>, nulos);
    QFETCH(double, tesoreria);
    QFETCH(double, deudorIva);
    QFETCH(double, capital);
    QFETCH(double, bancoLargo);
    QFETCH(double, otrosLargo);
    QFETCH(double, bancoCorto);
    QFETCH(double, otrosCorto);
    // The Nulls are written over the full row, so the same columns exist in each case and only
    // their values go missing.
    businessplan::FilaPlan fila = filaApertura();
    for (Col c : nulos)
        fila.fijar(c, common::nullValue());
    C_Balance_Situacion b;
    // Installations of 10000 whose VAT, 2100, must not reach the VAT debtor.
    b.Cargar_Datos(fila, presupuestoCon({ { 8, 12100.0, 2100.0, 100.0 } }));

    const businessplan::C_Activo_Corriente &corriente = b.activo.Activo_Corriente;
    const businessplan::c_Patrimonio_neto_y_Pasivo &pasivo = b.Patrimonio_neto_y_Pasivo;
    // The loader does not square: the cash is the four parts whatever the totals.
    QCOMPARE(corriente.Efectivo_y_otros_activos.Tesoreria, tesoreria);
    QCOMPARE(corriente.Deudores.deudor_por_IVA, deudorIva);
    QCOMPARE(pasivo.Patrimonio_neto.Fondos_Propios.Capital, capital);
    QCOMPARE(pasivo.Pasivo_no_corriente.Deudas_a_largo.Deudas_con_entidades_de_credito, bancoLargo);
    QCOMPARE(pasivo.Pasivo_no_corriente.Deudas_a_largo.Otros_Pasivos_financieros, otrosLargo);
    QCOMPARE(pasivo.Pasivo_corriente.Deudas_a_corto.Deudas_con_entidades_de_credito, bancoCorto);
    QCOMPARE(pasivo.Pasivo_corriente.Deudas_a_corto.Otros_Pasivos_financieros, otrosCorto);
    // Nothing else is written: the totals are those lines and the installations.
    QCOMPARE(b.activo.total(), tesoreria + deudorIva + 10000.0);
    // With every value set this side adds up to 92700, while the assets are 15000 + 4200 + 10000 =
    // 29200. The sheet is left unbalanced by the loading, and the sum would expose an amount
    // entered on an unexpected line.
    QCOMPARE(b.Total_Patrimonio_neto_y_Pasivo(), capital + bancoLargo + otrosLargo + bancoCorto + otrosCorto);
}

void TestAperturaPlan::budgetByElement_data()
{
    QTest::addColumn<Elementos>("elementos");
    QTest::addColumn<double>("aplicaciones");
    QTest::addColumn<double>("terrenos");
    QTest::addColumn<double>("instalaciones");
    QTest::addColumn<double>("otroIntangible");

    // Element e of the budget: e × 121 with VAT, e × 21 of it VAT.
    const auto elemento = [](qint64 e) {
        // The net amount is e × 100, so a figure on the sheet names its elements: element 4 has
        // 484 with VAT, 84 of it VAT, and enters as 400.
        return PresupuestoInversion::Elemento { e, e * 121.0, e * 21.0, 1.0 };
    };
    Elementos todos;
    for (qint64 e = 7; e <= 14; ++e)
        todos << elemento(e);

    QTest::newRow("element 4: software") << Elementos { elemento(4) } << 400.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("element 6: land and buildings") << Elementos { elemento(6) } << 0.0 << 600.0 << 0.0 << 0.0;
    // Elements 7 and 14 are the two ends of the range that goes to installations; testing each
    // alone catches a bound that is off by one.
    QTest::newRow("element 7 alone") << Elementos { elemento(7) } << 0.0 << 0.0 << 700.0 << 0.0;
    QTest::newRow("element 14 alone") << Elementos { elemento(14) } << 0.0 << 0.0 << 1400.0 << 0.0;
    // 7 + 8 + ... + 14 is 84, which gives 8400 net.
    QTest::newRow("elements 7 to 14 summed") << todos << 0.0 << 0.0 << 8400.0 << 0.0;
    QTest::newRow("element 15: other intangible")
        << Elementos { elemento(15) } << 0.0 << 0.0 << 0.0 << 1500.0;
    QTest::newRow("elements 1, 2, 3, 5 and 16 enter nothing")
        << Elementos { elemento(1), elemento(2), elemento(3), elemento(5), elemento(16) } << 0.0 << 0.0 << 0.0
        << 0.0;
    // Elements 9 and 12 share the installations line, 900 + 1200 = 2100, while 3 and 16 add
    // nothing to any line.
    QTest::newRow("every kind at once") << Elementos { elemento(3),  elemento(4),  elemento(6), elemento(9),
                                                       elemento(12), elemento(15), elemento(16) }
                                        << 400.0 << 600.0 << 2100.0 << 1500.0;
    QTest::newRow("no budget: fixed assets 0") << Elementos {} << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestAperturaPlan::budgetByElement()
{
    QFETCH(Elementos, elementos);
    QFETCH(double, aplicaciones);
    QFETCH(double, terrenos);
    QFETCH(double, instalaciones);
    QFETCH(double, otroIntangible);
    C_Balance_Situacion b;
    // A filled plan row is needed here even though only fixed assets are checked: without one the
    // budget is not entered either, as the next test shows.
    b.Cargar_Datos(planmemoria::filaOrdinaria(), presupuestoCon(elementos));

    const businessplan::C_Activo_No_Corriente &fijo = b.activo.Activo_No_Corriente;
    QCOMPARE(fijo.Inmovilizado_intangible.Aplicaciones_informaticas, aplicaciones);
    QCOMPARE(fijo.Inmovilizado_material.Terrenos_y_Construcciones, terrenos);
    QCOMPARE(fijo.Inmovilizado_material.Instalaciones_tecnicas_y_otro_inmovilizado_material, instalaciones);
    QCOMPARE(fijo.Inmovilizado_intangible.Otro_inmovilizado_intangible, otroIntangible);
    // No other fixed-asset line takes anything.
    QCOMPARE(fijo.total(), aplicaciones + terrenos + instalaciones + otroIntangible);
}

// The budget given would be worth 1000 of software and 10000 of installations, so a zero total
// proves that a missing plan row holds back the budget too.
void TestAperturaPlan::noPlanRowLeavesTheSheetEmpty()
{
    C_Balance_Situacion b;
    b.Cargar_Datos(businessplan::FilaPlan(),
                   presupuestoCon({ { 4, 1210.0, 210.0, 10.0 }, { 8, 12100.0, 2100.0, 100.0 } }));
    // QCOMPARE compares doubles with a relative tolerance, so an expected 0.0 is met only by an
    // exact zero.
    QCOMPARE(b.activo.total(), 0.0);
    QCOMPARE(b.activo.Activo_No_Corriente.total(), 0.0);
    QCOMPARE(b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria, 0.0);
    QCOMPARE(b.Total_Patrimonio_neto_y_Pasivo(), 0.0);
}

void TestAperturaPlan::totalActivoSquaresThroughCash_data()
{
    QTest::addColumn<double>("tesoreria");
    QTest::addColumn<double>("existencias");
    QTest::addColumn<double>("capital");
    QTest::addColumn<double>("tesoreriaCuadrada");
    QTest::addColumn<double>("total");

    // Assets are 1000 + 500 = 1500 against 3000, so the cash rises by 1500 to 2500.
    QTest::newRow("liabilities above assets: the cash takes the difference")
        << 1000.0 << 500.0 << 3000.0 << 2500.0 << 3000.0;
    // Assets of 6000 against 2000 take 4000 from the cash, 1000 - 4000 = -3000; the result is not
    // held at zero.
    QTest::newRow("assets above liabilities: the cash goes below zero")
        << 1000.0 << 5000.0 << 2000.0 << -3000.0 << 2000.0;
    QTest::newRow("already square: nothing moves") << 1000.0 << 500.0 << 1500.0 << 1000.0 << 1500.0;
    // The difference is of the rounded totals: the fraction of a cent stays in the cash.
    QTest::newRow("a fraction of a cent stays") << 100.004 << 0.0 << 200.0 << 200.004 << 200.0;
    // 100.004 rounds to 100.00, so the difference is 0 and the cash keeps its 0.004, while the
    // returned total is the rounded one.
    QTest::newRow("less than half a cent moves nothing") << 100.004 << 0.0 << 100.0 << 100.004 << 100.0;
    // Half to even: 0.125 is 0.12, not 0.13, on either side.
    QTest::newRow("liabilities round half to even") << 0.0 << 0.0 << 0.125 << 0.12 << 0.12;
    // The stock of 0.125 rounds to 0.12 and equals the capital. Rounding half up would give 0.13
    // and push the cash to -0.01. The value 0.125 is exact in binary, so it is a true tie.
    QTest::newRow("assets round half to even: square already") << 0.0 << 0.125 << 0.12 << 0.0 << 0.12;
}

void TestAperturaPlan::totalActivoSquaresThroughCash()
{
    QFETCH(double, tesoreria);
    QFETCH(double, existencias);
    QFETCH(double, capital);
    QFETCH(double, tesoreriaCuadrada);
    QFETCH(double, total);
    C_Balance_Situacion b;
    // A reference, not a copy: the later checks on it see what Total_Activo writes into the sheet.
    double &caja = b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria;
    caja = tesoreria;
    b.activo.Activo_Corriente.Existencias = existencias;
    b.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital = capital;

    // This call does the squaring as well as returning the total, so it has to come before the
    // checks on the cash and on the other side.
    QCOMPARE(b.Total_Activo(), total);
    QCOMPARE(caja, tesoreriaCuadrada);
    // Only the cash may absorb the difference; the stock keeps its unrounded value.
    QCOMPARE(b.activo.Activo_Corriente.Existencias, existencias);
    QCOMPARE(b.Total_Patrimonio_neto_y_Pasivo(), total);
    // A squared sheet stays as it is.
    QCOMPARE(b.Total_Activo(), total);
    // The second call finds equal rounded totals, such as 200.004 against 200 both giving 200.00,
    // so the leftover fraction is not moved again.
    QCOMPARE(caja, tesoreriaCuadrada);
}

// The Q_OBJECT class is defined in this source file, so the moc output has to be included after it
// for its meta-object code to be compiled.
VENNICK_TEST_MAIN(TestAperturaPlan)
#include "tst_aperturaplan.moc"
