#pragma once

#include "valuation/engine/chartcanvas.h"

#include <QStringList>

#include <memory>

namespace charts {
class AngularMeter;
class BaseChart;
class DrawArea;
class PictureSink;
class XelGraficosChartDirector;
} // namespace charts

namespace valuation {

// The result charts' canvas over the real chart object and the chart
// component: every InicializarGrafico makes a new chart object on the
// viewer, newAngularMeter a new meter; the output calls apply to the one
// begun last. The free surface stays until the next is loaded, so that a
// title loaded with the first chart object merges into the second.
//
// Our meaning of what the charts pass without one: the point symbol is the
// component's filled circle; the dial settings are rings of the meter
// (AngularMeter::addRing); the value texts are centred on their point.
class LienzoValoracion : public ChartCanvas
{
public:
    // `visor` shows each finished picture; none: pictures are only saved.
    explicit LienzoValoracion(charts::PictureSink *visor = nullptr);
    ~LienzoValoracion() override;

    void InicializarGrafico(qint32 Alto, qint32 Ancho, qint32 X1, qint32 Y1, qint32 X2, qint32 Y2,
                            const QString &Fondo) override;
    void AñadirDatos(const QString &Valores, qint32 ValorMáximoY, qint32 ValorMinimoY) override;
    void Escala(qint32 serie, bool PonerACeroSiPositivo) override;
    void RotulosY_formato(const QString &formatoRotulosY) override;
    void RotulosX_Enumerados(const QStringList &Rotulos) override;
    void DibujarSerie_Lineas(qint32 serie, Color ColorPunto, Color ColorLinea, bool DibujarPunto,
                             const QString &formatoLabel) override;
    void DibujarSerie_BarraApilada(qint32 serie, const QString &Nombre, Color ColorSerie, qint32 Metodo,
                                   qint16 Profundidad, bool PositivoNegativo, const QString &formatoLabel,
                                   Color ColorPositivo, Color ColorNegativo) override;
    void RotularSerie(qint32 serie, const QString &nombre, const QStringList &formatos) override;
    void Dibujar_ZonasResalte_Valores(const QVariant &inferior, const QVariant &Superior, Color ColorZona,
                                      qint32 Transparencia) override;
    double YMaxima() const override;
    void setYMaxima(double valor) override;
    double YMinima() const override;
    void setYMinima(double valor) override;

    void addTrendLayer(const QList<double> &x, const QList<double> &y, Color color, const QString &name,
                       qint32 depth, qint32 lineWidth) override;
    void addScatterLayer(const QList<double> &x, const QList<double> &y, qint32 size, Color fill,
                         Color edge) override;
    void setYAxisLinearScale(double lower, double upper) override;
    void loadFreeSurface(const QString &picture) override;
    void mergeFreeSurface(qint32 x, qint32 y, qint32 transparency) override;

    void newAngularMeter(qint32 width, qint32 height, Color background, Color border,
                         qint32 raisedEffect) override;
    void loadMeterPicture(const QString &picture) override;
    void setDefaultFonts(const QString &font, const QString &font1) override;
    void setMeter(qint32 x, qint32 y, qint32 radius, double startAngle, double endAngle) override;
    void dialSetting(qint32 first, qint32 second, Color color, qint32 fourth) override;
    void addValueText(qint32 x, qint32 y, double value, const QString &format, const QString &suffix,
                      const QString &font, double size, Color color, double angle) override;
    void addPointer(double value, Color fill, Color edge) override;

    void mostrar() override;
    void GuardarGraficoPNG(const QString &fichero) override;

    // The structural record of the chart begun last as it was last drawn
    // (empty before any), for golden files.
    QStringList registro() const;

private:
    charts::BaseChart *actual() const;
    charts::AngularMeter &medidor() const;

    charts::PictureSink *m_visor;
    std::unique_ptr<charts::XelGraficosChartDirector> m_objeto;
    std::unique_ptr<charts::AngularMeter> m_medidor;
    std::unique_ptr<charts::DrawArea> m_libre;
    bool m_esMedidor = false;
    // The y bounds before any chart object, as a new one holds them.
    double m_yMaxima = -1e12;
    double m_yMinima = 0;
};

} // namespace valuation
