#pragma once

#include "common/numberreader.h"
#include "valuation/ui/parametrosvaloracion.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace common {
class MessageService;
}

namespace data {
class OConexionBasedatos;
}

namespace valuation {

// The history grid: 20 rows, row 0 the year heading, one column per year.
inline constexpr int FilasHistorico = 20;

enum class TipoFila { Cabecera, Entrada, Calculada, Separador };

struct FilaHistorico
{
    int fila = 0;
    QString columna; // the modelo column; empty: not stored
    TipoFila tipo = TipoFila::Separador;
};

// The 20 rows in order.
const QList<FilaHistorico> &filasHistorico();
// True for the input rows 2 to 6, 8, 9, 11, 12, 14, 16, 18 and 19.
bool EsFilaEditable(int fila);
// The sixteen stored amount columns of a year's row, rows 1 to 9, 11, 12
// and 14 to 19 (row 13 is not stored).
QStringList columnasImporteModelo();

// The amount text "###,###,###,###,##0.00" in the locale setting; none: an
// empty cell. Its value: the locale's number read back (empty text: none).
QString textoImporte(std::optional<double> importe);
std::optional<double> valorImporte(const QString &texto);

// The pictures below "\datoslocales\mask\dat\": a cell of row `fila` with
// that value, the current one or not; empty for a cell without picture.
QString imagenCelda(int fila, double valor, bool actual);

// The grid's keys, as moves of (row, column); Enter moves as Down does.
// Primera and Ultima (Ctrl+Home, Ctrl+End): the first and the last input
// cell of the grid.
enum class Tecla { Arriba, Abajo, Izquierda, Derecha, Primera, Ultima };
struct Celda
{
    int fila = 1;
    int columna = 0;
    friend bool operator==(const Celda &, const Celda &) = default;
};
Celda mover(Celda desde, Tecla tecla, int columnas);
// PgUp and PgDown: `filas` rows up (negative) or down, onto the input row
// of that page farthest from `desde`; a page without one goes on to the
// next input row that way, and with none the cursor stays.
Celda moverPagina(Celda desde, int filas);
// A mouse move to a row without input goes back (with a beep).
inline bool aceptaMovimientoRaton(int fila)
{
    return EsFilaEditable(fila);
}
// A character typed on a row without input is discarded with a beep;
// Enter (13) still moves down.
inline bool descartaCaracter(int fila, int caracter)
{
    return !EsFilaEditable(fila) && caracter != 13;
}

// How the editor opens on a cell: by the key that opened it (0: the
// grid's own gesture), on the cell's amount as the grid shows it.
struct AperturaEditor
{
    QString texto;
    int cursor = 0;
    int seleccion = 0;
};
AperturaEditor abrirEditor(std::optional<double> importe, int tecla);
// The editor's text read as the grid shows numbers ("12.000,5"): empty, a
// number, or refused.
common::TypedNumber valorEditor(const QString &texto);
// A text that reads as three decimals but looks like thousands typed with a
// comma ("101,000", "-2,500 €"): its thousands reading; none otherwise, or
// when the separators are not the Spanish ones.
std::optional<double> milesConComa(const QString &texto);

// The historical data window without its window: the model's years in
// table modelo as the grid's content, its period, the hidden panel of
// valuation parameters, the load, the saves and the commit of an edit.
class HistoricoModelo : public QObject
{
    Q_OBJECT

public:
    HistoricoModelo(data::OConexionBasedatos &empresa, common::MessageService &mensajes,
                    QObject *parent = nullptr);
    ~HistoricoModelo() override;

    // Set by the opener before Confirmar_Click.
    qint64 IdanoModelo = 0;
    qint64 idempresa = 0;
    QDate desde;
    QDate hasta;

    QString EmpresaValorada;
    QString EmpresaValoradora;
    QString EmpresaSolicitante;

    ParametrosValoracion &parametros();
    bool DatosCargados() const;

    // Columns of the loaded period; the year of a column.
    int columnas() const;
    int ano(int columna) const;
    std::optional<double> importe(int fila, int columna) const;
    // The cell's numeric value (empty: 0) and text; row 0 "Año " + year.
    double valor(int fila, int columna) const;
    QString texto(int fila, int columna) const;

    // Sizes the grid to the period and loads it.
    void Confirmar_Click();
    // The years of the period (rows created for missing years, all in one
    // transaction) and the panel. False after "Error en CargarDatos: " and
    // the cause; nothing is saved until a load succeeds.
    bool CargarDatos();
    // Every year (visibility reset, each year's row, the model row) or only
    // the edited column's (its row, the model row), in one transaction.
    // False after "Error Guardando datos: " and the cause, nothing written;
    // a model deleted meanwhile from another workstation is such a cause
    // (data::modeloVigente, checked inside the save's transaction).
    [[nodiscard]] bool GuardarDatos(bool SoloColumnaActual);

    // The period boxes: a new first (or last) year moves the other box so
    // that the period covers six years and reloads; a date that is not
    // valid takes the clock's. False, with nothing run, when the year is
    // the one shown.
    bool cambiarDesde(const QDate &nuevo);
    bool cambiarHasta(const QDate &nuevo);
    // Today's date for the boxes (tests give their own).
    void setReloj(std::function<QDate()> reloj);

    // The edit: opened on (fila, columna) of an input row; committed with
    // the editor's text (sign rules, the Currency amount, the computed rows
    // of the column, the year's save; an empty text empties the cell, a text
    // that is no number is refused with a message and the cell keeps its
    // amount), or cancelled (Escape: the cell's amount again, the year stored
    // all the same). False when the save failed.
    void iniciarEdicion(int fila, int columna);
    int FilaEdicion() const;
    int ColumnaEdicion() const;
    bool confirmarEdicion(const QString &textoEditor);
    bool cancelarEdicion();
    // The last confirmarEdicion refused its text: no number, or a text read
    // as thousands with a comma whose question was cancelled.
    bool rechazada() const;

    // After a save wrote FechaInicio and FechaFinal: the workspace re-reads
    // its row (ModeloSeleccionado::releer).
    void setModeloGuardado(std::function<void()> releer);
    // Test hook: called before each year's row of a save is written; a
    // throw from it fails that save.
    void setAntesDeGuardarAno(std::function<void(int ano)> hook);

Q_SIGNALS:
    // The whole content changed (a load).
    void reiniciado();
    void celdaCambiada(int fila, int columna);

private:
    bool guardarEdicion(std::optional<double> nuevo);

    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace valuation
