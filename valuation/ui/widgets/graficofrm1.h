#pragma once

#include "valuation/engine/forecasthost.h"
#include "valuation/engine/limites.h"
#include "valuation/engine/oprediccion.h"
#include "workspace/textoinforme.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;

namespace charts {
class ChartViewer;
class XYChart;
} // namespace charts

namespace data {
class Recordset;
class RecordsetModel;
} // namespace data

namespace valuation {

class LienzoValoracion;

// quintara's forecast window "Generando Gráficos": a small tool window whose
// only visible control is the progress bar `Progreso2`, without a close
// button (a notice of a run that cannot be cancelled). It values the model
// that CargarModelo hands it when Calcular runs, unattended: step 1 loads the
// model into its valuation object `Prediccion` and refills `tendencia`, step
// 2 fits the trend and its prediction limits, runs the Monte Carlo and draws
// the forecast charts, and the results step writes the report variables.
// The window loads on first use (centred, progress 13 / 0, its background)
// and unloads at the end of every run; its properties, `Prediccion`, the
// labels and the trend values stay with the window object.
//
// It is the run's ForecastHost and the program's valuation executor. The
// controls the steps bind (the grids on `modelo` and `tendencia`, the number
// of scenarios, the step buttons, the chart viewer) lie hidden in the window.
class GraficoFRM1 : public QWidget, public ForecastHost, public workspace::EjecutorValoracion
{
    Q_OBJECT

public:
    // `entradas` gives what the valuation object works with; asked once, when
    // `Prediccion` is made. A failure in it reaches the caller of Calcular.
    explicit GraficoFRM1(std::function<OPrediccion::Entradas()> entradas, QWidget *parent = nullptr);
    ~GraficoFRM1() override;

    // What the running program's context gives (its database objects,
    // message service, findings sink and report variables); each run draws
    // from a fresh fixed-seed source, so a model valued twice gives the same
    // values. No program or report database: an error.
    static OPrediccion::Entradas entradasDelPrograma();

    // --- Public properties, in declaration order (set by CargarModelo) ----
    qint64 IdanoModelo = 0;
    qint16 MetodoPonderacion = 0;
    float Porcentajeponderacion = 0; // kept, never read
    float G = 0;
    QString EmpresaValorada;
    QString EmpresaValoradora;
    QString EmpresaSolicitante;
    qint32 desde = 0; // the model's first year plus one
    qint32 hasta = 0; // the model's last year

    // The valuation object, made by the first step that needs it; null
    // before.
    OPrediccion *Prediccion() const { return m_prediccion.get(); }

    // The trend of the projected flows and the scale its limits give, kept
    // between runs.
    TendenciaValoracion Tendencia;
    // The x-axis labels of the forecast charts: one entry more than rows.
    QList<QVariant> RotulosEjeX;
    // The x-axis label text of the last step 2 ("A2023@A2024@...").
    QString RotulosTexto;

    // workspace::EjecutorValoracion
    // Keeps the model for the next Calcular; `desde` becomes the nearest
    // whole number to its leading number plus one, `hasta` its leading
    // number. An error leaves the properties set so far, silently.
    void CargarModelo(const workspace::ModeloValoracion &modelo) override;
    // Values the model of the last CargarModelo: step 1, the `modelo` grid
    // bound to the model's years from desde + 1 to hasta, step 2, the
    // results step; then unloads the window, on every way out. True only when
    // every step completed: a load that did not load, a failure of step 2
    // (its message shown) or a results step that did not complete answer
    // false and run no later step. While another valuation runs it refuses
    // with its message and answers false. Errors no step traps reach the
    // caller.
    bool Calcular() override;
    // The refusals of the load, found without running (nothing shown).
    QString motivoSinValoracion(const workspace::ModeloValoracion &modelo) override;

    // ForecastHost: the window loads on first use.
    void show() override;
    void hide() override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void processEvents() override;
    // The result charts draw on the real chart object and show in Viewer.
    ChartCanvas *canvas() override;

    // The steps behind the hidden buttons.
    // "Paso 1": makes Prediccion if missing, loads the model and binds
    // `datos` to `tendencia`; true when the model loaded.
    bool Command2_Click();
    // "Paso 2": reads `tendencia` in x order, fits the trend, draws the
    // projected-flow chart, computes the prediction limits, runs the Monte
    // Carlo and draws both charts again. An error shows "Error en Paso 3: "
    // and its description; true when every part completed.
    bool Command3_Click();
    // "Gráfico Resultado Neto": the results step, its charts on the running
    // program's masks, pictures and currency symbol.
    bool Command5_Click();
    // "Añadir Año": a row of the model with a new key and no other value.
    void Command1_Click();

    // The trend's prediction limits over `tendencia` (see limites.h).
    bool LimitedePrediccion();
    double TStudent(int NumeroObservaciones);

    // The forecast charts, 1125 × 630 on their masks: the projected flows
    // (dataX, dataY) as points with their least-squares line and its 95 %
    // confidence and prediction bands, the y scale from LimiteMinimo to
    // LimiteMaximo; the Monte-Carlo chart adds under the line one thin line
    // per experiment of `montecarlo` (a full group of `anos` flows). Each
    // reads the line's statistics back into Tendencia, shows the picture with
    // its image map in Viewer and writes it to the preview folder, removed
    // first so that a chart that fails leaves none. The projected-flow chart
    // starts once more on a failure after the chart was made; what fails
    // then, and any failure of the Monte-Carlo chart, throws to step 2.
    // `img` and `experimentos` are not used. True when drawn.
    virtual bool createChart1_Proyectados(charts::ChartViewer &Viewer, const QString &img,
                                          const QList<double> &dataX, const QList<double> &dataY,
                                          const QString &LabelsX, int experimentos, int anos);
    virtual bool createChart_Montecarlo(charts::ChartViewer &Viewer, const QString &img,
                                        const QList<double> &dataX, const QList<double> &dataY,
                                        const QString &LabelsX, int experimentos, int anos);
    // The label text ("@" between labels; a final "@" adds none) into
    // RotulosEjeX from its first entry and then onto the current chart's x
    // axis. More labels than entries, or no current chart, end it silently.
    virtual void RotulosX_Enumerados(const QString &Valores);
    // The structural record of the last forecast chart drawn.
    const QStringList &registroGrafico() const { return m_registroGrafico; }

    // The controls.
    charts::ChartViewer &Viewer();
    QProgressBar &Progreso2();
    QSpinBox &Escenarios();
    // The rows the steps bound; empty before.
    data::Recordset &datos() const;
    data::Recordset &modelo() const;

    // Loaded: between the first use and the next unload.
    bool cargado() const { return m_cargado; }

protected:
    // The results step's call of the valuation object.
    virtual bool GuardarResultados(qint16 n, qint32 MetodoPonderacion, qint64 IdanoModelo);

    void closeEvent(QCloseEvent *event) override;

private:
    struct Controles;

    // The window's load: centre, progress 13 / 0, background; any other
    // error shown with "Error Form_load: graficoFRM1: ".
    void cargar();
    void Form_Load();
    void descargar();
    const OPrediccion::Entradas &entradas();
    OPrediccion &prediccion();
    bool pasoTres();
    // The forecast charts' drawing on the current chart, from the mask to
    // the saved picture.
    void dibujarPrevision(charts::ChartViewer &Viewer, const QList<double> &dataX, const QList<double> &dataY,
                          const QString &LabelsX, int anos, bool montecarlo);

    std::function<OPrediccion::Entradas()> m_fabricaEntradas;
    std::optional<OPrediccion::Entradas> m_entradas;
    std::unique_ptr<OPrediccion> m_prediccion;
    std::unique_ptr<Controles> c;
    std::unique_ptr<LienzoValoracion> m_lienzo;
    std::unique_ptr<charts::XYChart> m_grafico; // the chart being drawn
    QStringList m_registroGrafico;
    bool m_cargado = false;
    bool m_calculando = false;
};

} // namespace valuation
