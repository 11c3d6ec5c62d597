/*
 * Draws a surface scaled into a widget and renders it as an image. drawingRect works out from the
 * surface, the widget size and the zoom offset where the drawing stands, and paintEvent paints
 * there; the place is not stored, so a resize needs no bookkeeping. image ignores both the widget
 * size and the zoom.
 */
#include "charts/widgets/surfaceview.h"

#include "charts/surfacepainter.h"
#include "common/twips.h"

#include <QPainter>

#include <algorithm>

namespace charts {

SurfaceView::SurfaceView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(false);
}

void SurfaceView::setZoomOffset(int steps)
{
    // Below a tenth of the fitted size nothing would be read.
    m_zoomOffset = std::clamp(steps, -9, 100);
    update();
}

QRectF SurfaceView::drawingRect() const
{
    const double width = common::twipsToPixels(m_surface.drawingWidth());
    const double height = common::twipsToPixels(m_surface.drawingHeight());
    if (!(width > 0.0 && height > 0.0))
        return {};
    // A 200 x 100 px drawing in a 600 x 200 view fits at min(3, 2) = 2; zoom 2 makes that 2.4: 480
    // x 240 from (60, -20).
    const double fit = std::min(double(this->width()) / width, double(this->height()) / height);
    const double scale = fit * (1.0 + m_zoomOffset / 10.0);
    const QSizeF size(width * scale, height * scale);
    return QRectF(QPointF((this->width() - size.width()) / 2.0, (this->height() - size.height()) / 2.0),
                  size);
}

QImage SurfaceView::image() const
{
    // 1440 twips to the inch.
    return renderImage(m_surface, 1440.0 / common::kTwipsPerPixel);
}

void SurfaceView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QRectF target = drawingRect();
    if (target.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintSurface(m_surface, painter, target);
}

} // namespace charts
