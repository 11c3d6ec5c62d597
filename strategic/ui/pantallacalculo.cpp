#include "strategic/ui/pantallacalculo.h"

#include "common/elapsedclock.h"

namespace strategic {

PantallaCalculo::~PantallaCalculo() = default;
PasoGraficos::~PasoGraficos() = default;

std::optional<QString> EstimacionTiempo::actualizar(int, double)
{
    return std::nullopt;
}

ProgresoCalculo::ProgresoCalculo(PantallaCalculo *pantalla, common::ElapsedClock &reloj)
    : m_pantalla(pantalla)
    , m_reloj(reloj)
{ }

ProgresoCalculo::~ProgresoCalculo() = default;

void ProgresoCalculo::step(const QString &)
{ }
void ProgresoCalculo::processEvents()
{ }
void ProgresoCalculo::mostProbableDone()
{ }
void ProgresoCalculo::experimentDone(int, int)
{ }
void ProgresoCalculo::experimentsDone()
{ }
void ProgresoCalculo::beforeStatistics()
{ }
void ProgresoCalculo::beforeFinalProjection()
{ }

} // namespace strategic
