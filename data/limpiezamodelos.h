#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <span>

namespace data {

class OConexionBasedatos;

// One table of the clean-up of orphan model rows: its name, its key column,
// the text shown while it is read and, for the rows of a model, the column
// of the model's key (empty: the rows hang from the company only).
struct TablaLimpieza
{
    QStringView tabla;
    QStringView clave;
    QStringView texto;
    QStringView modelo = {};
};

// The tables cleaned, in their order: the tax-form pages, the statements,
// the dynamic-analysis and chart tables, the imported statements, the
// valuation history, the evolution list, the business plans' tables and
// last the models (whose cost structures go before them).
std::span<const TablaLimpieza> tablasLimpieza();

// What the run reports as it goes: the text of the table being read, the
// rows read of it and its row count (0 for an empty table), and the counter
// of deleted rows. It is called at the start of every table, at every
// hundredth of its rows, at its end and after each batch of deletions.
using AvisoLimpieza
    = std::function<void(const QString &texto, qint64 posicion, qint64 maximo, qint32 contador)>;

// Removes from the program database of `conexion` every row of those tables
// whose company (`idempresa`) is not in `empresas`, and every row of a model
// (the valuation's years, the business plan's rows) whose model is no longer
// in `anomodelo` or belongs to a company that is gone (a row with no model
// key stays), in one transaction on
// the shared connection: the company keys are read once, every row's key
// is tested against them, and the orphans are deleted by their key, the
// cost-structure rows (`estructuradecostesvariables`) of an orphan model
// before it. `contador` goes up by one for every row deleted (cost-structure
// rows not counted).
//
// True at the end. A failure (a query or deletion refused, a row without a
// company key: "Uso no válido de Null") rolls everything back, puts
// `contador` back to its value at the start and gives false with the
// description in *error.
bool EstructurarBasedeDatos(OConexionBasedatos &conexion, qint32 &contador, const AvisoLimpieza &aviso,
                            QString *error);

// A row of a valuation model's yearly history (`modelo`) that repeats its
// model's year, as the previous version could save it. Of each year the row
// with the lowest key stays: the history window and the valuation read and
// write that one, so it holds what the user typed and saw. A figure it lacks
// comes from the last saved other row that holds it; a different figure of
// another row does not replace it and is named.
struct FilaRepetida
{
    qint64 idmodelo = 0;
    qint64 idanomodelo = 0;
    qint64 ano = 0;
    QString empresa; // the company's name; empty when it is gone
    qint64 conservada = 0; // the row of its year that stays
    QStringList cifrasPasadas; // captions of the figures that move into it
    QStringList cifrasDistintas; // "<caption> <its figure> (queda <the kept one>)"
};

// The repeated rows that would go, ordered by model, year and key; false
// with the description in *error when they cannot be read.
bool filasRepetidas(OConexionBasedatos &conexion, QList<FilaRepetida> *filas, QString *error);

// Merges and removes the repeated rows, found again inside one transaction
// on the shared connection: the kept row of each year takes the figures it
// lacks (its sums and "visible" worked out again) and the others are deleted
// by their bound keys, so that each model keeps one row per year. *quitadas
// gets the rows removed. A failure rolls everything back and gives false
// with the description in *error.
bool quitarFilasRepetidas(OConexionBasedatos &conexion, QList<FilaRepetida> *quitadas, QString *error);

// The rows one to a line: "Empresa «<name>», modelo <key>, año <year>: fila
// <key>, se une a la fila <key>", then the figures that move and those that
// differ; after `maximo` lines, how many more.
QString textoFilasRepetidas(const QList<FilaRepetida> &filas, qsizetype maximo = 20);

} // namespace data
