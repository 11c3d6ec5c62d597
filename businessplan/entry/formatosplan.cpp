/*
 * Builds the money formats from the symbol; the display format extends the edit one, so a change
 * there reaches both.
 */
#include "formatosplan.h"

namespace businessplan {

QString formatoMonedaPresentacion(const QString &simbolo)
{
    return formatoMonedaEdicion(simbolo) + QStringLiteral(";0.00 ") + simbolo + QStringLiteral(";0.00 ") + simbolo;
}

QString formatoMonedaEdicion(const QString &simbolo)
{
    return QStringLiteral("###,###,###,##0.00 ") + simbolo + QStringLiteral(";-###,###,###,##0.00 ") + simbolo;
}

} // namespace businessplan
