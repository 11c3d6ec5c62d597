// The financing, cost-of-capital and value variables of the results step,
// and the price-earnings analysis.
#include "valuation/engine/oprediccion.h"

#include "common/reportvariables.h"

namespace valuation {

void OPrediccion::guardarFinanciacionYValor(common::ReportVariableTable &, qint64, const QSqlRecord &)
{ }

void OPrediccion::GuardarResultados_PER(common::ReportVariableTable &, double, double, double)
{ }

} // namespace valuation
