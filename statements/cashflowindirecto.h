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

// The indirect cash-flow statement of one year in the layout of the 2007
// accounting plan, a tree like the balance sheet (balancesituacion.h): Double
// leaves that start at 0, flows computed on every call, nothing rounded.
// Every amount holds its effect on cash, receipts positive and payments
// negative, and every total is a plain sum, with one exception: the dividend
// block (c_diviRemuInstPatri) holds dividends paid as positive amounts and
// the financing flow subtracts it. A sum beyond the Double range is an
// overflow error (common::VbError) that reaches the caller, except where a
// member says it answers 0.

// --- A: operating flows ---------------------------------------------------

class c_ajuste_del_resultado
{
public:
    double a_Amortizacion_del_inmovilizado = 0.0;
    double b_Correcciones_valorativas = 0.0;
    double c_Variacion_subvenciones = 0.0;
    double d_imputacion_subvenciones = 0.0;
    double e_resultados_bajas_enajenaciones_inmovilizado = 0.0;
    double f_resultados_bajas_enajenaciones_instrumentos_financieros = 0.0;
    double g_ingresos_financieros = 0.0;
    double h_Gastos_financieros = 0.0;
    double i_diferencias_cambio = 0.0;
    double j_variacion_valor_razonable_instrumentos_financieros = 0.0;
    double k_otros_ingresos_gastos = 0.0;

    double total() const;
};

class c_cambios_capital_corriente
{
public:
    double a_Existencias = 0.0;
    double b_Deudores_y_otras_cuentas_a_cobrar = 0.0;
    double c_Otros_activos_corrientes = 0.0;
    double d_Acreedores_y_otras_cuentas_a_pagas = 0.0;
    double e_otros_pasivos_corrientes = 0.0;
    double f_otros_activos_pasivos_no_corrientes = 0.0;

    double total() const;
};

class c_otrosPC
{
public:
    double Entradas = 0.0;
    double Salidas = 0.0;

    double total() const;
};

class cOFEAE
{
public:
    double a_Pagos_de_intereses = 0.0;
    double b_Cobro_pagos_impuesto_sobre_beneficio = 0.0;
    double c_Cobros_intereses = 0.0;
    double d_Cobros_pagos_impuestos_beneficios = 0.0;
    c_otrosPC Otros_pagos_cobros;

    double total() const;
};

class c_FE_activiades_explotacion
{
public:
    double i1_Resultado_del_ejercicio_antes_de_impuestos = 0.0;
    c_ajuste_del_resultado i2_Ajuste_del_Resultado;
    c_cambios_capital_corriente i3_Cambios_en_el_capital_corriente;
    cOFEAE i4_Otros_flujos_de_efectivo_de_las_actividades_de_explotacion;

    // Both: the result before tax plus the totals of the three blocks.
    double total() const;
    double i5_Flujo_efectivo_activades_explotacion() const;
};

// --- B: investing flows ---------------------------------------------------

class c_Pagos_por_inversiones
{
public:
    double a_Empresas_grupo = 0.0;
    double b_inmovilizado_intangible = 0.0;
    double c_inmovilizado_material = 0.0;
    double d_inversiones_inmobiliarias = 0.0;
    double e_otros_activos_financieros = 0.0;
    double f_activos_no_corrientes_mantenidos_venta = 0.0;
    double g_unidad_negocio = 0.0;
    double h_otros_activos = 0.0;

    double total() const;
};

// Receipts from disinvestments.
class c_pagos_desinversiones
{
public:
    double a_empresas_del_grupo = 0.0;
    double b_inmovilizado_intangible = 0.0;
    double c_inmovilizado_material = 0.0;
    double d_inversiones_inmobiliarias = 0.0;
    double e_otros_activos_financieros = 0.0;
    double f_activos_no_corrientes_mantenidos_venta = 0.0;
    double g_unidad_negocio = 0.0;
    double h_otros_activos = 0.0;

    double total() const;
};

class c_FE_actividad_inversion
{
public:
    c_Pagos_por_inversiones i6_Pagos_por_inversiones;
    c_pagos_desinversiones i7_Cobros_por_desinversiones;

    double i8_Flujo_Efectivo_activiades_inversion() const;
};

// --- C: financing flows ---------------------------------------------------

class c_Emision_instrumen_patrim
{
public:
    double Aportaciones_de_los_socios = 0.0;

    double total() const { return Aportaciones_de_los_socios; }
};

class c_otrasaportasocios
{
public:
    double Aportaciones = 0.0;
    double Amortizacionas = 0.0;

    double total() const;
};

class c_CyP_instrumentos_patrimonio
{
public:
    c_Emision_instrumen_patrim a_Emision_de_instrumentos_de_patrimonio;
    double b_Amortizacion_Instrumentos_Patrimonio = 0.0;
    // Held, but part of no total.
    double c_Adquisicion_Instrumentos_Patrimonio_Propio = 0.0;
    double d_Enajenacion_Instrumentos_Patrimonio_Propio = 0.0;
    double e_Subvenciones_donaciones_legados = 0.0;
    c_otrasaportasocios F_OtrasAportacionesSocioas;

    // a_Emision_de_instrumentos_de_patrimonio + b_Amortizacion_Instrumentos_Patrimonio.
    double total() const;
};

class c_Emision
{
public:
    double i1_obligaciones_y_otros_valores_negociables = 0.0;
    double i2_Deudas_con_entidades_de_credito_y_otros_pasivos_financieros = 0.0;
    double i3_deudas_con_empresas_del_grupo_asociados = 0.0;
    double i4_otras_deudas = 0.0;

    double total() const;
};

class c_Devolucion_y_amortizacion
{
public:
    double i1_Obligaciones_otros_valores_negociables = 0.0;
    double i2_Deudas_con_entidades_de_credito = 0.0;
    double i3_deudas_con_empresas_del_grupo = 0.0;
    double i4_otras_deudas = 0.0;

    double total() const;
};

class c_CypInstrumenPasiFinancie
{
public:
    c_Emision Emision;
    c_Devolucion_y_amortizacion Devolucion_y_amortizacion;

    double total() const;
};

// Dividends and other remuneration paid, held as positive amounts.
class c_diviRemuInstPatri
{
public:
    double a1_Dividendo_resultados_ejercicios_anteriores = 0.0;
    double a2_Dividendos_a_cuenta = 0.0;
    double b_Remuneracion_otros_instrumentos_patrimonio = 0.0;

    double total() const;
};

class c_FE_actividades_financiacion
{
public:
    c_CyP_instrumentos_patrimonio i09_Cobros_y_pagos_por_instrumentos_de_patrimonio;
    c_CypInstrumenPasiFinancie i10_Cobros_y_pagos_por_instrumentos_de_pasivo_financiero;
    c_diviRemuInstPatri i11_Pagos_dividendos_remuneraciones_instrumentos_patrimonio;

    // Equity flows + financial-liability flows - dividends paid.
    double i12_Flujos_Efectivo_Activiades_Financiacion() const;
};

// --- the statement --------------------------------------------------------

class C_Cashflow_indirecto
{
public:
    c_FE_activiades_explotacion A_Flujo_de_efectivo_explotacion;
    c_FE_actividad_inversion B_Flujo_de_efectivo_inversion;
    c_FE_actividades_financiacion C_Flujo_de_efectivo_financiacion;
    // D: the effect of exchange-rate changes.
    double d_Efectivo_variaciones_Tipos_cambio = 0.0;
    // Opening cash.
    double Efectivo_o_equivalentes_al_comienzo_del_Ejercicio = 0.0;

    // E = A + B + C + D; 0 on an arithmetic error.
    double E_Aumento_disminucion_neta_del_efectivo_o_equivalentes() const;
    // E + opening cash; 0 on an arithmetic error.
    double Efectivo_o_equivalentes_al_final_del_ejercicio() const;

    // Assigns the 33 cash-flow columns (EFT...) to the current row of a
    // contablebpgc recordset, which the caller commits. Errors end it with
    // "Error en CFI Guardar_Datos: ..." through mensajes; the columns assigned so far stay
    // assigned. idano is not used.
    void Guardar_Datos(data::Recordset &rs, qint64 idano, common::MessageService &mensajes) const;
    // The same into a row sink (list ListaFila::Cashflow).
    void Guardar_Datos(DestinoFila &fila, qint64 idano, common::MessageService &mensajes) const;
};

} // namespace statements
