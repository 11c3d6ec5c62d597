#include "businessplan/entry/ejecucionplan.h"

#include "businessplan/calc/cdatos.h"
#include "businessplan/entry/entradaplan.h"

namespace businessplan {

std::unique_ptr<CDatos>
CalcularPresupuestoInversion_Totales_cmd(EntradaPlan &entrada, const CrearCalculo &crear, Progreso *progreso)
{
    const auto informar = [progreso](const QString &texto) {
        if (progreso)
            progreso->Informacion(texto);
    };
    std::unique_ptr<CDatos> datos = crear();
    informar(QStringLiteral("Cargando Datos..."));
    // The plan as stored before this run.
    datos->CargarDatos(entrada.idano(), false);
    informar(QStringLiteral("Calculando Presupuestos de Inversión"));
    entrada.CalcularPresupuestoInversion_Totales();
    // The statements once more from the plan row as now stored, on
    // collections of their own: what lasts is what they report.
    datos->ejecutarPipeline(entrada.idano(), false, progreso);
    return datos;
}

} // namespace businessplan
