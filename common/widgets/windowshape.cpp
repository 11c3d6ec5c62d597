/*
 * Changes how a widget appears on screen, either by one opacity for all of it or by an outline cut
 * from a picture. The outline path reads the picture file, subtracts the key colour row by row
 * from a full rectangle, and sets the resulting region as the widget's mask. The two style hooks
 * have empty bodies, so calling them changes nothing.
 */
#include "common/widgets/windowshape.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QWidget>

namespace common::Transparente {

int AplicarTransparencia(QWidget *hwnd, int alfa)
{
    if (alfa < 0 || alfa > 255)
        return 1;
    if (!hwnd)
        return 2;
    hwnd->setWindowOpacity(alfa / 255.0);
    return 0;
}

} // namespace common::Transparente

namespace common::ModuloRegionesconBMP {

QRegion RegionDesdeImagen(const QImage &imagen, quint32 colorTransparente)
{
    if (imagen.isNull())
        return QRegion();
    // RGB32 gives one 32-bit QRgb per pixel whatever the source format, which the row cast below
    // relies on.
    const QImage pixels = imagen.convertToFormat(QImage::Format_RGB32);
    const int w = pixels.width();
    const int h = pixels.height();
    // 0x00BBGGRR to the picture's 0xAARRGGBB, without alpha.
    const QRgb clave = qRgb(int(colorTransparente & 0xFF), int((colorTransparente >> 8) & 0xFF),
                            int((colorTransparente >> 16) & 0xFF))
        & 0xFFFFFF;

    QRegion region(0, 0, w, h);
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        int x = 0;
        // Each pass skips kept pixels, then subtracts one whole run [a, x) of the key colour. Key
        // pixels at 3 to 5 give a = 3, x = 6 and a strip 3 wide.
        while (x < w) {
            while (x < w && (row[x] & 0xFFFFFF) != clave)
                ++x;
            const int a = x;
            while (x < w && (row[x] & 0xFFFFFF) == clave)
                ++x;
            if (a < x)
                region -= QRegion(a, y, x - a, 1);
            ++x;
        }
    }
    return region;
}

bool AplicarRegionDesdeFichero(QWidget *ventana, const QString &fichero, quint32 colorTransparente)
{
    if (!ventana || fichero.isEmpty() || !QFileInfo::exists(fichero))
        return false;
    // The suite's pictures carry their own extension: read by content.
    QImageReader reader(fichero);
    reader.setDecideFormatFromContent(true);
    const QImage imagen = reader.read();
    if (imagen.isNull())
        return false;
    ventana->setMask(RegionDesdeImagen(imagen, colorTransparente));
    return true;
}

} // namespace common::ModuloRegionesconBMP

namespace common::WinXPStyle {

void IniciarEstiloXP()
{ }

void FinalizarEstiloXP()
{ }

} // namespace common::WinXPStyle
