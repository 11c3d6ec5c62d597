#pragma once

#include "businessplan/calc/cdatos.h"

#include <QString>

namespace common {
class ReportVariableTable;
}

namespace data {
class OConexionBasedatos;
}

namespace businessplan {

// merovane's report variables of one report year: the year's table of the
// local report database reset and refilled with every line of the year's
// balance sheet, profit-and-loss account (years 1 to 5) and indirect cash
// flow, then the plan's own variables; report year 1 also gets the charts.
// Writes go through the store of CDatos::Entradas (none: nothing is done).
class RellenoTablasPlan : public RellenoTablas
{
public:
    // `informes`: the local report database object whose shared connection
    // the store writes on; each table's values then go in one transaction.
    // None: the store's own writes, each committed.
    explicit RellenoTablasPlan(data::OConexionBasedatos *informes = nullptr);

    // Report year `año` (1 to 6: "variables", "variablesn_1" ...
    // "variablesn_5"). The reset (every row to 0, error flag true, not
    // filled, its text empty) is visible to the writes at once. An error of
    // the database or of a statement is thrown (common::VbError) after the
    // values already written are kept.
    void RellenarTablasVariables(CDatos &datos, int año, Progreso *progreso) override;

    // The plan's own variables of report year `año` into `tabla`: settings
    // of the plan row, the two loans, payment terms and opening treasury,
    // autonomy and debt, returns, the break-even of year 1 and the workers,
    // return limits and the insolvency lists. An error ends it with "Error en
    // CalcularVariablesVorenta: " and its description (critical icon); what
    // was written stays.
    void CalcularVariablesVorenta(CDatos &datos, qint64 Idano, common::ReportVariableTable &tabla, int año);

    // The words of a payment term in days, as they stand mid-sentence: 1
    // "al contado", 30, 60 and 90 "N días", any other the empty text.
    static QString TextoPoliticaCobrosPagos(qint16 dias);

private:
    data::OConexionBasedatos *m_informes;
};

} // namespace businessplan
