#pragma once

#include <QString>

#include <QVariant>

namespace businessplan {

class EntradaPlan;

// The investment-budget rows of the wizard's step 2, on the entry's data
// sources presupuestoActivoFijo() and elementosInversion(). Every operation
// works on the current budget row and ends silently on a failure (false),
// leaving what was written before it. None of them runs the budget totals:
// the caller does, after a computed row and after a delete.

// "Añadir": a new row (every double column 0, key from DameKey, idempresa
// and idano of the model, cantidad 1) of the element the element list
// stands on: its code and name, its shortest period and both bounds. Saved,
// not computed.
bool AnadirActivoFijo(EntradaPlan &entrada);

// "Eliminar": deletes the current row; false when there is none.
bool EliminarActivoFijo(EntradaPlan &entrada);

// The element of the list's row `filaElemento` (0-based) chosen for the
// current row: the row takes its code, bounds, name and longest period, and
// is computed (CalcularPresupuestoInversion_Fila). The list stays where it
// stands: a new row does not copy the type chosen for another.
// Years of the row that the element's replace are told (information):
// into *aviso when given, for a window to show once the grid's edit is
// over, else through the entry's message service.
bool ElegirElementoInversion(EntradaPlan &entrada, int filaElemento, QString *aviso = nullptr);

// The list's row of the element named `descripcion` (from the first row);
// -1 when none.
int filaElementoInversion(EntradaPlan &entrada, const QVariant &descripcion);

// After an edit of periodo_amortizacion: the period kept within the row's
// bounds (upper bound first), each correction said through the entry's
// message service (information) and stored. False when the cell is empty or
// not a number: the edit's handling ends there.
bool ComprobarPeriodoActivoFijo(EntradaPlan &entrada);

// CalcularPresupuestoInversion_Fila: the staff rows read again (not while
// one holds an edit whose save failed), then the current row's VAT, total,
// depreciation rate and monthly depreciation, saved. False, with nothing written, without a row, on a period
// of 0 or when the row cannot be saved.
bool CalcularPresupuestoInversion_Fila(EntradaPlan &entrada);

} // namespace businessplan
