// The projectable lines of the three profit-and-loss blocks: member path of
// the line (the definition's key) and its column code in the statement row.

#include "statements/definicionproyeccion.h"

#include "common/errortrap.h"

#include <array>

namespace statements {

namespace {

// Row order matters: registrar adds the definitions in this order, and RellenarTabla walks them by
// position. The size is part of the type, so a new row needs a new count; with a count too high,
// the missing rows would be empty and registered as such. Tributos, Gastos_de_constitucion,
// Exceso_provisiones and Otros_resultados, among others, have no row, so they can be read through
// C_PYG::valor but have no projection definition.
constexpr std::array<RegistroDefinicion, 25> kOperacionesContinuadas { {
    { u"Importe_neto_de_la_cifra_de_negocios", u"PYG1" },
    { u"Variacion_de_existencias_de_productos", u"PYG2" },
    { u"Trabajos_realizados", u"PYG3" },
    { u"Otros_ingresos_explotacion", u"PYG5" },
    { u"Gastos_de_Personal", u"PYG6" },
    { u"Aprovisionamientos.i4_otros", u"60" },
    { u"Aprovisionamientos.i600_compras_mercaderias", u"600" },
    { u"Aprovisionamientos.i601_compras_materias_primas", u"601" },
    { u"Aprovisionamientos.i602_compras_otros_aprovisionamientos", u"602" },
    { u"Amortizacion_del_inmobilizado.i680_Amortizacion_del_inmobilizado_intangible", u"680" },
    { u"Amortizacion_del_inmobilizado.i681_amortizacion_del_inmobilizado_materias", u"681" },
    { u"Amortizacion_del_inmobilizado.i682_amortizacion_inversiones_inmobiliarias", u"682" },
    { u"Amortizacion_del_inmobilizado.Otros", u"68" },
    { u"Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.i620_Gastos_investigacion_y_"
      u"desarrollo",
      u"620" },
    { u"Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.i621_Arrendamientos_y_canones",
      u"621" },
    { u"Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.i622_Reparaciones_Y_conservacion",
      u"622" },
    { u"Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.i623_Servicios_de_PRofesionales",
      u"623" },
    { u"Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.i624_Transportes", u"624" },
    { u"Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.i625_Primas_de_seguros", u"625" },
    { u"Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.i626_Servicios_Bancarios", u"626" },
    { u"Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.i627_Publicidad_propaganda", u"627" },
    { u"Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.i628_Suministros", u"628" },
    { u"Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.i629_otros_servicios", u"629" },
    { u"Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.i631_otros_tributos", u"631" },
    { u"Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.Otros", u"62" },
} };

// Unlike the operating paths, these begin with the name of the block, spelt as C_PYG::valor
// expects it.
constexpr std::array<RegistroDefinicion, 2> kIngresosFinancieros { {
    { u"Ingresos_Financieros.a_Imputacion_subvenciones", u"PYG13A" },
    { u"Ingresos_Financieros.b_Otros_ingresos_financieros", u"PYG13B" },
} };

constexpr std::array<RegistroDefinicion, 6> kGastosFinancieros { {
    { u"Gastos_financieros.i660_Gastos_financieros_actualizacion_de_provisiones", u"660" },
    { u"Gastos_financieros.i661_Intereses_Obliaciones_bonos", u"661" },
    { u"Gastos_financieros.i662_Intereses_deudas", u"662" },
    { u"Gastos_financieros.i664_Dividendos_Acciones_Participaciones", u"664" },
    { u"Gastos_financieros.i665_Intereses_Descuento_Efectos", u"665" },
    { u"Gastos_financieros.i669_Otros_gastos_financieros", u"669" },
} };

// A fresh, empty collection and one default definition per row, in order.
void registrar(c_Definicion_Proyecciones &DPS, std::span<const RegistroDefinicion> tabla)
{
    // Without this, a second registration would add the same keys again on top of the first set.
    DPS.Clear();
    // toString makes owned copies of the views for the collection. Nothing is rolled back: if an
    // Add throws at the third row, the first two definitions stay in DPS.
    for (const RegistroDefinicion &fila : tabla)
        DPS.Add(std::make_unique<c_Definicion_Proyeccion>(), fila.campo.toString(), fila.VarKey.toString());
}

} // namespace

// The span points into a constant array with static storage, so callers may keep it but must not
// expect a copy. The benchmark of the keyed look-up draws its keys from these three tables.
std::span<const RegistroDefinicion> tablaOperacionesContinuadas()
{
    return kOperacionesContinuadas;
}

std::span<const RegistroDefinicion> tablaIngresosFinancieros()
{
    return kIngresosFinancieros;
}

std::span<const RegistroDefinicion> tablaGastosFinancieros()
{
    return kGastosFinancieros;
}

// Starts from an empty collection, so settings already loaded into DPS are lost; it has to run
// before CargarDPS, as the constructor does. The trap wraps the whole registration, so one failure
// ends it at that row and gives one message, not one for each remaining row.
void registrarOperacionesContinuadas(c_Definicion_Proyecciones &DPS, common::MessageService &mensajes)
{
    common::trappedWithPrefix(mensajes, u"Error al CrearDefinicionProyecciones: ",
                              [&] { registrar(DPS, kOperacionesContinuadas); });
}

// Takes no message service, so a caller can notice a failure only from DPS.Count() being below 2.
void registrarIngresosFinancieros(c_Definicion_Proyecciones &DPS)
{
    try {
        registrar(DPS, kIngresosFinancieros);
    } catch (...) {
        // This block ends its registration without a message.
    }
}

// Same course as for the operating block, with 6 rows and its own message prefix.
void registrarGastosFinancieros(c_Definicion_Proyecciones &DPS, common::MessageService &mensajes)
{
    common::trappedWithPrefix(mensajes, u"Error en CrearDefinicionProyecciones:",
                              [&] { registrar(DPS, kGastosFinancieros); });
}

} // namespace statements
