#include "report/documentoinforme.h"

#include "report/documentoinforme_p.h"

namespace report {

void DocumentoInforme::CrearToc()
{ }

int DocumentoInforme::PaginasToc() const
{
    return d->paginasToc;
}

} // namespace report
