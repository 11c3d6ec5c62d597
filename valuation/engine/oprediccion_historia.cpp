// The history statistics, ratios and year lists of the results step.
#include "valuation/engine/oprediccion.h"

#include "common/reportvariables.h"

namespace valuation {

bool OPrediccion::guardarEstadisticasHistoricas(common::ReportVariableTable &, qint32, qint64,
                                                const QList<QSqlRecord> &)
{
    return true;
}

QString CambiarUltimaComaPorY(const QString &lista)
{
    return lista;
}

} // namespace valuation
