#pragma once

#include <QDate>

namespace valuation {

// A date with another year, day and month kept; 29 February of a year
// without it gives 28 February. An invalid date stays invalid.
QDate conAno(QDate fecha, int ano);

// The history window's period after one of its year boxes changed: the
// other box moves so that the period covers six years. A box without a
// valid date takes today's date first.
struct PeriodoHistorico
{
    QDate desde;
    QDate hasta;
    friend bool operator==(const PeriodoHistorico &, const PeriodoHistorico &) = default;
};
PeriodoHistorico periodoDesdeInicio(QDate desde, QDate hasta, QDate hoy);
PeriodoHistorico periodoDesdeFinal(QDate desde, QDate hasta, QDate hoy);

// The new-model dialog: the start and end dates take the year of the year
// box, first the start and then the end. An empty date stops there: it and
// the one after it keep their values.
struct FechasNuevoModelo
{
    QDate inicio;
    QDate final;
    friend bool operator==(const FechasNuevoModelo &, const FechasNuevoModelo &) = default;
};
FechasNuevoModelo formarFechas(const FechasNuevoModelo &fechas, int ano);

// What the dialog opens with: year 2003, both dates 13/10/2005.
inline constexpr int AnoNuevoModelo = 2003;
inline QDate fechaNuevoModelo()
{
    return QDate(2005, 10, 13);
}
// The period list's entry of a range between two dates (its seventh).
inline constexpr int PosicionEntreFechas = 6;

} // namespace valuation
