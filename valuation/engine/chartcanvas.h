#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace valuation {

// What the valuation's result charts draw on: the calls they make of the
// chart object (one chart object per chart, made anew by InicializarGrafico)
// and of the chart component beneath it, in Core types. The forecast window
// implements it over the real chart object; tests record the calls.
//
// Colours are 0xTTRRGGBB as the component reads them (0xFF000000 the
// transparent colour, 0xFFFFFFFF none). The chart object's own calls end
// silently on a failure, as the chart object does; RotulosY_formato, the
// highlight zones and the component's calls raise the component's
// common::VbError.
class ChartCanvas
{
public:
    using Color = quint32;

    virtual ~ChartCanvas() = default;

    // --- The chart object ---------------------------------------------
    // A new XY chart Ancho × Alto with its plot area at (X1, Y1) of the same
    // size, on the picture Fondo (none when empty); X2 and Y2 are ignored.
    // YMaxima and YMinima start at -1e12 and 0.
    virtual void InicializarGrafico(qint32 Alto, qint32 Ancho, qint32 X1, qint32 Y1, qint32 X2, qint32 Y2,
                                    const QString &Fondo)
        = 0;
    // The series of the data text ("#" between series, "@" after each value)
    // and the y bounds (0 and 0: the scale from the data's extremes).
    virtual void AñadirDatos(const QString &Valores, qint32 ValorMáximoY, qint32 ValorMinimoY) = 0;
    virtual void Escala(qint32 serie, bool PonerACeroSiPositivo) = 0;
    virtual void RotulosY_formato(const QString &formatoRotulosY) = 0;
    // The x axis's labels, from the first column.
    virtual void RotulosX_Enumerados(const QStringList &Rotulos) = 0;
    virtual void DibujarSerie_Lineas(qint32 serie, Color ColorPunto, Color ColorLinea, bool DibujarPunto,
                                     const QString &formatoLabel)
        = 0;
    virtual void DibujarSerie_BarraApilada(qint32 serie, const QString &Nombre, Color ColorSerie,
                                           qint32 Metodo, qint16 Profundidad, bool PositivoNegativo,
                                           const QString &formatoLabel, Color ColorPositivo,
                                           Color ColorNegativo)
        = 0;
    // The value labels of line series `serie`, one template a column (empty:
    // no label there); a canvas that draws nothing ignores them.
    virtual void RotularSerie(qint32 serie, const QString &nombre, const QStringList &formatos)
    {
        Q_UNUSED(serie);
        Q_UNUSED(nombre);
        Q_UNUSED(formatos);
    }
    // Bounds as the chart object reads them: a number, or any other value
    // (an empty text) for the axis's end.
    virtual void Dibujar_ZonasResalte_Valores(const QVariant &inferior, const QVariant &Superior,
                                              Color ColorZona, qint32 Transparencia)
        = 0;
    virtual double YMaxima() const = 0;
    virtual void setYMaxima(double valor) = 0;
    virtual double YMinima() const = 0;
    virtual void setYMinima(double valor) = 0;

    // --- The component, on the chart object's chart ----------------------
    // A least-squares line through (x, y), an empty x meaning 0 .. n - 1.
    // The engine computes the line's statistics itself, over the same points.
    virtual void addTrendLayer(const QList<double> &x, const QList<double> &y, Color color,
                               const QString &name, qint32 depth, qint32 lineWidth)
        = 0;
    // Point symbols (the component's filled circle) at (x, y), an empty x
    // meaning 0 .. n - 1.
    virtual void addScatterLayer(const QList<double> &x, const QList<double> &y, qint32 size, Color fill,
                                 Color edge)
        = 0;
    // The y axis fixed from lower to upper, the steps left to the component.
    virtual void setYAxisLinearScale(double lower, double upper) = 0;
    // A free drawing surface holding the picture (raises when it is missing).
    virtual void loadFreeSurface(const QString &picture) = 0;
    // That surface merged into the chart's drawing surface, its top left at
    // (x, y), with transparency 0 (opaque) to 255.
    virtual void mergeFreeSurface(qint32 x, qint32 y, qint32 transparency) = 0;

    // --- The meter ---------------------------------------------------------
    // A new angular meter width × height, which the calls below and the
    // output then apply to.
    virtual void newAngularMeter(qint32 width, qint32 height, Color background, Color border,
                                 qint32 raisedEffect)
        = 0;
    // The picture loaded into the meter's drawing surface (raises when it is
    // missing).
    virtual void loadMeterPicture(const QString &picture) = 0;
    virtual void setDefaultFonts(const QString &font, const QString &font1) = 0;
    virtual void setMeter(qint32 x, qint32 y, qint32 radius, double startAngle, double endAngle) = 0;
    // One of the dial's two settings, passed as the program gives them.
    virtual void dialSetting(qint32 first, qint32 second, Color color, qint32 fourth) = 0;
    // A text at (x, y): the value through the component's label formatter
    // with `format`, followed by `suffix`.
    virtual void addValueText(qint32 x, qint32 y, double value, const QString &format, const QString &suffix,
                              const QString &font, double size, Color color, double angle)
        = 0;
    // A pointer at a rank of 0 to 100 (drawn beyond the ends for -5 and 105).
    virtual void addPointer(double value, Color fill, Color edge) = 0;

    // --- Output, of the chart begun last -----------------------------------
    // The finished picture to the viewer.
    virtual void mostrar() = 0;
    // The chart's drawing surface as a PNG file; the canvas makes the folder
    // when missing.
    virtual void GuardarGraficoPNG(const QString &fichero) = 0;
};

// A canvas that draws nothing: the charts still compute and write their
// variables and findings. The y bounds are kept as the chart object keeps them.
class NoChartCanvas final : public ChartCanvas
{
public:
    void InicializarGrafico(qint32, qint32, qint32, qint32, qint32, qint32, const QString &) override
    {
        m_yMaxima = -1e12;
        m_yMinima = 0;
    }
    void AñadirDatos(const QString &, qint32, qint32) override { }
    void Escala(qint32, bool) override { }
    void RotulosY_formato(const QString &) override { }
    void RotulosX_Enumerados(const QStringList &) override { }
    void DibujarSerie_Lineas(qint32, Color, Color, bool, const QString &) override { }
    void DibujarSerie_BarraApilada(qint32, const QString &, Color, qint32, qint16, bool, const QString &,
                                   Color, Color) override
    { }
    void Dibujar_ZonasResalte_Valores(const QVariant &, const QVariant &, Color, qint32) override { }
    double YMaxima() const override { return m_yMaxima; }
    void setYMaxima(double valor) override { m_yMaxima = valor; }
    double YMinima() const override { return m_yMinima; }
    void setYMinima(double valor) override { m_yMinima = valor; }
    void addTrendLayer(const QList<double> &, const QList<double> &, Color, const QString &, qint32,
                       qint32) override
    { }
    void addScatterLayer(const QList<double> &, const QList<double> &, qint32, Color, Color) override { }
    void setYAxisLinearScale(double, double) override { }
    void loadFreeSurface(const QString &) override { }
    void mergeFreeSurface(qint32, qint32, qint32) override { }
    void newAngularMeter(qint32, qint32, Color, Color, qint32) override { }
    void loadMeterPicture(const QString &) override { }
    void setDefaultFonts(const QString &, const QString &) override { }
    void setMeter(qint32, qint32, qint32, double, double) override { }
    void dialSetting(qint32, qint32, Color, qint32) override { }
    void addValueText(qint32, qint32, double, const QString &, const QString &, const QString &, double,
                      Color, double) override
    { }
    void addPointer(double, Color, Color) override { }
    void mostrar() override { }
    void GuardarGraficoPNG(const QString &) override { }

private:
    double m_yMaxima = -1e12;
    double m_yMinima = 0;
};

} // namespace valuation
