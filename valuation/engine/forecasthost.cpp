/*
 * Anchors the interface's virtual destructor in a single translation unit.
 */
#include "valuation/engine/forecasthost.h"

namespace valuation {

ForecastHost::~ForecastHost() = default;

} // namespace valuation
