#include "report/documentoinforme.h"

#include "report/documentoinforme_p.h"

namespace report {

void DocumentoInforme::CombinarVariasTablas(data::Recordset &, bool)
{ }

void DocumentoInforme::QuitarCerosEnTablasDinamicas()
{ }

} // namespace report
