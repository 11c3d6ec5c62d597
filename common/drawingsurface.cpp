#include "common/drawingsurface.h"

#include <QStringBuilder>

#include <atomic>

namespace common {

namespace {

std::atomic<const DrawingPainter *> g_painter { nullptr };

// A length to 0.01, without trailing zeros: "283.5", "3175.2", "-0.25".
QString length(double value)
{
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString color(OleColor value)
{
    return QStringLiteral("#%1%2%3")
        .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

QString argb(quint32 value)
{
    return QStringLiteral("#%1").arg(value, 8, 16, QLatin1Char('0'));
}

QString pointList(const QList<QPointF> &points)
{
    QStringList parts;
    parts.reserve(points.size());
    for (const QPointF &p : points)
        parts.append(length(p.x()) % QLatin1Char(',') % length(p.y()));
    return parts.join(QLatin1Char(' '));
}

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') % escaped % QLatin1Char('"');
}

} // namespace

QString DrawingItem::toString() const
{
    const QString settings = QLatin1String(" line ") % color(lineColor) % QLatin1String(" fill ")
        % color(fillColor) % QLatin1String(" style ") % QString::number(int(fillStyle))
        % QLatin1String(" font ") % quoted(font.name) % QLatin1Char(' ') % length(font.size)
        % (font.bold ? QLatin1String(" bold") : QLatin1String(""))
        % (font.italic ? QLatin1String(" italic") : QLatin1String("")) % QLatin1String(" text ")
        % color(textColor) % QLatin1String(" angle ") % length(textAngle);
    const QString box = length(rect.left()) % QLatin1Char(' ') % length(rect.top()) % QLatin1Char(' ')
        % length(rect.width()) % QLatin1Char(' ') % length(rect.height());
    const QString paint = QLatin1String(" stroke ") % argb(stroke) % QLatin1String(" width ")
        % length(lineWidth) % QLatin1String(" fill ") % argb(fill)
        % (fill2 ? QLatin1String(" gradient ") % argb(fill2) % QLatin1Char(' ') % length(gradientAngle)
                 : QString());
    switch (kind) {
    case Kind::Polyline:
        return QLatin1String("polyline ") % pointList(points) % QLatin1String(" stroke ") % argb(stroke)
            % QLatin1String(" width ") % length(lineWidth);
    case Kind::Polygon:
        return QLatin1String("polygon ") % pointList(points) % paint;
    case Kind::Ellipse:
        return QLatin1String("ellipse ") % box % paint;
    case Kind::Sector:
        return QLatin1String("sector ") % box % QLatin1String(" from ") % length(startAngle)
            % QLatin1String(" span ") % length(spanAngle) % QLatin1String(" inner ") % length(innerRatio)
            % paint;
    case Kind::Picture:
        return QLatin1String("picture ") % box % QLatin1Char(' ') % quoted(source)
            % (tiled ? QLatin1String(" tiled from ") % length(origin.x()) % QLatin1Char(' ')
                       % length(origin.y())
                     : QString());
    case Kind::Clip:
        return QLatin1String("clip ") % box;
    case Kind::Merge:
        return QLatin1String("merge ") % length(rect.left()) % QLatin1Char(' ') % length(rect.top())
            % QLatin1String(" opacity ") % length(opacity) % QLatin1String(" items ")
            % QString::number(merged ? merged->items().size() : 0);
    case Kind::Rectangle:
    case Kind::Text:
        break;
    }
    if (argbText)
        return QLatin1String("text ") % length(position.x()) % QLatin1Char(' ') % length(position.y())
            % QLatin1Char(' ') % quoted(text) % QLatin1String(" size ") % length(rect.width())
            % QLatin1Char(' ') % length(rect.height()) % QLatin1String(" font ") % quoted(font.name)
            % QLatin1Char(' ') % length(font.size) % (font.bold ? QLatin1String(" bold") : QLatin1String(""))
            % QLatin1String(" color ") % argb(textArgb) % QLatin1String(" angle ") % length(textAngle);
    if (kind == Kind::Rectangle)
        return QLatin1String("rect ") % length(rect.left()) % QLatin1Char(' ') % length(rect.top())
            % QLatin1Char(' ') % length(rect.right()) % QLatin1Char(' ') % length(rect.bottom())
            % QLatin1String(" corners ") % length(cornerWidth) % QLatin1Char(' ') % length(cornerHeight)
            % settings;
    return QLatin1String("text ") % length(position.x()) % QLatin1Char(' ') % length(position.y())
        % QLatin1Char(' ') % quoted(text) % QLatin1String(" size ") % length(rect.width()) % QLatin1Char(' ')
        % length(rect.height()) % settings;
}

DrawingSurface::DrawingSurface(const TextMetrics &metrics)
    : m_metrics(&metrics)
{ }

void DrawingSurface::clear()
{
    m_items.clear();
}

void DrawingSurface::setDrawingSize(double width, double height)
{
    m_width = width;
    m_height = height;
}

void DrawingSurface::setCoordinateExtents(double x1, double y1, double x2, double y2)
{
    m_extentsSet = true;
    m_extents = QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

QRectF DrawingSurface::coordinateExtents() const
{
    return m_extentsSet ? m_extents : QRectF(0.0, 0.0, m_width, m_height);
}

void DrawingSurface::drawRectangle(double left, double top, double right, double bottom, double cornerWidth,
                                   double cornerHeight)
{
    DrawingItem item = itemInForce(DrawingItem::Kind::Rectangle);
    item.rect = QRectF(QPointF(left, top), QPointF(right, bottom));
    item.cornerWidth = cornerWidth;
    item.cornerHeight = cornerHeight;
    m_items.append(item);
}

void DrawingSurface::writeText(const QString &text)
{
    const QSizeF size = m_metrics->measure(text, m_font);
    DrawingItem item = itemInForce(DrawingItem::Kind::Text);
    item.position = m_textPosition;
    item.rect
        = QRectF(m_textPosition.x() - size.width() / 2.0, m_textPosition.y(), size.width(), size.height());
    item.text = text;
    m_items.append(item);
}

DrawingItem DrawingSurface::itemInForce(DrawingItem::Kind kind) const
{
    DrawingItem item;
    item.kind = kind;
    item.lineColor = m_lineColor;
    item.fillColor = m_fillColor;
    item.fillStyle = m_fillStyle;
    item.font = m_font;
    item.textColor = m_textColor;
    item.textAngle = m_textAngle;
    return item;
}

double DrawingSurface::textWidth(const QString &text) const
{
    return m_metrics->measure(text, m_font).width();
}

double DrawingSurface::textHeight(const QString &text) const
{
    return m_metrics->measure(text, m_font).height();
}

QStringList DrawingSurface::record() const
{
    const QRectF extents = coordinateExtents();
    QStringList lines;
    lines.reserve(m_items.size() + 1);
    lines.append(QLatin1String("surface ") % length(m_width) % QLatin1Char(' ') % length(m_height)
                 % QLatin1String(" extents ") % length(extents.left()) % QLatin1Char(' ')
                 % length(extents.top()) % QLatin1Char(' ') % length(extents.right()) % QLatin1Char(' ')
                 % length(extents.bottom()));
    for (const DrawingItem &item : m_items)
        lines.append(item.toString());
    return lines;
}

DrawingPainter::~DrawingPainter()
{
    const DrawingPainter *self = this;
    g_painter.compare_exchange_strong(self, nullptr);
}

const DrawingPainter *drawingPainter()
{
    return g_painter.load();
}

const DrawingPainter *setDrawingPainter(const DrawingPainter *painter)
{
    return g_painter.exchange(painter);
}

} // namespace common
