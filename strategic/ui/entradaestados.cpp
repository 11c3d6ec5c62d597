/*
 * Builds the statements entry's private state and gives access to it. One Datos holds the
 * collaborators, the calculation object and the grid, and the accessors return references into it,
 * valid only while the entry lives.
 */
#include "strategic/ui/entradaestados.h"

#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/programcontext.h"
#include "common/uniformsource.h"
#include "strategic/ui/entradaestados_p.h"

namespace strategic {

// Copying Entradas copies references, so the databases, message service and program object must
// outlive the entry. SimboloMoneda() is called once here for CDatos, while simboloMoneda() asks
// the program again each time.
EntradaEstados::Datos::Datos(const Entradas &e)
    : entradas(e)
    , tdatos(std::make_unique<CDatos>(CDatos::Entradas { e.empresa, e.informes, e.mensajes, e.aleatorios,
                                                         e.programa.SimboloMoneda(), e.programa.LocalPath,
                                                         e.variables }))
{ }

EntradaEstados::EntradaEstados(Entradas entradas, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Datos>(entradas))
{ }

// Defined here because unique_ptr needs the complete Datos to delete it; the header only declares
// that type.
EntradaEstados::~EntradaEstados() = default;

std::unique_ptr<EntradaEstados> EntradaEstados::delPrograma()
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    // Both pointers are dereferenced below, so this test must come first.
    if (!contexto.Miconexion || !contexto.baseDatosInformes)
        return nullptr;
    return std::make_unique<EntradaEstados>(Entradas { *contexto.Miconexion, *contexto.baseDatosInformes,
                                                       *common::messages(), common::fixedSeedSource(),
                                                       contexto.programa(), contexto.variablesInformes });
}

CDatos &EntradaEstados::Tdatos()
{
    return *d->tdatos;
}

const EntradaEstados::Entradas &EntradaEstados::entradas() const
{
    return d->entradas;
}

ContenidoGrid &EntradaEstados::grid()
{
    return d->grid;
}

QString EntradaEstados::simboloMoneda() const
{
    return d->entradas.programa.SimboloMoneda();
}

} // namespace strategic
