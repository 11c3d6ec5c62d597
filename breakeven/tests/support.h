#pragma once

// What the break-even tests share: a report window's stand-in that lends a
// surface measuring with the fixed metrics.
#include "common/drawingsurface.h"
#include "common/drawingsurfaceowner.h"
#include "common/textmetrics.h"

namespace breakeventest {

class Ventana final : public common::DrawingSurfaceOwner
{
public:
    common::DrawingSurface &drawingSurface() override { return m_superficie; }
    common::DrawingSurface &superficie() { return m_superficie; }

private:
    common::DrawingSurface m_superficie { common::fixedTextMetrics() };
};

} // namespace breakeventest
