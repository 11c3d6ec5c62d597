/*
 * Adds up the profit-and-loss tree and answers single lines of it by path. Each node's total hands
 * its leaves and the totals of its sub-nodes to suma, and the result functions of C_PYG chain from
 * the operating result to the result of the year; nothing is cached, so a changed leaf shows in
 * the next call. Constructing an account also registers the projection definitions of its three
 * blocks in their DPS collections, which CargarDPS fills with the model's settings. Reading by
 * path goes through the constant table lineas, which has to be extended by hand when a line is
 * added.
 */
#include "statements/pyg.h"

#include "common/messageservice.h"
#include "statements/sumas.h"

#include <QStringView>

namespace statements {

// The four amounts stand side by side: i4_otros is added to the other three, so it must not
// already contain them. With -100, -50, 0 and -5 the total is -155.
double c_aprovisionamientos::total() const
{
    return suma({ i600_compras_mercaderias, i601_compras_materias_primas,
                  i602_compras_otros_aprovisionamientos, i4_otros });
}

// i631_otros_tributos counts here, while c_oGastos_explotacion adds its own Tributos two levels
// up; an amount entered in both would reach the operating result twice.
double C_GastosGenerales::total() const
{
    return suma({ i620_Gastos_investigacion_y_desarrollo, i621_Arrendamientos_y_canones,
                  i622_Reparaciones_Y_conservacion, i623_Servicios_de_PRofesionales, i624_Transportes,
                  i625_Primas_de_seguros, i626_Servicios_Bancarios, i627_Publicidad_propaganda,
                  i628_Suministros, i629_otros_servicios, i631_otros_tributos, Otros });
}

double c_Servicios_exteriores::total() const
{
    // The inner total is checked for overflow by its own suma, so an error there leaves before
    // this sum starts.
    return suma({ gastos_generales.total(), Gastos_de_constitucion });
}

double c_oGastos_explotacion::total() const
{
    return suma({ Servicios_exteriores.total(), Tributos });
}

double C_Amortizacion_inmo::total() const
{
    // Otros is left out: with -10, -20, -5 and an Otros of -7 the total is -35. Adding it here
    // would change the operating result, which takes this total.
    return suma({ i680_Amortizacion_del_inmobilizado_intangible, i681_amortizacion_del_inmobilizado_materias,
                  i682_amortizacion_inversiones_inmobiliarias });
}

c_Operaciones_continuadas::c_Operaciones_continuadas(common::MessageService &mensajes)
{
    // DPS is a member and so already built when the body runs. The registration clears and fills
    // it without touching the amounts.
    registrarOperacionesContinuadas(DPS, mensajes);
}

void c_Operaciones_continuadas::CargarDPS(qint64 idano, data::OConexionBasedatos &conexion,
                                          common::MessageService &mensajes)
{
    DPS.CargarDPS(idano, conexion, mensajes);
}

c_Gastos_financieros::c_Gastos_financieros(common::MessageService &mensajes)
{
    registrarGastosFinancieros(DPS, mensajes);
}

double c_Gastos_financieros::total() const
{
    return suma({ i660_Gastos_financieros_actualizacion_de_provisiones, i661_Intereses_Obliaciones_bonos,
                  i662_Intereses_deudas, i664_Dividendos_Acciones_Participaciones,
                  i665_Intereses_Descuento_Efectos, i669_Otros_gastos_financieros });
}

void c_Gastos_financieros::CargarDPS(qint64 idano, data::OConexionBasedatos &conexion,
                                     common::MessageService &mensajes)
{
    DPS.CargarDPS(idano, conexion, mensajes);
}

// Members are built in the order the header declares them, so the operating definitions are
// registered before those of the financial expenses, and failure messages come in that order.
// Ingresos_Financieros follows with its default constructor, which takes no message service.
// mensajes is passed on but not kept, so valor obtains a service through common::messages().
C_PYG::C_PYG(common::MessageService &mensajes)
    : Operaciones_continuadas(mensajes)
    , Gastos_financieros(mensajes)
{ }

c_Ingresos_financieros::c_Ingresos_financieros()
{
    // A failure is swallowed inside registrarIngresosFinancieros, so construction goes on,
    // possibly with fewer than 2 definitions in DPS.
    registrarIngresosFinancieros(DPS);
}

double c_Ingresos_financieros::total() const
{
    return suma({ a_Imputacion_subvenciones, b_Otros_ingresos_financieros });
}

void c_Ingresos_financieros::CargarDPS(qint64 idano, data::OConexionBasedatos &conexion,
                                       common::MessageService &mensajes)
{
    DPS.CargarDPS(idano, conexion, mensajes);
}

namespace {

// One readable line: its path and the function that fetches it. ruta is a view of a string
// literal, which lives as long as the program, so it cannot dangle; a path built at run time would
// not do here. leer is a plain function pointer, so the lambdas of the table must capture nothing
// and take the account as their argument.
struct Linea
{
    QStringView ruta;
    double (*leer)(const C_PYG &);
};

// The paths valor answers, in the order it tries them.
const Linea lineas[] = {
    { u"Importe_neto_de_la_cifra_de_negocios",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios;
      } },
    { u"Variacion_de_existencias_de_productos",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Variacion_de_existencias_de_productos;
      } },
    { u"Trabajos_realizados",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Trabajos_realizados;
      } },
    { u"Otros_ingresos_explotacion",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Otros_ingresos_explotacion;
      } },
    { u"Gastos_de_Personal",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Gastos_de_Personal;
      } },
    // The path lacks the "no_" of the member's name.
    { u"Imputaciones_Subvenciones_inmovilizado_financiero",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Imputaciones_Subvenciones_inmovilizado_no_financiero;
      } },
    { u"Exceso_provisiones",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Exceso_provisiones;
      } },
    { u"Deterioro_resultado_enajenaciones_inmovilizado",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Deterioro_resultado_enajenaciones_inmovilizado;
      } },
    { u"Otros_resultados",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Otros_resultados;
      } },
    { u"Aprovisionamientos.i4_otros",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Aprovisionamientos.i4_otros;
      } },
    { u"Aprovisionamientos.i600_compras_mercaderias",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Aprovisionamientos.i600_compras_mercaderias;
      } },
    { u"Aprovisionamientos.i601_compras_materias_primas",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Aprovisionamientos.i601_compras_materias_primas;
      } },
    { u"Aprovisionamientos.i602_compras_otros_aprovisionamientos",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Aprovisionamientos.i602_compras_otros_aprovisionamientos;
      } },
    { u"Otros_gastos_explotacion.Tributos",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Otros_gastos_explotacion.Tributos;
      } },
    { u"Otros_gastos_explotacion.Servicios_exteriores.Gastos_de_constitucion",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores
              .Gastos_de_constitucion;
      } },
#define STATEMENTS_GASTO_GENERAL(miembro)                                                                    \
    {                                                                                                        \
        u"Otros_gastos_explotacion.Servicios_exteriores.gastos_generales." #miembro, [](const C_PYG &p) {    \
            return p.Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales  \
                .miembro;                                                                                    \
        }                                                                                                    \
    }
    STATEMENTS_GASTO_GENERAL(i620_Gastos_investigacion_y_desarrollo),
    STATEMENTS_GASTO_GENERAL(i621_Arrendamientos_y_canones),
    STATEMENTS_GASTO_GENERAL(i622_Reparaciones_Y_conservacion),
    STATEMENTS_GASTO_GENERAL(i623_Servicios_de_PRofesionales),
    STATEMENTS_GASTO_GENERAL(i624_Transportes),
    STATEMENTS_GASTO_GENERAL(i625_Primas_de_seguros),
    STATEMENTS_GASTO_GENERAL(i626_Servicios_Bancarios),
    STATEMENTS_GASTO_GENERAL(i627_Publicidad_propaganda),
    STATEMENTS_GASTO_GENERAL(i628_Suministros),
    STATEMENTS_GASTO_GENERAL(i629_otros_servicios),
    STATEMENTS_GASTO_GENERAL(i631_otros_tributos),
    STATEMENTS_GASTO_GENERAL(Otros),
#undef STATEMENTS_GASTO_GENERAL
    { u"Amortizacion_del_inmobilizado.i680_Amortizacion_del_inmobilizado_intangible",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Amortizacion_del_inmobilizado
              .i680_Amortizacion_del_inmobilizado_intangible;
      } },
    { u"Amortizacion_del_inmobilizado.i681_amortizacion_del_inmobilizado_materias",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Amortizacion_del_inmobilizado
              .i681_amortizacion_del_inmobilizado_materias;
      } },
    { u"Amortizacion_del_inmobilizado.i682_amortizacion_inversiones_inmobiliarias",
      [](const C_PYG &p) {
          return p.Operaciones_continuadas.Amortizacion_del_inmobilizado
              .i682_amortizacion_inversiones_inmobiliarias;
      } },
    { u"Amortizacion_del_inmobilizado.Otros",
      [](const C_PYG &p) {
          // Readable by path although C_Amortizacion_inmo::total skips it, so the four lines of
          // this block read through valor can add up to something other than its total.
          return p.Operaciones_continuadas.Amortizacion_del_inmobilizado.Otros;
      } },
    { u"Ingresos_Financieros.a_Imputacion_subvenciones",
      [](const C_PYG &p) {
          return p.Ingresos_Financieros.a_Imputacion_subvenciones;
      } },
    { u"Ingresos_Financieros.b_Otros_ingresos_financieros",
      [](const C_PYG &p) {
          return p.Ingresos_Financieros.b_Otros_ingresos_financieros;
      } },
    { u"Gastos_financieros.i660_Gastos_financieros_actualizacion_de_provisiones",
      [](const C_PYG &p) {
          return p.Gastos_financieros.i660_Gastos_financieros_actualizacion_de_provisiones;
      } },
    { u"Gastos_financieros.i661_Intereses_Obliaciones_bonos",
      [](const C_PYG &p) {
          return p.Gastos_financieros.i661_Intereses_Obliaciones_bonos;
      } },
    { u"Gastos_financieros.i662_Intereses_deudas",
      [](const C_PYG &p) {
          return p.Gastos_financieros.i662_Intereses_deudas;
      } },
    { u"Gastos_financieros.i664_Dividendos_Acciones_Participaciones",
      [](const C_PYG &p) {
          return p.Gastos_financieros.i664_Dividendos_Acciones_Participaciones;
      } },
    { u"Gastos_financieros.i665_Intereses_Descuento_Efectos",
      [](const C_PYG &p) {
          return p.Gastos_financieros.i665_Intereses_Descuento_Efectos;
      } },
    { u"Gastos_financieros.i669_Otros_gastos_financieros",
      [](const C_PYG &p) {
          return p.Gastos_financieros.i669_Otros_gastos_financieros;
      } },
};

} // namespace

// Scans the table from the top and returns on the first match. The paths all differ, so their
// order affects only the speed. Only detail lines of the three blocks are listed: asking for a
// subtotal such as "Aprovisionamientos", or for Impuestos_sobre_beneficios or Diferencias_Cambio,
// ends in the message.
double C_PYG::valor(const QString &item) const
{
    for (const Linea &l : lineas) {
        if (item == l.ruta)
            return l.leer(*this);
    }
    // No row matched. The 0 returned after the message is also a legal amount, so the value alone
    // does not tell the caller an unknown path from an empty line.
    common::MessageRequest aviso;
    aviso.text = QStringLiteral("Valor no encontrado: ") + item;
    common::messages()->message(aviso);
    return 0.0;
}

double C_PYG::Resultado_de_Explotacion() const
{
    const c_Operaciones_continuadas &oc = Operaciones_continuadas;
    // Sub-blocks enter through their totals, never leaf by leaf, or their amounts would count
    // twice. Turnover 1000, purchases -400, personnel -300, other operating expenses -100 and
    // depreciation -50, with the rest 0, give 150.
    return suma({ oc.Importe_neto_de_la_cifra_de_negocios, oc.Variacion_de_existencias_de_productos,
                  oc.Trabajos_realizados, oc.Aprovisionamientos.total(), oc.Otros_ingresos_explotacion,
                  oc.Gastos_de_Personal, oc.Otros_gastos_explotacion.total(),
                  oc.Amortizacion_del_inmobilizado.total(),
                  oc.Imputaciones_Subvenciones_inmovilizado_no_financiero, oc.Exceso_provisiones,
                  oc.Deterioro_resultado_enajenaciones_inmovilizado, oc.Otros_resultados });
}

double C_PYG::Resultado_financiero() const
{
    return suma({ Ingresos_Financieros.total(), Gastos_financieros.total(), Variacion_valor_razonable,
                  Diferencias_Cambio, Deterioro_resultado_enajenaciones });
}

double C_PYG::Resultado_antes_de_impuestos() const
{
    return suma({ Resultado_de_Explotacion(), Resultado_financiero() });
}

double C_PYG::resultado_del_ejercicio() const
{
    // The tax is added because it already carries its sign: 150 from operations and -30 financial
    // make 120 before tax, and a tax of -30 leaves 90. One call walks the whole tree, so an
    // overflow in any node's sum surfaces here.
    return suma({ Resultado_antes_de_impuestos(), Impuestos_sobre_beneficios });
}

} // namespace statements
