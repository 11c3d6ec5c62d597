#pragma once

#include <QRegion>

namespace pellora {

// The panel window's outline for a screen with the given twips per pixel:
// the union of the outline table's rectangles scaled to that screen
// (rectangulosEscalados), in window coordinates, ready to be the window's
// mask.
QRegion regionContorno(double twipsPorPixelX, double twipsPorPixelY);

} // namespace pellora
