#pragma once

#include "common/messagefilter.h"
#include "strategic/engine/analisispm.h"
#include "strategic/engine/estadisticos.h"
#include "strategic/engine/estadosfinancieros.h"
#include "strategic/engine/politicas.h"

#include <QDate>
#include <QString>

#include <memory>

namespace common {
class MessageService;
class ReportVariableStore;
class ReportVariableTable;
class UniformSource;
} // namespace common

namespace data {
class OConexionBasedatos;
}

namespace strategic {

class ResultGrid;
class RunProgress;

// The calculation object of the strategic plan: it loads the entered years
// N-1 and N of a model, projects N+1 to N+3 once for the most probable case
// and once per experiment of the stress test, stores every projected year
// of every experiment as a row of the run table (contablebpgc of the local
// report database) and computes the statistics of the experiments.
//
// Positions 1 to 5 of the statement collections, the policy collections and
// the break-even items are the years N-1, N, N+1, N+2, N+3; a projected year
// is named by its position k = 3, 4, 5.
class CDatos
{
public:
    // What a calculation object works with; everything outlives it.
    struct Entradas
    {
        // The company database (entered years, policies, plan row, loans).
        data::OConexionBasedatos &empresa;
        // The local report database "v2008.xel" (the run table).
        data::OConexionBasedatos &informes;
        common::MessageService &mensajes;
        // The uniform values of the stress test's draws.
        common::UniformSource &aleatorios;
        // The user's currency symbol (OMiPrograma.SimboloMoneda).
        QString simboloMoneda;
        // The installation folder (the loan of the investment uses it).
        QString carpetaInstalacion;
        // The report-variable store (slots 0 to 5: variables, variablesn_1
        // ... variablesn_5) the report variables go to; none: nothing is written.
        common::ReportVariableStore *variables = nullptr;
    };

    explicit CDatos(Entradas entradas);
    ~CDatos();
    CDatos(const CDatos &) = delete;
    CDatos &operator=(const CDatos &) = delete;

private:
    Entradas m_entradas;
    // Every message of the object and of what it calls goes through it; a
    // run holds it (RunGuard) so that each distinct box shows once, after
    // the run.
    common::MessageFilter m_mensajes;

public:
    QDate desde;
    QDate hasta;
    qint64 Idano = 0;
    qint64 idempresa = 0;
    C_politicasEstrategicas Politicas_Estrategicas;
    c_analisisPMs Analisis_PM;
    c_estados_financieros Estados_Financieros;
    bool MasProbable = false;
    c_estadisticos Estadisticos;
    QString LabelMoneda;
    QString LabelPorcentaje;

    common::MessageFilter &mensajes() { return m_mensajes; }
    data::OConexionBasedatos &baseEmpresa() const { return m_entradas.empresa; }
    data::OConexionBasedatos &baseInformes() const { return m_entradas.informes; }
    common::UniformSource &aleatorios() const { return m_entradas.aleatorios; }

    // Sets the model, the company and desde, and loads the policies and the
    // entered years N-1 and N (a missing row of year N is added). Refused
    // while a run is in progress (RunGuard) unless called by the run's own
    // preparation. MostrarError is not used.
    void CargarDatos(qint64 Idano, qint64 idempresa1, const QDate &FechaInicio_Ano_N, bool MostrarError);

    // Prepares a run (requires a RunGuard held): reloads the entered years,
    // makes the projected statements, loads their projection definitions
    // and the policies of year N and empties the run table. Traps nothing:
    // errors throw common::VbError to the caller; a run table that cannot be
    // emptied throws "No se ha podido vaciar la tabla de proyecciones.".
    void Inicializar_Calcular_Proyecciones(RunProgress &progress);

    // Projects and stores one experiment under idexperimento, the most
    // probable case when MasProbable is true.
    void Calcular_Proyecciones(qint32 idexperimento);

    // Steps 3 to 6 of a run after its preparation (requires a RunGuard
    // held): NumeroExperimentos = n; experiment 0 most probable; experiments
    // 1 to n; the statistics; experiment n + 1 most probable. n below 1 or
    // above 32767 is refused with its message. True when the run went through.
    bool runProjections(int n, RunProgress &progress);

    // The break-even items of positions 3 to 5 from the projected accounts.
    void Analisis_Punto_Muerto();

    // The nine statistics of the experiments stored by the run.
    void CalcularEstadisticos();

    // Average yearly return between the capital of the first balance sheet
    // and the own funds of the sixth; with five statements it gives 0.
    double RentabilidadMedia();

    // The report variables of the grid and of the investment into the six
    // variable tables of the report store (requires a RunGuard held);
    // progress, when given, receives the step texts.
    void CalcularVariables(const ResultGrid &grid, RunProgress *progress);
    // The report variables of the charts' settings into the table
    // `variables` (the chart run calls it after the eight charts).
    void CalcularVariablesGraficos(common::ReportVariableTable &rstvariables);

private:
    friend class RunGuard;

    // --- statistics (cdatos_estadisticos.cpp)
    void AnalisisPorExperimentos(c_Estadistico &estadistico, double umbral);
    void AnalisisPorAñosINT(c_Estadistico &estadistico, double umbral);

    // --- loading (cdatos.cpp)
    void cargarDatos(qint64 Idano, qint64 idempresa1, const QDate &FechaInicio_Ano_N);
    void CargarPoliticasEstrategicas(qint64 Idano, qint32 ano_N);

    // --- preparation and saving (cdatos_run.cpp)
    void CargarDefinicionesProyeccion(RunProgress &progress);
    void GuardarProyecciones(qint32 idexperimento);

    // --- one experiment (cdatos_proyeccion.cpp, cdatos_balance.cpp, cdatos_cfi.cpp)
    // Resolves, once per run after the definitions are loaded, what the
    // projection of the accounts looks up by name.
    void prepararProyeccionPYG();
    void Calcular_Proyecciones_Balance(qint32 idexperimento);
    void Calcular_CFI(qint32 idexperimento);
    void Calcular_Proyecciones_PYG(qint32 idexperimento);
    double ImpuestosBeneficios(qint16 año);
    double Epigrafe_Proyeccion_Gastos_financieros(qint16 año, const QString &epigrafe);
    double Epigrafe_Proyeccion_ingresos_Financieros(qint16 año, const QString &epigrafe);
    double Epigrafe_Proyeccion(qint16 año, const QString &epigrafe);
    double Importe_neto_de_la_cifra_de_negocios_P(qint16 año);

    // --- state of one experiment (cdatos_proyeccion.cpp)
    struct PlanPYG;
    std::unique_ptr<PlanPYG> m_planPYG;
    // The plan, resolved again when the accounts or their definitions are
    // no longer those it was resolved over; fewer than five accounts is
    // error 9.
    PlanPYG &planPYG();
    // The line procedure of line `linea` of the plan's line table for year
    // año, with its block's message.
    double proyectarLinea(PlanPYG &plan, qint16 año, int linea);
    // The same for a line named by its path in block `bloque` (0 operating,
    // 1 financial income, 2 financial expense).
    double lineaPorRuta(int bloque, qint16 año, const QString &epigrafe);

    // --- report variables (cdatos_variables.cpp)
    void CalcularVariablesAno(const ResultGrid &grid, quint8 k, RunProgress *progress);
    void CalcularVariablesVorenta(common::ReportVariableTable &rst);

    // --- state of a run (cdatos_run.cpp)
    struct EstadoRun;
    std::unique_ptr<EstadoRun> m_run;
};

} // namespace strategic
