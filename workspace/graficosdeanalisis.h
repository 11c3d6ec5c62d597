#pragma once

#include "common/drawingsurface.h"

#include <QString>

#include <optional>
#include <utility>

namespace common {
class MessageService;
class ReportVariableStore;
class UniformSource;
} // namespace common

// The working-capital chart: two columns of boxes as high as the shares of
// the balance-sheet masses (assets on the left, financing on the right) and
// a band for the working capital between the tops of the current assets and
// of the current liabilities. Laid out in centimetres, single precision,
// drawn in twips (567 to the centimetre). Messages go to the service given
// (the current one when null).
namespace workspace::GraficosdeAnalisis {

// The fourteen values of the chart: each mass's share of the balance-sheet
// total in percent (single precision, for the geometry) and its amount as
// the report variable holds it (for the labels, so that amounts keep their
// cents).
struct MasasPatrimoniales
{
    float porcentajeAF = 0.0f;
    double AF = 0.0;
    float porcentajeAC = 0.0f;
    double AC = 0.0;
    float porcentajeN = 0.0f; // negative when the equity is negative
    double N = 0.0;
    float porcentajeIdve = 0.0f;
    double Idve = 0.0;
    float porcentajePryg = 0.0f;
    double Pryg = 0.0;
    float porcentajePF = 0.0f;
    double PF = 0.0;
    float porcentajePC = 0.0f;
    double PC = 0.0;
};

// Reads the fourteen variables of `variables` (year slot 0 of the store),
// clears the surface, draws the chart with its frame and title and halves
// the drawing size (the extents stay, so the picture paints at half size).
// -1 when the chart was drawn, 0 when it cannot be represented or the
// variables cannot be read ("Error al Renderizar el Grafico de Capital
// Circulante: " and the description). A variable without a row reads as 0
// after the store's warning.
qint16 RenderizarCapitalCirculante(common::DrawingSurface &VD, common::ReportVariableStore &store,
                                   common::UniformSource &azar, const QString &NombreEmpresaGrafico,
                                   const QString &AnoEmpresaGrafico,
                                   common::MessageService *mensajes = nullptr);

// Draws the boxes, the band, the frame and the title. The working-capital
// share and amount come back in the two outputs; a negative net worth share
// becomes its absolute value in `masas`. False when the structure cannot be
// represented (the left column deeper than 32000 twips); true otherwise,
// also after an error it reported.
bool GraficoCapitalCirculante(MasasPatrimoniales &masas, float &porcentajeCC, double &CC,
                              common::DrawingSurface &VD, common::UniformSource &azar,
                              const QString &NombreEmpresaGrafico, const QString &AnoEmpresaGrafico,
                              common::MessageService *mensajes = nullptr);

// One box from (izquierda, arriba), `ancho` × `alto` centimetres, with the
// two corner values, filled in a light colour drawn from `azar` (red, green,
// blue: 210 + 40 × a draw each). `texto` is cut at its first "#" into two
// lines (the caller keeps the first); with `ajustar` the size fits the box,
// otherwise it is `puntos` points. A box without width or height draws
// nothing. The label stays inside its room: the box, or the part of it
// `franja` gives (top and height, centimetres); a label too tall for it
// shrinks, and a fitted one goes on one line when that lets it be larger.
void Recuadro(common::DrawingSurface &VD, common::UniformSource &azar, float izquierda, float arriba,
              float ancho, float alto, qint16 esquinaAncho, qint16 esquinaAlto, QString &texto,
              const QString &fuente, qint16 puntos, common::FillStyle estilo, bool ajustar,
              common::OleColor colorTexto, common::MessageService *mensajes = nullptr,
              std::optional<std::pair<float, float>> franja = std::nullopt);

// Enlarges the drawing by 1 cm × 1.2 cm, draws the frame around it and the
// title band along its bottom.
void MarcoGraficoCapitalCirculante(common::DrawingSurface &VD, common::UniformSource &azar,
                                   const QString &titulo, common::MessageService *mensajes = nullptr);

} // namespace workspace::GraficosdeAnalisis
