#include "strategic/engine/cdatos.h"

#include "strategic/engine/cdatos_p.h"
#include "strategic/engine/runprogress.h"

namespace strategic {

void CDatos::Inicializar_Calcular_Proyecciones(RunProgress &)
{ }

bool CDatos::runProjections(int, RunProgress &)
{
    return false;
}

void CDatos::CargarDefinicionesProyeccion(RunProgress &)
{ }

void CDatos::GuardarProyecciones(qint32)
{ }

} // namespace strategic
