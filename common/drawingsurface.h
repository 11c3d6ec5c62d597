#pragma once

#include "common/textmetrics.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace common {

// A colour as VB and the drawing control hold it: red + 256 × green +
// 65536 × blue.
using OleColor = quint32;
constexpr OleColor rgbColor(int red, int green, int blue)
{
    return OleColor(red & 0xFF) | (OleColor(green & 0xFF) << 8) | (OleColor(blue & 0xFF) << 16);
}
inline constexpr OleColor vbBlack = 0x000000;
inline constexpr OleColor vbRed = 0x0000FF;
inline constexpr OleColor vbWhite = 0xFFFFFF;

// Fill styles of rectangles, with the drawing control's codes.
enum class FillStyle : quint8 {
    Solid = 0,
    Transparent = 1,
    DownwardDiagonal = 5, // hatched with lines from top left to bottom right
    Hatched = 7, // hatched with crossing diagonals
};

// Pen styles, with the Windows pen-style numbers the drawing control takes.
enum class PenStyle : quint8 {
    Solid = 0,
    Dash = 1,
    Dot = 2,
    DashDot = 3,
    InsideFrame = 6, // solid, kept inside the outline of the shape
};

// Where a text stands against its x position.
enum class TextAlignment : quint8 {
    Centre = 0, // x is the centre of the text
    Left = 1, // x is its left edge
};

class DrawingSurface;

// One thing drawn, with every setting in force when it was drawn.
// Coordinates are in the units of the surface's extents. Rectangle and Text
// are what the drawing control draws; the other kinds are the charts', whose
// colours are 0xAARRGGBB with AA = 0xFF opaque and 0 nothing drawn.
struct DrawingItem
{
    enum class Kind {
        Rectangle,
        Text,
        Polyline, // points joined by lines in `stroke`
        Polygon, // points, filled with `fill` (gradient to `fill2`) and edged with `stroke`
        Ellipse, // inscribed in rect
        Sector, // of the ellipse in rect, from startAngle over spanAngle (degrees, counter-clockwise
                // from 3 o'clock); innerRatio > 0 cuts a ring
        Picture, // `picture` (a QImage) in rect; tiled: repeated from `origin` over rect
        Clip, // later items are drawn inside rect only; an empty rect ends clipping
        Merge, // `merged` drawn with its top left at rect's, at `opacity`
        Line, // the control's line from points[0] to points[1] in the pen in force
        Shape, // the control's polygon of `points` in the pen and fill in force
    };

    Kind kind = Kind::Rectangle;
    // Rectangle: from (left, top) to (right, bottom). Text: the box the
    // measured text takes, centred on the text position.
    QRectF rect;
    double cornerWidth = 0.0; // rectangles: the two corner-rounding values
    double cornerHeight = 0.0;
    QPointF position; // text: x the centre, y the top
    QString text;

    OleColor lineColor = vbBlack;
    OleColor fillColor = vbWhite;
    FillStyle fillStyle = FillStyle::Solid;
    SurfaceFont font;
    OleColor textColor = vbBlack;
    double textAngle = 0.0; // degrees, counter-clockwise
    // The control's pen: width in twips (0 the thinnest line) and style.
    double penWidth = 0.0;
    PenStyle penStyle = PenStyle::Solid;
    TextAlignment textAlignment = TextAlignment::Centre;

    // Chart kinds (and chart texts when argbText is set).
    QList<QPointF> points;
    quint32 stroke = 0;
    quint32 fill = 0;
    quint32 fill2 = 0; // with fill2 != 0 the fill is a gradient from fill to fill2
    double gradientAngle = 0.0; // direction of the gradient, degrees, counter-clockwise
    double lineWidth = 1.0;
    double startAngle = 0.0;
    double spanAngle = 0.0;
    double innerRatio = 0.0;
    bool argbText = false;
    quint32 textArgb = 0;
    QVariant picture; // a QImage; common does not paint it
    QString source; // the picture's file, for the record
    bool tiled = false;
    QPointF origin;
    std::shared_ptr<const DrawingSurface> merged;
    double opacity = 1.0;

    // One line for golden files: the kind, geometry to 0.01 and the settings.
    QString toString() const;
};

// The drawing control of the charts, without any painting: its settings and
// the ordered record of what was drawn. Lengths are in twips; text is
// measured through the TextMetrics given (the installed ones by default).
// Every setting stays until it is changed; clear() forgets the drawing only.
// A painter (charts/) maps the coordinate extents onto the drawing size, so
// halving the size while the extents stay paints the picture at half size.
class DrawingSurface
{
public:
    explicit DrawingSurface(const TextMetrics &metrics = textMetrics());

    void clear();

    void setDrawingSize(double width, double height);
    double drawingWidth() const { return m_width; }
    double drawingHeight() const { return m_height; }

    // The coordinate system: (x1, y1) is the top left of the drawing and
    // (x2, y2) its bottom right. Until set, the drawing size in twips.
    void setCoordinateExtents(double x1, double y1, double x2, double y2);
    QRectF coordinateExtents() const;

    void setLineColor(OleColor color) { m_lineColor = color; }
    OleColor lineColor() const { return m_lineColor; }
    void setFillColor(OleColor color) { m_fillColor = color; }
    OleColor fillColor() const { return m_fillColor; }
    void setFillStyle(FillStyle style) { m_fillStyle = style; }
    FillStyle fillStyle() const { return m_fillStyle; }

    // Pen width in twips, 0 the thinnest line the painter draws.
    void setPenWidth(double twips) { m_penWidth = twips; }
    double penWidth() const { return m_penWidth; }
    void setPenStyle(PenStyle style) { m_penStyle = style; }
    PenStyle penStyle() const { return m_penStyle; }

    void drawRectangle(double left, double top, double right, double bottom, double cornerWidth = 0.0,
                       double cornerHeight = 0.0);

    // A line in the pen in force; its end point is kept for drawLineTo,
    // across clear() too, as the control keeps it.
    void drawLine(double x1, double y1, double x2, double y2);
    // A line from the end point of the last line to (x, y).
    void drawLineTo(double x, double y);
    QPointF lastLineEnd() const { return m_lastLineEnd; }

    // A polygon in the pen and fill in force. The text form is the control's
    // point list: "x y" pairs joined by commas, numbers with "." as decimal
    // point (" 850.5  5670, 1000 20"). False, drawing nothing, when the text
    // holds no point or a number that cannot be read.
    void drawPolygon(const QList<QPointF> &points);
    bool drawPolygon(const QString &pointList);
    static std::optional<QList<QPointF>> parsePointList(const QString &pointList);

    // The picture file at `path` in the box given; the painter reads it by
    // its content, and leaves out a file it cannot read.
    void drawPicture(const QString &path, double left, double top, double width, double height);

    // Nothing to do: the record is the drawing. Kept for the callers that
    // refresh the control after drawing.
    void refresh() { }

    void setFont(const SurfaceFont &font) { m_font = font; }
    const SurfaceFont &font() const { return m_font; }
    void setFontName(const QString &name) { m_font.name = name; }
    void setFontSize(double twips) { m_font.size = twips; }
    void setFontBold(bool bold) { m_font.bold = bold; }
    void setFontItalic(bool italic) { m_font.italic = italic; }
    void setTextColor(OleColor color) { m_textColor = color; }
    OleColor textColor() const { return m_textColor; }
    void setTextAngle(double degrees) { m_textAngle = degrees; }
    double textAngle() const { return m_textAngle; }
    // The control's form: tenths of a degree.
    void setTextAngleTenths(double tenths) { m_textAngle = tenths / 10.0; }
    void setTextAlignment(TextAlignment alignment) { m_textAlignment = alignment; }
    TextAlignment textAlignment() const { return m_textAlignment; }

    // Where the next text goes: x its centre (its left edge with
    // TextAlignment::Left), y its top.
    void setTextPosition(double x, double y) { m_textPosition = QPointF(x, y); }
    QPointF textPosition() const { return m_textPosition; }
    void writeText(const QString &text);

    // A chart item as it stands.
    void addItem(const DrawingItem &item) { m_items.append(item); }

    // One line of text in the current font.
    double textWidth(const QString &text) const;
    double textHeight(const QString &text) const;

    const QList<DrawingItem> &items() const { return m_items; }
    // A first line with the drawing size and the extents, then one per item.
    QStringList record() const;

private:
    DrawingItem itemInForce(DrawingItem::Kind kind) const;

    const TextMetrics *m_metrics;
    QList<DrawingItem> m_items;
    double m_width = 0.0;
    double m_height = 0.0;
    bool m_extentsSet = false;
    QRectF m_extents;
    OleColor m_lineColor = vbBlack;
    OleColor m_fillColor = vbWhite;
    FillStyle m_fillStyle = FillStyle::Solid;
    SurfaceFont m_font;
    OleColor m_textColor = vbBlack;
    double m_textAngle = 0.0;
    QPointF m_textPosition;
    double m_penWidth = 0.0;
    PenStyle m_penStyle = PenStyle::Solid;
    TextAlignment m_textAlignment = TextAlignment::Centre;
    QPointF m_lastLineEnd;
};

// What turns a surface into a picture file; charts/ gives the one the
// programs install at start (charts::instalarDibujo), so code that only
// links common can write a chart's PNG.
class DrawingPainter
{
public:
    DrawingPainter() = default;
    DrawingPainter(const DrawingPainter &) = delete;
    DrawingPainter &operator=(const DrawingPainter &) = delete;
    virtual ~DrawingPainter();

    // Writes the drawing as a PNG at `dotsPerInch`, replacing the file only
    // when the whole picture is written. False with a Spanish description in
    // *error otherwise.
    virtual bool writePng(const DrawingSurface &surface, const QString &path, double dotsPerInch,
                          QString *error) const = 0;
};

// The installed painter; null until a program installs one.
const DrawingPainter *drawingPainter();
const DrawingPainter *setDrawingPainter(const DrawingPainter *painter);

} // namespace common
