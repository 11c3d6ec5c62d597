#pragma once

namespace common {
class ReportVariableTable;
}

namespace businessplan {

class CDatos;

// The chart step of a report run, drawn outside the engine (businessplan/charts):
// the plan's four evolution charts and its balanced-scorecard gauge, shown on
// the forecast window and saved in the user's preview folder. Its failures
// are shown through the object's messages, never thrown.
class PasoGraficosPlan
{
public:
    virtual ~PasoGraficosPlan();
    // The scorecard, then the sales, returns, expenses and solvency charts of
    // `datos`; the scorecard's "@epi_cmi@" and "@posicion@" go into `tabla`
    // (report year 1).
    virtual void CalcularGraficos(CDatos &datos, common::ReportVariableTable &tabla) = 0;
    // The scorecard alone; without a table its pictures only.
    virtual void Garfico_CMIValoracion(CDatos &datos, common::ReportVariableTable *tabla) = 0;
};

} // namespace businessplan
