#pragma once

#include "common/vberror.h"

#include <initializer_list>

namespace statements {

// The sum of the statement amounts as VB adds Doubles: a result beyond the
// Double range is an overflow error (common::VbError).
double suma(std::initializer_list<double> sumandos);

// The total of a node that answers 0 when its sum raises an arithmetic error.
template<class F> double ceroSiError(F &&calculo)
{
    try {
        return calculo();
    } catch (const common::VbError &) {
        return 0.0;
    }
}

} // namespace statements
