/*
 * Adds up the indirect cash-flow statement from its lines upwards: each total() sums the lines of
 * its block or the totals nested in it, and the net change in cash adds the three activity blocks.
 * Signs are already in the lines, so every step is a plain sum. No total is stored, so a line
 * rounded or corrected later shows in the next read.
 */
#include "businessplan/calc/cashflowindirecto.h"

#include "statements/sumas.h"

namespace businessplan {

using statements::suma;

double c_ajuste_del_resultado::total() const
{
    return suma({ Amortizacion_del_inmovilizado, Gastos_financieros });
}

double c_cambios_capital_corriente::total() const
{
    // Growth in stocks or receivables arrives negative: stocks going from 100 to 130 are held here
    // as -30.
    return suma({ Existencias, Deudores_y_otras_cuentas_a_cobrar, Acreedores_y_otras_cuentas_a_pagas });
}

double cOFEAE::total() const
{
    return suma({ Pagos_de_intereses, Cobro_pagos_impuesto_sobre_beneficio });
}

double c_FE_activiades_explotacion::total() const
{
    return suma({ Resultado_del_ejercicio_antes_de_impuestos, Ajuste_del_Resultado.total(),
                  Cambios_en_el_capital_corriente.total(),
                  Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.total() });
}

double c_Pagos_por_inversiones::total() const
{
    return suma({ Inmovilizado_intangible, Inmovilizado_material });
}

double c_CypInstrumenPasiFinancie::total() const
{
    return suma({ Emision.total(), Devolucion_y_amortizacion.total() });
}

double c_FE_actividades_financia::total() const
{
    return suma({ Cobros_y_pagos_por_instrumentos_de_patrimonio.total(),
                  Cobros_y_pagos_por_instrumentos_de_pasivo_financiero.total() });
}

double C_Cashflow_indirecto::E_Aumento_disminucion_neta_del_efectivo_o_equivalentes() const
{
    // The block totals are read inside the lambda so that an error in a nested sum is caught too.
    return statements::ceroSiError([this] {
        return suma({ B_Flujo_de_efectivo_inversion.total(), A_Flujo_de_efectivo_explotacion.total(),
                      C_Flujo_de_efectivo_financiacion.total() });
    });
}

} // namespace businessplan
