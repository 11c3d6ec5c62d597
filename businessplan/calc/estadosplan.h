#pragma once

#include "businessplan/calc/balancesituacion.h"
#include "businessplan/calc/cashflowindirecto.h"
#include "businessplan/calc/pyg.h"
#include "statements/keyedcollection.h"

namespace businessplan {

struct Entorno;
class LecturaPlan;

// The plan's yearly statements, keyed "Año " and the year number, addressed
// by 1-based position by every step: the balance sheets 0 to 5 (position 1
// the opening balance sheet, position y + 1 the end of plan year y), the
// profit-and-loss accounts 1 to 5 (position y is plan year y) and the
// cash-flow statements 1 to 6 (statement k ends at balance position k, so
// statement 1 is the start-up). The collections trap nothing themselves: a
// key not present is VB's error 5, a position out of range error 9.

class C_PYGs : public statements::KeyedCollection<C_PYG>
{
public:
    // The net turnover of every account: year 1 twelve times the monthly
    // sales, each later year the year before grown by "ventas" + (y - 1)
    // percent. Traps nothing: a missing plan row or a Null value throws.
    void Cargar_ImporteNetoCifradeNegocio(const LecturaPlan &plan);

    // The data checks of the plan row (codes 1, 2, 4 to 10, then 11 and 12
    // for the loans without a rate; a Null field passes), then every other
    // line of every account: cost of goods, staff, set-up costs in year 1,
    // general expenses, taxes, depreciation, the loans' interest and the
    // profit tax. Needs the turnover and the change in inventory. Traps
    // every error: "error en Cargar Datos C_Pygs: " and the description
    // (critical icon); the years not reached keep their values.
    void CargarDatos(const LecturaPlan &plan, const Entorno &entorno);

private:
    // The financial expense of accounts 1 to 5 from the two loans; ends
    // silently on an error.
    void CargarInteresesPrestamos(const LecturaPlan &plan, const Entorno &entorno);
};

class C_Balances_Situacion : public statements::KeyedCollection<C_Balance_Situacion>
{
public:
    // The stock of each projected year (the year's sales at cost times the
    // safety stock, to the cent) and the change in inventory of each account. Needs the
    // turnover; traps nothing.
    void CargarExistencias(C_PYGs &pygs, const LecturaPlan &plan);

    // Projects positions 2 to Count from the opening balance sheet, the
    // accounts and the plan: fixed assets, equity, profit tax, loans, VAT,
    // trade debtors and creditors by term, then every line of those years to
    // the cent and last the cash that squares each year. The plan row and
    // equity share one trap, "error en Cargar Datos:" and the description
    // (critical icon), which ends the projection; each other step traps its
    // own errors.
    void CargarDatos(const LecturaPlan &plan, const C_PYGs &pygs, const Entorno &entorno);

private:
    void CargarAmortizaciones(const LecturaPlan &plan);
    void Cargar_gestion_impuesto_beneficio(const C_PYGs &pygs, const Entorno &entorno);
    void Cargar_prestamos(const LecturaPlan &plan, const Entorno &entorno);
    void Cargar_IVAS(const LecturaPlan &plan, const C_PYGs &pygs, const Entorno &entorno);
    void CargarCobrosPagos(const LecturaPlan &plan, const C_PYGs &pygs);
    void CuadrarTesoreria();
};

class C_Cashflows_indirectos : public statements::KeyedCollection<C_Cashflow_indirecto>
{
public:
    // Kept for its owner; no operation reads it.
    bool MostrarError = false;

    // Fills statements 1 to 6 from the balance sheets and the accounts:
    // statement 1 the start-up from the opening balance sheet, statement k
    // plan year k - 1. A computed closing cash within one unit of the
    // balance sheet's cash takes the balance sheet's; a wider difference
    // shows the mismatch message (exclamation icon) when MostrarError and
    // keeps its own. Ends silently on an error.
    void CargarDatos(const C_PYGs &pygs, const C_Balances_Situacion &balances, bool MostrarError,
                     const Entorno &entorno);
};

} // namespace businessplan
