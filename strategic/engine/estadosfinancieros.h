#pragma once

#include "common/currency.h"
#include "statements/estadosanuales.h"

namespace common {
class MessageService;
}

namespace strategic {

// The statements of one run, aligned by position in the three collections:
// 1 is year N-1, 2 year N, 3 to 5 the projected years N+1 to N+3.
class c_estados_financieros
{
public:
    statements::C_Balances_Situacion Balances;
    statements::C_PYGs pygs;
    statements::C_Cashflows_indirectos CFIs;

    // Return on own funds of the year at position año, in percent: the
    // year's result over its own funds (position 1) or over the mean of the
    // previous and the current own funds (0 when that mean is not above 0
    // or either is negative). Any error shows "Error en
    // RentabilidadFinanciera: " + description through mensajes and gives 0.
    common::Currency RentabilidadFinanciera(qint16 año, common::MessageService &mensajes) const;
};

} // namespace strategic
