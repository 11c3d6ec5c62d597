/*
 * Keeps one business-plan wizard for the workspace and supplies the calculation objects that it
 * and the report use. The two opening steps go through abrir, which makes the wizard on first use
 * and binds it to the model; they then show it, and the scorecard step also runs the plan. The
 * wizard calls back into nuevoCalculo for its calculations, so this object must outlive it.
 */
#include "ventanasmerovane.h"

#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/rellenotablasplan.h"
#include "businessplan/charts/graficosplan.h"
#include "businessplan/entry/entradaplan.h"
#include "charts/widgets/forecastwindowwidget.h"
#include "common/findings.h"
#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/xel.h"

namespace merovane {

VentanasMerovane::VentanasMerovane() = default;

// Members are destroyed after this body, so the wizard goes before m_relleno and m_graficos. If
// its owner has already deleted it, the QPointer is null and delete does nothing.
VentanasMerovane::~VentanasMerovane()
{
    // The wizard's objects refer to the fill and the charts.
    delete m_datos.data();
}

// Each call gives a new CDatos, but the fill and the charts are made once and lent to it as plain
// pointers. The connection, messages() and findings() are dereferenced unchecked, so they must be
// set before the call.
std::unique_ptr<businessplan::CDatos> VentanasMerovane::nuevoCalculo()
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    if (!m_relleno)
        m_relleno = std::make_unique<businessplan::RellenoTablasPlan>(contexto.baseDatosInformes);
    if (!m_graficos)
        m_graficos = std::make_unique<businessplan::GraficosPlan>(charts::ForecastWindowWidget::instance());
    businessplan::CDatos::Entradas e { *contexto.Miconexion,
                                       *common::messages(),
                                       *common::findings(),
                                       contexto.programa().LocalPath,
                                       contexto.programa().LocalPath_UAC,
                                       m_relleno.get(),
                                       contexto.variablesInformes,
                                       m_graficos.get(),
                                       contexto.programa().SimboloMoneda() };
    return std::make_unique<businessplan::CDatos>(e);
}

// There are three outcomes: null with *hecho false when no wizard could be had; null with *hecho
// true when the wizard exists but did not open the model; the wizard with *hecho true when it is
// ready. Callers return *hecho on null, so a refused model still counts as a step handled.
businessplan::IntroducirDatosFRM1 *
VentanasMerovane::abrir(QWidget *propietario, const workspace::ModeloSeleccionado &modelo, bool *hecho)
{
    *hecho = false;
    common::ProgramContext &contexto = common::ProgramContext::current();
    if (!contexto.Miconexion || !contexto.baseDatosInformes)
        return nullptr;
    // The owner and the settings below are applied when the wizard is made; a later call with
    // another propietario does not move it.
    if (!m_datos) {
        std::unique_ptr<businessplan::EntradaPlan> entrada = businessplan::EntradaPlan::delPrograma();
        if (!entrada)
            return nullptr;
        // Kept when closed: the next opening binds it to its model.
        m_datos = new businessplan::IntroducirDatosFRM1(std::move(entrada), propietario);
        m_datos->setCarpetas(contexto.programa().LocalPath, contexto.programa().LocalPath_UAC);
        m_datos->setSimboloMoneda(contexto.programa().SimboloMoneda());
        m_datos->setFabricaCalculo([this] { return nuevoCalculo(); });
    }
    *hecho = true;
    // A failed opening has told why; the window stays hidden.
    if (!m_datos->Inicializar(modelo.idempresa, modelo.idano))
        return nullptr;
    return m_datos;
}

bool VentanasMerovane::introducirDatos(QWidget *propietario, const workspace::ModeloSeleccionado &modelo)
{
    bool hecho = false;
    businessplan::IntroducirDatosFRM1 *v = abrir(propietario, modelo, &hecho);
    if (!v)
        return hecho;
    v->show();
    v->raise();
    // With the keyboard too: the keys typed next, Escape among them, are its own.
    v->activateWindow();
    v->activateWindow();
    common::Xel::ProcesarEventos();
    return true;
}

// With no wizard there is nothing on screen to store, so the report may go ahead.
bool VentanasMerovane::prepararInforme(qint64 idano)
{
    return !m_datos || m_datos->guardarParaInforme(idano);
}

bool VentanasMerovane::cuadroDeMando(QWidget *propietario, const workspace::ModeloSeleccionado &modelo)
{
    // Any failure ends the step silently.
    try {
        bool hecho = false;
        businessplan::IntroducirDatosFRM1 *v = abrir(propietario, modelo, &hecho);
        if (!v)
            return hecho;
        // The step and its help are set before show(), so the window appears already on step 5.
        v->seleccionarPaso(5);
        v->PonerTextoAyuda(5, 0);
        v->show();
        v->raise();
        v->activateWindow();
        v->activateWindow();
        common::Xel::ProcesarEventos();
        v->CalcularGrafico_Click();
    } catch (...) { }
    // An exception also ends here with true; false comes just from abrir having no wizard to
    // offer.
    return true;
}

} // namespace merovane
