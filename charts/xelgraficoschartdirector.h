#pragma once

#include "charts/chart.h"
#include "common/currency.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace charts {

class ImageWrites;

// The chart object the analysis programs draw through: one XY chart (and a
// pie chart for the rings), the viewer that shows it, the data as series by
// columns read from a text ("120@80@95@#60@75@70@") and the current ends of
// the y axis. A caller takes a new object for every chart.
//
// Series and columns are numbered from 1 in the operations and from 0 in
// Datos, Rotulos and the lists returned. An empty cell counts as 0 in
// comparisons and is a missing value (NoValue) for the component.
//
// Failures: set-up, data loading, scales, labels of the x axis, background,
// output, lines, bars, texts and boxes end silently at the failing step and
// keep what was done; DevolverDatosY, MaximoSerie, MinimoSerie,
// RotulosY_formato, Refrescar, RefrescarPie, DimensionarDatos, the two zone
// operations and the rings raise the common::VbError to the caller (a series
// or column out of range is error 9). The object shows no message.
//
// Our meaning of the settings the programs pass without one:
// - both axes' setting "1" at set-up: the width of the axis line, 1 pixel;
// - the x axis's (1, 2, 0, 0x80000001) after its labels: axis line width 1
//   in the half-transparent near-black 0x80000001; 2 and 0 change nothing;
// - the two box settings of the bar labels: the box sits with its bottom
//   centre on the bar's top (alignment 2) with a margin of 2 pixels;
// - the ring settings (-1, none, false): labels drawn without join lines
//   at their position; (0, true): label layout 0 with fixed positions.
// Grid colours arriving as single-precision floats are rounded to a 32-bit
// colour (-16777216 is 0xFF000000). The point symbol is ChartApi's fixed
// shape for every series.
class XelGraficosChartDirector
{
public:
    // localPath: the installation folder (OMiPrograma.LocalPath) under which
    // DibujarBox finds its pattern "\datoslocales\mask\cc\new\af.jpg".
    explicit XelGraficosChartDirector(QString localPath = {});
    ~XelGraficosChartDirector();
    XelGraficosChartDirector(const XelGraficosChartDirector &) = delete;
    XelGraficosChartDirector &operator=(const XelGraficosChartDirector &) = delete;

    using Cell = std::optional<common::Currency>;

    std::unique_ptr<XYChart> Grafico;
    ChartApi APIgrafico;
    PictureSink *visor = nullptr;
    qint32 NumeroSeries = 0;
    qint32 NumeroColumnas = 0;
    qint32 NumeroZonasResalte = 0;
    double YMaxima = -1e12;
    double YMinima = 0;

    // Set-up, data and scales.
    void InicializarGrafico(PictureSink *visor, qint32 Alto, qint32 Ancho, qint32 X1, qint32 Y1, qint32 X2,
                            qint32 Y2, const QString &Fondo,
                            std::optional<float> ColorLineasVerticales = std::nullopt,
                            std::optional<float> ColorLineasHorizontales = std::nullopt);
    void AñadirDatos(const QString &Valores, qint32 ValorMáximoY, qint32 ValorMinimoY);
    std::vector<Cell> DevolverDatosY(qint32 serie) const;
    std::optional<QList<common::Currency>> DevolverDatosSerieString(const QString &SerieString) const;
    void MaximoSerie(qint32 serie, double &ValorMaximo, QString &ValorLabel, qint16 Inicio) const;
    void MinimoSerie(qint32 serie, double &ValorMinimo, QString &ValorLabel, qint16 Inicio) const;
    void Escala(qint32 serie, bool PonerACeroSiPositivo);
    void ObtenerEscalas_EjeY();
    void RotulosY_formato(const QString &formatoRotulosY);
    // The y labels as amounts in `unidad` ("€", "%"): charts::formatAmount
    // with the decimals the step needs; the plot leaves them room.
    void RotulosY_Importe(const QString &unidad);
    void RotulosX_Enumerados(const QString &Valores);
    void CargarFondo(const QVariant &Fondo);

    // Output.
    void Refrescar();
    // The same with the picture painted on a worker thread of `escrituras`:
    // the viewer is not cleared first and gets the picture once painted
    // (ImageWrites::show).
    void Refrescar(ImageWrites &escrituras);
    void RefrescarPie();
    void GuardarGrafico(const QString &fichero);
    // The same on a worker thread of `escrituras`: the file is there once
    // its wait returns; a failure is as silent as GuardarGrafico's.
    void GuardarGrafico(const QString &fichero, ImageWrites &escrituras);
    void GuardarGraficoPNG(const QString &fichero);
    void GuardarGraficoPie(const QString &fichero);

    // Layers and decorations.
    void DibujarSerie_Lineas(qint32 serie, Color ColorPunto, Color ColorLinea, bool DibujarPunto,
                             const QString &formatoLabel, std::optional<qint16> TamañoLabel = std::nullopt);
    void DibujarSerie_BarraApilada(qint32 serie, const QString &Nombre, Color Color, qint32 Metodo,
                                   qint16 Profundidad, bool PositivoNegativo, const QString &formatoLabel,
                                   charts::Color ColorPositivo, charts::Color ColorNegativo);
    void DibujarSerieBarrasGlass(qint32 serie);
    // Names line series `serie` (drawn by DibujarSerie_Lineas) for the
    // legend and gives its value labels a template per column, from column
    // 1 ("Más probable: " and charts::amountTemplate); an empty template
    // draws no label in its column. A series not drawn as a line is left
    // alone.
    void RotularSerie(qint32 serie, const QString &nombre, const QStringList &formatos);
    // The legend of the named line series at (X, Y), one a row, on no
    // background; the zones stay out of it.
    void Leyenda(qint32 X, qint32 Y, const QString &font, qint32 FontSize, Color fontcolor);
    // Bounds: a number (or a text that reads as one), "nS" for series n, or
    // any other text for the bottom (lower) or top (upper) of the axis.
    void Dibujar_ZonasResalte_Valores(const QVariant &inferior, const QVariant &Superior, Color Color,
                                      qint32 Transparencia, std::optional<qint16> Ancholinea = std::nullopt);
    void Dibujar_ZonasResalte_Series(qint32 SerieDesde, qint32 SerieHasta, Color Color, qint32 Transparencia);
    // FontSize 0 fits the text into Ancho × Alto; the size used is returned.
    qint32 Texto(qint32 X1, qint32 Y1, qint32 Ancho, qint32 Alto, const QString &Texto, const QString &font,
                 qint32 FontSize, Color fontcolor, std::optional<qint16> Alinecacion = std::nullopt);
    // The largest size up to `maximo` (at least 5) at which every text fits
    // within Ancho pixels, so that a row of texts shares one size.
    qint32 TamanoComun(const QStringList &Textos, const QString &font, qint32 maximo, qint32 Ancho) const;
    // The fill used is returned (a pattern colour of the surface).
    Color DibujarBox(double X1, double Y1, double X2, double Y2, Color edgeColor, bool raisedEffect = false);
    void DibujarBox2(double X1, double Y1, double X2, double Y2, Color edgeColor, const QString &FicheroTile,
                     bool raisedEffect = false);
    // textoCentrado: the other programs' form, the text centred (5) rather
    // than left-aligned (4).
    void DibujarBox3(qint32 X1, qint32 Y1, qint32 Ancho, qint32 Alto, Color edgeColor,
                     const QString &FicheroTile, bool raisedEffect, const QString &Texto, const QString &font,
                     Color fontcolor, qint32 FontSize, bool textoCentrado = false);

    // Rings on the pie chart.
    void DibujarAnillos(const QString &SerieExterior, const QString &SerieInterior,
                        const QString &SerieColoresExterior, const QString &SerieColoresInterior,
                        const QString &LabelExterior, const QString &LabelInterior, qint32 offsetX,
                        qint32 OffsetY, qint32 Radio, const QString &Fondo);
    void DibujarAnillosold(const QString &SerieExterior, const QString &SerieInterior,
                           const QString &SerieColoresExterior, const QString &SerieColoresInterior,
                           const QString &LabelExterior, const QString &LabelInterior, qint32 offsetX,
                           qint32 OffsetY, qint32 Radio, const QString &Fondo);
    void DibujarDobleAnillo(const QString &SerieExterior, const QString &SerieColoresExterior,
                            const QString &SerieInterior, const QString &LabelExterior, qint32 offsetX,
                            qint32 OffsetY, qint32 Radio, const QString &Fondo);

    // Transparencia (0 opaque to 255 invisible) in the top byte over Color's
    // low 24 bits; 0 when Transparencia is outside 0..255.
    static Color ColorConTransparencia(Color Color, qint32 Transparencia);
    // target(i) := source(i) for every i of source; stops silently at an
    // index the target lacks.
    static void CopiarSerie(const QList<double> &source, QList<double> &target);

    // Read-only views for callers and tests.
    const std::vector<std::vector<Cell>> &datos() const { return Datos; }
    const QStringList &rotulos() const { return Rotulos; }
    PieChart *graficoPie() const { return GraficoPie.get(); }

private:
    void DimensionarDatos(qint32 series, qint32 columnas);
    XYChart &chart() const;
    QList<double> valuesOf(qint32 serie) const;
    void extreme(qint32 serie, double &value, QString &label, qint16 Inicio, bool highest) const;
    QList<double> bound(const QVariant &value, bool upper) const;
    void rings(const QString &SerieExterior, const QString &SerieInterior,
               const QString &SerieColoresExterior, const QString &SerieColoresInterior,
               const QString &LabelExterior, const QString &LabelInterior, qint32 offsetX, qint32 OffsetY,
               qint32 Radio, const QString &Fondo, bool old);
    void retireChart();

    QString m_localPath;
    std::vector<std::vector<Cell>> Datos;
    QStringList Rotulos;
    LineLayer *CapaLineas = nullptr;
    // The data set of CapaLineas of each series drawn as a line.
    QHash<qint32, qsizetype> m_lineasSerie;
    BarLayer *CapaBarras = nullptr;
    LineLayer *CapaZonas = nullptr;
    std::unique_ptr<PieChart> GraficoPie;
    // Charts replaced by a second set-up or a new ring chart: the layers
    // held above may still belong to them.
    std::vector<std::unique_ptr<BaseChart>> m_retired;
};

} // namespace charts
