#pragma once

#include <QtGlobal>

namespace common {
class MessageService;
}

namespace data {
class Recordset;
}

namespace statements {

class DestinoFila;

// The balance sheet of one year in the layout of the 2007 accounting plan: a
// tree of small classes whose leaves are Double amounts (0 when made) and
// whose nodes answer a total computed on every call; nothing stores a
// subtotal. Amounts are held as entered: a member that reduces its group
// (own shares, losses brought forward, uncalled capital, an interim
// dividend) holds a negative amount, so every total is a plain sum. A sum
// beyond the Double range is an overflow error (common::VbError); the nodes
// that say so answer 0 instead.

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
    double Otro_inmovilizado_material = 0.0;

    double total() const;
};

class C_Activo_No_Corriente
{
public:
    C_Inmobilizado_intangible Inmovilizado_intangible;
    c_inmovilizado_material Inmovilizado_material;
    double Activos_por_impuesto_diferido = 0.0;
    double Inversiones_Inmobiliarias = 0.0;
    double Inversiones_empresas_grupo_largo_plazo = 0.0;
    double Inversiones_financieras_largo_plazo = 0.0;
    double Deudas_comerciales_no_corrientes = 0.0;

    double total() const;
};

class C_deudores_comerciales
{
public:
    double Clientes_por_ventas = 0.0;
    double Otros_creditos = 0.0;
    double deudor_por_IVA = 0.0;
    double Accionistas_Socios_por_desembolsos_exigidos = 0.0;
    double Otros_Deudores = 0.0;

    double total() const;
};

class c_Efectivo_y_otros_activos
{
public:
    // Cash: the balancing line of the sheet (see C_Balance_Situacion::Total_Activo).
    double Tesoreria = 0.0;
    double Otros_activos_liquidos_Equivalentes = 0.0;

    double total() const;
};

class C_Activo_Corriente
{
public:
    C_deudores_comerciales Deudores;
    c_Efectivo_y_otros_activos Efectivo_y_otros_activos;
    // Inventory.
    double Existencias = 0.0;
    double Inversiones_empresas_grupo_y_asociadas_corto_plazo = 0.0;
    double Inversiones_financieras_corto_plazo = 0.0;
    double Periodificaciones = 0.0;

    double total() const;
};

class C_activo
{
public:
    C_Activo_No_Corriente Activo_No_Corriente;
    C_Activo_Corriente Activo_Corriente;

    // Rounded to 2 decimals, halves to even.
    double total() const;
};

// Part of the model, never created by the tree: inventory is the amount
// C_Activo_Corriente::Existencias.
class c_Existencias
{
public:
    double Existencias = 0.0;

    double total() const { return Existencias; }
};

// --- equity ---------------------------------------------------------------

class C_Capital
{
public:
    double Capitar_escriturado = 0.0;
    // Uncalled capital, negative.
    double Capital_no_exigido = 0.0;

    double total() const;
};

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
    // Losses brought forward, negative.
    double Resultados_negativos_de_ejercicios_anteriores = 0.0;

    double total() const;
};

class C_dividendo_a_cuenta
{
public:
    // Interim dividend, negative.
    double Dividendo_a_cuenta = 0.0;

    double total() const { return Dividendo_a_cuenta; }
};

class c_Fondos_propios
{
public:
    C_Capital Capital;
    double Prima_emision = 0.0;
    c_reservas Reservas;
    // Own shares, negative.
    double Acciones_y_participaciones_en_patrimonio = 0.0;
    c_ResultEjercAnterio Resultados_de_ejercicios_anteriores;
    double Otras_aportaciones_socios = 0.0;
    double resultado_del_ejercicio = 0.0;
    C_dividendo_a_cuenta Dividendo_a_cuenta;

    double total() const;
};

class c_Patrimonio_neto
{
public:
    c_Fondos_propios Fondos_Propios;
    double Ajustes_patrimonio_neto = 0.0;
    double Subvenciones_donaciones_y_legados = 0.0;

    double total() const;
};

// --- liabilities ----------------------------------------------------------

class c_Deudas_a_largo
{
public:
    double Deudas_con_entidades_de_credito = 0.0;
    double Otros_Pasivos_financieros = 0.0;
    double Acreedores_por_arrendamiento_financiero = 0.0;

    // 0 on an arithmetic error.
    double total() const;
};

class C_Pasivo_no_corriente
{
public:
    double Provisiones_largo_plazo = 0.0;
    c_Deudas_a_largo Deudas_a_largo;
    double Deudas_con_empresas_grupo_largo_plazo = 0.0;
    double Pasivos_impuestos_diferido = 0.0;
    double Periodificaciones_largo_plazo = 0.0;
    double Acreedores_comerciales_no_corrientes = 0.0;
    double Deudas_caracteristicas_especiales_largo_plazo = 0.0;

    // In two steps: provisions + long-term debts + group debts, then the four
    // other amounts. On an arithmetic error: the first step when it was
    // reached, else 0.
    double total() const;
};

class c_deudas_a_corto
{
public:
    double Deudas_con_entidades_de_credito = 0.0;
    double Otros_Pasivos_financieros = 0.0;
    double Acreedores_arrendamiento_financiero = 0.0;

    // 0 on an arithmetic error.
    double total() const;
};

class c_Acree_comer_y_otra_cuenta
{
public:
    double Proveedores = 0.0;
    // Other creditors as entered.
    double Acreedores_variosN = 0.0;
    // Held, but part of no total.
    double Otras_deudas_con_las_Administraciones_publicas = 0.0;
    double Acreedores_por_IVA = 0.0;
    double Acreedores_por_impuesto_de_sociedades = 0.0;

    // Proveedores + Acreedores_variosN + Acreedores_varios; 0 on an
    // arithmetic error.
    double total() const;
    // The two tax payables: Acreedores_por_IVA + Acreedores_por_impuesto_de_sociedades.
    double Acreedores_varios() const;
};

class c_Pasivo_corriente
{
public:
    double Provisiones_corto_plazo = 0.0;
    c_deudas_a_corto Deudas_a_corto;
    double Deudas_empresas_grupo_corto_plazo = 0.0;
    c_Acree_comer_y_otra_cuenta Acreedores_comerciales;
    double Periodificaciones = 0.0;
    double Deudas_especiales_a_corto_plazo = 0.0;

    // In two steps: payables + short-term debts, then the four amounts. On an
    // arithmetic error: the first step when it was reached, else 0.
    double total() const;
};

class c_Patrimonio_neto_y_Pasivo
{
public:
    c_Patrimonio_neto Patrimonio_neto;
    C_Pasivo_no_corriente Pasivo_no_corriente;
    c_Pasivo_corriente Pasivo_corriente;

    // Rounded to 2 decimals, halves to even.
    double total() const;
};

// --- the sheet ------------------------------------------------------------

class C_Balance_Situacion
{
public:
    C_activo activo;
    c_Patrimonio_neto_y_Pasivo Patrimonio_neto_y_Pasivo;

    // Total assets after squaring the sheet through cash: the two-decimal
    // difference Round(equity and liabilities - assets, 2), when it is not 0,
    // is added to Tesoreria (which may become negative). The result equals
    // Total_Patrimonio_neto_y_Pasivo(); a second call changes nothing.
    double Total_Activo();
    double Total_Patrimonio_neto_y_Pasivo() const;

    // Reads the balance columns of the current row of a contablebpgc
    // recordset. A recordset without a current row reads nothing. Null
    // fields read as 0 and stay Null in the database. Errors end it with
    // "Error en Cargar_Datos: ..." through mensajes; the members read so far keep their new
    // values. idano is not used.
    void Cargar_Datos(data::Recordset &rs, qint64 idano, common::MessageService &mensajes);
    // Squares the sheet (Total_Activo), then assigns the balance columns and
    // their totals to the current row, which the caller commits. Errors end
    // it with "Error en Guardar_Datos: ..." through mensajes; the columns assigned so far stay
    // assigned. idano is not used.
    void Guardar_Datos(data::Recordset &rs, qint64 idano, common::MessageService &mensajes);
    // The same into a row sink (list ListaFila::Balance).
    void Guardar_Datos(DestinoFila &fila, qint64 idano, common::MessageService &mensajes);
};

} // namespace statements
