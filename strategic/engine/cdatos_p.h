#pragma once

#include "strategic/engine/cdatos.h"

namespace strategic {

// What the projection of the accounts resolved once per run.
struct CDatos::PlanPYG
{
};

// The run's key block, row writer and measures.
struct CDatos::EstadoRun
{
};

} // namespace strategic
