#pragma once

#include "strategic/ui/pantallacalculo.h"

#include <QString>

namespace charts {
class ForecastWindow;
}

namespace common {
class ReportVariableStore;
}

namespace strategic {

// The chart step of a run of the statements entry: the eight scenario
// charts of GraficosEscenarios drawn on the forecast window, saved into the
// preview folder, with their report variables written into the table
// `variables` of the store.
class PasoGraficosEscenarios final : public PasoGraficos
{
public:
    struct Entradas
    {
        charts::ForecastWindow &ventana;
        common::ReportVariableStore &variables;
        // The installation folder (the masks) and the application's folder
        // (the preview pictures).
        QString LocalPath;
        QString LocalPath_UAC;
    };

    explicit PasoGraficosEscenarios(Entradas entradas);

    // False after "Error en CalcularGraficos: " and the description (also
    // when the table `variables` cannot be opened).
    bool dibujar(CDatos &datos) override;

private:
    Entradas m_entradas;
};

} // namespace strategic
