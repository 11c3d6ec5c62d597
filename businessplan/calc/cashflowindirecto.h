#pragma once

namespace businessplan {

// merovane's indirect cash-flow statement of one period, the older layout
// of the 2007 accounting plan: receipts positive, payments negative. Block
// totals are computed on every read; a sum beyond the Double range is an
// overflow error (common::VbError).

class c_ajuste_del_resultado
{
public:
    double Amortizacion_del_inmovilizado = 0.0;
    double Gastos_financieros = 0.0;

    double total() const;
};

class c_cambios_capital_corriente
{
public:
    double Existencias = 0.0;
    double Deudores_y_otras_cuentas_a_cobrar = 0.0;
    double Acreedores_y_otras_cuentas_a_pagas = 0.0;

    double total() const;
};

class cOFEAE
{
public:
    double Pagos_de_intereses = 0.0;
    double Cobro_pagos_impuesto_sobre_beneficio = 0.0;

    double total() const;
};

// A. Operating activities.
class c_FE_activiades_explotacion
{
public:
    double Resultado_del_ejercicio_antes_de_impuestos = 0.0;
    c_ajuste_del_resultado Ajuste_del_Resultado;
    c_cambios_capital_corriente Cambios_en_el_capital_corriente;
    cOFEAE Otros_flujos_de_efectivo_de_las_actividades_de_explotacion;

    double total() const;
};

class c_Pagos_por_inversiones
{
public:
    double Inmovilizado_intangible = 0.0;
    double Inmovilizado_material = 0.0;

    double total() const;
};

// B. Investing activities.
class c_FE_actividad_inversion
{
public:
    c_Pagos_por_inversiones Pagos_por_inversiones;

    double total() const { return Pagos_por_inversiones.total(); }
};

class c_Emision_instrumen_patrim
{
public:
    double Aportaciones_de_los_socios = 0.0;

    double total() const { return Aportaciones_de_los_socios; }
};

class c_CyP_instrumentos_patrimonio
{
public:
    c_Emision_instrumen_patrim Emision_de_instrumentos_de_patrimonio;

    double total() const { return Emision_de_instrumentos_de_patrimonio.total(); }
};

class c_Emision
{
public:
    double Deudas_con_entidades_de_credito_y_otros_pasivos_financieros = 0.0;

    double total() const { return Deudas_con_entidades_de_credito_y_otros_pasivos_financieros; }
};

class c_Devolucion_y_amortizacion
{
public:
    double Deudas_con_entidades_de_credito = 0.0;

    double total() const { return Deudas_con_entidades_de_credito; }
};

class c_CypInstrumenPasiFinancie
{
public:
    c_Emision Emision;
    c_Devolucion_y_amortizacion Devolucion_y_amortizacion;

    double total() const;
};

// C. Financing activities.
class c_FE_actividades_financia
{
public:
    c_CyP_instrumentos_patrimonio Cobros_y_pagos_por_instrumentos_de_patrimonio;
    c_CypInstrumenPasiFinancie Cobros_y_pagos_por_instrumentos_de_pasivo_financiero;

    double total() const;
};

class C_Cashflow_indirecto
{
public:
    c_FE_activiades_explotacion A_Flujo_de_efectivo_explotacion;
    c_FE_actividad_inversion B_Flujo_de_efectivo_inversion;
    c_FE_actividades_financia C_Flujo_de_efectivo_financiacion;
    double Efectivo_o_equivalentes_al_comienzo_del_Ejercicio = 0.0;
    // Set by the derivation.
    double Efectivo_o_equivalentes_al_final_del_ejercicio = 0.0;

    // A + B + C; 0 when the sum raises an arithmetic error.
    double E_Aumento_disminucion_neta_del_efectivo_o_equivalentes() const;
};

} // namespace businessplan
