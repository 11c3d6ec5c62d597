/*
 * Makes quintara's windows on demand and keeps one of each kind in a QPointer. A call reuses the
 * live window or builds a new one; WA_DeleteOnClose destroys it when it closes, which empties the
 * pointer and makes the next call build again. The two data-entry windows get their owner when
 * they are made and are loaded with the model before they are shown. The working-capital window
 * starts without a parent, is filled through several calls and gets its owner in mostrar.
 */
#include "ventanasquintara.h"

#include "common/messageservice.h"
#include "common/programcontext.h"
#include "valuation/ui/historicomodelo.h"
#include "valuation/ui/widgets/capitalcirculante.h"

namespace quintara {

bool VentanasQuintara::finalidadInforme(QWidget *propietario, const workspace::ModeloSeleccionado &modelo,
                                        std::function<void()> alCerrar)
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    // Without an open connection nothing is built, and false gives the workspace the same answer
    // as a window that does not exist.
    if (!contexto.Miconexion)
        return false;
    if (!m_finalidad) {
        m_finalidad = new valuation::FinalidadInformeFRM(*contexto.Miconexion, *common::messages(),
                                                         contexto.programa().LocalPath, propietario);
        m_finalidad->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Only this opening's caller hears the close.
    QObject::disconnect(m_alCerrarFinalidad);
    // The window is also the context object, so the connection ends with it. The kept handle lets
    // the next opening drop this handler; disconnecting an empty or ended connection does no harm.
    m_alCerrarFinalidad = QObject::connect(m_finalidad.data(), &valuation::FinalidadInformeFRM::Descargado,
                                           m_finalidad.data(), [alCerrar] {
                                               if (alCerrar)
                                                   alCerrar();
                                           });
    // A reused window still carries the previous model's ids, so both are replaced before
    // Confirmar_Click runs.
    m_finalidad->idempresa = modelo.idempresa;
    m_finalidad->setIdanoModelo(modelo.idano);
    m_finalidad->Confirmar_Click();
    m_finalidad->show();
    m_finalidad->raise();
    // With the keyboard too: the keys typed next, Escape among them, are its own.
    m_finalidad->activateWindow();
    return true;
}

bool VentanasQuintara::datosHistoricos(QWidget *propietario, const workspace::ModeloSeleccionado &modelo)
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    if (!contexto.Miconexion)
        return false;
    if (!m_historico) {
        m_historico = new valuation::IntroducirdatosFRM(*contexto.Miconexion, *common::messages(),
                                                        contexto.programa().LocalPath, propietario);
        m_historico->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Set on each opening, since the window may be new; it is null if setVentanaPrevision was
    // never called.
    m_historico->setVentanaPrevision(m_prevision);
    // The dates the window saves show in the workspace's list.
    m_historico->historico().setModeloGuardado(modelo.releer);
    m_historico->abrirModelo(modelo.idano, modelo.idempresa, modelo.fechaInicio.toDate(),
                             modelo.fechaFinal.toDate());
    m_historico->show();
    m_historico->raise();
    m_historico->activateWindow();
    return true;
}

VentanaCapitalQuintara::~VentanaCapitalQuintara()
{
    // Shown, the workspace owns it; never shown, nobody else would free it.
    if (m_ventana && !m_ventana->parentWidget())
        delete m_ventana.data();
}

// The setters and Grafico_Click come through here, so whichever runs first makes the window and
// the later ones fill the same one. The reference holds only until the window closes.
valuation::CapitalCirculante &VentanaCapitalQuintara::crear()
{
    if (!m_ventana) {
        m_ventana = new valuation::CapitalCirculante();
        m_ventana->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *m_ventana;
}

void VentanaCapitalQuintara::setTitulo(const QString &NombreEmpresaGrafico, const QString &AnoEmpresaGrafico)
{
    crear().setTitulo(NombreEmpresaGrafico, AnoEmpresaGrafico);
}

void VentanaCapitalQuintara::Grafico_Click()
{
    crear().Grafico_Click();
}

void VentanaCapitalQuintara::setLabelempresa(const QString &texto)
{
    crear().setLabelempresa(texto);
}

void VentanaCapitalQuintara::mostrar(QWidget *owner)
{
    crear().mostrar(owner);
}

} // namespace quintara
