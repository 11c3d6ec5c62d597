/*
 * Replays the recorded items of a drawing surface through QPainter, in record order. The path runs
 * from writePng through renderImage to the paintSurface that takes a target; the one for a whole
 * device ends there too. That function builds a single transform from drawing to device
 * coordinates and passes it on for each item. Shapes and rectangles of controls are mapped by it
 * and drawn in device coordinates, while chart items and texts are drawn through it. A clip set by
 * one item stays in force for those after it, so the order of the record matters.
 */
#include "charts/surfacepainter.h"

#include "charts/fonttable.h"
#include "charts/imagewriter.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>

namespace charts {

namespace {

constexpr double TwipsPerInch = 1440.0;
constexpr int MaxImageSide = 32767;

// A fill style outside the listed cases falls through to the last return and leaves the shape
// unfilled.
QBrush brushOf(const common::DrawingItem &item)
{
    switch (item.fillStyle) {
    case common::FillStyle::Solid:
        return QBrush(qtColor(item.fillColor));
    case common::FillStyle::Transparent:
        return Qt::NoBrush;
    case common::FillStyle::DownwardDiagonal:
        return QBrush(qtColor(item.fillColor), Qt::FDiagPattern);
    case common::FillStyle::Hatched:
        return QBrush(qtColor(item.fillColor), Qt::DiagCrossPattern);
    }
    return Qt::NoBrush;
}

// The control's pen: a width in twips scaled with the drawing, 0 the
// thinnest line the device draws.
QPen controlPen(const common::DrawingItem &item, const QTransform &toDevice)
{
    // The root of the determinant is the geometric mean of the two axis scales and does not change
    // with rotation. At a scale of 1/15 both ways a width of 30 becomes 2 device units; at 2
    // across and 0.5 down the width stays as it is.
    const double scale = std::sqrt(std::abs(toDevice.determinant()));
    QPen pen(qtColor(item.lineColor), item.penWidth * scale);
    switch (item.penStyle) {
    case common::PenStyle::Dash:
        pen.setStyle(Qt::DashLine);
        break;
    case common::PenStyle::Dot:
        pen.setStyle(Qt::DotLine);
        break;
    case common::PenStyle::DashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case common::PenStyle::Solid:
    case common::PenStyle::InsideFrame:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Lines and shapes of the control, in device coordinates as rectangles.
void paintControlShape(QPainter &painter, const QTransform &toDevice, const common::DrawingItem &item)
{
    // The points are mapped here and toDevice already holds the painter's own transform, so the
    // painter must not transform them again.
    painter.setTransform(QTransform());
    painter.setPen(controlPen(item, toDevice));
    const QPolygonF points = toDevice.map(QPolygonF(item.points));
    if (item.kind == common::DrawingItem::Kind::Line) {
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(points);
    } else {
        painter.setBrush(brushOf(item));
        painter.drawPolygon(points);
    }
}

// Rectangles are drawn in device coordinates, so that outlines stay one
// pixel wide and hatching keeps its spacing at any scale.
void paintRectangle(QPainter &painter, const QTransform &toDevice, const common::DrawingItem &item)
{
    // Normalizing first lets a rectangle recorded with negative width or height still cover the
    // area between its corners.
    const QRectF rect = toDevice.mapRect(item.rect.normalized());
    // The corner sizes are full diameters, hence the halving: 300 at a scale of 1/15 is 20 device
    // units, a radius of 10. Should either radius be 0, the corners are square.
    const double rx = std::abs(item.cornerWidth * toDevice.m11()) / 2.0;
    const double ry = std::abs(item.cornerHeight * toDevice.m22()) / 2.0;
    painter.setTransform(QTransform());
    painter.setPen(controlPen(item, toDevice));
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
    const ReferenceMetrics metrics = referenceMetrics(item.text, item.font);
    const double scale = item.font.size / ReferenceEm;
    // Each call is applied before the ones above it: the text is scaled, turned about its origin,
    // moved to its position and only then taken to the device. QTransform turns clockwise with y
    // pointing down, so the minus sign makes a positive textAngle turn the text counterclockwise.
    QTransform transform;
    transform.translate(item.position.x(), item.position.y());
    transform.rotate(-item.textAngle);
    transform.scale(scale, scale);
    painter.setTransform(transform * toDevice);
    painter.setFont(font);
    painter.setPen(item.argbText ? QColor::fromRgba(item.textArgb) : qtColor(item.textColor));
    painter.setBrush(Qt::NoBrush);
    // Alignments other than Left start half the advance before the position. drawText expects the
    // baseline, so going down by the ascent puts the top of the text at the position.
    const double left = item.textAlignment == common::TextAlignment::Left ? 0.0 : -metrics.advance / 2.0;
    painter.drawText(QPointF(left, metrics.ascent), item.text);
}

QPen penOf(const common::DrawingItem &item)
{
    // A QPen of width 0 would still draw a line one pixel wide, so a width of 0 has to become no
    // pen at all. controlPen differs here: there 0 means the thinnest line.
    if (qAlpha(item.stroke) == 0 || item.lineWidth <= 0.0)
        return Qt::NoPen;
    QPen pen(QColor::fromRgba(item.stroke), item.lineWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QBrush chartBrush(const common::DrawingItem &item, const QRectF &bounds)
{
    // A fill2 of 0 marks a plain fill. The alpha of the first colour is tested only in that case,
    // so a gradient may start fully transparent.
    if (item.fill2 == 0) {
        if (qAlpha(item.fill) == 0)
            return Qt::NoBrush;
        return QBrush(QColor::fromRgba(item.fill));
    }
    // The gradient runs across the bounds in its direction.
    const QPointF centre = bounds.center();
    const double radians = item.gradientAngle * M_PI / 180.0;
    // Half the length of the bounds projected on the gradient's direction, so that both end
    // colours are reached at the edges. For bounds of 100 by 40, an angle of 0 gives 50 and runs
    // left to right; 90 gives 20 and runs from bottom to top, because y is negated in the offset.
    const double half
        = (std::abs(std::cos(radians)) * bounds.width() + std::abs(std::sin(radians)) * bounds.height())
        / 2.0;
    const QPointF offset(std::cos(radians) * half, -std::sin(radians) * half);
    QLinearGradient gradient(centre - offset, centre + offset);
    gradient.setColorAt(0.0, QColor::fromRgba(item.fill));
    gradient.setColorAt(1.0, QColor::fromRgba(item.fill2));
    return QBrush(gradient);
}

void paintSector(QPainter &painter, const common::DrawingItem &item)
{
    QPainterPath path;
    const QRectF outer = item.rect;
    if (item.innerRatio > 0.0) {
        const QRectF inner(outer.center().x() - outer.width() * item.innerRatio / 2.0,
                           outer.center().y() - outer.height() * item.innerRatio / 2.0,
                           outer.width() * item.innerRatio, outer.height() * item.innerRatio);
        // The ring is one outline: the outer arc forwards, a straight edge that arcTo adds, the
        // inner arc backwards, and the closing edge. With start 90 and span 60 the outer arc goes
        // from 90 to 150 and the inner one from 150 to 90.
        path.arcMoveTo(outer, item.startAngle);
        path.arcTo(outer, item.startAngle, item.spanAngle);
        path.arcTo(inner, item.startAngle + item.spanAngle, -item.spanAngle);
        path.closeSubpath();
    } else {
        path.moveTo(outer.center());
        path.arcTo(outer, item.startAngle, item.spanAngle);
        path.closeSubpath();
    }
    painter.setPen(penOf(item));
    painter.setBrush(chartBrush(item, outer));
    painter.drawPath(path);
}

void paintPicture(QPainter &painter, const common::DrawingItem &item)
{
    // A picture given by its file is read by content, whatever its name.
    const QImage image = item.picture.isValid() || item.source.isEmpty() ? item.picture.value<QImage>()
                                                                         : QImage(item.source, nullptr);
    // Covers both an item without a picture and a file that could not be read; neither draws
    // anything.
    if (image.isNull())
        return;
    if (!item.tiled) {
        painter.drawImage(item.rect, image);
        return;
    }
    // Saving keeps the clip and the brush origin local to this item, and IntersectClip respects a
    // clip set by an earlier item. Tiles are counted from item.origin rather than from the
    // rectangle's corner, so rectangles sharing an origin continue one pattern.
    painter.save();
    painter.setClipRect(item.rect, Qt::IntersectClip);
    painter.setBrushOrigin(item.origin);
    painter.fillRect(item.rect, QBrush(image));
    painter.restore();
}

// Chart items are drawn in the drawing's coordinates, widths scaling with it.
void paintChartItem(QPainter &painter, const QTransform &toDevice, const common::DrawingItem &item)
{
    // Set anew for each item, since the functions for rectangles, shapes and texts leave their own
    // transform on the painter.
    painter.setTransform(toDevice);
    switch (item.kind) {
    case common::DrawingItem::Kind::Polyline:
        painter.setPen(penOf(item));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF(item.points));
        break;
    case common::DrawingItem::Kind::Polygon:
        painter.setPen(penOf(item));
        painter.setBrush(chartBrush(item, QPolygonF(item.points).boundingRect()));
        painter.drawPolygon(QPolygonF(item.points));
        break;
    case common::DrawingItem::Kind::Ellipse:
        painter.setPen(penOf(item));
        painter.setBrush(chartBrush(item, item.rect));
        painter.drawEllipse(item.rect);
        break;
    case common::DrawingItem::Kind::Sector:
        paintSector(painter, item);
        break;
    case common::DrawingItem::Kind::Picture:
        paintPicture(painter, item);
        break;
    case common::DrawingItem::Kind::Clip:
        // The rectangle replaces the previous clip instead of narrowing it, and an empty one lifts
        // clipping.
        if (item.rect.isEmpty())
            painter.setClipping(false);
        else
            painter.setClipRect(item.rect);
        break;
    case common::DrawingItem::Kind::Merge:
        if (item.merged) {
            painter.save();
            painter.setOpacity(painter.opacity() * item.opacity);
            // The painter still carries toDevice, and the nested call multiplies its mapping onto
            // that. A target of the same size as the merged surface's extents therefore only moves
            // it, without scaling. Opacities multiply through nested merges: 0.5 inside 0.5 gives
            // 0.25.
            const QRectF extents = item.merged->coordinateExtents();
            paintSurface(*item.merged, painter, QRectF(item.rect.topLeft(), extents.size()));
            painter.restore();
        }
        break;
    case common::DrawingItem::Kind::Line:
    case common::DrawingItem::Kind::Shape:
        paintControlShape(painter, toDevice, item);
        break;
    case common::DrawingItem::Kind::Rectangle:
    // paintSurface sends these two kinds to their own functions before it gets here.
    case common::DrawingItem::Kind::Text:
        break;
    }
}

} // namespace

QColor qtColor(common::OleColor color)
{
    // Red is in the lowest byte: 0x3366CC gives red 0xCC, green 0x66 and blue 0x33. Bits above the
    // lower 24 are ignored.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

void paintSurface(const common::DrawingSurface &surface, QPainter &painter, const QRectF &target)
{
    const QRectF extents = surface.coordinateExtents();
    // A zero extent would divide by zero below. A negative one passes this test and makes its axis
    // run the other way.
    if (extents.width() == 0.0 || extents.height() == 0.0 || target.isEmpty())
        return;
    // Read from the last call up: the extents' origin goes to 0, the size is scaled, the result is
    // moved to the target. With extents from -100 and 200 wide on a target at 10 and 400 wide, x =
    // 0 becomes 100 * 2 + 10 = 210.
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
        else if (item.kind == common::DrawingItem::Kind::Text)
            paintText(painter, toDevice, item);
        else {
            // Smoothing is switched around each item, so a rectangle that follows a chart item is
            // drawn without it.
            painter.setRenderHint(QPainter::Antialiasing, true);
            paintChartItem(painter, toDevice, item);
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
    }
    painter.restore();
}

void paintSurface(const common::DrawingSurface &surface, QPaintDevice &device)
{
    QPainter painter(&device);
    // A drawing 14400 twips wide is 10 inches, or 960 units at 96 dpi.
    const QRectF target(0.0, 0.0, surface.drawingWidth() / TwipsPerInch * device.logicalDpiX(),
                        surface.drawingHeight() / TwipsPerInch * device.logicalDpiY());
    paintSurface(surface, painter, target);
}

QImage renderImage(const common::DrawingSurface &surface, double dotsPerInch)
{
    // Rounded up so that a partly covered last pixel is kept: 1000 twips at 96 dpi are 66.67,
    // giving 67 pixels.
    const double width = std::ceil(surface.drawingWidth() / TwipsPerInch * dotsPerInch);
    const double height = std::ceil(surface.drawingHeight() / TwipsPerInch * dotsPerInch);
    // Written as a negated condition so that NaN, which fails every comparison, is refused too.
    // The limits are checked before the conversion to int, which could overflow otherwise.
    if (!(width >= 1.0 && height >= 1.0 && width <= MaxImageSide && height <= MaxImageSide))
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Dots per inch over metres per inch: 96 becomes 3780.
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage has undefined contents, so it must be filled before anything is painted.
    image.fill(Qt::white);
    QPainter painter(&image);
    // The target keeps the unrounded size, so rounding the image up does not stretch the drawing.
    paintSurface(surface, painter,
                 QRectF(0.0, 0.0, surface.drawingWidth() / TwipsPerInch * dotsPerInch,
                        surface.drawingHeight() / TwipsPerInch * dotsPerInch));
    return image;
}

bool writePng(const common::DrawingSurface &surface, const QString &path, double dotsPerInch, QString *error)
{
    // The caller may pass no error string. On success *error is left untouched.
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
    // The namespace is needed: a bare writePng would find this member and call itself without end.
    return charts::writePng(surface, path, dotsPerInch, error);
}

void installDrawing()
{
    // Only the addresses are handed over, so both objects are static and live until the program
    // ends. A second call installs the same two again.
    static FontTextMetrics metrics;
    static PngPainter painter;
    common::setTextMetrics(&metrics);
    common::setDrawingPainter(&painter);
}

} // namespace charts
