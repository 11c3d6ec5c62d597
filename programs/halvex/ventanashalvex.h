#pragma once

#include "strategic/ui/widgets/introducirdatosfrm1.h"
#include "strategic/ui/widgets/politicasestrategicas.h"
#include "workspace/widgets/ventanasmodelo.h"

#include <QPointer>

namespace halvex {

// The data-entry windows of halvex's workspace steps: step 0 the strategic
// policies, step 1 the statements entry. One window of each, reused for the
// next model; the databases and services come from the program's context.
class VentanasHalvex final : public workspace::VentanasModelo
{
public:
    bool politicasEstrategicas(QWidget *propietario, const workspace::ModeloSeleccionado &modelo) override;
    bool introducirDatos(QWidget *propietario, const workspace::ModeloSeleccionado &modelo) override;
    bool cuadroDeMando(QWidget *, const workspace::ModeloSeleccionado &) override { return false; }
    bool finalidadInforme(QWidget *, const workspace::ModeloSeleccionado &, std::function<void()>) override
    {
        return false;
    }
    bool datosHistoricos(QWidget *, const workspace::ModeloSeleccionado &) override { return false; }

    strategic::IntroducirDatosFRM1 *ventanaDatos() const { return m_datos; }
    strategic::PoliticasEstrategicas *ventanaPoliticas() const { return m_politicas; }

private:
    QPointer<strategic::PoliticasEstrategicas> m_politicas;
    QPointer<strategic::IntroducirDatosFRM1> m_datos;
};

} // namespace halvex
