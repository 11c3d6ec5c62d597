#pragma once

#include "charts/chart.h"
#include "common/currency.h"

#include <QList>
#include <QString>

#include <optional>

class QStandardItemModel;

namespace charts {
class PictureSink;
}

namespace valuation {

// The chart of a spreadsheet: the sheet (a QStandardItemModel, rows and
// columns counted from 1) holds category names, series names and values;
// the chart record binds each series to its ranges of the sheet ("B4:F4")
// and carries its styling; drawing goes through the chart object
// charts::XelGraficosChartDirector to the caller's viewer. No window makes
// one today.
//
// Sheet layout (PF = primerFila, PC = PrimeraColumna): category names in
// row PF + 1 from column PC; series k (from 1) in row PF + 1 + k, its name
// in column PC - 1 and its values from column PC. Column letters go from
// "A" to "Z", so a chart covers at most 26 columns.
//
// Every operation stops silently at its first error (a series or point
// that does not exist, no sheet) and keeps what was done; NumSeries then
// answers 0 and GetValorMinimo the minimum found so far. The only message
// is Letra2Columna's.
class XelGraficosWC
{
public:
    // The type of a series, our own codes: bars (the bar series of a chart
    // overlay one another) or a line with markers.
    enum class TipoSerie { Barras = 0, Lineas = 1 };

    // One series of the chart record. Colours are the chart component's
    // 0xRRGGBB.
    struct Serie
    {
        QString nombre;
        QString rangoCategorias; // "B4:F4"
        QString rangoValores; // "B5:F5"
        TipoSerie tipo = TipoSerie::Barras;
        charts::Color colorLinea = 0x000000;
        charts::Color colorInterior = 0xFB8904;
        bool marcadores = false;
        bool lineaTendencia = false;
        // Per point: a colour of its own, and whether its value is shown.
        QList<std::optional<charts::Color>> colorPunto;
        QList<bool> etiquetaPunto;
    };
    struct Registro
    {
        QList<Serie> series;
        std::optional<qint32> maximoY;
    };

    // --- Public state, in declaration order --------------------------------
    QStandardItemModel *hoja = nullptr;
    charts::PictureSink *Grafico = nullptr;
    qint32 UltimaFila = 3;
    qint32 UltimaColumna = 2;
    qint32 primerFila = 3;
    qint32 PrimeraColumna = 2;

    // The chart built by CrearGrafico (empty before, and after BorrarDatos).
    Registro registro;
    // The picture's size in pixels.
    qint32 Ancho = 600;
    qint32 Alto = 400;

    // Lower bound for the value axis: the lowest value of any point rounded
    // down, never above 0.
    common::Currency GetValorMinimo() const;
    // A point above ValorLimite takes ColorSuperior, any other ColorInferior.
    void ColorSerieCondicional(qint32 serie, qint32 ValorLimite, qint32 ColorSuperior, qint32 ColorInferior);
    // Colours SerieLimite's points: ColorSuperior where its value is above
    // serie's at the same point, else ColorInferior.
    void ColorSerieCondicionalCompararOtraSerie(qint32 SerieLimite, qint32 serie, qint32 ColorSuperior,
                                                qint32 ColorInferior);
    void Punto(qint32 Punto, qint32 serie, qint32 ColorPuntoInterior, qint32 ColorPuntoExterior,
               bool MostrarValor, bool MostrarCero);
    void Inicializar(QStandardItemModel *hoja, charts::PictureSink *Grafico, qint32 PF, qint32 PC);
    void BorrarDatos();
    void AñadirColumna(const QString &NombreCol);
    void AñadirFila(const QString &NombreFila);
    // Series apart by "#", values by "@", read as common::CCur of the
    // locale's text.
    void AñadirDatos(const QString &Datos);
    qint32 NumSeries() const;
    void CrearGrafico();
    void ValorMaximoY(qint32 maximo);
    void TipoGraficoSerie(qint32 serie, qint32 TipoGrafico, qint32 ColorLinea, qint32 ColorInterior,
                          bool LineaTendencia);
    // 1 to 26: "A" to "Z"; above 26 the message "Muchos datos en la serie,
    // sólo se admiten 26 valores" and empty text; 0 or less empty text.
    static QString Letra2Columna(qint32 Col);

private:
    void escribir(qint32 fila, qint32 columna, const QVariant &valor);
    QString rango(qint32 fila) const;
    Serie &serie(qint32 indice);
    const Serie &serie(qint32 indice) const;
    QList<double> valores(const Serie &s) const;
    void redibujar() const;
};

} // namespace valuation
