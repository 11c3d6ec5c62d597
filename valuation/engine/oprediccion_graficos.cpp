// The history charts of the results step. Not drawn yet: each answers at
// once, so the results step runs through them.
#include "valuation/engine/oprediccion.h"

#include "common/reportvariables.h"

namespace valuation {

void OPrediccion::grafico_eficiencia_renovacionactivos(qint64, common::ReportVariableTable &)
{ }
void OPrediccion::Grafico_historico_CC_Explotacion(qint64, common::ReportVariableTable &)
{ }
void OPrediccion::Grafico_historico_flte_dot_amortizacion(qint64, common::ReportVariableTable &)
{ }
void OPrediccion::Grafico_Dotacion_Amortizacion(qint64, common::ReportVariableTable &)
{ }
void OPrediccion::Grafico_historico_prestamos(qint64, common::ReportVariableTable &)
{ }
void OPrediccion::Grafico_historico_flte(qint64, common::ReportVariableTable &)
{ }
void OPrediccion::Grafico_historico_intereses(qint64, common::ReportVariableTable &)
{ }
void OPrediccion::Grafico_historico_var_fijo(qint64, common::ReportVariableTable &)
{ }
void OPrediccion::grafico_evolucion_af(qint64, common::ReportVariableTable &)
{ }
void OPrediccion::Grafico_historico_flte_nof(qint64, common::ReportVariableTable &)
{ }
void OPrediccion::GraficoResultadoNeto(qint64, common::ReportVariableTable &)
{ }
void OPrediccion::Grafico_Historico_Obsolescencia(qint64, common::ReportVariableTable &)
{ }
void OPrediccion::Grafico_Evolucion_Per_Bolsa(qint64, common::ReportVariableTable &)
{ }
void OPrediccion::Garfico_CMIValoracion()
{ }

} // namespace valuation
