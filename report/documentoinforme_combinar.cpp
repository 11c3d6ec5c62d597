#include "report/documentoinforme.h"

#include "report/documentoinforme_p.h"

namespace report {

void DocumentoInforme::Combinar_Click(bool)
{ }

void DocumentoInforme::CombinarVariables(bool)
{ }

void DocumentoInforme::CombinarDocumento()
{ }

bool DocumentoInforme::reemplazar(EditorTexto &, const QString &, const QString &)
{
    return false;
}

void DocumentoInforme::SaltosdePagina()
{ }

void DocumentoInforme::Combinar_Finalizado(bool)
{ }

} // namespace report
