#pragma once

#include "businessplan/calc/estadosplan.h"
#include "common/findingsfilter.h"
#include "common/messagefilter.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace common {
class Findings;
class MessageService;
class ReportVariableStore;
} // namespace common

namespace data {
class OConexionBasedatos;
}

namespace businessplan {

class CDatos;
class LecturaPlan;
class PasoGraficosPlan;

// What shows the progress of the report variables: a caption (the forecast
// window's label) set to a text, after which pending events run.
class Progreso
{
public:
    virtual ~Progreso();
    virtual void Informacion(const QString &texto) = 0;
};

// The report variables of one report year (1 to 6) of a loaded plan: the
// year's variable table reset and refilled, the charts in year 1. An error
// is thrown (common::VbError) to CalcularVariables.
class RellenoTablas
{
public:
    virtual ~RellenoTablas();
    virtual void RellenarTablasVariables(CDatos &datos, int año, Progreso *progreso) = 0;
};

// The refusal of a plan without investment budget: its funding and its
// statements would be those of rows that are gone.
QString MensajeSinPresupuesto();

// merovane's calculation object: the statements computed from one stored
// business plan (one model): the opening and five closing balance sheets,
// five profit-and-loss accounts and six indirect cash-flow statements, with
// the plan-wide values the charts and report variables read. Unrelated to
// halvex's strategic::CDatos.
class CDatos
{
public:
    // What the object works with; everything outlives it.
    struct Entradas
    {
        // The program database (the mobe_ tables).
        data::OConexionBasedatos &programa;
        common::MessageService &mensajes;
        // The data checks of the plan (the program passes common::findings()).
        common::Findings &hallazgos;
        // The installation folder and the user's application folder.
        QString carpetaInstalacion;
        QString carpetaUsuario;
        // The per-year fill of the report variables (RellenoTablasPlan);
        // none: CalcularVariables writes nothing.
        RellenoTablas *relleno = nullptr;
        // The program's report variables (variablesInformes) that the fill
        // writes; none: nothing is written.
        common::ReportVariableStore *variables = nullptr;
        // The charts of report year 1; none: no chart is drawn.
        PasoGraficosPlan *graficos = nullptr;
        // The user's currency symbol, for the solvency chart's labels.
        QString simboloMoneda = QStringLiteral("€");
    };

    explicit CDatos(Entradas entradas);
    ~CDatos();
    CDatos(const CDatos &) = delete;
    CDatos &operator=(const CDatos &) = delete;

    // --- the plan -------------------------------------------------------------

    qint64 Idano = 0;
    bool autoempleo = false;
    // Percent, as stored (3.75 when empty).
    double TasaLibreRiesgo = 0.0;
    // A fraction: the stored percentage / 100 (0.10 when empty).
    double UmbralInsolvencia = 0.0;

    // The statements of the last load (null before the first; a failed load
    // leaves none of an earlier one).
    std::unique_ptr<C_Balances_Situacion> Balances;
    std::unique_ptr<C_PYGs> pygs;
    std::unique_ptr<C_Cashflows_indirectos> CFIs;

    // Comma-separated balance positions, rebuilt by the report variables of
    // each year.
    QString ListaTesoreriaInsuficiente;
    QString ListaTesoreriaNegativa;

    // --- the pipeline ----------------------------------------------------------

    // Loads the plan of model idano and builds every statement: the plan
    // values, the opening balance sheet and five empty ones, five empty
    // accounts, the turnover, the inventory, the accounts, the projected
    // balance sheets, then six cash-flow statements. Drops the statements of
    // an earlier load first. An error that reaches it shows "Error en
    // CargarDatos: " and the description (exclamation icon) and stops it.
    // MostrarError goes to the cash check. True when the load went through.
    bool CargarDatos(qint64 idano, bool MostrarError);
    // The same on what a run has already read (the benchmark's arithmetic).
    bool CargarDatos(const LecturaPlan &plan, bool MostrarError);
    // The last load went through.
    bool cargado() const { return m_cargado; }

    // The pipeline once more on the plan of model idano as now stored, into
    // statements of its own that are dropped when it ends: what lasts is
    // what its steps report (their messages, the data checks). The object's
    // statements and plan values stay as they were. Before the opening
    // balance sheet it shows "Calculando Balance de Situación", before the
    // accounts "Calculando Cuenta de Pérdidas y Ganancias", before the cash
    // flows "Calculando los Cash Flows Indirectos" (none: no texts). An error
    // is trapped as CargarDatos traps it. True when it went through.
    bool ejecutarPipeline(qint64 idano, bool MostrarError, Progreso *progreso);

    // The report variables of report years 1 to 6, in order, through the
    // fill of Entradas, each handed `progreso` (none: no captions). Both
    // year lists are emptied first. Refused on an object whose last load
    // failed ("Error en CalcularVariables: no se han calculado los estados
    // del plan.", critical icon); an error of a year shows "Error en
    // CalcularVariables: " and its description (critical icon) and stops.
    // True when every year was written.
    bool CalcularVariables(Progreso *progreso);

    // The average yearly return in percent: the constant rate at which the
    // opening capital (Capital of balance position 1) grows into the own
    // funds of year 5 (position 6), found in steps of 0.001 points, the
    // amounts compared at four decimals. The stepping ends one step past the
    // rate whose amount first reaches the own funds (8000 to 10000 gives
    // 4.565). An opening capital of 0 or below warns (exclamation icon) and
    // gives 0; own funds of year 5 at or below 0 give -100. Without a load
    // that went through 0; an error midway gives the rate reached, without a
    // message.
    double RentabilidadMedia();

    // --- what the object reports through ---------------------------------------

    // Every message of the object and of its steps; a run holds it
    // (RunGuard) so that each distinct box shows once, after the run.
    common::MessageFilter &mensajes() { return m_mensajes; }
    // Every data check; a run holds it so that each is listed once.
    common::FindingsFilter &hallazgos() { return m_hallazgos; }
    data::OConexionBasedatos &programa() const { return m_entradas.programa; }
    const Entradas &entradas() const { return m_entradas; }

private:
    // Drops the statements of the last load, sets Idano and runs `carga`
    // under the load's trap.
    bool cargarConTrampa(qint64 idano, const std::function<bool()> &carga);
    void cargar(const LecturaPlan &plan, bool MostrarError);
    // The statements of `plan` into the three given, each made anew; the
    // progress texts to `progreso` when given.
    void construir(const LecturaPlan &plan, bool MostrarError,
                   std::unique_ptr<C_Balances_Situacion> &balances, std::unique_ptr<C_PYGs> &cuentas,
                   std::unique_ptr<C_Cashflows_indirectos> &flujos, Progreso *progreso);

    double calcularRentabilidadMedia();

    Entradas m_entradas;
    common::MessageFilter m_mensajes;
    common::FindingsFilter m_hallazgos;
    bool m_cargado = false;
    std::optional<double> m_rentabilidad;
};

} // namespace businessplan
