// The plan's six indirect cash-flow statements from balance sheets and
// accounts made in memory: the start-up from the opening balance sheet, each
// plan year from its account and the sheets that open and close it, the
// check of the closing cash against the balance sheet's, and a collection
// cut short.
#include "businessplan/calc/entorno.h"
#include "businessplan/calc/estadosplan.h"
#include "businessplan/calc/tests/support/digesto.h"
#include "common/findings.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"

#include <QtTest>

#include <cmath>

#include <algorithm>
#include <array>

using namespace businessplan;
using plantest::Linea;
using plantest::Lineas;

namespace {

const QString kDescuadre
    = QStringLiteral("Error en los estados de flujo de tesorería: no cuadra la tesorería "
                     "final del ejercicio con la tesorería del balance.");

// The lines of a balance sheet that the cash flows read, by position 1 to 6.
struct Hoja
{
    double existencias;
    double clientes;
    double deudorIVA;
    double cortoBancos;
    double cortoOtros;
    double proveedores;
    double acreedoresVarios;
    double acreedorIVA;
    double impuestoAPagar;
    double tesoreria;
};

// Every year's figures differ from the year before, so that a statement read
// from the wrong sheet or account shows. Each sheet's cash is the closing
// cash that its statement computes; the profit tax owed at a year's end is
// that year's tax, paid in the next.
constexpr std::array<Hoja, 6> kHojas { {
    { 0, 100, 4200, 4000, 1200, 0, 0, 0, 0, 30200 },
    { 300, 5000, 1000, 4200, 1300, 2500, 100, 400, 2750, 40000 },
    { 500, 6500, 0, 4400, 0, 3000, 100, 500, 4300, 51850 },
    { 450, 7200, 0, 4600, 0, 3700, 100, 600, 5975, 69700 },
    { 480, 7500, 200, 500, 0, 4000, 100, 700, 7525, 91595 },
    { 700, 8000, 0, 0, 0, 4500, 100, 800, 9200, 122450 },
} };

// Accounts 1 to 5; the profit tax is a quarter of the result before tax.
struct Cuenta
{
    double ventas;
    double consumo;
    double amortizacion;
    double gastosFinancieros;
    double impuesto;
};

constexpr std::array<Cuenta, 5> kCuentas { {
    { 50000, -20000, -3000, 1000, -2750 }, // result before tax 11000
    { 60000, -24000, -3000, 800, -4300 }, // 17200
    { 70000, -28000, -2500, 600, -5975 }, // 23900
    { 80000, -32000, -2500, 400, -7525 }, // 30100
    { 90000, -36000, -2000, 200, -9200 }, // 36800
} };

constexpr double kSueldos = -15000;

// The statements of one derivation: the collections in memory and where
// their steps report.
struct Flujos
{
    common::MessageRecorder mensajes;
    common::MemoryFindings hallazgos;
    C_Balances_Situacion balances;
    C_PYGs pygs;
    C_Cashflows_indirectos cfis;

    // `hojas` balance sheets and `cuentas` accounts of the figures above, six
    // empty statements.
    explicit Flujos(int hojas = 6, int cuentas = 5)
    {
        for (int i = 0; i < hojas; ++i) {
            auto b = std::make_shared<C_Balance_Situacion>();
            const Hoja &h = kHojas.at(std::size_t(i));
            C_Activo_Corriente &ac = b->activo.Activo_Corriente;
            ac.Existencias = h.existencias;
            ac.Deudores.Clientes_por_ventas = h.clientes;
            ac.Deudores.deudor_por_IVA = h.deudorIVA;
            ac.Efectivo_y_otros_activos.Tesoreria = h.tesoreria;
            c_Pasivo_corriente &pc = b->Patrimonio_neto_y_Pasivo.Pasivo_corriente;
            pc.Deudas_a_corto.Deudas_con_entidades_de_credito = h.cortoBancos;
            pc.Deudas_a_corto.Otros_Pasivos_financieros = h.cortoOtros;
            pc.Acreedores_comerciales.Proveedores = h.proveedores;
            pc.Acreedores_comerciales.Acreedores_varios = h.acreedoresVarios;
            pc.Acreedores_comerciales.Acreedores_por_IVA = h.acreedorIVA;
            pc.Acreedores_comerciales.Acreedores_por_impuesto_de_sociedades = h.impuestoAPagar;
            // Fixed assets fall by the year's depreciation: later years invest nothing.
            C_Activo_No_Corriente &anc = b->activo.Activo_No_Corriente;
            anc.Inmovilizado_intangible.Aplicaciones_informaticas = 6000 - 1000 * i;
            anc.Inmovilizado_intangible.Otro_inmovilizado_intangible = 500;
            anc.Inmovilizado_material.Instalaciones_tecnicas_y_otro_inmovilizado_material = 14000 - 1500 * i;
            anc.Inmovilizado_material.Terrenos_y_Construcciones = 2000;
            c_Patrimonio_neto_y_Pasivo &pn = b->Patrimonio_neto_y_Pasivo;
            pn.Patrimonio_neto.Fondos_Propios.Capital = 30000;
            pn.Patrimonio_neto.Fondos_Propios.Reservas.Legal_y_estatutarias = 1000;
            pn.Pasivo_no_corriente.Deudas_a_largo.Deudas_con_entidades_de_credito = 16000 - 4000 * i;
            pn.Pasivo_no_corriente.Deudas_a_largo.Otros_Pasivos_financieros = i == 0 ? 4800 : 0;
            balances.Add(b, QStringLiteral("Año %1").arg(i));
        }
        for (int y = 1; y <= cuentas; ++y) {
            auto p = std::make_shared<C_PYG>();
            const Cuenta &c = kCuentas.at(std::size_t(y - 1));
            p->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = c.ventas;
            p->Operaciones_continuadas.Aprovisionamientos.Consumo_de_mercaderias = c.consumo;
            p->Operaciones_continuadas.Gastos_de_Personal.Sueldos_salarios_y_asimilados = kSueldos;
            p->Operaciones_continuadas.Amortizacion_del_inmobilizado = c.amortizacion;
            p->Gastos_financieros.Por_deudas_con_Terceros = c.gastosFinancieros;
            p->Impuestos_sobre_beneficios = c.impuesto;
            pygs.Add(p, QStringLiteral("Año %1").arg(y));
        }
        for (int k = 1; k <= 6; ++k)
            cfis.Add(std::make_shared<C_Cashflow_indirecto>(), QStringLiteral("Año %1").arg(k));
    }

    C_Balance_Situacion &hoja(int posicion) { return *balances.Item(posicion); }

    void cargar(bool mostrarError)
    {
        cfis.CargarDatos(pygs, balances, mostrarError, Entorno { mensajes, hallazgos });
    }
    const C_Cashflow_indirecto &estado(int k) const { return *cfis.Item(QStringLiteral("Año %1").arg(k)); }
    double final(int k) const { return estado(k).Efectivo_o_equivalentes_al_final_del_ejercicio; }
    double comienzo(int k) const { return estado(k).Efectivo_o_equivalentes_al_comienzo_del_Ejercicio; }
    QStringList digesto() const { return plantest::digesto(QStringLiteral("CFIs"), cfis, 1); }
};

// Each expected line against the statement's line of that name.
void compararLineas(const C_Cashflow_indirecto &estado, const Lineas &esperadas, const QString &quien)
{
    const Lineas reales = plantest::lineas(estado);
    for (const Linea &e : esperadas) {
        const auto real = std::find_if(reales.begin(), reales.end(),
                                       [&](const Linea &l) { return l.nombre == e.nombre; });
        QVERIFY2(real != reales.end(), qPrintable(e.nombre));
        QVERIFY2(real->valor == e.valor,
                 qPrintable(
                     QStringLiteral("%1, %2: %3, expected %4")
                         .arg(quien, e.nombre, plantest::importe(real->valor), plantest::importe(e.valor))));
    }
}

} // namespace

class TestFlujosPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUpGoesFromNothingToTheOpeningSheet_data();
    void startUpGoesFromNothingToTheOpeningSheet();
    void planYearFromItsAccountAndTheSheetsAroundIt_data();
    void planYearFromItsAccountAndTheSheetsAroundIt();
    void closingCashCheckedAgainstTheSheet_data();
    void closingCashCheckedAgainstTheSheet();
    void printedLinesAddUpToTheClosingCash_data();
    void printedLinesAddUpToTheClosingCash();
    void missingStatementEndsSilently_data();
    void missingStatementEndsSilently();
};

void TestFlujosPlan::startUpGoesFromNothingToTheOpeningSheet_data()
{
    QTest::addColumn<bool>("variante");
    QTest::addColumn<Lineas>("esperadas");

    // Own funds 31000, debts 16000 + 4800 + 4000 + 1200, fixed assets 6500
    // intangible and 16000 material, debtors 4300.
    QTest::newRow("ordinary opening") << false
                                      << Lineas { { "Deudores", -4300 },
                                                  { "Inversion intangible", -6500 },
                                                  { "Inversion material", -16000 },
                                                  { "Aportaciones_de_los_socios", 31000 },
                                                  { "Emision de deudas", 26000 },
                                                  { "Efectivo al comienzo", 0 },
                                                  { "Efectivo al final", 30200 } };
    // Losses brought forward lower the partners' contribution; other
    // receivables count among the debtors, assets under construction among
    // the material investment.
    QTest::newRow("losses brought forward, other receivables, assets under construction")
        << true
        << Lineas { { "Deudores", -4550 },
                    { "Inversion intangible", -6500 },
                    { "Inversion material", -16700 },
                    { "Aportaciones_de_los_socios", 29000 },
                    { "Emision de deudas", 26000 },
                    { "Efectivo al comienzo", 0 },
                    { "Efectivo al final", 27250 } };
}

void TestFlujosPlan::startUpGoesFromNothingToTheOpeningSheet()
{
    QFETCH(bool, variante);
    QFETCH(Lineas, esperadas);
    Flujos f;
    C_Balance_Situacion &apertura = f.hoja(1);
    if (variante) {
        apertura.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Resultados_de_ejercicios_anteriores
            .Resultados_negativos_de_ejercicios_anteriores
            = -2000;
        apertura.activo.Activo_Corriente.Deudores.Otros_creditos = 250;
        apertura.activo.Activo_No_Corriente.Inmovilizado_material.Inmovilizado_en_curso_y_anticipos = 700;
    }
    f.cargar(false);
    compararLineas(f.estado(1), esperadas, QStringLiteral("statement Año 1"));
    if (QTest::currentTestFailed())
        return;
    // Closing cash: own funds + debts - fixed assets - debtors of the opening sheet.
    const c_Patrimonio_neto_y_Pasivo &pn = apertura.Patrimonio_neto_y_Pasivo;
    const C_activo &a = apertura.activo;
    QCOMPARE(f.final(1),
             pn.Patrimonio_neto.total() + pn.Pasivo_no_corriente.Deudas_a_largo.total()
                 + pn.Pasivo_corriente.Deudas_a_corto.total()
                 - a.Activo_No_Corriente.Inmovilizado_intangible.total()
                 - a.Activo_No_Corriente.Inmovilizado_material.total() - a.Activo_Corriente.Deudores.total());
}

void TestFlujosPlan::planYearFromItsAccountAndTheSheetsAroundIt_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<Lineas>("esperadas");

    // Payables: the change of current liabilities less those of the
    // short-term bank and other financial debts and of the profit tax owed;
    // the tax line: what is paid in the year, the tax owed at the end of the
    // year before (nothing in year 1); repayment: the short-term debts of the
    // sheet that opens the year.
    const auto año
        = [](double rai, double amortizacion, double intereses, double existencias, double deudores,
             double acreedores, double impuesto, double devolucion, double comienzo, double final) {
              return Lineas { { "Resultado_antes_de_impuestos", rai },
                              { "Amortizacion_del_inmovilizado", amortizacion },
                              { "Gastos_financieros", intereses },
                              { "Existencias", existencias },
                              { "Deudores", deudores },
                              { "Acreedores", acreedores },
                              { "Pagos_de_intereses", -intereses },
                              { "Impuesto_sobre_beneficio", impuesto },
                              { "Inversion intangible", 0 },
                              { "Inversion material", 0 },
                              { "Aportaciones_de_los_socios", 0 },
                              { "Emision de deudas", 0 },
                              { "Devolucion de deudas", devolucion },
                              { "Efectivo al comienzo", comienzo },
                              { "Efectivo al final", final } };
          };
    // A rise of 300 in stock shows -300; debtors up 1700 show -1700.
    QTest::newRow("Año 2 from account Año 1, sheets Año 0 and Año 1")
        << 2 << año(11000, 3000, 1000, -300, -1700, 3000, 0, -5200, 30200, 40000);
    QTest::newRow("Año 3: short-term debts repaid in full")
        << 3 << año(17200, 3000, 800, -200, -500, 600, -2750, -5500, 40000, 51850);
    QTest::newRow("Año 4: a fall of stock shows positive")
        << 4 << año(23900, 2500, 600, 50, -700, 800, -4300, -4400, 51850, 69700);
    QTest::newRow("Año 5: the short-term bank debt falls")
        << 5 << año(30100, 2500, 400, -30, -500, 400, -5975, -4600, 69700, 91595);
    QTest::newRow("Año 6 from account Año 5, sheets Año 4 and Año 5")
        << 6 << año(36800, 2000, 200, -220, -300, 600, -7525, -500, 91595, 122450);
}

void TestFlujosPlan::planYearFromItsAccountAndTheSheetsAroundIt()
{
    QFETCH(int, k);
    QFETCH(Lineas, esperadas);
    Flujos f;
    f.cargar(true);
    compararLineas(f.estado(k), esperadas, QStringLiteral("statement Año %1").arg(k));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.estado(k).Efectivo_o_equivalentes_al_comienzo_del_Ejercicio, f.final(k - 1));
    QCOMPARE(f.mensajes.count(), 0);
}

void TestFlujosPlan::closingCashCheckedAgainstTheSheet_data()
{
    QTest::addColumn<double>("diferencia");
    QTest::addColumn<bool>("absorbida");

    // The balance sheet that closes plan year 1 holds this much more cash
    // than the statement computes.
    QTest::newRow("0.75 absorbed") << 0.75 << true;
    QTest::newRow("-0.75 absorbed") << -0.75 << true;
    QTest::newRow("exactly 1 absorbed") << 1.0 << true;
    QTest::newRow("exactly -1 absorbed") << -1.0 << true;
    QTest::newRow("1.01 shown") << 1.01 << false;
    QTest::newRow("1.5 shown") << 1.5 << false;
    QTest::newRow("-1.5 shown") << -1.5 << false;
}

void TestFlujosPlan::closingCashCheckedAgainstTheSheet()
{
    QFETCH(double, diferencia);
    QFETCH(bool, absorbida);
    const double calculada = kHojas.at(1).tesoreria;
    const double delBalance = calculada + diferencia;
    const QString caso = QStringLiteral("sheet's cash %1, computed %2").arg(delBalance).arg(calculada);

    Flujos conAviso;
    conAviso.hoja(2).activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria = delBalance;
    conAviso.cargar(true);
    // The statement of plan year 1 keeps the sheet's cash or its own, and the
    // next one opens from it.
    const double final = absorbida ? delBalance : calculada;
    QVERIFY2(conAviso.final(2) == final,
             qPrintable(caso + QStringLiteral(": closing ") + plantest::importe(conAviso.final(2))));
    QVERIFY2(conAviso.comienzo(3) == final,
             qPrintable(caso + QStringLiteral(": next opening ") + plantest::importe(conAviso.comienzo(3))));
    // A year later the difference is within a unit again.
    QCOMPARE(conAviso.final(3), kHojas.at(2).tesoreria);
    if (absorbida) {
        QVERIFY2(conAviso.mensajes.count() == 0,
                 qPrintable(caso + u": " + conAviso.mensajes.texts().join(u'|')));
    } else {
        QCOMPARE(conAviso.mensajes.texts(), QStringList { kDescuadre });
        QCOMPARE(conAviso.mensajes.last().icon, common::MessageIcon::Exclamation);
    }

    // Without MostrarError nothing is shown and the figures are the same.
    Flujos sinAviso;
    sinAviso.hoja(2).activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria = delBalance;
    sinAviso.cargar(false);
    QCOMPARE(sinAviso.mensajes.count(), 0);
    QCOMPARE(sinAviso.digesto(), conAviso.digesto());
}

void TestFlujosPlan::printedLinesAddUpToTheClosingCash_data()
{
    QTest::addColumn<QString>("linea");
    QTest::addColumn<double>("centimos");
    // A balance sheet's line printed a cent off its unrounded figure, the
    // cash a cent off with it so that the sheet squares, as rounding each
    // printed line leaves them.
    QTest::newRow("fixed assets a cent lower") << QStringLiteral("inmovilizado") << -0.01;
    QTest::newRow("bank debt two cents higher") << QStringLiteral("deuda") << 0.02;
}

// Opening cash plus the net change is the closing cash the balance sheet
// prints, to the cent, in every year: the rounding of the printed lines goes
// into a printed line, not between E and the closing cash.
void TestFlujosPlan::printedLinesAddUpToTheClosingCash()
{
    QFETCH(QString, linea);
    QFETCH(double, centimos);
    Flujos f;
    C_Balance_Situacion &hoja = f.hoja(4);
    if (linea == u"inmovilizado") {
        hoja.activo.Activo_No_Corriente.Inmovilizado_material
            .Instalaciones_tecnicas_y_otro_inmovilizado_material
            += centimos;
        hoja.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria -= centimos;
    } else {
        hoja.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo.Deudas_con_entidades_de_credito
            += centimos;
        hoja.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria += centimos;
    }
    f.cargar(true);
    QCOMPARE(f.mensajes.count(), 0);
    for (int k = 2; k <= 6; ++k) {
        const C_Cashflow_indirecto &e = f.estado(k);
        const double suma = f.comienzo(k) + e.E_Aumento_disminucion_neta_del_efectivo_o_equivalentes();
        QVERIFY2(
            std::abs(suma - f.final(k)) < 1e-6,
            qPrintable(QStringLiteral("Año %1: %2 + %3 is not the closing %4")
                           .arg(k)
                           .arg(plantest::importe(f.comienzo(k)),
                                plantest::importe(e.E_Aumento_disminucion_neta_del_efectivo_o_equivalentes()),
                                plantest::importe(f.final(k)))));
        QCOMPARE(f.final(k), f.hoja(k).activo.Activo_Corriente.Efectivo_y_otros_activos.total());
    }
}

void TestFlujosPlan::missingStatementEndsSilently_data()
{
    QTest::addColumn<int>("hojas");
    QTest::addColumn<int>("cuentas");
    QTest::addColumn<int>("hechos");

    QTest::newRow("no closing sheet of plan year 5") << 5 << 5 << 5;
    QTest::newRow("only the opening sheet") << 1 << 5 << 1;
    QTest::newRow("no account of plan year 3") << 6 << 2 << 3;
}

void TestFlujosPlan::missingStatementEndsSilently()
{
    QFETCH(int, hojas);
    QFETCH(int, cuentas);
    QFETCH(int, hechos);
    Flujos f(hojas, cuentas);
    f.cargar(true);
    QCOMPARE(f.mensajes.count(), 0);
    // The statements before the missing one are whole, those after it untouched.
    const QStringList vacio = plantest::digesto(QStringLiteral("empty"), C_Cashflow_indirecto());
    for (int k = 1; k <= 6; ++k) {
        const QString quien = QStringLiteral("statement Año %1").arg(k);
        if (k <= hechos) {
            const double esperado = kHojas.at(std::size_t(k - 1)).tesoreria;
            QVERIFY2(f.final(k) == esperado,
                     qPrintable(QStringLiteral("%1: %2, expected %3")
                                    .arg(quien, plantest::importe(f.final(k)), plantest::importe(esperado))));
        } else {
            QVERIFY2(plantest::digesto(QStringLiteral("empty"), f.estado(k)) == vacio, qPrintable(quien));
        }
    }
}

VENNICK_TEST_MAIN(TestFlujosPlan)
#include "tst_flujosplan.moc"
