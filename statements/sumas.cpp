#include "statements/sumas.h"

#include "common/vbmath.h"

namespace statements {

double suma(std::initializer_list<double> sumandos)
{
    double total = 0.0;
    for (const double s : sumandos)
        total = common::vbAdd(total, s);
    return total;
}

} // namespace statements
