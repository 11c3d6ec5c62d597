#pragma once

#include <QString>

#include <optional>

namespace businessplan {

// The rules of the wizard's step "Paso 4: Estructura Financiera" over the
// two shares of the plan row, in percent: the own funds
// (min_de_grado_autonomia_exigido) and the fixed-asset investment that the
// suppliers finance (activo_no_corriente_financiada). An empty box counts
// as 0.

inline constexpr double MaximoPorcentaje = 100.0;
// The smallest own-funds share the step accepts when its box is left.
inline constexpr double MinimoFondosPropios = 10.0;

// The own-funds share as typed, at most 100, and the others' share, the rest.
struct RepartoFondos
{
    double propios = 0.0;
    double ajenos = 0.0;
};
RepartoFondos repartoFondos(double propios);

// The supplier share as typed, at most 100.
double limitarFinanciadoProveedores(double financiado);

// On leaving the own-funds box: the share to set when it is below the
// minimum (the minimum), nothing when it stands.
std::optional<double> minimoFondosPropios(double propios);
// "Los fondos propios como mínimo deben ser de un 10 %" (information).
QString MensajeMinimoFondosPropios();

// The supplier-loan button is refused while no part of the investment is
// financed by the suppliers.
bool proveedoresSinFinanciar(double financiado);
// "El '" + the caption of the supplier-share label + "'. No puede ser cero"
// (information).
QString MensajeProveedoresCero(const QString &etiqueta);

} // namespace businessplan
