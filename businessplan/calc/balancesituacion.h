#pragma once

#include <QtGlobal>

namespace businessplan {

class FilaPlan;
class PresupuestoInversion;

// merovane's balance sheet: the older layout of the 2007 accounting plan
// that the business plan fills, with fewer lines than halvex's statements.
// A tree of small classes whose leaves are Double amounts (0 when made) and
// whose nodes answer a total computed on every read; a sum beyond the Double
// range is an overflow error (common::VbError), and the nodes that say so
// answer 0 instead. Assets are positive; losses brought forward are held
// negative, so every total is a plain sum.

// --- assets ---------------------------------------------------------------

class C_Inmobilizado_intangible
{
public:
    double Desarrollo = 0.0;
    double Concesiones = 0.0;
    double Patentes_licencias = 0.0;
    double Aplicaciones_informaticas = 0.0;
    double Otro_inmovilizado_intangible = 0.0;

    // 0 on an arithmetic error.
    double total() const;
};

class c_inmovilizado_material
{
public:
    double Terrenos_y_Construcciones = 0.0;
    double Instalaciones_tecnicas_y_otro_inmovilizado_material = 0.0;
    double Inmovilizado_en_curso_y_anticipos = 0.0;

    double total() const;
};

class C_Activo_No_Corriente
{
public:
    C_Inmobilizado_intangible Inmovilizado_intangible;
    c_inmovilizado_material Inmovilizado_material;
    double Activos_por_impuesto_diferido = 0.0;

    double total() const;
};

class C_deudores_comerciales
{
public:
    double Clientes_por_ventas = 0.0;
    double Otros_creditos = 0.0;
    double deudor_por_IVA = 0.0;

    double total() const;
};

class c_Efectivo_y_otros_activos
{
public:
    double Tesoreria = 0.0;
    double Otros_activos_liquidos_Equivalentes = 0.0;

    double total() const;
};

class C_Activo_Corriente
{
public:
    double Existencias = 0.0;
    C_deudores_comerciales Deudores;
    c_Efectivo_y_otros_activos Efectivo_y_otros_activos;

    double total() const;
};

class C_activo
{
public:
    C_Activo_No_Corriente Activo_No_Corriente;
    C_Activo_Corriente Activo_Corriente;

    // Rounded to 2 decimals (half to even).
    double total() const;
};

// --- equity and liabilities ---------------------------------------------------

class c_reservas
{
public:
    double Legal_y_estatutarias = 0.0;

    double total() const { return Legal_y_estatutarias; }
};

class c_ResultEjercAnterio
{
public:
    double Remanente = 0.0;
    // Negative.
    double Resultados_negativos_de_ejercicios_anteriores = 0.0;

    double total() const;
};

class C_dividendo_a_cuenta
{
public:
    double Dividendo_a_cuenta = 0.0;

    double total() const { return Dividendo_a_cuenta; }
};

class c_Fondos_propios
{
public:
    double Capital = 0.0;
    c_reservas Reservas;
    c_ResultEjercAnterio Resultados_de_ejercicios_anteriores;
    double resultado_del_ejercicio = 0.0;
    C_dividendo_a_cuenta Dividendo_a_cuenta;

    double total() const;
};

class c_Patrimonio_neto
{
public:
    c_Fondos_propios Fondos_Propios;

    double total() const { return Fondos_Propios.total(); }
};

// The long-term and the short-term debts share one layout.
class c_Deudas
{
public:
    double Deudas_con_entidades_de_credito = 0.0;
    double Otros_Pasivos_financieros = 0.0;

    // 0 on an arithmetic error.
    double total() const;
};

using c_Deudas_a_largo = c_Deudas;
using c_deudas_a_corto = c_Deudas;

class C_Pasivo_no_corriente
{
public:
    c_Deudas_a_largo Deudas_a_largo;

    double total() const { return Deudas_a_largo.total(); }
};

class c_Acree_comer_y_otra_cuenta
{
public:
    double Proveedores = 0.0;
    double Acreedores_varios = 0.0;
    double Acreedores_por_IVA = 0.0;
    double Acreedores_por_impuesto_de_sociedades = 0.0;

    // Profit tax and VAT payable.
    double Otras_deudas_con_las_Administraciones_publicas() const;
    // 0 on an arithmetic error.
    double total() const;
};

class c_Pasivo_corriente
{
public:
    c_deudas_a_corto Deudas_a_corto;
    c_Acree_comer_y_otra_cuenta Acreedores_comerciales;

    // 0 on an arithmetic error.
    double total() const;
};

class c_Patrimonio_neto_y_Pasivo
{
public:
    c_Patrimonio_neto Patrimonio_neto;
    C_Pasivo_no_corriente Pasivo_no_corriente;
    c_Pasivo_corriente Pasivo_corriente;

    // Rounded to 2 decimals (half to even).
    double total() const;
};

// One balance sheet of the plan: the opening balance sheet ("Año 0") or the
// closing balance sheet of a plan year.
class C_Balance_Situacion
{
public:
    C_activo activo;
    c_Patrimonio_neto_y_Pasivo Patrimonio_neto_y_Pasivo;

    // Squares the sheet through the cash line: the difference of the two
    // totals, rounded to 2 decimals, goes into Tesoreria when it is not
    // zero; answers the assets total after that.
    // Every line but the cash to the cent as the report prints it (half away
    // from zero on the decimal value): the cash that squares the sheet after
    // it takes up the rounding, and each total is the sum of printed lines.
    void alCentimo();

    double Total_Activo();
    double Total_Patrimonio_neto_y_Pasivo() const;

    // Fills the sheet as the plan's opening balance sheet from the plan row
    // and the investment budget summed by element: the four initial cash
    // parts into Tesoreria, the investment's VAT into deudor_por_IVA, own
    // funds into Capital, the bank and supplier debts by term, and the
    // budget without VAT into the fixed-asset lines (element 4 software, 6
    // land and buildings, 7 to 14 installations, 15 other intangibles; any
    // other element nothing). Every amount reads Null as 0. Does not square
    // the sheet. A plan without a row leaves the sheet empty.
    void Cargar_Datos(const FilaPlan &datos, const PresupuestoInversion &presupuesto);
};

} // namespace businessplan
