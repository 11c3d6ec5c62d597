#pragma once

namespace businessplan {

// merovane's profit-and-loss account of one plan year, the older layout of
// the 2007 accounting plan. Income is positive and expenses negative, except
// the financial expense, which is held positive and subtracted. Totals are
// computed on every read; a sum beyond the Double range is an overflow
// error (common::VbError).

class c_aprovisionamientos
{
public:
    double Consumo_de_mercaderias = 0.0;
    double Consumo_de_materias_primas_y_otras_materias_consumemibles = 0.0;

    double total() const;
};

class c_gastos_de_personal
{
public:
    double Sueldos_salarios_y_asimilados = 0.0;
    double Cargas_sociales = 0.0;

    double total() const;
};

class c_Servicios_exteriores
{
public:
    double gastos_generales = 0.0;
    double Gastos_de_constitucion = 0.0;

    double total() const;
};

class c_oGastos_explotacion
{
public:
    c_Servicios_exteriores Servicios_exteriores;
    double Tributos = 0.0;

    double total() const;
};

class c_Operaciones_continuadas
{
public:
    double Importe_neto_de_la_cifra_de_negocios = 0.0;
    double Variacion_de_existencias_de_productos = 0.0;
    c_aprovisionamientos Aprovisionamientos;
    c_gastos_de_personal Gastos_de_Personal;
    c_oGastos_explotacion Otros_gastos_explotacion;
    double Amortizacion_del_inmobilizado = 0.0;
};

class c_Gastos_financieros
{
public:
    // Positive.
    double Por_deudas_con_Terceros = 0.0;

    double total() const { return Por_deudas_con_Terceros; }
};

class C_PYG
{
public:
    c_Operaciones_continuadas Operaciones_continuadas;
    c_Gastos_financieros Gastos_financieros;
    // Negative for a tax charge, positive for the credit of a loss.
    double Impuestos_sobre_beneficios = 0.0;

    // Every line to the cent as the report prints it (half away from zero
    // on the decimal value), so that the results are sums of printed lines.
    void alCentimo();

    double Resultado_de_Explotacion() const;
    // Minus the financial expense.
    double Resultado_financiero() const;
    double Resultado_antes_de_impuestos() const;
    double resultado_del_ejercicio() const;
};

} // namespace businessplan
