#pragma once

#include "workspace/textoinforme.h"

#include <functional>

namespace common {
class MessageService;
class ReportVariableTable;
} // namespace common

namespace businessplan {
class CDatos;
}

namespace informenegocio {

// merovane's report-text module: which stored blocks of cuerpoanalisis a
// business-plan report appends after its opening (0, -2), chosen by the
// report variables that the plan run stored. It writes no prose itself. The
// report road installs it for its text step only.
class Corvane2008 : public workspace::RutinaTextoInforme
{
public:
    struct Entradas
    {
        // Messages (the current service when null).
        common::MessageService *mensajes = nullptr;
        // Lets pending window events run once at the end (the application's
        // event loop when empty).
        std::function<void()> eventosPendientes;
    };

    Corvane2008();
    explicit Corvane2008(Entradas entradas);
    ~Corvane2008() override;

    // The run's calculation object, set by the report road before the text
    // step (not owned; null: none). The rules hand it on and do not read it.
    void setDatos(const businessplan::CDatos *datos);
    const businessplan::CDatos *datos() const;

    // The text step: ImponerTextoAnalisis2008 with the run's object.
    void RedactarInforme(const workspace::ValoresTextoInforme &valores) override;

    // The blocks of the chosen analyses (valores.Analisisdata, field
    // idanalisis), appended to valores.bloques: the opening of each chosen
    // analysis in list order ((0, 0) for the business plan, 1; (0, 1) for
    // profitability and solvency, 2), then per row in order the rules of
    // analysis 1 or 2, then the closing (0, -1); other analyses add nothing.
    // The analyses end on their first row and pending events run once. A
    // failure of the walk (no recordset, an id that is not a number) shows
    // "Error en la imposición del Texto del análisis 2008: " and its
    // description (critical icon) and skips the rest; what was appended
    // stays. Without a variables table the rules end at once, silently.
    void ImponerTextoAnalisis2008(const businessplan::CDatos *datos,
                                  const workspace::ValoresTextoInforme &valores);

    // Analysis 1, blocks of group 1: 1 to 4; 5 with a safety stock, else 6;
    // 7; 8 with short-term debts, else 9; 10; 11, 12 or 13 as year-1 sales
    // are above, equal to or below the break-even; 14, 15; the financing
    // block by the initial autonomy (below 100: supplier credit and a bank
    // loan above 1 16, a bank loan below 1 22, no supplier credit and a bank
    // loan above 1 23; exactly 100: 17); 19, 18; then SeleccionarTextoCMI.
    // Any failure (a figure that is not a number) ends them silently; what
    // was appended stays.
    void SeleccionarTextosPlanNegocio(common::ReportVariableTable &variables, workspace::BloquesInforme *bloques,
                                      const businessplan::CDatos *datos);

    // The scorecard paragraph: the block of group 2 of "@epi_cmi@" and
    // "@posicion@" (businessplan::bloqueEpigrafeCMI), none for another key.
    // Ends silently on failure.
    void SeleccionarTextoCMI(common::ReportVariableTable &variables, workspace::BloquesInforme *bloques,
                             const businessplan::CDatos *datos);

    // Analysis 2, blocks of group 3: 0, 14, 15, 16, 17; the return verdict
    // (self-employment 1 to 5, a company 6 to 10) of the mean return against
    // the risk-free rate and the band between the two limits; 18; then 11
    // with no year of negative cash nor of insufficient cash, 12 with only
    // the latter, 13 with some year of negative cash. Ends silently on
    // failure.
    void SeleccionarTextosRentabilidadSolvencia(common::ReportVariableTable &variables,
                                                workspace::BloquesInforme *bloques);

private:
    common::MessageService &mensajes() const;

    Entradas m_entradas;
    const businessplan::CDatos *m_datos = nullptr;
};

} // namespace informenegocio
