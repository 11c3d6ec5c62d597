/*
 * Entry point for generating the strategic plan report: generar passes its workspace and
 * definition on and returns that step's result unchanged. The parts and the report routine live in
 * a private structure that lasts as long as the object.
 */
#include "report/strategic/widgets/caminohalvex.h"

#include "strategic/ui/entradaestados.h"
#include "strategic/ui/pantallacalculo.h"

namespace informeplan {

// Defined here, so the destructor is defaulted in this file too: unique_ptr needs the complete
// type to delete it.
struct CaminoHalvex::Datos
{
    Piezas piezas;
    Corvane2008 rutina;
    std::unique_ptr<strategic::EntradaEstados> entrada;
};

CaminoHalvex::CaminoHalvex()
    : CaminoHalvex(Piezas {})
{ }

CaminoHalvex::CaminoHalvex(Piezas piezas)
    : d(std::make_unique<Datos>())
{
    d->piezas = std::move(piezas);
}

CaminoHalvex::~CaminoHalvex() = default;

Corvane2008 &CaminoHalvex::rutina()
{
    // A reference into the private data, valid only while this object lives.
    return d->rutina;
}

QList<CaminoHalvex::Imagen> CaminoHalvex::imagenesInforme(const QString &, const QString &)
{
    return {};
}

bool CaminoHalvex::generar(workspace::EspacioInforme &espacio, const workspace::DefinicionInforme &definicion)
{
    return IniciarInformePlanEstrategico(espacio, definicion);
}

QString CaminoHalvex::nombrePdf(workspace::EspacioInforme &)
{
    return QString();
}

bool CaminoHalvex::IniciarInformePlanEstrategico(workspace::EspacioInforme &, const workspace::DefinicionInforme &)
{
    return false;
}

bool CaminoHalvex::CalcularPlanEstrategico(workspace::EspacioInforme &, strategic::CDatos **)
{
    return false;
}

void CaminoHalvex::ComponerInformePlanEstrategico(workspace::EspacioInforme &) { }

void CaminoHalvex::IncluirTextoInicial(workspace::EspacioInforme &) { }

void CaminoHalvex::GenerarTextoAnalisis(workspace::EspacioInforme &, const workspace::DefinicionInforme &) { }

} // namespace informeplan
