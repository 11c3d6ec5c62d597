/*
 * Keeps a drawing as an ordered list of items and writes that list out as text; no pixels are
 * painted here. A draw call copies the settings in force into a new item and appends it to
 * m_items, so colours, font, pen and text position must be set before the call they are meant for.
 * Ready-made chart items join the same list through addItem. record() then turns the list into
 * lines with fixed number and colour forms, which lets two drawings be compared as text. Apart
 * from this, one process-wide slot holds the installed painter.
 */
#include "common/drawingsurface.h"

#include <QLocale>
#include <QStringBuilder>

#include <atomic>

namespace common {

namespace {

// Does not own the painter. It is atomic, so installing and reading it from different threads
// needs no lock.
std::atomic<const DrawingPainter *> g_painter { nullptr };

// A length to 0.01, without trailing zeros: "283.5", "3175.2", "-0.25".
QString length(double value)
{
    // Two decimals are always written first, so the loop below stops at the point at the latest:
    // "100.00" becomes "100." and then "100", never "1".
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative such as -0.001 is formatted "-0.00" and trimmed to "-0"; it has to read the
    // same as a plain zero in the record.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString color(OleColor value)
{
    // Red is the lowest byte of an OleColor but comes first in the text: vbRed, 0x0000FF, gives
    // "#ff0000".
    return QStringLiteral("#%1%2%3")
        .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

QString argb(quint32 value)
{
    // Alpha stays in front and leading zeros are kept, so the value 0 gives "#00000000".
    return QStringLiteral("#%1").arg(value, 8, 16, QLatin1Char('0'));
}

QString pointList(const QList<QPointF> &points)
{
    // The points (0, 0) and (10, 5.5) give "0,0 10,5.5". An empty list gives an empty text.
    QStringList parts;
    parts.reserve(points.size());
    for (const QPointF &p : points)
        parts.append(length(p.x()) % QLatin1Char(',') % length(p.y()));
    return parts.join(QLatin1Char(' '));
}

QString quoted(const QString &text)
{
    QString escaped = text;
    // Backslashes are doubled before the quotes are escaped. In the other order the backslash put
    // before a quote would be doubled too, and the quote would end the text early.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') % escaped % QLatin1Char('"');
}

} // namespace

QString DrawingItem::toString() const
{
    // The pieces are built before the switch because several kinds share them. Each is stored as a
    // QString, since a QStringBuilder expression refers to its operands and should not outlive the
    // statement.
    const QString settings = QLatin1String(" line ") % color(lineColor) % QLatin1String(" fill ")
        % color(fillColor) % QLatin1String(" style ") % QString::number(int(fillStyle))
        % QLatin1String(" font ") % quoted(font.name) % QLatin1Char(' ') % length(font.size)
        % (font.bold ? QLatin1String(" bold") : QLatin1String(""))
        % (font.italic ? QLatin1String(" italic") : QLatin1String("")) % QLatin1String(" text ")
        % color(textColor) % QLatin1String(" angle ") % length(textAngle);
    // The pen and the alignment only when set away from what the
    // working-capital chart draws with, so its record stays as it was.
    const QString pen = (penWidth != 0.0 || penStyle != PenStyle::Solid)
        ? QLatin1String(" pen ") % length(penWidth) % QLatin1Char(' ') % QString::number(int(penStyle))
        : QString();
    const QString align = textAlignment == TextAlignment::Left ? QStringLiteral(" align left") : QString();
    // For Line and Shape the pen is written even at its default values, unlike the optional pen of
    // a rectangle.
    const QString controlPen = QLatin1String(" pen ") % length(penWidth) % QLatin1Char(' ')
        % QString::number(int(penStyle)) % QLatin1String(" line ") % color(lineColor);
    const QString box = length(rect.left()) % QLatin1Char(' ') % length(rect.top()) % QLatin1Char(' ')
        % length(rect.width()) % QLatin1Char(' ') % length(rect.height());
    // A fill2 of 0 means a plain fill, so the gradient part and its angle are left out.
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
    // The merged surface is represented by its item count alone, 0 when there is none. A change
    // inside it that keeps the count does not show in this line.
    case Kind::Merge:
        return QLatin1String("merge ") % length(rect.left()) % QLatin1Char(' ') % length(rect.top())
            % QLatin1String(" opacity ") % length(opacity) % QLatin1String(" items ")
            % QString::number(merged ? merged->items().size() : 0);
    case Kind::Line:
        return QLatin1String("line ") % pointList(points) % controlPen;
    case Kind::Shape:
        return QLatin1String("shape ") % pointList(points) % controlPen % QLatin1String(" fill ")
            % color(fillColor) % QLatin1String(" style ") % QString::number(int(fillStyle));
    // Both kinds leave the switch, because a text has two forms: the chart form with an ARGB
    // colour and the control form with the full settings.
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
    // Rectangles are written by their right and bottom edges, whereas the chart kinds with a box
    // give width and height.
    if (kind == Kind::Rectangle)
        return QLatin1String("rect ") % length(rect.left()) % QLatin1Char(' ') % length(rect.top())
            % QLatin1Char(' ') % length(rect.right()) % QLatin1Char(' ') % length(rect.bottom())
            % QLatin1String(" corners ") % length(cornerWidth) % QLatin1Char(' ') % length(cornerHeight)
            % settings % pen;
    return QLatin1String("text ") % length(position.x()) % QLatin1Char(' ') % length(position.y())
        % QLatin1Char(' ') % quoted(text) % QLatin1String(" size ") % length(rect.width()) % QLatin1Char(' ')
        % length(rect.height()) % settings % align;
}

// Only the address of the metrics is kept, so that object must outlive the surface.
DrawingSurface::DrawingSurface(const TextMetrics &metrics)
    : m_metrics(&metrics)
{ }

void DrawingSurface::clear()
{
    // Settings, extents, text position and the last line end stay as they are for the next
    // drawing.
    m_items.clear();
}

void DrawingSurface::setDrawingSize(double width, double height)
{
    // While no extents have been set, this also changes what coordinateExtents() returns.
    m_width = width;
    m_height = height;
}

void DrawingSurface::setCoordinateExtents(double x1, double y1, double x2, double y2)
{
    // A flag of its own marks the extents as set, so even an empty rectangle given by the caller
    // counts and is not replaced by the drawing size.
    m_extentsSet = true;
    // The corners are not put in order: an x2 below x1 gives a negative width, which keeps the
    // direction of the axis.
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

void DrawingSurface::drawLine(double x1, double y1, double x2, double y2)
{
    DrawingItem item = itemInForce(DrawingItem::Kind::Line);
    item.points = { QPointF(x1, y1), QPointF(x2, y2) };
    m_items.append(item);
    // Stored here so that drawLineTo, which goes through this method, moves the end point as well
    // and a series of calls draws a connected path.
    m_lastLineEnd = QPointF(x2, y2);
}

void DrawingSurface::drawLineTo(double x, double y)
{
    // Before the first line the end point is (0, 0), so the path starts there.
    drawLine(m_lastLineEnd.x(), m_lastLineEnd.y(), x, y);
}

void DrawingSurface::drawPolygon(const QList<QPointF> &points)
{
    DrawingItem item = itemInForce(DrawingItem::Kind::Shape);
    item.points = points;
    m_items.append(item);
}

std::optional<QList<QPointF>> DrawingSurface::parsePointList(const QString &pointList)
{
    QList<QPointF> points;
    // Empty parts are kept at the commas but skipped at the blanks. Extra blanks around numbers
    // are therefore harmless, while an empty text or a trailing comma gives a pair without numbers
    // and rejects the whole list.
    for (const QString &pair : pointList.split(QLatin1Char(','))) {
        const QStringList numbers = pair.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (numbers.size() != 2)
            return std::nullopt;
        bool okX = false;
        bool okY = false;
        // The C locale reads "850.5" with a point whatever the user's regional settings are.
        const double x = QLocale::c().toDouble(numbers.at(0), &okX);
        const double y = QLocale::c().toDouble(numbers.at(1), &okY);
        if (!okX || !okY)
            return std::nullopt;
        points.append(QPointF(x, y));
    }
    if (points.isEmpty())
        return std::nullopt;
    return points;
}

bool DrawingSurface::drawPolygon(const QString &pointList)
{
    // The whole text is parsed before anything is appended, so a bad pair at the end leaves no
    // partial polygon behind.
    const std::optional<QList<QPointF>> points = parsePointList(pointList);
    if (!points)
        return false;
    drawPolygon(*points);
    return true;
}

void DrawingSurface::drawPicture(const QString &path, double left, double top, double width, double height)
{
    DrawingItem item = itemInForce(DrawingItem::Kind::Picture);
    item.rect = QRectF(left, top, width, height);
    // Only the path is stored; the file is not opened here, so a missing one goes unnoticed at
    // this point.
    item.source = path;
    m_items.append(item);
}

void DrawingSurface::writeText(const QString &text)
{
    // The size is that of the unturned text; the angle is recorded in the item and does not alter
    // the box.
    const QSizeF size = m_metrics->measure(text, m_font);
    DrawingItem item = itemInForce(DrawingItem::Kind::Text);
    item.position = m_textPosition;
    // With the position at x = 1000 and a text 300 wide, the box starts at 850 when centred and at
    // 1000 when left aligned. The position itself does not advance, so a second text needs a new
    // one.
    const double left = m_textAlignment == TextAlignment::Left ? m_textPosition.x()
                                                               : m_textPosition.x() - size.width() / 2.0;
    item.rect = QRectF(left, m_textPosition.y(), size.width(), size.height());
    item.text = text;
    m_items.append(item);
}

DrawingItem DrawingSurface::itemInForce(DrawingItem::Kind kind) const
{
    // The settings are copied by value, so a later setter call leaves items already drawn
    // unchanged. A new setting has to be added here too, or items would carry its default.
    DrawingItem item;
    item.kind = kind;
    item.lineColor = m_lineColor;
    item.fillColor = m_fillColor;
    item.fillStyle = m_fillStyle;
    item.font = m_font;
    item.textColor = m_textColor;
    item.textAngle = m_textAngle;
    item.penWidth = m_penWidth;
    item.penStyle = m_penStyle;
    item.textAlignment = m_textAlignment;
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
    // Uses the effective extents: a surface of 6000 x 4000 without its own gives "surface 6000
    // 4000 extents 0 0 6000 4000".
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
    // Empties the slot only if this very painter is in it, so destroying one that was already
    // replaced does not remove its successor.
    g_painter.compare_exchange_strong(self, nullptr);
}

const DrawingPainter *drawingPainter()
{
    return g_painter.load();
}

const DrawingPainter *setDrawingPainter(const DrawingPainter *painter)
{
    // Returns the painter installed before, which lets a caller put it back later; null
    // uninstalls.
    return g_painter.exchange(painter);
}

} // namespace common
