#include "charts/surfacepainter.h"

#include "charts/fonttable.h"
#include "charts/imagewriter.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace charts {

namespace {

constexpr double TwipsPerInch = 1440.0;
constexpr int MaxImageSide = 32767;

QBrush brushOf(const common::DrawingItem &item)
{
    switch (item.fillStyle) {
    case common::FillStyle::Solid:
        return QBrush(qtColor(item.fillColor));
    case common::FillStyle::Transparent:
        return Qt::NoBrush;
    case common::FillStyle::DownwardDiagonal:
        return QBrush(qtColor(item.fillColor), Qt::FDiagPattern);
    }
    return Qt::NoBrush;
}

// Rectangles are drawn in device coordinates, so that outlines stay one
// pixel wide and hatching keeps its spacing at any scale.
void paintRectangle(QPainter &painter, const QTransform &toDevice, const common::DrawingItem &item)
{
    const QRectF rect = toDevice.mapRect(item.rect.normalized());
    const double rx = std::abs(item.cornerWidth * toDevice.m11()) / 2.0;
    const double ry = std::abs(item.cornerHeight * toDevice.m22()) / 2.0;
    painter.setTransform(QTransform());
    painter.setPen(QPen(qtColor(item.lineColor), 0));
    painter.setBrush(brushOf(item));
    if (rx > 0.0 && ry > 0.0)
        painter.drawRoundedRect(rect, rx, ry);
    else
        painter.drawRect(rect);
}

// Texts are laid out at the reference em and scaled to the item's size.
void paintText(QPainter &painter, const QTransform &toDevice, const common::DrawingItem &item)
{
    if (item.text.isEmpty() || item.font.size <= 0.0)
        return;
    const QFont font = qtFont(item.font, ReferenceEm);
    const QFontMetricsF metrics(font);
    const double scale = item.font.size / ReferenceEm;
    QTransform transform;
    transform.translate(item.position.x(), item.position.y());
    transform.rotate(-item.textAngle);
    transform.scale(scale, scale);
    painter.setTransform(transform * toDevice);
    painter.setFont(font);
    painter.setPen(qtColor(item.textColor));
    painter.setBrush(Qt::NoBrush);
    painter.drawText(QPointF(-metrics.horizontalAdvance(item.text) / 2.0, metrics.ascent()), item.text);
}

} // namespace

QColor qtColor(common::OleColor color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

void paintSurface(const common::DrawingSurface &surface, QPainter &painter, const QRectF &target)
{
    const QRectF extents = surface.coordinateExtents();
    if (extents.width() == 0.0 || extents.height() == 0.0 || target.isEmpty())
        return;
    QTransform toTarget;
    toTarget.translate(target.left(), target.top());
    toTarget.scale(target.width() / extents.width(), target.height() / extents.height());
    toTarget.translate(-extents.left(), -extents.top());
    const QTransform toDevice = toTarget * painter.transform();

    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const common::DrawingItem &item : surface.items()) {
        if (item.kind == common::DrawingItem::Kind::Rectangle)
            paintRectangle(painter, toDevice, item);
        else
            paintText(painter, toDevice, item);
    }
    painter.restore();
}

void paintSurface(const common::DrawingSurface &surface, QPaintDevice &device)
{
    QPainter painter(&device);
    const QRectF target(0.0, 0.0, surface.drawingWidth() / TwipsPerInch * device.logicalDpiX(),
                        surface.drawingHeight() / TwipsPerInch * device.logicalDpiY());
    paintSurface(surface, painter, target);
}

QImage renderImage(const common::DrawingSurface &surface, double dotsPerInch)
{
    const double width = std::ceil(surface.drawingWidth() / TwipsPerInch * dotsPerInch);
    const double height = std::ceil(surface.drawingHeight() / TwipsPerInch * dotsPerInch);
    if (!(width >= 1.0 && height >= 1.0 && width <= MaxImageSide && height <= MaxImageSide))
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintSurface(surface, painter,
                 QRectF(0.0, 0.0, surface.drawingWidth() / TwipsPerInch * dotsPerInch,
                        surface.drawingHeight() / TwipsPerInch * dotsPerInch));
    return image;
}

bool writePng(const common::DrawingSurface &surface, const QString &path, double dotsPerInch, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QImage image = renderImage(surface, dotsPerInch);
    if (image.isNull())
        return fail(QStringLiteral("El gráfico no tiene un tamaño que se pueda dibujar"));
    if (!writeImage(image, path, ImageFormat::Png, WriteMode::Durable))
        return fail(QStringLiteral("No se pudo escribir el archivo %1").arg(path));
    return true;
}

bool PngPainter::writePng(const common::DrawingSurface &surface, const QString &path, double dotsPerInch,
                          QString *error) const
{
    return charts::writePng(surface, path, dotsPerInch, error);
}

void installDrawing()
{
    static FontTextMetrics metrics;
    static PngPainter painter;
    common::setTextMetrics(&metrics);
    common::setDrawingPainter(&painter);
}

} // namespace charts
