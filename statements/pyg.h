#pragma once

#include "statements/definicionproyeccion.h"

#include <QString>
#include <QtGlobal>

namespace common {
class TextEditor;
}

namespace data {
class Recordset;
}

namespace statements {

// The profit-and-loss account of one year in the layout of the 2007
// accounting plan, a tree like the balance sheet (balancesituacion.h):
// Double leaves that start at 0, totals and results computed on every call,
// none rounded. Every amount carries the sign with which it enters the
// result: income positive; purchases, personnel, other operating expenses,
// depreciation, financial expenses and the income tax negative. Every total
// and result is therefore a plain sum. A sum beyond the Double range is an
// overflow error (common::VbError) that reaches the caller.

class c_aprovisionamientos
{
public:
    double i600_compras_mercaderias = 0.0;
    double i601_compras_materias_primas = 0.0;
    double i602_compras_otros_aprovisionamientos = 0.0;
    double i4_otros = 0.0;

    double total() const;
};

class C_GastosGenerales
{
public:
    double i620_Gastos_investigacion_y_desarrollo = 0.0;
    double i621_Arrendamientos_y_canones = 0.0;
    double i622_Reparaciones_Y_conservacion = 0.0;
    double i623_Servicios_de_PRofesionales = 0.0;
    double i624_Transportes = 0.0;
    double i625_Primas_de_seguros = 0.0;
    double i626_Servicios_Bancarios = 0.0;
    double i627_Publicidad_propaganda = 0.0;
    double i628_Suministros = 0.0;
    double i629_otros_servicios = 0.0;
    double i631_otros_tributos = 0.0;
    double Otros = 0.0;

    double total() const;
};

class c_Servicios_exteriores
{
public:
    double Gastos_de_constitucion = 0.0;
    C_GastosGenerales gastos_generales;

    double total() const;
};

class c_oGastos_explotacion
{
public:
    c_Servicios_exteriores Servicios_exteriores;
    double Tributos = 0.0;

    double total() const;
};

class C_Amortizacion_inmo
{
public:
    double i680_Amortizacion_del_inmobilizado_intangible = 0.0;
    double i681_amortizacion_del_inmobilizado_materias = 0.0;
    double i682_amortizacion_inversiones_inmobiliarias = 0.0;
    // Held and projected, but part of no total and of no result.
    double Otros = 0.0;

    // i680 + i681 + i682.
    double total() const;
};

// The operating block. It has no total: C_PYG::Resultado_de_Explotacion adds
// its lines.
class c_Operaciones_continuadas
{
public:
    // Makes the sub-blocks, then registers the 25 projection definitions
    // (a failure is reported through mensajes).
    explicit c_Operaciones_continuadas(common::MessageService &mensajes);

    // Net turnover.
    double Importe_neto_de_la_cifra_de_negocios = 0.0;
    double Variacion_de_existencias_de_productos = 0.0;
    double Trabajos_realizados = 0.0;
    c_aprovisionamientos Aprovisionamientos;
    double Otros_ingresos_explotacion = 0.0;
    double Gastos_de_Personal = 0.0;
    c_oGastos_explotacion Otros_gastos_explotacion;
    C_Amortizacion_inmo Amortizacion_del_inmobilizado;
    double Imputaciones_Subvenciones_inmovilizado_no_financiero = 0.0;
    double Exceso_provisiones = 0.0;
    double Deterioro_resultado_enajenaciones_inmovilizado = 0.0;
    double Otros_resultados = 0.0;
    // The projection definitions of the block's lines, keyed by member path.
    c_Definicion_Proyecciones DPS;

    // Loads the model's settings into DPS from the company database (its own
    // errors are reported there, through mensajes).
    void CargarDPS(qint64 idano, data::OConexionBasedatos &conexion, common::MessageService &mensajes);

    // Fills the report's projection table in Texto: the markers of every
    // definition of DPS, in order, get its base, shares and ranges; the
    // table row of a definition without a base goes. A failure ends it
    // silently, leaving what was replaced.
    void RellenarTabla(common::TextEditor &Texto) const;

private:
    // Replaces every occurrence of marca (found without regard to case) by
    // the trimmed valor, in red when valor reads as a number below zero.
    // False when there was none, or on a failure.
    static bool ReemplazarMarca(common::TextEditor &Texto, const QString &marca, const QString &valor);
    // The same with valor as given; true when something was replaced before
    // any failure.
    static bool ReemplazarMarcaTexto(common::TextEditor &Texto, const QString &marca, const QString &valor);
};

class c_Gastos_financieros
{
public:
    // Registers the 6 projection definitions (a failure is reported through
    // mensajes).
    explicit c_Gastos_financieros(common::MessageService &mensajes);

    double i660_Gastos_financieros_actualizacion_de_provisiones = 0.0;
    double i661_Intereses_Obliaciones_bonos = 0.0;
    double i662_Intereses_deudas = 0.0;
    double i664_Dividendos_Acciones_Participaciones = 0.0;
    double i665_Intereses_Descuento_Efectos = 0.0;
    double i669_Otros_gastos_financieros = 0.0;
    c_Definicion_Proyecciones DPS;

    // The sum of the six amounts (negative for an expense).
    double total() const;
    void CargarDPS(qint64 idano, data::OConexionBasedatos &conexion, common::MessageService &mensajes);
};

class c_Ingresos_financieros
{
public:
    // Registers the 2 projection definitions.
    c_Ingresos_financieros();

    double a_Imputacion_subvenciones = 0.0;
    double b_Otros_ingresos_financieros = 0.0;
    c_Definicion_Proyecciones DPS;

    double total() const;
    void CargarDPS(qint64 idano, data::OConexionBasedatos &conexion, common::MessageService &mensajes);
};

class C_PYG
{
public:
    // The blocks report a failed registration through mensajes.
    explicit C_PYG(common::MessageService &mensajes);

    c_Operaciones_continuadas Operaciones_continuadas;
    c_Gastos_financieros Gastos_financieros;
    // Income tax, negative when a tax is due.
    double Impuestos_sobre_beneficios = 0.0;
    c_Ingresos_financieros Ingresos_Financieros;
    double Variacion_valor_razonable = 0.0;
    double Diferencias_Cambio = 0.0;
    double Deterioro_resultado_enajenaciones = 0.0;

    // The detail line named by its member path from the account, compared
    // exactly (case included): "Gastos_de_Personal",
    // "Aprovisionamientos.i600_compras_mercaderias",
    // "Gastos_financieros.i662_Intereses_deudas"... (the operating lines
    // without the block's name). A path it does not answer shows "Valor no
    // encontrado: " + item (OK button) and gives 0.
    double valor(const QString &item) const;

    double Resultado_de_Explotacion() const;
    double Resultado_financiero() const;
    double Resultado_antes_de_impuestos() const;
    double resultado_del_ejercicio() const;

    // Reads the profit-and-loss columns of the current row of a contablebpgc
    // recordset and loads the projection definitions of the three blocks for
    // the model idano from the company database, in the order operating,
    // financial income, financial expense. Null fields read as 0 and stay Null in the database. Errors
    // end it with "Error en CargarDatos PYG: ..." through mensajes; a recordset without a
    // current row is such an error. ano is not used.
    void Cargar_Datos(data::Recordset &rs, qint64 idano, qint32 ano, data::OConexionBasedatos &conexion,
                      common::MessageService &mensajes);
    // The older loader from the business-plan row of the model in mobe_datos
    // (company database): turnover = 12 x ventas_mensuales and, for plan year
    // 1 only, the change of inventories = turnover x Stock_Seguridad / 100 x
    // (1 - Margen_Contribucion / 100). Any error ends it silently. rs is not
    // used.
    void Cargar_Datos_old(data::Recordset *rs, qint64 idano, qint32 anoPlan,
                          data::OConexionBasedatos &conexion);
};

} // namespace statements
