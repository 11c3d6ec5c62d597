#pragma once

#include "strategic/report/corvane2008.h"
#include "workspace/widgets/caminoinforme.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace strategic {
class CDatos;
class EntradaEstados;
class PantallaCalculo;
class PasoGraficos;
} // namespace strategic

namespace informeplan {

// halvex's part of the report road: the strategic-plan report of the
// selected model. The report window with the page-header template, the
// model's run without a window (the statements entry), the text blocks of
// the rules, and the completion of the document (continuing-operations
// table, company names, multi-period tables, merge, zero rows, the eleven
// pictures, contents).
class CaminoHalvex : public workspace::CaminoPrograma
{
public:
    // The page margins of the report, in twips: 1.7 cm left, 1.5 cm the others.
    static constexpr double MargenIzquierdo = 963.9;
    static constexpr double MargenOtros = 850.5;

    // What the windowless run is made of; the real ones by default (the
    // program's context, the progress window Calculando, the scenario charts).
    struct Piezas
    {
        std::function<std::unique_ptr<strategic::EntradaEstados>()> crearEntrada;
        std::function<std::unique_ptr<strategic::PantallaCalculo>(QWidget *owner)> crearPantalla;
        std::function<std::unique_ptr<strategic::PasoGraficos>(QWidget *owner)> crearPasoGraficos;
    };

    CaminoHalvex();
    explicit CaminoHalvex(Piezas piezas);
    ~CaminoHalvex() override;

    // Placeholder and file of the eleven pictures, in their order: covers
    // below `carpetaInstalacion`, the scenario charts in the preview folder
    // below `carpetaUsuario`; the scale of each is cover 100, chart 60.
    struct Imagen
    {
        QString marca;
        QString fichero;
        qint16 escala = 100;
    };
    static QList<Imagen> imagenesInforme(const QString &carpetaInstalacion, const QString &carpetaUsuario);

    bool generar(workspace::EspacioInforme &espacio, const workspace::DefinicionInforme &definicion) override;
    void terminar(workspace::EspacioInforme &espacio) override { ComponerInformePlanEstrategico(espacio); }
    QString nombrePdf(workspace::EspacioInforme &espacio) override;

    // The road's procedures.
    bool IniciarInformePlanEstrategico(workspace::EspacioInforme &espacio,
                                       const workspace::DefinicionInforme &definicion);
    bool CalcularPlanEstrategico(workspace::EspacioInforme &espacio, strategic::CDatos **datos);
    void ComponerInformePlanEstrategico(workspace::EspacioInforme &espacio);
    void IncluirTextoInicial(workspace::EspacioInforme &espacio);
    void GenerarTextoAnalisis(workspace::EspacioInforme &espacio,
                              const workspace::DefinicionInforme &definicion);

    // The run's calculation object (owned by the kept statements entry).
    strategic::CDatos *Tdatos = nullptr;
    // The report-text rules the text step runs.
    Corvane2008 &rutina();

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace informeplan
