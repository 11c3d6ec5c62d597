/*
 * Supplies fixed inputs for the chart tests: two builders that fill percentages together with the
 * amounts matching them, and a repeatable series of numbers.
 */
#pragma once

#include "workspace/graficosdeanalisis.h"

#include <QList>

#include <cmath>

// The working-capital cases the chart's tests share.
namespace casos {

// The case: shares of a 2,000,000 total.
inline workspace::GraficosdeAnalisis::MasasPatrimoniales masasPositivas()
{
    workspace::GraficosdeAnalisis::MasasPatrimoniales m;
    m.porcentajeAF = 57.5f;
    m.AF = 1150000.0;
    m.porcentajeAC = 42.5f;
    m.AC = 850000.0;
    m.porcentajeN = 32.5f;
    m.N = 650000.0;
    m.porcentajeIdve = 5.0f;
    m.Idve = 100000.0;
    m.porcentajePF = 27.5f;
    m.PF = 550000.0;
    m.porcentajePC = 35.0f;
    m.PC = 700000.0;
    return m;
}

// Percentages of a 1,000,000 total, so each amount is its percentage times 10,000. The caller
// chooses only neto: -110 gives an N of -1,100,000.
inline workspace::GraficosdeAnalisis::MasasPatrimoniales masasNegativas(float neto)
{
    workspace::GraficosdeAnalisis::MasasPatrimoniales m;
    m.porcentajeAF = 70.0f;
    m.AF = 700000.0;
    m.porcentajeAC = 30.0f;
    m.AC = 300000.0;
    m.porcentajeN = neto;
    m.N = neto * 10000.0;
    m.porcentajeIdve = 10.0f;
    m.Idve = 100000.0;
    m.porcentajePryg = 40.0f;
    m.Pryg = 400000.0;
    m.porcentajePF = 100.0f;
    m.PF = 1000000.0;
    m.porcentajePC = 100.0f;
    m.PC = 1000000.0;
    return m;
}

// Draws for the fill colours, spread over [0, 1).
inline QList<double> sorteos(double primero, int cuantos = 90)
{
    QList<double> valores;
    // The remainder wraps the series below 1: starting at 0.9 it gives 0.9, 0.037, 0.174. A
    // negative start would give negative values.
    for (int i = 0; i < cuantos; ++i)
        valores.append(std::fmod(primero + 0.137 * i, 1.0));
    return valores;
}

} // namespace casos
