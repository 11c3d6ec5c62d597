/*
 * Pure arithmetic and message texts for the two funding shares; no state is kept, and the caller
 * applies what is returned.
 */
#include "businessplan/entry/estructurafinanciera.h"

#include <algorithm>

namespace businessplan {

RepartoFondos repartoFondos(double propios)
{
    // Only the top is cut: 120 gives 100 and 0, while -5 stays and leaves 105 for the others.
    const double p = std::min(propios, MaximoPorcentaje);
    return { p, MaximoPorcentaje - p };
}

double limitarFinanciadoProveedores(double financiado)
{
    return std::min(financiado, MaximoPorcentaje);
}

std::optional<double> minimoFondosPropios(double propios)
{
    if (propios < MinimoFondosPropios)
        return MinimoFondosPropios;
    return std::nullopt;
}

QString MensajeMinimoFondosPropios()
{
    return QStringLiteral("Los fondos propios como mínimo deben ser de un 10 %");
}

bool proveedoresSinFinanciar(double financiado)
{
    return financiado <= 0.0;
}

QString MensajeProveedoresCero(const QString &etiqueta)
{
    return QStringLiteral("El '") + etiqueta + QStringLiteral("'. No puede ser cero");
}

} // namespace businessplan
