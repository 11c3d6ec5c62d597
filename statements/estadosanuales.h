#pragma once

#include "statements/balancesituacion.h"
#include "statements/cashflowindirecto.h"
#include "statements/keyedcollection.h"
#include "statements/pyg.h"

namespace statements {

// The statements of the years of an analysis, one collection per kind, keyed
// without regard to case. In a strategic-plan run the three hold the same
// years at the same positions: 1 is year N-1, 2 year N, 3 to 5 the projected
// years, under the keys "Año N-1", "Año N", "Año N+1" to "Año N+3".

class C_Balances_Situacion : public KeyedCollection<C_Balance_Situacion>
{
};

class C_PYGs : public KeyedCollection<C_PYG>
{
};

class C_Cashflows_indirectos : public KeyedCollection<C_Cashflow_indirecto>
{
public:
    // Kept for its owner; no operation of the collection reads it.
    bool MostrarError = false;
};

} // namespace statements
