#pragma once

#include "charts/picturesink.h"
#include "common/drawingsurface.h"
#include "common/leastsquares.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <optional>

// The suite's chart component: XY charts (line, bar, fill-between, scatter
// and trend layers), pie and donut charts, angular meters and the drawing
// surface they are drawn on. Lengths are pixels. What a chart draws becomes
// items of a common::DrawingSurface (a pixel is 15 twips), and every render
// writes a structural record, one line per element, for golden files.
//
// Colours are 0xTTRRGGBB: TT 0x00 opaque to 0xFF invisible, 0xFF000000 the
// transparent colour. NoColor (-1, 0xFFFFFFFF) draws nothing wherever it is
// passed. Values from 0xFFFF0000 up pick an entry of our palette by their
// low 16 bits, wrapping round: 0 background (drawn transparent), 1 the line
// colour, 2 the text colour, 3 on the data colours. Values from 0xFFFE0000
// to 0xFFFEFFFF are dynamic colours made by a surface (pattern fills) or a
// layer (threshold colours).
//
// Failures are common::VbError: "No se encuentra la imagen '…'" (53),
// "Imagen no válida: '…'" (481), "No se puede guardar la imagen '…'" (75),
// "Tamaño de gráfico no válido: W x H" (5) and "La línea de tendencia
// necesita al menos dos valores de x distintos" (5).
namespace charts {

class ImageWrites;

using Color = quint32;

inline constexpr Color NoColor = 0xFFFFFFFF;
inline constexpr Color Transparent = 0xFF000000;
inline constexpr Color PaletteBase = 0xFFFF0000;
inline constexpr Color BackgroundColor = 0xFFFF0000;
inline constexpr Color LineColor = 0xFFFF0001;
inline constexpr Color TextColor = 0xFFFF0002;
inline constexpr Color DataColor = 0xFFFF0003;
inline constexpr Color DynamicBase = 0xFFFE0000;

// The marker of a missing value in data lists.
inline constexpr double NoValue = 1.7e308;

// The colour as Qt's 0xAARRGGBB (0 for nothing) of a plain, transparent or
// palette colour; dynamic colours give 0.
quint32 qtArgb(Color color);

// Keypad alignment codes: 7 8 9 top, 4 5 6 middle, 1 2 3 bottom; 7 4 1 put
// the text's left edge on the point, 9 6 3 its right edge.
enum Alignment : int {
    BottomLeft = 1,
    BottomCenter = 2,
    BottomRight = 3,
    Left = 4,
    Center = 5,
    Right = 6,
    TopLeft = 7,
    TopCenter = 8,
    TopRight = 9,
};
// The top left of a box of `size` aligned on `point`.
QPointF alignedTopLeft(QPointF point, QSizeF size, int alignment);

// How a box or bar is shaded: glass (a glare of glareSize tenths of the
// height from the side glareDirection, a keypad code, and a raised edge of
// raisedDepth pixels) or soft lighting (light from direction, raised depth).
// Both are drawn as gradients.
struct Shading
{
    enum class Kind { Flat, Glass, SoftLighting };
    Kind kind = Kind::Flat;
    int glareSize = 0;
    int direction = 8;
    int raisedDepth = 0;
};

// A font by family or font file ("Arial", "arialbd.ttf"), in points;
// size 0 means 8. An empty name is the default font.
struct TextStyle
{
    QString font;
    double size = 8;
    Color color = TextColor;
    double angle = 0;
};

// A text with its style and its box.
struct TextBox
{
    TextStyle style;
    Color background = Transparent;
    Color edge = NoColor;
    Shading shading;
    int roundedCorners = 0;
    // Our meaning of the two box settings the programs pass as a constant:
    // the label's alignment on its point and its margin in pixels.
    int alignment = BottomCenter;
    int margin = 2;

    // The style call: replaces the whole earlier style (the last one wins).
    TextBox &setStyle(const QString &font, double size, Color color = TextColor, double angle = 0);
    TextBox &setFontSize(double size);
    TextBox &setFontAngle(double angle);
    TextBox &setBackground(Color color, Color edgeColor = NoColor, const Shading &shade = {});
    TextBox &setRoundedCorners(int radius);
    TextBox &setAlignment(int code);
    TextBox &setMargin(int pixels);
};

// A free text on a chart.
struct ChartText : TextBox
{
    QPointF position;
    QString text;
};

// Point-symbol shapes. A symbol of size 0 is not drawn.
enum class Symbol { None = 0, Square = 1, Diamond = 2, Triangle = 3, Circle = 7 };

struct PointSymbol
{
    Symbol shape = Symbol::None;
    int size = 0;
    Color fill = LineColor;
    Color edge = NoColor;
    int width = 1;
};

class Layer;

// A list of values of a layer: missing values are NoValue.
class DataSet
{
public:
    QList<double> values;
    Color color = DataColor;
    QString name;
    int lineWidth = -1; // -1: the layer's

    DataSet &setLineWidth(int width)
    {
        lineWidth = width;
        return *this;
    }
    DataSet &setDataSymbol(Symbol shape, int size, Color fill = LineColor, Color edge = NoColor,
                           int width = 1);
    // Value labels: a template ("{value|2.,}") and its style and box.
    DataSet &setDataLabelFormat(const QString &format);
    // A template per column, which wins over the set's one: an empty entry
    // draws no label in its column; columns past the list use the set's.
    DataSet &setDataLabelFormats(const QStringList &formats);
    // The label template of column `column` (empty: no label there).
    QString labelFormatAt(qsizetype column) const;
    TextBox &setDataLabelStyle(const QString &font = {}, double size = 8, Color color = TextColor,
                               double angle = 0);
    TextBox &labelBox() { return labels; }

    PointSymbol symbol;
    QString labelFormat;
    QStringList columnFormats;
    bool labelled = false;
    TextBox labels;
};

// A layer of an XY chart.
class Layer
{
public:
    enum class Type { Line, Bar, Scatter, Trend, InterLine };
    explicit Layer(Type type)
        : m_type(type)
    { }
    virtual ~Layer() = default;

    Type type() const { return m_type; }
    void setLineWidth(int width) { m_lineWidth = width; }
    int lineWidth() const { return m_lineWidth; }
    DataSet &addDataSet(const QList<double> &values, Color color = DataColor, const QString &name = {});
    // The n-th data set from 0; error 9 out of range.
    DataSet &dataSet(int index);
    const QList<DataSet> &dataSets() const { return m_dataSets; }
    // The image map's title template of this layer's points or bars.
    void setImageMapTitle(const QString &title) { m_title = title; }
    const QString &imageMapTitle() const { return m_title; }
    // Whether the legend lists the layer's named data sets (the default).
    void setLegendShown(bool shown) { m_legendShown = shown; }
    bool legendShown() const { return m_legendShown; }

protected:
    Type m_type;
    int m_lineWidth = 1;
    bool m_legendShown = true;
    QList<DataSet> m_dataSets;
    QString m_title;
};

class LineLayer : public Layer
{
public:
    LineLayer()
        : Layer(Type::Line)
    { }
};

// Bars: method 1 stacks the data sets, 0 overlays them (the first in
// front), other codes put them side by side. Threshold colours label the stack totals in one colour
// below the threshold and another at or above it.
class BarLayer : public Layer
{
public:
    BarLayer(int method, int depth)
        : Layer(Type::Bar)
        , m_method(method)
        , m_depth(depth)
    { }
    int method() const { return m_method; }
    int depth() const { return m_depth; }
    void setBorderColor(Color color, const Shading &shading = {})
    {
        m_border = color;
        m_shading = shading;
    }
    Color borderColor() const { return m_border; }
    const Shading &shading() const { return m_shading; }
    Color thresholdColor(double threshold, Color below, Color atOrAbove);
    // Labels of the stack totals.
    void setAggregateLabelFormat(const QString &format)
    {
        m_totalFormat = format;
        m_totalsLabelled = true;
    }
    TextBox &setAggregateLabelStyle(const QString &font = {}, double size = 8, Color color = TextColor,
                                    double angle = 0);
    const QString &aggregateLabelFormat() const { return m_totalFormat; }
    bool totalsLabelled() const { return m_totalsLabelled; }
    const TextBox &totalLabels() const { return m_totals; }
    // The colour of a dynamic threshold colour for a value.
    Color resolve(Color color, double value) const;

private:
    struct Threshold
    {
        double threshold;
        Color below;
        Color above;
    };
    int m_method;
    int m_depth;
    Color m_border = NoColor;
    Shading m_shading;
    QString m_totalFormat;
    bool m_totalsLabelled = false;
    TextBox m_totals;
    QList<Threshold> m_thresholds;
};

// Points at (x, y), an empty x meaning 0 .. n - 1. Image-map titles know
// {x} and {value}, the point's x and y.
class ScatterLayer : public Layer
{
public:
    ScatterLayer(const QList<double> &x, const QList<double> &y, const QString &name, Symbol shape, int size,
                 Color fill, Color edge);
    QList<double> x;
};

// A least-squares line through (x, y), an empty x meaning 0 .. n - 1, with
// optional confidence and prediction bands.
class TrendLayer : public Layer
{
public:
    TrendLayer(const QList<double> &x, const QList<double> &y, Color color, const QString &name, int depth);
    struct Band
    {
        bool on = false;
        double confidence = 0.95;
        Color fill = NoColor;
        Color edge = NoColor;
        int width = 1;
    };
    void addConfidenceBand(double confidence, Color fill, Color edge = NoColor, int width = 1);
    void addPredictionBand(double confidence, Color fill, Color edge = NoColor, int width = 1);
    const Band &confidenceBand() const { return m_confidence; }
    const Band &predictionBand() const { return m_prediction; }
    // Statistics; without a line (fewer than two distinct x) they raise.
    double slope() const;
    double intercept() const;
    double correlation() const;
    double standardError() const;
    const std::optional<common::LeastSquares> &line() const { return m_line; }
    QList<double> x;
    QList<double> y;
    int depth = 0;

private:
    const common::LeastSquares &checked() const;
    std::optional<common::LeastSquares> m_line;
    Band m_confidence;
    Band m_prediction;
};

// The area between two lines of a line layer: `above1` where the first
// lies above, `above2` where the second does.
class InterLineLayer : public Layer
{
public:
    InterLineLayer(const LineLayer *layer, int line1, int line2, Color above1, Color above2)
        : Layer(Type::InterLine)
        , source(layer)
        , first(line1)
        , second(line2)
        , color1(above1)
        , color2(above2)
    { }
    const LineLayer *source;
    int first;
    int second;
    Color color1;
    Color color2;
};

// A y axis: a linear scale when set (it wins over the automatic one,
// whichever came first), otherwise the automatic scale.
//
// The automatic scale: the data range is first widened by the extensions
// (fractions of the range, above and below); then, with zero affinity a,
// data on one side of zero start at zero when the lower end is at most a ×
// the upper one (and end at zero likewise below zero); the major step is
// the smallest 1, 2 or 5 × a power of ten that gives at most one step per
// 40 pixels of axis, and the ends are the multiples of the step around the
// range. A range of no width is drawn as 0..v (v..0 below zero, 0..1 for
// zero). Minor steps are half the major one.
class Axis
{
public:
    void setLinearScale(double lower, double upper, double majorStep = 0, double minorStep = 0);
    void setAutoScale(double topExtension = 0.1, double bottomExtension = 0.1, double zeroAffinity = 0.8);
    void setLabels(const QStringList &labels) { m_labels = labels; }
    const QStringList &labels() const { return m_labels; }
    void setLabelFormat(const QString &format)
    {
        m_format = format;
        m_amount.reset();
    }
    const QString &labelFormat() const { return m_format; }
    // The template the ticks are drawn with: the label format, or, when it
    // asks for nothing ("", "{value}"), the value grouped in thousands with
    // the decimals of the step.
    QString tickTemplate() const;
    // Labels as amounts in `unit` (formatAmount), with the decimals the
    // step needs (stepDecimals); a later label format replaces it.
    void setAmountLabels(const QString &unit) { m_amount = unit; }
    TextBox &setLabelStyle(const QString &font = {}, double size = 8, Color color = TextColor,
                           double angle = 0);
    TextBox &labelStyle() { return m_style; }
    // Our meaning of the axis setting the programs pass as "1": the width
    // of the axis line. The colour of the axis line and labels.
    void setWidth(int width) { m_width = width; }
    int width() const { return m_width; }
    void setColors(Color line, Color labels = TextColor)
    {
        m_lineColor = line;
        m_style.style.color = labels;
    }

    // After layout: the drawn ends and steps.
    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    double majorStep() const { return m_step; }
    // The first labelled value: the lower limit, or with an automatic step
    // on a given scale the first multiple of the step within it (round labels).
    double firstTick() const { return m_first; }
    double minorStep() const { return m_minor; }

private:
    friend class XYChart;
    void fit(double dataMin, double dataMax, double pixels);

    QStringList m_labels;
    QString m_format = QStringLiteral("{value}");
    std::optional<QString> m_amount;
    TextBox m_style;
    int m_width = 1;
    Color m_lineColor = LineColor;
    bool m_linear = false;
    double m_lower = 0;
    double m_upper = 0;
    double m_major = 0;
    double m_minorSet = 0;
    double m_topExt = 0;
    double m_bottomExt = 0;
    double m_affinity = 0.8;
    double m_min = 0;
    double m_max = 0;
    double m_step = 0;
    double m_first = 0;
    double m_minor = 0;
};

class TextObject;

// A text as a picture shows it: its words and the box it takes in pixels of
// the picture (for a turned text, the box around it).
struct DrawnText
{
    QString text;
    QRectF box;
};

// The drawing surface: a picture loaded into it gives it the picture's size;
// a chart draws over it from the top left; what is drawn before the chart's
// first render stays under the chart, what is drawn after lies over it.
// Drawing is clipped at the surface's edge only.
class DrawArea
{
public:
    DrawArea(int width = 0, int height = 0, Color background = Transparent);

    int width() const { return m_width; }
    int height() const { return m_height; }
    void setSize(int width, int height, Color background = Transparent);
    // Reads the picture (through the installed-file lookup, "\" or "/") and
    // takes its size. Raises 53 when missing, 481 when unreadable.
    void load(const QString &file);
    // A dynamic colour that tiles the picture from (x, y).
    Color patternColor(const QString &file, int x = 0, int y = 0);
    void rect(int x1, int y1, int x2, int y2, Color edge, Color fill, const Shading &shading = {});
    TextObject text(const QString &text, const QString &font, double size);
    // `other` over this one with its point aligned (keypad code) on (x, y),
    // transparency 0 opaque to 255 invisible.
    void merge(const DrawArea &other, int x, int y, int alignment, int transparency);

    // The surface as it stands; Qt's picture at one pixel per pixel.
    const common::DrawingSurface &surface() const;
    QImage image() const;
    // The same picture painted on a worker thread of `writes` from the
    // surface as it stands (painted only once until the area changes);
    // image() waits for that painting.
    std::shared_future<QImage> image(ImageWrites &writes) const;
    // Every text of the picture, those of merged surfaces included, in the
    // order they are drawn.
    QList<DrawnText> texts() const;
    // By extension (PNG, BMP, JPEG in any case; PNG otherwise) or as PNG.
    // Raises 75 when the file cannot be written.
    bool out(const QString &file) const;
    bool outPNG(const QString &file) const;

    QStringList record() const { return m_record; }

    // For the charts: items and record lines.
    void add(const common::DrawingItem &item);
    void note(const QString &line) { m_record.append(line); }
    void setChartItems(const QList<common::DrawingItem> &items, const QStringList &record);
    quint32 argb(Color color, const QRectF &area, common::DrawingItem *pattern) const;

private:
    friend class TextObject;
    bool write(const QString &file, bool png) const;
    void changed();
    bool opaque() const;

    int m_width = 0;
    int m_height = 0;
    Color m_background = Transparent;
    std::optional<common::DrawingItem> m_base; // the loaded picture
    QList<common::DrawingItem> m_before;
    QList<common::DrawingItem> m_chart;
    QList<common::DrawingItem> m_after;
    bool m_rendered = false;
    QStringList m_record;
    QStringList m_chartRecord;
    struct Pattern
    {
        QImage image;
        QString file;
        QPoint origin;
    };
    QList<Pattern> m_patterns;
    mutable std::shared_ptr<common::DrawingSurface> m_surface;
    // The last painted picture, until something changes.
    mutable QImage m_picture;
    // The picture being painted on a worker thread, until something changes.
    mutable std::shared_future<QImage> m_painting;
};

// A text measured in a font (width the advance, height ascent + descent).
class TextObject
{
public:
    TextObject(DrawArea *area, const QString &text, const common::SurfaceFont &font, const TextStyle &style);
    double width() const { return m_size.width(); }
    double height() const { return m_size.height(); }
    void draw(int x, int y, Color color, int alignment = TopLeft);

private:
    DrawArea *m_area;
    QString m_text;
    common::SurfaceFont m_font;
    TextStyle m_style;
    QSizeF m_size;
};

// What all charts share: size, background, edge, raised edge, background
// picture, free texts, legend, the surface and the output.
class BaseChart
{
public:
    BaseChart(int width, int height, Color background, Color edge, int raisedEffect);
    virtual ~BaseChart() = default;
    BaseChart(const BaseChart &) = delete;
    BaseChart &operator=(const BaseChart &) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // A picture at the top left that leaves the chart's size alone.
    void setBackgroundPicture(const QString &file);
    ChartText &addText(int x, int y, const QString &text, const QString &font = {}, double size = 8,
                       Color color = TextColor, int alignment = TopLeft, double angle = 0);
    // The legend lists the named data sets of the layers shown in it, in
    // the order drawn: a line sample for line layers, a box for the others.
    TextBox &addLegend(int x, int y, bool vertical = true, const QString &font = {}, double size = 8);
    void setLegendBackground(Color background, Color edge)
    {
        m_legendBackground = background;
        m_legendEdge = edge;
    }
    // Default fonts: the chart's default and font number 1 (titles).
    void setDefaultFonts(const QString &font, const QString &font1 = {});

    // Fixes the scales; later calls of layout() do it again.
    virtual void layout();
    DrawArea &drawArea() { return m_area; }
    // Renders onto the surface; the second forms also return the picture or
    // write it.
    void render();
    QImage makeImage();
    // Painted on a worker thread of `writes` (DrawArea::image).
    std::shared_future<QImage> makeImage(ImageWrites &writes);
    bool makeChart(const QString &file);
    // The image map of the last render; the second form with every area
    // leading to `target`.
    QList<ImageMapArea> imageMap() const { return m_imageMap; }
    QList<ImageMapArea> imageMap(const QString &target) const;
    // The structural record of the last render, one line per element.
    QStringList record() const;

protected:
    virtual void drawBody() = 0;
    void put(common::DrawingItem item);
    void note(const QString &line) { m_record.append(line); }
    // A record line to be written later, at this place in the record.
    qsizetype noteSlot()
    {
        m_record.append(QString());
        return m_record.size() - 1;
    }
    void fillNote(qsizetype slot, const QString &line) { m_record[slot] = line; }
    // The text's box aligned on `point`, or at `placed` (its top left) when
    // given; the record line goes into `slot` when one was kept.
    void drawText(const TextBox &box, const QString &text, QPointF point, int alignment, const QString &what,
                  std::optional<QPointF> placed = std::nullopt, qsizetype slot = -1);
    // The size of a text's box (the text and its margins).
    QSizeF textBoxSize(const TextBox &box, const QString &text) const;
    void drawLegend();
    void drawBox(QRectF rect, Color edge, Color fill, const Shading &shading, int corners = 0);
    common::SurfaceFont surfaceFont(const TextStyle &style) const;
    quint32 argb(Color color) const { return qtArgb(color); }
    void addMapArea(const QPolygon &shape, const QString &title) { m_imageMap.append({ shape, title, {} }); }

    int m_width;
    int m_height;
    Color m_background;
    Color m_edge;
    int m_raised;
    QString m_backgroundFile;
    QImage m_backgroundImage;
    QList<ChartText> m_texts;
    bool m_legendOn = false;
    QPointF m_legendPos;
    bool m_legendVertical = true;
    TextBox m_legend;
    Color m_legendBackground = Transparent;
    Color m_legendEdge = NoColor;
    QString m_defaultFont;
    QString m_font1;
    struct LegendEntry
    {
        QString name;
        Color color;
        bool line = false;
    };
    QList<LegendEntry> m_legendEntries;

    // Value labels go over every layer and outside the plot area's clip.
    bool m_overlayMode = false;

private:
    DrawArea m_area;
    QList<common::DrawingItem> m_items;
    QList<common::DrawingItem> m_overlay;
    QStringList m_record;
    QList<ImageMapArea> m_imageMap;
};

class XYChart : public BaseChart
{
public:
    XYChart(int width, int height, Color background = BackgroundColor, Color edge = NoColor,
            int raisedEffect = 0);

    void setPlotArea(int x, int y, int width, int height, Color background = Transparent,
                     Color altBackground = NoColor, Color edge = NoColor, Color hGrid = 0xC0C0C0,
                     Color vGrid = Transparent);
    // The plot area as drawn: its left edge leaves room for the widest y
    // label (4 pixels from the chart's left edge and 4 from the axis), the
    // right edge stays where it was set.
    QRectF plotArea() const { return m_plot; }
    Axis &xAxis() { return m_x; }
    Axis &yAxis() { return m_y; }

    LineLayer &addLineLayer(const QList<double> &values = {}, Color color = DataColor,
                            const QString &name = {});
    BarLayer &addBarLayer(int method, int depth = 0);
    BarLayer &addBarLayer(const QList<double> &values, Color color = DataColor);
    ScatterLayer &addScatterLayer(const QList<double> &x, const QList<double> &y, const QString &name = {},
                                  Symbol shape = Symbol::Square, int size = 5, Color fill = DataColor,
                                  Color edge = NoColor);
    TrendLayer &addTrendLayer(const QList<double> &x, const QList<double> &y, Color color = DataColor,
                              const QString &name = {}, int depth = 0);
    InterLineLayer &addInterLineLayer(const LineLayer &layer, int line1, int line2, Color above1,
                                      Color above2 = 0xFFFFFFFF);

    void layout() override;

protected:
    void drawBody() override;

private:
    int columns() const;
    double xPixel(double column) const;
    double yPixel(double value) const;
    void dataRange(double *lo, double *hi) const;
    void drawAxes();
    void drawLineLayer(const LineLayer &layer, int index);
    void drawBarLayer(const BarLayer &layer, int index);
    void drawScatter(const ScatterLayer &layer, int index);
    void drawTrend(const TrendLayer &layer, int index);
    void drawInterLine(const InterLineLayer &layer, int index);
    void drawSymbol(const PointSymbol &symbol, QPointF at, Color fallback);
    void drawValueLabel(const TextBox &box, const QString &format, double value, QPointF at,
                        const QString &what);
    QString dataSetLine(const QString &what, const DataSet &set, int width) const;
    QStringList yLabels() const;
    void placeValueLabels();

    // A value label waiting for its place.
    struct PendingLabel
    {
        TextBox box;
        QString text;
        QPointF point;
        int alignment;
        QString what;
        QRectF rect;
        qsizetype slot;
    };
    QList<PendingLabel> m_pending;
    QRectF m_plotSet;
    QRectF m_plot;
    Color m_plotBackground = Transparent;
    Color m_plotAlt = NoColor;
    Color m_plotEdge = NoColor;
    Color m_hGrid = 0xC0C0C0;
    Color m_vGrid = Transparent;
    Axis m_x;
    Axis m_y;
    std::vector<std::unique_ptr<Layer>> m_layers;
    bool m_laidOut = false;
};

// Pie and donut: sectors from 90° clockwise, colours from a list (then the
// data colours), labels outside the pie at a positive label position and
// inside at a negative one.
class PieChart : public BaseChart
{
public:
    PieChart(int width, int height, Color background = BackgroundColor, Color edge = NoColor,
             int raisedEffect = 0);
    void setPieSize(int x, int y, int radius);
    void setDonutSize(int x, int y, int radius, int innerRadius);
    void setData(const QList<double> &values, const QStringList &labels = {});
    void setColors(const QList<Color> &colors) { m_colors = colors; }
    void setLineColor(Color border) { m_border = border; }
    void setLabelFormat(const QString &format) { m_format = format; }
    TextBox &setLabelStyle(const QString &font = {}, double size = 8, Color color = TextColor,
                           double angle = 0);
    // Our meaning of the layout call: the label position is the distance of
    // the labels from the rim (negative inside); `joinLines` draws a line
    // from the rim to each outer label; `fixed` is kept for the record.
    void setLabelPos(int position, Color joinLine = NoColor);
    void setLabelLayout(int method, int position = -1, bool fixed = false);

protected:
    void drawBody() override;

private:
    QPointF m_centre;
    int m_radius = 0;
    int m_inner = 0;
    QList<double> m_values;
    QStringList m_labels;
    QList<Color> m_colors;
    Color m_border = NoColor;
    QString m_format = QStringLiteral("{label} ({percent}%)");
    TextBox m_labelBox;
    int m_labelPos = 20;
    Color m_joinLine = NoColor;
    int m_layoutMethod = 0;
};

// An angular meter: centre, radius, angular range (degrees clockwise from
// 12 o'clock); a linear scale of 0 to 100 unless one is set; pointers are
// drawn at their value even beyond the scale's ends.
class AngularMeter : public BaseChart
{
public:
    AngularMeter(int width, int height, Color background = BackgroundColor, Color edge = NoColor,
                 int raisedEffect = 0);
    void setMeter(int x, int y, int radius, double startAngle, double endAngle);
    void setScale(double lower, double upper, double majorStep = 0);
    void addPointer(double value, Color fill = LineColor, Color edge = NoColor);
    // Our meaning of the two dial settings: the width of the scale's ring
    // line and the length of its ticks, in pixels.
    void setDialSettings(int ringWidth, int tickLength);
    // Ticks without their figures, for a dial picture that writes its own.
    void setScaleLabels(bool visible) { m_labels = visible; }
    // Our meaning of the four-value dial settings (from, to, fill, edge): a
    // full ring between two distances from the centre in pixels, under the
    // scale and the pointers, filled (a ring of no width one pixel wide) and
    // edged (NoColor: no edge); a ring from 0 is a disc.
    void addRing(int innerRadius, int outerRadius, Color fill, Color edge = NoColor);
    QPointF pointerTip(int index) const;

protected:
    void drawBody() override;

private:
    double angleOf(double value) const;
    struct Pointer
    {
        double value;
        Color fill;
        Color edge;
    };
    QPointF m_centre;
    int m_radius = 0;
    double m_start = -135;
    double m_end = 135;
    double m_lower = 0;
    double m_upper = 100;
    double m_step = 10;
    QList<Pointer> m_pointers;
    struct Ring
    {
        int inner;
        int outer;
        Color fill;
        Color edge;
    };
    QList<Ring> m_rings;
    int m_ringWidth = 1;
    int m_tick = 6;
    bool m_labels = true;
};

// The constants and helpers the programs read through their factory object.
class ChartApi
{
public:
    static constexpr Color transparent() { return Transparent; }
    static constexpr Color textColor() { return TextColor; }
    static constexpr Color lineColor() { return LineColor; }
    static constexpr double noValue() { return NoValue; }
    static constexpr Symbol fixedSymbol() { return Symbol::Diamond; }
    static constexpr Color palette(int index) { return PaletteBase + Color(index & 0xFFFF); }
    static constexpr int glareSize() { return 3; }
    static constexpr int glareDirection() { return 8; }
    static constexpr int topCenter() { return TopCenter; }
    static constexpr int center() { return Center; }
    static constexpr int stack() { return 1; }
    static constexpr int overlay() { return 0; }
    static constexpr int side() { return 2; }
    static Shading glassEffect(int glareSize = 3, int glareDirection = 8, int raisedDepth = 5);
    static Shading softLighting(int direction = 8, int raisedDepth = 4);
    // The values at or above zero (atOrAbove) or below it, NoValue elsewhere.
    static QList<double> signFilter(const QList<double> &values, bool atOrAbove);
};

// Whether a data set holds a value to draw (a legend lists no set without).
bool hasPoint(const DataSet &set);

// The value-label placement rule: every box is kept inside `area` (when it
// fits), then, from the top down, moved below the boxes it would overlap;
// boxes pushed past the bottom go back up above those below them. Boxes
// that the area cannot hold apart stay inside it.
QList<QRectF> placeApart(QList<QRectF> boxes, const QRectF &area);

// What keeps a picture's texts from being read: two texts whose boxes
// overlap and texts that leave the picture, one line each ("«a» se superpone a
// «b»", "«a» se sale de la imagen"); empty when every text reads.
QStringList textFaults(const QList<DrawnText> &texts, QSizeF picture);
QStringList textFaults(const DrawArea &area);

// Called with every picture a drawing surface makes (each new rendering
// once), so that a check can look at every chart a program draws. Returns
// the observer it replaces; an empty one observes nothing.
using PictureObserver = std::function<void(const DrawArea &area)>;
PictureObserver setPictureObserver(PictureObserver observer);

// Starts reading the picture files a chart will load (named as DrawArea::load
// takes them) on threads of their own, so that the chart finds them decoded.
// Files missing or kept already are left.
void readPicturesAhead(const QStringList &files);
// Lets go of the pictures kept from the charts drawn so far (their files are
// read again when a chart asks for them).
void forgetPicturesRead();

// The structural record as one text with a final newline.
QString recordText(const QStringList &lines);

} // namespace charts
