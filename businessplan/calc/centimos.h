#pragma once

#include "common/vbmath.h"

#include <cmath>

namespace businessplan {

// An amount to the cent as the report prints it: half away from zero on the
// decimal value. Away from half a cent the binary product rounds the same,
// without the decimal text.
inline double aCentimo(double importe)
{
    const double centimos = importe * 100.0;
    const double resto = centimos - std::floor(centimos);
    const double r = std::abs(resto - 0.5) > std::abs(centimos) * 1e-13 + 1e-9 && std::abs(centimos) < 1e15
        ? std::round(centimos) / 100.0
        : common::roundHalfAwayFromZeroDecimal(importe, 2);
    return r == 0.0 ? 0.0 : r;
}

} // namespace businessplan
