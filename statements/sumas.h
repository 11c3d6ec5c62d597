#pragma once

#include "common/vberror.h"
#include "common/vbmath.h"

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

// Squares a balance sheet through its cash line: the difference of its two
// totals, rounded to 2 decimals, goes into Tesoreria when it is not zero;
// gives the assets total after that. Serves every balance-sheet class with
// the members activo, Patrimonio_neto_y_Pasivo and the cash line.
template<class Balance> double cuadrarPorTesoreria(Balance &balance)
{
    double t = balance.activo.total();
    const double d = common::Round(common::vbSubtract(balance.Patrimonio_neto_y_Pasivo.total(), t), 2);
    if (d != 0.0) {
        double &tesoreria = balance.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria;
        tesoreria = common::vbAdd(tesoreria, d);
        t = balance.activo.total();
    }
    return t;
}

} // namespace statements
