#include "report/documentoinforme.h"

#include "report/documentoinforme_p.h"

namespace report {

void DocumentoInforme::IncluirTextoenInforme(qint64, qint64)
{ }

void DocumentoInforme::IncluirTextoFromRecordset(const QString &, const data::Recordset &, const QString &)
{ }

void DocumentoInforme::InsertarFotografia(const QString &, const QString &, qint16, qint16)
{ }

bool DocumentoInforme::ReemplazarTexto(const QString &, const QString &)
{
    return false;
}

bool DocumentoInforme::ReemplazarEnTexto(EditorTexto &, const QString &, const QString &)
{
    return false;
}

} // namespace report
