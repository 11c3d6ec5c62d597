/*
 * Adds the break-even chart to a report if the chosen analyses ask for it. The exported function
 * reads the account-plan flag and calls the local one, which checks the list, clears old pictures,
 * checks the data, runs the valuation and has a chart object draw on the report window's surface.
 * Each stage that cannot go on ends the run with false.
 */
#include "workspace/widgets/puntomuertoinforme.h"

#include "breakeven/puntomuerto.h"
#include "common/omiprograma.h"
#include "common/programcontext.h"
#include "common/reportvariables.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "workspace/textoinforme.h"
#include "workspace/widgets/caminoinforme.h"

#include <QFile>

#include <memory>

namespace workspace {

namespace {

bool puntoMuerto(EspacioInforme &e, const DatosPuntoMuerto &hayDatos, qint16 tablaVariables, bool bpgc)
{
    data::Recordset &analisis = e.Analisisdata();
    if (!analisis.isOpen())
        return false;
    analisis.requery();
    analisis.moveFirst();
    // The list is read again and searched from its first row, so the place where another step left
    // the cursor does not matter.
    if (!analisis.find(data::Recordset::fieldEquals(QStringLiteral("idanalisis"), 13))) {
        analisis.requery();
        return false;
    }
    common::ProgramContext &contexto = e.contexto();
    const common::OMiPrograma &programa = contexto.programa();
    // Each run deletes the three pictures first: no picture of an earlier run.
    for (qint32 escenario = 1; escenario <= 3; ++escenario)
        QFile::remove(common::breakEvenPicturePath(programa, escenario));
    if (!hayDatos || !hayDatos(e, bpgc))
        return false;
    qint64 idano = e.modelo(u"idano").toLongLong();
    qint64 idempresa = e.empresa(u"idempresa").toLongLong();
    // An exception from the valuation ends here and the run goes on to the chart; the outer catch
    // would have ended it with false.
    try {
        CorvaneModule::CalcularValoracion();
    } catch (...) { }
    e.TextoPeriodoModelo();
    InformeCamino *informe = e.Analisis();
    common::DrawingSurfaceOwner *superficie = informe ? informe->propietarioSuperficie() : nullptr;
    // No report window and a window without a surface are treated alike. The old pictures are
    // already deleted by then.
    if (!superficie)
        return false;
    breakeven::EntornoPuntoMuerto entorno;
    entorno.programa = &e.conexion();
    entorno.variables = contexto.variablesInformes;
    entorno.objetoPrograma = &programa;
    std::unique_ptr<breakeven::Corvanevalorespuntomuertobase> pm;
    if (bpgc)
        pm = std::make_unique<breakeven::Corvanevalorespuntomuerto2008>(entorno);
    else
        pm = std::make_unique<breakeven::Corvanevalorespuntomuerto>(entorno);
    pm->conn = e.conexion().ConexionPersistente();
    pm->Inicializar(*superficie);
    pm->VerSelectores(false);
    qint32 dias = e.NumeroDiasPeriodo();
    // Only scenario 1 is drawn, though the pictures of all three were deleted above.
    qint32 escenario = 1;
    qint16 tabla = tablaVariables;
    pm->GuardarGraficoPM(idano, idempresa, dias, escenario, tabla);
    return true;
}

} // namespace

bool IncluirPuntoMuerto(EspacioInforme &e, const DatosPuntoMuerto &hayDatos, qint16 tablaVariables)
{
    try {
        const common::ReportVariableStore *store = e.contexto().variablesInformes;
        // Without a variables store the flag counts as false.
        return puntoMuerto(e, hayDatos, tablaVariables, store && store->BPGC);
    } catch (...) {
        return false;
    }
}

} // namespace workspace
