#pragma once

#include <QString>

namespace data {
class OConexionBasedatos;
}

namespace businessplan {

class CDatos;

// The data texts of the plan's four evolution charts, as the chart object
// reads them: each value followed by "@", "#" between two series, numbers
// in the program's plain number text (Spanish decimal comma, no grouping).
// They read the statements of the last load; without one (or on a load that
// failed) they throw common::VbError 91, as the chart's first read would.

// "Año 1@Año 2@Año 3@Año 4@Año 5@": the x labels of every plan chart.
QString rotulosAñosPlan();

// A single-precision amount in plain number text: seven significant digits
// ("87654321" as 87654320, 12345678 as 12345680).
QString textoPrecisionSimple(float valor);

// The return of one year: resultado / patrimonioMedio × 100 with "##.##"
// (at most two decimals, no leading zero: 0,5 is ",5"); "0" when the
// average equity is 0, and "0" for a text that would be the separator alone
// (a return that rounds to nothing), which no chart reads as a number.
QString textoRentabilidadAño(double resultado, double patrimonioMedio);

// The insolvency threshold of a year: its current liabilities times
// porcentaje / 100, through the money text (two decimals, no symbol) and
// back, so rounded to cents.
double umbralInsolvenciaAño(double pasivoCorriente, double porcentaje);

// The plan's "porcentaje_umbral_insolvencia" of model `idano` (10 when
// Null), read anew from the program database. No plan row is error 3021; a
// failed query the database's error.
double porcentajeUmbralPlan(data::OConexionBasedatos &programa, qint64 idano);

// Four series over plan years 1 to 5: the absolute values of supplies,
// staff, other operating expenses and financial expenses, each held in
// single precision.
QString datosEvolucionGastos(const CDatos &datos);

// One series: the net turnover of years 1 to 5 with its sign.
QString datosEvolucionVentas(const CDatos &datos);

// Two series: the return on average equity of years 1 to 5
// (textoRentabilidadAño), then the plan's average return
// (CDatos::RentabilidadMedia, "#0.0#") five times.
QString datosRentabilidades(CDatos &datos);

// Three series over balance positions 2 to 6: the insolvency threshold at
// `porcentaje` percent of the current liabilities, the treasury, and "0".
QString datosSolvencia(const CDatos &datos, double porcentaje);
// The same with the plan's percentage (porcentajeUmbralPlan on
// datos.programa()).
QString datosSolvencia(const CDatos &datos);

} // namespace businessplan
