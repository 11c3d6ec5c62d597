#pragma once

#include "workspace/textoinforme.h"
#include "workspace/widgets/caminoinforme.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace informevaloracion {

using workspace::TituloPeriodoInforme;

// quintara's part of the report road: the model handed to the installed
// valuation executor and valued, the report text through the installed
// report-text rules, and the finishing of the document (break-even chart,
// period title, company placeholders, margins, merge, page breaks, the 39
// chart and formula pictures, contents, zoom).
class CaminoQuintara : public workspace::CaminoPrograma
{
public:
    // The margins of the finished report, in twips.
    static constexpr double MargenIzquierdo = 425.25;
    static constexpr double MargenDerecho = 850.5;
    static constexpr double MargenSuperior = 708.75;

    // Placeholder and picture of each of the 39 pictures, in their order:
    // charts of the preview folder below `carpetaUsuario`, pictures installed
    // below `carpetaInstalacion` (quintara's own "datoslocales/quintara/"
    // copy first, as common::findProgramFile finds them).
    static QList<QPair<QString, QString>> graficosValoracion(const QString &carpetaInstalacion,
                                                             const QString &carpetaUsuario);

    // The valuation's refusals of the selected model, said before the open
    // report is replaced.
    bool admiteModelo(workspace::EspacioInforme &espacio) override;
    bool generar(workspace::EspacioInforme &espacio, const workspace::DefinicionInforme &definicion) override;
    void terminar(workspace::EspacioInforme &espacio) override { CompletarInforme(espacio); }
    QString nombrePdf(workspace::EspacioInforme &espacio) override;

    void CompletarInforme(workspace::EspacioInforme &espacio);
    void InsertarGraficosValoracion(workspace::EspacioInforme &espacio);
    // The break-even chart of the model for the report, when the list of
    // analyses asks for it (analysis 13); true when pm1 was made.
    virtual bool IncluirPuntoMuerto(workspace::EspacioInforme &espacio);

    // "Análisis Patrimonial": the selected model handed to the valuation
    // (as the generation does) and valued under the please-wait window, then
    // the working-capital chart in `ventana`, shown over the workspace.
    // False, without a message, when the valuation does not finish.
    bool ofreceAnalisisPatrimonial() const override { return true; }
    bool Command3_Click(workspace::EspacioInforme &espacio,
                        workspace::VentanaCapitalCirculante &ventana) override;

    // The working-capital chart's title, set by every generation.
    QString NombreEmpresaGrafico;
    QString AnoEmpresaGrafico;

private:
    static workspace::ModeloValoracion modeloValoracion(workspace::EspacioInforme &espacio,
                                                        const QString &EmpresaValoradora);
    void GenerarTextoAnalisis(workspace::EspacioInforme &espacio,
                              const workspace::DefinicionInforme &definicion);
    // quintara's data check of the break-even chart: the model's accounts
    // (of the 2007 plan with `bpgc`, else its tax form with its sales).
    static bool hayDatosPuntoMuerto(workspace::EspacioInforme &espacio, bool bpgc);

    // The names of the model valued last, as typed.
    QString m_valorada;
    QString m_valoradora;
    QString m_solicitante;
};

} // namespace informevaloracion
