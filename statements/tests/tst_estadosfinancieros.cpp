// The statement trees and their yearly collections: the balance sheet squared
// through cash, the totals and their guards, the profit-and-loss results and
// the lookup by path, the cash flows, and the keyed collections.
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "common/vberror.h"
#include "statements/estadosanuales.h"
#include "statements/keyedcollection.h"
#include "statements/sumas.h"
#include "statements/tests/support/vberrorof.h"

#include <QtTest>

#include <limits>

using namespace statements;
using statementstest::vbErrorOf;

namespace {

// One amount of this size is still a valid double, while two of the same sign add up to infinity.
// Two members set to it are therefore enough to take a sum out of range.
constexpr double kEnorme = std::numeric_limits<double>::max();

// The account of the worked example: operating result 250, result before
// tax 220, result of the year 165.
void rellenarCuentaEjemplo(C_PYG &p)
{
    // Expenses are held negative, so each result is a plain sum: 1000 - 400 - 300 - 50 = 250, then
    // 250 - 30 = 220, then 220 - 55 = 165.
    c_Operaciones_continuadas &oc = p.Operaciones_continuadas;
    oc.Importe_neto_de_la_cifra_de_negocios = 1000;
    oc.Aprovisionamientos.i600_compras_mercaderias = -400;
    oc.Gastos_de_Personal = -300;
    oc.Amortizacion_del_inmobilizado.i680_Amortizacion_del_inmobilizado_intangible = -50;
    // Held by the depreciation block but left out of its total. If it counted, the operating
    // result would be 230 and not 250.
    oc.Amortizacion_del_inmobilizado.Otros = -20;
    p.Gastos_financieros.i662_Intereses_deudas = -30;
    p.Impuestos_sobre_beneficios = -55;
}

} // namespace

// Qt Test calls a slot ending in _data to fill the table for the slot of the same name without the
// suffix, which then runs once per row. A pair must keep matching names, and its QFETCH calls must
// use the column names and types declared in the table.
class TestEstadosFinancieros : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void totalActivoCuadraPorTesoreria_data();
    void totalActivoCuadraPorTesoreria();
    void totalesSuperioresAlPar_data();
    void totalesSuperioresAlPar();
    void totalesDelBalance();
    void totalesQueAmparanUnDesbordamiento();
    void resultadosDeLaCuenta();
    void valorPorRuta_data();
    void valorPorRuta();
    void cadaDefinicionTieneSuRuta();
    void flujosDeEfectivo_data();
    void flujosDeEfectivo();
    void coleccionPorClaveYPosicion();
    void erroresDeLaColeccion_data();
    void erroresDeLaColeccion();
    void busquedaPorClavePlegada_data();
    void busquedaPorClavePlegada();
    void quitarMantieneElIndice();
};

// Each row gives the equity and liabilities, the stock and the cash going in, then the common
// total and the cash expected once the difference has been moved into cash.
void TestEstadosFinancieros::totalActivoCuadraPorTesoreria_data()
{
    QTest::addColumn<double>("pasivo");
    QTest::addColumn<double>("existencias");
    QTest::addColumn<double>("tesoreria");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("tesoreriaCuadrada");

    QTest::newRow("new sheet: nothing to square") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // The difference is 1000 - (990 + 0) = 10, and it is added to the cash.
    QTest::newRow("assets 990.00 against 1000.00: cash rises by 10.00")
        << 1000.0 << 990.0 << 0.0 << 1000.0 << 10.0;
    // Cash has no floor at zero: 1000 - 1025 = -25 is kept as a negative balance.
    QTest::newRow("assets 1025.00 against 1000.00: cash falls below zero")
        << 1000.0 << 1025.0 << 0.0 << 1000.0 << -25.0;
    // The difference is added to the cash already there and does not replace it: 1000 - (985 + 5)
    // = 10, and 5 + 10 = 15.
    QTest::newRow("existing cash absorbs the difference") << 1000.0 << 985.0 << 5.0 << 1000.0 << 15.0;
    // Both sides are compared after rounding to cents. 1000.004 becomes 1000.00, which equals the
    // assets, so the 0.004 is not moved into cash.
    QTest::newRow("1000.004 against 1000.00: below half a cent, unchanged")
        << 1000.004 << 1000.0 << 0.0 << 1000.0 << 0.0;
    QTest::newRow("balanced sheet unchanged") << 750.5 << 700.0 << 50.5 << 750.5 << 50.5;
}

// Sets one leaf member on each side of a new sheet and asks for the total assets, which also
// corrects the cash in the sheet itself.
void TestEstadosFinancieros::totalActivoCuadraPorTesoreria()
{
    QFETCH(double, pasivo);
    QFETCH(double, existencias);
    QFETCH(double, tesoreria);
    QFETCH(double, total);
    QFETCH(double, tesoreriaCuadrada);

    C_Balance_Situacion b;
    b.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital.Capitar_escriturado = pasivo;
    b.activo.Activo_Corriente.Existencias = existencias;
    // A reference into the sheet: it sets the opening cash here and shows the squared cash after
    // each call.
    double &caja = b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria;
    caja = tesoreria;

    const QString entrada = QStringLiteral("pasivo %1, existencias %2, tesorería %3")
                                .arg(pasivo)
                                .arg(existencias)
                                .arg(tesoreria);
    // The second call finds a balanced sheet and must change nothing. If the difference were added
    // again, the cash of 10.00 in the second row would become 20.00.
    for (int llamada = 1; llamada <= 2; ++llamada) {
        const double t = b.Total_Activo();
        QVERIFY2(t == total, qPrintable(QStringLiteral("call %1 (%2): %3").arg(llamada).arg(entrada).arg(t)));
        // qFuzzyCompare compares relative to the size of its arguments and is of no use around 0,
        // which several rows expect, so both sides are shifted by 1.
        QVERIFY2(qFuzzyCompare(1 + caja, 1 + tesoreriaCuadrada),
                 qPrintable(QStringLiteral("call %1 (%2): cash %3").arg(llamada).arg(entrada).arg(caja)));
    }
    // Squaring moves the assets only; the other side still gives the total that the assets were
    // brought to.
    QCOMPARE(b.Total_Patrimonio_neto_y_Pasivo(), total);
}

// 0.125, 0.375 and 2.625 are exact in binary, so these rows are true ties between two cents and
// show which way a tie goes. With decimal amounts such as 0.115 the stored value would already lie
// to one side.
void TestEstadosFinancieros::totalesSuperioresAlPar_data()
{
    QTest::addColumn<double>("importe");
    QTest::addColumn<double>("redondeado");

    QTest::newRow("half a cent down to the even 0.12") << 0.125 << 0.12;
    // 37.5 cents lies between 37 and 38, and 38 is the even one. The row above goes down for the
    // same reason, from 12.5 to 12.
    QTest::newRow("half a cent up to the even 0.38") << 0.375 << 0.38;
    QTest::newRow("negative half to the even -2.62") << -2.625 << -2.62;
    QTest::newRow("above half rounds up") << 10.126 << 10.13;
}

// The same amount is put on both sides, each in a member well below the top, so both top totals
// must round it alike. The exact comparison is meant: the result has to be the double nearest to
// the rounded amount.
void TestEstadosFinancieros::totalesSuperioresAlPar()
{
    QFETCH(double, importe);
    QFETCH(double, redondeado);

    C_Balance_Situacion b;
    b.activo.Activo_No_Corriente.Inversiones_Inmobiliarias = importe;
    b.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Provisiones_largo_plazo = importe;
    QVERIFY2(b.activo.total() == redondeado,
             qPrintable(QStringLiteral("%1 -> %2").arg(importe).arg(b.activo.total())));
    QVERIFY2(b.Total_Patrimonio_neto_y_Pasivo() == redondeado,
             qPrintable(QStringLiteral("%1 -> %2").arg(importe).arg(b.Total_Patrimonio_neto_y_Pasivo())));
}

// One sheet is filled step by step and nothing is reset, so each expected total builds on the
// amounts set before it. Moving or changing a step alters the figures further down, up to the
// closing 367.00.
void TestEstadosFinancieros::totalesDelBalance()
{
    C_Balance_Situacion b;
    c_Pasivo_corriente &pc = b.Patrimonio_neto_y_Pasivo.Pasivo_corriente;

    // Held, but part of no total.
    pc.Acreedores_comerciales.Otras_deudas_con_las_Administraciones_publicas = 100;
    QCOMPARE(b.Total_Patrimonio_neto_y_Pasivo(), 0.0);

    // A tax payable reaches every total above it.
    pc.Acreedores_comerciales.Acreedores_por_IVA = 7;
    pc.Acreedores_comerciales.Acreedores_por_impuesto_de_sociedades = 3;
    // 7 + 3 = 10 at each level. The 100 set above is still held, so these checks also show that it
    // stays out once other creditors are present.
    QCOMPARE(pc.Acreedores_comerciales.Acreedores_varios(), 10.0);
    QCOMPARE(pc.Acreedores_comerciales.total(), 10.0);
    QCOMPARE(pc.total(), 10.0);
    QCOMPARE(b.Total_Patrimonio_neto_y_Pasivo(), 10.0);

    // Reducing members are held negative and simply added.
    c_Fondos_propios &fp = b.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
    // 500 - 100 - 20 - 30 = 350, with no member subtracted by the total itself.
    fp.Capital.Capitar_escriturado = 500;
    fp.Capital.Capital_no_exigido = -100;
    fp.Acciones_y_participaciones_en_patrimonio = -20;
    fp.Dividendo_a_cuenta.Dividendo_a_cuenta = -30;
    QCOMPARE(fp.total(), 350.0);

    // Long-term liabilities count every member.
    C_Pasivo_no_corriente &pnc = b.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente;
    // The amounts 1, 2 and 4 have a different sum for every selection of them, so a wrong total
    // tells which member was missed.
    pnc.Provisiones_largo_plazo = 1;
    pnc.Deudas_a_largo.Acreedores_por_arrendamiento_financiero = 2;
    pnc.Deudas_caracteristicas_especiales_largo_plazo = 4;
    QCOMPARE(pnc.total(), 7.0);

    // Only the two top totals are rounded.
    b.activo.Activo_Corriente.Existencias = 0.001;
    // A subtotal keeps the tenth of a cent, while the total one level up rounds it away to 0.00.
    QCOMPARE(b.activo.Activo_Corriente.total(), 0.001);
    QCOMPARE(b.activo.total(), 0.0);
    pc.Periodificaciones = 0.004;
    QCOMPARE(pc.total(), 10.004);
    // The unrounded parts are 350 of equity, 7 long-term and 10.004 short-term. Their sum,
    // 367.004, is rounded to cents at this level.
    QCOMPARE(b.Patrimonio_neto_y_Pasivo.total(), 367.0);
}

// Totals answer an overflow in three ways: with 0, with the part added up before it, or by raising
// the error. A caller sees no error in the first two cases, so a change from one way to another
// alters the results of sheets with such amounts.
void TestEstadosFinancieros::totalesQueAmparanUnDesbordamiento()
{
    C_Balance_Situacion b;
    C_Pasivo_no_corriente &pnc = b.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente;
    pnc.Deudas_a_largo.Deudas_con_entidades_de_credito = kEnorme;
    pnc.Deudas_a_largo.Otros_Pasivos_financieros = kEnorme;
    // The guard gives 0 for the whole block, not the first of the two amounts.
    QCOMPARE(pnc.Deudas_a_largo.total(), 0.0);

    // The first step is reached, the second overflows: the first step stands.
    pnc.Provisiones_largo_plazo = 5;
    pnc.Deudas_con_empresas_grupo_largo_plazo = 6;
    pnc.Periodificaciones_largo_plazo = kEnorme;
    pnc.Acreedores_comerciales_no_corrientes = kEnorme;
    // 5 + 6 = 11. The long-term debts set above are still out of range and add nothing, and the
    // last two amounts are dropped together.
    QCOMPARE(pnc.total(), 11.0);

    c_Pasivo_corriente &pc = b.Patrimonio_neto_y_Pasivo.Pasivo_corriente;
    pc.Acreedores_comerciales.Proveedores = kEnorme;
    pc.Acreedores_comerciales.Acreedores_por_IVA = kEnorme;
    QCOMPARE(pc.Acreedores_comerciales.total(), 0.0);
    // The tax creditors alone are one amount in range, so their sum raises nothing; it is adding
    // the suppliers that takes the total out of range. An error number of 0 means that the call
    // raised none.
    QVERIFY2(vbErrorOf([&] { pc.Acreedores_comerciales.Acreedores_varios(); }) == 0,
             "a single amount adds up");

    // Unguarded totals pass the overflow on.
    C_Inmobilizado_intangible &ii = b.activo.Activo_No_Corriente.Inmovilizado_intangible;
    // The intangible block still answers 0 for two such amounts. The totals that raise are the
    // current assets and, through them, the total assets.
    ii.Desarrollo = kEnorme;
    ii.Concesiones = kEnorme;
    QCOMPARE(ii.total(), 0.0);
    b.activo.Activo_Corriente.Existencias = kEnorme;
    b.activo.Activo_Corriente.Periodificaciones = kEnorme;
    QCOMPARE(vbErrorOf([&] { b.activo.Activo_Corriente.total(); }), int(common::VbError::Overflow));
    // The error passes through the upper total as well, so a caller of Total_Activo has to expect
    // it.
    QCOMPARE(vbErrorOf([&] { b.Total_Activo(); }), int(common::VbError::Overflow));
    // A partial sum out of range overflows though a later amount would bring it back.
    const auto vuelta = [] {
        // Together the three amounts are worth kEnorme, which is in range, but the sum is taken in
        // order and is already infinite after the second.
        statements::suma({ kEnorme, kEnorme, -kEnorme });
    };
    QCOMPARE(vbErrorOf(vuelta), int(common::VbError::Overflow));
}

void TestEstadosFinancieros::resultadosDeLaCuenta()
{
    // An account with nothing set has to give 0 for all four results.
    C_PYG nueva(*common::messages());
    QCOMPARE(nueva.Resultado_de_Explotacion(), 0.0);
    QCOMPARE(nueva.Resultado_financiero(), 0.0);
    QCOMPARE(nueva.Resultado_antes_de_impuestos(), 0.0);
    QCOMPARE(nueva.resultado_del_ejercicio(), 0.0);

    C_PYG p(*common::messages());
    rellenarCuentaEjemplo(p);
    // -50 and not -70: Otros is held at -20 but not counted.
    QCOMPARE(p.Operaciones_continuadas.Amortizacion_del_inmobilizado.total(), -50.0);
    QCOMPARE(p.Resultado_de_Explotacion(), 250.0);
    QCOMPARE(p.Resultado_financiero(), -30.0);
    QCOMPARE(p.Resultado_antes_de_impuestos(), 220.0);
    QCOMPARE(p.resultado_del_ejercicio(), 165.0);

    // The financial lines held by the account itself count in the financial result.
    p.Ingresos_Financieros.b_Otros_ingresos_financieros = 12;
    p.Diferencias_Cambio = -2;
    p.Variacion_valor_razonable = 1;
    p.Deterioro_resultado_enajenaciones = -1;
    // 12 - 2 + 1 - 1 - 30 = -20. The result of the year follows as 250 - 20 - 55 = 175, the tax
    // being a held amount that does not change with the result.
    QCOMPARE(p.Resultado_financiero(), -20.0);
    QCOMPARE(p.resultado_del_ejercicio(), 175.0);
}

// The last column says whether the lookup has to report a path it does not know. Such a path also
// gives 0, so the value alone cannot tell it from a line that holds 0.
void TestEstadosFinancieros::valorPorRuta_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<double>("esperado");
    QTest::addColumn<bool>("aviso");

    QTest::newRow("operating line") << QStringLiteral("Gastos_de_Personal") << -300.0 << false;
    // The lookup reads the line itself, so an amount left out of its block's total can still be
    // reached.
    QTest::newRow("depreciation left out of the total")
        << QStringLiteral("Amortizacion_del_inmobilizado.Otros") << -20.0 << false;
    QTest::newRow("general expense, deepest path")
        << QStringLiteral("Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.i628_Suministros")
        << -15.0 << false;
    QTest::newRow("financial expense with its block's name")
        << QStringLiteral("Gastos_financieros.i662_Intereses_deudas") << -30.0 << false;
    // Here path and member differ: the path lacks the no_ that the member's name has. The member's
    // own name is tried further down and is not found.
    QTest::newRow("grant line under its path without no_")
        << QStringLiteral("Imputaciones_Subvenciones_inmovilizado_financiero") << 8.0 << false;
    // Paths are matched letter by letter, unlike the keys of the collections, which ignore case.
    QTest::newRow("path in small letters") << QStringLiteral("gastos_de_personal") << 0.0 << true;
    QTest::newRow("member name is no path")
        << QStringLiteral("Imputaciones_Subvenciones_inmovilizado_no_financiero") << 0.0 << true;
    QTest::newRow("account's own financial line") << QStringLiteral("Diferencias_Cambio") << 0.0 << true;
    QTest::newRow("empty path") << QString() << 0.0 << true;
}

void TestEstadosFinancieros::valorPorRuta()
{
    QFETCH(QString, ruta);
    QFETCH(double, esperado);
    QFETCH(bool, aviso);

    C_PYG p(*common::messages());
    rellenarCuentaEjemplo(p);
    p.Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.i628_Suministros
        = -15;
    p.Operaciones_continuadas.Imputaciones_Subvenciones_inmovilizado_no_financiero = 8;
    // Set to something other than 0, so that the 0 expected for this path can come only from the
    // failed lookup.
    p.Diferencias_Cambio = 4;

    // Recording starts after the account has been filled, so the messages counted come from the
    // lookup.
    common::ScopedMessageRecorder mensajes;
    const double v = p.valor(ruta);
    QVERIFY2(v == esperado, qPrintable(QStringLiteral("valor(\"%1\") = %2").arg(ruta).arg(v)));
    // A path that is found must be silent. The return leaves the slot, as the checks below are for
    // the report of an unknown path.
    if (!aviso) {
        QVERIFY2(mensajes.count() == 0, qPrintable(mensajes.texts().join(u'|')));
        return;
    }
    QCOMPARE(mensajes.count(), 1);
    // The path is appended as it was given, so for the empty path the text ends after the colon
    // and blank.
    QCOMPARE(mensajes.last().text, QStringLiteral("Valor no encontrado: ") + ruta);
    QCOMPARE(mensajes.last().buttons, common::MessageButtons::OkOnly);
}

void TestEstadosFinancieros::cadaDefinicionTieneSuRuta()
{
    // Every block registers its lines when made, and the projection reads
    // each registered line back through valor by its key.
    C_PYG p(*common::messages());
    // 25 + 2 + 6 = 33 lines in all. A line added to a block changes these counts and needs a path
    // in valor too.
    QCOMPARE(p.Operaciones_continuadas.DPS.Count(), 25);
    QCOMPARE(p.Ingresos_Financieros.DPS.Count(), 2);
    QCOMPARE(p.Gastos_financieros.DPS.Count(), 6);

    common::ScopedMessageRecorder mensajes;
    // Pointers are listed so that the loop reads the blocks' own collections and copies none.
    for (const c_Definicion_Proyecciones *dps :
         { &p.Operaciones_continuadas.DPS, &p.Ingresos_Financieros.DPS, &p.Gastos_financieros.DPS }) {
        for (const c_Definicion_Proyeccion &d : *dps) {
            // The value does not matter here, since a new account holds zeros. A key without a
            // path shows itself by the message.
            p.valor(d.VarKey);
            QVERIFY2(mensajes.count() == 0,
                     qPrintable(QStringLiteral("%1: %2").arg(d.VarKey, mensajes.last().text)));
        }
    }
}

// Each row starts from an opening cash of 100 and an operating flow of 40. The financing flow is
// what brings the closing cash away from 140.
void TestEstadosFinancieros::flujosDeEfectivo_data()
{
    QTest::addColumn<double>("dividendo");
    QTest::addColumn<double>("amortizacionInstrumentos");
    QTest::addColumn<double>("fueraDeTodoFlujo");
    QTest::addColumn<double>("financiacion");
    QTest::addColumn<double>("cajaFinal");

    QTest::newRow("operating flow only") << 0.0 << 0.0 << 0.0 << 0.0 << 140.0;
    QTest::newRow("interim dividend 10 held positive, subtracted") << 10.0 << 0.0 << 0.0 << -10.0 << 130.0;
    QTest::newRow("equity redemption 10 cancels the dividend") << 10.0 << 10.0 << 0.0 << 0.0 << 140.0;
    // 99 is put into four members at once, and the financing flow must stay at 0.
    QTest::newRow("own shares, grants, other contributions: no flow") << 0.0 << 0.0 << 99.0 << 0.0 << 140.0;
}

void TestEstadosFinancieros::flujosDeEfectivo()
{
    QFETCH(double, dividendo);
    QFETCH(double, amortizacionInstrumentos);
    QFETCH(double, fueraDeTodoFlujo);
    QFETCH(double, financiacion);
    QFETCH(double, cajaFinal);

    C_Cashflow_indirecto nuevo;
    QCOMPARE(nuevo.E_Aumento_disminucion_neta_del_efectivo_o_equivalentes(), 0.0);
    QCOMPARE(nuevo.Efectivo_o_equivalentes_al_final_del_ejercicio(), 0.0);

    C_Cashflow_indirecto c;
    c.Efectivo_o_equivalentes_al_comienzo_del_Ejercicio = 100;
    c_FE_activiades_explotacion &a = c.A_Flujo_de_efectivo_explotacion;
    // 50 + 20 - 30 = 40 is the operating flow that all rows share.
    a.i1_Resultado_del_ejercicio_antes_de_impuestos = 50;
    a.i2_Ajuste_del_Resultado.a_Amortizacion_del_inmovilizado = 20;
    a.i3_Cambios_en_el_capital_corriente.a_Existencias = -30;
    c_FE_actividades_financiacion &f = c.C_Flujo_de_efectivo_financiacion;
    f.i11_Pagos_dividendos_remuneraciones_instrumentos_patrimonio.a2_Dividendos_a_cuenta = dividendo;
    c_CyP_instrumentos_patrimonio &ip = f.i09_Cobros_y_pagos_por_instrumentos_de_patrimonio;
    ip.b_Amortizacion_Instrumentos_Patrimonio = amortizacionInstrumentos;
    ip.c_Adquisicion_Instrumentos_Patrimonio_Propio = fueraDeTodoFlujo;
    ip.d_Enajenacion_Instrumentos_Patrimonio_Propio = fueraDeTodoFlujo;
    ip.e_Subvenciones_donaciones_legados = fueraDeTodoFlujo;
    ip.F_OtrasAportacionesSocioas.Aportaciones = fueraDeTodoFlujo;

    QCOMPARE(a.i5_Flujo_efectivo_activades_explotacion(), 40.0);
    QCOMPARE(a.total(), 40.0);
    QCOMPARE(f.i12_Flujos_Efectivo_Activiades_Financiacion(), financiacion);
    // E is the change in cash, so the opening 100 comes off the closing cash: in the dividend row
    // 130 - 100 = 30, which is 40 - 10.
    QCOMPARE(c.E_Aumento_disminucion_neta_del_efectivo_o_equivalentes(), cajaFinal - 100);
    QCOMPARE(c.Efectivo_o_equivalentes_al_final_del_ejercicio(), cajaFinal);

    // The exchange-rate effect enters E directly.
    c.d_Efectivo_variaciones_Tipos_cambio = -5;
    QCOMPARE(c.Efectivo_o_equivalentes_al_final_del_ejercicio(), cajaFinal - 5);

    // An overflow in the flows gives 0 for E, which the closing cash then
    // adds to the opening cash; an overflow of the closing cash itself gives 0.
    c.B_Flujo_de_efectivo_inversion.i6_Pagos_por_inversiones.a_Empresas_grupo = kEnorme;
    c.B_Flujo_de_efectivo_inversion.i7_Cobros_por_desinversiones.a_empresas_del_grupo = kEnorme;
    QCOMPARE(c.E_Aumento_disminucion_neta_del_efectivo_o_equivalentes(), 0.0);
    QCOMPARE(c.Efectivo_o_equivalentes_al_final_del_ejercicio(), 100.0);
    // Taken back to 0 so that the next overflow arises in the closing cash alone.
    c.B_Flujo_de_efectivo_inversion.i6_Pagos_por_inversiones.a_Empresas_grupo = 0;
    c.B_Flujo_de_efectivo_inversion.i7_Cobros_por_desinversiones.a_empresas_del_grupo = 0;
    a.i1_Resultado_del_ejercicio_antes_de_impuestos = kEnorme;
    c.Efectivo_o_equivalentes_al_comienzo_del_Ejercicio = kEnorme;
    // Beside kEnorme the small amounts are lost in the precision of a double, so E comes out as
    // kEnorme. Adding an opening cash of the same size then leaves the range.
    QCOMPARE(c.E_Aumento_disminucion_neta_del_efectivo_o_equivalentes(), kEnorme);
    QCOMPARE(c.Efectivo_o_equivalentes_al_final_del_ejercicio(), 0.0);
}

void TestEstadosFinancieros::coleccionPorClaveYPosicion()
{
    C_Balances_Situacion balances;
    // The elements are shared pointers, and the checks compare the pointers: the collection has to
    // give back the same statement, not an equal one.
    const auto nMenos1 = std::make_shared<C_Balance_Situacion>();
    const auto n = std::make_shared<C_Balance_Situacion>();
    balances.Add(nMenos1, QStringLiteral("Año N-1"));
    balances.Add(n, QStringLiteral("Año N"));
    QCOMPARE(balances.Count(), 2);
    QCOMPARE(balances.Item(QStringLiteral("Año N")), n);
    // Positions count from 1, so the second element added is at 2.
    QCOMPARE(balances.Item(2), n);
    // The index operator takes a key or a position as Item does, and case is ignored for Ñ as
    // well.
    QCOMPARE(balances[QStringLiteral("AÑO n")], n);
    QCOMPARE(balances[1], nMenos1);

    QList<std::shared_ptr<C_Balance_Situacion>> orden;
    for (const auto &b : balances)
        orden << b;
    QCOMPARE(orden, (QList<std::shared_ptr<C_Balance_Situacion>> { nMenos1, n }));

    balances.Remove(QStringLiteral("año n-1"));
    QCOMPARE(balances.Count(), 1);
    // The element behind the removed one moves up to position 1.
    QCOMPARE(balances.Item(1), n);

    // A statement taken before Clear stays usable.
    C_PYGs cuentas;
    cuentas.Add(std::make_shared<C_PYG>(*common::messages()), QStringLiteral("Año N+1"));
    // This copy shares ownership, so the account outlives the removal of the collection's own
    // pointer. A reference to the stored pointer would not.
    const std::shared_ptr<C_PYG> tomada = cuentas.Item(1);
    cuentas.Clear();
    QCOMPARE(cuentas.Count(), 0);
    tomada->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = 5;
    QCOMPARE(tomada->Resultado_de_Explotacion(), 5.0);
    // Clear must free the key too; otherwise this Add would fail as a duplicate.
    cuentas.Add(tomada, QStringLiteral("Año N+1"));
    QCOMPARE(cuentas.Count(), 1);

    C_Cashflows_indirectos flujos;
    QCOMPARE(flujos.MostrarError, false);
}

// The numbers are those of Visual Basic: 5 for an unknown key, 9 for a position out of range and
// 457 for a key already in use.
void TestEstadosFinancieros::erroresDeLaColeccion_data()
{
    QTest::addColumn<QString>("operacion");
    QTest::addColumn<int>("error");

    QTest::newRow("Item of a key never added") << QStringLiteral("item Año N+4") << 5;
    QTest::newRow("Item past the count") << QStringLiteral("item 6") << 9;
    QTest::newRow("Item at position 0") << QStringLiteral("item 0") << 9;
    QTest::newRow("Remove of a key never added") << QStringLiteral("remove Año N+4") << 5;
    QTest::newRow("Remove past the count") << QStringLiteral("remove 6") << 9;
    QTest::newRow("Add under a key present in other letters") << QStringLiteral("add AÑO N+2") << 457;
}

void TestEstadosFinancieros::erroresDeLaColeccion()
{
    QFETCH(QString, operacion);
    QFETCH(int, error);

    C_Cashflows_indirectos flujos;
    // Five elements, so 6 is the first position past the end. The keys are narrow literals with ñ
    // and have to be decoded as UTF-8.
    for (const char *clave : { "Año N-1", "Año N", "Año N+1", "Año N+2", "Año N+3" })
        flujos.Add(std::make_shared<C_Cashflow_indirecto>(), QString::fromUtf8(clave));

    const QString verbo = operacion.section(u' ', 0, 0);
    // Everything after the first blank is the argument, because the keys contain a blank
    // themselves.
    const QString argumento = operacion.section(u' ', 1);
    bool esNumero = false;
    // The conversion succeeds only when the whole argument is a number. 6 is therefore taken as a
    // position, and Año N+4 as a key.
    const int posicion = argumento.toInt(&esNumero);
    const int obtenido = vbErrorOf([&] {
        if (verbo == QLatin1String("add"))
            flujos.Add(std::make_shared<C_Cashflow_indirecto>(), argumento);
        else if (verbo == QLatin1String("remove") && esNumero)
            flujos.Remove(posicion);
        else if (verbo == QLatin1String("remove"))
            flujos.Remove(argumento);
        else if (esNumero)
            flujos.Item(posicion);
        else
            flujos.Item(argumento);
    });
    QVERIFY2(obtenido == error, qPrintable(QStringLiteral("%1: error %2").arg(operacion).arg(obtenido)));
    // No failed operation may leave a trace; in particular, a refused Add must not have appended
    // its element.
    QCOMPARE(flujos.Count(), 5);
}

// Each row holds the key stored, the key looked for and whether they count as the same. Two keys
// match if they differ only in case, each letter being folded to one letter.
void TestEstadosFinancieros::busquedaPorClavePlegada_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("buscada");
    QTest::addColumn<bool>("encontrada");

    QTest::newRow("the same key") << QStringLiteral("Año N") << QStringLiteral("Año N") << true;
    QTest::newRow("ñ in capitals") << QStringLiteral("Año N+1") << QStringLiteral("AÑO n+1") << true;
    QTest::newRow("accented capitals")
        << QStringLiteral("Ñandú Ártico") << QStringLiteral("ñANDÚ árTICO") << true;
    QTest::newRow("an accent is no other case")
        << QStringLiteral("Árbol") << QStringLiteral("arbol") << false;
    QTest::newRow("n is not ñ") << QStringLiteral("Año") << QStringLiteral("ano") << false;
    QTest::newRow("ß is one letter, not ss")
        << QStringLiteral("Straße") << QStringLiteral("STRASSE") << false;
    // Each of these letters takes four bytes in UTF-8 and two units in a QString. Folding one
    // 16-bit unit at a time would miss the match.
    QTest::newRow("a letter beyond 16 bits")
        << QString::fromUtf8("\xF0\x90\x90\x80x") << QString::fromUtf8("\xF0\x90\x90\xA8X") << true;
    // The first letter outside ASCII stands near the end, so a comparison that begins on plain
    // ASCII letters has to go on correctly from there.
    QTest::newRow("a long key with ñ past its start")
        << QStringLiteral("Operaciones_continuadas.Gastos_de_Personal_del_año")
        << QStringLiteral("OPERACIONES_CONTINUADAS.GASTOS_DE_PERSONAL_DEL_AÑO") << true;
    // Both keys have the same length, beginning and end, and differ in one character in the
    // middle.
    QTest::newRow("long keys that differ in one letter")
        << QStringLiteral("Amortizacion_del_inmobilizado.i681_amortizacion")
        << QStringLiteral("Amortizacion_del_inmobilizado.i682_amortizacion") << false;
    // The Kelvin sign folds to k, so a text with a character outside ASCII may still match a key
    // made of ASCII letters alone.
    QTest::newRow("a sign that folds to an ASCII letter")
        << QStringLiteral("Kilos_de_mercaderias") << QStringLiteral("\u212Ailos_de_mercaderias") << true;
    QTest::newRow("a longer key") << QStringLiteral("Año") << QStringLiteral("Años") << false;
    // A null QString and an empty one are the same key.
    QTest::newRow("the empty key") << QString() << QStringLiteral("") << true;
}

void TestEstadosFinancieros::busquedaPorClavePlegada()
{
    QFETCH(QString, clave);
    QFETCH(QString, buscada);
    QFETCH(bool, encontrada);

    KeyedCollection<int> c;
    // Another element comes first, so a lookup that gave back the first element whatever the key
    // would be noticed.
    c.Add(std::make_shared<int>(1), QStringLiteral("otra"));
    const auto elemento = std::make_shared<int>(2);
    c.Add(elemento, clave);
    // The collection must agree with the general text comparison on what counts as the same key.
    QCOMPARE(common::textEquals(clave, buscada), encontrada);

    QCOMPARE(c.contains(buscada), encontrada);
    // find answers an unknown key with a null pointer, where Item raises error 5.
    QCOMPARE(c.find(buscada), encontrada ? elemento.get() : nullptr);
    if (encontrada) {
        QCOMPARE(c.Item(buscada), elemento);
        QCOMPARE(vbErrorOf([&] { c.Add(std::make_shared<int>(3), buscada); }), 457);
    } else {
        QCOMPARE(vbErrorOf([&] { c.Item(buscada); }), 5);
    }
    // The refused Add in the first branch must not have changed the count.
    QCOMPARE(c.Count(), 2);
}

// Removing an element shifts those behind it, so the positions kept for their keys have to follow.
// The slot removes from the middle and from the front, adds again and clears, checking all the
// remaining keys after each step.
void TestEstadosFinancieros::quitarMantieneElIndice()
{
    KeyedCollection<int> c;
    const QStringList claves { QStringLiteral("Año N-1"), QStringLiteral("Año N"), QStringLiteral("Año N+1"),
                               QStringLiteral("Año N+2"), QStringLiteral("Año N+3") };
    for (qsizetype i = 0; i < claves.size(); ++i)
        c.Add(std::make_shared<int>(int(i)), claves.at(i));

    // Every key still reaches the element at its new position.
    const auto comprobar = [&](const QStringList &quedan) {
        // A failed check inside the lambda leaves only the lambda. The failure is still recorded,
        // but the slot goes on with its next step.
        QCOMPARE(c.Count(), qint32(quedan.size()));
        for (qsizetype i = 0; i < quedan.size(); ++i) {
            QVERIFY2(c.find(quedan.at(i)) == c.Item(qint32(i + 1)).get(), qPrintable(quedan.at(i)));
            // Looking up the key in capitals shows that the folded form was kept up to date as
            // well.
            QCOMPARE(c.Item(quedan.at(i).toUpper()), c.Item(qint32(i + 1)));
        }
    };

    // Año N+1 moves from position 3 to 2, and the two behind it move up likewise.
    c.Remove(QStringLiteral("AÑO N"));
    QVERIFY(!c.contains(QStringLiteral("Año N")));
    comprobar({ claves[0], claves[2], claves[3], claves[4] });

    c.Remove(1);
    QCOMPARE(c.find(claves[0]), nullptr);
    comprobar({ claves[2], claves[3], claves[4] });

    // A key removed may be added again, at the end.
    c.Add(std::make_shared<int>(9), QStringLiteral("año n"));
    // The freed key goes to the end, at position 4, and not back to its old place at 2. It was
    // added in small letters and is found below as Año N.
    QCOMPARE(*c.Item(4), 9);
    comprobar({ claves[2], claves[3], claves[4], claves[1] });

    // A failed removal changes nothing.
    QCOMPARE(vbErrorOf([&] { c.Remove(QStringLiteral("Año N-1")); }), 5);
    // Four elements are left, so 5 is the first position out of range.
    QCOMPARE(vbErrorOf([&] { c.Remove(5); }), 9);
    comprobar({ claves[2], claves[3], claves[4], claves[1] });

    c.Clear();
    QVERIFY(!c.contains(claves[2]));
    // This would raise 457 if Clear had emptied the elements but kept their keys.
    c.Add(std::make_shared<int>(1), claves[2]);
    comprobar({ claves[2] });
}

// The moc file is included after this line because the class with Q_OBJECT is declared in this
// source file and not in a header.
VENNICK_TEST_MAIN(TestEstadosFinancieros)
#include "tst_estadosfinancieros.moc"
