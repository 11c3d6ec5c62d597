#pragma once

#include "common/drawingsurface.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

namespace charts {

QColor qtColor(common::OleColor color);

// Paints the record of a surface into `target` (painter coordinates), which
// stands for the whole drawing: the coordinate extents are mapped onto it.
// Rectangles are outlined in their line colour and filled as their style
// says; texts are centred on their position, their top at it, in the font
// table's fonts, with no background.
void paintSurface(const common::DrawingSurface &surface, QPainter &painter, const QRectF &target);

// The same onto a whole device, the drawing size (twips) taken through the
// device's logical resolution.
void paintSurface(const common::DrawingSurface &surface, QPaintDevice &device);

// The drawing on white at `dotsPerInch`; a null image when the drawing has
// no size or is too large to hold.
QImage renderImage(const common::DrawingSurface &surface, double dotsPerInch);

// Writes the drawing as a PNG, waiting for the disk (writeImage's Durable
// mode): the file at `path` is replaced only once the whole picture is
// written. False with a Spanish
// description in *error otherwise.
bool writePng(const common::DrawingSurface &surface, const QString &path, double dotsPerInch,
              QString *error = nullptr);

// writePng as the programs install it for common's callers.
class PngPainter final : public common::DrawingPainter
{
public:
    bool writePng(const common::DrawingSurface &surface, const QString &path, double dotsPerInch,
                  QString *error) const override;
};

// Installs the font table's metrics and the PNG painter for the whole
// program; called once at start, after the application object exists.
void installDrawing();

} // namespace charts
