#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace valoraciontest {

// The forecast charts' two masks as the build draws them, copied under an
// installation folder; false when one is missing.
inline bool ponerMascarasPrevision(const QString &instalacion)
{
    const QString gra = QStringLiteral("/datoslocales/mask/gra/");
    const QString origen = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation") + gra;
    QDir().mkpath(instalacion + gra);
    bool ok = true;
    for (const char *mascara : { "flte_grafico_flte_proyectados.png", "flte_grafico_montecarlo.png" })
        ok = QFile::copy(origen + QLatin1String(mascara), instalacion + gra + QLatin1String(mascara)) && ok;
    return ok;
}

} // namespace valoraciontest
