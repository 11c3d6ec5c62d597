// The run of the statements entry: the refreshed report database, the
// checks, the projections, the statistics, the report variables and the
// charts.
#include "strategic/ui/entradaestados_p.h"
#include "strategic/ui/pantallacalculo.h"

namespace strategic {

void EntradaEstados::setPantallaCalculo(PantallaCalculo *pantalla)
{
    d->pantalla = pantalla;
}

void EntradaEstados::setPasoGraficos(PasoGraficos *paso)
{
    d->graficos = paso;
}

void EntradaEstados::setMostrarVisor(std::function<void()> mostrar)
{
    d->mostrarVisor = std::move(mostrar);
}

void EntradaEstados::setModeloGuardado(std::function<void()> releer)
{
    d->modeloGuardado = std::move(releer);
}

bool EntradaEstados::Calcular(bool, CDatos **)
{
    return false;
}

void EntradaEstados::cerrar()
{ }

} // namespace strategic
