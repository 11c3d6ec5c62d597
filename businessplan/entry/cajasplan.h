#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <functional>

namespace businessplan {

// The wizard's steps by number: the captions of their tabs.
inline constexpr const char16_t *TitulosPasos[] = {
    u"Datos Iniciales",
    u"Paso 1: Estructura de Costes",
    u"Paso 2: Presupuesto de Inversión",
    u"Paso 3: Proyecciones de ingresos y gastos",
    u"Paso 4: Estructura Financiera",
    u"Paso 5: CMI",
};

// The growth matrix of step 3: the plan-row column prefix of each row (the
// columns prefix1 to prefix4 hold the growths of years 2 to 5) and its
// heading; `calculo` when the plan run reads the row.
struct FilaMatriz
{
    const char *columna;
    const char16_t *titulo;
    bool calculo;
};
inline constexpr FilaMatriz FilasMatriz[] = {
    { "ventas", u"Ventas", true },
    { "mmpp", u"Compras de materias primas", false },
    { "personal", u"Gastos de personal", true },
    { "generales", u"Gastos generales", true },
};

// A number box of the plan row: its column, its step and the name its
// messages give it; `calculo` when the plan run reads it as a figure (a
// missing value stops the run), not with a default of its own.
struct CajaPlan
{
    const char16_t *columna;
    int paso;
    const char16_t *nombre;
    bool calculo;
};
inline constexpr CajaPlan CajasPlan[] = {
    { u"tasa_impositiva", 0, u"La tasa impositiva", true },
    { u"tasa_libre_riesgo", 0, u"La tasa libre de riesgo", false },
    { u"margen_contribucion", 1, u"El margen de contribución", true },
    { u"stock_seguridad", 1, u"El stock de seguridad", true },
    { u"ventas_mensuales", 3, u"La cifra de ventas medias mensuales", true },
    { u"iva_soportado", 3, u"El IVA soportado", true },
    { u"iva_repercutido", 3, u"El IVA repercutido", true },
    { u"porcentaje_umbral_insolvencia", 5, u"El umbral de insolvencia", false },
};

// The name of the box of `columna` (CajasPlan); empty for another column.
QString nombreCaja(QStringView columna);

// The plan-row columns of the boxes the plan run reads as figures, in the
// wizard's order: the boxes marked so, step by step, then the growths of
// the matrix rows it reads, row by row and year by year.
QStringList columnasDelCalculo();

// What the plan run lacks of the plan row whose stored values `valor` gives
// by column: for the first of those columns that holds Null (as earlier
// versions stored an emptied box), the box, its year and its step, as in
// "el crecimiento de ventas del año 3 (paso 3, Ventas)"; empty when none.
QString datoQueFalta(const std::function<QVariant(const QString &columna)> &valor);

} // namespace businessplan
