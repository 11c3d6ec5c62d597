#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace charts {
class ForecastWindow;
class ImageWrites;
class PictureSink;
class XelGraficosChartDirector;
} // namespace charts

namespace common {
class ReportVariableStore;
class ReportVariableTable;
} // namespace common

namespace strategic {

class CDatos;
class C_Analisis_por_Experimento;

// The eight scenario charts of a stress-test run of one calculation object:
// six outcome charts (net profit, net turnover, operating result, return on
// equity, operating expenses, financial result) and two threshold charts
// (solvency, bankruptcy), each shown on the forecast window's viewer, saved
// as a PNG and a BMP picture into the preview folder and described by its
// report variables.
//
// The chart methods trap nothing: a failure (a statistic or statement that
// does not exist, an overflow) throws to the caller, and CalcularGraficos
// reports it.
class GraficosEscenarios
{
public:
    struct Entradas
    {
        CDatos &datos;
        // The forecast window (its viewer is the charts' Viewer).
        charts::ForecastWindow &ventana;
        // The store the variable tables belong to (its program-wide flags).
        common::ReportVariableStore &variables;
        // The installation folder (masks below datoslocales/mask/gra).
        QString LocalPath;
        // The application's writable folder (pictures into preview/).
        QString LocalPath_UAC;
    };

    explicit GraficosEscenarios(Entradas entradas);
    ~GraficosEscenarios();
    GraficosEscenarios(const GraficosEscenarios &) = delete;
    GraficosEscenarios &operator=(const GraficosEscenarios &) = delete;

    // A new chart object on Viewer over the background picture Fondo.
    void InicializarGrafico(charts::PictureSink *Viewer, const QString &Fondo, qint32 Alto, qint32 Ancho,
                            qint32 X1, qint32 Y1, float ColorLineasVerticales, float ColorLineasHorizontales);
    // The x labels of the current chart from an "@"-separated text (a final
    // "@" adds no label).
    void RotulosX_Enumerados(const QString &Valores);

    // The charts, columns ano1 to ano2 (the run passes 1 and 5).
    void Grafico_Solvencia(qint32 ano1, qint32 ano2, charts::PictureSink *Viewer, QString &LabelsX,
                           common::ReportVariableTable &rstvariable);
    void Grafico_Beneficio_Neto(qint32 ano1, qint32 ano2, charts::PictureSink *Viewer, QString &LabelsX,
                                common::ReportVariableTable &rstvariable);
    void Grafico_Importe_Neto(qint32 ano1, qint32 ano2, charts::PictureSink *Viewer, QString &LabelsX,
                              common::ReportVariableTable &rstvariable);
    void Grafico_Resultado_Explotacion(qint32 ano1, qint32 ano2, charts::PictureSink *Viewer,
                                       QString &LabelsX, common::ReportVariableTable &rstvariable);
    void Grafico_Rentabilidad_financiera(qint32 ano1, qint32 ano2, charts::PictureSink *Viewer,
                                         QString &LabelsX, common::ReportVariableTable &rstvariable);
    void Grafico_Posibilidad_Quiebra(qint32 ano1, qint32 ano2, charts::PictureSink *Viewer, QString &LabelsX,
                                     common::ReportVariableTable &rstvariable);
    void Grafico_Gastos_Explotacion(qint32 ano1, qint32 ano2, charts::PictureSink *Viewer, QString &LabelsX,
                                    common::ReportVariableTable &rstvariable);
    void Grafico_Resultado_financiero(qint32 ano1, qint32 ano2, charts::PictureSink *Viewer, QString &LabelsX,
                                      common::ReportVariableTable &rstvariable);

    // The end of a run (requires a RunGuard held): the forecast window shown,
    // the preview pictures of an earlier run deleted, the eight charts in
    // their order with the progress, the chart settings' variables, the
    // window hidden. Any failure shows "Error en CalcularGraficos: " and its
    // description and ends the run there (the window stays shown). True
    // when it went through.
    bool CalcularGraficos(common::ReportVariableTable &rstvariables);

    // The chart object of the last chart (null before the first).
    charts::XelGraficosChartDirector *grafico() const;
    // The x-label list of the current chart.
    const QVariantList &rotulosX() const { return m_rotulosX; }
    // The label text the last chart set.
    const QString &labelsX() const { return m_labelsX; }
    // The data text the last chart handed to its chart object.
    const QString &datosUltimoGrafico() const { return m_datos; }

    // The preview folder and the sixteen picture names of a run.
    QString carpetaPreview() const;
    static const QStringList &nombresPreview();
    // Starts decoding the masks in the installation folder LocalPath, so
    // that the charts after a run find them read.
    static void leerMascarasAntes(const QString &LocalPath);
    // The mask folder below the installation folder.
    QString carpetaMascaras() const;

    struct Definicion;

private:
    void dibujar(const Definicion &d, qint32 ano1, qint32 ano2, charts::PictureSink *Viewer, QString &LabelsX,
                 common::ReportVariableTable &rst);
    void umbralSolvencia(const Definicion &d, qint32 ano1, qint32 ano2, common::ReportVariableTable &rst);
    void umbralQuiebra(common::ReportVariableTable &rst);
    void probabilidadDefault(const C_Analisis_por_Experimento &e, const QString &sufijo,
                             bool blancoEnSuperior, common::ReportVariableTable &rst);
    void textoEscenarios();
    void rotularLineas(const QString &unidad, qint32 ano1, qint32 ano2);
    void claveBandas();
    void mostrarYGuardar(const Definicion &d, qint32 ano1, charts::PictureSink *Viewer);
    void guardar(common::ReportVariableTable &rst, const QString &nombre, const QVariant &valor);
    void borrarPreviews();
    charts::XelGraficosChartDirector &chart() const;

    Entradas m_entradas;
    // What the calculation object owns for its charts.
    std::unique_ptr<charts::XelGraficosChartDirector> m_grafico;
    QVariantList m_rotulosX;
    QString m_labelsX;
    QVariant m_dataX;
    QVariant m_dataY;
    QString m_datos;
    // While CalcularGraficos runs: the pictures' paintings and writes, on
    // worker threads.
    charts::ImageWrites *m_escrituras = nullptr;
};

} // namespace strategic
