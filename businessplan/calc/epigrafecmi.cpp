/*
 * Turns a stored epigraph key and a gauge position into the number of a report text block; the
 * position matters for epi4 to epi6 only.
 */
#include "businessplan/calc/epigrafecmi.h"

namespace businessplan {

std::optional<qint32> bloqueEpigrafeCMI(const QString &clave, double posicion)
{
    const QString e = clave.toLower();
    const bool encima = posicion > 50.0;
    if (e == u"epi1")
        return 1;
    if (e == u"epi2")
        return 2;
    if (e == u"epi3")
        return 3;
    if (e == u"epi4")
        return encima ? 5 : 4;
    if (e == u"epi5")
        return encima ? 7 : 6;
    if (e == u"epi6")
        return encima ? 9 : 8;
    // The blocks go on from the 9 above: epi7 gives 10, epi12 gives 15.
    for (int n = 7; n <= 12; ++n) {
        if (e == QStringLiteral("epi%1").arg(n))
            return n + 3;
    }
    return std::nullopt;
}

} // namespace businessplan
