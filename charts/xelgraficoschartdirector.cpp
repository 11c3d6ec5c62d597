/*
 * Builds charts from texts of series, shows them through a PictureSink and saves them to files.
 * AñadirDatos fills Datos, InicializarGrafico makes the chart with the labels as they stand, the
 * drawing methods add layers, zones, boxes and texts to it, and Refrescar or a save takes the
 * result. YMinima and YMaxima link the steps: the data and scale methods set them, and the
 * highlight zones use them as default bounds. The ring charts live apart in GraficoPie. Steps run
 * through silently swallow their failures; elsewhere a failure can reach the caller.
 */
#include "charts/xelgraficoschartdirector.h"

#include "charts/imagewriter.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"

#include <cmath>
#include <exception>

namespace charts {

namespace {

// The object variable a step needs is not there yet (no chart, no pie).
common::VbError notSet()
{
    return common::VbError(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
}

// Runs a step of the first group: a failure ends it silently.
template<typename F> void silently(F &&step)
{
    // Nothing is rolled back: what the step did before it failed stays done, so the order of the
    // lines inside a step decides what survives. Exceptions not derived from std::exception still
    // pass through.
    try {
        step();
    } catch (const std::exception &) { }
}

// An empty cell counts as 0 when ranges, maxima and minima are worked out; valuesOf hands it to
// the layers as NoValue instead.
double cellValue(const std::optional<common::Currency> &cell)
{
    return cell ? cell->toDouble() : 0.0;
}

// The parts of a "@" list (none for an empty text, as VB's Split).
QStringList split(const QString &text, QChar separator)
{
    // QString::split gives one empty part for an empty text, which would count as a series or a
    // column.
    return text.isEmpty() ? QStringList() : text.split(separator);
}

// The parts of a "@" list without the last one when the text ends with "@".
QStringList atParts(const QString &text)
{
    QStringList parts = split(text, QLatin1Char('@'));
    // One closing "@" is dropped, no more: "1@2@" gives 1 and 2, while "1@@" gives 1 and an empty
    // part.
    if (text.endsWith(QLatin1Char('@')))
        parts.removeLast();
    return parts;
}

// A text that CCur refuses becomes an empty cell, not an error, so one bad value does not stop the
// rest of a series from loading.
std::optional<common::Currency> readCell(const QString &text)
{
    try {
        return common::CCur(text);
    } catch (const common::VbError &) {
        return std::nullopt;
    }
}

Color gridColor(std::optional<float> value)
{
    if (!value)
        return 0xCCCCCC;
    return Color(common::CLng(double(*value)));
}

} // namespace

XelGraficosChartDirector::XelGraficosChartDirector(QString localPath)
    : m_localPath(std::move(localPath))
{ }

XelGraficosChartDirector::~XelGraficosChartDirector() = default;

// Gives the chart or throws error 91. Inside silently that ends the step when there is no chart
// yet; in the methods without it the error reaches the caller.
XYChart &XelGraficosChartDirector::chart() const
{
    if (!Grafico)
        throw notSet();
    return *Grafico;
}

// The old chart is moved aside, not destroyed: CapaLineas, CapaBarras and CapaZonas hold the
// addresses of layers obtained from a chart, and destroying it here would leave them dangling.
void XelGraficosChartDirector::retireChart()
{
    if (Grafico)
        m_retired.push_back(std::move(Grafico));
}

// The viewer is stored before the guarded part, so it is set even when the chart cannot be made.
// Ancho and Alto serve both as the size of the chart and as that of the plot area, which is
// shifted by X1 and Y1; the two unnamed numbers are ignored.
void XelGraficosChartDirector::InicializarGrafico(PictureSink *visor, qint32 Alto, qint32 Ancho, qint32 X1,
                                                  qint32 Y1, qint32, qint32, const QString &Fondo,
                                                  std::optional<float> ColorLineasVerticales,
                                                  std::optional<float> ColorLineasHorizontales)
{
    this->visor = visor;
    silently([&] {
        // Made before the old chart is retired: if the construction throws, the old one stays in
        // use.
        auto made = std::make_unique<XYChart>(Ancho, Alto, Transparent, Transparent, 0);
        retireChart();
        Grafico = std::move(made);
        Grafico->setPlotArea(X1, Y1, Ancho, Alto, Transparent, Transparent, Transparent,
                             gridColor(ColorLineasHorizontales), gridColor(ColorLineasVerticales));
        Grafico->xAxis().setWidth(1);
        Grafico->yAxis().setWidth(1);
        Grafico->xAxis().setLabels(Rotulos);
        Grafico->yAxis().setLabelStyle({}, 8, TextColor, 0).setFontSize(8);
        Grafico->yAxis().setLabelFormat(QStringLiteral("{={value}} %"));
        NumeroZonasResalte = 0;
        // The background comes last, so a failure to load it leaves a chart that is otherwise set
        // up.
        if (!Fondo.isEmpty())
            Grafico->drawArea().load(Fondo);
    });
}

// Drops the data and labels held before and leaves empty cells and empty labels in the new size.
// Negative sizes are refused before anything changes, since converted to std::size_t they would
// become huge. RotulosX_Enumerados can fill no more labels than the columns set here.
void XelGraficosChartDirector::DimensionarDatos(qint32 series, qint32 columnas)
{
    if (series < 0 || columnas < 0)
        throw common::VbError::subscriptOutOfRange();
    NumeroSeries = series;
    NumeroColumnas = columnas;
    Datos.assign(std::size_t(series), std::vector<Cell>(std::size_t(columnas)));
    Rotulos = QStringList(columnas, QString());
}

// Series are separated by "#" and their values by "@": "10@20@#5@x@" gives two series of two
// columns, the last cell empty because "x" is no number. A closing "#" adds a series of empty
// cells. An empty text sets the series count to 0 and leaves the rest as it was. The data is
// stored even when there is no chart yet; just the axis step is then skipped.
void XelGraficosChartDirector::AñadirDatos(const QString &Valores, qint32 ValorMáximoY, qint32 ValorMinimoY)
{
    const QStringList series = split(Valores, QLatin1Char('#'));
    NumeroSeries = qint32(series.size());
    if (series.isEmpty())
        return;
    const QString &first = series.first();
    // The first series alone decides the number of columns: "1@2@3@" splits into 4 parts, less 1
    // for the closing "@", so 3. Longer series are cut to that width and shorter ones are filled
    // with empty cells.
    const qint32 columns
        = qint32(split(first, QLatin1Char('@')).size()) - (first.endsWith(QLatin1Char('@')) ? 1 : 0);
    try {
        DimensionarDatos(NumeroSeries, columns);
    } catch (const std::exception &) {
        return;
    }
    for (qsizetype s = 0; s < series.size(); ++s) {
        const QStringList parts = split(series.at(s), QLatin1Char('@'));
        for (qint32 c = 0; c < NumeroColumnas; ++c) {
            Cell &cell = Datos[std::size_t(s)][std::size_t(c)];
            cell = c < parts.size() ? readCell(parts.at(c)) : std::nullopt;
            // The range starts from the YMinima and YMaxima already held, not from the first cell,
            // so here it can widen but not shrink. An empty cell takes part as 0.
            const double v = cellValue(cell);
            if (v < YMinima)
                YMinima = v;
            if (v > YMaxima)
                YMaxima = v;
        }
    }
    // 0 means that no limit was given, so a limit of exactly 0 cannot be asked for. With one limit
    // given, the other end stays as the data left it, and the margins below are not added to
    // either.
    if (ValorMáximoY != 0)
        YMaxima = ValorMáximoY;
    if (ValorMinimoY != 0)
        YMinima = ValorMinimoY;
    if (ValorMáximoY != 0 || ValorMinimoY != 0) {
        silently([&] { chart().yAxis().setAutoScale(0, 0, 0.5); });
        return;
    }
    // Both ends move outwards by a tenth whatever their sign: a maximum of 100 becomes 110 and one
    // of -50 becomes -45; a minimum of 20 becomes 18 and one of -20 becomes -22. An end at 0 stays
    // there.
    YMaxima = common::roundHalfEven(YMaxima > 0 ? YMaxima + 0.1 * YMaxima : YMaxima - 0.1 * YMaxima, 2);
    YMinima = common::roundHalfEven(YMinima >= 0 ? YMinima - 0.1 * YMinima : YMinima + 0.1 * YMinima, 2);
    // The ends from the data, the ticks at a round step between them.
    silently([&] { chart().yAxis().setLinearScale(YMinima, YMaxima, 0, 0); });
}

// Gives a copy of one series, numbered from 1 although Datos is indexed from 0. The number is
// checked against the rows stored, not against NumeroSeries, and a row shorter than NumeroColumnas
// is an error, not padded.
std::vector<XelGraficosChartDirector::Cell> XelGraficosChartDirector::DevolverDatosY(qint32 serie) const
{
    if (serie < 1 || serie > qint32(Datos.size()))
        throw common::VbError::subscriptOutOfRange();
    const std::vector<Cell> &row = Datos[std::size_t(serie - 1)];
    std::vector<Cell> out(static_cast<std::size_t>(NumeroColumnas));
    for (qint32 c = 0; c < NumeroColumnas; ++c) {
        if (std::size_t(c) >= row.size())
            throw common::VbError::subscriptOutOfRange();
        out[std::size_t(c)] = row[std::size_t(c)];
    }
    return out;
}

// Keeps an empty cell apart from a real 0 by passing NoValue, so the layers can tell the two
// apart. An unknown series number throws, through DevolverDatosY.
QList<double> XelGraficosChartDirector::valuesOf(qint32 serie) const
{
    QList<double> values;
    for (const Cell &cell : DevolverDatosY(serie))
        values.append(cell ? cell->toDouble() : NoValue);
    return values;
}

// All or nothing: "10@20@" gives 10 and 20, but a single part that cannot be read discards the
// whole list. An empty text gives no list either.
std::optional<QList<common::Currency>>
XelGraficosChartDirector::DevolverDatosSerieString(const QString &SerieString) const
{
    if (SerieString.isEmpty())
        return std::nullopt;
    QList<common::Currency> out;
    for (const QString &part : atParts(SerieString)) {
        const Cell value = readCell(part);
        if (!value)
            return std::nullopt;
        out.append(*value);
    }
    return out;
}

// The highest (or lowest) value from column Inicio on and the label of the
// first column that holds it.
void XelGraficosChartDirector::extreme(qint32 serie, double &value, QString &label, qint16 Inicio,
                                       bool highest) const
{
    const std::vector<Cell> y = DevolverDatosY(serie);
    // Inicio counts from 1. The check comes before value and label are written, so a failed call
    // leaves the caller's variables as they were.
    if (Inicio < 1 || Inicio > qint32(y.size()) || Inicio > Rotulos.size())
        throw common::VbError::subscriptOutOfRange();
    value = cellValue(y[std::size_t(Inicio - 1)]);
    label = Rotulos.at(Inicio - 1);
    for (qint32 c = Inicio - 1; c < NumeroColumnas; ++c) {
        const double v = cellValue(y[std::size_t(c)]);
        // The strict comparison keeps the first column on a tie: for 5, 9, 9 the maximum is 9 with
        // the label of column 2. An empty cell counts as 0 and so wins the maximum over negative
        // values.
        if (highest ? value < v : value > v) {
            value = v;
            label = Rotulos.value(c);
        }
    }
}

void XelGraficosChartDirector::MaximoSerie(qint32 serie, double &ValorMaximo, QString &ValorLabel,
                                           qint16 Inicio) const
{
    extreme(serie, ValorMaximo, ValorLabel, Inicio, true);
}

void XelGraficosChartDirector::MinimoSerie(qint32 serie, double &ValorMinimo, QString &ValorLabel,
                                           qint16 Inicio) const
{
    extreme(serie, ValorMinimo, ValorLabel, Inicio, false);
}

// Sets the y axis from the data of one series, or from those of the whole set when serie is 0 or
// less. A single negative value leaves the axis as it is.
void XelGraficosChartDirector::Escala(qint32 serie, bool PonerACeroSiPositivo)
{
    silently([&] {
        double max = -10000000;
        double min = 10000000;
        bool negative = false;
        const qint32 from = serie <= 0 ? 1 : serie;
        const qint32 to = serie <= 0 ? NumeroSeries : serie;
        for (qint32 s = from; s <= to; ++s) {
            for (const Cell &cell : DevolverDatosY(s)) {
                const double v = cellValue(cell);
                if (max < v)
                    max = v;
                if (min > v)
                    min = v;
                if (v < 0)
                    negative = true;
            }
        }
        if (negative)
            return;
        // Values from 40 to 200 give an axis from 0 to 200 here and from 38 to 210 in the other
        // branch. YMinima and YMaxima follow in this branch alone; after the other,
        // ObtenerEscalas_EjeY brings them up to date.
        if (PonerACeroSiPositivo) {
            chart().yAxis().setLinearScale(0, max);
            YMinima = 0;
            YMaxima = max;
        } else {
            chart().yAxis().setLinearScale(0.95 * min, 1.05 * max);
        }
    });
}

// Reads the ends back from the axis into YMinima and YMaxima, where the highlight zones take them.
// The layout comes first so that the ends read are those of the chart as it now stands; call this
// after the scale is set and before drawing zones that should reach the edges.
void XelGraficosChartDirector::ObtenerEscalas_EjeY()
{
    silently([&] {
        chart().layout();
        YMaxima = Grafico->yAxis().maxValue();
        YMinima = Grafico->yAxis().minValue();
    });
}

// Not run through silently: without a chart the caller gets error 91, unlike in RotulosY_Importe.
void XelGraficosChartDirector::RotulosY_formato(const QString &formatoRotulosY)
{
    chart().yAxis().setLabelFormat(formatoRotulosY);
}

void XelGraficosChartDirector::RotulosY_Importe(const QString &unidad)
{
    silently([&] { chart().yAxis().setAmountLabels(unidad); });
}

// Needs the columns to be set first. Fewer labels than columns leave the remaining ones unchanged.
// With 3 columns and 4 labels the first three are stored in Rotulos, then the fourth ends the step
// before the axis receives any.
void XelGraficosChartDirector::RotulosX_Enumerados(const QString &Valores)
{
    silently([&] {
        const QStringList labels = atParts(Valores);
        for (qsizetype i = 0; i < labels.size(); ++i) {
            if (i >= Rotulos.size())
                throw common::VbError::subscriptOutOfRange();
            Rotulos[i] = labels.at(i);
        }
        Axis &x = chart().xAxis();
        x.setLabels(Rotulos);
        x.setWidth(1);
        x.setColors(0x80000001);
    });
}

// Unlike the other drawing steps this one also renders and shows the chart at once. An empty name
// does nothing, not even a refresh.
void XelGraficosChartDirector::CargarFondo(const QVariant &Fondo)
{
    silently([&] {
        const QString file = common::CStr(Fondo);
        if (file.isEmpty())
            return;
        chart().drawArea().load(file);
        const QImage picture = Grafico->makeImage();
        if (visor)
            visor->setPicture(picture, Grafico->imageMap());
    });
}

// Without a viewer the chart is still rendered, so that a later save holds it.
void XelGraficosChartDirector::Refrescar()
{
    XYChart &c = chart();
    c.layout();
    // Cleared before the rendering, so if that fails the viewer is left empty and not with the
    // previous picture and its areas.
    if (visor)
        visor->setPicture(QImage());
    const QImage picture = c.makeImage();
    if (visor)
        visor->setPicture(picture, c.imageMap());
}

// The picture comes as a future, so it may not be ready when this returns; escrituras is asked to
// show it. The image map is taken straight away, which is why the layout is done here first. The
// viewer is not cleared beforehand, as it is in the other overload.
void XelGraficosChartDirector::Refrescar(ImageWrites &escrituras)
{
    XYChart &c = chart();
    c.layout();
    const std::shared_future<QImage> picture = c.makeImage(escrituras);
    if (visor)
        escrituras.show(*visor, picture, c.imageMap());
}

// Shows the ring chart made by DibujarAnillos or DibujarDobleAnillo; without one the caller gets
// error 91.
void XelGraficosChartDirector::RefrescarPie()
{
    if (!GraficoPie)
        throw notSet();
    const QImage picture = GraficoPie->makeImage();
    if (visor)
        visor->setPicture(picture, GraficoPie->imageMap());
}

// A failed save is not reported: neither a missing chart nor an exception from the writing reaches
// the caller. The same goes for the other save methods.
void XelGraficosChartDirector::GuardarGrafico(const QString &fichero)
{
    silently([&] { chart().drawArea().out(fichero); });
}

// Hands the image and its file name to escrituras instead of writing the file here.
void XelGraficosChartDirector::GuardarGrafico(const QString &fichero, ImageWrites &escrituras)
{
    silently([&] { escrituras.add(chart().drawArea().image(escrituras), fichero); });
}

void XelGraficosChartDirector::GuardarGraficoPNG(const QString &fichero)
{
    silently([&] { chart().drawArea().outPNG(fichero); });
}

void XelGraficosChartDirector::GuardarGraficoPie(const QString &fichero)
{
    silently([&] {
        if (!GraficoPie)
            throw notSet();
        GraficoPie->drawArea().out(fichero);
    });
}

// Puts the transparency in the top byte, replacing what the colour had there: 0xFF0000 with 128
// gives 0x80FF0000. Outside 0 to 255 the result is 0, so the colour is lost too. The parameter
// hides the type Color, hence charts::Color.
Color XelGraficosChartDirector::ColorConTransparencia(Color Color, qint32 Transparencia)
{
    if (Transparencia < 0 || Transparencia > 255)
        return 0;
    return (charts::Color(Transparencia) << 24) | (Color & 0xFFFFFF);
}

// Copies as far as both lists reach. The target keeps its size and its remaining values, which
// lets bound fill in the axis end first and overwrite it afterwards.
void XelGraficosChartDirector::CopiarSerie(const QList<double> &source, QList<double> &target)
{
    for (qsizetype i = 0; i < source.size() && i < target.size(); ++i)
        target[i] = source.at(i);
}

// Line series share one layer, made on the first call. A line colour of 0 stands for a transparent
// line, so black cannot be asked for with 0. Without a label format no label styles are set and
// TamañoLabel has no effect.
void XelGraficosChartDirector::DibujarSerie_Lineas(qint32 serie, Color ColorPunto, Color ColorLinea,
                                                   bool DibujarPunto, const QString &formatoLabel,
                                                   std::optional<qint16> TamañoLabel)
{
    silently([&] {
        XYChart &c = chart();
        if (!CapaLineas)
            CapaLineas = &c.addLineLayer();
        const QList<double> values = valuesOf(serie);
        CapaLineas->setLineWidth(2);
        DataSet &set = CapaLineas->addDataSet(values, ColorLinea == 0 ? Transparent : ColorLinea);
        // Remembers the position of the data set just added, so RotularSerie can find it by series
        // number. Drawing the same series again replaces the entry, and the later data set is then
        // the one labelled.
        m_lineasSerie.insert(serie, CapaLineas->dataSets().size() - 1);
        set.setDataSymbol(APIgrafico.fixedSymbol(), DibujarPunto ? 9 : 0, ColorPunto, NoColor, 1);
        if (formatoLabel.isEmpty())
            return;
        set.setDataLabelFormat(formatoLabel);
        if (TamañoLabel) {
            set.setDataLabelStyle({}, 8, TextColor, 0)
                .setBackground(0xFFFCCC, 0x000000, APIgrafico.glassEffect(2, 5, 4));
            set.setDataLabelStyle(QStringLiteral("Verdana"), *TamañoLabel, TextColor, 0);
        } else {
            set.setDataLabelStyle({}, 8, TextColor, 45);
            set.setDataLabelStyle({}, 8, TextColor, 0)
                .setBackground(0xFFFCCC, 0x000000, APIgrafico.glassEffect(2, 5, 4));
        }
    });
}

// Bar series share one layer; Metodo and Profundidad count on the call that makes it and are
// ignored afterwards.
void XelGraficosChartDirector::DibujarSerie_BarraApilada(qint32 serie, const QString &Nombre, Color Color,
                                                         qint32 Metodo, qint16 Profundidad,
                                                         bool PositivoNegativo, const QString &formatoLabel,
                                                         charts::Color ColorPositivo,
                                                         charts::Color ColorNegativo)
{
    silently([&] {
        XYChart &c = chart();
        if (!CapaBarras)
            CapaBarras = &c.addBarLayer(Metodo, Profundidad);
        const QList<double> values = valuesOf(serie);
        // The series is split by sign into two data sets so that each has its own colour. Nombre
        // and Color are not used in this case, and the labels belong to the layer as a whole, not
        // to a data set.
        if (PositivoNegativo) {
            CapaBarras->addDataSet(APIgrafico.signFilter(values, true), ColorPositivo);
            CapaBarras->addDataSet(APIgrafico.signFilter(values, false), ColorNegativo);
            if (formatoLabel.isEmpty())
                return;
            const charts::Color threshold = CapaBarras->thresholdColor(0, 0xFF0000, 0x54FF00);
            CapaBarras->setAggregateLabelStyle({}, 8, threshold, 0);
            CapaBarras->setAggregateLabelFormat(formatoLabel);
            CapaBarras->setAggregateLabelStyle({}, 8, TextColor, 0)
                .setAlignment(BottomCenter)
                .setBackground(0xFFFCCC, 0x000000, APIgrafico.glassEffect(2, 5, 4))
                .setMargin(2);
            return;
        }
        DataSet &set = CapaBarras->addDataSet(values, Color, Nombre);
        if (formatoLabel.isEmpty())
            return;
        set.setDataLabelFormat(formatoLabel);
        set.setDataLabelStyle({}, 8, TextColor, 0)
            .setBackground(0xFFFCCC, 0x000000, APIgrafico.glassEffect(2, 5, 4))
            .setMargin(2);
    });
}

// Makes a layer of its own on each call and leaves CapaBarras alone. The values are read first, so
// an unknown series number adds no empty layer.
void XelGraficosChartDirector::DibujarSerieBarrasGlass(qint32 serie)
{
    silently([&] {
        XYChart &c = chart();
        const QList<double> values = valuesOf(serie);
        BarLayer &layer = c.addBarLayer(values, DataColor);
        layer.setBorderColor(Transparent,
                             APIgrafico.glassEffect(APIgrafico.glareSize(), APIgrafico.glareDirection(), 5));
    });
}

// Works on a series already drawn by DibujarSerie_Lineas and does nothing for another one. The
// position comes from m_lineasSerie because data sets follow the order of drawing, not the series
// numbers.
void XelGraficosChartDirector::RotularSerie(qint32 serie, const QString &nombre, const QStringList &formatos)
{
    const auto found = m_lineasSerie.constFind(serie);
    if (!CapaLineas || found == m_lineasSerie.constEnd())
        return;
    DataSet &set = CapaLineas->dataSet(int(*found));
    set.name = nombre;
    set.setDataLabelFormats(formatos);
}

void XelGraficosChartDirector::Leyenda(qint32 X, qint32 Y, const QString &font, qint32 FontSize,
                                       Color fontcolor)
{
    silently([&] {
        XYChart &c = chart();
        c.addLegend(X, Y, true, font, FontSize).style.color = fontcolor;
        c.setLegendBackground(Transparent, Transparent);
    });
}

// Finds the largest font size, from maximo down, at which every text fits in Ancho. If they fit
// first at 9 with a maximum of 12, sizes 12, 11, 10 and 9 are tried. It stops at 5 even if that is
// still too wide, and a maximo of 5 or less comes back unmeasured. Without a chart there is
// nothing to measure with, so maximo is returned.
qint32 XelGraficosChartDirector::TamanoComun(const QStringList &Textos, const QString &font, qint32 maximo,
                                             qint32 Ancho) const
{
    qint32 size = maximo;
    if (!Grafico)
        return size;
    for (; size > 5; --size) {
        bool fits = true;
        for (const QString &t : Textos)
            fits = fits && Grafico->drawArea().text(t, font, size).width() <= Ancho;
        if (fits)
            break;
    }
    return size;
}

// One bound of a zone, column by column.
QList<double> XelGraficosChartDirector::bound(const QVariant &value, bool upper) const
{
    // Starts from the end of the axis, which is what remains when the value is neither a number
    // nor a series reference.
    QList<double> out(NumeroColumnas, upper ? YMaxima : YMinima);
    const bool isText = value.metaType().id() == QMetaType::QString;
    // A number makes a level bound capped at YMaxima, for the lower bound as well: with a maximum
    // of 100, 120 becomes 100 and 30 stays. The empty text is kept out so that it means the axis
    // end.
    if (common::IsNumeric(value) && !(isText && value.toString().isEmpty())) {
        const double v = common::CDbl(value);
        out.fill(v < YMaxima ? v : YMaxima);
        return out;
    }
    const QString text = value.toString();
    // A text ending in "S" names a series by its leading digits: "12S" is series 12. Without
    // digits the number is 0, which valuesOf refuses with an error.
    if (text.endsWith(QLatin1Char('S'))) {
        qsizetype digits = 0;
        while (digits < text.size() && text.at(digits).isDigit())
            ++digits;
        const qint32 serie = digits == 0 ? 0 : text.left(digits).toInt();
        CopiarSerie(valuesOf(serie), out);
    }
    return out;
}

// Draws a zone as two lines with the area between them filled. Both bounds are worked out before
// the chart is touched, so a bad value throws without adding anything. Failures here reach the
// caller.
void XelGraficosChartDirector::Dibujar_ZonasResalte_Valores(const QVariant &inferior,
                                                            const QVariant &Superior, Color Color,
                                                            qint32 Transparencia,
                                                            std::optional<qint16> Ancholinea)
{
    const charts::Color colour = ColorConTransparencia(Color, Transparencia);
    const QList<double> lower = bound(inferior, false);
    const QList<double> upper = bound(Superior, true);
    const bool upperIsNumber = Superior.metaType().id() != QMetaType::QString || common::IsNumeric(Superior);
    // With a line width given, a zone whose upper bound is the bottom of the axis is left out. The
    // earlier conditions shield CDbl from texts such as "2S".
    if (Ancholinea && upperIsNumber && !Superior.toString().isEmpty() && common::CDbl(Superior) == YMinima)
        return;
    XYChart &c = chart();
    if (!CapaZonas) {
        CapaZonas = &c.addLineLayer();
        CapaZonas->setLegendShown(false);
    }
    // NumeroZonasResalte counts data sets, two to a zone, not zones. The first zone has k = 1 and
    // fills between sets 0 and 1; the counter then stands at 2, so the next has k = 3 and fills
    // between 2 and 3. A change that adds another data set to CapaZonas must count it too.
    const int k = ++NumeroZonasResalte;
    DataSet &top = CapaZonas->addDataSet(upper, Color, QStringLiteral("Target Zone"));
    if (Ancholinea)
        top.setLineWidth(*Ancholinea);
    DataSet &bottom = CapaZonas->addDataSet(lower, Color);
    if (Ancholinea)
        bottom.setLineWidth(*Ancholinea);
    CapaZonas->setLineWidth(Ancholinea ? *Ancholinea : 2);
    c.addInterLineLayer(*CapaZonas, k - 1, k, colour, colour);
    ++NumeroZonasResalte;
}

// Same pairing and same counter as Dibujar_ZonasResalte_Valores, so both kinds of zone can be
// mixed on one chart. The two series are read before the layer is made, so an unknown number
// changes nothing.
void XelGraficosChartDirector::Dibujar_ZonasResalte_Series(qint32 SerieDesde, qint32 SerieHasta, Color Color,
                                                           qint32 Transparencia)
{
    const charts::Color colour = ColorConTransparencia(Color, Transparencia);
    const QList<double> to = valuesOf(SerieHasta);
    const QList<double> from = valuesOf(SerieDesde);
    XYChart &c = chart();
    if (!CapaZonas) {
        CapaZonas = &c.addLineLayer();
        CapaZonas->setLegendShown(false);
    }
    const int k = NumeroZonasResalte + 1;
    CapaZonas->addDataSet(to, Color, QStringLiteral("Target Zone"));
    CapaZonas->addDataSet(from, Color);
    CapaZonas->setLineWidth(2);
    c.addInterLineLayer(*CapaZonas, k - 1, k, colour, colour);
    NumeroZonasResalte += 2;
}

// Writes a text in the box and returns the font size used, which lets a caller reuse a size found
// here. Without a chart nothing is drawn and the size comes back as given.
qint32 XelGraficosChartDirector::Texto(qint32 X1, qint32 Y1, qint32 Ancho, qint32 Alto, const QString &Texto,
                                       const QString &font, qint32 FontSize, Color fontcolor,
                                       std::optional<qint16> Alinecacion)
{
    silently([&] {
        DrawArea &area = chart().drawArea();
        if (FontSize == 0) {
            // Size 0 asks for the largest one that fits, from 20 down: first by height, then on
            // from there by width with 5 pixels to spare. If not even size 0 fits, 5 is used and
            // the text overflows the box.
            FontSize = 20;
            while (FontSize >= 0 && area.text(Texto, font, FontSize).height() > Alto)
                --FontSize;
            while (FontSize >= 0 && area.text(Texto, font, FontSize).width() + 5 > Ancho)
                --FontSize;
            if (FontSize < 0)
                FontSize = 5;
        }
        TextObject text = area.text(Texto, font, FontSize);
        // The anchor is the middle of the box whatever the alignment. For X1 = 10 and Ancho = 101
        // it is 60.5, which half-even rounding takes to 60.
        const int x = int(common::roundHalfEven((2.0 * X1 + Ancho) / 2));
        const int y = int(common::roundHalfEven((2.0 * Y1 + Alto) / 2));
        text.draw(x, y, fontcolor, Alinecacion.value_or(Center));
    });
    return FontSize;
}

// X2 and Y2 are a width and a height, not a corner. The sum is cut to whole pixels, not its terms:
// 10.6 and 20.6 give a box from 10 to 31. The fill colour is returned, or 0 if the step failed
// before it was obtained.
Color XelGraficosChartDirector::DibujarBox(double X1, double Y1, double X2, double Y2, Color edgeColor, bool)
{
    Color fill = 0;
    silently([&] {
        DrawArea &area = chart().drawArea();
        fill = area.patternColor(m_localPath + QStringLiteral("\\datoslocales\\mask\\cc\\new\\af.jpg"),
                                 int(X1), int(Y1));
        area.rect(int(X1), int(Y1), int(X1 + X2), int(Y1 + Y2), edgeColor, fill);
    });
    return fill;
}

void XelGraficosChartDirector::DibujarBox2(double X1, double Y1, double X2, double Y2, Color edgeColor,
                                           const QString &FicheroTile, bool)
{
    silently([&] {
        DrawArea &area = chart().drawArea();
        const Color fill = area.patternColor(FicheroTile, int(X1), int(Y1));
        area.rect(int(X1), int(Y1), int(X1 + X2), int(Y1 + Y2), edgeColor, fill);
    });
}

void XelGraficosChartDirector::DibujarBox3(qint32 X1, qint32 Y1, qint32 Ancho, qint32 Alto, Color edgeColor,
                                           const QString &FicheroTile, bool, const QString &Texto,
                                           const QString &font, Color fontcolor, qint32 FontSize,
                                           bool textoCentrado)
{
    // silently hides a failure, so this flag tells whether the box was drawn; without the box its
    // text is left out too.
    bool drawn = false;
    silently([&] {
        DrawArea &area = chart().drawArea();
        // A numeric text is a colour, so "255" fills with 0x0000FF; other texts are taken as the
        // file of a tile picture.
        const Color fill = common::IsNumeric(FicheroTile) ? Color(common::CLng(common::CDbl(FicheroTile)))
                                                          : area.patternColor(FicheroTile, X1, Y1);
        area.rect(X1, Y1, X1 + Ancho, Y1 + Alto, edgeColor, fill, APIgrafico.glassEffect(4, 6, 3));
        drawn = true;
    });
    if (drawn)
        this->Texto(X1, Y1, Ancho, Alto, Texto, font, FontSize, fontcolor, qint16(textoCentrado ? 5 : 4));
}

namespace {

// A list that is missing, because its text was empty or unreadable, becomes an empty one, so the
// ring gets no data instead of an error.
QList<double> doubles(const std::optional<QList<common::Currency>> &values)
{
    QList<double> out;
    if (values)
        for (const common::Currency &v : *values)
            out.append(v.toDouble());
    return out;
}

QList<Color> colours(const std::optional<QList<common::Currency>> &values)
{
    QList<Color> out;
    if (values)
        for (const common::Currency &v : *values)
            out.append(Color(common::CLng(v.toDouble())));
    return out;
}

} // namespace

void XelGraficosChartDirector::rings(const QString &SerieExterior, const QString &SerieInterior,
                                     const QString &SerieColoresExterior, const QString &SerieColoresInterior,
                                     const QString &LabelExterior, const QString &LabelInterior,
                                     qint32 offsetX, qint32 OffsetY, qint32 Radio, const QString &Fondo,
                                     bool old)
{
    auto outer = std::make_unique<PieChart>(700, 260, APIgrafico.palette(0), Transparent);
    outer->drawArea().load(Fondo);
    // The hole is a third of the radius, in whole numbers: a Radio of 90 leaves 30, and one of 100
    // leaves 33.
    outer->setDonutSize(offsetX + 128, OffsetY + 185, Radio, Radio / 3);
    outer->setData(doubles(DevolverDatosSerieString(SerieExterior)));
    outer->setColors(colours(DevolverDatosSerieString(SerieColoresExterior)));
    outer->setLineColor(0xFFFFFF);
    outer->setLabelFormat(QStringLiteral("{value} días"));
    outer->setLabelStyle(QStringLiteral("arialbd.ttf"), 10, TextColor);
    outer->setLabelStyle({}, 8, TextColor, 45);
    outer->setLabelPos(-5);
    const bool inner = !SerieInterior.isEmpty();
    outer
        ->addText(inner ? 260 : offsetX + 92, inner ? 300 : OffsetY + 160, LabelExterior,
                  QStringLiteral("arialbi.ttf"), 12, 0xFFFFFF, TopLeft)
        .setBackground(0xFFFF8800, Transparent, APIgrafico.softLighting(8, 4))
        .setRoundedCorners(5);
    outer->addLegend(320, 50, true, QStringLiteral("arialbi.ttf"), 13);
    outer->setLegendBackground(Transparent, Transparent);
    // The new pie takes its place once it is fully set up, so a failure above leaves the previous
    // one in use. That one is set aside like a chart in retireChart.
    if (GraficoPie)
        m_retired.push_back(std::move(GraficoPie));
    GraficoPie = std::move(outer);
    if (inner) {
        PieChart in(760, 440, Transparent, Transparent);
        // For a Radio of 90 the inner ring runs from 29 to 59 and so meets the outer ring's hole
        // of 30, partly covering that ring. The old variant keeps the default size of the pie.
        if (!old)
            in.setDonutSize(offsetX + 127, OffsetY + 184, int(Radio * 0.6666), int(Radio * 0.6666 / 2));
        in.addText(offsetX + 127, OffsetY + 184, LabelInterior, QStringLiteral("verdana.ttf"), 9, 0xFFFFFF,
                   APIgrafico.center())
            .setBackground(0x0000CC, Transparent, APIgrafico.softLighting(8, 4))
            .setRoundedCorners(5);
        in.setData(doubles(DevolverDatosSerieString(SerieInterior)));
        in.setColors(colours(DevolverDatosSerieString(SerieColoresInterior)));
        in.setLineColor(0xFFFFFF);
        in.setLabelFormat(old ? QStringLiteral("{value}") : QStringLiteral("{value} días"));
        in.setLabelStyle(QStringLiteral("arialbd.ttf"), 10, TextColor);
        in.setLabelLayout(1);
        in.setLabelStyle({}, 8, TextColor, 45);
        in.setLabelPos(-8);
        // Both pies are rendered before the merge, which puts the inner drawing onto the outer
        // one.
        in.render();
        GraficoPie->render();
        // The shift of (1, 1) makes the centres coincide: the inner one at offsetX + 127, OffsetY
        // + 184 lands on the outer one at offsetX + 128, OffsetY + 185.
        GraficoPie->drawArea().merge(in.drawArea(), 1, 1, TopLeft, 0);
    }
    const QImage picture = GraficoPie->makeImage();
    if (visor)
        visor->setPicture(picture, GraficoPie->imageMap());
}

void XelGraficosChartDirector::DibujarAnillos(const QString &SerieExterior, const QString &SerieInterior,
                                              const QString &SerieColoresExterior,
                                              const QString &SerieColoresInterior,
                                              const QString &LabelExterior, const QString &LabelInterior,
                                              qint32 offsetX, qint32 OffsetY, qint32 Radio,
                                              const QString &Fondo)
{
    rings(SerieExterior, SerieInterior, SerieColoresExterior, SerieColoresInterior, LabelExterior,
          LabelInterior, offsetX, OffsetY, Radio, Fondo, false);
}

void XelGraficosChartDirector::DibujarAnillosold(const QString &SerieExterior, const QString &SerieInterior,
                                                 const QString &SerieColoresExterior,
                                                 const QString &SerieColoresInterior,
                                                 const QString &LabelExterior, const QString &LabelInterior,
                                                 qint32 offsetX, qint32 OffsetY, qint32 Radio,
                                                 const QString &Fondo)
{
    rings(SerieExterior, SerieInterior, SerieColoresExterior, SerieColoresInterior, LabelExterior,
          LabelInterior, offsetX, OffsetY, Radio, Fondo, true);
}

// Adds to the ring chart already there, or makes one; Fondo is loaded in the second case alone.
// The result is not sent to the viewer, unlike with DibujarAnillos: call RefrescarPie for that.
void XelGraficosChartDirector::DibujarDobleAnillo(const QString &SerieExterior,
                                                  const QString &SerieColoresExterior,
                                                  const QString &SerieInterior, const QString &,
                                                  qint32 offsetX, qint32 OffsetY, qint32 Radio,
                                                  const QString &Fondo)
{
    DevolverDatosSerieString(SerieColoresExterior);
    if (!GraficoPie) {
        auto made = std::make_unique<PieChart>(700, 260, Transparent, Transparent);
        if (!Fondo.isEmpty())
            made->drawArea().load(Fondo);
        GraficoPie = std::move(made);
    }
    PieChart &outer = *GraficoPie;
    outer.setDonutSize(offsetX, OffsetY, Radio, int(Radio / 2.5));
    outer.setLabelPos(-1, NoColor);
    outer.setLabelLayout(0, -1, true);
    outer.setData(doubles(DevolverDatosSerieString(SerieExterior)));
    outer.setLineColor(0xFFFFFF);
    outer.setLabelStyle(QStringLiteral("arialbd.ttf"), 0, TextColor);

    PieChart in(offsetX + Radio, offsetX + Radio - 90, Transparent, Transparent);
    in.setPieSize(offsetX, OffsetY, Radio);
    in.setDonutSize(Radio + 5, Radio - 42, Radio, int(Radio / 2.5));
    in.setLabelPos(-1, NoColor);
    in.setLabelLayout(0, -1, true);
    in.addText(offsetX + 127, OffsetY + 184, QString(), QStringLiteral("verdana.ttf"), 9, 0xFFFFFF,
               APIgrafico.center())
        .setBackground(Transparent, Transparent)
        .setRoundedCorners(5);
    in.setData(doubles(DevolverDatosSerieString(SerieInterior)));
    in.setLineColor(0xFFFFFF);
    in.setLabelFormat(QStringLiteral("{value} %"));
    in.setLabelStyle(QStringLiteral("arial.ttf"), 0, TextColor);
    in.setLabelLayout(1);
    in.setLabelPos(-35);
    in.render();
    outer.render();
    // Puts the second ring beside the first with the centres level. For Radio 100 and OffsetY 130
    // its drawing goes in at y = 72, and its own centre at y = 58 lands on 130; across, 340 + 105
    // gives 445. The 42 here and the one in setDonutSize cancel out, so change them together.
    outer.drawArea().merge(in.drawArea(), 340, OffsetY - Radio + 42, TopLeft, 0);
}

} // namespace charts
