/*
 * Builds XY charts, pies, donuts and angular meters as lists of drawing items, keeps a text record
 * of what was drawn, and paints the items into an image. The setters and add methods of a chart
 * store settings; render() then works out the layout, draws the body, texts, legend and edge in
 * that order, and hands the items to the chart's DrawArea. The DrawArea joins them with whatever
 * was drawn on it directly into one surface, and paints that when an image or a file is asked for.
 * Its surface and picture are cached until something changes. Decoded picture files are shared by
 * the whole process in a guarded table.
 */
#include "charts/chart.h"

#include "charts/fonttable.h"
#include "charts/imagewriter.h"
#include "charts/labelformat.h"
#include "charts/surfacepainter.h"
#include "common/paths.h"
#include "common/vberror.h"
#include "common/vbmath.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QStringBuilder>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <mutex>
#include <optional>

namespace charts {

namespace {

// At 96 pixels to the inch, 1440 twips / 96 gives 15 twips a pixel, and a point is 96 / 72 pixels,
// so an 8 point font is measured and drawn at 10.67 pixels.
constexpr double TwipsPerPixel = 15.0;
constexpr double PointsToPixels = 96.0 / 72.0;

// Our palette: background, line, text, then the data colours.
constexpr quint32 Palette[] = {
    0x00000000, 0xFF000000, 0xFF000000, 0xFFFF3333, 0xFF33FF33, 0xFF6666FF, 0xFFFFFF00, 0xFFFF66FF,
    0xFF99FFFF, 0xFFFFCC33, 0xFFCCCCCC, 0xFFCC9999, 0xFF339966, 0xFF999933, 0xFFCC3300, 0xFF669999,
};
constexpr int PaletteSize = int(sizeof(Palette) / sizeof(Palette[0]));

QString num(double value)
{
    // Values that six decimals would show as zero are caught first, so that a tiny negative one
    // does not come out as "-0".
    if (std::abs(value) < 5e-7)
        return QStringLiteral("0");
    QString text = QString::number(value, 'f', 6);
    // Trailing zeros go first and a bare point after them: 1.5 is cut from "1.500000", and 100
    // from "100.000000" by way of "100.". The point stops the loop before it reaches the zeros of
    // the whole part.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString hex(Color color)
{
    return QStringLiteral("#%1").arg(color, 8, 16, QLatin1Char('0'));
}

QString quoted(const QString &text)
{
    QString escaped = text;
    // Backslashes are doubled before the quotes are escaped. The other way round, the backslash
    // added before a quote would be doubled as well and the quote would end the text.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') % escaped % QLatin1Char('"');
}

QString valueList(const QList<double> &values)
{
    QStringList parts;
    // A gap is written as "-" so that the later values keep their place: 1, gap, 2.5 gives [1 -
    // 2.5].
    for (double v : values)
        parts.append(v == NoValue ? QStringLiteral("-") : num(v));
    return QLatin1Char('[') % parts.join(QLatin1Char(' ')) % QLatin1Char(']');
}

const FontTextMetrics &metrics()
{
    // Built on first use and then shared by layout, legend, text boxes and surfaces. Measuring and
    // painting must use the same metrics, or texts would not fit the boxes worked out for them.
    static const FontTextMetrics m;
    return m;
}

[[noreturn]] void missingPicture(const QString &file)
{
    throw common::VbError(53, QStringLiteral("No se encuentra la imagen '") + file + QLatin1Char('\''));
}

// The pictures read so far, by file, each kept while its file keeps its
// size and modification time: every run draws its charts over the same
// masks, and decoding one costs more than drawing the chart. Guarded, as a
// chart may be drawn on any thread; at most MaxBytes, the oldest going first.
class PicturesRead
{
public:
    // Looks for the picture among those kept, then among those being read ahead, and waits for the
    // reading thread in the second case. An empty result tells readPicture to decode the file
    // itself, which is also where a picture that cannot be decoded is reported.
    std::optional<QImage> find(const QFileInfo &info)
    {
        // Declared before the locked block so that it outlives the lock. Letting go of the last
        // reference to a std::async result waits for its thread, and other charts must not be held
        // up meanwhile.
        Ahead ahead;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_pictures.constFind(info.filePath());
            if (it != m_pictures.cend() && it->file.asNow(info))
                return it->image;
            // A read ahead is taken; one of the file as it was is let go
            // (outside the lock: its thread may still be reading).
            ahead = m_ahead.take(info.filePath());
        }
        if (!ahead.image.valid() || !ahead.file.asNow(info))
            return std::nullopt;
        // Waits if the thread is still decoding. The mutex is free by now, and it has to be, as
        // keep() takes it again and std::mutex cannot be locked twice by one thread.
        QImage image = ahead.image.get();
        if (image.isNull())
            return std::nullopt;
        keep(info, image);
        return image;
    }
    // Starts reading a file on a thread of its own, unless it is kept as it
    // is now or being read already.
    void readAhead(const QFileInfo &info)
    {
        // Destroyed after the lock, since locals go in reverse order of declaration. A stale read
        // moved into it is therefore waited for with the mutex already released.
        Ahead earlier;
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_pictures.constFind(info.filePath());
        if (it != m_pictures.cend() && it->file.asNow(info))
            return;
        // Adds an empty entry when the file has none; its future is not valid, so the test below
        // goes on to start a read.
        Ahead &ahead = m_ahead[info.filePath()];
        if (ahead.image.valid() && ahead.file.asNow(info))
            return;
        // Moved out instead of being overwritten in place, because overwriting could wait for the
        // old thread while the mutex is held.
        earlier = std::move(ahead);
        const QString path = info.filePath();
        // The braces evaluate from left to right, so the file's size and time are noted before the
        // thread starts. If the file changes afterwards, asNow() fails and find() discards the
        // read. The thread has its own copy of the path and touches nothing of the table.
        ahead = Ahead { File(info), std::async(std::launch::async, [path] { return QImage(path); }).share() };
    }
    void forget()
    {
        QHash<QString, Ahead> ahead;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_pictures.clear();
            // The byte count has to be reset together with the pictures, or keep() would drop new
            // pictures to make room for ones that are gone.
            m_size = 0;
            ahead.swap(m_ahead);
        }
        // Reads still going are waited for outside the lock.
    }
    // Takes the mutex itself, so it must be called without it.
    void keep(const QFileInfo &info, const QImage &image)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // An earlier version of the same file goes first, so that its bytes are not counted beside
        // the new ones.
        drop(m_pictures.find(info.filePath()));
        // A picture larger than the whole bound is not kept. Without this test the loop below
        // would empty the table and then run on for ever, as there would be nothing left to drop.
        if (image.sizeInBytes() > MaxBytes)
            return;
        // The oldest go while the new one would pass the bound.
        while (m_size + image.sizeInBytes() > MaxBytes)
            drop(std::min_element(m_pictures.begin(), m_pictures.end(),
                                  [](const Kept &a, const Kept &b) { return a.order < b.order; }));
        // The order number is given on storing and find() does not renew it, so the picture read
        // longest ago goes first, even if it was used a moment ago.
        m_pictures.insert(info.filePath(), Kept { File(info), image, ++m_order });
        m_size += image.sizeInBytes();
    }

private:
    // About ten chart masks.
    static constexpr qsizetype MaxBytes = qsizetype(32) << 20;
    // A file as it was when read: its size and modification time.
    struct File
    {
        File() = default;
        explicit File(const QFileInfo &info)
            : bytes(info.size())
            , modified(info.lastModified())
        { }
        // Compares with the file as the given info describes it, so callers pass a QFileInfo made
        // for the current request.
        bool asNow(const QFileInfo &info) const
        {
            return bytes == info.size() && modified == info.lastModified();
        }
        qint64 bytes = 0;
        QDateTime modified;
    };
    struct Kept
    {
        File file;
        QImage image;
        quint64 order = 0;
    };
    // A read on its way, with the state of the file when it was started. A default one has a
    // future that is not valid, which find() and readAhead() take as no read at all.
    struct Ahead
    {
        File file;
        std::shared_future<QImage> image;
    };
    // To be called with the mutex held. It accepts end(), so that keep() can pass the result of a
    // search straight in, and it takes the bytes off before erasing, as the iterator is dead
    // afterwards.
    void drop(QHash<QString, Kept>::iterator it)
    {
        if (it == m_pictures.end())
            return;
        m_size -= it->image.sizeInBytes();
        m_pictures.erase(it);
    }

    // Guards the four members below it.
    std::mutex m_mutex;
    QHash<QString, Kept> m_pictures;
    QHash<QString, Ahead> m_ahead;
    qsizetype m_size = 0; // of the pictures kept
    // Grows by one for each picture stored, which gives keep() an age to compare.
    quint64 m_order = 0;
};

PicturesRead &picturesRead()
{
    static PicturesRead read;
    return read;
}

// Where a picture file named with "\" or "/" is, found in any letter case.
QString foundPicture(const QString &file)
{
    QString path = file;
    // "logos\a.png" is looked up as "logos/a.png" with no base directory, while a path that begins
    // with a slash is searched from the root.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return QString();
    return path.startsWith(QLatin1Char('/')) ? common::findInstalledFile(QStringLiteral("/"), path)
                                             : common::findInstalledFile(QString(), path);
}

// Gives a picture from the shared table or decodes it now. A file that is not there and one that
// is no picture raise different errors, both with the name as the caller wrote it and both on the
// calling thread, even when a read ahead failed earlier.
QImage readPicture(const QString &file)
{
    const QString found = foundPicture(file);
    const QFileInfo info(found);
    if (found.isEmpty() || !info.isFile())
        missingPicture(file);
    if (std::optional<QImage> kept = picturesRead().find(info))
        return *std::move(kept);
    QImage image(found);
    if (image.isNull())
        throw common::VbError(481, QStringLiteral("Imagen no válida: '") + file + QLatin1Char('\''));
    picturesRead().keep(info, image);
    return image;
}

void checkSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        throw common::VbError(5,
                              QStringLiteral("Tamaño de gráfico no válido: %1 x %2").arg(width).arg(height));
}

// The direction of a keypad code as an angle, counter-clockwise from 3 o'clock.
double keypadAngle(int code)
{
    // The codes lie as on a numeric keypad, with 6 to the right and 8 above. 5 is the middle and
    // has no direction, so it is treated as 8, like a code out of range.
    switch (code) {
    case 6:
        return 0;
    case 9:
        return 45;
    case 8:
        return 90;
    case 7:
        return 135;
    case 4:
        return 180;
    case 1:
        return 225;
    case 2:
        return 270;
    case 3:
        return 315;
    default:
        return 90;
    }
}

quint32 lighter(quint32 argb, int factor)
{
    // Factors are percentages as QColor takes them: 130 is 30 per cent brighter. rgb() returns an
    // opaque colour, so the alpha of the argument is put back.
    const QColor c = QColor::fromRgba(argb).lighter(factor);
    return (argb & 0xFF000000) | (c.rgb() & 0xFFFFFF);
}

quint32 darker(quint32 argb, int factor)
{
    const QColor c = QColor::fromRgba(argb).darker(factor);
    return (argb & 0xFF000000) | (c.rgb() & 0xFFFFFF);
}

// A gradient for a shading: light from its direction onto the base colour.
void shade(common::DrawingItem &item, const Shading &shading)
{
    // A see-through fill gets no gradient. That covers pattern fills too, whose colour is 0 by the
    // time they get here.
    if (shading.kind == Shading::Kind::Flat || qAlpha(item.fill) == 0)
        return;
    // A wider glare gives a brighter start: glare size 5 makes 150 + 50 = 200, twice the
    // brightness, against 130 for soft lighting.
    const int factor = shading.kind == Shading::Kind::Glass ? 150 + 10 * shading.glareSize : 130;
    // The base colour must be saved here before the next line replaces it with the lit one.
    item.fill2 = item.fill;
    item.fill = lighter(item.fill, factor);
    // The gradient runs away from the light: direction 8 lies at 90 degrees, so the angle is 270,
    // from top to bottom.
    item.gradientAngle = keypadAngle(shading.direction) + 180.0;
}

// A stroke or fill of 0 is fully transparent, which is how callers ask for a shape without an
// outline or without a filling.
common::DrawingItem polygonItem(const QPolygonF &points, quint32 stroke, quint32 fill, double width = 1)
{
    common::DrawingItem item;
    item.kind = common::DrawingItem::Kind::Polygon;
    item.points = points;
    item.stroke = stroke;
    item.fill = fill;
    item.lineWidth = width;
    return item;
}

// A raised edge of `depth` pixels inside the rectangle: lit along the top and
// left, shadowed along the bottom and right.
QList<common::DrawingItem> raisedEdge(const QRectF &r, quint32 fill, int depth)
{
    if (depth <= 0 || qAlpha(fill) == 0)
        return {};
    // The depth is held to half the shorter side, so that the inner corners do not cross. A 20 x 6
    // box with depth 5 gets an edge of 3.
    const double d = std::min({ double(depth), r.width() / 2, r.height() / 2 });
    const QPointF in(d, d);
    const QPointF tl = r.topLeft(), tr = r.topRight(), bl = r.bottomLeft(), br = r.bottomRight();
    // Two L shapes of six corners each, meeting along the diagonals of the top right and bottom
    // left corners.
    return { polygonItem(QPolygonF({ tl, tr, tr + QPointF(-d, d), tl + in, bl + QPointF(d, -d), bl }), 0,
                         lighter(fill, 140)),
             polygonItem(QPolygonF({ br, bl, bl + QPointF(d, -d), br - in, tr + QPointF(-d, d), tr }), 0,
                         darker(fill, 140)) };
}

common::DrawingItem lineItem(const QPolygonF &points, quint32 stroke, double width)
{
    common::DrawingItem item;
    item.kind = common::DrawingItem::Kind::Polyline;
    item.points = points;
    item.stroke = stroke;
    item.lineWidth = width;
    return item;
}

// A chart text with its box's top left and measured size.
common::DrawingItem textItem(const QString &text, const common::SurfaceFont &font, quint32 color,
                             double angle, QPointF topLeft, QSizeF size)
{
    common::DrawingItem item;
    item.kind = common::DrawingItem::Kind::Text;
    item.argbText = true;
    item.textArgb = color;
    item.font = font;
    item.text = text;
    item.textAngle = angle;
    // The position is the middle of the text's top edge and the point a turned text rotates about.
    // With its left at 10 and a width of 40 that is x = 30; the box itself is kept unturned in
    // rect.
    item.position = QPointF(topLeft.x() + size.width() / 2.0, topLeft.y());
    item.rect = QRectF(topLeft, size);
    return item;
}

QPolygonF rectPolygon(const QRectF &r)
{
    return QPolygonF({ r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft() });
}

QString shadingText(const Shading &s)
{
    switch (s.kind) {
    case Shading::Kind::Flat:
        return QStringLiteral("flat");
    case Shading::Kind::Glass:
        return QStringLiteral("glass %1 %2 %3").arg(s.glareSize).arg(s.direction).arg(s.raisedDepth);
    case Shading::Kind::SoftLighting:
        return QStringLiteral("soft %1 %2").arg(s.direction).arg(s.raisedDepth);
    }
    return {};
}

QString styleText(const TextStyle &s)
{
    return QLatin1String("font ") % quoted(s.font) % QLatin1String(" size ") % num(s.size)
        % QLatin1String(" color ") % hex(s.color) % QLatin1String(" angle ") % num(s.angle);
}

QString boxText(const TextBox &b)
{
    return styleText(b.style) % QLatin1String(" box ") % hex(b.background) % QLatin1Char(' ') % hex(b.edge)
        % QLatin1Char(' ') % shadingText(b.shading) % QLatin1String(" corners ")
        % QString::number(b.roundedCorners);
}

} // namespace

// Turns a colour code into ARGB. Codes come in ranges tested from the top down: palette entries,
// then dynamic colours, then plain colours whose top byte is transparency instead of opacity.
quint32 qtArgb(Color color)
{
    if (color == NoColor)
        return 0;
    if (color >= PaletteBase) {
        // The three fixed entries, then the data colours round and round.
        const int index = int(color & 0xFFFF);
        // Of the 16 entries, 13 are data colours. Index 15 is the last one, and index 16 gives 3 +
        // 13 % 13 = 3, the first data colour again.
        return Palette[index < 3 ? index : 3 + (index - 3) % (PaletteSize - 3)];
    }
    // A dynamic colour stands for a pattern or a threshold and has no colour of its own here.
    // DrawArea::argb and BarLayer::resolve deal with those first; one that gets this far is not
    // drawn.
    if (color >= DynamicBase)
        return 0;
    // The top byte counts the other way from Qt's alpha: 0 is opaque, and 0x80 becomes an alpha of
    // 0x7F.
    const quint32 alpha = 0xFF - (color >> 24);
    // A fully transparent colour becomes plain 0, because callers test the whole value to see
    // whether there is anything to draw.
    return alpha == 0 ? 0 : (alpha << 24) | (color & 0xFFFFFF);
}

// The alignment says which spot of the box lies on the point, numbered as on a keypad from 1,
// bottom left, to 9, top right. For the point (100, 50), a box of 40 x 20 and code 2, column is 1
// and row 0, so the top left is (80, 30) and the box stands centred above the point. Codes out of
// range are taken as Center.
QPointF alignedTopLeft(QPointF point, QSizeF size, int alignment)
{
    if (alignment < 1 || alignment > 9)
        alignment = Center;
    const int column = (alignment - 1) % 3; // 0 left edge, 1 centre, 2 right edge on the point
    const int row = (alignment - 1) / 3; // 0 bottom, 1 middle, 2 top
    return { point.x() - column * size.width() / 2.0, point.y() - (2 - row) * size.height() / 2.0 };
}

// ---- Text boxes -----------------------------------------------------------

TextBox &TextBox::setStyle(const QString &font, double size, Color color, double angle)
{
    // A size of 0 asks for the default of 8 points.
    style = TextStyle { font, size == 0 ? 8 : size, color, angle };
    return *this;
}

TextBox &TextBox::setFontSize(double size)
{
    style.size = size == 0 ? 8 : size;
    return *this;
}

TextBox &TextBox::setFontAngle(double angle)
{
    style.angle = angle;
    return *this;
}

TextBox &TextBox::setBackground(Color color, Color edgeColor, const Shading &shade)
{
    background = color;
    edge = edgeColor;
    shading = shade;
    return *this;
}

TextBox &TextBox::setRoundedCorners(int radius)
{
    roundedCorners = radius;
    return *this;
}

TextBox &TextBox::setAlignment(int code)
{
    alignment = code;
    return *this;
}

TextBox &TextBox::setMargin(int pixels)
{
    margin = pixels;
    return *this;
}

// ---- Data sets and layers -------------------------------------------------

DataSet &DataSet::setDataSymbol(Symbol shape, int size, Color fill, Color edge, int width)
{
    symbol = PointSymbol { shape, size, fill, edge, width };
    return *this;
}

DataSet &DataSet::setDataLabelFormat(const QString &format)
{
    labelFormat = format;
    // Setting a format also turns the labels on, so even an empty one gives labels, which then
    // show the plain value.
    labelled = true;
    return *this;
}

DataSet &DataSet::setDataLabelFormats(const QStringList &formats)
{
    // One format for each column, which come before labelFormat.
    columnFormats = formats;
    labelled = true;
    return *this;
}

QString DataSet::labelFormatAt(qsizetype column) const
{
    // Columns past the end of the list use the common format. An empty entry inside the list is
    // returned as it is, and drawValueLabel() draws no label for it, so single columns can be left
    // unlabelled.
    if (column < columnFormats.size())
        return columnFormats.at(column);
    return labelFormat.isEmpty() ? QStringLiteral("{value}") : labelFormat;
}

TextBox &DataSet::setDataLabelStyle(const QString &font, double size, Color color, double angle)
{
    labelled = true;
    return labels.setStyle(font, size, color, angle);
}

DataSet &Layer::addDataSet(const QList<double> &values, Color color, const QString &name)
{
    DataSet set;
    set.values = values;
    set.color = color;
    set.name = name;
    m_dataSets.append(set);
    // The reference points into the list and may not survive the next addDataSet(), so finish with
    // one set before adding another.
    return m_dataSets.last();
}

DataSet &Layer::dataSet(int index)
{
    if (index < 0 || index >= m_dataSets.size())
        throw common::VbError::subscriptOutOfRange();
    return m_dataSets[index];
}

// Returns a code and not a colour, as the choice depends on each bar's value. The first threshold
// gets DynamicBase + 0x8000 and the next one more; the codes below that offset belong to
// DrawArea's patterns. The number is an index into this layer's own list, so the code has no
// meaning in another layer.
Color BarLayer::thresholdColor(double threshold, Color below, Color atOrAbove)
{
    m_thresholds.append({ threshold, below, atOrAbove });
    return DynamicBase + 0x8000 + Color(m_thresholds.size() - 1);
}

TextBox &BarLayer::setAggregateLabelStyle(const QString &font, double size, Color color, double angle)
{
    // Asking for a style is what turns the totals on.
    m_totalsLabelled = true;
    return m_totals.setStyle(font, size, color, angle);
}

// Colours that are not threshold codes pass through unchanged, so callers can send any colour
// here. An index this layer does not know is passed through as well, and qtArgb() makes it
// transparent.
Color BarLayer::resolve(Color color, double value) const
{
    if (color < DynamicBase + 0x8000 || color >= PaletteBase)
        return color;
    const qsizetype index = qsizetype(color - DynamicBase - 0x8000);
    if (index >= m_thresholds.size())
        return color;
    const Threshold &t = m_thresholds[index];
    // A value equal to the threshold takes the upper colour: with a threshold of 0, -1 gets below,
    // and 0 gets above.
    return value < t.threshold ? t.below : t.above;
}

ScatterLayer::ScatterLayer(const QList<double> &xs, const QList<double> &y, const QString &name, Symbol shape,
                           int size, Color fill, Color edge)
    : Layer(Type::Scatter)
    , x(xs)
{
    // The y values become the layer's first data set. drawScatter() and columns() read first()
    // without a test and rely on this.
    DataSet &set = addDataSet(y, fill, name);
    set.setDataSymbol(shape, size, fill, edge);
    // Keeps the points from being joined by a line.
    m_lineWidth = 0;
}

TrendLayer::TrendLayer(const QList<double> &xs, const QList<double> &ys, Color color, const QString &name,
                       int d)
    : Layer(Type::Trend)
    , x(xs)
    , y(ys)
    , depth(d)
    , m_line(common::leastSquares(xs, ys))
{
    // The line is fitted once, from the lists given to the constructor. The y values are added as
    // a data set too, so that the axis range takes them in and drawTrend() finds the colour and
    // the name.
    addDataSet(ys, color, name);
}

void TrendLayer::addConfidenceBand(double confidence, Color fill, Color edge, int width)
{
    // Only stored here. drawTrend() works the band out, since it needs the finished scale.
    m_confidence = Band { true, confidence, fill, edge, width };
}

void TrendLayer::addPredictionBand(double confidence, Color fill, Color edge, int width)
{
    m_prediction = Band { true, confidence, fill, edge, width };
}

// The way to the fitted figures for slope(), intercept(), correlation() and standardError(): they
// raise an error when no line could be fitted. drawTrend() looks at line() instead, so a chart
// without a line is still drawn.
const common::LeastSquares &TrendLayer::checked() const
{
    if (!m_line)
        throw common::VbError(
            5, QStringLiteral("La línea de tendencia necesita al menos dos valores de x distintos"));
    return *m_line;
}

double TrendLayer::slope() const
{
    return checked().slope;
}

double TrendLayer::intercept() const
{
    return checked().intercept;
}

double TrendLayer::correlation() const
{
    return checked().correlation;
}

double TrendLayer::standardError() const
{
    return checked().standardError;
}

// ---- Axes -----------------------------------------------------------------

void Axis::setLinearScale(double lower, double upper, double majorStep, double minorStep)
{
    // From now on fit() ignores the data and uses these bounds. A major step of 0 or less leaves
    // the step to be worked out there.
    m_linear = true;
    m_lower = lower;
    m_upper = upper;
    m_major = majorStep;
    m_minorSet = minorStep;
}

void Axis::setAutoScale(double topExtension, double bottomExtension, double zeroAffinity)
{
    // The extensions are fractions of the data's range: 0.1 on top adds a tenth of it above the
    // highest value.
    m_topExt = topExtension;
    m_bottomExt = bottomExtension;
    m_affinity = zeroAffinity;
}

TextBox &Axis::setLabelStyle(const QString &font, double size, Color color, double angle)
{
    return m_style.setStyle(font, size, color, angle);
}

namespace {

// The smallest 1, 2, 2.5 or 5 × a power of ten not below `raw`.
double niceStep(double raw)
{
    // Written as a negation so that NaN is caught along with zero and negative numbers. The result
    // is above zero, which the divisions in fit() need.
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // For 37 the power is 10, and 5 x 10 = 50 is the first that reaches it; for 0.23 it is 2.5 x
    // 0.1 = 0.25. The slack keeps a step that rounding left a hair over 2 from jumping to 2.5.
    for (double m : { 1.0, 2.0, 2.5, 5.0, 10.0 })
        if (m * power >= raw * (1 - 1e-9))
            return m * power;
    return 10 * power;
}

// Opens up an axis whose ends are equal by bringing in zero: 7 to 7 becomes 0 to 7, -3 to -3
// becomes -3 to 0, and 0 to 0 becomes 0 to 1. yPixel() divides by this span, so it must not stay
// zero.
void widen(double *lo, double *hi)
{
    if (*lo != *hi)
        return;
    if (*lo > 0)
        *lo = 0;
    else if (*lo < 0)
        *hi = 0;
    else
        *hi = 1;
}

// A label template that asks for no format of its own: the axis then shows
// its ticks grouped in thousands with the decimals its step needs.
bool plainTemplate(const QString &format)
{
    const QString f = format.trimmed();
    return f.isEmpty() || f == QLatin1String("{value}") || f == QLatin1String("{={value}}");
}

} // namespace

bool hasPoint(const DataSet &set)
{
    // A data set with nothing but gaps gets no legend entry in line, bar and scatter layers.
    return std::any_of(set.values.begin(), set.values.end(),
                       [](double v) { return v != NoValue && std::isfinite(v); });
}

// Needs the step, so fit() must have run. With an amount set, fit() has already built the format;
// otherwise a template of the caller's own is respected and a plain one is replaced.
QString Axis::tickTemplate() const
{
    return !m_amount && plainTemplate(m_format) ? amountTemplate(stepDecimals(m_step), QString()) : m_format;
}

namespace {

// The most steps an axis of `pixels` takes: ticks 32 pixels apart, and on
// a short axis four steps so long as they stay 20 pixels apart, so that
// labels never crowd and a report's small charts still have a few.
int mostSteps(double pixels)
{
    // An axis of 200 pixels takes 200 / 32 = 6 steps. One of 90 would get 2 that way but has room
    // for four of 20 pixels, so it gets 4. The 1 covers axes too short for either rule and keeps
    // fit() from dividing by zero.
    return std::max({ 1, std::min(4, int(std::floor(pixels / 20.0))), int(std::floor(pixels / 32.0)) });
}

} // namespace

// Sets the bounds, the step and the first tick. It has to run before any value is turned into a
// pixel or a label.
void Axis::fit(double dataMin, double dataMax, double pixels)
{
    const int steps = mostSteps(pixels);
    if (m_linear) {
        m_min = m_lower;
        m_max = m_upper;
        widen(&m_min, &m_max);
        // A given step is dropped when the two bounds were equal, as widen() has then changed the
        // span it was meant for.
        const bool automatic = !(m_major > 0 && m_lower != m_upper);
        m_step = automatic ? niceStep((m_max - m_min) / steps) : m_major;
        // With a step worked out here, ticks fall on its multiples: bounds 3 and 47 with a step of
        // 10 start at 10. With a given step they count from the lower bound itself.
        m_first = automatic ? std::ceil(m_min / m_step - 1e-9) * m_step : m_min;
        m_minor = m_minorSet > 0 ? m_minorSet : m_step / 2;
        // The number of decimals depends on the step, so the format has to be built again on each
        // fit.
        if (m_amount)
            m_format = amountTemplate(stepDecimals(m_step), *m_amount);
        return;
    }
    double lo = std::min(dataMin, dataMax);
    double hi = std::max(dataMin, dataMax);
    // Taken before either end moves, so that both extensions are parts of the data's own range.
    const double range = hi - lo;
    hi += m_topExt * range;
    lo -= m_bottomExt * range;
    // Data that starts near zero compared with its size gets an axis from zero. With an affinity
    // of 0.8, 60 to 100 starts at 0, as 60 <= 80, while 85 to 100 keeps its start. The next test
    // does the same for negative data.
    if (lo > 0 && lo <= m_affinity * hi)
        lo = 0;
    if (hi < 0 && -hi <= m_affinity * -lo)
        hi = 0;
    widen(&lo, &hi);
    m_step = niceStep((hi - lo) / steps);
    // The ends move outwards to multiples of the step: 12 to 87 with a step of 20 becomes 0 to
    // 100. The slack keeps an end that already lies on a multiple from gaining an empty step
    // through rounding.
    m_min = std::floor(lo / m_step + 1e-9) * m_step;
    m_max = std::ceil(hi / m_step - 1e-9) * m_step;
    // Keeps at least one step between the ends, whatever the rounding did.
    if (m_max <= m_min)
        m_max = m_min + m_step;
    m_first = m_min;
    m_minor = m_step / 2;
    if (m_amount)
        m_format = amountTemplate(stepDecimals(m_step), *m_amount);
}

// ---- The drawing surface --------------------------------------------------

DrawArea::DrawArea(int width, int height, Color background)
    : m_width(width)
    , m_height(height)
    , m_background(background)
{ }

void DrawArea::setSize(int width, int height, Color background)
{
    // Tested before anything is stored, so a bad size leaves the area as it was.
    checkSize(width, height);
    m_width = width;
    m_height = height;
    m_background = background;
    changed();
}

// Names that lead to no file are passed over in silence; the error comes when a chart really asks
// for the picture.
void readPicturesAhead(const QStringList &files)
{
    for (const QString &file : files) {
        const QFileInfo info(foundPicture(file));
        if (!info.filePath().isEmpty() && info.isFile())
            picturesRead().readAhead(info);
    }
}

void forgetPicturesRead()
{
    picturesRead().forget();
}

void DrawArea::load(const QString &file)
{
    // Read first, as it may throw, and the area is then still unchanged. The area takes the
    // picture's size, and things already drawn stay in place over it.
    const QImage image = readPicture(file);
    m_width = image.width();
    m_height = image.height();
    common::DrawingItem item;
    item.kind = common::DrawingItem::Kind::Picture;
    item.rect = QRectF(0, 0, image.width(), image.height());
    item.picture = image;
    item.source = file;
    // Held apart from the drawn items, so the picture stays beneath them whenever it is loaded,
    // and loading again replaces it.
    m_base = item;
    changed();
    note(QStringLiteral("picture %1 size %2 %3").arg(quoted(file)).arg(image.width()).arg(image.height()));
}

Color DrawArea::patternColor(const QString &file, int x, int y)
{
    m_patterns.append({ readPicture(file), file, QPoint(x, y) });
    note(QStringLiteral("pattern %1 from %2 %3").arg(quoted(file)).arg(x).arg(y));
    // The code is the pattern's index in this area's list, so it can be used with this area's
    // rect(). The picture offset given here is applied when the fill is drawn.
    return DynamicBase + Color(m_patterns.size() - 1);
}

// For a pattern code the colour returned is 0, and the picture to tile goes into the item the
// caller passed. The caller sees from its kind, Picture, that there is something to draw. Without
// such an item a pattern counts as transparent.
quint32 DrawArea::argb(Color color, const QRectF &area, common::DrawingItem *pattern) const
{
    if (color >= DynamicBase && color < DynamicBase + 0x8000) {
        const qsizetype index = qsizetype(color - DynamicBase);
        if (pattern && index < m_patterns.size()) {
            pattern->kind = common::DrawingItem::Kind::Picture;
            pattern->rect = area;
            pattern->picture = m_patterns[index].image;
            pattern->source = m_patterns[index].file;
            pattern->tiled = true;
            pattern->origin = m_patterns[index].origin;
        }
        return 0;
    }
    return qtArgb(color);
}

void DrawArea::rect(int x1, int y1, int x2, int y2, Color edge, Color fill, const Shading &shading)
{
    // The corners may be given in any order; the record below still shows them as they were
    // passed.
    const QRectF r = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    common::DrawingItem pattern;
    const quint32 fillArgb = argb(fill, r, &pattern);
    // The tiles go in before the outline, whose own fill is then transparent and lets them show
    // through.
    if (pattern.kind == common::DrawingItem::Kind::Picture)
        add(pattern);
    common::DrawingItem item = polygonItem(rectPolygon(r), qtArgb(edge), fillArgb);
    shade(item, shading);
    add(item);
    for (const common::DrawingItem &bevel : raisedEdge(r, fillArgb, shading.raisedDepth))
        add(bevel);
    note(QStringLiteral("rect %1 %2 %3 %4 edge %5 fill %6 %7")
             .arg(x1)
             .arg(y1)
             .arg(x2)
             .arg(y2)
             .arg(hex(edge), hex(fill), shadingText(shading)));
}

// Measures the text but draws nothing; that is left to TextObject::draw(). The object holds a
// pointer to this area and must not outlive it.
TextObject DrawArea::text(const QString &text, const QString &font, double size)
{
    TextStyle style { font, size == 0 ? 8 : size, TextColor, 0 };
    common::SurfaceFont surfaceFont;
    surfaceFont.name = font.isEmpty() ? QStringLiteral("Arial") : font;
    surfaceFont.size = style.size * PointsToPixels;
    return TextObject(this, text, surfaceFont, style);
}

void DrawArea::merge(const DrawArea &other, int x, int y, int alignment, int transparency)
{
    const QPointF topLeft = alignedTopLeft(QPointF(x, y), QSizeF(other.width(), other.height()), alignment);
    common::DrawingItem item;
    item.kind = common::DrawingItem::Kind::Merge;
    item.rect = QRectF(topLeft, QSizeF(other.width(), other.height()));
    // A copy of the other area as it is now; what is drawn on it later does not show here.
    item.merged = std::make_shared<common::DrawingSurface>(other.surface());
    // Transparency runs from 0, solid, to 255, invisible; 128 gives an opacity of 0.498.
    item.opacity = 1.0 - std::clamp(transparency, 0, 255) / 255.0;
    add(item);
    note(QStringLiteral("merge at %1 %2 align %3 transparency %4 size %5 %6 top left %7 %8")
             .arg(x)
             .arg(y)
             .arg(alignment)
             .arg(transparency)
             .arg(other.width())
             .arg(other.height())
             .arg(num(topLeft.x()), num(topLeft.y())));
    // The other area's record is set in beneath this line, so nested merges can be read as a tree.
    for (const QString &line : other.record())
        note(QLatin1String("  ") + line);
}

// What is drawn before the chart is rendered lies beneath it, and what is drawn afterwards lies
// over it.
void DrawArea::add(const common::DrawingItem &item)
{
    changed();
    (m_rendered ? m_after : m_before).append(item);
}

void DrawArea::setChartItems(const QList<common::DrawingItem> &items, const QStringList &record)
{
    // Sends later add() calls over the chart. The items of the last rendering are replaced, not
    // added to, so a chart can be rendered again without being drawn twice.
    m_rendered = true;
    changed();
    m_chart = items;
    m_chartRecord = record;
}

// Each change to what the area shows must come through here, or image() would give back the old
// picture. A worker still painting is not disturbed, as it holds its own reference to the old
// surface.
void DrawArea::changed()
{
    m_picture = QImage();
    m_painting = {};
    m_surface.reset();
}

// Builds the surface on the first call after a change. The reference is good until the next
// change, which lets the surface go.
const common::DrawingSurface &DrawArea::surface() const
{
    if (m_surface)
        return *m_surface;
    auto surface = std::make_shared<common::DrawingSurface>(metrics());
    surface->setDrawingSize(m_width * TwipsPerPixel, m_height * TwipsPerPixel);
    // The drawing's size is in twips but its coordinates are pixels, so items need no conversion.
    surface->setCoordinateExtents(0, 0, m_width, m_height);
    const quint32 background = qtArgb(m_background);
    if (qAlpha(background))
        surface->addItem(polygonItem(rectPolygon(QRectF(0, 0, m_width, m_height)), 0, background));
    if (m_base)
        surface->addItem(*m_base);
    // The order is the stacking order: background, loaded picture, items from before the chart,
    // the chart, items from after it.
    for (const auto *list : { &m_before, &m_chart, &m_after })
        for (const common::DrawingItem &item : *list)
            surface->addItem(item);
    m_surface = surface;
    return *m_surface;
}

namespace {

PictureObserver &pictureObserver()
{
    static PictureObserver observer;
    return observer;
}

// The texts of a surface, moved by `offset` (a merged surface's top left).
void collectTexts(const common::DrawingSurface &surface, QPointF offset, QList<DrawnText> *out)
{
    for (const common::DrawingItem &item : surface.items()) {
        if (item.kind == common::DrawingItem::Kind::Merge && item.merged) {
            // Items of a merged surface have positions relative to that surface, so its top left
            // is added on the way down, at any depth.
            collectTexts(*item.merged, offset + item.rect.topLeft(), out);
            continue;
        }
        if (item.kind != common::DrawingItem::Kind::Text || item.text.trimmed().isEmpty())
            continue;
        QRectF box = item.rect;
        if (item.textAngle != 0) {
            // Turned about the middle of its top edge, as it is painted.
            QTransform turn;
            // QTransform applies the last call to a point first: the pivot is moved to the origin,
            // the text turned, and the pivot moved back. The angle is negated because rotate()
            // turns clockwise on a surface whose y grows downwards.
            turn.translate(item.position.x(), item.position.y());
            turn.rotate(-item.textAngle);
            turn.translate(-item.position.x(), -item.position.y());
            // Gives the upright box around the turned text: one of 100 x 10 at 90 degrees becomes
            // 10 wide and 100 high. At slanting angles it is larger than the text itself.
            box = turn.mapRect(box);
        }
        out->append({ item.text, box.translated(offset) });
    }
}

} // namespace

PictureObserver setPictureObserver(PictureObserver observer)
{
    // The old observer is returned so that the caller can put it back when done.
    PictureObserver previous = std::move(pictureObserver());
    pictureObserver() = std::move(observer);
    return previous;
}

QList<DrawnText> DrawArea::texts() const
{
    QList<DrawnText> out;
    collectTexts(surface(), QPointF(), &out);
    return out;
}

QStringList textFaults(const QList<DrawnText> &texts, QSizeF picture)
{
    // Half a pixel of antialiasing either way is no fault.
    constexpr double Slack = 0.5;
    // The picture is widened by the slack for this test, while for the overlaps below both boxes
    // are shrunk by it. Two texts may therefore share up to one pixel without being reported.
    const QRectF whole = QRectF(QPointF(), picture).adjusted(-Slack, -Slack, Slack, Slack);
    QStringList faults;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const DrawnText &a = texts.at(i);
        if (!whole.contains(a.box))
            faults.append(QStringLiteral("«%1» se sale de la imagen").arg(a.text));
        const QRectF inner = a.box.adjusted(Slack, Slack, -Slack, -Slack);
        // Starting after i compares each pair once and no text with itself.
        for (qsizetype j = i + 1; j < texts.size(); ++j)
            if (inner.intersects(texts.at(j).box.adjusted(Slack, Slack, -Slack, -Slack)))
                faults.append(QStringLiteral("«%1» se superpone a «%2»").arg(a.text, texts.at(j).text));
    }
    return faults;
}

QStringList textFaults(const DrawArea &area)
{
    return textFaults(area.texts(), QSizeF(area.width(), area.height()));
}

namespace {

// An area's picture: touches only its arguments, so that a worker thread
// can paint it.
QImage paintedPicture(const common::DrawingSurface &drawn, int width, int height, bool opaque)
{
    QImage image(width, height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? Qt::white : Qt::transparent);
    QPainter painter(&image);
    paintSurface(drawn, painter, QRectF(0, 0, width, height));
    // The painter must finish before the image is handed over.
    painter.end();
    return image;
}

} // namespace

bool DrawArea::opaque() const
{
    // A mask that covers the picture makes it opaque, and RGB32 is the
    // fastest to write.
    return qAlpha(qtArgb(m_background)) == 0xFF
        || (m_base && !m_base->picture.value<QImage>().hasAlphaChannel());
}

// Gives the cached picture, or waits for one a worker has begun, or paints it now on this thread.
// An area without a size has no picture and gives a null image.
QImage DrawArea::image() const
{
    if (m_width <= 0 || m_height <= 0)
        return {};
    if (!m_picture.isNull())
        return m_picture;
    if (m_painting.valid()) {
        // Waits for the worker, then keeps its picture here so that the future can be let go.
        m_picture = m_painting.get();
        m_painting = {};
        return m_picture;
    }
    // Told just before a real painting, not when a cached picture is returned. Nothing is cached
    // yet at this point, so an observer must not ask this area for its image: that would call it
    // again without end.
    if (pictureObserver())
        pictureObserver()(*this);
    m_picture = paintedPicture(surface(), m_width, m_height, opaque());
    return m_picture;
}

std::shared_future<QImage> DrawArea::image(ImageWrites &writes) const
{
    if (m_painting.valid())
        return m_painting;
    // Nothing is left to paint here, so the caller gets a future that is already fulfilled and
    // need not treat this case apart.
    if (!m_picture.isNull() || m_width <= 0 || m_height <= 0) {
        std::promise<QImage> painted;
        painted.set_value(image());
        return painted.get_future().share();
    }
    if (pictureObserver())
        pictureObserver()(*this);
    // Called for its effect: it fills m_surface, which is shared with the worker next.
    surface();
    // The worker keeps this surface: a change makes a new one.
    std::shared_ptr<const common::DrawingSurface> drawn = m_surface;
    // Everything is captured by value, and opaque() is worked out on this thread, so the area may
    // be changed or destroyed while the worker paints.
    m_painting = writes.paint([drawn, width = m_width, height = m_height, opaque = opaque()] {
        return paintedPicture(*drawn, width, height, opaque);
    });
    return m_painting;
}

bool DrawArea::write(const QString &file, bool png) const
{
    // Failure is raised as an error, so a return from here means the file was written.
    QString error;
    if (!writeImage(image(), file, png ? ImageFormat::Png : ImageFormat::ByExtension, WriteMode::NoSync,
                    &error))
        throw common::VbError(75,
                              QStringLiteral("No se puede guardar la imagen '") + file + QLatin1Char('\''));
    return true;
}

bool DrawArea::out(const QString &file) const
{
    return write(file, false);
}

bool DrawArea::outPNG(const QString &file) const
{
    // Writes PNG whatever the file's extension, while out() goes by the extension.
    return write(file, true);
}

TextObject::TextObject(DrawArea *area, const QString &text, const common::SurfaceFont &font,
                       const TextStyle &style)
    : m_area(area)
    , m_text(text)
    , m_font(font)
    , m_style(style)
    , m_size(metrics().measure(text, font))
{ }

// Can be called repeatedly; each call adds another copy, aligned by the size measured in the
// constructor.
void TextObject::draw(int x, int y, Color color, int alignment)
{
    const QPointF topLeft = alignedTopLeft(QPointF(x, y), m_size, alignment);
    m_area->add(textItem(m_text, m_font, qtArgb(color), 0, topLeft, m_size));
    m_area->note(QStringLiteral("text %1 %2 align %3 %4 %5 top left %6 %7 size %8 %9")
                     .arg(x)
                     .arg(y)
                     .arg(alignment)
                     .arg(quoted(m_text), styleText(TextStyle { m_style.font, m_style.size, color, 0 }))
                     .arg(num(topLeft.x()), num(topLeft.y()), num(m_size.width()), num(m_size.height())));
}

// ---- Charts ---------------------------------------------------------------

BaseChart::BaseChart(int width, int height, Color background, Color edge, int raisedEffect)
    : m_width(width)
    , m_height(height)
    , m_background(background)
    , m_edge(edge)
    , m_raised(raisedEffect)
    , m_area(width, height, Transparent)
{
    // The area under the chart is transparent: render() paints the chart's background as an item
    // of its own.
    checkSize(width, height);
}

void BaseChart::setBackgroundPicture(const QString &file)
{
    // Read at once, so a missing picture is reported here and not when the chart is drawn. The old
    // one stays if this throws.
    m_backgroundImage = readPicture(file);
    m_backgroundFile = file;
}

ChartText &BaseChart::addText(int x, int y, const QString &text, const QString &font, double size,
                              Color color, int alignment, double angle)
{
    ChartText t;
    t.position = QPointF(x, y);
    t.text = text;
    t.setStyle(font, size, color, angle);
    t.alignment = alignment;
    // No margin, so that the text itself, not a box around it, meets the point.
    t.margin = 0;
    m_texts.append(t);
    // Refers into the list, so it should not be used after the next addText().
    return m_texts.last();
}

TextBox &BaseChart::addLegend(int x, int y, bool vertical, const QString &font, double size)
{
    m_legendOn = true;
    m_legendPos = QPointF(x, y);
    m_legendVertical = vertical;
    m_legend.setStyle(font, size);
    // There is one legend for a chart: a second call moves it and sets its font anew.
    return m_legend;
}

void BaseChart::setDefaultFonts(const QString &font, const QString &font1)
{
    m_defaultFont = font;
    m_font1 = font1;
}

void BaseChart::layout()
{ }

// An empty name means the default font, and "1" means the second one or, if that is not set, the
// default. Arial is the last resort, and sizes of 0 or less become 8 points.
common::SurfaceFont BaseChart::surfaceFont(const TextStyle &style) const
{
    common::SurfaceFont font;
    QString name = style.font;
    if (name.isEmpty())
        name = m_defaultFont;
    else if (name == QLatin1String("1"))
        name = m_font1.isEmpty() ? m_defaultFont : m_font1;
    font.name = name.isEmpty() ? QStringLiteral("Arial") : name;
    font.size = (style.size <= 0 ? 8 : style.size) * PointsToPixels;
    return font;
}

// The one way into the chart's items. In overlay mode they are held back in a second list, which
// render() adds after the whole body.
void BaseChart::put(common::DrawingItem item)
{
    (m_overlayMode ? m_overlay : m_items).append(std::move(item));
}

void BaseChart::drawBox(QRectF rect, Color edge, Color fill, const Shading &shading, int corners)
{
    const quint32 fillArgb = argb(fill);
    const quint32 edgeArgb = argb(edge);
    // A box with neither fill nor edge adds no item, so texts without a background cost nothing
    // extra.
    if (!fillArgb && !edgeArgb)
        return;
    QPolygonF shape;
    if (corners > 0) {
        // The radius is held to half the shorter side, so that neighbouring corners do not run
        // into each other.
        const double r = std::min({ double(corners), rect.width() / 2, rect.height() / 2 });
        for (int corner = 0; corner < 4; ++corner) {
            const QPointF c = corner == 0 ? QPointF(rect.right() - r, rect.top() + r)
                : corner == 1             ? QPointF(rect.left() + r, rect.top() + r)
                : corner == 2             ? QPointF(rect.left() + r, rect.bottom() - r)
                                          : QPointF(rect.right() - r, rect.bottom() - r);
            for (int step = 0; step <= 4; ++step) {
                // Each corner is a quarter circle of five points 22.5 degrees apart. They go
                // counter-clockwise from the top right corner, 20 in all, and the sine is negated
                // because y grows downwards.
                const double a = (corner * 90 + step * 22.5) * M_PI / 180.0;
                shape.append(c + QPointF(r * std::cos(a), -r * std::sin(a)));
            }
        }
    } else {
        shape = rectPolygon(rect);
    }
    common::DrawingItem item = polygonItem(shape, edgeArgb, fillArgb);
    shade(item, shading);
    put(item);
    // The raised edge is made for square corners, so rounded boxes go without it.
    if (corners <= 0)
        for (const common::DrawingItem &bevel : raisedEdge(rect, fillArgb, shading.raisedDepth))
            put(bevel);
}

// Must give the same size as drawText() works out, since value labels are moved apart by it before
// they are drawn.
QSizeF BaseChart::textBoxSize(const TextBox &box, const QString &text) const
{
    const QSizeF size = metrics().measure(text, surfaceFont(box.style));
    return { size.width() + 2 * box.margin, size.height() + 2 * box.margin };
}

void BaseChart::drawText(const TextBox &box, const QString &text, QPointF point, int alignment,
                         const QString &what, std::optional<QPointF> placed, qsizetype slot)
{
    const common::SurfaceFont font = surfaceFont(box.style);
    const QSizeF size = metrics().measure(text, font);
    const QSizeF outer(size.width() + 2 * box.margin, size.height() + 2 * box.margin);
    // A label that has been moved brings its own top left; the alignment asked for then matters to
    // the record alone.
    const QPointF topLeft = placed ? *placed : alignedTopLeft(point, outer, alignment);
    drawBox(QRectF(topLeft, outer), box.edge, box.background, box.shading, box.roundedCorners);
    put(textItem(text, font, argb(box.style.color), box.style.angle,
                 topLeft + QPointF(box.margin, box.margin), size));
    const QString line = what % QLatin1Char(' ') % quoted(text) % QLatin1String(" at ") % num(point.x())
        % QLatin1Char(' ') % num(point.y()) % QLatin1String(" align ") % QString::number(alignment)
        % QLatin1Char(' ') % boxText(box) % QLatin1String(" top left ") % num(topLeft.x()) % QLatin1Char(' ')
        % num(topLeft.y()) % QLatin1String(" size ") % num(outer.width()) % QLatin1Char(' ')
        % num(outer.height());
    // A label drawn later than its data fills the line reserved for it, so the record keeps the
    // order of the data.
    if (slot >= 0)
        fillNote(slot, line);
    else
        note(line);
}

// Works from the entries that drawBody() collected, so it has to come after it.
void BaseChart::drawLegend()
{
    if (!m_legendOn)
        return;
    const common::SurfaceFont font = surfaceFont(m_legend.style);
    // A capital and a letter with a descender give one row height for all entries, whatever
    // letters their names have.
    const double line = metrics().measure(QStringLiteral("Xg"), font).height();
    // The key before a name and the gap after it: a box or a line sample.
    const auto keyWidth = [line](const LegendEntry &e) {
        // With a row height of 12, a box takes 7.2 + 4 = 11.2 pixels and a line sample 19.2 + 4 =
        // 23.2.
        return (e.line ? line * 1.6 : line * 0.6) + 4;
    };
    double width = 0;
    // A vertical legend is as wide as its widest entry, a horizontal one as the sum of them with
    // 10 pixels after each. The steps at the end of the drawing loop must use the same figures, or
    // entries would leave the box.
    for (const LegendEntry &e : m_legendEntries)
        width = m_legendVertical ? std::max(width, metrics().measure(e.name, font).width() + keyWidth(e) + 4)
                                 : width + metrics().measure(e.name, font).width() + keyWidth(e) + 10;
    const double height = m_legendVertical ? line * m_legendEntries.size() + 4 : line + 4;
    drawBox(QRectF(m_legendPos, QSizeF(width + 4, height)), m_legendEdge, m_legendBackground, {});
    QStringList names;
    QPointF at = m_legendPos + QPointF(2, 2);
    for (const LegendEntry &e : m_legendEntries) {
        if (e.line)
            put(lineItem(QPolygonF({ at + QPointF(0, line * 0.5), at + QPointF(line * 1.6, line * 0.5) }),
                         argb(e.color), 3));
        else
            drawBox(QRectF(at + QPointF(0, line * 0.2), QSizeF(line * 0.6, line * 0.6)), LineColor, e.color,
                    {});
        TextBox text = m_legend;
        text.margin = 0;
        text.background = Transparent;
        text.edge = NoColor;
        const QPointF textAt = at + QPointF(keyWidth(e), 0);
        const common::SurfaceFont f = surfaceFont(text.style);
        const QSizeF size = metrics().measure(e.name, f);
        put(textItem(e.name, f, argb(text.style.color), 0, textAt, size));
        names.append(quoted(e.name) % QLatin1Char(' ') % hex(e.color)
                     % (e.line ? QLatin1String(" line") : QLatin1String("")));
        // Down one row, or right past the key, the name and the gap.
        at += m_legendVertical ? QPointF(0, line) : QPointF(size.width() + keyWidth(e) + 10, 0);
    }
    note(QLatin1String("legend at ") % num(m_legendPos.x()) % QLatin1Char(' ') % num(m_legendPos.y())
         % (m_legendVertical ? QLatin1String(" vertical ") : QLatin1String(" horizontal "))
         % styleText(m_legend.style) % QLatin1String(" background ") % hex(m_legendBackground)
         % QLatin1String(" border ") % hex(m_legendEdge) % QLatin1String(" entries ")
         % names.join(QLatin1Char(' ')));
}

// Starts from empty lists each time, so a chart can be changed and rendered again. Direct drawings
// on the area are not touched.
void BaseChart::render()
{
    m_items.clear();
    m_overlay.clear();
    m_record.clear();
    m_imageMap.clear();
    m_legendEntries.clear();
    // Must come before any drawing, as the scale and the plot rectangle are settled here.
    layout();
    note(QStringLiteral("chart %1 %2 background %3 edge %4 raised %5")
             .arg(m_width)
             .arg(m_height)
             .arg(hex(m_background), hex(m_edge))
             .arg(m_raised));
    const QRectF whole(0, 0, m_width, m_height);
    drawBox(whole, NoColor, m_background, {});
    if (!m_backgroundImage.isNull()) {
        common::DrawingItem item;
        item.kind = common::DrawingItem::Kind::Picture;
        item.rect = QRectF(0, 0, m_backgroundImage.width(), m_backgroundImage.height());
        item.picture = m_backgroundImage;
        item.source = m_backgroundFile;
        put(item);
        note(QStringLiteral("background picture %1 size %2 %3")
                 .arg(quoted(m_backgroundFile))
                 .arg(m_backgroundImage.width())
                 .arg(m_backgroundImage.height()));
    }
    drawBody();
    // Value labels go over the whole body but under the chart's own texts, the legend and the
    // edge.
    m_items += m_overlay;
    m_overlay.clear();
    for (const ChartText &t : m_texts)
        drawText(t, t.text, t.position, t.alignment, QStringLiteral("text"));
    drawLegend();
    if (argb(m_edge)) {
        // Half a pixel inwards, so that a line one pixel wide falls within the picture instead of
        // being half cut off.
        put(polygonItem(rectPolygon(whole.adjusted(0.5, 0.5, -0.5, -0.5)), argb(m_edge), 0));
        for (const common::DrawingItem &bevel : raisedEdge(whole, argb(m_edge), m_raised))
            put(bevel);
    }
    m_area.setChartItems(m_items, m_record);
}

QImage BaseChart::makeImage()
{
    render();
    return m_area.image();
}

// The chart is rendered on this thread; painting alone is left to the worker.
std::shared_future<QImage> BaseChart::makeImage(ImageWrites &writes)
{
    render();
    return m_area.image(writes);
}

bool BaseChart::makeChart(const QString &file)
{
    render();
    return m_area.out(file);
}

QList<ImageMapArea> BaseChart::imageMap(const QString &target) const
{
    // Filled while drawing, so it is empty until the chart has been rendered. The target is put
    // into a copy.
    QList<ImageMapArea> areas = m_imageMap;
    for (ImageMapArea &area : areas)
        area.target = target;
    return areas;
}

QStringList BaseChart::record() const
{
    QStringList lines;
    lines.append(QStringLiteral("surface %1 %2").arg(m_area.width()).arg(m_area.height()));
    lines += m_record;
    // Lines about things drawn directly on the area are marked, to tell them from the chart's own.
    for (const QString &line : m_area.record())
        lines.append(QLatin1String("surface: ") + line);
    return lines;
}

// Moves boxes up or down until they no longer touch and lie in the area. They are first brought
// inside, then pushed down from the top, then pushed up from the bottom. The result has the order
// of the input, which callers rely on to match boxes with labels.
QList<QRectF> placeApart(QList<QRectF> boxes, const QRectF &area)
{
    constexpr double Gap = 1;
    // Sideways, boxes may touch; one above the other they must be at least Gap apart.
    const auto overlap = [](const QRectF &a, const QRectF &b) {
        return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() + Gap
            && b.top() < a.bottom() + Gap;
    };
    // A box larger than the area in one direction is left where it is in that direction.
    const auto inside = [&](QRectF r) {
        if (r.width() <= area.width())
            r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width()));
        if (r.height() <= area.height())
            r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height()));
        return r;
    };
    const qsizetype n = boxes.size();
    // Positions are sorted here instead of the boxes, and a stable sort leaves boxes at the same
    // height in their given order.
    QList<qsizetype> order;
    for (qsizetype i = 0; i < n; ++i) {
        boxes[i] = inside(boxes[i]);
        order.append(i);
    }
    // Down: each box below the boxes above it that it touches.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return boxes[a].top() < boxes[b].top(); });
    for (qsizetype k = 0; k < n; ++k) {
        QRectF &r = boxes[order[k]];
        // Moving below one box can bring it against another already placed, so the check is
        // repeated, at most once for each box so far and once more. Boxes at 10 to 20 and 15 to 25
        // end with the second at 21 to 31; a third at 18 to 28 then goes to 32 to 42.
        for (qsizetype pass = 0; pass <= k; ++pass) {
            bool moved = false;
            for (qsizetype j = 0; j < k; ++j)
                if (overlap(r, boxes[order[j]])) {
                    r.moveTop(boxes[order[j]].bottom() + Gap);
                    moved = true;
                }
            if (!moved)
                break;
        }
    }
    // Up: from the bottom, boxes past the area's bottom and those they reach.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return boxes[a].bottom() > boxes[b].bottom(); });
    for (qsizetype k = 0; k < n; ++k) {
        QRectF &r = boxes[order[k]];
        // The pass downwards may have pushed boxes out at the bottom. With the area ending at 100,
        // one at 94 to 104 goes back to 90 to 100, and its neighbour at 83 to 93 is then pushed up
        // to 79 to 89.
        if (r.bottom() > area.bottom() && r.height() <= area.height())
            r.moveBottom(area.bottom());
        for (qsizetype pass = 0; pass <= k; ++pass) {
            bool moved = false;
            for (qsizetype j = 0; j < k; ++j)
                if (overlap(r, boxes[order[j]])) {
                    r.moveBottom(boxes[order[j]].top() - Gap);
                    moved = true;
                }
            if (!moved)
                break;
        }
        // When there are more boxes than fit, staying inside the area counts for more than staying
        // apart, so the last ones may overlap at the top.
        if (r.top() < area.top() && r.height() <= area.height())
            r.moveTop(area.top());
    }
    return boxes;
}

QString recordText(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// ---- XY chart -------------------------------------------------------------

XYChart::XYChart(int width, int height, Color background, Color edge, int raisedEffect)
    : BaseChart(width, height, background, edge, raisedEffect)
    , m_plotSet(0, 0, width, height)
    , m_plot(m_plotSet)
{ }

void XYChart::setPlotArea(int x, int y, int width, int height, Color background, Color altBackground,
                          Color edge, Color hGrid, Color vGrid)
{
    // The rectangle as asked for is kept apart from the one in use. layout() starts from it on
    // each rendering, so that room made for labels does not add up.
    m_plotSet = QRectF(x, y, width, height);
    m_plot = m_plotSet;
    m_plotBackground = background;
    m_plotAlt = altBackground;
    m_plotEdge = edge;
    m_hGrid = hGrid;
    m_vGrid = vGrid;
}

LineLayer &XYChart::addLineLayer(const QList<double> &values, Color color, const QString &name)
{
    auto layer = std::make_unique<LineLayer>();
    // Without values the layer starts with no data set, for the caller to add its own.
    if (!values.isEmpty())
        layer->addDataSet(values, color, name);
    m_layers.push_back(std::move(layer));
    // Layers are held by pointer, so this reference stays good when more layers are added.
    return static_cast<LineLayer &>(*m_layers.back());
}

BarLayer &XYChart::addBarLayer(int method, int depth)
{
    m_layers.push_back(std::make_unique<BarLayer>(method, depth));
    return static_cast<BarLayer &>(*m_layers.back());
}

BarLayer &XYChart::addBarLayer(const QList<double> &values, Color color)
{
    BarLayer &layer = addBarLayer(0, 0);
    layer.addDataSet(values, color);
    return layer;
}

ScatterLayer &XYChart::addScatterLayer(const QList<double> &x, const QList<double> &y, const QString &name,
                                       Symbol shape, int size, Color fill, Color edge)
{
    m_layers.push_back(std::make_unique<ScatterLayer>(x, y, name, shape, size, fill, edge));
    return static_cast<ScatterLayer &>(*m_layers.back());
}

TrendLayer &XYChart::addTrendLayer(const QList<double> &x, const QList<double> &y, Color color,
                                   const QString &name, int depth)
{
    m_layers.push_back(std::make_unique<TrendLayer>(x, y, color, name, depth));
    return static_cast<TrendLayer &>(*m_layers.back());
}

InterLineLayer &XYChart::addInterLineLayer(const LineLayer &layer, int line1, int line2, Color above1,
                                           Color above2)
{
    // Keeps a pointer to the line layer, which must still exist when the chart is drawn. The two
    // line numbers are checked at that time.
    m_layers.push_back(std::make_unique<InterLineLayer>(&layer, line1, line2, above1, above2));
    return static_cast<InterLineLayer &>(*m_layers.back());
}

namespace {

QList<double> xPositions(const QList<double> &x, qsizetype n)
{
    // Points without x values stand in columns 0, 1, 2 and so on.
    if (!x.isEmpty())
        return x;
    QList<double> positions;
    for (qsizetype i = 0; i < n; ++i)
        positions.append(double(i));
    return positions;
}

} // namespace

// The number of columns the plot is divided into: enough for the x labels, for the longest line or
// bar data set, and for the largest x of scatter and trend layers. An x of 3.7 lies in the fourth
// column, so it asks for 4.
int XYChart::columns() const
{
    qsizetype n = m_x.labels().size();
    for (const auto &layer : m_layers) {
        if (layer->type() == Layer::Type::Line || layer->type() == Layer::Type::Bar)
            for (const DataSet &set : layer->dataSets())
                n = std::max(n, set.values.size());
        const QList<double> *xs = nullptr;
        qsizetype count = 0;
        if (layer->type() == Layer::Type::Scatter) {
            xs = &static_cast<const ScatterLayer &>(*layer).x;
            count = layer->dataSets().first().values.size();
        } else if (layer->type() == Layer::Type::Trend) {
            xs = &static_cast<const TrendLayer &>(*layer).x;
            count = static_cast<const TrendLayer &>(*layer).y.size();
        }
        if (xs)
            for (double x : xPositions(*xs, count))
                n = std::max(n, qsizetype(std::floor(x)) + 1);
    }
    // At least 1, because xPixel() divides by it.
    return int(std::max<qsizetype>(1, n));
}

double XYChart::xPixel(double column) const
{
    // The middle of a column: with the left at 50, a width of 400 and 4 columns, column 0 is at
    // 100 and column 1 at 200. Fractions fall in between.
    return m_plot.left() + (column + 0.5) * m_plot.width() / columns();
}

// Needs an axis that has been fitted. With the bottom at 250, a height of 200 and an axis from 0
// to 50, the value 25 lies at 150.
double XYChart::yPixel(double value) const
{
    const double span = m_y.maxValue() - m_y.minValue();
    return m_plot.bottom() - (value - m_y.minValue()) / span * m_plot.height();
}

// The lowest and highest value the axis has to show. Gaps are left out, and without any value both
// ends stay 0, which the axis then widens to 0 to 1.
void XYChart::dataRange(double *lo, double *hi) const
{
    bool any = false;
    auto take = [&](double v) {
        if (v == NoValue || !std::isfinite(v))
            return;
        *lo = any ? std::min(*lo, v) : v;
        *hi = any ? std::max(*hi, v) : v;
        any = true;
    };
    *lo = *hi = 0;
    for (const auto &layer : m_layers) {
        // In stacked bars the sums count, not the single values. Positive and negative ones pile
        // up separately, as in drawBarLayer(): 3, 4 and -2 give 7 and -2.
        if (layer->type() == Layer::Type::Bar && static_cast<const BarLayer &>(*layer).method() == 1) {
            const int n = columns();
            for (int c = 0; c < n; ++c) {
                double up = 0, down = 0;
                for (const DataSet &set : layer->dataSets())
                    if (c < set.values.size() && set.values[c] != NoValue)
                        (set.values[c] >= 0 ? up : down) += set.values[c];
                take(up);
                take(down);
            }
            continue;
        }
        for (const DataSet &set : layer->dataSets())
            for (double v : set.values)
                take(v);
        // Bars start from zero, so it must be on the axis.
        if (layer->type() == Layer::Type::Bar)
            take(0);
        if (layer->type() == Layer::Type::Trend) {
            const auto &trend = static_cast<const TrendLayer &>(*layer);
            // The fitted line can run beyond the points, so its own values are taken in too. The
            // bands are not, and the clip cuts them at the plot's edge.
            if (trend.line())
                for (double x : xPositions(trend.x, trend.y.size()))
                    take(trend.line()->intercept + trend.line()->slope * x);
        }
    }
}

namespace {

QList<double> axisTicks(const Axis &axis)
{
    const double lo = axis.firstTick();
    const double hi = axis.maxValue();
    const double step = axis.majorStep();
    QList<double> ticks;
    // Each tick is worked out from the first one, so rounding does not build up. The slack lets
    // the last tick in: 0 to 1 by 0.2 gives six. The limit of 1000 ends the loop when the step is
    // zero or tiny.
    for (int i = 0; lo + i * step <= hi + step * 1e-9 && i < 1000; ++i)
        ticks.append(lo + i * step);
    return ticks;
}

// A tick's value as its label shows it: lower + i × step carries the
// arithmetic's noise in its last digits (0,979999999999997 for 0,98), so it
// is rounded nine digits below the step.
double tickLabelValue(double tick, double step)
{
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(tick))
        return tick;
    // A step of 0.02 has its first digit in the second decimal, so 9 + 2 = 11 decimals are kept;
    // for a step of 20 it is 9 - 1 = 8.
    const int decimals = std::clamp(9 - int(std::floor(std::log10(step))), 0, 15);
    // Adding 0.0 turns a negative zero into a plain one, so that no label reads "-0".
    return common::roundHalfEven(tick, decimals) + 0.0;
}

// The gap between the y labels and the axis, and their margin from the
// chart's left edge.
constexpr double YLabelGap = 4;

} // namespace

// layout() measures these texts to make room, so drawAxes() must format its ticks in the same way.
QStringList XYChart::yLabels() const
{
    QStringList texts;
    for (double t : axisTicks(m_y))
        texts.append(formatLabel(m_y.tickTemplate(), tickLabelValue(t, m_y.majorStep())));
    return texts;
}

// Fits the y axis first, then measures its labels and moves the plot's left edge to make room for
// them. Columns are placed from the plot rectangle, so this must be done before anything is drawn.
void XYChart::layout()
{
    double lo = 0, hi = 0;
    dataRange(&lo, &hi);
    m_y.fit(lo, hi, m_plotSet.height());
    // The scale depends on the plot's height only, so the labels are known
    // before the left edge is.
    m_plot = m_plotSet;
    const common::SurfaceFont font = surfaceFont(m_y.m_style.style);
    double widest = 0;
    for (const QString &text : yLabels())
        widest = std::max(widest, metrics().measure(text, font).width());
    // One gap to the axis and one to the chart's edge: with a widest label of 31.2 that is 39.2,
    // rounded up to 40.
    const double needed = std::ceil(2 * YLabelGap + widest);
    // The edge moves to the right only if the plot begins too far left, and it stops one pixel
    // short of the right side so that some width remains.
    if (widest > 0 && m_plot.left() < needed)
        m_plot.setLeft(std::min(needed, m_plot.right() - 1));
    m_laidOut = true;
}

void XYChart::drawAxes()
{
    const double hi = m_y.maxValue();
    const double step = m_y.majorStep();
    const QList<double> ticks = axisTicks(m_y);
    drawBox(m_plot, NoColor, m_plotBackground, {});
    // Shades every other strip between ticks: with ticks at 0, 10, 20 and 30, the strips 0 to 10
    // and 20 to 30.
    if (argb(m_plotAlt))
        for (qsizetype i = 1; i < ticks.size(); i += 2)
            drawBox(QRectF(QPointF(m_plot.left(), yPixel(ticks[i])),
                           QPointF(m_plot.right(), yPixel(ticks[i - 1]))),
                    NoColor, m_plotAlt, {});
    if (argb(m_hGrid))
        for (double t : ticks)
            put(lineItem(QPolygonF({ QPointF(m_plot.left(), yPixel(t)), QPointF(m_plot.right(), yPixel(t)) }),
                         argb(m_hGrid), 1));
    const int n = columns();
    // The lines stand at the borders of the columns, one more than there are columns, while points
    // and labels stand in the middle.
    if (argb(m_vGrid))
        for (int c = 0; c <= n; ++c) {
            const double x = m_plot.left() + c * m_plot.width() / n;
            put(lineItem(QPolygonF({ QPointF(x, m_plot.top()), QPointF(x, m_plot.bottom()) }), argb(m_vGrid),
                         1));
        }
    if (argb(m_plotEdge))
        put(polygonItem(rectPolygon(m_plot), argb(m_plotEdge), 0));
    note(QLatin1String("plotarea ") % num(m_plot.left()) % QLatin1Char(' ') % num(m_plot.top())
         % QLatin1Char(' ') % num(m_plot.width()) % QLatin1Char(' ') % num(m_plot.height())
         % QLatin1String(" background ") % hex(m_plotBackground) % QLatin1String(" alternate ")
         % hex(m_plotAlt) % QLatin1String(" edge ") % hex(m_plotEdge) % QLatin1String(" grid ") % hex(m_hGrid)
         % QLatin1Char(' ') % hex(m_vGrid));

    if (m_y.width() > 0)
        put(lineItem(QPolygonF({ m_plot.topLeft(), m_plot.bottomLeft() }), argb(m_y.m_lineColor),
                     m_y.width()));
    if (m_x.width() > 0)
        put(lineItem(QPolygonF({ m_plot.bottomLeft(), m_plot.bottomRight() }), argb(m_x.m_lineColor),
                     m_x.width()));

    QStringList yTexts;
    TextBox yStyle = m_y.m_style;
    yStyle.margin = 0;
    const common::SurfaceFont yFont = surfaceFont(yStyle.style);
    for (double t : ticks) {
        const QString text = formatLabel(m_y.tickTemplate(), tickLabelValue(t, step));
        yTexts.append(quoted(text));
        const QSizeF size = metrics().measure(text, yFont);
        // The middle of the label's right side lies four pixels left of the axis, level with its
        // tick.
        const QPointF topLeft = alignedTopLeft(QPointF(m_plot.left() - YLabelGap, yPixel(t)), size, Right);
        put(textItem(text, yFont, argb(yStyle.style.color), yStyle.style.angle, topLeft, size));
    }
    note(QLatin1String("yaxis min ") % num(m_y.minValue()) % QLatin1String(" max ") % num(hi)
         % QLatin1String(" step ") % num(step) % QLatin1String(" minor ") % num(m_y.minorStep())
         % QLatin1String(" width ") % QString::number(m_y.width()) % QLatin1String(" format ")
         % quoted(m_y.labelFormat()) % QLatin1Char(' ') % styleText(yStyle.style) % QLatin1String(" labels ")
         % yTexts.join(QLatin1Char(' ')));

    QStringList xTexts;
    TextBox xStyle = m_x.m_style;
    const common::SurfaceFont xFont = surfaceFont(xStyle.style);
    // One label for each text, even if there are more columns; those without one stay bare.
    for (qsizetype c = 0; c < m_x.labels().size(); ++c) {
        const QString &text = m_x.labels()[c];
        xTexts.append(quoted(text));
        const QSizeF size = metrics().measure(text, xFont);
        const QPointF topLeft
            = alignedTopLeft(QPointF(xPixel(double(c)), m_plot.bottom() + 4), size, TopCenter);
        put(textItem(text, xFont, argb(xStyle.style.color), xStyle.style.angle, topLeft, size));
    }
    note(QLatin1String("xaxis columns ") % QString::number(n) % QLatin1String(" width ")
         % QString::number(m_x.width()) % QLatin1Char(' ') % styleText(xStyle.style)
         % QLatin1String(" labels ") % xTexts.join(QLatin1Char(' ')));
}

// The record line of a data set. The symbol is written under the same conditions as drawSymbol()
// uses, so the record shows what is drawn.
QString XYChart::dataSetLine(const QString &what, const DataSet &set, int width) const
{
    QString line = what % QLatin1Char(' ') % valueList(set.values) % QLatin1String(" color ") % hex(set.color)
        % QLatin1String(" name ") % quoted(set.name) % QLatin1String(" width ") % QString::number(width);
    if (set.symbol.shape != Symbol::None && set.symbol.size > 0)
        line += QLatin1String(" symbol ") % QString::number(int(set.symbol.shape)) % QLatin1Char(' ')
            % QString::number(set.symbol.size) % QLatin1Char(' ') % hex(set.symbol.fill) % QLatin1Char(' ')
            % hex(set.symbol.edge) % QLatin1Char(' ') % QString::number(set.symbol.width);
    if (set.labelled)
        line += QLatin1String(" labels ") % quoted(set.labelFormat) % QLatin1Char(' ') % boxText(set.labels);
    return line;
}

void XYChart::drawSymbol(const PointSymbol &symbol, QPointF at, Color fallback)
{
    if (symbol.shape == Symbol::None || symbol.size <= 0)
        return;
    // The size is the full width of the symbol, so shapes reach half of it from the point.
    const double r = symbol.size / 2.0;
    QPolygonF shape;
    switch (symbol.shape) {
    case Symbol::Square:
        shape = rectPolygon(QRectF(at - QPointF(r, r), QSizeF(2 * r, 2 * r)));
        break;
    case Symbol::Diamond:
        shape
            = QPolygonF({ at + QPointF(0, -r), at + QPointF(r, 0), at + QPointF(0, r), at + QPointF(-r, 0) });
        break;
    case Symbol::Triangle:
        shape = QPolygonF({ at + QPointF(0, -r), at + QPointF(r, r), at + QPointF(-r, r) });
        break;
    // A polygon of 16 corners stands in for the circle. None has already returned above.
    case Symbol::Circle:
    case Symbol::None:
        for (int i = 0; i < 16; ++i)
            shape.append(at + QPointF(r * std::cos(i * M_PI / 8), r * std::sin(i * M_PI / 8)));
        break;
    }
    // LineColor as the fill means the colour of the data set.
    const Color fill = symbol.fill == LineColor ? fallback : symbol.fill;
    put(polygonItem(shape, argb(symbol.edge), argb(fill), symbol.width));
}

// Does not draw yet: it queues the label and reserves its line in the record. All labels have to
// be known before they can be moved apart.
void XYChart::drawValueLabel(const TextBox &box, const QString &format, double value, QPointF at,
                             const QString &what)
{
    // An empty format leaves this value without a label.
    if (format.isEmpty())
        return;
    const QString text = formatLabel(format, value);
    // Labels above their point; those of values below zero hang under it.
    int alignment = box.alignment;
    QPointF point = at - QPointF(0, 3);
    if (value < 0 && alignment >= BottomLeft && alignment <= BottomRight) {
        // Moves from the bottom row of codes to the top row and keeps the column, so the label
        // hangs below its point.
        alignment += TopLeft - BottomLeft;
        point = at + QPointF(0, 3);
    }
    const QSizeF size = textBoxSize(box, text);
    m_pending.append({ box, text, point, alignment, what,
                       QRectF(alignedTopLeft(point, size, alignment), size), noteSlot() });
}

void XYChart::placeValueLabels()
{
    // Labels must stay in the plot and also in the picture, in case the plot reaches beyond it.
    QRectF area = m_plot;
    if (drawArea().width() > 0 && drawArea().height() > 0)
        area &= QRectF(0, 0, drawArea().width(), drawArea().height());
    QList<QRectF> boxes;
    for (const PendingLabel &p : m_pending)
        boxes.append(p.rect);
    boxes = placeApart(boxes, area);
    // Held back in the overlay, so that no later item of the body can cover them.
    m_overlayMode = true;
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        const PendingLabel &p = m_pending[i];
        drawText(p.box, p.text, p.point, p.alignment, p.what, boxes[i].topLeft(), p.slot);
    }
    m_overlayMode = false;
    // Emptied for the next rendering, which would otherwise draw these labels again.
    m_pending.clear();
}

void XYChart::drawLineLayer(const LineLayer &layer, int index)
{
    note(QStringLiteral("layer %1 line width %2").arg(index).arg(layer.lineWidth()));
    for (qsizetype d = 0; d < layer.dataSets().size(); ++d) {
        const DataSet &set = layer.dataSets()[d];
        // A width of 0 or more set on the data set wins over the layer's.
        const int width = set.lineWidth >= 0 ? set.lineWidth : layer.lineWidth();
        note(dataSetLine(QStringLiteral("dataset %1.%2").arg(index).arg(d), set, width));
        if (!set.name.isEmpty() && layer.legendShown() && argb(set.color) && hasPoint(set))
            m_legendEntries.append({ set.name, set.color, true });
        QPolygonF run;
        // Draws the stretch of line collected so far. A gap ends a stretch: 1, 2, gap, 4 gives one
        // line through two points, and the lone last value shows only its symbol, if it has one.
        auto flush = [&] {
            if (run.size() > 1 && width > 0 && argb(set.color))
                put(lineItem(run, argb(set.color), width));
            run.clear();
        };
        for (qsizetype c = 0; c < set.values.size(); ++c) {
            if (set.values[c] == NoValue) {
                flush();
                continue;
            }
            run.append(QPointF(xPixel(double(c)), yPixel(set.values[c])));
        }
        flush();
        // A second pass, so that symbols lie over the line and not under its next part.
        for (qsizetype c = 0; c < set.values.size(); ++c) {
            if (set.values[c] == NoValue)
                continue;
            const QPointF at(xPixel(double(c)), yPixel(set.values[c]));
            drawSymbol(set.symbol, at, set.color);
            // The label starts from the top of the symbol, not from its middle.
            if (set.labelled)
                drawValueLabel(set.labels, set.labelFormatAt(c), set.values[c],
                               at - QPointF(0, set.symbol.size / 2.0),
                               QStringLiteral("label %1.%2.%3").arg(index).arg(d).arg(c));
            // The sensitive area is 10 pixels square, whatever the size of the symbol.
            if (!layer.imageMapTitle().isEmpty())
                addMapArea(QPolygon(QRect(int(at.x()) - 5, int(at.y()) - 5, 10, 10)),
                           formatLabel(layer.imageMapTitle(), set.values[c],
                                       { { QStringLiteral("x"), double(c) } }));
        }
    }
}

// Draws bars by method: 0 lays the data sets over each other, 1 stacks them, and any other number
// sets them side by side.
void XYChart::drawBarLayer(const BarLayer &layer, int index)
{
    note(QStringLiteral("layer %1 bar method %2 depth %3 border %4 %5")
             .arg(index)
             .arg(layer.method())
             .arg(layer.depth())
             .arg(hex(layer.borderColor()), shadingText(layer.shading())));
    const int n = columns();
    const double columnWidth = m_plot.width() / n;
    const qsizetype sets = layer.dataSets().size();
    const bool side = layer.method() != 0 && layer.method() != 1;
    // The bars of a column take 70 per cent of it. In a column of 100 pixels, two data sets side
    // by side get 35 each and begin 15 pixels in.
    const double barWidth = columnWidth * 0.7 / (side && sets > 0 ? sets : 1);
    // How far each column is stacked above and below zero so far. Only method 1 adds to them.
    QList<double> up(n, 0.0), down(n, 0.0);
    QList<bool> any(n, false);
    // Legend entries are made in a loop of their own, as overlaid bars are drawn in reverse and
    // the legend should still follow the order of the data sets.
    for (qsizetype d = 0; d < sets; ++d) {
        const DataSet &set = layer.dataSets()[d];
        if (!set.name.isEmpty() && layer.legendShown() && hasPoint(set))
            m_legendEntries.append({ set.name, set.color });
    }
    // Overlaid bars are drawn from the last data set to the first, so that
    // the first lies in front (a value against a bar of its reference).
    const bool overlaid = layer.method() == 0;
    for (qsizetype k = 0; k < sets; ++k) {
        const qsizetype d = overlaid ? sets - 1 - k : k;
        const DataSet &set = layer.dataSets()[d];
        note(dataSetLine(QStringLiteral("dataset %1.%2").arg(index).arg(d), set, layer.lineWidth()));
        for (qsizetype c = 0; c < set.values.size() && c < n; ++c) {
            const double v = set.values[c];
            if (v == NoValue)
                continue;
            any[c] = true;
            double from = 0, to = v;
            if (layer.method() == 1) {
                // A reference, so that the next data set starts where this bar ends. The values 3,
                // 4 and -2 give bars from 0 to 3, 3 to 7 and 0 to -2.
                double &base = v >= 0 ? up[c] : down[c];
                from = base;
                to = base + v;
                base = to;
            }
            double left = xPixel(double(c)) - columnWidth * 0.35;
            if (side)
                left += d * barWidth;
            // Below zero the two ends change places, hence normalized().
            const QRectF bar
                = QRectF(QPointF(left, yPixel(to)), QPointF(left + barWidth, yPixel(from))).normalized();
            const quint32 fill = argb(layer.resolve(set.color, v));
            // The top and right faces are the front's edges moved up and right by the depth, the
            // top lighter and the side darker. They go in before the front.
            if (layer.depth() > 0 && fill) {
                const QPointF dd(layer.depth(), -layer.depth());
                put(polygonItem(
                    QPolygonF({ bar.topLeft(), bar.topLeft() + dd, bar.topRight() + dd, bar.topRight() }),
                    argb(layer.borderColor()), lighter(fill, 120)));
                put(polygonItem(QPolygonF({ bar.topRight(), bar.topRight() + dd, bar.bottomRight() + dd,
                                            bar.bottomRight() }),
                                argb(layer.borderColor()), darker(fill, 130)));
            }
            common::DrawingItem item = polygonItem(rectPolygon(bar), argb(layer.borderColor()), fill);
            shade(item, layer.shading());
            put(item);
            for (const common::DrawingItem &bevel : raisedEdge(bar, fill, layer.shading().raisedDepth))
                put(bevel);
            note(QStringLiteral("bar %1.%2 column %3 from %4 to %5")
                     .arg(index)
                     .arg(d)
                     .arg(c)
                     .arg(num(from), num(to)));
            TextBox labelBox = set.labels;
            // The label's colour may be a threshold code too, so it is resolved with the bar's
            // value.
            labelBox.style.color = layer.resolve(labelBox.style.color, v);
            if (set.labelled)
                drawValueLabel(labelBox, set.labelFormatAt(c), v,
                               QPointF(bar.center().x(), v >= 0 ? bar.top() : bar.bottom()),
                               QStringLiteral("label %1.%2.%3").arg(index).arg(d).arg(c));
            if (!layer.imageMapTitle().isEmpty())
                addMapArea(QPolygon(bar.toRect()),
                           formatLabel(layer.imageMapTitle(), v, { { QStringLiteral("x"), double(c) } }));
        }
    }
    if (!layer.totalsLabelled())
        return;
    for (int c = 0; c < n; ++c) {
        if (!any[c])
            continue;
        // Shown at the end of the stack on the side of its sign. For 7 above and -2 below, the
        // total is 5 and its label stands over the 7, clear of the bars.
        const double total = up[c] + down[c];
        TextBox box = layer.totalLabels();
        box.style.color = layer.resolve(box.style.color, total);
        const double y = total >= 0 ? yPixel(up[c]) : yPixel(down[c]);
        drawValueLabel(box,
                       layer.aggregateLabelFormat().isEmpty() ? QStringLiteral("{value}")
                                                              : layer.aggregateLabelFormat(),
                       total, QPointF(xPixel(c), y), QStringLiteral("total %1.%2").arg(index).arg(c));
    }
}

void XYChart::drawScatter(const ScatterLayer &layer, int index)
{
    const DataSet &set = layer.dataSets().first();
    note(QLatin1String("layer ") % QString::number(index) % QLatin1String(" scatter x ") % valueList(layer.x)
         % QLatin1Char(' ') % dataSetLine(QStringLiteral("y"), set, 0));
    if (!set.name.isEmpty() && layer.legendShown() && hasPoint(set))
        m_legendEntries.append({ set.name, set.color });
    const QList<double> xs = xPositions(layer.x, set.values.size());
    // At least 5 pixels each way so that small symbols can still be hit; a symbol of size 13 gets
    // 7.
    const int half = std::max(5, (set.symbol.size + 1) / 2);
    // Stops at the shorter list, as x and y may differ in length.
    for (qsizetype i = 0; i < set.values.size() && i < xs.size(); ++i) {
        if (set.values[i] == NoValue)
            continue;
        const QPointF at(xPixel(xs[i]), yPixel(set.values[i]));
        drawSymbol(set.symbol, at, set.color);
        if (!layer.imageMapTitle().isEmpty())
            addMapArea(QPolygon(QRect(int(at.x()) - half, int(at.y()) - half, 2 * half, 2 * half)),
                       formatLabel(layer.imageMapTitle(), set.values[i], { { QStringLiteral("x"), xs[i] } }));
    }
}

void XYChart::drawTrend(const TrendLayer &layer, int index)
{
    const DataSet &set = layer.dataSets().first();
    const int width = set.lineWidth >= 0 ? set.lineWidth : layer.lineWidth();
    QString head = QLatin1String("layer ") % QString::number(index) % QLatin1String(" trend x ")
        % valueList(layer.x) % QLatin1String(" y ") % valueList(layer.y) % QLatin1String(" color ")
        % hex(set.color) % QLatin1String(" name ") % quoted(set.name) % QLatin1String(" width ")
        % QString::number(width) % QLatin1String(" depth ") % QString::number(layer.depth);
    // Without a fitted line the record says so and nothing is drawn, legend entry included.
    if (!layer.line()) {
        note(head % QLatin1String(" no line"));
        return;
    }
    const common::LeastSquares &line = *layer.line();
    note(head % QLatin1String(" slope ") % num(line.slope) % QLatin1String(" intercept ")
         % num(line.intercept) % QLatin1String(" correlation ") % num(line.correlation)
         % QLatin1String(" standard error ") % num(line.standardError) % QLatin1String(" n ")
         % QString::number(line.n));
    if (!set.name.isEmpty() && layer.legendShown())
        m_legendEntries.append({ set.name, set.color, true });
    const QList<double> xs = xPositions(layer.x, layer.y.size());
    const double x0 = *std::min_element(xs.begin(), xs.end());
    const double x1 = *std::max_element(xs.begin(), xs.end());
    auto at = [&](double x, double y) {
        return QPointF(xPixel(x), yPixel(y));
    };
    // Draws the band around the line from 25 samples, because its width changes with x and its
    // edges are curves.
    auto band = [&](const TrendLayer::Band &b, bool prediction) {
        if (!b.on)
            return;
        constexpr int Samples = 24;
        QPolygonF upper, lower;
        bool drawn = true;
        for (int i = 0; i <= Samples; ++i) {
            const double x = x0 + (x1 - x0) * i / Samples;
            const auto half = prediction ? common::predictionHalfWidth(line, x, b.confidence)
                                         : common::confidenceHalfWidth(line, x, b.confidence);
            // If one sample has no half width the whole band is given up, so that no partial shape
            // is drawn.
            if (!half) {
                drawn = false;
                break;
            }
            const double y = line.intercept + line.slope * x;
            upper.append(at(x, y + *half));
            // Put in front, so that the lower edge runs from right to left. Joined after the upper
            // edge, it closes the outline without crossing itself.
            lower.prepend(at(x, y - *half));
        }
        const QString what = prediction ? QStringLiteral("prediction") : QStringLiteral("confidence");
        if (!drawn) {
            note(QStringLiteral("band %1 %2 none").arg(index).arg(what));
            return;
        }
        put(polygonItem(upper + lower, 0, argb(b.fill)));
        if (b.width > 0 && argb(b.edge)) {
            put(lineItem(upper, argb(b.edge), b.width));
            put(lineItem(lower, argb(b.edge), b.width));
        }
        // For the record alone: the half width at the mean of x.
        const auto h0 = prediction ? common::predictionHalfWidth(line, line.meanX, b.confidence)
                                   : common::confidenceHalfWidth(line, line.meanX, b.confidence);
        note(QStringLiteral("band %1 %2 confidence %3 fill %4 edge %5 width %6 half width at mean %7")
                 .arg(index)
                 .arg(what, num(b.confidence), hex(b.fill), hex(b.edge))
                 .arg(b.width)
                 .arg(num(h0.value_or(0))));
    };
    // The prediction band goes first: at the same confidence it is the wider one and would cover
    // the other.
    band(layer.predictionBand(), true);
    band(layer.confidenceBand(), false);
    const QPolygonF trendLine(
        { at(x0, line.intercept + line.slope * x0), at(x1, line.intercept + line.slope * x1) });
    if (width > 0 && argb(set.color))
        put(lineItem(trendLine, argb(set.color), width));
    // A strip four pixels above and below the line. The title can use the fields slope and
    // intercept; there is no single value to show, so 0 is passed.
    if (!layer.imageMapTitle().isEmpty())
        addMapArea(QPolygonF({ trendLine[0] + QPointF(0, -4), trendLine[1] + QPointF(0, -4),
                               trendLine[1] + QPointF(0, 4), trendLine[0] + QPointF(0, 4) })
                       .toPolygon(),
                   formatLabel(layer.imageMapTitle(), 0,
                               { { QStringLiteral("slope"), line.slope },
                                 { QStringLiteral("intercept"), line.intercept } }));
}

void XYChart::drawInterLine(const InterLineLayer &layer, int index)
{
    const auto &sets = layer.source->dataSets();
    note(QStringLiteral("layer %1 fill between %2 and %3 colors %4 %5")
             .arg(index)
             .arg(layer.first)
             .arg(layer.second)
             .arg(hex(layer.color1), hex(layer.color2)));
    // A line number outside the data sets leaves just the record line above.
    if (layer.first < 0 || layer.second < 0 || layer.first >= sets.size() || layer.second >= sets.size())
        return;
    const QList<double> &a = sets[layer.first].values;
    const QList<double> &b = sets[layer.second].values;
    const qsizetype n = std::min(a.size(), b.size());
    auto fillSegment = [&](double c0, double a0, double b0, double c1, double a1, double b1) {
        // The colour follows the line that is higher over the segment; when they are equal, the
        // first colour is used.
        const Color color = (a0 + a1 >= b0 + b1) ? layer.color1 : layer.color2;
        if (!argb(color))
            return;
        put(polygonItem(QPolygonF({ QPointF(xPixel(c0), yPixel(a0)), QPointF(xPixel(c1), yPixel(a1)),
                                    QPointF(xPixel(c1), yPixel(b1)), QPointF(xPixel(c0), yPixel(b0)) }),
                        0, argb(color)));
    };
    for (qsizetype c = 0; c + 1 < n; ++c) {
        // A gap at either end of either line leaves this segment unfilled.
        if (a[c] == NoValue || b[c] == NoValue || a[c + 1] == NoValue || b[c + 1] == NoValue)
            continue;
        const double d0 = a[c] - b[c];
        const double d1 = a[c + 1] - b[c + 1];
        // The product is negative only if the difference changes sign between the two columns.
        // Lines that merely meet at one end need no split.
        if (d0 * d1 < 0) {
            // The lines cross: each side in its own colour.
            const double t = d0 / (d0 - d1);
            // With the first line going from 1 to 5 and the second from 3 to 2, the differences
            // are -2 and 3 and t = 0.4. The lines then meet 0.4 of a column along, at 1 + 0.4 x 4
            // = 2.6, and each part is filled as a triangle ending there.
            const double cm = c + t;
            const double vm = a[c] + t * (a[c + 1] - a[c]);
            fillSegment(double(c), a[c], b[c], cm, vm, vm);
            fillSegment(cm, vm, vm, double(c + 1), a[c + 1], b[c + 1]);
        } else {
            fillSegment(double(c), a[c], b[c], double(c + 1), a[c + 1], b[c + 1]);
        }
    }
}

void XYChart::drawBody()
{
    drawAxes();
    // From here on items are cut at the plot's edge. The axes were drawn before, as their labels
    // lie outside it.
    common::DrawingItem clip;
    clip.kind = common::DrawingItem::Kind::Clip;
    clip.rect = m_plot;
    put(clip);
    // Fills first, so the lines they lie between stay visible.
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i]->type() == Layer::Type::InterLine)
            drawInterLine(static_cast<const InterLineLayer &>(*m_layers[i]), int(i));
    for (size_t i = 0; i < m_layers.size(); ++i) {
        const Layer &layer = *m_layers[i];
        switch (layer.type()) {
        case Layer::Type::Line:
            drawLineLayer(static_cast<const LineLayer &>(layer), int(i));
            break;
        case Layer::Type::Bar:
            drawBarLayer(static_cast<const BarLayer &>(layer), int(i));
            break;
        case Layer::Type::Scatter:
            drawScatter(static_cast<const ScatterLayer &>(layer), int(i));
            break;
        case Layer::Type::Trend:
            drawTrend(static_cast<const TrendLayer &>(layer), int(i));
            break;
        case Layer::Type::InterLine:
            break;
        }
    }
    // A Clip item without a rectangle ends the clipping, so that the value labels and what
    // render() adds later are not cut.
    common::DrawingItem end;
    end.kind = common::DrawingItem::Kind::Clip;
    put(end);
    placeValueLabels();
}

// ---- Pie and donut --------------------------------------------------------

PieChart::PieChart(int width, int height, Color background, Color edge, int raisedEffect)
    : BaseChart(width, height, background, edge, raisedEffect)
    , m_centre(width / 2.0, height / 2.0)
    , m_radius(std::min(width, height) / 3)
{
    // One pixel of air around the label, which shows when it has a background or an edge.
    m_labelBox.margin = 1;
}

void PieChart::setPieSize(int x, int y, int radius)
{
    m_centre = QPointF(x, y);
    m_radius = radius;
    // Makes a donut a full pie again.
    m_inner = 0;
}

void PieChart::setDonutSize(int x, int y, int radius, int innerRadius)
{
    m_centre = QPointF(x, y);
    m_radius = radius;
    m_inner = innerRadius;
}

void PieChart::setData(const QList<double> &values, const QStringList &labels)
{
    m_values = values;
    m_labels = labels;
}

TextBox &PieChart::setLabelStyle(const QString &font, double size, Color color, double angle)
{
    return m_labelBox.setStyle(font, size, color, angle);
}

void PieChart::setLabelPos(int position, Color joinLine)
{
    m_labelPos = position;
    m_joinLine = joinLine;
}

void PieChart::setLabelLayout(int method, int position, bool)
{
    m_layoutMethod = method;
    // -1 keeps the position set before.
    if (position != -1)
        m_labelPos = position;
}

void PieChart::drawBody()
{
    note(QStringLiteral("%1 centre %2 %3 radius %4 inner %5 border %6 format %7 %8 label position %9")
             .arg(m_inner > 0 ? QStringLiteral("donut") : QStringLiteral("pie"))
             .arg(num(m_centre.x()), num(m_centre.y()))
             .arg(m_radius)
             .arg(m_inner)
             .arg(hex(m_border), quoted(m_format), boxText(m_labelBox))
             .arg(m_labelPos));
    // Only positive values share the circle. If there are none, the record has its heading and
    // nothing is drawn, which also avoids dividing by zero.
    double total = 0;
    for (double v : m_values)
        if (v != NoValue && v > 0)
            total += v;
    if (total <= 0)
        return;
    const QRectF outer(m_centre - QPointF(m_radius, m_radius), QSizeF(2.0 * m_radius, 2.0 * m_radius));
    // Begins at 12 o'clock, and the negative spans go clockwise: 30 out of 120 spans -90, from the
    // top to 3 o'clock.
    double angle = 90;
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        const double v = m_values[i] == NoValue ? 0 : std::max(0.0, m_values[i]);
        const double span = -360.0 * v / total;
        // Sectors past the given colours take data colours by their index, which qtArgb() repeats
        // as needed.
        const Color color = i < m_colors.size() ? m_colors[i] : DataColor + Color(i);
        common::DrawingItem sector;
        sector.kind = common::DrawingItem::Kind::Sector;
        sector.rect = outer;
        sector.startAngle = angle;
        sector.spanAngle = span;
        sector.innerRatio = m_radius > 0 ? double(m_inner) / m_radius : 0;
        sector.fill = argb(color);
        sector.stroke = argb(m_border);
        put(sector);
        const QString label = i < m_labels.size() ? m_labels[i] : QString();
        note(QStringLiteral("sector %1 value %2 color %3 from %4 span %5 label %6")
                 .arg(i)
                 .arg(num(v), hex(color), num(angle), num(span), quoted(label)));
        // A zero value still gets its label and legend entry if it has a name.
        if (!label.isEmpty() || v > 0) {
            m_legendEntries.append({ label, color });
            const double mid = (angle + span / 2) * M_PI / 180.0;
            // Outside labels lie beyond the rim. Inside ones sit in the middle of a donut's ring
            // or, in a pie, in from the rim: radius 100 with position -30 gives 70.
            const double r = m_labelPos >= 0
                ? m_radius + m_labelPos
                : (m_inner > 0 ? (m_radius + m_inner) / 2.0 : m_radius + m_labelPos);
            const QPointF at = m_centre + QPointF(r * std::cos(mid), -r * std::sin(mid));
            QString text = m_format;
            // Put in by hand, as the extra fields given to formatLabel() here are numbers.
            text.replace(QLatin1String("{label}"), label);
            text = formatLabel(text, v, { { QStringLiteral("percent"), 100.0 * v / total } });
            // Joins the rim to the label's point, for labels outside the pie only.
            if (argb(m_joinLine) && m_labelPos > 0)
                put(lineItem(
                    QPolygonF(
                        { m_centre + QPointF(m_radius * std::cos(mid), -m_radius * std::sin(mid)), at }),
                    argb(m_joinLine), 1));
            // Outer labels lie beside the pie, away from it; inner ones are centred.
            const int alignment = m_labelPos < 0 ? Center : (std::cos(mid) >= 0 ? Left : Right);
            drawText(m_labelBox, text, at, alignment, QStringLiteral("sector label %1").arg(i));
        }
        // Advances for unlabelled sectors too, so that the next one starts in the right place.
        angle += span;
    }
}

// ---- Angular meter --------------------------------------------------------

AngularMeter::AngularMeter(int width, int height, Color background, Color edge, int raisedEffect)
    : BaseChart(width, height, background, edge, raisedEffect)
    , m_centre(width / 2.0, height / 2.0)
    , m_radius(std::min(width, height) / 3)
{ }

// Angles are in degrees clockwise from 12 o'clock, unlike those of the pie.
void AngularMeter::setMeter(int x, int y, int radius, double startAngle, double endAngle)
{
    m_centre = QPointF(x, y);
    m_radius = radius;
    m_start = startAngle;
    m_end = endAngle;
}

void AngularMeter::setScale(double lower, double upper, double majorStep)
{
    m_lower = lower;
    m_upper = upper;
    // Without a step, about ten are aimed at: a scale from 0 to 95 gives 9.5, rounded up to 10.
    m_step = majorStep > 0 ? majorStep : niceStep((upper - lower) / 10);
}

void AngularMeter::addPointer(double value, Color fill, Color edge)
{
    m_pointers.append({ value, fill, edge });
}

void AngularMeter::setDialSettings(int ringWidth, int tickLength)
{
    m_ringWidth = ringWidth;
    m_tick = tickLength;
}

void AngularMeter::addRing(int innerRadius, int outerRadius, Color fill, Color edge)
{
    // The two radii may come in either order.
    m_rings.append({ std::min(innerRadius, outerRadius), std::max(innerRadius, outerRadius), fill, edge });
}

double AngularMeter::angleOf(double value) const
{
    const double span = m_upper - m_lower;
    // A straight mapping without limits, so a value off the scale points past the dial's end. With
    // angles from -135 to 135 and a scale from 0 to 100, 75 lies at -135 + 0.75 x 270 = 67.5. A
    // scale without a span puts everything at the start.
    return m_start + (span == 0 ? 0 : (value - m_lower) / span) * (m_end - m_start);
}

QPointF AngularMeter::pointerTip(int index) const
{
    // value() gives a default pointer for an index out of range instead of failing.
    const double a = angleOf(m_pointers.value(index).value) * M_PI / 180.0;
    const double r = m_radius * 0.9;
    return m_centre + QPointF(r * std::sin(a), -r * std::cos(a));
}

void AngularMeter::drawBody()
{
    note(QStringLiteral("meter centre %1 %2 radius %3 angles %4 %5 scale %6 %7 step %8 dial %9")
             .arg(num(m_centre.x()), num(m_centre.y()))
             .arg(m_radius)
             .arg(num(m_start), num(m_end), num(m_lower), num(m_upper), num(m_step))
             .arg(QStringLiteral("%1 %2").arg(m_ringWidth).arg(m_tick)));
    // Sine for x and negated cosine for y put 0 degrees at the top and 90 at the right.
    auto onCircle = [&](double degrees, double r) {
        const double a = degrees * M_PI / 180.0;
        return m_centre + QPointF(r * std::sin(a), -r * std::cos(a));
    };
    const auto circle = [&](double r) {
        QPolygonF points;
        // The last point falls on the first, which closes the circle.
        for (int i = 0; i <= 96; ++i)
            points.append(onCircle(360.0 * i / 96, r));
        return points;
    };
    for (const Ring &r : m_rings) {
        note(QStringLiteral("ring %1 %2 fill %3 edge %4")
                 .arg(r.inner)
                 .arg(r.outer)
                 .arg(hex(r.fill), hex(r.edge)));
        // From the centre outwards the ring is a plain disc.
        if (r.inner == 0 && r.outer > 0) {
            common::DrawingItem disc;
            disc.kind = common::DrawingItem::Kind::Ellipse;
            disc.rect = QRectF(m_centre - QPointF(r.outer, r.outer), QSizeF(2 * r.outer, 2 * r.outer));
            disc.fill = argb(r.fill);
            disc.stroke = argb(r.edge);
            put(disc);
            continue;
        }
        const int width = std::max(1, r.outer - r.inner);
        // Other rings are drawn as one thick line at the middle radius: 60 to 80 becomes a circle
        // of radius 70, 20 wide. What lies inside the ring stays visible.
        if (argb(r.fill))
            put(lineItem(circle((r.inner + r.outer) / 2.0), argb(r.fill), width));
        if (argb(r.edge)) {
            put(lineItem(circle(r.outer), argb(r.edge), 1));
            if (r.outer != r.inner)
                put(lineItem(circle(r.inner), argb(r.edge), 1));
        }
    }
    QPolygonF ring;
    for (int i = 0; i <= 48; ++i)
        ring.append(onCircle(m_start + (m_end - m_start) * i / 48, m_radius));
    put(lineItem(ring, argb(LineColor), m_ringWidth));
    QStringList labels;
    TextBox box;
    box.margin = 0;
    // The test on the step ends the loop at once when no usable step was set; the slack lets the
    // last tick in despite rounding.
    for (int i = 0; m_step > 0 && m_lower + i * m_step <= m_upper + m_step * 1e-9 && i < 1000; ++i) {
        const double v = m_lower + i * m_step;
        const double a = angleOf(v);
        put(lineItem(QPolygonF({ onCircle(a, m_radius), onCircle(a, m_radius - m_tick) }), argb(LineColor),
                     1));
        // The tick marks are still drawn when their labels are hidden.
        if (!m_labels)
            continue;
        const QString text = formatLabel(QStringLiteral("{value}"), v);
        labels.append(quoted(text));
        const common::SurfaceFont font = surfaceFont(box.style);
        const QSizeF size = metrics().measure(text, font);
        // Inside the tick marks, with half the text's height added so that it does not touch them.
        const QPointF at = onCircle(a, m_radius - m_tick - 2 - size.height() / 2);
        put(textItem(text, font, argb(TextColor), 0, alignedTopLeft(at, size, Center), size));
    }
    note(m_labels ? QLatin1String("meter labels ") % labels.join(QLatin1Char(' '))
                  : QStringLiteral("meter labels hidden"));
    for (qsizetype i = 0; i < m_pointers.size(); ++i) {
        const Pointer &p = m_pointers[i];
        const double a = angleOf(p.value);
        const QPointF tip = pointerTip(int(i));
        const QPointF side1 = onCircle(a + 90, 4);
        const QPointF side2 = onCircle(a - 90, 4);
        // A kite with its tip at 0.9 of the radius, four pixels to each side at the centre, and a
        // short tail of eight pixels behind it.
        put(polygonItem(QPolygonF({ side1, tip, side2, onCircle(a + 180, 8) }), argb(p.edge), argb(p.fill)));
        note(QStringLiteral("pointer %1 value %2 angle %3 tip %4 %5 fill %6 edge %7")
                 .arg(i)
                 .arg(num(p.value), num(a), num(tip.x()), num(tip.y()), hex(p.fill), hex(p.edge)));
    }
    // Last, so that it covers the feet of the pointers.
    common::DrawingItem hub;
    hub.kind = common::DrawingItem::Kind::Ellipse;
    hub.rect = QRectF(m_centre - QPointF(6, 6), QSizeF(12, 12));
    hub.fill = argb(LineColor);
    put(hub);
}

// ---- Constants ------------------------------------------------------------

Shading ChartApi::glassEffect(int glareSize, int glareDirection, int raisedDepth)
{
    return Shading { Shading::Kind::Glass, glareSize, glareDirection, raisedDepth };
}

Shading ChartApi::softLighting(int direction, int raisedDepth)
{
    // The glare size is 0 because shade() uses it for glass alone.
    return Shading { Shading::Kind::SoftLighting, 0, direction, raisedDepth };
}

// Replaces the values of the other sign by gaps instead of removing them, so that the rest keep
// their columns. From 3, -1, 0 it gives 3, gap, 0 with atOrAbove, and gap, -1, gap without; zero
// counts as above.
QList<double> ChartApi::signFilter(const QList<double> &values, bool atOrAbove)
{
    QList<double> out;
    out.reserve(values.size());
    for (double v : values)
        out.append(v != NoValue && (atOrAbove ? v >= 0 : v < 0) ? v : NoValue);
    return out;
}

} // namespace charts
