#pragma once

#include "common/errortrap.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace common {
class Findings;
class MessageService;
class ReportVariableStore;
class ReportVariableTable;
class UniformSource;
} // namespace common

namespace data {
class OConexionBasedatos;
}

namespace valuation {

class ChartCanvas;
class ForecastHost;

// Why the years with figures `anos` (in order) of the period primero to
// ultimo cannot be valued: fewer than three, or a year without figures
// between two with them. Empty when they can.
QString faltanAnos(const QList<int> &anos, int primero, int ultimo);
// Why the yearly rows of years `anos` (one entry a row, in order) cannot be
// valued: a year with more than one row, each such year named. Empty when
// every year has one.
QString anosRepetidos(const QList<int> &anos);
// A model whose history has no year with figures.
inline constexpr QStringView SinDatosHistoricos
    = u"No hay datos históricos introducidos: escriba los importes de los años en «3. Datos Históricos».";
// A model without the first or the last year of its history.
inline constexpr QStringView SinPeriodoHistorico
    = u"No se puede valorar la empresa: el modelo no tiene el primer y el último año de sus datos "
      u"históricos. Abra «3. Datos Históricos», escriba el primer año en la casilla de inicio y salga de "
      u"la ventana; después vuelva a generar el informe.";

// The risk premiums typed the wrong way round: the sentence naming both
// (percentages as typed), empty when the minimum does not pass the maximum
// or either is empty.
QString primasInvertidas(const QVariant &minima, const QVariant &maxima);

// Why model `IdanoModelo` cannot be valued, as its load would refuse it:
// no dates, risk premiums the wrong way round, a repeated year, no year
// with figures, fewer than three or a gap; empty when it can. Reads only; a failed query throws.
QString motivoSinValoracion(const QSqlDatabase &db, qint64 IdanoModelo);

// quintara's valuation object: one instance values one model of one company
// by discounting its free cash flow (FLTE). CargarDatos loads the model's
// parameters and yearly history, writes the derived yearly columns back into
// its `modelo` rows, projects every component with the expected growth and
// refills the trend table `tendencia` of the local report database.
class OPrediccion : public QObject
{
    Q_OBJECT

public:
    struct Entradas
    {
        // The program database (anomodelo, modelo).
        data::OConexionBasedatos &programa;
        // The local report database "v2008.xel" (tendencia and its key counter).
        data::OConexionBasedatos &informes;
        common::MessageService &mensajes;
        // Where the run's data checks go.
        common::Findings &hallazgos;
        // Makes the uniform source of a run; the load makes one at its start
        // and draws its premium from it first.
        std::function<std::unique_ptr<common::UniformSource>()> fuenteAleatoria;
        // The report-variable store the results go to; none: nothing is written.
        common::ReportVariableStore *variables = nullptr;
        // Today's date, for the company's years of activity; tests set it.
        std::function<QDate()> hoy = [] {
            return QDate::currentDate();
        };
    };

    explicit OPrediccion(Entradas entradas, QObject *parent = nullptr);
    ~OPrediccion() override;

    // --- Public properties, in declaration order ---------------------------
    double T = 0;
    double Kd = 0;
    double RF = 0.0477;
    double Pr_superior = 0;
    double Pr_inferior = 0;
    double PR_factorcorreccion = 0;
    double Ke = 0;
    double WACC = 0;
    double Inflacion_superior = 0;
    double Inflaccion_inferior = 0;
    double Prestamos = 0;
    double NETO = 0;
    double Bonos = 0;
    double inferior = 0;
    double Superior = 0;
    double Recorrido = 0;
    double Veces_FLTE_Reales = 0;
    qint32 MetodoPonderacion = 0;
    float Porcentajeponderacion = 0;
    float g = 0;
    double ValorMedioEmpresa = 0;
    double DispersionEmpresa = 0;
    double ValorMaximoEmpresa = 0;
    double ValorMinimoEmpresa = 0;
    qint32 inicioActividad = 0;
    double ValorMedioEmpresa_menosPrestamos = 0;
    double ValorMaximoEmpresa_menosPrestamos = 0;
    double ValorMinimoEmpresa_menosPrestamos = 0;
    QDate desde;
    QDate hasta;
    QString EmpresaValorada;
    QString EmpresaValoradora;
    QString EmpresaSolicitante;
    qint32 Escenarios = 0;
    double GraficoMediaResultadoneto = 0;
    double inversiones_financieras = 0;
    double medios_liquidos = 0;
    double activoextrafuncional = 0;
    // The window that shows the run and hosts its charts; none: nothing shown.
    ForecastHost *Viewer = nullptr;

    // Loads model IdanoModelo (its anomodelo row and its modelo rows of the
    // years of FechaInicio to FechaFinal) and prepares a run; g is the
    // expected growth in percent, used by this call only. True when the
    // model loaded. No row in the period: a warning and false, nothing
    // changed. Any other failure: "Error en cargarDatos:" and its
    // description (error icon) and false; the derived columns are written
    // in one transaction, so a failed load leaves modelo and tendencia as
    // they were.
    bool CargarDatos(qint64 IdanoModelo, qint16 MetodoPonderacion, float g, const QString &EmpresaValorada,
                     const QString &EmpresaValoradora, const QString &EmpresaSolicitante);

    // One risk premium as a fraction, drawn (one single-precision uniform of
    // the run's source) between the two limits raised by the leverage
    // factor; 0 on any failure.
    double PrimaRiesgo();
    // An inflation rate between the two limits; 0 on any failure.
    double Inflaccion();
    // Empties tendencia and writes the rows x = 0 to n - 2 from the projected
    // series, in one transaction; false (nothing changed) on failure.
    bool RellenarTendencia(qint32 n);

    // The series the load leaves (read by the later steps and the tests).
    qint32 numeroAnos() const { return NumeroAnos; }
    const QList<double> &flteHistorico() const { return FlteHistorico; }
    const QList<double> &flteEstimado() const { return FlteEstimado; }
    const QList<double> &resultadoEstimado() const { return ResultadoEstimado; }

    // Projection limits and means
    // The mean FLTE of table montecarlo over every row but those of x = 5;
    // 0 after "Error en Flte_media_proyeccion: " (an empty table among them).
    double Flte_media_proyeccion();
    // The limits of the continuation value into rst: the limits of the first
    // row of the last projected year (x = anos - 1) as perpetuities at the
    // two rates, discounted over `anos` years; a rate of 0 stores 0 with the
    // error flag set.
    void Limites_ValorContinuacion(qint32 anos, double waccSuperior, double waccInferior,
                                   common::ReportVariableTable &rst);
    // The prediction limits of the first five rows of montecarlo, in key
    // order, as the yearly report variables of the projection.
    void LimitesMontecarlo(common::ReportVariableTable &rst);
    // Data checks 3 and 4 for each visible year after the first of the
    // period whose net fixed assets carry no accumulated amortisation.
    void ComprobarAmortizaciones(qint32 n, qint32 MetodoPonderacion, qint64 IdanoModelo);
    // Resets the variable table of NumeroAnos and stores the company's
    // minimum, maximum and mean value into it.
    void CalcularVariables_Borrame();

    // Results
    // Writes the report variables of the run into the variable table of
    // period n (1 `variables`, 2 to 5 the earlier periods), after drawing the
    // history charts. True when every step completed; after "Error en
    // GuardarResultados: ", "No existen datos para este modelo" or a refused n
    // it answers false (what was written stays). A read of the database or a
    // write of a variable that failed anywhere in the step, also inside a
    // part that traps its own errors, makes it fail with that cause.
    bool GuardarResultados(qint16 n, qint32 MetodoPonderacion, qint64 IdanoModelo);
    // The market's price-earnings ratios and the ranks of the company's three
    // ratios among them, then the meter and market charts. Shows its own
    // failure ("Error en Guardarresultados_PER:") and never throws.
    void GuardarResultados_PER(common::ReportVariableTable &rstvariables, double PerMedio_Empresa,
                               double PerMin_Empresa, double PerMax_Empresa);
    // The company's ratios of the last results step and their ranks (0 to
    // 100, -5 below the market's lowest, 105 above its highest).
    double perMedioEmpresa() const { return PerMedio_Empresa; }
    double perMinEmpresa() const { return PerMin_Empresa; }
    double perMaxEmpresa() const { return PerMax_Empresa; }
    double percentilPerMedio() const { return PercentilPerMedio; }
    double percentilPerMin() const { return PercentilPerMin; }
    double percentilPerMax() const { return PercentilPerMax; }

    // History charts of the results step, in the order it draws them. Each
    // removes its picture first, draws on the canvas of Viewer, saves the
    // picture (LocalPath_UAC + "/preview/" + its name + "_dc.png"), writes its
    // variables into rst and adds its findings; without a canvas it draws
    // nothing but still writes its variables and findings. An error of
    // Grafico_historico_flte_nof, GraficoResultadoNeto, Grafico_historico_flte,
    // Grafico_historico_intereses, Grafico_historico_var_fijo,
    // grafico_evolucion_af, Grafico_Dotacion_Amortizacion and
    // Grafico_Historico_Obsolescencia reaches the caller; the others trap
    // their own (silently, or with their message).
    // The installation folder (masks under "datoslocales/mask/gra"), the
    // application's data folder (pictures under "preview": none when empty)
    // and the currency symbol of the meter's texts.
    QString LocalPath;
    QString LocalPath_UAC;
    QString SimboloMoneda = QStringLiteral("€");
    void grafico_eficiencia_renovacionactivos(qint64 IdanoModelo, common::ReportVariableTable &rst);
    void Grafico_historico_CC_Explotacion(qint64 IdanoModelo, common::ReportVariableTable &rst);
    void Grafico_historico_flte_dot_amortizacion(qint64 IdanoModelo, common::ReportVariableTable &rst);
    void Grafico_Dotacion_Amortizacion(qint64 IdanoModelo, common::ReportVariableTable &rst);
    void Grafico_historico_prestamos(qint64 IdanoModelo, common::ReportVariableTable &rst);
    void Grafico_historico_flte(qint64 IdanoModelo, common::ReportVariableTable &rst);
    void Grafico_historico_intereses(qint64 IdanoModelo, common::ReportVariableTable &rst);
    void Grafico_historico_var_fijo(qint64 IdanoModelo, common::ReportVariableTable &rst);
    void grafico_evolucion_af(qint64 IdanoModelo, common::ReportVariableTable &rst);
    void Grafico_historico_flte_nof(qint64 IdanoModelo, common::ReportVariableTable &rst);
    void GraficoResultadoNeto(qint64 IdanoModelo, common::ReportVariableTable &rst);
    void Grafico_Historico_Obsolescencia(qint64 IdanoModelo, common::ReportVariableTable &rst);
    // The market's price-earnings ratios of per_bolsa against the company's
    // (IdanoModelo is not used).
    void Grafico_Evolucion_Per_Bolsa(qint64 IdanoModelo, common::ReportVariableTable &rst);
    // The older net-result chart over every visible row of the model, on the
    // mask Fondo: shown only, nothing saved or written.
    void GraficoResultadoNeto_old(qint64 IdanoModelo, const QString &Fondo);
    // The valuation meter over the three ranks of the price-earnings step,
    // or over the ranks given.
    void Garfico_CMIValoracion();
    void Garfico_CMIValoracion(double rangoMinimo, double rangoMaximo, double rangoMedio);
    // A new chart object on the canvas with its plot area Ancho × Alto at
    // (X1, Y1) on the mask Fondo; silent on an error.
    void InicializarGrafico(const QString &Fondo, qint32 Alto, qint32 Ancho, qint32 X1, qint32 Y1);
    // The "@"-joined labels (a trailing "@" gives no label) as the x axis's
    // labels of the current chart; silent on an error (an empty text: none).
    void RotulosX_Enumerados(const QString &Valores);
    // The slope of the last trend line read, after the chart's scaling, and
    // the labels of the last chart drawn.
    double pendiente() const { return Pendiente; }
    const QString &labelsX() const { return LabelsX; }
    const QStringList &rotulosEjeX() const { return RotulosEjeX; }

private:
    struct Historico;
    // The canvas of Viewer, or one that draws nothing.
    ChartCanvas &lienzo();
    // The shared construction of a history chart, with its own error handling.
    void historico(const Historico &h, qint64 IdanoModelo);
    double Pendiente = 0;
    QString LabelsX;
    QStringList RotulosEjeX;

public:
    // Monte Carlo
    // Values the company in NumExperimentos + 1 experiments (the two rates
    // and the key are accepted and ignored): each draws a premium and every
    // projected year's flow between its prediction limits in `tendencia`,
    // and writes one `montecarlo` row per year, all in one transaction; then
    // the data checks 15 to 19, the mean and sample deviation of the company
    // values other than 0 and the 95 % interval of the mean. Emits the signal
    // Montecarlo after each experiment. The results are reset to 0 first; N
    // below 1 is refused with a warning, and any failure shows "Error en
    // Montecarlo: " with its description and leaves `montecarlo` empty.
    bool Montecarlo(double TasaDescuento1, double TasaDescuento2, qint16 NumExperimentos, qint64 IdanoModelo);
    // The maximum, minimum and mean of the `modelo` column NombreCampoVariable
    // over the model's years after the year of desde up to that of hasta,
    // Null as 0. Silent on an error (a column `modelo` lacks among them); the
    // outputs not yet written then stay as they were.
    void ValoresVariables(qint64 IdanoModelo, const QDate &desde, const QDate &hasta,
                          const QString &NombreCampoVariable, double &Maximo, double &Minimo, double &Media);
    // One random present value: a rate between the two rates and a flow
    // between the two limits, discounted over NumeroAnos years; the sum
    // reached so far on an error.
    double ValorPronostico(double TasaDescuento1, double TasaDescuento2, double LimiteInferior,
                           double LimiteSuperior);

Q_SIGNALS:
    // After each experiment of the Monte Carlo.
    void Montecarlo(int experimento);

private:
    bool cargar(qint64 IdanoModelo, qint16 MetodoPonderacion, float g, const QString &EmpresaValorada,
                const QString &EmpresaValoradora, const QString &EmpresaSolicitante);
    // RellenarTendencia that throws its failure.
    void rellenarTendencia(qint32 n);
    common::UniformSource &fuente();

    Entradas m_entradas;
    std::unique_ptr<common::UniformSource> m_fuente;

    qint32 NumeroAnos = 0;
    QList<double> FlteHistorico;
    QList<double> ResultadoHistorico;
    QList<double> DaiHistorico;
    QList<double> AhorroInteresesHistorico;
    QList<double> NofHistorico;
    QList<double> VariacionActivoFijoHistorico;
    QList<double> FlteEstimado;
    QList<double> ResultadoEstimado;
    QList<double> DaiEstimado;
    QList<double> AhorroInteresesEstimado;
    QList<double> NofEstimado;
    QList<double> VariacionActivoFijoEstimado;

    // Monte Carlo
    void montecarlo(qint16 NumExperimentos);

    // Results: the groups of GuardarResultados, in its order. Each throws
    // its failure to the results step's error path.
    void guardarValorEmpresa(common::ReportVariableTable &rst);
    void guardarNombresYActividad(common::ReportVariableTable &rst);
    void guardarSeriesHistoricas(common::ReportVariableTable &rst);
    void guardarAnosPeriodo(common::ReportVariableTable &rst);
    void guardarSeriesProyectadas(common::ReportVariableTable &rst);
    // The model's visible valued years (after the year of desde up to that
    // of hasta), in year order: one read for the history and financing steps.
    QList<QSqlRecord> filasValoradas(qint64 IdanoModelo);
    // History statistics, ratios and year lists over `filas`; false after
    // "No existen datos para este modelo" when there is none (the results
    // step ends there).
    bool guardarEstadisticasHistoricas(common::ReportVariableTable &rst, qint32 MetodoPonderacion,
                                       qint64 IdanoModelo, const QList<QSqlRecord> &filas);
    // Financing, cost of capital, value and the price-earnings step, from
    // the last valued-year row and the model's anomodelo row.
    void guardarFinanciacionYValor(common::ReportVariableTable &rst, qint64 IdanoModelo,
                                   const QSqlRecord &ultima);
    // The balance-sheet masses of the last valued year, as amounts and as
    // percentages of their side, for the working-capital chart.
    void guardarMasasPatrimoniales(common::ReportVariableTable &rst, const QSqlRecord &ultima);

    // The results step's first failure that a trap of one of its parts let
    // pass (a database error, a report variable not written): the step ends
    // in failure with it rather than in a success with blank variables.
    std::optional<QString> m_falloPaso;
    void anotarFallo(const QString &texto);
    // Inside a catch block: keeps the error being handled when it is the
    // database's (common::VbError::ProviderError); data errors stay the
    // parts' own.
    void anotarFalloEnCurso();
    // Runs f; a database error thrown from it is kept and thrown on.
    template<class F>
    decltype(auto) anotando(F &&f)
    {
        try {
            return f();
        } catch (...) {
            anotarFalloEnCurso();
            throw;
        }
    }
    // The trap of a part (common::trappedWithPrefix on the run's messages)
    // that keeps a database error for the results step.
    template<class F>
    void trapAnotado(QStringView prefijo, F &&body, common::MessageIcon icono = common::MessageIcon::Critical)
    {
        common::trappedWithPrefix(m_entradas.mensajes, prefijo, [&] { anotando(body); }, icono);
    }
    template<class R, class F>
    R trapAnotado(QStringView prefijo, R neutro, F &&body,
                  common::MessageIcon icono = common::MessageIcon::Critical)
    {
        return common::trappedWithPrefix(
            m_entradas.mensajes, prefijo, neutro, [&]() -> R { return anotando(body); }, icono);
    }

    double PerMedio_Empresa = 0;
    double PerMin_Empresa = 0;
    double PerMax_Empresa = 0;
    double PercentilPerMedio = 0;
    double PercentilPerMin = 0;
    double PercentilPerMax = 0;
};

// A year list finished for the report: the last comma becomes " y" and the
// blank after it stays ("2004, 2005 y 2007"); one year or none unchanged.
QString CambiarUltimaComaPorY(const QString &lista);

} // namespace valuation
