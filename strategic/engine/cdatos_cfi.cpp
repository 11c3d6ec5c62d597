#include "strategic/engine/cdatos.h"

namespace strategic {

void CDatos::Calcular_CFI(qint32)
{ }

} // namespace strategic
