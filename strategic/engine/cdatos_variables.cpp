#include "strategic/engine/cdatos.h"

#include "strategic/engine/resultgrid.h"

namespace strategic {

ResultGrid::~ResultGrid() = default;

void CDatos::CalcularVariables(const ResultGrid &, RunProgress *)
{ }

void CDatos::CalcularVariablesGraficos(common::ReportVariableTable &)
{ }

void CDatos::CalcularVariablesAno(const ResultGrid &, quint8, RunProgress *)
{ }

void CDatos::CalcularVariablesVorenta(common::ReportVariableTable &)
{ }

} // namespace strategic
