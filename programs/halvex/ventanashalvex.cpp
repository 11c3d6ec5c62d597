/*
 * Opens the policy and statements windows on the model selected in the workspace. Both methods
 * follow one path: check the program context for the databases, make the window if its QPointer is
 * empty, load the model, then show, raise and activate it. A false result means that a database
 * was absent and no window was made or changed.
 */
#include "ventanashalvex.h"

#include "common/programcontext.h"
#include "strategic/ui/entradaestados.h"
#include "strategic/ui/widgets/introducirdatosfrm1.h"
#include "strategic/ui/widgets/politicasestrategicas.h"

namespace halvex {

bool VentanasHalvex::politicasEstrategicas(QWidget *propietario, const workspace::ModeloSeleccionado &modelo)
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    if (!contexto.Miconexion)
        return false;
    if (!m_politicas) {
        m_politicas = new strategic::PoliticasEstrategicas(*contexto.Miconexion, propietario);
        // Closing deletes the window and so empties the QPointer: the next call makes a new one,
        // while a window still open is loaded again.
        m_politicas->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_politicas->Inicializar(modelo.idano, modelo.idempresa);
    m_politicas->show();
    m_politicas->raise();
    // With the keyboard too: the keys typed next, Escape among them, are its own.
    m_politicas->activateWindow();
    return true;
}

bool VentanasHalvex::introducirDatos(QWidget *propietario, const workspace::ModeloSeleccionado &modelo)
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    // The statements window needs the reports database as well; the policy window does without it.
    if (!contexto.Miconexion || !contexto.baseDatosInformes)
        return false;
    if (!m_datos) {
        m_datos = new strategic::IntroducirDatosFRM1(strategic::EntradaEstados::delPrograma(), propietario);
        m_datos->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The start date that the window saves shows in the workspace's list.
    m_datos->entrada().setModeloGuardado(modelo.releer);
    m_datos->abrirModelo(modelo.idano, modelo.idempresa, modelo.fechaInicio.toDate(),
                         modelo.fechaFinal.toDate());
    m_datos->show();
    m_datos->raise();
    m_datos->activateWindow();
    return true;
}

} // namespace halvex
