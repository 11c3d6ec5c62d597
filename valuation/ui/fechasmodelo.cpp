/*
 * Calendar arithmetic behind the year boxes: conAno moves a date to another year, and the three
 * functions after it build on it, with today's date passed in by the caller.
 */
#include "valuation/ui/fechasmodelo.h"

namespace valuation {

QDate conAno(QDate fecha, int ano)
{
    if (!fecha.isValid())
        return fecha;
    int dia = fecha.day();
    if (fecha.month() == 2 && dia == 29 && !QDate::isLeapYear(ano))
        dia = 28;
    return QDate(ano, fecha.month(), dia);
}

PeriodoHistorico periodoDesdeInicio(QDate desde, QDate hasta, QDate hoy)
{
    if (!desde.isValid())
        desde = hoy;
    // Counting both ends, 2010 gives 2015 and so six years; a valid hasta keeps its day and month.
    return { desde, conAno(hasta.isValid() ? hasta : desde, desde.year() + 5) };
}

PeriodoHistorico periodoDesdeFinal(QDate desde, QDate hasta, QDate hoy)
{
    if (!hasta.isValid())
        hasta = hoy;
    return { conAno(desde.isValid() ? desde : hasta, hasta.year() - 5), hasta };
}

FechasNuevoModelo formarFechas(const FechasNuevoModelo &fechas, int ano)
{
    FechasNuevoModelo r = fechas;
    if (!r.inicio.isValid())
        return r;
    r.inicio = conAno(r.inicio, ano);
    if (r.final.isValid())
        r.final = conAno(r.final, ano);
    return r;
}

} // namespace valuation
