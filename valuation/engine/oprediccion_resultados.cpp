// The results step: the report variables of a valuation run.
#include "valuation/engine/oprediccion.h"

#include "common/reportvariables.h"

namespace valuation {

bool OPrediccion::GuardarResultados(qint16, qint32, qint64)
{
    return true;
}

void OPrediccion::guardarValorEmpresa(common::ReportVariableTable &)
{ }
void OPrediccion::guardarNombresYActividad(common::ReportVariableTable &)
{ }
void OPrediccion::guardarSeriesHistoricas(common::ReportVariableTable &)
{ }
void OPrediccion::guardarAnosPeriodo(common::ReportVariableTable &)
{ }
void OPrediccion::guardarSeriesProyectadas(common::ReportVariableTable &)
{ }

} // namespace valuation
