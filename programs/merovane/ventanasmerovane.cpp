#include "ventanasmerovane.h"

#include "businessplan/entry/entradaplan.h"
#include "common/programcontext.h"
#include "common/xel.h"

namespace merovane {

bool VentanasMerovane::introducirDatos(QWidget *propietario, const workspace::ModeloSeleccionado &modelo)
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    if (!contexto.Miconexion || !contexto.baseDatosInformes)
        return false;
    if (!m_datos) {
        std::unique_ptr<businessplan::EntradaPlan> entrada = businessplan::EntradaPlan::delPrograma();
        if (!entrada)
            return false;
        // Kept when closed: the next opening binds it to its model.
        m_datos = new businessplan::IntroducirDatosFRM1(std::move(entrada), propietario);
        m_datos->setCarpetas(contexto.programa().LocalPath, contexto.programa().LocalPath_UAC);
        m_datos->setSimboloMoneda(contexto.programa().SimboloMoneda());
    }
    // A failed opening has told why; the window stays hidden.
    if (!m_datos->Inicializar(modelo.idempresa, modelo.idano))
        return true;
    m_datos->show();
    m_datos->raise();
    m_datos->activateWindow();
    common::Xel::ProcesarEventos();
    return true;
}

} // namespace merovane
