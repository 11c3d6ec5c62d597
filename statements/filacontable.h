#pragma once

#include "common/currency.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace data {
class Recordset;
}

namespace statements {

class C_PYG;

// The statement row: one row of table contablebpgc holds the balance sheet,
// the profit-and-loss account and the cash-flow statement of one year, one
// Double column per line, with the sign under which the statement member
// holds it. The same layout serves the company database (entered years, one
// row per model and calendar year) and the local run database (projected
// years, one row per year and experiment).
//
// Columns are named as the statements spell them ("PYG6" and "pyg6",
// "NABVI", "600"); the recordset finds them without regard to case and
// quotes the physical, lower-case name, so that the names that are numbers
// need no care here. Values are always bound.
//
// The readers and writers themselves are the statements' own members:
// C_Balance_Situacion::Cargar_Datos and Guardar_Datos, C_PYG::Cargar_Datos,
// C_Cashflow_indirecto::Guardar_Datos, and the profit-and-loss writer below.

// Every column of contablebpgc in lower case: the key and flag columns
// (idcontablebpgc, idempresa, idano, ano, proyeccion, idexperimento,
// masprobable), then the balance, profit-and-loss and cash-flow columns.
const QStringList &columnasContableBPGC();

// The writers of the statement row put their values into a row sink, one
// column at a time, addressed by the writer's fixed list of columns and the
// column's position in it. The company database takes them through a
// recordset (by name); a projection run maps each list once to the bind
// positions of its one INSERT.
enum class ListaFila {
    // C_Balance_Situacion::Guardar_Datos: the balance columns, nta, the totals.
    Balance,
    // GuardarColumnasPYG: the line columns a projection writes, then the
    // computed pyg4 ... pyg20.
    PYG,
    // GuardarColumnasPYGFinales: rentabilidadfinanciera, gastosexplotacion, PYGB.
    PYGFinales,
    // C_Cashflow_indirecto::Guardar_Datos: the 33 cash-flow columns.
    Cashflow,
};

// The columns of a writer's list in writing order, spelled as the writer
// spells them (PYGB of PYGFinales is the column pygb of PYG once more).
const QStringList &columnasLista(ListaFila lista);

class DestinoFila
{
public:
    virtual ~DestinoFila();
    // The value of the column at `posicion` (0-based) of `lista`. May throw
    // common::VbError; the writer's own trap reports it.
    virtual void poner(ListaFila lista, int posicion, double valor) = 0;
};

// The current row of a recordset, column by name; the caller commits.
class DestinoRecordset final : public DestinoFila
{
public:
    explicit DestinoRecordset(data::Recordset &rs)
        : m_rs(rs)
    { }
    void poner(ListaFila lista, int posicion, double valor) override;

private:
    data::Recordset &m_rs;
};

// Sets every Null field of the current row to 0 in the recordset's copy of
// the row; cancelUpdate() brings the Nulls back, so that the database keeps
// them. Throws common::VbError without a current row.
void ponerNulosACero(data::Recordset &rs);

// A column of the current row as a Double (VB's CDbl). Throws common::VbError.
double leerColumna(const data::Recordset &rs, QStringView columna);

// The profit-and-loss columns of a projected year, in the order in which
// the saving of a run writes them: first the line columns that a projection
// writes (pyg1 ... 669) and the computed pyg4, pyg7, pyg8, pyg13, pyg14,
// pyga1, pygb, BAI, PYG19 (the tax) and pyg20 (the result of the year); the
// balance and cash-flow columns come next (Guardar_Datos of those
// statements); last rentabilidadfinanciera (the return on own funds of the
// row's year in percent, four decimals), gastosexplotacion (the sum of the
// absolute values of personnel, depreciation, other operating expenses and
// supplies) and PYGB once more. The lines pyg10, PYG11, pyg12, pyg15, pyg16
// and pyg17 are never written. Nothing is committed, and errors
// (common::VbError: a missing column, no current row) reach the caller,
// whose trap reports them; the columns assigned before stay assigned. A sum
// out of the Double range is an overflow error, as in the account.
void GuardarColumnasPYG(const C_PYG &pyg, DestinoFila &fila);
void GuardarColumnasPYGFinales(const C_PYG &pyg, DestinoFila &fila, common::Currency rentabilidadFinanciera);
// Both, one after the other.
void Guardar_Datos_PYG(const C_PYG &pyg, DestinoFila &fila, common::Currency rentabilidadFinanciera);
// The same into the current row of a recordset.
void GuardarColumnasPYG(const C_PYG &pyg, data::Recordset &rs);
void GuardarColumnasPYGFinales(const C_PYG &pyg, data::Recordset &rs,
                               common::Currency rentabilidadFinanciera);
void Guardar_Datos_PYG(const C_PYG &pyg, data::Recordset &rs, common::Currency rentabilidadFinanciera);

} // namespace statements
