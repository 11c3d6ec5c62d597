#pragma once

#include "strategic/engine/resultgrid.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

namespace data {
class OConexionBasedatos;
}

namespace strategic {

// The fixed columns of the statements grid "Karn_GridDatos".
namespace columna {
constexpr int Nombre = 0;
constexpr int Marca = 1;
constexpr int AnoN_1 = 2; // N-1, entered
constexpr int AnoN = 3; // N, entered
constexpr int AnoN1 = 4; // N+1 .. N+3, projected
constexpr int AnoN2 = 5;
constexpr int AnoN3 = 6;
constexpr int Editable = 7;
constexpr int Formula = 8;
constexpr int ID = 9;
constexpr int Campo = 10;
constexpr int Paso = 11;
constexpr int TipoDPS = 12;
constexpr int MostrarCero = 13;
constexpr int Total = 14;
} // namespace columna

// The marker states kept in column 1 of a line row.
namespace marca {
constexpr int Ninguna = -1;
constexpr int Inicial = 1;
constexpr int Periodificacion = 4; // accrual policy, not changed
constexpr int PeriodificacionModificada = 5;
} // namespace marca

// The amount text of the grid: "###,###,###,###,##0.00 " and the currency
// symbol, in the program's locale (thousands ".", decimals ",").
QString textoImporte(double importe, const QString &simboloMoneda);
// The amount of such a text, exact to the cent; empty text: none; a text
// that is not an amount: none as well.
std::optional<double> leerImporte(const QString &texto, const QString &simboloMoneda);

// How a row looks, as data: colours as 0xRRGGBB, heights in twips, the
// marker's picture as a file name below the installation folder
// ("\datoslocales\mask\mod\dps_off.xel"), empty for none.
struct AspectoFila
{
    std::optional<quint32> fondo; // background of every cell; none: the grid's
    std::optional<quint32> texto; // text colour of every cell; none: the grid's
    double tamanoFuente = 8.25; // font size of the caption (every cell when todaFuente)
    bool todaFuente = false;
    int altoTwips = 239;
    QString imagenMarca;
};

// The header row's looks.
struct Cabecera
{
    QStringList titulos; // seven captions of FormatString
    QList<Qt::Alignment> alineaciones; // "<" left, "^" centre, ">" right
    QList<int> anchosTwips; // widths of the visible columns
    int altoTwips = 500;
    QString imagen; // "\datoslocales\mask\dat\cab1.gif", on every header cell
};

// The content of the statements grid: cells as text, the hidden control
// columns, the marker states and pictures, the rows' looks and the outline.
// Row 0 is the header. The window's model shows it; the report variables
// read it through ResultGrid.
class ContenidoGrid : public QObject, public ResultGrid
{
    Q_OBJECT

public:
    explicit ContenidoGrid(QObject *parent = nullptr);
    ~ContenidoGrid() override;

    // ResultGrid: rows including the header; the text of a cell.
    int rowCount() const override;
    QString text(int row, int column) const override;

    int columnCount() const;
    void setText(int row, int column, const QString &texto);

    const Cabecera &cabecera() const;
    void setTituloColumna(int column, const QString &titulo);

    const AspectoFila &aspecto(int row) const;
    int marca(int row) const;
    void setMarca(int row, int estado);
    void setImagenMarca(int row, const QString &imagen);
    // The marker's picture at rest from its state (0, 1 off; 2, 4 picture 2;
    // 3, 5 picture 3); any other state leaves the picture as it is.
    void restaurarMarca(int row);
    // The picture at rest of a state; empty for a state that has none.
    static QString imagenDeMarca(int estado);

    // The outline: a node row of level L owns the rows below it up to the
    // next node of level L or lower; separators are not nodes.
    int nivel(int row) const;
    bool esNodo(int row) const;
    bool oculta(int row) const;
    // Collapses every node deeper than nivel (buttons "1" to "6": 0 to 5).
    void mostrarNivel(int nivel);
    // One node collapsed or expanded (its rows hidden or shown).
    bool colapsado(int row) const;
    void setColapsado(int row, bool colapsado);

    // The row is shown and its column 7 is "-1".
    bool FilaEditable(int row) const;
    // The first line row whose code (column 10) equals campo, without
    // regard to case; 0 when none.
    int filaDeCampo(const QString &campo) const;
    // The keyboard's moves between editable rows: Down goes one row down,
    // then on while the row is not the last and not editable; Up one row up
    // (not above row 1), then on while above row 1 and not editable.
    int filaAbajo(int row) const;
    int filaArriba(int row) const;

    // FormatoGrid: the layout NombreGrid of the local report database
    // (karn_definiciongriddatos and the table it names). Throws
    // std::runtime_error with a Spanish description on a failure; the
    // content keeps what was built.
    void FormatoGrid(data::OConexionBasedatos &informes, const QString &NombreGrid);

    // The formula rows, one pass (see CalcularFormulas of the window).
    void calcularFormulas(bool BorrarProyecciones, const QString &simboloMoneda);

    // The "Cancel" tag of the grid.
    QString tag() const;
    void setTag(const QString &tag);

Q_SIGNALS:
    // The whole content changed (FormatoGrid).
    void reiniciado();
    void textoCambiado(int row, int column);
    void marcaCambiada(int row);
    void cabeceraCambiada();
    void contornoCambiado();

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace strategic
