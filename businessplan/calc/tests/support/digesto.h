/*
 * Flattens balance sheets, profit-and-loss accounts and indirect cash flows into name and amount
 * pairs, then into text. An overload per statement type picks the fields and hands them to a small
 * collector; the text templates choose that overload by the argument's type and build up from one
 * statement to a collection to a whole CDatos. The order of the lines is the order of the calls,
 * so it is part of the result. The statements are only read, and nothing is kept between calls.
 */
#pragma once

// Every line of the plan's statements as text, one "statement: line = value"
// per line with full precision, so that two loads compare as a whole and a
// difference names its line.
#include "businessplan/calc/cdatos.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace plantest {

// Full precision: two values print alike only when they are the same double.
inline QString importe(double v)
{
    // 17 significant digits are enough to tell any two finite doubles apart: 0.3 gives
    // 0.29999999999999999, while 0.1 + 0.2 gives 0.30000000000000004. Values that are not a number
    // all print alike, so as text they compare equal.
    return QString::number(v, 'g', 17);
}

// One line of a statement: its name and amount.
struct Linea
{
    QString nombre;
    double valor = 0.0;
};
using Lineas = QList<Linea>;

// The lines of one statement in a fixed order.
class Digesto
{
public:
    // The name is read as Latin-1, one character per byte, which is why the names passed in are
    // written without accents.
    void operator()(const char *linea, double v) { m_lineas.append({ QLatin1String(linea), v }); }
    Lineas lineas() const { return m_lineas; }

private:
    Lineas m_lineas;
};

// Assets first, then equity, then debts, each side closed by its total. The references only
// shorten the nested paths into the sheet and copy nothing.
inline Lineas lineas(const businessplan::C_Balance_Situacion &b)
{
    const auto &intangible = b.activo.Activo_No_Corriente.Inmovilizado_intangible;
    const auto &material = b.activo.Activo_No_Corriente.Inmovilizado_material;
    const auto &ac = b.activo.Activo_Corriente;
    const auto &pn = b.Patrimonio_neto_y_Pasivo;
    const auto &fp = pn.Patrimonio_neto.Fondos_Propios;
    const auto &largo = pn.Pasivo_no_corriente.Deudas_a_largo;
    const auto &corto = pn.Pasivo_corriente.Deudas_a_corto;
    const auto &acr = pn.Pasivo_corriente.Acreedores_comerciales;
    Digesto d;
    d("Desarrollo", intangible.Desarrollo);
    d("Concesiones", intangible.Concesiones);
    d("Patentes_licencias", intangible.Patentes_licencias);
    d("Aplicaciones_informaticas", intangible.Aplicaciones_informaticas);
    d("Otro_inmovilizado_intangible", intangible.Otro_inmovilizado_intangible);
    d("Terrenos_y_Construcciones", material.Terrenos_y_Construcciones);
    d("Instalaciones_tecnicas", material.Instalaciones_tecnicas_y_otro_inmovilizado_material);
    d("Inmovilizado_en_curso", material.Inmovilizado_en_curso_y_anticipos);
    d("Activos_por_impuesto_diferido", b.activo.Activo_No_Corriente.Activos_por_impuesto_diferido);
    d("Existencias", ac.Existencias);
    d("Clientes_por_ventas", ac.Deudores.Clientes_por_ventas);
    d("Otros_creditos", ac.Deudores.Otros_creditos);
    d("deudor_por_IVA", ac.Deudores.deudor_por_IVA);
    d("Tesoreria", ac.Efectivo_y_otros_activos.Tesoreria);
    d("Otros_activos_liquidos", ac.Efectivo_y_otros_activos.Otros_activos_liquidos_Equivalentes);
    d("Total activo", b.activo.total());
    d("Capital", fp.Capital);
    d("Reservas", fp.Reservas.Legal_y_estatutarias);
    d("Remanente", fp.Resultados_de_ejercicios_anteriores.Remanente);
    d("Resultados_negativos",
      fp.Resultados_de_ejercicios_anteriores.Resultados_negativos_de_ejercicios_anteriores);
    d("resultado_del_ejercicio", fp.resultado_del_ejercicio);
    d("Dividendo_a_cuenta", fp.Dividendo_a_cuenta.Dividendo_a_cuenta);
    // Long-term and short-term debts have fields of the same names; without the prefix two lines
    // of one sheet would read alike.
    d("Largo entidades de credito", largo.Deudas_con_entidades_de_credito);
    d("Largo otros pasivos", largo.Otros_Pasivos_financieros);
    d("Corto entidades de credito", corto.Deudas_con_entidades_de_credito);
    d("Corto otros pasivos", corto.Otros_Pasivos_financieros);
    d("Proveedores", acr.Proveedores);
    d("Acreedores_varios", acr.Acreedores_varios);
    d("Acreedores_por_IVA", acr.Acreedores_por_IVA);
    d("Acreedores_por_impuesto_de_sociedades", acr.Acreedores_por_impuesto_de_sociedades);
    // Both totals are listed and not compared here, so a sheet that does not balance shows as two
    // different values in the text.
    d("Total patrimonio neto y pasivo", pn.total());
    return d.lineas();
}

// Income and expense fields are taken as stored, with no change of sign. The three results at the
// end are worked out by the account's own methods when called, so they also cover how the account
// adds itself up.
inline Lineas lineas(const businessplan::C_PYG &p)
{
    const auto &o = p.Operaciones_continuadas;
    const auto &servicios = o.Otros_gastos_explotacion.Servicios_exteriores;
    Digesto d;
    d("Importe_neto_de_la_cifra_de_negocios", o.Importe_neto_de_la_cifra_de_negocios);
    d("Variacion_de_existencias", o.Variacion_de_existencias_de_productos);
    d("Consumo_de_mercaderias", o.Aprovisionamientos.Consumo_de_mercaderias);
    d("Consumo_de_materias_primas",
      o.Aprovisionamientos.Consumo_de_materias_primas_y_otras_materias_consumemibles);
    d("Sueldos_salarios", o.Gastos_de_Personal.Sueldos_salarios_y_asimilados);
    d("Cargas_sociales", o.Gastos_de_Personal.Cargas_sociales);
    d("gastos_generales", servicios.gastos_generales);
    d("Gastos_de_constitucion", servicios.Gastos_de_constitucion);
    d("Tributos", o.Otros_gastos_explotacion.Tributos);
    d("Amortizacion_del_inmobilizado", o.Amortizacion_del_inmobilizado);
    d("Gastos_financieros", p.Gastos_financieros.Por_deudas_con_Terceros);
    d("Impuestos_sobre_beneficios", p.Impuestos_sobre_beneficios);
    d("Resultado_de_Explotacion", p.Resultado_de_Explotacion());
    d("Resultado_antes_de_impuestos", p.Resultado_antes_de_impuestos());
    d("resultado_del_ejercicio", p.resultado_del_ejercicio());
    return d.lineas();
}

// Follows the statement's blocks A, B and C. A and C close with their totals; B is given by its
// two investment lines alone.
inline Lineas lineas(const businessplan::C_Cashflow_indirecto &s)
{
    const auto &a = s.A_Flujo_de_efectivo_explotacion;
    const auto &capital = a.Cambios_en_el_capital_corriente;
    const auto &otros = a.Otros_flujos_de_efectivo_de_las_actividades_de_explotacion;
    const auto &inversiones = s.B_Flujo_de_efectivo_inversion.Pagos_por_inversiones;
    const auto &c = s.C_Flujo_de_efectivo_financiacion;
    const auto &pasivo = c.Cobros_y_pagos_por_instrumentos_de_pasivo_financiero;
    Digesto d;
    d("Resultado_antes_de_impuestos", a.Resultado_del_ejercicio_antes_de_impuestos);
    d("Amortizacion_del_inmovilizado", a.Ajuste_del_Resultado.Amortizacion_del_inmovilizado);
    d("Gastos_financieros", a.Ajuste_del_Resultado.Gastos_financieros);
    d("Existencias", capital.Existencias);
    d("Deudores", capital.Deudores_y_otras_cuentas_a_cobrar);
    d("Acreedores", capital.Acreedores_y_otras_cuentas_a_pagas);
    d("Pagos_de_intereses", otros.Pagos_de_intereses);
    d("Impuesto_sobre_beneficio", otros.Cobro_pagos_impuesto_sobre_beneficio);
    d("A explotacion", a.total());
    d("Inversion intangible", inversiones.Inmovilizado_intangible);
    d("Inversion material", inversiones.Inmovilizado_material);
    d("Aportaciones_de_los_socios",
      c.Cobros_y_pagos_por_instrumentos_de_patrimonio.Emision_de_instrumentos_de_patrimonio
          .Aportaciones_de_los_socios);
    d("Emision de deudas", pasivo.Emision.Deudas_con_entidades_de_credito_y_otros_pasivos_financieros);
    d("Devolucion de deudas", pasivo.Devolucion_y_amortizacion.Deudas_con_entidades_de_credito);
    d("C financiacion", c.total());
    d("Efectivo al comienzo", s.Efectivo_o_equivalentes_al_comienzo_del_Ejercicio);
    // The net change is computed on the call, while the opening and closing cash are stored
    // fields, so the three lines can be set against one another.
    d("Aumento neto", s.E_Aumento_disminucion_neta_del_efectivo_o_equivalentes());
    d("Efectivo al final", s.Efectivo_o_equivalentes_al_final_del_ejercicio);
    return d.lineas();
}

// "<statement>: <line> = <value>" for every line of one statement.
template<class Estado> QStringList digesto(const QString &estado, const Estado &e)
{
    QStringList texto;
    // The statement types live in another namespace, so a new type's lineas() overload must be
    // declared above this template to be found. The three texts are put in by one arg() call, so a
    // percent sign in a name is not taken for a placeholder. A capital of 3000 gives "Balances Año
    // 0: Capital = 3000".
    for (const Linea &l : lineas(e))
        texto << QStringLiteral("%1: %2 = %3").arg(estado, l.nombre, importe(l.valor));
    return texto;
}

// Every statement of a collection in order, the one at position i named
// "Año " and primerAño + i - 1, as the collections key them.
template<class Coleccion> QStringList digesto(const QString &nombre, const Coleccion &estados, int primerAño)
{
    QStringList texto;
    // Items count from 1, and each is dereferenced, so none up to Count() may be null. With
    // primerAño 0 the first item is "Año 0"; with 1 it is "Año 1". An empty collection adds no
    // lines.
    for (qint32 i = 1; i <= estados.Count(); ++i)
        texto << digesto(QStringLiteral("%1 Año %2").arg(nombre).arg(primerAño + i - 1), *estados.Item(i));
    return texto;
}

// The whole load: balance sheets, accounts and cash flows (a collection not
// made shows as such).
inline QStringList digesto(const businessplan::CDatos &datos)
{
    QStringList texto;
    // Balance sheets are numbered from 0 and the other two from 1. The "none" line keeps a
    // collection that was not made distinct from an empty one, which leaves no trace in the text.
    texto << (datos.Balances ? digesto(QStringLiteral("Balances"), *datos.Balances, 0)
                             : QStringList { QStringLiteral("Balances: none") });
    texto << (datos.pygs ? digesto(QStringLiteral("pygs"), *datos.pygs, 1)
                         : QStringList { QStringLiteral("pygs: none") });
    texto << (datos.CFIs ? digesto(QStringLiteral("CFIs"), *datos.CFIs, 1)
                         : QStringList { QStringLiteral("CFIs: none") });
    return texto;
}

} // namespace plantest
