#pragma once

#include "workspace/textoinforme.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace common {
class Findings;
class MessageService;
class ReportVariableTable;
class TextEditor;
} // namespace common

namespace data {
class Recordset;
}

namespace statements {
class C_Cashflow_indirecto;
}

namespace strategic {
class CDatos;
}

namespace informeplan {

// What moves the cash of a projected year, from its cash-flow statement: the
// largest movements first, up to four, each with its amount ("los clientes
// y otros deudores (-120.000,00 €), ... y ..."); empty when nothing moves.
QString movimientosTesoreria(const statements::C_Cashflow_indirecto &flujos);

// The plan settings the rules read from the run's calculation object.
struct AjustesPlan
{
    qint32 TipoPlanEstrategico = 0;
    bool FinanciacionExterna = false;
    qint16 NumeroExperimentos = 1;
};
// The settings of a run; none without a calculation object.
std::optional<AjustesPlan> ajustesPlan(const strategic::CDatos *datos);

// halvex's report-text module: which stored blocks of cuerpoanalisis a
// strategic-plan report appends, chosen by the report variables of the run
// and its plan settings, and the data-check rows it adds on the way. It
// writes no prose itself. Installed by halvex as the routine behind
// CorvaneModule::GenerarTextoInforme.
class Corvane2008 : public workspace::RutinaTextoInforme
{
public:
    struct Entradas
    {
        // Messages (the current service when null) and the data-check list
        // (common::findings() when null).
        common::MessageService *mensajes = nullptr;
        common::Findings *hallazgos = nullptr;
    };

    Corvane2008();
    explicit Corvane2008(Entradas entradas);
    ~Corvane2008() override;

    // The run's calculation object, set by the report road before the text
    // step (not owned; null: none).
    void setDatos(const strategic::CDatos *datos);
    const strategic::CDatos *datos() const;

    // The text step: ImponerTextoAnalisis2008 with the run's object.
    void RedactarInforme(const workspace::ValoresTextoInforme &valores) override;

    // The blocks of the chosen analyses (valores.Analisisdata, field
    // idanalisis), appended to valores.bloques: (0, 0) per strategic-plan
    // row, then per row in order the strategic-plan rules (1) or the annex
    // (2), then the closing (0, -1), the conclusions when the strategic plan
    // was among them, and (0, -3); the analyses back on their first row and pending
    // events run. A failure shows "Error en la imposición del Texto del
    // análisis 2008: " (error icon) and ends the routine; what was appended
    // stays. Without a variables table the strategic-plan rules do not run.
    void ImponerTextoAnalisis2008(const strategic::CDatos *datos,
                                  const workspace::ValoresTextoInforme &valores);

    // The strategic-plan rules: plan-type section (group 1), projected
    // results (group 3), solvency (group 2), each variable read when its
    // rule is reached (a missing name is warned about and counts 0). Any
    // failure (no plan settings, a text that is not a number) ends them
    // silently; what was appended and listed stays.
    void SeleccionarTextosPlanEstrategico(const std::optional<AjustesPlan> &plan,
                                          common::ReportVariableTable &variables,
                                          workspace::BloquesInforme *bloques);

    // The closing conclusions of the strategic plan (group 0, epigraphs 1 to
    // 13): result, solvency, liquidity and capitalisation of year N+3, and
    // whether the plan sets any target. A failure ends them silently.
    void Conclusiones(const std::optional<AjustesPlan> &plan, common::ReportVariableTable &variables,
                      workspace::BloquesInforme *bloques);

    // The continuing-operations markers of the document filled from the
    // projection definitions of the run's account "Año N+1" (the third of
    // pygs). Ends silently on failure.
    static void RellenarTablaOperacionesContinuadas(common::TextEditor *Texto,
                                                    const strategic::CDatos *datos);

    // The local reference database the loan arithmetic reads: for
    // "tablas.mdb" (any case) the path of the installed SQLite file below
    // `carpeta`; "" for any other name. No connection string, no account.
    static QString CadenaConexionMdb(const QString &fichero, const QString &carpeta);

private:
    Entradas m_entradas;
    const strategic::CDatos *m_datos = nullptr;
};

} // namespace informeplan
