/*
 * Adds up one year's profit-and-loss account from its stored lines: the group totals feed the
 * operating result, the financial result joins it to give the result before tax, and the tax line
 * closes the year. Operating and tax lines carry their own sign, so the results are plain sums.
 * Rounding changes the stored lines, and totals read afterwards follow them.
 */
#include "businessplan/calc/pyg.h"

#include "common/vbmath.h"
#include "statements/sumas.h"

namespace businessplan {

using statements::suma;

double c_aprovisionamientos::total() const
{
    return suma({ Consumo_de_mercaderias, Consumo_de_materias_primas_y_otras_materias_consumemibles });
}

double c_gastos_de_personal::total() const
{
    return suma({ Sueldos_salarios_y_asimilados, Cargas_sociales });
}

double c_Servicios_exteriores::total() const
{
    return suma({ gastos_generales, Gastos_de_constitucion });
}

double c_oGastos_explotacion::total() const
{
    return suma({ Servicios_exteriores.total(), Tributos });
}

// Totals are not stored, so rounding these twelve lines in place is enough. A line added to the
// account must join this list, or the results would mix rounded and unrounded amounts.
void C_PYG::alCentimo()
{
    c_Operaciones_continuadas &o = Operaciones_continuadas;
    c_Servicios_exteriores &se = o.Otros_gastos_explotacion.Servicios_exteriores;
    for (double *linea :
         { &o.Importe_neto_de_la_cifra_de_negocios, &o.Variacion_de_existencias_de_productos,
           &o.Aprovisionamientos.Consumo_de_mercaderias,
           &o.Aprovisionamientos.Consumo_de_materias_primas_y_otras_materias_consumemibles,
           &o.Gastos_de_Personal.Sueldos_salarios_y_asimilados, &o.Gastos_de_Personal.Cargas_sociales,
           &se.gastos_generales, &se.Gastos_de_constitucion, &o.Otros_gastos_explotacion.Tributos,
           &o.Amortizacion_del_inmobilizado, &Gastos_financieros.Por_deudas_con_Terceros,
           &Impuestos_sobre_beneficios })
        *linea = common::roundToCent(*linea);
}

double C_PYG::Resultado_de_Explotacion() const
{
    const c_Operaciones_continuadas &o = Operaciones_continuadas;
    return suma({ o.Importe_neto_de_la_cifra_de_negocios, o.Variacion_de_existencias_de_productos,
                  o.Aprovisionamientos.total(), o.Gastos_de_Personal.total(), o.Otros_gastos_explotacion.total(),
                  o.Amortizacion_del_inmobilizado });
}

// An expense of 300 becomes -300, so that the result before tax can simply add it.
double C_PYG::Resultado_financiero() const
{
    return -Gastos_financieros.total();
}

double C_PYG::Resultado_antes_de_impuestos() const
{
    return suma({ Resultado_de_Explotacion(), Resultado_financiero() });
}

// The tax already has its sign: 1000 before tax and a tax of -250 give 750.
double C_PYG::resultado_del_ejercicio() const
{
    return suma({ Resultado_antes_de_impuestos(), Impuestos_sobre_beneficios });
}

} // namespace businessplan
