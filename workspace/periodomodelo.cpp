#include "workspace/periodomodelo.h"

namespace workspace {

std::optional<PeriodoModelo> TextoPeriodoModelo(common::ProgramId, const QVariant &, const QVariant &,
                                                const QVariant &)
{
    return std::nullopt;
}

} // namespace workspace
