#include "statements/sumas.h"

#include "common/vbmath.h"

namespace statements {

double suma(std::initializer_list<double> sumandos)
{
    // Once a partial sum is out of range it stays infinite or NaN, so one
    // check at the end raises what a check after each addition would.
    double total = 0.0;
    for (const double s : sumandos)
        total += s;
    return common::vbChecked(total);
}

} // namespace statements
