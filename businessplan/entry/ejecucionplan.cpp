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
    informar(QStringLiteral("Calculando Presupuestos de Inversión"));
    // A funding refused (no staff, no budget, no convergence, a failure)
    // has said why: nothing is computed or rated on what it refused.
    if (entrada.CalcularPresupuestoInversion_Totales().estado != ResultadoFinanciacion::Estado::Financiado)
        return nullptr;
    // The plan as the funding left it, so that the data checks read the
    // rows as they are now, not those of the run before.
    datos->CargarDatos(entrada.idano(), false);
    // The statements once more on collections of their own: what lasts is
    // what they report.
    datos->ejecutarPipeline(entrada.idano(), false, progreso);
    return datos;
}

} // namespace businessplan
