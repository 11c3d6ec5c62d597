#include "strategic/engine/cdatos.h"

#include "strategic/engine/cdatos_p.h"

namespace strategic {

void CDatos::CalcularEstadisticos()
{ }

void CDatos::AnalisisPorExperimentos(c_Estadistico &, double)
{ }

void CDatos::AnalisisPorAñosINT(c_Estadistico &, double)
{ }

} // namespace strategic
