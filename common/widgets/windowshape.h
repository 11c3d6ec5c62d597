#pragma once

#include <QRegion>
#include <QtGlobal>

class QImage;
class QString;
class QWidget;

// Window translucency: a uniform opacity for the whole window.
namespace common::Transparente {

// Sets the window's opacity, 0 (invisible, still open) to 255 (opaque).
// Answers 0 when applied, 1 when alfa is out of range (nothing done), 2 when
// there is no window.
int AplicarTransparencia(QWidget *hwnd, int alfa);

} // namespace common::Transparente

// Window outlines taken from a picture.
namespace common::ModuloRegionesconBMP {

// The picture's rectangle minus every pixel of the transparent colour
// (0x00BBGGRR). A null picture gives an empty region.
QRegion RegionDesdeImagen(const QImage &imagen, quint32 colorTransparente);

// Gives the window the outline of the picture in `fichero` (white is the
// transparent colour). A missing or unreadable picture leaves the window
// without a shape; answers whether a shape was applied.
bool AplicarRegionDesdeFichero(QWidget *ventana, const QString &fichero,
                               quint32 colorTransparente = 0xFFFFFF);

} // namespace common::ModuloRegionesconBMP

// Hooks of the main window's start and unload; the controls keep the
// platform's own style.
namespace common::WinXPStyle {

void IniciarEstiloXP();
void FinalizarEstiloXP();

} // namespace common::WinXPStyle
