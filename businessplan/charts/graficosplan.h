#pragma once

#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/pasograficosplan.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace charts {
class AngularMeter;
class DrawArea;
class ForecastWindow;
class PictureSink;
class XelGraficosChartDirector;
} // namespace charts

namespace businessplan {

// The captions of a report run on the forecast window's status line, each
// followed by the pending events.
class ProgresoVentana final : public Progreso
{
public:
    explicit ProgresoVentana(charts::ForecastWindow &ventana)
        : m_ventana(ventana)
    { }
    void Informacion(const QString &texto) override;

private:
    charts::ForecastWindow &m_ventana;
};

// merovane's chart step: the four evolution charts of a loaded plan (sales,
// returns, expenses, solvency) through the chart object and the
// balanced-scorecard gauge through the chart component, each shown in a
// viewer and written to the user's preview folder over the backgrounds of
// the installation ("\datoslocales\mask\gra\..."). Draws on no widget.
class GraficosPlan final : public PasoGraficosPlan
{
public:
    // The window whose progress and viewer the step uses; it outlives this.
    explicit GraficosPlan(charts::ForecastWindow &ventana);
    ~GraficosPlan() override;
    GraficosPlan(const GraficosPlan &) = delete;
    GraficosPlan &operator=(const GraficosPlan &) = delete;

    // Drops the six preview pictures of an earlier run, then on the window
    // (progress up to 6, shown, pending events run) the scorecard into
    // `tabla` and the sales, returns, expenses and solvency charts. The
    // first chart that fails ends the step with "Error en
    // CalcularGraficos: " and its description (critical icon); the window
    // stays shown for the caller.
    void CalcularGraficos(CDatos &datos, common::ReportVariableTable &tabla) override;

    // The scorecard on the window's viewer.
    void Garfico_CMIValoracion(CDatos &datos, common::ReportVariableTable *tabla) override;
    // The scorecard on `visor`: its two preview pictures dropped, the gauge
    // at the plan's position over the dial, the five lights, the epigraph
    // and both verdicts; the picture shown and written as PNG and BMP; with
    // a table (and a store) "@epi_cmi@" and "@posicion@". Any error shows
    // "Error en Garfico_CMIValoracion: " and its description (no icon) and
    // ends it.
    void Garfico_CMIValoracion(CDatos &datos, charts::PictureSink &visor, common::ReportVariableTable *tabla);

    // A new chart object on `Viewer`: size Ancho × Alto, plot area at
    // (x1, y1), background picture `Fondo` (none when empty). Silent on errors.
    void InicializarGrafico(charts::PictureSink &Viewer, const QString &Fondo, qint32 Alto, qint32 Ancho,
                            qint32 x1, qint32 y1);

    // The four charts; LabelsX receives the x-label text. They trap
    // nothing: an error goes to the caller.
    void Grafico_Evolucion_gastos(CDatos &datos, charts::PictureSink &Viewer, QString &LabelsX);
    void Grafico_Evolucion_ventas(CDatos &datos, charts::PictureSink &Viewer, QString &LabelsX);
    void grafico_rentabilidades(CDatos &datos, charts::PictureSink &Viewer, QString &LabelsX);
    void grafico_solvencia(CDatos &datos, charts::PictureSink &Viewer, QString &LabelsX);

    // The labels of a "@" text (a trailing "@" adds none) on the x axis of
    // the current chart. Silent on errors.
    void RotulosX_Enumerados(const QString &Valores);

    // For callers and tests: the chart object of the last chart (null
    // before the first), the meter of the last scorecard (null before the
    // first, or when the last one failed before its meter), the labels.
    charts::XelGraficosChartDirector *grafico() const { return m_grafico.get(); }
    charts::AngularMeter *medidor() const { return m_medidor.get(); }
    const QStringList &rotulosX() const { return m_rotulos; }

private:
    // The frame the four charts share, around their data and series.
    void dibujar(CDatos &datos, charts::PictureSink &Viewer, QString &LabelsX, const QString &nombre,
                 const std::function<QString()> &valores,
                 const std::function<void(charts::XelGraficosChartDirector &)> &series);

    // The scorecard's pictures, loaded into `imagen` and merged onto
    // `destino` by their top left; silent on errors.
    void PonerSemaforo(int año, const QString &color, charts::DrawArea &destino, charts::DrawArea &imagen,
                       qint32 transparencia);
    void PonerEpigrafe(const QString &epigrafe, charts::DrawArea &destino, charts::DrawArea &imagen,
                       qint32 transparencia);
    void PonerDiagnostico(const QString &diagnostico, const QString &tipo, charts::DrawArea &destino,
                          charts::DrawArea &imagen, qint32 transparencia);

    charts::ForecastWindow &m_ventana;
    std::unique_ptr<charts::XelGraficosChartDirector> m_grafico;
    std::unique_ptr<charts::AngularMeter> m_medidor;
    QStringList m_rotulos;
    QString m_labelsX;
    // The installation folder of the plan being drawn.
    QString m_instalacion;
};

} // namespace businessplan
