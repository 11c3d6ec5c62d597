#pragma once

#include <QPixmap>
#include <QString>

namespace common {

// The installed picture below `carpeta` (the fragment's components matched
// without regard to case, findInstalledFile); a null pixmap when it is
// missing or unreadable, which windows show as no picture.
QPixmap imagenInstalada(const QString &carpeta, const QString &fragmento);

} // namespace common
