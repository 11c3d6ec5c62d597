#pragma once

#include "workspace/empresasdatos.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace data {
class OConexionBasedatos;
}

namespace workspace {

// The model a report is defined for.
struct ModeloInforme
{
    qint64 idempresa = 0;
    qint64 idano = 0;
    QDate ano;
    int trimestre = 0;
    bool bpgc = false; // statements in contablebpgc (else mod201p4)
};

// One row of the evolution list `graficosevolucion`.
struct FilaEvolucion
{
    qint64 idevolucion = 0;
    qint64 idempresa = 0;
    qint64 idano = 0;
    int trimestre = 0;
    QDate ano;
};

// A yearly or dated model (codes 5 and 6) compares with yearly models; the
// others with the quarterly ones (codes 0 to 4).
inline bool esModeloAnual(int trimestre)
{
    return trimestre == 5 || trimestre == 6;
}

// Rebuilds the company's evolution rows: deletes them and adds one per
// candidate model that holds statements (a quarterly model: the company's
// quarterly models up to its date; a yearly or dated one: its yearly models
// up to its date), in year and code order. One transaction on the shared
// connection: false with the description in *error and the old rows kept.
bool CargarModelosEvolucion(data::OConexionBasedatos &conexion, const ModeloInforme &modelo, QString *error);

// The evolution list the dialog shows: the company's rows up to the model's
// date, quarterly rows for a quarterly model, rows of the model's own code
// for a yearly or dated one, by year and code.
ConsultaSql consultaEvolucion(const ModeloInforme &modelo);
// The rows of that list; none after an error.
std::optional<QList<FilaEvolucion>> leerEvolucion(data::OConexionBasedatos &conexion,
                                                  const ModeloInforme &modelo, QString *error);

// Adds the model itself to the evolution list when it is missing; *anadido
// says whether it was.
bool AsegurarModeloActual(data::OConexionBasedatos &conexion, const ModeloInforme &modelo, bool *anadido,
                          QString *error);

// "Añadir Periodo": the company's other models of the same kind (never
// dated ones), by year and code.
ConsultaSql consultaAnadirPeriodo(const ModeloInforme &modelo);
// Adds a chosen model to the company's evolution list unless it is there
// (then *yaEsta is true and nothing changes).
bool AnadirPeriodo(data::OConexionBasedatos &conexion, qint64 idempresa, qint64 idano, int trimestre,
                   const QDate &ano, bool *yaEsta, QString *error);
// "Quitar Periodo": deletes one evolution row.
bool QuitarPeriodo(data::OConexionBasedatos &conexion, qint64 idevolucion, QString *error);

// The result of ES_BPGC.
enum class EstadoBpgc { Encontrado, NoEncontrado, Error };
// "1" when the model's type is 2 (2007 plan), "0" for any other; "" when
// the model is missing; "False" after an error (with *error).
QString ES_BPGC(data::OConexionBasedatos &conexion, qint64 idano, EstadoBpgc *estado = nullptr,
                QString *error = nullptr);

// The evolution models' text: with the charts on, per row "idempresa:idano:"
// + the period code + " " + the year + ":" + esBpgc(idano) + "#"; with them
// off the report's model alone, "idempresa:idano:" + code + " " + year + "#"
// (empty when there are no rows).
QString idmodelos(const QList<FilaEvolucion> &filas, bool incluirGraficos, const ModeloInforme &modelo,
                  const std::function<QString(qint64)> &esBpgc);
// The number of periods of the evolution charts: the rows with the charts
// on, else 1.
inline qint32 NumPeriodos(qsizetype filas, bool incluirGraficos)
{
    return incluirGraficos ? qint32(filas) : 1;
}

} // namespace workspace
