#pragma once

#include "businessplan/entry/widgets/introducirdatosfrm1.h"
#include "workspace/widgets/ventanasmodelo.h"

#include <QPointer>

#include <memory>

namespace businessplan {
class CDatos;
class GraficosPlan;
class RellenoTablasPlan;
} // namespace businessplan

namespace merovane {

// The data-entry windows of merovane's workspace steps: the business-plan
// wizard, one window kept for the next model: "paso2" opens it, "paso3" opens
// it on its scorecard step and runs the plan.
class VentanasMerovane final : public workspace::VentanasModelo
{
public:
    VentanasMerovane();
    ~VentanasMerovane() override;

    bool politicasEstrategicas(QWidget *, const workspace::ModeloSeleccionado &) override { return false; }
    bool introducirDatos(QWidget *propietario, const workspace::ModeloSeleccionado &modelo) override;
    bool cuadroDeMando(QWidget *propietario, const workspace::ModeloSeleccionado &modelo) override;
    bool finalidadInforme(QWidget *, const workspace::ModeloSeleccionado &, std::function<void()>) override
    {
        return false;
    }
    bool datosHistoricos(QWidget *, const workspace::ModeloSeleccionado &) override { return false; }

    businessplan::IntroducirDatosFRM1 *ventanaDatos() const { return m_datos; }

    // The calculation object of the wizard's runs: the program's databases,
    // messages and data checks, the report variables with their fill and the
    // charts on the forecast window.
    std::unique_ptr<businessplan::CDatos> nuevoCalculo();
    // Before the workspace's report of model `idano`: the wizard, when it
    // is open on that model, stores what it shows and runs its funding;
    // false when it cannot (it has said why).
    bool prepararInforme(qint64 idano);

private:
    // The wizard bound to the model; null when it cannot be made or the
    // model cannot be opened (it has told why).
    businessplan::IntroducirDatosFRM1 *abrir(QWidget *propietario,
                                             const workspace::ModeloSeleccionado &modelo, bool *hecho);

    QPointer<businessplan::IntroducirDatosFRM1> m_datos;
    std::unique_ptr<businessplan::RellenoTablasPlan> m_relleno;
    std::unique_ptr<businessplan::GraficosPlan> m_graficos;
};

} // namespace merovane
