/*
 * Computes the subtotals of the indirect cash-flow tree on demand, from the bottom up. Each block
 * adds its own amounts, the three activity flows add their blocks, and the statement adds the
 * flows to reach the net change in cash and then closing cash. The methods are const and keep no
 * result, so they may be called in any order and reflect the amounts held at that moment. An
 * overflow in a lower total travels up as an exception until one of the two statement-level
 * results turns it into 0.
 */
#include "statements/cashflowindirecto.h"

#include "common/vbmath.h"
#include "statements/sumas.h"

namespace statements {

double c_ajuste_del_resultado::total() const
{
    return suma({ a_Amortizacion_del_inmovilizado, b_Correcciones_valorativas, c_Variacion_subvenciones,
                  d_imputacion_subvenciones, e_resultados_bajas_enajenaciones_inmovilizado,
                  f_resultados_bajas_enajenaciones_instrumentos_financieros, g_ingresos_financieros,
                  h_Gastos_financieros, i_diferencias_cambio,
                  j_variacion_valor_razonable_instrumentos_financieros, k_otros_ingresos_gastos });
}

// The amounts are effects on cash, not changes in the balances: a rise of 200 in inventory is held
// as -200, a rise of 150 in payables as 150, and together they give -50.
double c_cambios_capital_corriente::total() const
{
    return suma({ a_Existencias, b_Deudores_y_otras_cuentas_a_cobrar, c_Otros_activos_corrientes,
                  d_Acreedores_y_otras_cuentas_a_pagas, e_otros_pasivos_corrientes,
                  f_otros_activos_pasivos_no_corrientes });
}

double c_otrosPC::total() const
{
    return suma({ Entradas, Salidas });
}

double cOFEAE::total() const
{
    return suma({ a_Pagos_de_intereses, b_Cobro_pagos_impuesto_sobre_beneficio, c_Cobros_intereses,
                  d_Cobros_pagos_impuestos_beneficios, Otros_pagos_cobros.total() });
}

double c_FE_activiades_explotacion::total() const
{
    return suma({ i1_Resultado_del_ejercicio_antes_de_impuestos, i2_Ajuste_del_Resultado.total(),
                  i3_Cambios_en_el_capital_corriente.total(),
                  i4_Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.total() });
}

// The same figure as total() under the name that the net change in cash reads, so a change to
// total() also changes the statement's result.
double c_FE_activiades_explotacion::i5_Flujo_efectivo_activades_explotacion() const
{
    return total();
}

double c_Pagos_por_inversiones::total() const
{
    return suma({ a_Empresas_grupo, b_inmovilizado_intangible, c_inmovilizado_material,
                  d_inversiones_inmobiliarias, e_otros_activos_financieros,
                  f_activos_no_corrientes_mantenidos_venta, g_unidad_negocio, h_otros_activos });
}

double c_pagos_desinversiones::total() const
{
    return suma({ a_empresas_del_grupo, b_inmovilizado_intangible, c_inmovilizado_material,
                  d_inversiones_inmobiliarias, e_otros_activos_financieros,
                  f_activos_no_corrientes_mantenidos_venta, g_unidad_negocio, h_otros_activos });
}

// Payments are held negative, so adding gives the net flow: payments of -800 and receipts of 300
// make -500.
double c_FE_actividad_inversion::i8_Flujo_Efectivo_activiades_inversion() const
{
    return suma({ i6_Pagos_por_inversiones.total(), i7_Cobros_por_desinversiones.total() });
}

double c_otrasaportasocios::total() const
{
    return suma({ Aportaciones, Amortizacionas });
}

double c_CyP_instrumentos_patrimonio::total() const
{
    return suma({ a_Emision_de_instrumentos_de_patrimonio.total(), b_Amortizacion_Instrumentos_Patrimonio });
}

double c_Emision::total() const
{
    return suma({ i1_obligaciones_y_otros_valores_negociables,
                  i2_Deudas_con_entidades_de_credito_y_otros_pasivos_financieros,
                  i3_deudas_con_empresas_del_grupo_asociados, i4_otras_deudas });
}

double c_Devolucion_y_amortizacion::total() const
{
    return suma({ i1_Obligaciones_otros_valores_negociables, i2_Deudas_con_entidades_de_credito,
                  i3_deudas_con_empresas_del_grupo, i4_otras_deudas });
}

// Repayments are negative, so 1000 of new debt and -400 repaid give 600.
double c_CypInstrumenPasiFinancie::total() const
{
    return suma({ Emision.total(), Devolucion_y_amortizacion.total() });
}

double c_diviRemuInstPatri::total() const
{
    return suma({ a1_Dividendo_resultados_ejercicios_anteriores, a2_Dividendos_a_cuenta,
                  b_Remuneracion_otros_instrumentos_patrimonio });
}

double c_FE_actividades_financiacion::i12_Flujos_Efectivo_Activiades_Financiacion() const
{
    // Dividends paid are positive amounts, so they are subtracted here: 100 from equity, 50 from
    // liabilities and 30 of dividends give 120. Storing them as negative would raise the flow
    // instead.
    return common::vbSubtract(suma({ i09_Cobros_y_pagos_por_instrumentos_de_patrimonio.total(),
                                     i10_Cobros_y_pagos_por_instrumentos_de_pasivo_financiero.total() }),
                              i11_Pagos_dividendos_remuneraciones_instrumentos_patrimonio.total());
}

double C_Cashflow_indirecto::E_Aumento_disminucion_neta_del_efectivo_o_equivalentes() const
{
    // The three flows are evaluated inside the lambda, so an overflow in a nested block also gives
    // 0 here, not a partial sum.
    return ceroSiError([this] {
        return suma({ A_Flujo_de_efectivo_explotacion.i5_Flujo_efectivo_activades_explotacion(),
                      B_Flujo_de_efectivo_inversion.i8_Flujo_Efectivo_activiades_inversion(),
                      C_Flujo_de_efectivo_financiacion.i12_Flujos_Efectivo_Activiades_Financiacion(),
                      d_Efectivo_variaciones_Tipos_cambio });
    });
}

double C_Cashflow_indirecto::Efectivo_o_equivalentes_al_final_del_ejercicio() const
{
    // The net change has already replaced its own arithmetic error with 0 when it arrives here, so
    // this outer guard covers the addition of opening cash.
    return ceroSiError([this] {
        return suma({ E_Aumento_disminucion_neta_del_efectivo_o_equivalentes(),
                      Efectivo_o_equivalentes_al_comienzo_del_Ejercicio });
    });
}

} // namespace statements
