#include "businessplan/calc/entorno.h"
#include "businessplan/calc/estadosplan.h"
#include "common/messageservice.h"
#include "common/vberror.h"
#include "common/vbmath.h"

#include <cmath>

namespace businessplan {

namespace {

using common::vbAdd;
using common::vbSubtract;

const QString kDescuadre = QStringLiteral("Error en los estados de flujo de tesorería: no cuadra la tesorería "
                                          "final del ejercicio con la tesorería del balance.");

// Every line to the cent, as the report prints it: the blocks, E and the
// cash at the end then add up from the printed lines.
void alCentimo(C_Cashflow_indirecto &s)
{
    c_FE_activiades_explotacion &a = s.A_Flujo_de_efectivo_explotacion;
    c_Pagos_por_inversiones &b = s.B_Flujo_de_efectivo_inversion.Pagos_por_inversiones;
    c_FE_actividades_financia &c = s.C_Flujo_de_efectivo_financiacion;
    c_CypInstrumenPasiFinancie &deudas = c.Cobros_y_pagos_por_instrumentos_de_pasivo_financiero;
    for (double *linea :
         { &a.Resultado_del_ejercicio_antes_de_impuestos,
           &a.Ajuste_del_Resultado.Amortizacion_del_inmovilizado, &a.Ajuste_del_Resultado.Gastos_financieros,
           &a.Cambios_en_el_capital_corriente.Existencias,
           &a.Cambios_en_el_capital_corriente.Deudores_y_otras_cuentas_a_cobrar,
           &a.Cambios_en_el_capital_corriente.Acreedores_y_otras_cuentas_a_pagas,
           &a.Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.Pagos_de_intereses,
           &a.Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.Cobro_pagos_impuesto_sobre_beneficio,
           &b.Inmovilizado_intangible, &b.Inmovilizado_material,
           &c.Cobros_y_pagos_por_instrumentos_de_patrimonio.Emision_de_instrumentos_de_patrimonio
                .Aportaciones_de_los_socios,
           &deudas.Emision.Deudas_con_entidades_de_credito_y_otros_pasivos_financieros,
           &deudas.Devolucion_y_amortizacion.Deudas_con_entidades_de_credito })
        *linea = common::roundToCent(*linea);
}

// Statement 1, the start-up: from nothing to the opening balance sheet.
void arranque(C_Cashflow_indirecto &s, const C_Balance_Situacion &apertura)
{
    const C_activo &a = apertura.activo;
    const c_Patrimonio_neto_y_Pasivo &pn = apertura.Patrimonio_neto_y_Pasivo;
    s.A_Flujo_de_efectivo_explotacion.Cambios_en_el_capital_corriente.Deudores_y_otras_cuentas_a_cobrar
        = -a.Activo_Corriente.Deudores.total();
    c_Pagos_por_inversiones &inversiones = s.B_Flujo_de_efectivo_inversion.Pagos_por_inversiones;
    inversiones.Inmovilizado_intangible = -a.Activo_No_Corriente.Inmovilizado_intangible.total();
    inversiones.Inmovilizado_material = -a.Activo_No_Corriente.Inmovilizado_material.total();
    c_FE_actividades_financia &c = s.C_Flujo_de_efectivo_financiacion;
    c.Cobros_y_pagos_por_instrumentos_de_patrimonio.Emision_de_instrumentos_de_patrimonio.Aportaciones_de_los_socios
        = pn.Patrimonio_neto.Fondos_Propios.total();
    c.Cobros_y_pagos_por_instrumentos_de_pasivo_financiero.Emision
        .Deudas_con_entidades_de_credito_y_otros_pasivos_financieros
        = vbAdd(pn.Pasivo_no_corriente.Deudas_a_largo.total(), pn.Pasivo_corriente.Deudas_a_corto.total());
    alCentimo(s);
    s.Efectivo_o_equivalentes_al_comienzo_del_Ejercicio = 0.0;
    s.Efectivo_o_equivalentes_al_final_del_ejercicio
        = vbAdd(s.Efectivo_o_equivalentes_al_comienzo_del_Ejercicio,
                s.E_Aumento_disminucion_neta_del_efectivo_o_equivalentes());
}

// Statement of one plan year: its account and the change between the
// balance sheets that open and close it.
void año(C_Cashflow_indirecto &s, const C_PYG &cuenta, const C_Balance_Situacion &inicio,
         const C_Balance_Situacion &fin, double efectivoInicial)
{
    c_FE_activiades_explotacion &a = s.A_Flujo_de_efectivo_explotacion;
    a.Resultado_del_ejercicio_antes_de_impuestos = cuenta.Resultado_antes_de_impuestos();
    // The account's charge, made to the cent where it is made: the fixed
    // assets of the balance sheets lose the same.
    a.Ajuste_del_Resultado.Amortizacion_del_inmovilizado = -cuenta.Operaciones_continuadas.Amortizacion_del_inmobilizado;
    // Interest is added back and paid out again, so it shows on its own.
    a.Ajuste_del_Resultado.Gastos_financieros = cuenta.Gastos_financieros.total();
    const C_Activo_Corriente &ci = inicio.activo.Activo_Corriente;
    const C_Activo_Corriente &cf = fin.activo.Activo_Corriente;
    a.Cambios_en_el_capital_corriente.Existencias = -vbSubtract(cf.Existencias, ci.Existencias);
    a.Cambios_en_el_capital_corriente.Deudores_y_otras_cuentas_a_cobrar
        = -vbSubtract(cf.Deudores.total(), ci.Deudores.total());
    // The change in current liabilities without that of the short-term debts
    // and of the profit tax owed, which the tax line pays.
    const c_Pasivo_corriente &pi = inicio.Patrimonio_neto_y_Pasivo.Pasivo_corriente;
    const c_Pasivo_corriente &pf = fin.Patrimonio_neto_y_Pasivo.Pasivo_corriente;
    const double impuestoDebido = vbSubtract(pf.Acreedores_comerciales.Acreedores_por_impuesto_de_sociedades,
                                             pi.Acreedores_comerciales.Acreedores_por_impuesto_de_sociedades);
    a.Cambios_en_el_capital_corriente.Acreedores_y_otras_cuentas_a_pagas = vbSubtract(
        vbSubtract(
            vbSubtract(vbSubtract(pf.total(), pi.total()), vbSubtract(pf.Deudas_a_corto.Deudas_con_entidades_de_credito,
                                                                       pi.Deudas_a_corto.Deudas_con_entidades_de_credito)),
            vbSubtract(pf.Deudas_a_corto.Otros_Pasivos_financieros, pi.Deudas_a_corto.Otros_Pasivos_financieros)),
        impuestoDebido);
    a.Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.Pagos_de_intereses = -cuenta.Gastos_financieros.total();
    // The tax paid in the year: the year's tax less what stays owed at its
    // end, and less the credit that stays deferred (the tax of the year
    // before is paid in this one).
    const double diferido = vbSubtract(fin.activo.Activo_No_Corriente.Activos_por_impuesto_diferido,
                                       inicio.activo.Activo_No_Corriente.Activos_por_impuesto_diferido);
    a.Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.Cobro_pagos_impuesto_sobre_beneficio
        = vbAdd(vbSubtract(cuenta.Impuestos_sobre_beneficios, diferido), impuestoDebido);
    double &devolucion
        = s.C_Flujo_de_efectivo_financiacion.Cobros_y_pagos_por_instrumentos_de_pasivo_financiero
              .Devolucion_y_amortizacion.Deudas_con_entidades_de_credito;
    // What the sheet that opens the year holds short term falls due in it
    // (a plan year borrows nothing new).
    devolucion = -pi.Deudas_a_corto.total();
    alCentimo(s);
    s.Efectivo_o_equivalentes_al_comienzo_del_Ejercicio = efectivoInicial;
    s.Efectivo_o_equivalentes_al_final_del_ejercicio = common::roundToCent(
        vbAdd(efectivoInicial, s.E_Aumento_disminucion_neta_del_efectivo_o_equivalentes()));
}

} // namespace

void C_Cashflows_indirectos::CargarDatos(const C_PYGs &pygs, const C_Balances_Situacion &balances,
                                          bool MostrarError, const Entorno &entorno)
{
    try {
        arranque(*Item(1), *balances.Item(1));
        for (qint32 k = 2; k <= 6; ++k) {
            C_Cashflow_indirecto &s = *Item(k);
            const C_Balance_Situacion &fin = *balances.Item(k);
            año(s, *pygs.Item(k - 1), *balances.Item(k - 1), fin,
                Item(k - 1)->Efectivo_o_equivalentes_al_final_del_ejercicio);
            const double efectivoBalance = fin.activo.Activo_Corriente.Efectivo_y_otros_activos.total();
            const double d = std::abs(vbSubtract(s.Efectivo_o_equivalentes_al_final_del_ejercicio, efectivoBalance));
            // Rounding differences up to one unit disappear into the
            // payables, the line that is a difference of the sheets' totals,
            // so that the printed lines still add up to the closing cash.
            if (d <= 1.0) {
                double &acreedores = s.A_Flujo_de_efectivo_explotacion.Cambios_en_el_capital_corriente
                                         .Acreedores_y_otras_cuentas_a_pagas;
                acreedores = common::roundToCent(
                    vbAdd(acreedores,
                          vbSubtract(efectivoBalance, s.Efectivo_o_equivalentes_al_final_del_ejercicio)));
                s.Efectivo_o_equivalentes_al_final_del_ejercicio = efectivoBalance;
            } else if (MostrarError) {
                common::MessageRequest aviso;
                aviso.icon = common::MessageIcon::Exclamation;
                aviso.text = kDescuadre;
                entorno.mensajes.message(aviso);
            }
        }
    } catch (const common::VbError &) {
        // Ends silently; statements not reached keep their values.
    }
}

} // namespace businessplan
