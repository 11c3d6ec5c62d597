#pragma once

#include "workspace/widgets/caminoinforme.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace businessplan {
class CDatos;
}
namespace charts {
class ForecastWindow;
}

namespace informenegocio {

class Corvane2008;

// merovane's part of the report road: the business-plan report of the
// selected model. The fresh report window with the shared page header, the
// plan loaded and its report variables and charts computed in a new
// calculation object (the program's forecast window as progress), the text
// blocks of the business-plan rules, and the completion of the document
// (the plan's tables, the descriptions, the break-even chart, the period
// title, the company names, the multi-period tables, the merge, the sixteen
// pictures, the contents).
class CaminoMerovane : public workspace::CaminoPrograma
{
public:
    // The right page margin of the report, in twips (1.5 cm).
    static constexpr double MargenDerecho = 850.5;

    // What the run is made of: the program's calculation object (its
    // databases, store, fill and charts) and the progress window; the
    // program-wide forecast window by default.
    struct Piezas
    {
        std::function<std::unique_ptr<businessplan::CDatos>()> crearCalculo;
        // Before the run: the program's plan wizard, when it is open on the
        // model, stores what it shows and runs its funding; false when it
        // cannot (it has said why), and no report is made.
        std::function<bool(qint64 idano)> prepararPlan;
        charts::ForecastWindow *ventanaProgreso = nullptr;
    };

    explicit CaminoMerovane(Piezas piezas);
    ~CaminoMerovane() override;

    // Placeholder and file of the sixteen pictures, in their order: the
    // covers and formulas installed below `carpetaInstalacion` (merovane's
    // own copy first), the plan's charts in the preview folder below
    // `carpetaUsuario`.
    struct Imagen
    {
        QString marca;
        QString fichero;
    };
    static QList<Imagen> imagenesInforme(const QString &carpetaInstalacion, const QString &carpetaUsuario);

    bool generar(workspace::EspacioInforme &espacio, const workspace::DefinicionInforme &definicion) override;
    void terminar(workspace::EspacioInforme &espacio) override { ComponerInformePlanNegocio(espacio); }
    QString nombrePdf(workspace::EspacioInforme &espacio) override;

    // The road's procedures. Each that can stop the road answers false when
    // it did (it has shown why and closed the report window).
    bool IniciarInformePlanNegocio(workspace::EspacioInforme &espacio,
                                   const workspace::DefinicionInforme &definicion);
    bool CalcularVariablesPlan(workspace::EspacioInforme &espacio);
    void ComponerInformePlanNegocio(workspace::EspacioInforme &espacio);
    // False when a picture failed (its message shown, the panel hidden).
    bool InsertarGraficosInforme(workspace::EspacioInforme &espacio);

    // The calculation object of the last run (owned by the road).
    businessplan::CDatos *TDatos() const;
    // The report-text rules the text step runs.
    Corvane2008 &rutina();

private:
    void GenerarTextoAnalisis(workspace::EspacioInforme &espacio, const workspace::DefinicionInforme &definicion);
    void ponerDescripciones(workspace::EspacioInforme &espacio);
    void ponerPuntoMuerto(workspace::EspacioInforme &espacio);

    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace informenegocio
