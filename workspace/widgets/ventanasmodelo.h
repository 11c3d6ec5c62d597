#pragma once

#include <QDate>
#include <QVariant>

#include <functional>

class QWidget;

namespace workspace {

// What the workspace's steps hand to a data-entry window: the selected
// model's keys and dates.
struct ModeloSeleccionado
{
    qint64 idempresa = 0;
    qint64 idano = 0;
    QVariant fechaInicio; // Null when the model has none
    QVariant fechaFinal;
    // Re-reads the model's row into the workspace's list (a window wrote
    // it, as the statements entry writes the start date); may be empty.
    std::function<void()> releer;
};

// The data-entry windows that the workspace's steps open, one call each;
// the program installs its implementation (halvex's strategic policies and
// statements entry, quintara's report purpose and historical data,
// merovane's business-plan wizard). A call answers false when the program
// carries no such window: the workspace then shows the not-available
// message. Windows are shown non-modal, owned by `propietario`.
class VentanasModelo
{
public:
    virtual ~VentanasModelo() = default;

    // halvex, step 0: PoliticasEstrategicas.Inicializar with the model key.
    virtual bool politicasEstrategicas(QWidget *propietario, const ModeloSeleccionado &modelo) = 0;
    // halvex, step 1, and merovane "paso2": the statements entry / the wizard.
    virtual bool introducirDatos(QWidget *propietario, const ModeloSeleccionado &modelo) = 0;
    // merovane "paso3": the wizard on tab 5 with its chart computed.
    virtual bool cuadroDeMando(QWidget *propietario, const ModeloSeleccionado &modelo) = 0;
    // quintara "paso2": the report-purpose dialog; `alCerrar` runs when it closes.
    virtual bool finalidadInforme(QWidget *propietario, const ModeloSeleccionado &modelo,
                                  std::function<void()> alCerrar)
        = 0;
    // quintara "paso3": the historical data window.
    virtual bool datosHistoricos(QWidget *propietario, const ModeloSeleccionado &modelo) = 0;
};

} // namespace workspace
