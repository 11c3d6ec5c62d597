/*
 * Moves the figures of a balance sheet, a profit-and-loss account and an indirect cash flow
 * between their nested members and the columns of an accounting row. Constant tables pair column
 * names with small functions that reach a member or work out a total, and the loaders, the writers
 * and the name lists all walk these tables. Writers send each value to a DestinoFila as a list and
 * a position, and DestinoRecordset turns the position back into a name through columnasLista, so
 * writing order and list order must stay identical. Loaders first put 0 in null fields, then read,
 * then cancel the pending row change. The cash flow is only written here, and the totals are
 * worked out on saving instead of being read back.
 */
#include "statements/filacontable.h"

#include "common/errortrap.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "statements/balancesituacion.h"
#include "statements/cashflowindirecto.h"
#include "statements/pyg.h"
#include "statements/sumas.h"

#include <cmath>
#include <span>

namespace statements {

namespace {

// --- balance sheet ------------------------------------------------------------

C_Activo_No_Corriente &anc(C_Balance_Situacion &b)
{
    // This accessor and the ones below return a reference into b itself, not a copy. The table
    // functions need that to hand out a double & that is still valid after they return.
    return b.activo.Activo_No_Corriente;
}
C_Activo_Corriente &ac(C_Balance_Situacion &b)
{
    return b.activo.Activo_Corriente;
}
c_Patrimonio_neto &pn(C_Balance_Situacion &b)
{
    return b.Patrimonio_neto_y_Pasivo.Patrimonio_neto;
}
c_Fondos_propios &fp(C_Balance_Situacion &b)
{
    return b.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
}
C_Pasivo_no_corriente &pnc(C_Balance_Situacion &b)
{
    return b.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente;
}
c_Pasivo_corriente &pc(C_Balance_Situacion &b)
{
    return b.Patrimonio_neto_y_Pasivo.Pasivo_corriente;
}

// One balance column: the member it is read into (none: written only) and,
// when it differs, the value it is written from.
struct ColumnaBalance
{
    // Passed to the recordset as spelled here, for reading and for writing; nombresEnMinusculas
    // lowers a copy of it for its own list.
    QStringView nombre;
    // A lambda without captures converts to this pointer, so the tables need no objects or
    // allocation. The lambdas must spell out "-> double &", because the default return type would
    // be a plain double that Cargar_Datos could not assign through.
    double &(*miembro)(C_Balance_Situacion &);
    // Takes precedence over miembro when both are set. An entry needs at least one of the two,
    // because Guardar_Datos calls miembro whenever this pointer is null.
    double (*escrito)(C_Balance_Situacion &);
};

// In the order in which both operations handle them; nta (the squared total
// of assets) is handled by Guardar_Datos itself.
const ColumnaBalance columnasBalance[] = {
    { u"naai",
      [](C_Balance_Situacion &b) -> double & {
          return anc(b).Inmovilizado_intangible.Otro_inmovilizado_intangible;
      },
      nullptr },
    { u"naaii",
      [](C_Balance_Situacion &b) -> double & {
          return anc(b).Inmovilizado_material.Otro_inmovilizado_material;
      },
      nullptr },
    { u"naaiii", [](C_Balance_Situacion &b) -> double & { return anc(b).Inversiones_Inmobiliarias; },
      nullptr },
    { u"naaiv",
      [](C_Balance_Situacion &b) -> double & { return anc(b).Inversiones_empresas_grupo_largo_plazo; },
      nullptr },
    { u"naav", [](C_Balance_Situacion &b) -> double & { return anc(b).Inversiones_financieras_largo_plazo; },
      nullptr },
    { u"NAAVI", [](C_Balance_Situacion &b) -> double & { return anc(b).Activos_por_impuesto_diferido; },
      nullptr },
    { u"NAAVII", [](C_Balance_Situacion &b) -> double & { return anc(b).Deudas_comerciales_no_corrientes; },
      nullptr },
    { u"NABI", [](C_Balance_Situacion &b) -> double & { return ac(b).Existencias; }, nullptr },
    { u"nabii", nullptr,
      [](C_Balance_Situacion &b) {
          // The one entry of this table without a member: a load skips nabii, and the next three
          // entries fill members of the same Deudores block. A save writes whatever the block's
          // total is at that moment.
          return ac(b).Deudores.total();
      } },
    { u"NABII1", [](C_Balance_Situacion &b) -> double & { return ac(b).Deudores.Clientes_por_ventas; },
      nullptr },
    { u"nabii2",
      [](C_Balance_Situacion &b) -> double & {
          return ac(b).Deudores.Accionistas_Socios_por_desembolsos_exigidos;
      },
      nullptr },
    { u"nabii3", [](C_Balance_Situacion &b) -> double & { return ac(b).Deudores.Otros_Deudores; }, nullptr },
    { u"nabiii",
      [](C_Balance_Situacion &b) -> double & {
          return ac(b).Inversiones_empresas_grupo_y_asociadas_corto_plazo;
      },
      nullptr },
    { u"nabiv", [](C_Balance_Situacion &b) -> double & { return ac(b).Inversiones_financieras_corto_plazo; },
      nullptr },
    { u"nabv", [](C_Balance_Situacion &b) -> double & { return ac(b).Periodificaciones; }, nullptr },
    { u"NABVI", [](C_Balance_Situacion &b) -> double & { return ac(b).Efectivo_y_otros_activos.Tesoreria; },
      nullptr },
    { u"NPA1I1", [](C_Balance_Situacion &b) -> double & { return fp(b).Capital.Capitar_escriturado; },
      nullptr },
    { u"NPA1I2", [](C_Balance_Situacion &b) -> double & { return fp(b).Capital.Capital_no_exigido; },
      nullptr },
    { u"npa1II", [](C_Balance_Situacion &b) -> double & { return fp(b).Prima_emision; }, nullptr },
    { u"npa1III", [](C_Balance_Situacion &b) -> double & { return fp(b).Reservas.Legal_y_estatutarias; },
      nullptr },
    { u"npa1iv",
      [](C_Balance_Situacion &b) -> double & { return fp(b).Acciones_y_participaciones_en_patrimonio; },
      nullptr },
    // Read into the losses brought forward, written as the whole prior-year block.
    { u"npa1V",
      [](C_Balance_Situacion &b) -> double & {
          // When a row written by Guardar_Datos is loaded again, the total of the whole block
          // lands in this one member; any split within the block is not restored, and its other
          // members keep what they held.
          return fp(b).Resultados_de_ejercicios_anteriores.Resultados_negativos_de_ejercicios_anteriores;
      },
      [](C_Balance_Situacion &b) {
          return fp(b).Resultados_de_ejercicios_anteriores.total();
      } },
    { u"npa1vi", [](C_Balance_Situacion &b) -> double & { return fp(b).Otras_aportaciones_socios; },
      nullptr },
    { u"npa1vii", [](C_Balance_Situacion &b) -> double & { return fp(b).resultado_del_ejercicio; }, nullptr },
    { u"npa1viii",
      [](C_Balance_Situacion &b) -> double & { return fp(b).Dividendo_a_cuenta.Dividendo_a_cuenta; },
      nullptr },
    { u"npa2", [](C_Balance_Situacion &b) -> double & { return pn(b).Ajustes_patrimonio_neto; }, nullptr },
    { u"npa3", [](C_Balance_Situacion &b) -> double & { return pn(b).Subvenciones_donaciones_y_legados; },
      nullptr },
    { u"npbi", [](C_Balance_Situacion &b) -> double & { return pnc(b).Provisiones_largo_plazo; }, nullptr },
    { u"NPBII1",
      [](C_Balance_Situacion &b) -> double & {
          return pnc(b).Deudas_a_largo.Deudas_con_entidades_de_credito;
      },
      nullptr },
    { u"npbII2",
      [](C_Balance_Situacion &b) -> double & {
          return pnc(b).Deudas_a_largo.Acreedores_por_arrendamiento_financiero;
      },
      nullptr },
    { u"npbII3",
      [](C_Balance_Situacion &b) -> double & { return pnc(b).Deudas_a_largo.Otros_Pasivos_financieros; },
      nullptr },
    { u"npbIII",
      [](C_Balance_Situacion &b) -> double & { return pnc(b).Deudas_con_empresas_grupo_largo_plazo; },
      nullptr },
    { u"npbiv", [](C_Balance_Situacion &b) -> double & { return pnc(b).Pasivos_impuestos_diferido; },
      nullptr },
    { u"npbv", [](C_Balance_Situacion &b) -> double & { return pnc(b).Periodificaciones_largo_plazo; },
      nullptr },
    { u"npbvi",
      [](C_Balance_Situacion &b) -> double & { return pnc(b).Acreedores_comerciales_no_corrientes; },
      nullptr },
    { u"npbvii",
      [](C_Balance_Situacion &b) -> double & { return pnc(b).Deudas_caracteristicas_especiales_largo_plazo; },
      nullptr },
    { u"npci", [](C_Balance_Situacion &b) -> double & { return pc(b).Provisiones_corto_plazo; }, nullptr },
    { u"npciii1",
      [](C_Balance_Situacion &b) -> double & { return pc(b).Deudas_a_corto.Deudas_con_entidades_de_credito; },
      nullptr },
    { u"npciii2",
      [](C_Balance_Situacion &b) -> double & {
          return pc(b).Deudas_a_corto.Acreedores_arrendamiento_financiero;
      },
      nullptr },
    { u"npciii3",
      [](C_Balance_Situacion &b) -> double & { return pc(b).Deudas_a_corto.Otros_Pasivos_financieros; },
      nullptr },
    { u"NpcIII", [](C_Balance_Situacion &b) -> double & { return pc(b).Deudas_empresas_grupo_corto_plazo; },
      nullptr },
    { u"npcv1", [](C_Balance_Situacion &b) -> double & { return pc(b).Acreedores_comerciales.Proveedores; },
      nullptr },
    // Read into the entered other creditors, written as the tax creditors.
    { u"npcv2",
      [](C_Balance_Situacion &b) -> double & { return pc(b).Acreedores_comerciales.Acreedores_variosN; },
      [](C_Balance_Situacion &b) {
          // A load fills Acreedores_variosN, but a save writes the result of this function, so
          // loading a row and saving it again need not leave npcv2 unchanged.
          return pc(b).Acreedores_comerciales.Acreedores_varios();
      } },
    { u"npcv", [](C_Balance_Situacion &b) -> double & { return pc(b).Periodificaciones; }, nullptr },
    { u"npcvi", [](C_Balance_Situacion &b) -> double & { return pc(b).Deudas_especiales_a_corto_plazo; },
      nullptr },
};

// The total columns written after nta, in order.
const ColumnaBalance totalesBalance[] = {
    { u"ntp", nullptr,
      [](C_Balance_Situacion &b) {
          return b.Total_Patrimonio_neto_y_Pasivo();
      } },
    { u"npa", nullptr,
      [](C_Balance_Situacion &b) {
          return pn(b).total();
      } },
    { u"npa1", nullptr,
      [](C_Balance_Situacion &b) {
          return fp(b).total();
      } },
    { u"npa1i", nullptr,
      [](C_Balance_Situacion &b) {
          return fp(b).Capital.total();
      } },
    { u"npb", nullptr,
      [](C_Balance_Situacion &b) {
          return pnc(b).total();
      } },
    { u"npbII", nullptr,
      [](C_Balance_Situacion &b) {
          return pnc(b).Deudas_a_largo.total();
      } },
    { u"npc", nullptr,
      [](C_Balance_Situacion &b) {
          return pc(b).total();
      } },
    { u"npcII", nullptr,
      [](C_Balance_Situacion &b) {
          // The members of this block are the columns npciii1 to npciii3. NpcIII is a different
          // amount, the short-term debts with group companies, in spite of the similar spelling.
          return pc(b).Deudas_a_corto.total();
      } },
    { u"npcIV", nullptr,
      [](C_Balance_Situacion &b) {
          return pc(b).Acreedores_comerciales.total();
      } },
};

// --- profit and loss ------------------------------------------------------------

// One line column: its spelling for the reader, for the writer (empty: a
// projection never writes it) and its member.
struct ColumnaPYG
{
    // Also the spelling that nombresEnMinusculas lowers for the full column list. It may differ
    // from escritura in letter case only, as in PYG6 and pyg6, or the written column would be
    // absent from that list.
    QStringView lectura;
    // Empty for pyg10, PYG11, pyg12 and the account's own lines. An empty entry takes up no
    // position in the written list.
    QStringView escritura;
    double &(*miembro)(C_PYG &);
};

c_aprovisionamientos &ap(C_PYG &p)
{
    return p.Operaciones_continuadas.Aprovisionamientos;
}
C_GastosGenerales &gg(C_PYG &p)
{
    return p.Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales;
}
C_Amortizacion_inmo &am(C_PYG &p)
{
    return p.Operaciones_continuadas.Amortizacion_del_inmobilizado;
}

// The operating lines, read before the operating block's definitions load.
const ColumnaPYG lineasExplotacion[] = {
    { u"pyg1", u"pyg1",
      [](C_PYG &p) -> double & {
          return p.Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios;
      } },
    { u"PYG2", u"PYG2",
      [](C_PYG &p) -> double & {
          return p.Operaciones_continuadas.Variacion_de_existencias_de_productos;
      } },
    { u"pyg3", u"pyg3",
      [](C_PYG &p) -> double & {
          return p.Operaciones_continuadas.Trabajos_realizados;
      } },
    { u"600", u"600",
      [](C_PYG &p) -> double & {
          return ap(p).i600_compras_mercaderias;
      } },
    { u"601", u"601",
      [](C_PYG &p) -> double & {
          return ap(p).i601_compras_materias_primas;
      } },
    { u"602", u"602",
      [](C_PYG &p) -> double & {
          return ap(p).i602_compras_otros_aprovisionamientos;
      } },
    { u"60", u"60",
      [](C_PYG &p) -> double & {
          // Column 60 is this single member, not the sum of 600, 601 and 602. The total of the
          // whole supplies block is written as pyg4.
          return ap(p).i4_otros;
      } },
    { u"pyg5", u"pyg5",
      [](C_PYG &p) -> double & {
          return p.Operaciones_continuadas.Otros_ingresos_explotacion;
      } },
    { u"PYG6", u"pyg6",
      [](C_PYG &p) -> double & {
          return p.Operaciones_continuadas.Gastos_de_Personal;
      } },
    { u"620", u"620",
      [](C_PYG &p) -> double & {
          return gg(p).i620_Gastos_investigacion_y_desarrollo;
      } },
    { u"621", u"621",
      [](C_PYG &p) -> double & {
          return gg(p).i621_Arrendamientos_y_canones;
      } },
    { u"622", u"622",
      [](C_PYG &p) -> double & {
          return gg(p).i622_Reparaciones_Y_conservacion;
      } },
    { u"623", u"623",
      [](C_PYG &p) -> double & {
          return gg(p).i623_Servicios_de_PRofesionales;
      } },
    { u"624", u"624",
      [](C_PYG &p) -> double & {
          return gg(p).i624_Transportes;
      } },
    { u"625", u"625",
      [](C_PYG &p) -> double & {
          return gg(p).i625_Primas_de_seguros;
      } },
    { u"626", u"626",
      [](C_PYG &p) -> double & {
          return gg(p).i626_Servicios_Bancarios;
      } },
    { u"627", u"627",
      [](C_PYG &p) -> double & {
          return gg(p).i627_Publicidad_propaganda;
      } },
    { u"628", u"628",
      [](C_PYG &p) -> double & {
          return gg(p).i628_Suministros;
      } },
    { u"629", u"629",
      [](C_PYG &p) -> double & {
          return gg(p).i629_otros_servicios;
      } },
    { u"631", u"631",
      [](C_PYG &p) -> double & {
          return gg(p).i631_otros_tributos;
      } },
    { u"62", u"62",
      [](C_PYG &p) -> double & {
          // Only the Otros member of the general expenses. The total that is written, pyg7,
          // belongs to the wider Otros_gastos_explotacion block.
          return gg(p).Otros;
      } },
    { u"680", u"680",
      [](C_PYG &p) -> double & {
          return am(p).i680_Amortizacion_del_inmobilizado_intangible;
      } },
    { u"681", u"681",
      [](C_PYG &p) -> double & {
          return am(p).i681_amortizacion_del_inmobilizado_materias;
      } },
    { u"682", u"682",
      [](C_PYG &p) -> double & {
          return am(p).i682_amortizacion_inversiones_inmobiliarias;
      } },
    { u"68", u"68",
      [](C_PYG &p) -> double & {
          // As with 60 and 62, the short code stands for the block's Otros member; the
          // depreciation total is written as pyg8.
          return am(p).Otros;
      } },
    { u"pyg9", u"pyg9",
      [](C_PYG &p) -> double & {
          return p.Operaciones_continuadas.Imputaciones_Subvenciones_inmovilizado_no_financiero;
      } },
    { u"pyg10",
      {},
      [](C_PYG &p) -> double & {
          return p.Operaciones_continuadas.Exceso_provisiones;
      } },
    { u"PYG11",
      {},
      [](C_PYG &p) -> double & {
          return p.Operaciones_continuadas.Deterioro_resultado_enajenaciones_inmovilizado;
      } },
    { u"pyg12",
      {},
      [](C_PYG &p) -> double & {
          return p.Operaciones_continuadas.Otros_resultados;
      } },
};

// Both lines are written, at positions 26 and 27 of the PYG list, right after the 26 operating
// lines that have a writing name (positions 0 to 25).
const ColumnaPYG lineasIngresosFinancieros[] = {
    { u"pyg13A", u"PYG13a",
      [](C_PYG &p) -> double & {
          return p.Ingresos_Financieros.a_Imputacion_subvenciones;
      } },
    { u"pyg13b", u"PYG13b",
      [](C_PYG &p) -> double & {
          return p.Ingresos_Financieros.b_Otros_ingresos_financieros;
      } },
};

// These six lines take positions 28 to 33 of the PYG list, so the computed columns start at 34.
// Adding a written line to any of the three tables moves everything after it.
const ColumnaPYG lineasGastosFinancieros[] = {
    { u"660", u"660",
      [](C_PYG &p) -> double & {
          return p.Gastos_financieros.i660_Gastos_financieros_actualizacion_de_provisiones;
      } },
    { u"661", u"661",
      [](C_PYG &p) -> double & {
          return p.Gastos_financieros.i661_Intereses_Obliaciones_bonos;
      } },
    { u"662", u"662",
      [](C_PYG &p) -> double & {
          return p.Gastos_financieros.i662_Intereses_deudas;
      } },
    { u"664", u"664",
      [](C_PYG &p) -> double & {
          return p.Gastos_financieros.i664_Dividendos_Acciones_Participaciones;
      } },
    { u"665", u"665",
      [](C_PYG &p) -> double & {
          return p.Gastos_financieros.i665_Intereses_Descuento_Efectos;
      } },
    { u"669", u"669",
      [](C_PYG &p) -> double & {
          return p.Gastos_financieros.i669_Otros_gastos_financieros;
      } },
};

// The account's own lines; the tax is written among the computed columns.
const ColumnaPYG lineasPropias[] = {
    { u"pyg15",
      {},
      [](C_PYG &p) -> double & {
          return p.Variacion_valor_razonable;
      } },
    { u"pyg16",
      {},
      [](C_PYG &p) -> double & {
          return p.Diferencias_Cambio;
      } },
    { u"pyg17",
      {},
      [](C_PYG &p) -> double & {
          return p.Deterioro_resultado_enajenaciones;
      } },
    { u"pyg19",
      {},
      [](C_PYG &p) -> double & {
          return p.Impuestos_sobre_beneficios;
      } },
};

// Assigns straight into the account through each entry's member reference. If a conversion throws,
// the lines before it keep their new values and the rest keep their old ones; there is no
// rollback.
void leerLineas(const data::Recordset &rs, C_PYG &pyg, std::span<const ColumnaPYG> lineas)
{
    for (const ColumnaPYG &c : lineas)
        c.miembro(pyg) = leerColumna(rs, c.lectura);
}

// The line columns of the profit-and-loss writer, in writing order.
const std::span<const ColumnaPYG> lineasEscritas[]
    = { lineasExplotacion, lineasIngresosFinancieros, lineasGastosFinancieros };

// Writes the lines that a projection writes, from position `posicion` on;
// gives the position after the last one.
int escribirLineas(DestinoFila &fila, const C_PYG &pyg, std::span<const ColumnaPYG> lineas, int posicion)
{
    // The members are only read here.
    C_PYG &p = const_cast<C_PYG &>(pyg);
    // The cast above is needed because the table functions take a non-const account so that the
    // loader can share them. They must go on doing nothing but return a reference, or saving would
    // change an account its caller passed as const.
    for (const ColumnaPYG &c : lineas) {
        // A skipped line does not advance posicion. For example pyg9 goes to position 25, pyg10,
        // PYG11 and pyg12 are passed over, and PYG13a goes to 26. columnasLista applies the same
        // test, which keeps names and values paired.
        if (!c.escritura.isEmpty())
            fila.poner(ListaFila::PYG, posicion++, c.miembro(p));
    }
    return posicion;
}

// The computed columns of the profit-and-loss writer, after its lines.
constexpr QStringView calculadasPYG[]
    = { u"pyg4", u"pyg7", u"pyg8", u"pyg13", u"pyg14", u"pyga1", u"pygb", u"BAI", u"PYG19", u"pyg20" };
// GuardarColumnasPYGFinales addresses these by the literal positions 0, 1 and 2, so reordering
// them means changing that function too. PYGB differs only in case from pygb in the list above,
// and both receive the financial result.
constexpr QStringView finalesPYG[] = { u"rentabilidadfinanciera", u"gastosexplotacion", u"PYGB" };

// --- cash flow ------------------------------------------------------------------

struct ColumnaCashflow
{
    QStringView nombre;
    // Takes the statement as const and returns a value, unlike the balance and account tables, so
    // this table can feed a writer but could not serve a loader.
    double (*valor)(const C_Cashflow_indirecto &);
};

using CF = C_Cashflow_indirecto;

// This accessor and the next four give read-only references to blocks of the statement, which keep
// the table entries below short without copying a block for each column.
const c_ajuste_del_resultado &a2(const CF &c)
{
    return c.A_Flujo_de_efectivo_explotacion.i2_Ajuste_del_Resultado;
}
const c_cambios_capital_corriente &a3(const CF &c)
{
    return c.A_Flujo_de_efectivo_explotacion.i3_Cambios_en_el_capital_corriente;
}
const cOFEAE &a4(const CF &c)
{
    return c.A_Flujo_de_efectivo_explotacion.i4_Otros_flujos_de_efectivo_de_las_actividades_de_explotacion;
}
const c_pagos_desinversiones &b7(const CF &c)
{
    return c.B_Flujo_de_efectivo_inversion.i7_Cobros_por_desinversiones;
}
const c_Devolucion_y_amortizacion &d(const CF &c)
{
    return c.C_Flujo_de_efectivo_financiacion.i10_Cobros_y_pagos_por_instrumentos_de_pasivo_financiero
        .Devolucion_y_amortizacion;
}

// In the order in which Guardar_Datos writes them.
const ColumnaCashflow columnasCashflow[] = {
    { u"EFTA1",
      [](const CF &c) {
          return c.A_Flujo_de_efectivo_explotacion.i1_Resultado_del_ejercicio_antes_de_impuestos;
      } },
    { u"EFTA2A",
      [](const CF &c) {
          return a2(c).a_Amortizacion_del_inmovilizado;
      } },
    { u"EFTA2D",
      [](const CF &c) {
          return a2(c).d_imputacion_subvenciones;
      } },
    { u"EFTA2G",
      [](const CF &c) {
          return a2(c).g_ingresos_financieros;
      } },
    { u"EFTA2H",
      [](const CF &c) {
          return a2(c).h_Gastos_financieros;
      } },
    { u"EFTA3A",
      [](const CF &c) {
          return a3(c).a_Existencias;
      } },
    { u"EFTA3B",
      [](const CF &c) {
          return a3(c).b_Deudores_y_otras_cuentas_a_cobrar;
      } },
    { u"EFTA3C",
      [](const CF &c) {
          return a3(c).c_Otros_activos_corrientes;
      } },
    { u"EFTA3D",
      [](const CF &c) {
          return a3(c).d_Acreedores_y_otras_cuentas_a_pagas;
      } },
    { u"EFTA3E",
      [](const CF &c) {
          return a3(c).e_otros_pasivos_corrientes;
      } },
    { u"EFTA3F",
      [](const CF &c) {
          return a3(c).f_otros_activos_pasivos_no_corrientes;
      } },
    { u"EFTA4A",
      [](const CF &c) {
          return a4(c).a_Pagos_de_intereses;
      } },
    { u"EFTA4C",
      [](const CF &c) {
          return a4(c).c_Cobros_intereses;
      } },
    { u"EFTA4D",
      [](const CF &c) {
          return a4(c).d_Cobros_pagos_impuestos_beneficios;
      } },
    { u"EFTB7A",
      [](const CF &c) {
          return b7(c).a_empresas_del_grupo;
      } },
    { u"EFTB7E",
      [](const CF &c) {
          return b7(c).e_otros_activos_financieros;
      } },
    { u"EFTC10B2",
      [](const CF &c) {
          return d(c).i2_Deudas_con_entidades_de_credito;
      } },
    { u"EFTC10B3",
      [](const CF &c) {
          return d(c).i3_deudas_con_empresas_del_grupo;
      } },
    { u"EFTC10B4",
      [](const CF &c) {
          return d(c).i4_otras_deudas;
      } },
    { u"EFT_INICIAL",
      [](const CF &c) {
          // The opening cash is a stored member, while EFT_FINAL further down is worked out by a
          // function when the row is written.
          return c.Efectivo_o_equivalentes_al_comienzo_del_Ejercicio;
      } },
    { u"EFTA2",
      [](const CF &c) {
          // The 20 entries before this one (positions 0 to 19) are stored members. From here to
          // EFT_FINAL (positions 20 to 30) each value comes from a function call at the time of
          // writing.
          return a2(c).total();
      } },
    { u"EFTA3",
      [](const CF &c) {
          return a3(c).total();
      } },
    { u"EFTA4",
      [](const CF &c) {
          return a4(c).total();
      } },
    { u"EFTA5",
      [](const CF &c) {
          return c.A_Flujo_de_efectivo_explotacion.i5_Flujo_efectivo_activades_explotacion();
      } },
    { u"EFTB7",
      [](const CF &c) {
          return b7(c).total();
      } },
    { u"EFTB8",
      [](const CF &c) {
          return c.B_Flujo_de_efectivo_inversion.i8_Flujo_Efectivo_activiades_inversion();
      } },
    { u"EFTC10",
      [](const CF &c) {
          return c.C_Flujo_de_efectivo_financiacion.i10_Cobros_y_pagos_por_instrumentos_de_pasivo_financiero
              .total();
      } },
    { u"EFTC10B",
      [](const CF &c) {
          return d(c).total();
      } },
    { u"EFTC12",
      [](const CF &c) {
          return c.C_Flujo_de_efectivo_financiacion.i12_Flujos_Efectivo_Activiades_Financiacion();
      } },
    { u"EFTE",
      [](const CF &c) {
          return c.E_Aumento_disminucion_neta_del_efectivo_o_equivalentes();
      } },
    { u"EFT_FINAL",
      [](const CF &c) {
          return c.Efectivo_o_equivalentes_al_final_del_ejercicio();
      } },
    { u"EFTC11a2",
      [](const CF &c) {
          // This entry and EFTC9 are stored members again, at positions 31 and 32 after the
          // computed ones. Their place in the table alone decides their position.
          return c.C_Flujo_de_efectivo_financiacion
              .i11_Pagos_dividendos_remuneraciones_instrumentos_patrimonio.a2_Dividendos_a_cuenta;
      } },
    { u"EFTC9",
      [](const CF &c) {
          return c.C_Flujo_de_efectivo_financiacion.i09_Cobros_y_pagos_por_instrumentos_de_patrimonio
              .b_Amortizacion_Instrumentos_Patrimonio;
      } },
};

// Builds one lower-case list of the row's columns: the seven identifying columns, then those of
// the balance, the account and the cash flow, 147 names in all. The tables mix upper and lower
// case, so a name looked up in this list must be lowered first.
QStringList nombresEnMinusculas()
{
    // These columns belong to no statement table and no writer here sets them, so they have to be
    // listed by hand.
    QStringList nombres { QStringLiteral("idcontablebpgc"), QStringLiteral("idempresa"),
                          QStringLiteral("idano"),          QStringLiteral("ano"),
                          QStringLiteral("proyeccion"),     QStringLiteral("idexperimento"),
                          QStringLiteral("masprobable") };
    auto anadir = [&nombres](QStringView nombre) {
        nombres << nombre.toString().toLower();
    };
    for (const ColumnaBalance &c : columnasBalance)
        anadir(c.nombre);
    // nta is in neither balance table because Guardar_Datos writes it between the two, so it is
    // added by hand at the same place.
    anadir(u"nta");
    for (const ColumnaBalance &c : totalesBalance)
        anadir(c.nombre);
    // Goes by lectura and includes lineasPropias, so that columns which are loaded but not written
    // as lines, such as pyg10 or pyg15, are listed too.
    for (const auto lineas : { std::span<const ColumnaPYG>(lineasExplotacion),
                               std::span<const ColumnaPYG>(lineasIngresosFinancieros),
                               std::span<const ColumnaPYG>(lineasGastosFinancieros),
                               std::span<const ColumnaPYG>(lineasPropias) }) {
        for (const ColumnaPYG &c : lineas)
            anadir(c.lectura);
    }
    // Kept by hand in step with calculadasPYG and finalesPYG. pyg19 is left out because
    // lineasPropias has already added it, and pygb appears once because its two written spellings
    // become the same name in lower case.
    for (QStringView c : { u"pyg4", u"pyg7", u"pyg8", u"pyg13", u"pyg14", u"pyga1", u"pygb", u"bai", u"pyg20",
                           u"rentabilidadfinanciera", u"gastosexplotacion" })
        anadir(c);
    for (const ColumnaCashflow &c : columnasCashflow)
        anadir(c.nombre);
    return nombres;
}

} // namespace

// --- the row --------------------------------------------------------------------

const QStringList &columnasContableBPGC()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. C++ runs the initialization of a local static once, even when several threads
    // arrive together.
    static const QStringList nombres = nombresEnMinusculas();
    return nombres;
}

// Gives the column name for every position of one written list, in the spelling used for writing.
// The four lists are statics set up ahead of the switch, so the first call builds all of them
// whichever one it asks for. They are derived from the same tables the writers walk, so a new
// table entry appears in both at once.
const QStringList &columnasLista(ListaFila lista)
{
    static const QStringList balance = [] {
        QStringList n;
        for (const ColumnaBalance &c : columnasBalance)
            n << c.nombre.toString();
        // Falls at position 45, after the 45 entries of columnasBalance (0 to 44) and before the
        // nine totals (46 to 54), exactly where Guardar_Datos writes the total of assets.
        n << QStringLiteral("nta");
        for (const ColumnaBalance &c : totalesBalance)
            n << c.nombre.toString();
        return n;
    }();
    static const QStringList pyg = [] {
        QStringList n;
        for (const auto lineas : lineasEscritas) {
            for (const ColumnaPYG &c : lineas) {
                // Must be the same test as in escribirLineas. If only one of them skipped a line,
                // every later value would be stored under its neighbour's name.
                if (!c.escritura.isEmpty())
                    n << c.escritura.toString();
            }
        }
        // Follows the 34 written lines, so pyg4 is at position 34 and pyg20 at 43, the last of the
        // list.
        for (QStringView c : calculadasPYG)
            n << c.toString();
        return n;
    }();
    static const QStringList finales = [] {
        QStringList n;
        for (QStringView c : finalesPYG)
            n << c.toString();
        return n;
    }();
    static const QStringList cashflow = [] {
        QStringList n;
        for (const ColumnaCashflow &c : columnasCashflow)
            n << c.nombre.toString();
        return n;
    }();
    switch (lista) {
    case ListaFila::Balance:
        return balance;
    case ListaFila::PYG:
        return pyg;
    case ListaFila::PYGFinales:
        return finales;
    case ListaFila::Cashflow:
        // Leaves the switch for the final return, which also gives every path of the function a
        // result; a value outside the enumeration would therefore get the cash-flow list.
        break;
    }
    return cashflow;
}

DestinoFila::~DestinoFila() = default;

// Looks the name up by position and sets that field on the recordset. QStringList::at requires a
// valid index, so the position must come from the same order as the list. Nothing else is done to
// the recordset here; completing the row is left to the code that supplied it.
void DestinoRecordset::poner(ListaFila lista, int posicion, double valor)
{
    m_rs.setValue(columnasLista(lista).at(posicion), valor);
}

// Replaces every null in the current row by 0, whatever the column is, not only in those that the
// tables read. The zeros are meant for the reading that follows: the loaders call cancelUpdate
// afterwards so as not to store them.
void ponerNulosACero(data::Recordset &rs)
{
    for (int i = 0; i < rs.fieldCount(); ++i) {
        if (common::isNullValue(rs.value(i)))
            rs.setValue(i, QVariant(0));
    }
}

// Has no treatment of its own for nulls, which is why the Cargar_Datos loaders run ponerNulosACero
// first. An error in the lookup or the conversion goes to the caller.
double leerColumna(const data::Recordset &rs, QStringView columna)
{
    return common::CDbl(rs.value(columna));
}

// --- balance sheet ------------------------------------------------------------

void C_Balance_Situacion::Cargar_Datos(data::Recordset &rs, qint64 idano, common::MessageService &mensajes)
{
    Q_UNUSED(idano);
    // With no current row the balance keeps its present values and no message is raised.
    if (!rs.hasCurrentRow())
        return;
    // An exception leaves the body at once: members assigned before it keep the new values, the
    // rest stay as they were, and the cancelUpdate at the end is not reached.
    common::trapped(mensajes, u"Cargar_Datos", [&] {
        ponerNulosACero(rs);
        for (const ColumnaBalance &c : columnasBalance) {
            if (c.miembro)
                c.miembro(*this) = leerColumna(rs, c.nombre);
        }
        // Comes after the last read because the zeros put in place of nulls must still be there
        // while the columns are converted.
        rs.cancelUpdate();
    });
}

// Wraps the recordset and passes on to the overload below, so a recordset and any other
// destination receive the same values in the same order.
void C_Balance_Situacion::Guardar_Datos(data::Recordset &rs, qint64 idano, common::MessageService &mensajes)
{
    DestinoRecordset fila(rs);
    Guardar_Datos(fila, idano, mensajes);
}

// Not const, unlike the cash-flow writer: Total_Activo() may adjust the cash, and the table
// functions take a non-const balance. If a step throws, the values already handed to fila stay
// there.
void C_Balance_Situacion::Guardar_Datos(DestinoFila &fila, qint64 idano, common::MessageService &mensajes)
{
    Q_UNUSED(idano);
    common::trapped(mensajes, u"Guardar_Datos", [&] {
        // Squared once, first, so that the cash column agrees with the totals.
        const double totalActivo = Total_Activo();
        int posicion = 0;
        // Fills positions 0 to 44. NABVI, the cash, is one of them (position 15), so taking the
        // total of assets after this loop would be too late for it.
        for (const ColumnaBalance &c : columnasBalance)
            fila.poner(ListaFila::Balance, posicion++, c.escrito ? c.escrito(*this) : c.miembro(*this));
        fila.poner(ListaFila::Balance, posicion++, totalActivo);
        // Calls escrito without a null test, so every entry of totalesBalance must set it; a
        // member alone is not enough there.
        for (const ColumnaBalance &c : totalesBalance)
            fila.poner(ListaFila::Balance, posicion++, c.escrito(*this));
    });
}

// --- profit and loss ------------------------------------------------------------

void C_PYG::Cargar_Datos(data::Recordset &rs, qint64 idano, qint32 ano, data::OConexionBasedatos &conexion,
                         common::MessageService &mensajes)
{
    Q_UNUSED(ano);
    common::trappedWithPrefix(mensajes, u"Error en CargarDatos PYG: ", [&] {
        ponerNulosACero(rs);
        // Each block's lines are read just before that block's definitions are loaded, and rs has
        // to stay on the same row throughout. An exception thrown in one step leaves the earlier
        // blocks loaded and the later ones untouched.
        leerLineas(rs, *this, lineasExplotacion);
        Operaciones_continuadas.CargarDPS(idano, conexion, mensajes);
        leerLineas(rs, *this, lineasIngresosFinancieros);
        Ingresos_Financieros.CargarDPS(idano, conexion, mensajes);
        leerLineas(rs, *this, lineasGastosFinancieros);
        Gastos_financieros.CargarDPS(idano, conexion, mensajes);
        leerLineas(rs, *this, lineasPropias);
        // Last on purpose: the own lines, the tax among them, still depend on the zeros set at the
        // start.
        rs.cancelUpdate();
    });
}

void C_PYG::Cargar_Datos_old(data::Recordset *rs, qint64 idano, qint32 anoPlan,
                             data::OConexionBasedatos &conexion)
{
    // The figures come from the mobe_datos row of idano, not from this recordset, which is never
    // dereferenced and so may be null.
    Q_UNUSED(rs);
    try {
        data::Recordset plan;
        plan.open(conexion.ConexionPersistente(), QStringLiteral("SELECT * FROM mobe_datos WHERE idano = ?"),
                  { idano });
        plan.moveFirst();
        c_Operaciones_continuadas &oc = Operaciones_continuadas;
        // Yearly turnover from a monthly figure: 1000 a month gives 12000. It is assigned before
        // the stock columns are read, so an error in those leaves the new turnover in place.
        oc.Importe_neto_de_la_cifra_de_negocios = 12 * leerColumna(plan, u"ventas_mensuales");
        // Only the first plan year gets a stock change; for any other year the member keeps the
        // value it had.
        if (anoPlan == 1) {
            // Both columns are whole percentages, hence the divisions by 100. With a turnover of
            // 12000, a safety stock of 10 and a margin of 40 the result is 12000 x 0.10 x (1 -
            // 0.40) = 720.
            oc.Variacion_de_existencias_de_productos = oc.Importe_neto_de_la_cifra_de_negocios
                * leerColumna(plan, u"Stock_Seguridad") / 100
                * (1 - leerColumna(plan, u"Margen_Contribucion") / 100);
        }
    } catch (...) {
        // Ends silently, as the older loader did.
    }
}

// Writes the 34 lines and then the 10 computed values, carrying one running position through both.
// It has no error trap of its own, unlike the balance and cash-flow writers, so an overflow in a
// total reaches the caller with part of the list already written.
void GuardarColumnasPYG(const C_PYG &pyg, DestinoFila &fila)
{
    int posicion = 0;
    for (const auto lineas : lineasEscritas)
        posicion = escribirLineas(fila, pyg, lineas, posicion);
    const c_Operaciones_continuadas &oc = pyg.Operaciones_continuadas;
    // Captures posicion by reference, so each call continues from where the lines ended.
    const auto poner = [&](double valor) {
        fila.poner(ListaFila::PYG, posicion++, valor);
    };
    // From here on the order of the calls is the order of calculadasPYG. No name is checked:
    // swapping two calls would store each amount in the other's column.
    poner(oc.Aprovisionamientos.total());
    poner(oc.Otros_gastos_explotacion.total());
    poner(oc.Amortizacion_del_inmobilizado.total());
    poner(pyg.Ingresos_Financieros.total());
    poner(pyg.Gastos_financieros.total());
    poner(pyg.Resultado_de_Explotacion());
    poner(pyg.Resultado_financiero());
    poner(pyg.Resultado_antes_de_impuestos());
    // Goes out with its own sign as PYG19, at position 42. The value after it adds the tax instead
    // of subtracting it: 1000 before tax and a tax of -250 give 750 in pyg20.
    poner(pyg.Impuestos_sobre_beneficios);
    // The tax is a signed amount; out of range is an overflow, as every sum of the account.
    poner(suma({ pyg.Resultado_antes_de_impuestos(), pyg.Impuestos_sobre_beneficios }));
}

// Writes the three columns of the separate final list. The financial profitability is an argument
// because it is not worked out from the account here, so a caller can write the main columns first
// and these once it has the figure.
void GuardarColumnasPYGFinales(const C_PYG &pyg, DestinoFila &fila, common::Currency rentabilidadFinanciera)
{
    const c_Operaciones_continuadas &oc = pyg.Operaciones_continuadas;
    fila.poner(ListaFila::PYGFinales, 0, rentabilidadFinanciera.toDouble());
    // The absolute value is taken per block, so expenses add up whichever sign they carry: -300,
    // -50, 120 and -500 give 970. Amounts of opposite sign inside one block have already offset
    // each other in its total.
    fila.poner(
        ListaFila::PYGFinales, 1,
        suma({ std::abs(oc.Gastos_de_Personal), std::abs(oc.Amortizacion_del_inmobilizado.total()),
               std::abs(oc.Otros_gastos_explotacion.total()), std::abs(oc.Aprovisionamientos.total()) }));
    // The same amount as pygb at position 40 of the main list, worked out again from the account.
    fila.poner(ListaFila::PYGFinales, 2, pyg.Resultado_financiero());
}

// For callers that already have the profitability: both lists in one go, the main columns first.
// Errors are not trapped here either.
void Guardar_Datos_PYG(const C_PYG &pyg, DestinoFila &fila, common::Currency rentabilidadFinanciera)
{
    GuardarColumnasPYG(pyg, fila);
    GuardarColumnasPYGFinales(pyg, fila, rentabilidadFinanciera);
}

// The three recordset overloads only wrap rs and call their DestinoFila counterpart, so a change
// to the columns belongs in that one.
void GuardarColumnasPYG(const C_PYG &pyg, data::Recordset &rs)
{
    DestinoRecordset fila(rs);
    GuardarColumnasPYG(pyg, fila);
}

void GuardarColumnasPYGFinales(const C_PYG &pyg, data::Recordset &rs, common::Currency rentabilidadFinanciera)
{
    DestinoRecordset fila(rs);
    GuardarColumnasPYGFinales(pyg, fila, rentabilidadFinanciera);
}

// One adapter is enough for both lists because it keeps no position of its own; every poner call
// says which list it means.
void Guardar_Datos_PYG(const C_PYG &pyg, data::Recordset &rs, common::Currency rentabilidadFinanciera)
{
    DestinoRecordset fila(rs);
    Guardar_Datos_PYG(pyg, fila, rentabilidadFinanciera);
}

// --- cash flow ------------------------------------------------------------------

void C_Cashflow_indirecto::Guardar_Datos(data::Recordset &rs, qint64 idano,
                                         common::MessageService &mensajes) const
{
    DestinoRecordset fila(rs);
    Guardar_Datos(fila, idano, mensajes);
}

// Fills positions 0 to 32 in table order. It can be const because the table functions only read
// the statement. An exception stops the loop, leaving the columns already written in fila.
void C_Cashflow_indirecto::Guardar_Datos(DestinoFila &fila, qint64 idano,
                                         common::MessageService &mensajes) const
{
    Q_UNUSED(idano);
    common::trappedWithPrefix(mensajes, u"Error en CFI Guardar_Datos: ", [&] {
        int posicion = 0;
        for (const ColumnaCashflow &c : columnasCashflow)
            fila.poner(ListaFila::Cashflow, posicion++, c.valor(*this));
    });
}

} // namespace statements
