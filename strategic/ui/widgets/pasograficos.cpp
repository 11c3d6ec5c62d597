/*
 * Draws the scenario charts as one step of a run: construction starts the reading of the masks,
 * and dibujar opens the report variables and passes them to a GraficosEscenarios that lives for
 * that call.
 */
#include "strategic/ui/widgets/pasograficos.h"

#include "common/errortrap.h"
#include "common/reportvariables.h"
#include "strategic/engine/cdatos.h"
#include "strategic/ui/widgets/graficosescenarios.h"

namespace strategic {

// The body reads the path from m_entradas because `entradas` has already been moved from.
PasoGraficosEscenarios::PasoGraficosEscenarios(Entradas entradas)
    : m_entradas(std::move(entradas))
{
    // Read while the run that comes before the charts goes on.
    GraficosEscenarios::leerMascarasAntes(m_entradas.LocalPath);
}

bool PasoGraficosEscenarios::dibujar(CDatos &datos)
{
    QString error;
    const std::unique_ptr<common::ReportVariableTable> variables = m_entradas.variables.open(0, &error);
    if (!variables) {
        common::showErrorWithPrefix(datos.mensajes(), u"Error en CalcularGraficos: ", error);
        return false;
    }
    GraficosEscenarios graficos(
        { datos, m_entradas.ventana, m_entradas.variables, m_entradas.LocalPath, m_entradas.LocalPath_UAC });
    return graficos.CalcularGraficos(*variables);
}

} // namespace strategic
