// One experiment of the strategic-plan projection: the profit-and-loss lines
// and their draws, the break-even analysis, the balance sheets, the cash
// flows, the depreciation caps and the returns, on statements made in memory.
#include "strategic/engine/cdatos_p.h"
#include "strategic/engine/runguard.h"
#include "strategic/engine/tests/support/proyeccionfixture.h"

#include "common/tests/support/testenvironment.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "statements/filacontable.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <functional>

using statements::C_Balance_Situacion;
using statements::C_Cashflow_indirecto;
using statements::C_PYG;
using strategictest::ProyeccionFixture;

namespace {

// The paths below do double duty: linea() finds the member of the account by them, and the fixture
// and the DPS collections use the same strings as keys of the projection definitions. Their
// spelling, such as inmobilizado with a b, has to match those keys letter by letter; correcting it
// here alone would make the lookups miss.
const QString kCifra = QStringLiteral("Importe_neto_de_la_cifra_de_negocios");
const QString kTrabajos = QStringLiteral("Trabajos_realizados");
const QString kPersonal = QStringLiteral("Gastos_de_Personal");
const QString kCompras = QStringLiteral("Aprovisionamientos.i600_compras_mercaderias");
const QString kOtrosServicios
    = QStringLiteral("Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.i629_otros_servicios");
const QString kAmort680
    = QStringLiteral("Amortizacion_del_inmobilizado.i680_Amortizacion_del_inmobilizado_intangible");
const QString kAmort681
    = QStringLiteral("Amortizacion_del_inmobilizado.i681_amortizacion_del_inmobilizado_materias");
const QString kAmort682
    = QStringLiteral("Amortizacion_del_inmobilizado.i682_amortizacion_inversiones_inmobiliarias");
const QString kOtrosIngresosFin = QStringLiteral("Ingresos_Financieros.b_Otros_ingresos_financieros");
const QString kIntereses = QStringLiteral("Gastos_financieros.i662_Intereses_deudas");

// The account lines the tests set, by path.
double &linea(C_PYG &p, const QString &ruta)
{
    // Built once, on the first call, when the path constants above are already initialised. The
    // lambdas return a reference into the account they are given, so one entry serves both to
    // write the entered years and to read the projected ones.
    static const QHash<QString, std::function<double &(C_PYG &)>> lineas {
        { kCifra,
          [](C_PYG &q) -> double & {
              return q.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios;
          } },
        { kTrabajos,
          [](C_PYG &q) -> double & {
              return q.Operaciones_continuadas.Trabajos_realizados;
          } },
        { kPersonal,
          [](C_PYG &q) -> double & {
              return q.Operaciones_continuadas.Gastos_de_Personal;
          } },
        { kCompras,
          [](C_PYG &q) -> double & {
              return q.Operaciones_continuadas.Aprovisionamientos.i600_compras_mercaderias;
          } },
        { kOtrosServicios,
          [](C_PYG &q) -> double & {
              return q.Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales
                  .i629_otros_servicios;
          } },
        { kAmort680,
          [](C_PYG &q) -> double & {
              return q.Operaciones_continuadas.Amortizacion_del_inmobilizado
                  .i680_Amortizacion_del_inmobilizado_intangible;
          } },
        { kAmort681,
          [](C_PYG &q) -> double & {
              return q.Operaciones_continuadas.Amortizacion_del_inmobilizado
                  .i681_amortizacion_del_inmobilizado_materias;
          } },
        { kAmort682,
          [](C_PYG &q) -> double & {
              return q.Operaciones_continuadas.Amortizacion_del_inmobilizado
                  .i682_amortizacion_inversiones_inmobiliarias;
          } },
        { kOtrosIngresosFin,
          [](C_PYG &q) -> double & {
              return q.Ingresos_Financieros.b_Otros_ingresos_financieros;
          } },
        { kIntereses,
          [](C_PYG &q) -> double & {
              return q.Gastos_financieros.i662_Intereses_deudas;
          } },
    };
    // value() gives an empty std::function for a path without an entry, and calling that throws
    // std::bad_function_call, so a new line under test needs its entry in the table first. The
    // reference returned points into p, not into the temporary function.
    return lineas.value(ruta)(p);
}

// Entered years N-1 and N of a line.
void entrada(ProyeccionFixture &f, const QString &ruta, double nMenos1, double n)
{
    // Positions count from 1: 1 is N-1, 2 is N, and 3 to 5 are N+1 to N+3. This writes amounts
    // alone; a line other than the turnover must also be named to soloProyectar() before it is
    // projected.
    linea(f.pyg(1), ruta) = nMenos1;
    linea(f.pyg(2), ruta) = n;
}

// A line entered with the same amount in both years: with no changes it
// projects that amount into every projected year.
void constante(ProyeccionFixture &f, const QString &ruta, double valor)
{
    // The projection starts from a weighted mean of the two entered years. With both alike the
    // weight drops out: 0.5 * 1000 + 0.5 * 1000 is 1000, and so is 0.1 * 1000 + 0.9 * 1000.
    entrada(f, ruta, valor, valor);
}

// The tolerance is relative to the expected amount b but never below the absolute 1e-9: for 100000
// it allows 0.0001, for 0 it allows 1e-9. That is far under a cent for the amounts tested, so
// 185.625 does not pass for 185.63. A NaN on either side fails, as its comparison is false.
bool cerca(double a, double b, double tolerancia = 1e-9)
{
    return std::abs(a - b) <= tolerancia * std::max(1.0, std::abs(b));
}

// A macro and not a function, so that a failure reports the line of the test and returns from the
// test itself. It can therefore stand only in functions returning void. The arguments are written
// more than once in the expansion and must have no side effects.
#define COMPARAR(actual, esperado)                                                                           \
    QVERIFY2(cerca((actual), (esperado)),                                                                    \
             qPrintable(QStringLiteral(#actual ": %1, expected %2")                                          \
                            .arg((actual), 0, 'g', 17)                                                       \
                            .arg((esperado), 0, 'g', 17)))

// The messages shown with one text.
qsizetype veces(const common::MessageRecorder &r, const QString &texto)
{
    // Whole texts are compared, so a message with a description appended to it is not counted
    // under its opening words.
    return r.texts().count(texto);
}

// The starting states that montar() builds and the rows of statementLines_data() pick. Names that
// differ only in an amount or a sign share one case of the switch, so that a pair of rows tests
// the same rule from both sides of a limit or with both signs.
enum class Escenario {
    Clientes30,
    Proveedores60,
    ProveedoresPositivos,
    Contado,
    IvaAPagar,
    IvaACobrar,
    ImpuestoCargo25,
    ImpuestoCargo150,
    ImpuestoIngreso40,
    ImpuestoCero,
    Beneficio500,
    Perdida300,
    ResultadoCero,
    DividendoCubierto,
    DividendoNoCubierto150,
    DividendoNoCubierto200,
    Reclasificacion,
    PeriodificacionesPositivas,
    PeriodificacionesNegativas,
    Amortizacion80,
    Existencias10,
    Acreedores10,
    DeudaBancaria,
    IngresosFinancierosPositivos,
    IngresosFinancierosNegativos,
    Intereses30,
    AmortizacionNegativa,
    AmortizacionPositiva,
};

// Sets up one scenario: entered year N (squared), the lines and the policies.
void montar(ProyeccionFixture &f, Escenario e)
{
    auto &pol = f.politicas();
    // One day stands for cash: the Contado rows expect no customers and no suppliers at this
    // setting. Starting from it keeps trade balances out of the scenarios that test something
    // else; those that need a term overwrite it below.
    pol.Dias_cobro_clientes = 1;
    pol.Dias_pago_Proveedores = 1;
    C_Balance_Situacion &b2 = f.balance(2);
    auto &fp2 = b2.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
    // Capital gives the sheet of N a liability side, so squaring it leaves ample cash in the
    // scenarios that add assets.
    fp2.Capital.Capitar_escriturado = 10000;
    QStringList rutas;
    // Enters the amount and notes the path for soloProyectar() at the end. The turnover is entered
    // with constante() instead, because it is projected without being listed. Inside this function
    // the name hides the free function linea().
    const auto linea = [&](const QString &ruta, double valor) {
        constante(f, ruta, valor);
        rutas << ruta;
    };
    // The cases only write to the entered year N, the account lines, the policies and the
    // liability policies of N+1. Nothing is computed until the caller runs the experiment.
    switch (e) {
    case Escenario::Clientes30:
        pol.Dias_cobro_clientes = 30;
        pol.IVa_Repercutido = common::Currency(0.21);
        constante(f, kCifra, 36000);
        break;
    case Escenario::Proveedores60:
    case Escenario::ProveedoresPositivos:
        pol.Dias_pago_Proveedores = 60;
        pol.Iva_Soportado = common::Currency(0.10);
        // The same purchases are stored once as a negative and once as a positive amount; both
        // rows expect the same suppliers, so the sign of a stored cost must not reach the balance
        // sheet.
        linea(kCompras, e == Escenario::Proveedores60 ? -12000 : 12000);
        break;
    case Escenario::Contado:
        pol.IVa_Repercutido = common::Currency(0.21);
        pol.Iva_Soportado = common::Currency(0.10);
        constante(f, kCifra, 36000);
        linea(kCompras, -12000);
        break;
    case Escenario::IvaAPagar:
        pol.IVa_Repercutido = pol.Iva_Soportado = common::Currency(0.21);
        constante(f, kCifra, 100000);
        linea(kCompras, -50000);
        // A second cost line besides the purchases, so that the input VAT has to come from other
        // services too. With the purchases alone the quarter's payable would be 2625 and not 2100.
        linea(kOtrosServicios, -10000);
        break;
    case Escenario::IvaACobrar:
        pol.IVa_Repercutido = pol.Iva_Soportado = common::Currency(0.21);
        constante(f, kCifra, 10000);
        linea(kCompras, -40000);
        break;
    case Escenario::ImpuestoCargo25:
    case Escenario::ImpuestoCargo150:
    case Escenario::ImpuestoIngreso40:
    case Escenario::ImpuestoCero: {
        pol.tasa_impositiva = common::Currency(0.25);
        // An opening deferred asset of 100 lies between the two charges tested, 25 and 150, so one
        // charge uses part of it and the other uses it up.
        b2.activo.Activo_No_Corriente.Activos_por_impuesto_diferido = 100;
        // With no costs entered the turnover is the result before tax. At 25 % the four amounts
        // give a charge of 25, a charge of 150, an income of 40 and no tax.
        const double rai = e == Escenario::ImpuestoCargo25 ? 100
            : e == Escenario::ImpuestoCargo150             ? 600
            : e == Escenario::ImpuestoIngreso40            ? -160
                                                           : 0;
        constante(f, kCifra, rai);
        break;
    }
    case Escenario::Beneficio500:
    case Escenario::Perdida300:
    case Escenario::ResultadoCero:
        fp2.Reservas.Legal_y_estatutarias = 1000;
        // The prior years already carry a loss of 50, which shows whether a loss of N is added to
        // that line or replaces it.
        fp2.Resultados_de_ejercicios_anteriores.Resultados_negativos_de_ejercicios_anteriores = -50;
        fp2.resultado_del_ejercicio = e == Escenario::Beneficio500 ? 500
            : e == Escenario::Perdida300                           ? -300
                                                                   : 0;
        break;
    case Escenario::DividendoCubierto:
    case Escenario::DividendoNoCubierto150:
    case Escenario::DividendoNoCubierto200:
        fp2.Dividendo_a_cuenta.Dividendo_a_cuenta = -200;
        // The amounts stand around the dividend of 200: 1000 covers it, 150 does not, and 200
        // tests the limit itself, where equal amounts do not count as cover.
        fp2.Resultados_de_ejercicios_anteriores.Remanente = e == Escenario::DividendoCubierto ? 1000
            : e == Escenario::DividendoNoCubierto150                                          ? 150
                                                                                              : 200;
        break;
    case Escenario::Reclasificacion:
        b2.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo.Deudas_con_entidades_de_credito = 1000;
        b2.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto.Deudas_con_entidades_de_credito = 300;
        // The part falling due in N+1 comes from the liability policy of that year, not from the
        // sheet of N. The 300 of short-term debt in N is there to show that it is replaced by the
        // 100 and not added to it.
        f.pasivo(3).II_Deudas_a_Corto_plazo.Deudas_con_entidades_de_credito = 100;
        break;
    case Escenario::PeriodificacionesPositivas:
    case Escenario::PeriodificacionesNegativas: {
        // Both lines start at 500 and get the same movement, first 50 and then -50, because they
        // treat its sign differently: the accruals lose the amount whatever its sign, the deferred
        // tax takes the sign into account.
        const double x = e == Escenario::PeriodificacionesPositivas ? 50 : -50;
        auto &pnc = b2.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente;
        pnc.Periodificaciones_largo_plazo = 500;
        pnc.Pasivos_impuestos_diferido = 500;
        f.pasivo(3).V_Periodificaciones_corto_plazo = x;
        f.pasivo(3).IV_Pasivos_impuestos_diferidos = x;
        break;
    }
    case Escenario::Amortizacion80:
        b2.activo.Activo_No_Corriente.Inmovilizado_intangible.Otro_inmovilizado_intangible = 300;
        // Three years of 80 make 240, below the value of 300, so the cap on depreciation does not
        // come into this scenario.
        linea(kAmort680, -80);
        break;
    case Escenario::Existencias10:
        pol.Stock_Seguridad = common::Currency(0.1);
        // Opening stock of 40 against a safety stock of 10 % on a turnover of 500, which is 50:
        // the stock has to rise by 10 in N+1 and not again afterwards.
        b2.activo.Activo_Corriente.Existencias = 40;
        constante(f, kCifra, 500);
        break;
    case Escenario::Acreedores10:
        pol.Dias_pago_Proveedores = 30;
        // Opening suppliers of 90 against the 100 that 30 days of purchases of 1200 leave owing,
        // 1200 * 30 / 360, so the creditors rise by 10.
        b2.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales.Proveedores = 90;
        linea(kCompras, -1200);
        break;
    case Escenario::DeudaBancaria:
        b2.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto.Deudas_con_entidades_de_credito = 100;
        // The debt of N is 100 short and 400 long. No part falling due is set for N+1, so the
        // short-term debt is repaid and the long-term debt stays.
        b2.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo.Deudas_con_entidades_de_credito = 400;
        break;
    case Escenario::IngresosFinancierosPositivos:
        linea(kOtrosIngresosFin, 100);
        break;
    case Escenario::IngresosFinancierosNegativos:
        linea(kOtrosIngresosFin, -100);
        break;
    case Escenario::Intereses30:
        linea(kIntereses, -30);
        break;
    case Escenario::AmortizacionNegativa:
    case Escenario::AmortizacionPositiva:
        b2.activo.Activo_No_Corriente.Inmovilizado_material.Otro_inmovilizado_material = 1000;
        // As with the suppliers, the charge is stored with either sign and the cash-flow statement
        // is expected to add back 50 in both cases.
        linea(kAmort681, e == Escenario::AmortizacionNegativa ? -50 : 50);
        break;
    }
    // Squaring comes after the switch because the cases add lines to both sides of the sheet; cash
    // takes up the difference. Squared earlier, year N would not balance and the opening cash of
    // N+1 would be wrong.
    f.cuadrar(2);
    // An empty list is valid and leaves the turnover as the one projected line.
    f.soloProyectar(rutas);
}

using Lectura = std::function<double(ProyeccionFixture &, int)>;

// The members the table tests read, by name, at position k.
Lectura lectura(const QString &nombre)
{
    // The names are plain strings so that the rows of statementLines_data() can carry them in a
    // column. Most are the bare member name; the two bank debts carry their group in front, since
    // the member has the same name in the long-term and the short-term group.
    static const QHash<QString, Lectura> lecturas {
        { "Clientes_por_ventas",
          [](ProyeccionFixture &f, int k) {
              return f.balance(k).activo.Activo_Corriente.Deudores.Clientes_por_ventas;
          } },
        { "Otros_Deudores",
          [](ProyeccionFixture &f, int k) {
              // The receivable side of VAT is read here and the payable side under
              // Acreedores_por_IVA; the rows check that one of them is 0 while the other holds the
              // balance.
              return f.balance(k).activo.Activo_Corriente.Deudores.Otros_Deudores;
          } },
        { "Proveedores",
          [](ProyeccionFixture &f, int k) {
              return f.balance(k)
                  .Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales.Proveedores;
          } },
        { "Acreedores_por_IVA",
          [](ProyeccionFixture &f, int k) {
              return f.balance(k)
                  .Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales.Acreedores_por_IVA;
          } },
        { "Acreedores_por_impuesto_de_sociedades",
          [](ProyeccionFixture &f, int k) {
              return f.balance(k)
                  .Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales
                  .Acreedores_por_impuesto_de_sociedades;
          } },
        { "Activos_por_impuesto_diferido",
          [](ProyeccionFixture &f, int k) {
              return f.balance(k).activo.Activo_No_Corriente.Activos_por_impuesto_diferido;
          } },
        { "Legal_y_estatutarias",
          [](ProyeccionFixture &f, int k) {
              return f.balance(k)
                  .Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Reservas.Legal_y_estatutarias;
          } },
        { "Resultados_negativos_de_ejercicios_anteriores",
          [](ProyeccionFixture &f, int k) {
              return f.balance(k)
                  .Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Resultados_de_ejercicios_anteriores
                  .Resultados_negativos_de_ejercicios_anteriores;
          } },
        { "Dividendo_a_cuenta",
          [](ProyeccionFixture &f, int k) {
              return f.balance(k)
                  .Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Dividendo_a_cuenta
                  .Dividendo_a_cuenta;
          } },
        { "Deudas_a_largo.Deudas_con_entidades_de_credito",
          [](ProyeccionFixture &f, int k) {
              return f.balance(k)
                  .Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo
                  .Deudas_con_entidades_de_credito;
          } },
        { "Deudas_a_corto.Deudas_con_entidades_de_credito",
          [](ProyeccionFixture &f, int k) {
              return f.balance(k)
                  .Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto.Deudas_con_entidades_de_credito;
          } },
        { "Periodificaciones_largo_plazo",
          [](ProyeccionFixture &f, int k) {
              return f.balance(k).Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Periodificaciones_largo_plazo;
          } },
        { "Pasivos_impuestos_diferido",
          [](ProyeccionFixture &f, int k) {
              return f.balance(k).Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Pasivos_impuestos_diferido;
          } },
        { "Otro_inmovilizado_intangible",
          [](ProyeccionFixture &f, int k) {
              return f.balance(k)
                  .activo.Activo_No_Corriente.Inmovilizado_intangible.Otro_inmovilizado_intangible;
          } },
        // Cash-flow members.
        { "a_Amortizacion_del_inmovilizado",
          [](ProyeccionFixture &f, int k) {
              return f.cfi(k)
                  .A_Flujo_de_efectivo_explotacion.i2_Ajuste_del_Resultado.a_Amortizacion_del_inmovilizado;
          } },
        { "g_ingresos_financieros",
          [](ProyeccionFixture &f, int k) {
              return f.cfi(k).A_Flujo_de_efectivo_explotacion.i2_Ajuste_del_Resultado.g_ingresos_financieros;
          } },
        { "h_Gastos_financieros",
          [](ProyeccionFixture &f, int k) {
              return f.cfi(k).A_Flujo_de_efectivo_explotacion.i2_Ajuste_del_Resultado.h_Gastos_financieros;
          } },
        { "a_Pagos_de_intereses",
          [](ProyeccionFixture &f, int k) {
              return f.cfi(k)
                  .A_Flujo_de_efectivo_explotacion
                  .i4_Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.a_Pagos_de_intereses;
          } },
        { "c_Cobros_intereses",
          [](ProyeccionFixture &f, int k) {
              return f.cfi(k)
                  .A_Flujo_de_efectivo_explotacion
                  .i4_Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.c_Cobros_intereses;
          } },
        { "d_Cobros_pagos_impuestos_beneficios",
          [](ProyeccionFixture &f, int k) {
              return f.cfi(k)
                  .A_Flujo_de_efectivo_explotacion
                  .i4_Otros_flujos_de_efectivo_de_las_actividades_de_explotacion
                  .d_Cobros_pagos_impuestos_beneficios;
          } },
        { "a_Existencias",
          [](ProyeccionFixture &f, int k) {
              return f.cfi(k)
                  .A_Flujo_de_efectivo_explotacion.i3_Cambios_en_el_capital_corriente.a_Existencias;
          } },
        { "d_Acreedores_y_otras_cuentas_a_pagas",
          [](ProyeccionFixture &f, int k) {
              return f.cfi(k)
                  .A_Flujo_de_efectivo_explotacion.i3_Cambios_en_el_capital_corriente
                  .d_Acreedores_y_otras_cuentas_a_pagas;
          } },
        { "i2_Deudas_con_entidades_de_credito",
          [](ProyeccionFixture &f, int k) {
              return f.cfi(k)
                  .C_Flujo_de_efectivo_financiacion.i10_Cobros_y_pagos_por_instrumentos_de_pasivo_financiero
                  .Devolucion_y_amortizacion.i2_Deudas_con_entidades_de_credito;
          } },
        { "a2_Dividendos_a_cuenta",
          [](ProyeccionFixture &f, int k) {
              // Read together with b_Amortizacion_Instrumentos_Patrimonio below: a covered interim
              // dividend is expected on both lines of the financing flows.
              return f.cfi(k)
                  .C_Flujo_de_efectivo_financiacion
                  .i11_Pagos_dividendos_remuneraciones_instrumentos_patrimonio.a2_Dividendos_a_cuenta;
          } },
        { "b_Amortizacion_Instrumentos_Patrimonio",
          [](ProyeccionFixture &f, int k) {
              return f.cfi(k)
                  .C_Flujo_de_efectivo_financiacion.i09_Cobros_y_pagos_por_instrumentos_de_patrimonio
                  .b_Amortizacion_Instrumentos_Patrimonio;
          } },
    };
    // An unknown name gives an empty function. The caller has to test it before the call, as
    // statementLines() does, so that a misspelt name shows up as a failed check with the name in
    // it.
    return lecturas.value(nombre);
}

// The tests in this file expect this text zero times. If the engine's wording changes it has to
// change here as well, or those checks would pass without looking at the real message.
const QString kCuadre = QStringLiteral("El cuadre del activo y del pasivo no es correcto, revise los datos");
// The two blanks before "de" belong to the text; veces() compares it whole, so they must stay.
const QString kFlujo = QStringLiteral("Error en el cálculo del Estado de flujo  de tesorería");

// An amount in cents as the statements print it (the rounding of Format).
qint64 impreso(double importe)
{
    // Working in whole cents keeps the sums of RejillaAnexo exact, where sums of doubles would
    // bring back the fractions that printing dropped.
    const common::RoundedDecimal d = common::roundDecimal(importe, 2);
    // The digits come as text, integer part and then two decimals, and are read as one number:
    // "185" and "63" give 18563. The sign is kept apart from the digits and put back below, so
    // -0.004 gives plain 0.
    const qint64 centimos = QByteArray(d.integerDigits + d.fractionDigits).toLongLong();
    return d.negative ? -centimos : centimos;
}

// The columns of a projected year as the run stores them, by lower-case name.
class FilaEnMemoria final : public statements::DestinoFila
{
public:
    // One row can take the account's columns and then the sheet's, as the cent test does, because
    // both are keyed by column name.
    QHash<QString, double> valores;
    void poner(statements::ListaFila lista, int posicion, double valor) override
    {
        // The engine hands over a list and a position in it; columnasLista() turns that into the
        // column name. Lower case is needed to match the field codes that RejillaAnexo stores. A
        // second value for the same column replaces the first.
        valores.insert(statements::columnasLista(lista).at(posicion).toLower(), valor);
    }
};

// The statements grid of the built report database, as the annex adds it
// up: a line prints its stored amount, a formula line the sum of its terms
// as printed.
class RejillaAnexo
{
public:
    bool cargar(QString *why)
    {
        // The path starts from an environment variable, so the test needs the report database
        // built beforehand. If the file cannot be opened or read, cargar() returns false and puts
        // the path and the SQL error in why.
        const QString ruta = qEnvironmentVariable("VENNICK_BUILD_DIR")
            + QStringLiteral("/installation/datoslocales/halvex/v2008.xel");
        bool ok = false;
        {
            // The inner block ends the life of db and q before removeDatabase() is called. Qt
            // requires this: a connection removed while a QSqlDatabase or QSqlQuery still uses it
            // leaves them unusable and prints a warning.
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rejilla_anexo"));
            db.setDatabaseName(ruta);
            // Read-only, so the test cannot alter the built file and a missing one is an error; in
            // its default mode SQLite would create an empty database instead.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QSqlQuery q(db);
            ok = db.open() && q.exec(QStringLiteral("SELECT id, campo, formula FROM karn_griddatos"));
            while (ok && q.next()) {
                const QString id = q.value(0).toString();
                // Three maps come out of one pass: from the id to the field code, from the id to
                // the formula, and back from the code to the id. Rows without a code get no way
                // back, but remain reachable as terms of a formula through their id.
                m_campo.insert(id, q.value(1).toString().toLower());
                m_formula.insert(id, q.value(2).toString());
                if (!q.value(1).toString().isEmpty())
                    m_id.insert(q.value(1).toString().toLower(), id);
            }
            if (!ok)
                *why = ruta + QStringLiteral(": ") + q.lastError().text();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rejilla_anexo"));
        // A grid without a single field code counts as not loaded; otherwise the lookups by code
        // would give 0 for both totals, and 0 equals 0.
        return ok && !m_id.isEmpty();
    }

    // The printed amount of the line with that field code.
    qint64 linea(const QString &campo, const QHash<QString, double> &valores) const
    {
        // The result is worked out from the lines below it: for a line with a formula the stored
        // total plays no part, which is what lets the test compare the two.
        return fila(m_id.value(campo.toLower()), valores);
    }

    // Every formula line with a stored total whose printed total is not the
    // sum of its printed terms, as "code: stored / sum".
    QStringList descuadres(const QHash<QString, double> &valores) const
    {
        QStringList d;
        // Rows come in the order of the hash, which is not fixed, so the list is meant for a
        // failure message and for the check that it is empty, not for comparing entry by entry.
        for (auto it = m_formula.cbegin(); it != m_formula.cend(); ++it) {
            const QString campo = m_campo.value(it.key());
            // Plain lines have no sum to check, and a formula line that the run does not store,
            // such as a bare subtotal of the layout, has nothing to compare it with.
            if (it.value().isEmpty() || !valores.contains(campo))
                continue;
            const qint64 suma = fila(it.key(), valores);
            if (impreso(valores.value(campo)) != suma)
                d << QStringLiteral("%1: %2 / %3").arg(campo).arg(impreso(valores.value(campo))).arg(suma);
        }
        return d;
    }

private:
    // Goes down the formula tree and rounds at the leaves only. Three lines of 100.005, 200.005
    // and 300.005 print 100.01, 200.01 and 300.01 and so add up to 60003 cents, while their exact
    // sum of 600.015 would print 600.02.
    qint64 fila(const QString &id, const QHash<QString, double> &valores) const
    {
        // A formula is a list of row ids joined by plus signs; there is no subtraction, so costs
        // must already be stored as negative amounts. A term may have a formula of its own, and
        // the recursion ends because a row finally has none. Formulas must not refer back to
        // themselves.
        const QString formula = m_formula.value(id);
        // A line that was not stored counts as 0, the default of value().
        if (formula.isEmpty())
            return impreso(valores.value(m_campo.value(id)));
        qint64 suma = 0;
        for (const QString &termino : formula.split(u'+'))
            suma += fila(termino.trimmed(), valores);
        return suma;
    }

    // Keyed by row id, with the code in lower case.
    QHash<QString, QString> m_campo;
    QHash<QString, QString> m_formula;
    // The way back, from the lower-case code to the row id. If two rows had the same code, the one
    // read last would stand.
    QHash<QString, QString> m_id;
};

// One row of sheetSquaresToTheCentOfItsPrintedLines_data(). The rows fill it by position with
// braces, so moving a member changes the meaning of all of them. The amounts are doubles with half
// cents; the expected cash is in whole cents, so it compares exactly.
struct CasoCentimos
{
    // Carried lines of year N: long-term group and financial investments
    // and non-current trade debtors; capital, share premium and other
    // contributions; valuation adjustments.
    std::array<double, 3> activos;
    std::array<double, 3> fondos;
    double ajustes;
    // Account lines entered alike in N-1 and N: own work capitalised,
    // other financial income, staff costs.
    std::array<double, 3> cuenta;
    // The cash of N+1 in cents.
    qint64 tesoreria;
};

} // namespace

// Needed for addColumn() and QFETCH to carry the type, and placed at global scope because the
// macro specialises a Qt template and cannot stand inside the unnamed namespace.
Q_DECLARE_METATYPE(CasoCentimos)

Q_DECLARE_METATYPE(Escenario)

class TestProyeccion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots in the order of their declaration and calls the function with
    // the suffix _data first, once, to build the rows. The pairing goes by name, so renaming a
    // test means renaming its data function as well. The projection tests make a fixture of their
    // own per row, so their order does not matter.
    void workedLineOfTheFirstProjectedYear_data();
    void workedLineOfTheFirstProjectedYear();
    void lineNotProjectedTakesNoDraw_data();
    void lineNotProjectedTakesNoDraw();
    void mostProbableCase();
    void lineFollowsTheTurnoverDrawOfItsOwnYear();
    void singleWeightsAreWidenedBeforeTheArithmetic();
    void collapsedRangesGiveTheMostProbableStatements();
    void errorsOfTheStepsAreReportedAndTheRunGoesOn_data();
    void errorsOfTheStepsAreReportedAndTheRunGoesOn();

    // The two break-even tests use the same step of the run: one with income in all years, the
    // other with income that falls to zero halfway.
    void breakEvenOfTheFirstProjectedYear();
    void zeroIncomeEndsTheBreakEvenWithItsYear();

    void statementLines_data();
    void statementLines();
    void cashFlowOpeningCashAndCheck_data();
    void cashFlowOpeningCashAndCheck();

    // The cap works on the account after it has been projected, so these tests check the account
    // lines and the sheets together.
    void depreciationCaps_data();
    void depreciationCaps();
    void capKeepsTheTaxAndSquaresTheSheetsAgain();

    // This test looks at the rounding function alone; the next one looks at what the rounding does
    // to a whole sheet.
    void centsAreThePrintedRounding();
    void sheetSquaresToTheCentOfItsPrintedLines_data();
    void sheetSquaresToTheCentOfItsPrintedLines();

    void rentabilidadFinanciera_data();
    void rentabilidadFinanciera();
    void rentabilidadMedia_data();
    void rentabilidadMedia();
};

// --- profit-and-loss lines ----------------------------------------------------------

void TestProyeccion::workedLineOfTheFirstProjectedYear_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<double>("signo");
    QTest::addColumn<bool>("guardaMedia");

    // The sign is applied to the entered years and to the expected amounts, so an expense must
    // come out as the mirror image of an income, rounding included.
    QTest::newRow("operating income line") << kTrabajos << 1.0 << true;
    QTest::newRow("operating expense line") << kPersonal << -1.0 << true;
    QTest::newRow("financial expense line keeps no base") << kIntereses << -1.0 << false;
}

void TestProyeccion::workedLineOfTheFirstProjectedYear()
{
    QFETCH(QString, ruta);
    QFETCH(double, signo);
    QFETCH(bool, guardaMedia);

    ProyeccionFixture f;
    QVERIFY(f.preparar());
    // Entered years of 100 and 200 give a base of 150. Half of it is fixed and takes the line's
    // own price and quantity changes: 75 * 1.1 * 1.2 = 99. The other half is variable and takes
    // the price change and the turnover's quantity change: 75 * 1.1 * 1.05 = 86.625.
    entrada(f, ruta, signo * 100, signo * 200);
    constante(f, kCifra, 1000);
    f.soloProyectar({ ruta });
    // Held by reference: the changes are set through it before the run, and the base and the two
    // parts are read through it afterwards.
    auto &d = f.definicion(3, ruta);
    d.MasProbable_precio1 = 0.1;
    d.MasProbable_cantidad1 = 0.2;
    // A value the projection would not produce. It is still 7 after the run for the financial
    // expense, which shows that this line does not store its base.
    d.Media = 7;
    // Different from the line's own quantity change of 0.2, so that mixing up the two would change
    // the result.
    f.definicion(3, kCifra).MasProbable_cantidad1 = 0.05;
    f.experimento(true);

    // The line is money: 99 + 86.625 carried to the cent, half away from zero.
    COMPARAR(linea(f.pyg(3), ruta), signo * 185.63);
    // The base and the parts are compared unrounded; only the line itself is carried to the cent.
    COMPARAR(d.Media, guardaMedia ? signo * 150 : 7.0);
    COMPARAR(d.ParteFija, signo * 99);
    COMPARAR(d.ParteVariable, signo * 86.625);
    // Without changes in N+2 and N+3 the line repeats N+1.
    COMPARAR(linea(f.pyg(5), ruta), signo * 185.63);
    // No step of the run may have reported anything, not even a warning.
    QCOMPARE(f.mensajes().count(), 0);
}

void TestProyeccion::lineNotProjectedTakesNoDraw_data()
{
    QTest::addColumn<bool>("proyectar");
    QTest::addColumn<double>("esperado");
    QTest::addColumn<int>("tomados");

    // Turnover takes a price and a quantity change per year; a projected
    // line its own two, and the turnover's quantity change again from its cache.
    QTest::newRow("not projected: 0, only the turnover draws") << false << 0.0 << 6;
    // The mean of 100 and 200 with no change in force is 150, and it stays so in the following
    // years. Six draws for the turnover and six for the line make 12.
    QTest::newRow("projected: two draws of its own per year") << true << 150.0 << 12;
}

void TestProyeccion::lineNotProjectedTakesNoDraw()
{
    QFETCH(bool, proyectar);
    QFETCH(double, esperado);
    QFETCH(int, tomados);

    ProyeccionFixture f;
    QVERIFY(f.preparar());
    entrada(f, kTrabajos, 100, 200);
    f.soloProyectar(proyectar ? QStringList { kTrabajos } : QStringList {});
    for (int k = 3; k <= 5; ++k) {
        auto &d = f.definicion(k, kTrabajos);
        // Markers, set to see whether the run writes to the definition of a line that is not
        // projected. They are checked only in that case, as a projected line overwrites them.
        d.Media = 1;
        d.ParteFija = 2;
        d.ParteVariable = 3;
    }
    // The value drawn does not matter here; what counts is how many draws are taken. Taking one
    // too many or too few would shift the draws of the lines projected after it.
    f.fuente().constante(0.5);
    f.experimento(false);

    QCOMPARE(f.fuente().tomados(), qsizetype(tomados));
    for (int k = 3; k <= 5; ++k) {
        COMPARAR(f.pyg(k).Operaciones_continuadas.Trabajos_realizados, esperado);
        const auto &d = f.definicion(k, kTrabajos);
        if (!proyectar) {
            QCOMPARE(d.Media, 1.0);
            QCOMPARE(d.ParteFija, 2.0);
            QCOMPARE(d.ParteVariable, 3.0);
        }
    }
}

void TestProyeccion::mostProbableCase()
{
    ProyeccionFixture f;
    QVERIFY(f.preparar());
    // The turnover starts from a mean of 90000 and grows by 10 % in quantity and 5 % in price:
    // 90000 * 1.1 * 1.05 = 103950.
    entrada(f, kCifra, 80000, 100000);
    // The mean is -45000, split in halves. Fixed part: -22500 * 1.02 * 1.03 = -23638.5. Variable
    // part: -22500 * 1.02 * 1.1 = -25245, with the turnover's quantity change. Together they give
    // -48883.5.
    entrada(f, kPersonal, -40000, -50000);
    f.soloProyectar({ kPersonal });
    // The closing stock of N+1 is a tenth of its turnover, 10395, and the change against the 8000
    // of N is the 2395 expected below.
    f.balance(2).activo.Activo_Corriente.Existencias = 8000;
    f.politicas().Stock_Seguridad = common::Currency(0.1);
    auto &cifra = f.definicion(3, kCifra);
    cifra.MasProbable_cantidad1 = 0.1;
    cifra.MasProbable_precio1 = 0.05;
    auto &personal = f.definicion(3, kPersonal);
    personal.MasProbable_precio1 = 0.02;
    personal.MasProbable_cantidad1 = 0.03;
    // The program of draws is empty, because the most probable case must not ask the source for a
    // single number; tomados() confirms it after the run.
    f.fuente().programar({});
    f.experimento(true);

    const auto &oc = f.pyg(3).Operaciones_continuadas;
    COMPARAR(oc.Importe_neto_de_la_cifra_de_negocios, 103950.0);
    COMPARAR(oc.Gastos_de_Personal, -48883.5);
    COMPARAR(personal.Media, -45000.0);
    COMPARAR(personal.ParteFija, -23638.5);
    COMPARAR(personal.ParteVariable, -25245.0);
    COMPARAR(oc.Variacion_de_existencias_de_productos, 2395.0);
    // N+2 keeps the stock of N+1's close: no change without turnover change.
    COMPARAR(f.pyg(4).Operaciones_continuadas.Variacion_de_existencias_de_productos, 0.0);
    QCOMPARE(f.fuente().tomados(), qsizetype(0));
    // Two most probable projections agree.
    const double resultado = f.pyg(5).resultado_del_ejercicio();
    // The second run starts on data the first has already filled in. Equal results mean that the
    // projected years are worked out afresh and not added to what was there.
    f.experimento(true, 1);
    QCOMPARE(f.pyg(5).resultado_del_ejercicio(), resultado);
}

void TestProyeccion::lineFollowsTheTurnoverDrawOfItsOwnYear()
{
    ProyeccionFixture f;
    QVERIFY(f.preparar());
    constante(f, kCifra, 1000);
    constante(f, kPersonal, -500);
    f.soloProyectar({ kPersonal });
    for (int k = 3; k <= 5; ++k) {
        auto &e = f.definicion(k, kCifra).Evolucion_partida;
        // Only the turnover gets ranges for its quantity, so the growth of the staff costs can
        // come from nowhere but the turnover.
        e.Año1_Cantidad_minimo = e.Año2_Cantidad_minimo = e.Año3_Cantidad_minimo = -0.2f;
        e.Año1_Cantidad_maximo = e.Año2_Cantidad_maximo = e.Año3_Cantidad_maximo = 0.3f;
        auto &d = f.definicion(k, kPersonal);
        // With the whole line variable and an elasticity of 1, staff costs have to move in the
        // same proportion as the turnover.
        d.Porcentaje_Variabilidad_respecto_INCN = 1.0f;
        d.Porcentaje_elasticidad = 1.0f;
    }
    // Uneven values, so that using the draw of another year gives a visibly different growth. They
    // are more than the 12 that the turnover and one line take, as counted in
    // lineNotProjectedTakesNoDraw().
    f.fuente().programar({ 0.11, 0.83, 0.27, 0.64, 0.05, 0.91, 0.38, 0.72, 0.19, 0.56, 0.45, 0.99, 0.02, 0.33,
                           0.67, 0.88, 0.14, 0.29 });
    f.experimento(false);

    // Holds the turnover of the year before; the first comparison is against the entered 1000.
    // Media plays the same part for the line, being the base its year starts from.
    double base = 1000;
    for (int k = 3; k <= 5; ++k) {
        const double cifra = f.pyg(k).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios;
        const auto &d = f.definicion(k, kPersonal);
        // Both amounts carried to the cent: the line within a cent of its base
        // grown as the turnover grew.
        const double linea = f.pyg(k).Operaciones_continuadas.Gastos_de_Personal;
        QVERIFY2(std::abs(linea - d.Media * (cifra / base)) <= 0.01,
                 qPrintable(QStringLiteral("year %1: line %2, base grown with the turnover %3")
                                .arg(k)
                                .arg(linea, 0, 'g', 17)
                                .arg(d.Media * (cifra / base), 0, 'g', 17)));
        // Without this a turnover that had not moved would satisfy the check above without testing
        // anything. The new amount then becomes the base of the next year.
        QVERIFY(cifra != base);
        base = cifra;
    }
}

void TestProyeccion::singleWeightsAreWidenedBeforeTheArithmetic()
{
    ProyeccionFixture f;
    QVERIFY(f.preparar());
    constante(f, kCifra, 1000);
    // With 0 in N only the weight of N-1 is left in the base, so it is (1 - p) * 1000 and any loss
    // of precision in 1 - p shows directly.
    entrada(f, kTrabajos, 1000, 0);
    f.soloProyectar({ kTrabajos });
    auto &d = f.definicion(3, kTrabajos);
    d.Porcentaje_ponderacion = 0.1f;
    d.Porcentaje_Variabilidad_respecto_INCN = 0.1f;
    f.experimento(true);

    // 1 - 0.1 in Single is not 1 - 0.1 widened to double.
    const double p = double(0.1f);
    // Confirms that the two orders of work really differ here: in Single 1 - 0.1 is about
    // 0.899999976, while the widened weight gives about 0.8999999985. If they were equal, the
    // comparisons below would prove nothing.
    QVERIFY(double(1.0f - 0.1f) != 1.0 - p);
    const double B = (1.0 - p) * 1000;
    // QCOMPARE allows doubles a relative difference of about 1e-12, and the two ways of working
    // differ by about 2e-8, so the wrong one is caught.
    QCOMPARE(d.Media, B);
    QCOMPARE(d.ParteFija, (1.0 - p) * B);
    QCOMPARE(d.ParteVariable, B * p);
}

void TestProyeccion::collapsedRangesGiveTheMostProbableStatements()
{
    ProyeccionFixture f;
    QVERIFY(f.preparar());
    // The mean of 100000 with a price change of 0.25 and a quantity change of -0.5 gives 62500 in
    // N+1, so the changes clearly move the figures away from the base.
    entrada(f, kCifra, 80000, 120000);
    entrada(f, kPersonal, -30000, -34000);
    entrada(f, kCompras, -20000, -22000);
    entrada(f, kAmort681, -1000, -1200);
    entrada(f, kIntereses, -300, -500);
    entrada(f, kOtrosIngresosFin, 40, 60);
    f.soloProyectar({ kPersonal, kCompras, kAmort681, kIntereses, kOtrosIngresosFin });
    auto &pol = f.politicas();
    // Tax, safety stock, terms and VAT are all in force, so that the comparison covers the sheets
    // and the cash flows with non-zero lines and not only the account.
    pol.tasa_impositiva = common::Currency(0.25);
    pol.Stock_Seguridad = common::Currency(0.05);
    pol.Dias_cobro_clientes = 60;
    pol.Dias_pago_Proveedores = 30;
    pol.IVa_Repercutido = pol.Iva_Soportado = common::Currency(0.21);
    f.balance(2).activo.Activo_No_Corriente.Inmovilizado_material.Otro_inmovilizado_material = 50000;
    f.balance(2).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado = 60000;
    f.cuadrar(2);
    // Every range collapses onto its most probable value, exact in binary.
    const float precio[3] = { 0.25f, -0.5f, 0.25f };
    // Halves and quarters are held exactly in Single and in double, so widening a range or a most
    // probable value adds no rounding that could set the two runs apart.
    const float cantidad[3] = { -0.5f, 0.25f, -0.5f };
    for (int k = 3; k <= 5; ++k) {
        C_PYG &p = f.pyg(k);
        // The definitions lie in three collections, for the operating lines, the financial income
        // and the financial expenses. All three are walked by reference so that the changes stay
        // in the account.
        for (statements::c_Definicion_Proyecciones *DPS :
             { &p.Operaciones_continuadas.DPS, &p.Ingresos_Financieros.DPS, &p.Gastos_financieros.DPS }) {
            // All three years are filled in at every position, which spares the test from knowing
            // which of them a given position reads.
            for (statements::c_Definicion_Proyeccion &d : *DPS) {
                auto &e = d.Evolucion_partida;
                e.Año1_Precio_minimo = e.Año1_Precio_maximo = precio[0];
                e.Año2_Precio_minimo = e.Año2_Precio_maximo = precio[1];
                e.Año3_Precio_minimo = e.Año3_Precio_maximo = precio[2];
                e.Año1_Cantidad_minimo = e.Año1_Cantidad_maximo = cantidad[0];
                e.Año2_Cantidad_minimo = e.Año2_Cantidad_maximo = cantidad[1];
                e.Año3_Cantidad_minimo = e.Año3_Cantidad_maximo = cantidad[2];
                d.MasProbable_precio1 = precio[0];
                d.MasProbable_precio2 = precio[1];
                d.MasProbable_precio3 = precio[2];
                d.MasProbable_cantidad1 = cantidad[0];
                d.MasProbable_cantidad2 = cantidad[1];
                d.MasProbable_cantidad3 = cantidad[2];
            }
        }
    }
    // Collects ten figures for each projected year, thirty in all. In a failure message figure i
    // belongs to year i / 10, counted from 0, and i % 10 is its place in the order below. The
    // values are copied, so the second run cannot change the first list.
    const auto cifras = [&] {
        QList<double> x;
        for (int k = 3; k <= 5; ++k) {
            C_PYG &p = f.pyg(k);
            x << p.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios
              << p.Resultado_de_Explotacion() << p.Resultado_financiero() << p.Impuestos_sobre_beneficios
              << p.resultado_del_ejercicio();
            C_Balance_Situacion &b = f.balance(k);
            x << b.Total_Patrimonio_neto_y_Pasivo()
              << b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria
              << b.activo.Activo_Corriente.Deudores.Clientes_por_ventas
              << b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales.Proveedores;
            x << f.cfi(k).Efectivo_o_equivalentes_al_final_del_ejercicio();
        }
        return x;
    };
    f.experimento(true);
    const QList<double> masProbable = cifras();
    // Any draw falls on the same point of a range without width, so 0.7 is as good as another
    // value.
    f.fuente().constante(0.7);
    f.experimento(false, 1);
    // Makes sure that the second run really went through the draws; otherwise two most probable
    // runs would be compared.
    QCOMPARE(f.fuente().tomados() > 0, true);
    const QList<double> experimento = cifras();
    // Compared with == and not with QCOMPARE, which would let doubles differ slightly. Both ways
    // have to arrive at the same bits.
    for (int i = 0; i < masProbable.size(); ++i)
        QVERIFY2(masProbable.at(i) == experimento.at(i),
                 qPrintable(QStringLiteral("figure %1: %2 against %3")
                                .arg(i)
                                .arg(experimento.at(i), 0, 'g', 17)
                                .arg(masProbable.at(i), 0, 'g', 17)));
    // The turnover of N+1 must have moved from its base, or equality would say nothing about the
    // changes.
    QVERIFY(masProbable.at(0) != 100000);
}

void TestProyeccion::errorsOfTheStepsAreReportedAndTheRunGoesOn_data()
{
    QTest::addColumn<int>("caso");
    QTest::addColumn<QString>("mensaje");

    // The descriptions are taken from VbError and not typed in, so the rows follow its wording;
    // only the text in front of them is fixed here.
    const QString fuera = common::VbError::subscriptOutOfRange().description();
    const QString noValido = common::VbError::invalidProcedureCall().description();
    QTest::newRow("fewer than five accounts")
        << 0 << QStringLiteral("Error Calcular_Proyecciones_PYG: ") + fuera;
    QTest::newRow("operating line without its definition")
        << 1 << QStringLiteral("Error en Epigrafe_Proyeccion: EpigrafeTrabajos_realizados : ") + noValido;
    QTest::newRow("financial expense without its definition")
        << 2
        << QStringLiteral("Error en Epigrafe_Proyeccion_Gastos_financieros: EpigrafeGastos_financieros."
                          "i662_Intereses_deudas : ")
            + noValido;
    QTest::newRow("turnover without its definition")
        << 3 << QStringLiteral("Error en Importe_neto_de_la_cifra_de_negocios_P: ") + noValido;
    // The numbers in the first column are the cases of the switch in the test below, and both have
    // to be changed together.
    QTest::newRow("overflow of a line")
        << 4 << QStringLiteral("Error en Epigrafe_Proyeccion: EpigrafeTrabajos_realizados : Desbordamiento");
    QTest::newRow("fewer than five liability policies")
        << 5 << QStringLiteral("Error en Calcular_Proyecciones_Balance: ") + fuera;
    QTest::newRow("fewer than five cash-flow statements")
        << 6 << QStringLiteral("Error en Calcular_CFI: ") + fuera;
    QTest::newRow("fewer than five break-even items")
        << 7 << QStringLiteral("Error en Analisis_Punto_Muerto: ") + fuera;
}

void TestProyeccion::errorsOfTheStepsAreReportedAndTheRunGoesOn()
{
    QFETCH(int, caso);
    QFETCH(QString, mensaje);

    ProyeccionFixture f;
    QVERIFY(f.preparar());
    constante(f, kCifra, 1000);
    constante(f, kTrabajos, 10);
    constante(f, kIntereses, -20);
    // The setup has to be complete before the switch, since the cases take away parts that it
    // needs.
    f.soloProyectar({ kTrabajos, kIntereses });
    switch (caso) {
    case 0:
        // Collections count from 1, so this drops the item of N+3 and leaves four. In cases 1 to 3
        // the definition is removed by its path, and only for N+1.
        f.datos().Estados_Financieros.pygs.Remove(5);
        break;
    case 1:
        f.pyg(3).Operaciones_continuadas.DPS.Remove(kTrabajos);
        break;
    case 2:
        f.pyg(3).Gastos_financieros.DPS.Remove(kIntereses);
        break;
    case 3:
        f.pyg(3).Operaciones_continuadas.DPS.Remove(kCifra);
        break;
    case 4:
        // The base of 1e308 still fits in a double, but the price change of 1 doubles it to 2e308,
        // beyond the limit of about 1.8e308.
        constante(f, kTrabajos, 1e308);
        f.definicion(3, kTrabajos).MasProbable_precio1 = 1;
        break;
    case 5:
        f.politicas().Politicas_Pasivo.Remove(5);
        break;
    case 6:
        f.datos().Estados_Financieros.CFIs.Remove(5);
        break;
    case 7:
        f.datos().Analisis_PM.Remove(5);
        break;
    }
    f.experimento(true);

    // texts() and records() run in parallel, so the index found in one gives the icon in the
    // other. The message need not be the only one, as one failure can make a later step report
    // too.
    const qsizetype i = f.mensajes().texts().indexOf(mensaje);
    QVERIFY2(i >= 0, qPrintable(f.mensajes().texts().join(u'\n')));
    QCOMPARE(f.mensajes().records().at(i).icon, common::MessageIcon::Critical);
    // The errors have to go to the recorder given to the run and not to the global one.
    QCOMPARE(f.mensajesGlobales().count(), 0);
    if (caso == 1 || caso == 4) {
        // The failing line is 0, the rest of the account is projected.
        QCOMPARE(f.pyg(3).Operaciones_continuadas.Trabajos_realizados, 0.0);
        COMPARAR(f.pyg(3).Gastos_financieros.i662_Intereses_deudas, -20.0);
        COMPARAR(f.pyg(4).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios, 1000.0);
    }
    // Without its definition the turnover of N+1 is 0.
    if (caso == 3)
        QCOMPARE(f.pyg(3).Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios, 0.0);
    if (caso == 5) {
        // The account of N+3 stops at its grants; the sheets of N+1 and N+2 are complete.
        QVERIFY(f.mensajes().texts().contains(QStringLiteral("Error Calcular_Proyecciones_PYG: ")
                                              + common::VbError::subscriptOutOfRange().description()));
        // The interest comes after the grants in the account of N+3, so it is not reached and
        // stays at 0, while N+2 is projected in full.
        QCOMPARE(f.pyg(5).Gastos_financieros.i662_Intereses_deudas, 0.0);
        COMPARAR(f.pyg(4).Gastos_financieros.i662_Intereses_deudas, -20.0);
        COMPARAR(f.balance(4).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.resultado_del_ejercicio,
                 f.pyg(4).resultado_del_ejercicio());
        // The sheet of N+3 did not get as far as its result, which stays at 0 as well.
        QCOMPARE(f.balance(5).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.resultado_del_ejercicio,
                 0.0);
    }
    if (caso == 6 || caso == 7) {
        // The earlier years are complete.
        COMPARAR(f.cfi(4).A_Flujo_de_efectivo_explotacion.i1_Resultado_del_ejercicio_antes_de_impuestos,
                 f.pyg(4).Resultado_antes_de_impuestos());
        // The turnover of 1000 and the own work of 10 together make the operating income.
        COMPARAR(f.datos().Analisis_PM.Item(4)->Ingresos_Explotacion, 1010.0);
    }
}

// --- break-even -----------------------------------------------------------------------

void TestProyeccion::breakEvenOfTheFirstProjectedYear()
{
    ProyeccionFixture f;
    QVERIFY(f.preparar());
    constante(f, kCifra, 100000);
    constante(f, kPersonal, -30000);
    constante(f, kCompras, -40000);
    f.soloProyectar({ kPersonal, kCompras });
    for (int k = 3; k <= 5; ++k) {
        // Personnel wholly fixed, purchases wholly variable.
        f.definicion(k, kPersonal).Porcentaje_Variabilidad_respecto_INCN = 0.0f;
        f.definicion(k, kCompras).Porcentaje_Variabilidad_respecto_INCN = 1.0f;
    }
    f.experimento(true);

    // The income of 100000 less variable costs of 40000 leaves 60000, a margin of 0.6. The fixed
    // costs of 30000 divided by 0.6 give the break-even at 50000, half of the income. Costs keep
    // their negative sign in the result.
    const strategic::C_AnalisisPM &a = *f.datos().Analisis_PM.Item(3);
    // The starting point of the other figures: 100000 - 30000 - 40000. If it fails, the fault lies
    // in the account and not in the break-even.
    COMPARAR(f.pyg(3).Resultado_de_Explotacion(), 30000.0);
    COMPARAR(a.Ingresos_Explotacion, 100000.0);
    COMPARAR(a.Costes_fijos, -30000.0);
    COMPARAR(a.Costes_Variables, -40000.0);
    COMPARAR(a.Total_Costes, -70000.0);
    COMPARAR(a.Margen_Contribucion, 0.6);
    COMPARAR(a.Punto_Muerto, 50000.0);
    COMPARAR(a.Indice_absorcion_cargas_fijas, 0.5);
    COMPARAR(a.Indice_Eficiencia_Comercial, 0.5);
    COMPARAR(a.Indice_Seguridad_costes_variables, 0.75);
    COMPARAR(a.Indice_Seguridad_Cargas_estructura, 1.0);
    // The entered years' items stay as made.
    QCOMPARE(f.datos().Analisis_PM.Item(2)->Ingresos_Explotacion, 0.0);
}

void TestProyeccion::zeroIncomeEndsTheBreakEvenWithItsYear()
{
    ProyeccionFixture f;
    QVERIFY(f.preparar());
    constante(f, kCifra, 100000);
    constante(f, kPersonal, -30000);
    f.soloProyectar({ kPersonal });
    // Turnover falls to 0 in N+2.
    f.definicion(4, kCifra).MasProbable_cantidad2 = -1;
    // Markers again: they show which figures of N+2 and N+3 the run writes before and after it
    // meets the zero income.
    f.datos().Analisis_PM.Item(4)->Punto_Muerto = 123;
    f.datos().Analisis_PM.Item(5)->Punto_Muerto = 456;
    f.datos().Analisis_PM.Item(5)->Ingresos_Explotacion = 789;
    const QString aviso
        = QStringLiteral("Los ingresos de explotación para el año N+2 son cero por lo tanto no se "
                         "puede realizar el cálculo del Punto Muerto, revise los datos");
    f.experimento(true);

    // Once in each of the three passes of the balance-sheet projection.
    QCOMPARE(veces(f.mensajes(), aviso), qsizetype(3));
    QCOMPARE(f.mensajes().last().icon, common::MessageIcon::Exclamation);
    COMPARAR(f.datos().Analisis_PM.Item(3)->Ingresos_Explotacion, 100000.0);
    QCOMPARE(f.datos().Analisis_PM.Item(4)->Ingresos_Explotacion, 0.0);
    // The income of N+2 is written but its break-even is not, and N+3 is not begun: both of its
    // markers are still there.
    QCOMPARE(f.datos().Analisis_PM.Item(4)->Punto_Muerto, 123.0);
    QCOMPARE(f.datos().Analisis_PM.Item(5)->Punto_Muerto, 456.0);
    QCOMPARE(f.datos().Analisis_PM.Item(5)->Ingresos_Explotacion, 789.0);

    // Under a run's guard the warning of many experiments shows once, afterwards.
    f.mensajes().clear();
    {
        // The block sets the length of the run: while the guard lives the warnings are held back,
        // and its destructor lets them out. The check for no messages must stand inside the block
        // and the one for a single message after it.
        strategic::RunGuard guardia(f.datos());
        QVERIFY(guardia.acquired());
        // Five experiments with three passes each would otherwise show the warning 15 times.
        for (int i = 1; i <= 5; ++i)
            f.experimento(true, i);
        QCOMPARE(f.mensajes().count(), 0);
    }
    QCOMPARE(f.mensajes().texts(), QStringList { aviso });
}

// --- balance sheet and cash flow ------------------------------------------------------

void TestProyeccion::statementLines_data()
{
    QTest::addColumn<Escenario>("escenario");
    QTest::addColumn<QString>("miembro");
    QTest::addColumn<int>("k");
    // The third column is the position of the year read, 3 for N+1 up to 5 for N+3. Further down,
    // the sheet lines come first and the cash-flow lines after them.
    QTest::addColumn<double>("esperado");

    using E = Escenario;
    QTest::newRow("customers at 30 days with output VAT")
        << E::Clientes30 << "Clientes_por_ventas" << 3 << 3630.0;
    // The line is constant, so the balance of N+3 has to equal that of N+1: 36000 * 1.21 * 30 /
    // 360 = 3630, with a year of 360 days.
    QTest::newRow("customers at 30 days in N+3") << E::Clientes30 << "Clientes_por_ventas" << 5 << 3630.0;
    // The same rule on the purchases: 12000 * 1.10 * 60 / 360 = 2200, stored as a positive
    // liability.
    QTest::newRow("suppliers at 60 days with input VAT") << E::Proveedores60 << "Proveedores" << 3 << 2200.0;
    QTest::newRow("suppliers stored positive give the same")
        << E::ProveedoresPositivos << "Proveedores" << 3 << 2200.0;
    QTest::newRow("customers in cash") << E::Contado << "Clientes_por_ventas" << 4 << 0.0;
    QTest::newRow("suppliers in cash") << E::Contado << "Proveedores" << 4 << 0.0;
    // Output less input VAT for a quarter of the year: (100000 - 50000 - 10000) * 0.21 = 8400, and
    // a fourth of it is 2100.
    QTest::newRow("VAT payable") << E::IvaAPagar << "Acreedores_por_IVA" << 3 << 2100.0;
    QTest::newRow("VAT payable: no receivable") << E::IvaAPagar << "Otros_Deudores" << 3 << 0.0;
    // The input VAT is larger here: (10000 - 40000) * 0.21 = -6300, a fourth of which is -1575. It
    // goes to the receivables with its sign turned.
    QTest::newRow("VAT receivable") << E::IvaACobrar << "Otros_Deudores" << 3 << 1575.0;
    QTest::newRow("VAT receivable: no payable") << E::IvaACobrar << "Acreedores_por_IVA" << 3 << 0.0;
    // The charge lowers the asset from 100 to 75, and the next row expects the same 25 to be
    // payable in full: using the asset does not reduce the debt.
    QTest::newRow("tax charge 25 uses the deferred asset")
        << E::ImpuestoCargo25 << "Activos_por_impuesto_diferido" << 3 << 75.0;
    QTest::newRow("tax charge 25 is payable in full")
        << E::ImpuestoCargo25 << "Acreedores_por_impuesto_de_sociedades" << 3 << 25.0;
    // The asset stops at 0 and does not become -50 when the charge is larger than it.
    QTest::newRow("tax charge 150 leaves no asset")
        << E::ImpuestoCargo150 << "Activos_por_impuesto_diferido" << 3 << 0.0;
    QTest::newRow("tax charge 150 is payable in full")
        << E::ImpuestoCargo150 << "Acreedores_por_impuesto_de_sociedades" << 3 << 150.0;
    // A tax income works the other way: 160 * 0.25 = 40 is added to the asset, and nothing is
    // owed.
    QTest::newRow("tax income 40 adds to the asset")
        << E::ImpuestoIngreso40 << "Activos_por_impuesto_diferido" << 3 << 140.0;
    QTest::newRow("tax income 40: nothing payable")
        << E::ImpuestoIngreso40 << "Acreedores_por_impuesto_de_sociedades" << 3 << 0.0;
    QTest::newRow("no tax leaves the asset")
        << E::ImpuestoCero << "Activos_por_impuesto_diferido" << 3 << 100.0;
    // A profit is added to the legal reserves, 1000 + 500, and a loss to the prior years, -50 -
    // 300. Each row has a partner that checks that the other line has not moved.
    QTest::newRow("profit of N goes to the reserves")
        << E::Beneficio500 << "Legal_y_estatutarias" << 3 << 1500.0;
    QTest::newRow("profit of N leaves the prior years")
        << E::Beneficio500 << "Resultados_negativos_de_ejercicios_anteriores" << 3 << -50.0;
    QTest::newRow("loss of N leaves the reserves") << E::Perdida300 << "Legal_y_estatutarias" << 3 << 1000.0;
    QTest::newRow("loss of N goes to the prior years")
        << E::Perdida300 << "Resultados_negativos_de_ejercicios_anteriores" << 3 << -350.0;
    QTest::newRow("zero result changes neither")
        << E::ResultadoCero << "Resultados_negativos_de_ejercicios_anteriores" << 3 << -50.0;
    // In N+1 the covered dividend is cleared from its own line and moves to the negative results,
    // while an uncovered one stays where it is in all projected years.
    QTest::newRow("covered interim dividend charged to prior years")
        << E::DividendoCubierto << "Resultados_negativos_de_ejercicios_anteriores" << 3 << -200.0;
    QTest::newRow("covered interim dividend is 0 in N+1")
        << E::DividendoCubierto << "Dividendo_a_cuenta" << 3 << 0.0;
    QTest::newRow("covered interim dividend is 0 in N+3")
        << E::DividendoCubierto << "Dividendo_a_cuenta" << 5 << 0.0;
    QTest::newRow("uncovered interim dividend (150) stays in N+1")
        << E::DividendoNoCubierto150 << "Dividendo_a_cuenta" << 3 << -200.0;
    QTest::newRow("uncovered interim dividend (150) stays in N+3")
        << E::DividendoNoCubierto150 << "Dividendo_a_cuenta" << 5 << -200.0;
    QTest::newRow("uncovered interim dividend leaves the prior years")
        << E::DividendoNoCubierto150 << "Resultados_negativos_de_ejercicios_anteriores" << 3 << 0.0;
    QTest::newRow("prior years equal to the dividend do not cover it")
        << E::DividendoNoCubierto200 << "Dividendo_a_cuenta" << 4 << -200.0;
    // The 100 falling due leaves the long-term debt, 1000 - 100, and makes up the whole short-term
    // debt in the row after it.
    QTest::newRow("long-term bank debt loses the part falling due")
        << E::Reclasificacion << "Deudas_a_largo.Deudas_con_entidades_de_credito" << 3 << 900.0;
    QTest::newRow("short-term bank debt is the part falling due")
        << E::Reclasificacion << "Deudas_a_corto.Deudas_con_entidades_de_credito" << 3 << 100.0;
    QTest::newRow("non-current accruals lose 50")
        << E::PeriodificacionesPositivas << "Periodificaciones_largo_plazo" << 3 << 450.0;
    // The accruals lose 50 again with the movement at -50, where the deferred tax below goes up to
    // 550.
    QTest::newRow("non-current accruals lose 50 of -50")
        << E::PeriodificacionesNegativas << "Periodificaciones_largo_plazo" << 3 << 450.0;
    QTest::newRow("deferred tax liabilities lose 50")
        << E::PeriodificacionesPositivas << "Pasivos_impuestos_diferido" << 3 << 450.0;
    QTest::newRow("deferred tax liabilities gain 50")
        << E::PeriodificacionesNegativas << "Pasivos_impuestos_diferido" << 3 << 550.0;
    QTest::newRow("depreciation lowers the net value")
        << E::Amortizacion80 << "Otro_inmovilizado_intangible" << 3 << 220.0;
    // Cash-flow statement.
    QTest::newRow("depreciation stored -50")
        << E::AmortizacionNegativa << "a_Amortizacion_del_inmovilizado" << 3 << 50.0;
    // The depreciation is added back as a positive amount whatever the sign it is stored with.
    QTest::newRow("depreciation stored 50")
        << E::AmortizacionPositiva << "a_Amortizacion_del_inmovilizado" << 3 << 50.0;
    QTest::newRow("financial income 100 leaves the result")
        << E::IngresosFinancierosPositivos << "g_ingresos_financieros" << 3 << -100.0;
    QTest::newRow("financial income 100 is received")
        << E::IngresosFinancierosPositivos << "c_Cobros_intereses" << 3 << 100.0;
    // Both signs of the stored income give the same pair: it is taken out of the result as -100
    // and comes back as 100 received.
    QTest::newRow("financial income -100 leaves the result")
        << E::IngresosFinancierosNegativos << "g_ingresos_financieros" << 3 << -100.0;
    QTest::newRow("financial income -100 is received")
        << E::IngresosFinancierosNegativos << "c_Cobros_intereses" << 3 << 100.0;
    // Interest goes the opposite way to the income: added back to the result as 30 and paid as
    // -30, so the two lines cancel out.
    QTest::newRow("interest -30 leaves the result") << E::Intereses30 << "h_Gastos_financieros" << 3 << 30.0;
    QTest::newRow("interest -30 is paid") << E::Intereses30 << "a_Pagos_de_intereses" << 3 << -30.0;
    QTest::newRow("tax charge -25 is paid")
        << E::ImpuestoCargo25 << "d_Cobros_pagos_impuestos_beneficios" << 3 << -25.0;
    // More stock ties up cash, so a rise is negative; the rise in creditors in the next row keeps
    // cash in the company and is positive.
    QTest::newRow("inventories up 10") << E::Existencias10 << "a_Existencias" << 3 << -10.0;
    QTest::newRow("trade creditors up 10")
        << E::Acreedores10 << "d_Acreedores_y_otras_cuentas_a_pagas" << 3 << 10.0;
    // The 100 of short-term debt is repaid in N+1. The statement compares the sum of long and
    // short debt, so moving debt from one to the other is no flow.
    QTest::newRow("bank debt from 500 to 400")
        << E::DeudaBancaria << "i2_Deudas_con_entidades_de_credito" << 3 << -100.0;
    QTest::newRow("covered interim dividend paid in N+1")
        << E::DividendoCubierto << "a2_Dividendos_a_cuenta" << 3 << -200.0;
    QTest::newRow("covered interim dividend as equity instrument")
        << E::DividendoCubierto << "b_Amortizacion_Instrumentos_Patrimonio" << 3 << -200.0;
    // The dividend is paid once: in N+2 its line on the sheet is already 0.
    QTest::newRow("no interim dividend paid in N+2")
        << E::DividendoCubierto << "a2_Dividendos_a_cuenta" << 4 << 0.0;
    QTest::newRow("uncovered interim dividend paid nowhere")
        << E::DividendoNoCubierto150 << "a2_Dividendos_a_cuenta" << 3 << 0.0;
}

void TestProyeccion::statementLines()
{
    // All rows run the same steps: build the scenario, project it in the most probable case, read
    // one line. What differs is in the data function and in montar().
    QFETCH(Escenario, escenario);
    QFETCH(QString, miembro);
    QFETCH(int, k);
    QFETCH(double, esperado);

    ProyeccionFixture f;
    QVERIFY(f.preparar());
    montar(f, escenario);
    f.experimento(true);

    const Lectura leer = lectura(miembro);
    QVERIFY2(leer, qPrintable(miembro));
    COMPARAR(leer(f, k), esperado);
    // Every projected sheet squares through its cash.
    QCOMPARE(veces(f.mensajes(), kCuadre), qsizetype(0));
    for (int j = 3; j <= 5; ++j)
        QCOMPARE(f.balance(j).Total_Activo(), f.balance(j).Total_Patrimonio_neto_y_Pasivo());
}

// --- cash flow ----------------------------------------------------------------------------

void TestProyeccion::cashFlowOpeningCashAndCheck_data()
{
    // The amount is the difference the test wants to see between the sheet and the statement,
    // brought in through a single line of year N.
    QTest::addColumn<double>("ivaPendienteDeN");
    QTest::addColumn<int>("avisos");

    // Year N's VAT payable is no creditor of N+1's comparison: the sheet's
    // cash falls by it, the statement's does not.
    QTest::newRow("sheets alike: closing cash is the opening cash") << 0.0 << 0;
    // The limit itself is still accepted; the message needs a difference greater than 1.
    QTest::newRow("a difference of exactly 1 passes") << 1.0 << 0;
    QTest::newRow("a difference of 1.5 is shown") << 1.5 << 1;
}

void TestProyeccion::cashFlowOpeningCashAndCheck()
{
    QFETCH(double, ivaPendienteDeN);
    QFETCH(int, avisos);

    ProyeccionFixture f;
    QVERIFY(f.preparar());
    // In the third row capital of 1000 and VAT of 1.5 give cash of 1001.5 in N. In N+1 the VAT is
    // gone and the sheet holds 1000, while the statement has no flow and closes at 1001.5.
    f.balance(2).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado = 1000;
    f.balance(2).Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales.Acreedores_por_IVA
        = ivaPendienteDeN;
    f.cuadrar(2);
    f.soloProyectar({});
    f.experimento(true);

    // Once and not three times: the difference arises in N+1, and N+2 and N+3 start from sheets
    // that no longer carry the VAT.
    QCOMPARE(veces(f.mensajes(), kFlujo), qsizetype(avisos));
    for (int k = 3; k <= 5; ++k) {
        const C_Cashflow_indirecto &c = f.cfi(k);
        // The chain between years: a statement opens with the cash of the sheet before it, not
        // with the closing figure of the statement before it, so a difference is not carried on.
        QCOMPARE(c.Efectivo_o_equivalentes_al_comienzo_del_Ejercicio,
                 f.balance(k - 1).activo.Activo_Corriente.Efectivo_y_otros_activos.total());
    }
    COMPARAR(f.cfi(3).Efectivo_o_equivalentes_al_comienzo_del_Ejercicio, 1000.0 + ivaPendienteDeN);
    // With VAT pending the two sides are meant to differ, so the closing figure is checked only
    // when the sheets are alike.
    if (ivaPendienteDeN == 0.0) {
        COMPARAR(f.cfi(3).Efectivo_o_equivalentes_al_final_del_ejercicio(), 1000.0);
        COMPARAR(f.cfi(3).E_Aumento_disminucion_neta_del_efectivo_o_equivalentes(), 0.0);
    }
    if (avisos)
        QCOMPARE(f.mensajes().last().icon, common::MessageIcon::Exclamation);
}

// --- depreciation caps ------------------------------------------------------------------------

void TestProyeccion::depreciationCaps_data()
{
    // The pair of account line and asset under test: 0 for intangible, 1 for tangible, 2 for real
    // estate. The two lists hold the charge and the net value expected for N+1, N+2 and N+3.
    QTest::addColumn<int>("par");
    QTest::addColumn<double>("valor");
    QTest::addColumn<double>("cargo");
    QTest::addColumn<QList<double>>("cargos");
    QTest::addColumn<QList<double>>("activos");

    // A charge of 400 against a value of 300 is cut to 300, and after that there is nothing left
    // to depreciate.
    QTest::newRow("intangible: cap in N+1, nothing later")
        << 0 << 300.0 << -400.0 << QList<double> { -300, 0, 0 } << QList<double> { 0, 0, 0 };
    QTest::newRow("tangible: cap in N+1, nothing later")
        << 1 << 300.0 << -400.0 << QList<double> { -300, 0, 0 } << QList<double> { 0, 0, 0 };
    QTest::newRow("real estate: cap in N+1, nothing later")
        << 2 << 300.0 << -400.0 << QList<double> { -300, 0, 0 } << QList<double> { 0, 0, 0 };
    // A charge equal to the value needs no cut in N+1, but it uses up the asset, so the later
    // years must still fall to 0.
    QTest::newRow("equal to the value: N+1 unchanged")
        << 0 << 300.0 << -300.0 << QList<double> { -300, 0, 0 } << QList<double> { 0, 0, 0 };
    QTest::newRow("no depreciation, nothing capped")
        << 1 << 300.0 << 0.0 << QList<double> { 0, 0, 0 } << QList<double> { 300, 300, 300 };
    // A value of -50 is brought to 0 by a charge of the opposite sign, +50, even though the
    // entered charge of 10 is smaller.
    QTest::newRow("negative value caps to a positive charge")
        << 2 << -50.0 << -10.0 << QList<double> { 50, 0, 0 } << QList<double> { 0, 0, 0 };
    // The value runs 1000, 600, 200, and the last 400 is cut to the 200 that are left.
    QTest::newRow("first cap in N+3")
        << 1 << 1000.0 << -400.0 << QList<double> { -400, -400, -200 } << QList<double> { 600, 200, 0 };
}

void TestProyeccion::depreciationCaps()
{
    QFETCH(int, par);
    QFETCH(double, valor);
    QFETCH(double, cargo);
    QFETCH(QList<double>, cargos);
    QFETCH(QList<double>, activos);

    // The order must agree with the branches of valorDe below; par picks from both.
    const QString rutas[] = { kAmort680, kAmort681, kAmort682 };

    ProyeccionFixture f;
    QVERIFY(f.preparar());
    // Returns a reference, so the same lambda sets the value of year N and reads the projected
    // ones.
    auto valorDe = [&](int k) -> double & {
        auto &anc = f.balance(k).activo.Activo_No_Corriente;
        return par == 0 ? anc.Inmovilizado_intangible.Otro_inmovilizado_intangible
            : par == 1  ? anc.Inmovilizado_material.Otro_inmovilizado_material
                        : anc.Inversiones_Inmobiliarias;
    };
    valorDe(2) = valor;
    // Capital well above the assets, so that cash stays positive when the sheet is squared.
    f.balance(2).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado = 5000;
    f.cuadrar(2);
    constante(f, rutas[par], cargo);
    f.soloProyectar({ rutas[par] });
    f.experimento(true);

    for (int k = 3; k <= 5; ++k) {
        // The lists start at 0 and the projected years at position 3.
        COMPARAR(linea(f.pyg(k), rutas[par]), cargos.at(k - 3));
        // The sheets follow the capped accounts.
        COMPARAR(valorDe(k), activos.at(k - 3));
    }
    QCOMPARE(veces(f.mensajes(), kCuadre), qsizetype(0));
}

void TestProyeccion::capKeepsTheTaxAndSquaresTheSheetsAgain()
{
    ProyeccionFixture f;
    QVERIFY(f.preparar());
    f.balance(2).activo.Activo_No_Corriente.Inmovilizado_intangible.Otro_inmovilizado_intangible = 300;
    f.balance(2).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado = 5000;
    f.cuadrar(2);
    constante(f, kCifra, 1000);
    constante(f, kAmort680, -400);
    f.soloProyectar({ kAmort680 });
    // On the uncapped account the result before tax is 1000 - 400 = 600 and the tax 150. Worked
    // out again after the cap it would be 175.
    f.politicas().tasa_impositiva = common::Currency(0.25);
    f.experimento(true);

    // The tax was computed on the charge of 400 and is not computed again.
    COMPARAR(f.pyg(3).Impuestos_sobre_beneficios, -150.0);
    // That is 550. Taxing the capped account would leave 525, so the amount tells which of the two
    // was done.
    COMPARAR(f.pyg(3).resultado_del_ejercicio(), 1000.0 - 300.0 - 150.0);
    // The second pass carries the capped result into the sheet.
    COMPARAR(f.balance(3).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.resultado_del_ejercicio,
             550.0);
    COMPARAR(f.balance(3).activo.Activo_No_Corriente.Inmovilizado_intangible.Otro_inmovilizado_intangible,
             0.0);
    // The next projection starts again from the uncapped lines.
    f.experimento(true, 1);
    COMPARAR(f.pyg(3)
                 .Operaciones_continuadas.Amortizacion_del_inmobilizado
                 .i680_Amortizacion_del_inmobilizado_intangible,
             -300.0);
}

// --- returns ------------------------------------------------------------------------------------

// --- amounts to the cent ---------------------------------------------------------------

// The quick rounding of the engine gives what Format prints: halves of a
// cent at every magnitude (exact in decimal, not in binary), amounts beyond
// 15 digits, and amounts drawn at random over twelve orders of magnitude.
void TestProyeccion::centsAreThePrintedRounding()
{
    // Chosen by hand: both zeros, amounts just under and on half a cent, decimals such as 1.005
    // and 2.675 that a double cannot hold exactly, and large amounts where few binary digits are
    // left for the cents.
    QList<double> importes { 0.0,
                             -0.0,
                             0.004,
                             -0.004,
                             0.005,
                             -0.005,
                             1.005,
                             -1.005,
                             2.675,
                             1.115,
                             8.345,
                             1e13 + 0.125,
                             123456789012.3449,
                             -98765432109.8751,
                             4.503599627370496e15 };
    // Runs through every half cent from -20.005 to 20.005: n always ends in 5, so n / 1000 always
    // ends in half a cent.
    for (qint64 n = -20005; n <= 20005; n += 10)
        importes << double(n) / 1000.0;
    // Twelve scales, from 1 to 1e11, with 2000 draws at each.
    for (double escala = 1.0; escala < 1e12; escala *= 10.0) {
        for (int i = 0; i < 2000; ++i) {
            // The file sets no seed for rand(), so a given library repeats the same amounts from
            // run to run unless something else seeds it. Subtracting 0.5 gives both signs.
            const double x = (std::rand() / double(RAND_MAX) - 0.5) * escala;
            // The second amount is the first cut to whole cents and moved by half a cent, because
            // a plain random amount would hardly ever land on the case that is hard to round.
            importes << x << std::trunc(x * 100.0) / 100.0 + 0.005;
        }
    }
    for (const double x : importes) {
        // The rounding in decimal digits serves as the reference for the quick one.
        const double esperado = common::roundHalfAwayFromZeroDecimal(x, 2);
        const double r = strategic::aCentimos(x);
        // The same cents, and no "-0,00" where a negative amount rounds to nothing.
        QVERIFY2(r == esperado && !(r == 0.0 && std::signbit(r)),
                 qPrintable(QStringLiteral("%1: %2, printed %3")
                                .arg(x, 0, 'g', 17)
                                .arg(r, 0, 'g', 17)
                                .arg(esperado, 0, 'g', 17)));
    }
}

void TestProyeccion::sheetSquaresToTheCentOfItsPrintedLines_data()
{
    QTest::addColumn<CasoCentimos>("caso");
    // Three lines of x.xx5 print a cent more than their exact sum does.
    QTest::newRow("three assets of half a cent")
        << CasoCentimos { { 100.005, 200.005, 300.005 }, { 1000, 0, 0 }, 0, { 0, 0, 0 }, 39997 };
    // The same three amounts on the equity side: they print 600.03 and there are no assets, so all
    // of it is cash.
    QTest::newRow("three equity lines of half a cent")
        << CasoCentimos { { 0, 0, 0 }, { 100.005, 200.005, 300.005 }, 0, { 0, 0, 0 }, 60003 };
    // The assets print 1500.01 and -0.01, together 1500.00. The equity prints 1000 less 250.01,
    // which is 749.99. Cash has to make up -750.01.
    QTest::newRow("negative amounts and negative cash")
        << CasoCentimos { { 1500.005, 0, -0.005 }, { 1000, 0, 0 }, -250.005, { 0, 0, 0 }, -75001 };
    QTest::newRow("no cash left") << CasoCentimos {
        { 100.005, 200.005, 300.005 }, { 600.03, 0, 0 }, 0, { 0, 0, 0 }, 0
    };
    // The account prints 100.01 + 200.01 - 50.01 = 250.01, and with the capital of 1000 the cash
    // of N+1 is 1250.01.
    QTest::newRow("three account lines of half a cent")
        << CasoCentimos { { 0, 0, 0 }, { 1000, 0, 0 }, 0, { 100.005, 200.005, -50.005 }, 125001 };
}

void TestProyeccion::sheetSquaresToTheCentOfItsPrintedLines()
{
    QFETCH(CasoCentimos, caso);
    RejillaAnexo rejilla;
    QString why;
    // Without the grid there is nothing to add up, so the test stops here and shows the path and
    // the SQL error.
    QVERIFY2(rejilla.cargar(&why), qPrintable(why));

    ProyeccionFixture f;
    QVERIFY(f.preparar());
    auto &anc = f.balance(2).activo.Activo_No_Corriente;
    // These lines of N are carried unchanged into the projected years, so the half cents set here
    // reach the sheets that are checked.
    anc.Inversiones_empresas_grupo_largo_plazo = caso.activos[0];
    anc.Inversiones_financieras_largo_plazo = caso.activos[1];
    anc.Deudas_comerciales_no_corrientes = caso.activos[2];
    auto &pn = f.balance(2).Patrimonio_neto_y_Pasivo.Patrimonio_neto;
    pn.Fondos_Propios.Capital.Capitar_escriturado = caso.fondos[0];
    pn.Fondos_Propios.Prima_emision = caso.fondos[1];
    pn.Fondos_Propios.Otras_aportaciones_socios = caso.fondos[2];
    pn.Ajustes_patrimonio_neto = caso.ajustes;
    // After all the lines of the sheet are in place, since the cash of N is what remains between
    // its two sides.
    f.cuadrar(2);
    constante(f, kTrabajos, caso.cuenta[0]);
    constante(f, kOtrosIngresosFin, caso.cuenta[1]);
    constante(f, kPersonal, caso.cuenta[2]);
    f.soloProyectar({ kTrabajos, kOtrosIngresosFin, kPersonal });
    f.experimento(true);

    QCOMPARE(veces(f.mensajes(), kCuadre), qsizetype(0));
    for (int k = 3; k <= 5; ++k) {
        // A new row for each year, so that no column of the year before is left in it.
        FilaEnMemoria fila;
        statements::GuardarColumnasPYG(f.pyg(k), fila);
        // The sheet is added to the row that already has the account, because the grid has lines
        // of both.
        f.balance(k).Guardar_Datos(fila, 0, f.mensajes());
        const QString ano = QStringLiteral("year %1: ").arg(k);
        // Both totals as the annex adds up its printed lines, and as stored.
        const qint64 activo = rejilla.linea(QStringLiteral("nta"), fila.valores);
        // Assets against equity and liabilities, both added up from printed lines and compared in
        // whole cents, without any tolerance. The next two checks hold the stored totals to the
        // same amount.
        QCOMPARE(rejilla.linea(QStringLiteral("ntp"), fila.valores), activo);
        QCOMPARE(impreso(fila.valores.value(QStringLiteral("nta"))), activo);
        QCOMPARE(impreso(fila.valores.value(QStringLiteral("ntp"))), activo);
        // Beyond the two totals, this goes through the formula lines with a stored amount, so a
        // subtotal that is a cent off is found as well.
        const QStringList descuadres = rejilla.descuadres(fila.valores);
        QVERIFY2(descuadres.isEmpty(), qPrintable(ano + descuadres.join(u", ")));
        // The year's result in the equity is the account's as printed.
        QCOMPARE(impreso(fila.valores.value(QStringLiteral("npa1vii"))),
                 rejilla.linea(QStringLiteral("pyg20"), fila.valores));
    }
    QCOMPARE(impreso(f.balance(3).activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria),
             caso.tesoreria);
    // The text of kFlujo also starts with "Error", so this loop covers the cash-flow check along
    // with the failures of the steps.
    for (const QString &t : f.mensajes().texts())
        QVERIFY2(!t.startsWith(QStringLiteral("Error")), qPrintable(t));
}

void TestProyeccion::rentabilidadFinanciera_data()
{
    QTest::addColumn<int>("posicion");
    QTest::addColumn<QList<double>>("fondos");
    QTest::addColumn<QList<double>>("resultados");
    QTest::addColumn<double>("esperado");
    QTest::addColumn<QString>("mensaje");

    // Position 1 has no year before it and is divided by its own funds: 50000 / 200000 gives 25 %.
    QTest::newRow("position 1 over its own funds")
        << 1 << QList<double> { 200000, 0, 0, 0, 0 } << QList<double> { 50000, 0, 0, 0, 0 } << 25.0
        << QString();
    // From position 2 on the divisor is a mean: (100000 + 300000) / 2 = 200000, and 20000 over it
    // is 10 %.
    QTest::newRow("position 3 over the mean of 2 and 3")
        << 3 << QList<double> { 0, 100000, 300000, 0, 0 } << QList<double> { 0, 0, 20000, 0, 0 } << 10.0
        << QString();
    // The result is a Currency, which holds four decimals, so a third ends at 33.3333.
    QTest::newRow("one over three to four decimals")
        << 1 << QList<double> { 3, 0, 0, 0, 0 } << QList<double> { 1, 0, 0, 0, 0 } << 33.3333 << QString();
    // The mean of -100 and 300 is 100 and could be divided by, but negative funds in the year
    // before already make the return 0, without a message.
    QTest::newRow("negative previous funds with a positive mean")
        << 4 << QList<double> { 0, 0, -100, 300, 0 } << QList<double> { 0, 0, 0, 50, 0 } << 0.0 << QString();
    QTest::newRow("a mean of 0 divides nothing")
        << 5 << QList<double> { 0, 0, 0, -100, 100 } << QList<double> { 0, 0, 0, 0, 50 } << 0.0 << QString();
    // At position 1 funds of 0 are reported as a division by zero, unlike the mean of 0 in the row
    // above, which passes in silence. Both return 0.
    QTest::newRow("funds 0 at position 1")
        << 1 << QList<double> { 0, 0, 0, 0, 0 } << QList<double> { 500, 0, 0, 0, 0 } << 0.0
        << QStringLiteral("Error en RentabilidadFinanciera: ")
            + common::VbError::divisionByZero().description();
    QTest::newRow("a position that does not exist")
        << 6 << QList<double> { 1, 1, 1, 1, 1 } << QList<double> { 1, 1, 1, 1, 1 } << 0.0
        << QStringLiteral("Error en RentabilidadFinanciera: ")
            + common::VbError::subscriptOutOfRange().description();
}

void TestProyeccion::rentabilidadFinanciera()
{
    QFETCH(int, posicion);
    QFETCH(QList<double>, fondos);
    QFETCH(QList<double>, resultados);
    QFETCH(double, esperado);
    QFETCH(QString, mensaje);

    // Built by hand and without the fixture, since the return needs just the sheets, the accounts
    // and somewhere to report.
    common::MessageRecorder mensajes;
    strategic::c_estados_financieros e;
    for (int i = 0; i < 5; ++i) {
        auto b = std::make_shared<C_Balance_Situacion>();
        // Capital is the only line of the sheet, so it is the whole of the own funds; in the same
        // way the turnover below is the whole result of its account.
        b->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado = fondos.at(i);
        // The text is the key and starts at "0", while the return is asked for by position, which
        // starts at 1.
        e.Balances.Add(b, QString::number(i));
        auto p = std::make_shared<C_PYG>(mensajes);
        p->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = resultados.at(i);
        e.pygs.Add(p, QString::number(i));
    }
    QCOMPARE(e.RentabilidadFinanciera(qint16(posicion), mensajes), common::Currency(esperado));
    // The whole list is compared, so a row without a message also checks that nothing was
    // reported.
    QCOMPARE(mensajes.texts(), mensaje.isEmpty() ? QStringList {} : QStringList { mensaje });
    if (!mensaje.isEmpty())
        QCOMPARE(mensajes.last().icon, common::MessageIcon::Critical);
}

void TestProyeccion::rentabilidadMedia_data()
{
    QTest::addColumn<int>("balances");
    QTest::addColumn<double>("capital");
    QTest::addColumn<double>("fondosDelSexto");
    // A range and not one value, because the search moves in small steps and stops close to the
    // exact rate.
    QTest::addColumn<double>("minimo");
    QTest::addColumn<double>("maximo");
    QTest::addColumn<bool>("aviso");

    // (1 + r/100)^5 = 2 at r = 14.8698...; the search stops one step beyond.
    QTest::newRow("five sheets: no sixth, 0") << 5 << 1000.0 << 0.0 << 0.0 << 0.0 << false;
    QTest::newRow("no capital: warning and 0") << 6 << 0.0 << 2000.0 << 0.0 << 0.0 << true;
    QTest::newRow("own funds doubled over five years") << 6 << 1000.0 << 2000.0 << 14.869 << 14.872 << false;
    // Half after five years means 0.5 to the power 1/5, about 0.87055, which is a yearly fall of
    // some 12.945 %.
    QTest::newRow("own funds halved") << 6 << 1000.0 << 500.0 << -12.946 << -12.943 << false;
    // From -1000 a rising rate only leads further away from 0, so the target is never met and the
    // search has to end at its own bound near 1000.
    QTest::newRow("unreachable target: the search is bounded")
        << 6 << -1000.0 << 0.0 << 999.0 << 1001.0 << false;
}

void TestProyeccion::rentabilidadMedia()
{
    QFETCH(int, balances);
    QFETCH(double, capital);
    QFETCH(double, fondosDelSexto);
    QFETCH(double, minimo);
    QFETCH(double, maximo);
    QFETCH(bool, aviso);

    ProyeccionFixture f;
    QVERIFY(f.preparar());
    // The first sheet is the start of the five years and the sixth their end; the sheets between
    // them are left as the fixture made them.
    f.balance(1).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado
        = capital;
    // The fixture has five sheets. Adding one gives the sixth that the rate is measured to;
    // without it the result is 0 and no warning is shown.
    if (balances == 6) {
        auto sexto = std::make_shared<C_Balance_Situacion>();
        sexto->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado
            = fondosDelSexto;
        f.datos().Estados_Financieros.Balances.Add(sexto, QStringLiteral("sexto"));
    }
    const double r = f.datos().RentabilidadMedia();
    QVERIFY2(r >= minimo && r <= maximo, qPrintable(QString::number(r, 'g', 17)));
    QCOMPARE(f.mensajes().count(), aviso ? 1 : 0);
    if (aviso)
        QCOMPARE(f.mensajes().last().icon, common::MessageIcon::Exclamation);
}

// The .moc file included after this line holds the meta-object code of the test class. It is
// needed here because the class with Q_OBJECT is declared in a .cpp file and not in a header.
VENNICK_TEST_MAIN(TestProyeccion)
#include "tst_proyeccion.moc"
