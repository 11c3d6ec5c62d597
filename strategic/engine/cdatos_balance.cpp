#include "strategic/engine/cdatos.h"

namespace strategic {

void CDatos::Calcular_Proyecciones_Balance(qint32)
{ }

} // namespace strategic
