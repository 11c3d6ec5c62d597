/*
 * Values a plan on two sides and joins the results into one epigraph number. valorarCuadroMando
 * drives the rest: it turns the average return into a gauge position and that into the economic
 * verdict, then turns each year's treasury into a light and the five lights into the financial
 * verdict. The helpers keep no state and take plain values, so they work without a loaded plan.
 * The name functions index their word lists by enumerator value, so an enumerator added or moved
 * needs the same change in its list and, for the verdicts, in the epigraph table.
 */
#include "businessplan/calc/cuadromando.h"

#include "businessplan/calc/cdatos.h"
#include "common/vberror.h"
#include "common/vbmath.h"

#include <algorithm>

namespace businessplan {

// The words in the order of each enumeration.
QString nombreSemaforo(Semaforo semaforo)
{
    static constexpr const char *nombres[] = { "Rojo", "Naranja", "Verde" };
    return QString::fromLatin1(nombres[int(semaforo)]);
}

QString nombreDiagnostico(DiagnosticoFinanciero diagnostico)
{
    static constexpr const char *nombres[] = { "Insolvente", "RiesgoInsolvencia", "Solvente" };
    return QString::fromLatin1(nombres[int(diagnostico)]);
}

QString nombreDiagnostico(DiagnosticoEconomico diagnostico)
{
    static constexpr const char *nombres[] = { "Rechazo", "PosibleRechazo", "Aceptacion", "Execelente" };
    return QString::fromLatin1(nombres[int(diagnostico)]);
}

QString nombreEpigrafe(int epigrafe)
{
    return QStringLiteral("Epi%1").arg(epigrafe);
}

double posicionCuadroMando(double rentabilidad, double tasaLibreRiesgo)
{
    using common::vbDivide;
    using common::vbMultiply;
    if (rentabilidad > 0.0) {
        // With a rate of 3 a return of 9 gives 9 / 18 * 75 + 25 = 62.5; a return of 18 gives
        // exactly 100 and stays there, and only a larger one drops to 98.
        const double p = vbDivide(rentabilidad, vbMultiply(tasaLibreRiesgo, 6.0)) * 75.0 + 25.0;
        return p > 100.0 ? 98.0 : p;
    }
    // With a rate of 3 a return of -3 gives -3 / 6 * 25 + 25 = 12.5, while one below -6 would turn
    // negative and becomes 2.
    const double p = vbDivide(rentabilidad, vbMultiply(tasaLibreRiesgo, 2.0)) * 25.0 + 25.0;
    return p < 0.0 ? 2.0 : p;
}

DiagnosticoEconomico diagnosticoEconomico(double posicion, bool autoempleo)
{
    if (posicion <= 25.0)
        return DiagnosticoEconomico::Rechazo;
    if (posicion <= 50.0 && !autoempleo)
        return DiagnosticoEconomico::PosibleRechazo;
    if (posicion <= 75.0)
        return DiagnosticoEconomico::Aceptacion;
    return DiagnosticoEconomico::Excelente;
}

Semaforo semaforoAño(double tesoreria, double pasivoCorriente, double umbral)
{
    if (tesoreria <= 0.0)
        return Semaforo::Rojo;
    if (tesoreria <= pasivoCorriente * umbral)
        return Semaforo::Naranja;
    return Semaforo::Verde;
}

DiagnosticoFinanciero diagnosticoFinanciero(std::span<const Semaforo> semaforos)
{
    const auto hay = [&](Semaforo s) {
        return std::find(semaforos.begin(), semaforos.end(), s) != semaforos.end();
    };
    // The order decides: one red year outweighs any amber ones, and an empty span falls through to
    // Solvente.
    if (hay(Semaforo::Rojo))
        return DiagnosticoFinanciero::Insolvente;
    if (hay(Semaforo::Naranja))
        return DiagnosticoFinanciero::RiesgoInsolvencia;
    return DiagnosticoFinanciero::Solvente;
}

int epigrafe(DiagnosticoFinanciero financiero, DiagnosticoEconomico economico)
{
    // Rows by financial verdict; columns Rechazo, PosibleRechazo, Aceptacion, Execelente.
    static constexpr int tabla[3][4] = {
        { 1, 12, 4, 7 },
        { 2, 11, 5, 8 },
        { 3, 10, 6, 9 },
    };
    return tabla[int(financiero)][int(economico)];
}

ValoracionCuadroMando valorarCuadroMando(CDatos &datos)
{
    if (!datos.cargado() || !datos.Balances)
        throw common::VbError::objectNotSet();
    ValoracionCuadroMando v;
    v.rentabilidad = datos.RentabilidadMedia();
    v.posicion = posicionCuadroMando(v.rentabilidad, datos.TasaLibreRiesgo);
    for (int año = 1; año <= 5; ++año) {
        // Position 1 is the opening balance sheet, so plan year 1 is read at position 2.
        const C_Balance_Situacion &b = *datos.Balances->Item(año + 1);
        v.semaforos[año - 1]
            = semaforoAño(b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria,
                          b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.total(), datos.UmbralInsolvencia);
    }
    v.financiero = diagnosticoFinanciero(v.semaforos);
    v.economico = diagnosticoEconomico(v.posicion, datos.autoempleo);
    v.epigrafe = epigrafe(v.financiero, v.economico);
    return v;
}

} // namespace businessplan
