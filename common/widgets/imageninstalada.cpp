/*
 * Passes the looked-up path straight to QPixmap, which signals failure only by being null.
 */
#include "common/widgets/imageninstalada.h"

#include "common/paths.h"

namespace common {

QPixmap imagenInstalada(const QString &carpeta, const QString &fragmento)
{
    return QPixmap(findInstalledFile(carpeta, fragmento));
}

} // namespace common
