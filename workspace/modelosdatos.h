#pragma once

#include "workspace/empresasdatos.h"

#include <QVariant>

namespace workspace {

// The entries of the model filter list (their item data).
enum class FiltroModelos { Todos = 0, Trimestrales = 4, Anuales = 5, EntreFechas = 6 };

// The models of a company with the filter, latest year first, then by
// period code; halvex passes Todos.
ConsultaSql consultaModelos(qint64 idempresa, int filtro);

// A new model row of the company: `tipomodelo`, `trimestre`, the dates
// (Null stays Null), `Ano`, `observacion` false and a new key, on the
// shared connection (inside the caller's transaction when one is open
// there). The key, or none with the description in *error.
std::optional<qint64> CrearRegistroModelo(data::OConexionBasedatos &conexion, qint64 idempresa,
                                          int tipomodelo, int trimestre, const QVariant &fechaInicio,
                                          const QVariant &fechaFinal, const QVariant &ano, QString *error);

// A copy of the model: a new model row of the same company with the same
// type, code and dates (Null dates stay Null; `Ano` is the start date, or
// the source's `Ano` without one), notes "Copia de Modelo ", flag true, no
// valuation columns, and every row the source has in each table of its type
// under new keys; one transaction of its own on the shared connection. The
// new key, or none with the description in *error and nothing written.
std::optional<qint64> DuplicarModelo(data::OConexionBasedatos &conexion, qint64 idano, QString *error);

// The model's evolution-chart rows and its model row, one transaction of
// its own on the shared connection; its statement rows stay. A model that
// is not there deletes nothing and succeeds. False with the description in
// *error, nothing deleted.
bool EliminarModelo(data::OConexionBasedatos &conexion, qint64 idano, QString *error);

} // namespace workspace
