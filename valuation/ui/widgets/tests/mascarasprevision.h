#pragma once

#include "charts/tests/support/golden.h"

#include <QString>

namespace valoraciontest {

// The forecast charts' two masks (1125 × 630) under an installation folder.
inline void ponerMascarasPrevision(const QString &instalacion)
{
    for (const char *mascara : { "flte_grafico_flte_proyectados", "flte_grafico_montecarlo" })
        testsupport::writeMask(instalacion + QStringLiteral("/datoslocales/mask/gra/")
                                   + QLatin1String(mascara) + QStringLiteral(".png"),
                               1125, 630);
}

} // namespace valoraciontest
