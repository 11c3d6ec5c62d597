#pragma once

#include <QString>

#include <array>
#include <span>

namespace businessplan {

class CDatos;

// The rules of the balanced-scorecard valuation of a plan: the gauge position
// of the average return against the risk-free rate (the economic side), a
// traffic light per projected year from its cash against the insolvency
// threshold (the financial side), both verdicts and the epigraph that names
// their combination. The words they answer are the names of the pictures
// of the installation data and of the stored epigraph, spelt as those are.

enum class Semaforo { Rojo, Naranja, Verde };
enum class DiagnosticoFinanciero { Insolvente, RiesgoInsolvencia, Solvente };
enum class DiagnosticoEconomico { Rechazo, PosibleRechazo, Aceptacion, Excelente };

// "Rojo", "Naranja", "Verde".
QString nombreSemaforo(Semaforo semaforo);
// "Insolvente", "RiesgoInsolvencia", "Solvente".
QString nombreDiagnostico(DiagnosticoFinanciero diagnostico);
// "Rechazo", "PosibleRechazo", "Aceptacion", "Execelente" (the picture's
// name keeps that spelling).
QString nombreDiagnostico(DiagnosticoEconomico diagnostico);
// "Epi1" to "Epi12".
QString nombreEpigrafe(int epigrafe);

// The gauge position (0 to 100) of the average return `rentabilidad` against
// `tasaLibreRiesgo`, both in percent: a positive return at 25 + 75 times its
// share of six times the rate (98 past 100), any other at 25 + 25 times its
// share of twice the rate (2 below 0). A rate of 0 is a division error
// (common::VbError), never an infinite position.
double posicionCuadroMando(double rentabilidad, double tasaLibreRiesgo);

// The economic verdict of a position: up to 25 "Rechazo", up to 50
// "PosibleRechazo" (not for a self-employment plan, which goes on to
// "Aceptacion"), up to 75 "Aceptacion", above "Execelente".
DiagnosticoEconomico diagnosticoEconomico(double posicion, bool autoempleo);

// The light of one year: its cash at or below 0 red, up to the threshold
// amount (`umbral`, a fraction, times the current liabilities) amber, above
// it green.
Semaforo semaforoAño(double tesoreria, double pasivoCorriente, double umbral);

// Any red year "Insolvente", else any amber year "RiesgoInsolvencia", else
// "Solvente".
DiagnosticoFinanciero diagnosticoFinanciero(std::span<const Semaforo> semaforos);

// The epigraph (1 to 12) of the two verdicts.
int epigrafe(DiagnosticoFinanciero financiero, DiagnosticoEconomico economico);

// The whole valuation of a loaded plan, for the picture that shows it.
struct ValoracionCuadroMando
{
    double rentabilidad = 0.0;
    double posicion = 0.0;
    // Plan years 1 to 5.
    std::array<Semaforo, 5> semaforos {};
    DiagnosticoFinanciero financiero = DiagnosticoFinanciero::Solvente;
    DiagnosticoEconomico economico = DiagnosticoEconomico::Rechazo;
    int epigrafe = 0;
};

// The valuation of `datos`: its average return (CDatos::RentabilidadMedia,
// whose warnings go to its messages) against its risk-free rate, and the
// lights of balance positions 2 to 6 from their cash (Tesoreria) against
// UmbralInsolvencia times their current liabilities. Draws and stores
// nothing. Without a load that went through (error 91), or with a risk-free
// rate of 0, it throws common::VbError for the caller's trap.
ValoracionCuadroMando valorarCuadroMando(CDatos &datos);

} // namespace businessplan
