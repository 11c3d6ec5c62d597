#pragma once

#include "businessplan/entry/widgets/introducirdatosfrm1.h"
#include "workspace/widgets/ventanasmodelo.h"

#include <QPointer>

namespace merovane {

// The data-entry windows of merovane's workspace steps: "paso2" the
// business-plan wizard, one window kept for the next model. The scorecard
// ("paso3") needs the plan run, which this version does not carry.
class VentanasMerovane final : public workspace::VentanasModelo
{
public:
    bool politicasEstrategicas(QWidget *, const workspace::ModeloSeleccionado &) override { return false; }
    bool introducirDatos(QWidget *propietario, const workspace::ModeloSeleccionado &modelo) override;
    bool cuadroDeMando(QWidget *, const workspace::ModeloSeleccionado &) override { return false; }
    bool finalidadInforme(QWidget *, const workspace::ModeloSeleccionado &, std::function<void()>) override
    {
        return false;
    }
    bool datosHistoricos(QWidget *, const workspace::ModeloSeleccionado &) override { return false; }

    businessplan::IntroducirDatosFRM1 *ventanaDatos() const { return m_datos; }

private:
    QPointer<businessplan::IntroducirDatosFRM1> m_datos;
};

} // namespace merovane
