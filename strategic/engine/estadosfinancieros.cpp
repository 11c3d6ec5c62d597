#include "strategic/engine/estadosfinancieros.h"

namespace strategic {

common::Currency c_estados_financieros::RentabilidadFinanciera(qint16, common::MessageService &) const
{
    return {};
}

} // namespace strategic
