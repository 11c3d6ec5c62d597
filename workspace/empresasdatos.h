#pragma once

#include "common/programcontext.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

namespace data {
class OConexionBasedatos;
}

namespace workspace {

// A query with its values bound in order to its "?" placeholders.
struct ConsultaSql
{
    QString sql;
    QVariantList valores;
};

// The company grid's columns that take a filter text: the key (compared as
// text) and the name. The notes flag takes none.
QStringList columnasFiltroEmpresas();

// The company list for the filter bar: every column of `empresas`, one
// bound prefix condition per non-empty (trimmed) cell joined by AND, ordered
// by name. A column outside columnasFiltroEmpresas() is refused (none, with
// a Spanish description in *error).
std::optional<ConsultaSql> consultaEmpresas(const QSqlDatabase &db,
                                            const QList<QPair<QString, QString>> &filtros,
                                            QString *error = nullptr);

// What the new-company wizard hands over (its Aceptar).
struct NuevaEmpresa
{
    QString nombre; // at most 150 characters
    QString nif; // at most 20; empty becomes "Sin definir"
    int tipoModelo = 2;
    int periodo = 5;
    QDate desde;
    QDate hasta;
    int tipoActividad = 0;
};

struct EmpresaCreada
{
    qint64 idempresa = 0;
    qint64 idano = 0;
};

// The company and its first model, per program (dates, valuation defaults),
// in one transaction on the shared connection of `conexion`: both rows or
// neither. None with the description in *error.
std::optional<EmpresaCreada> CrearEmpresaConModelo(common::ProgramId programa,
                                                   data::OConexionBasedatos &conexion,
                                                   const NuevaEmpresa &empresa, QString *error);

// The company and what hangs below it, per program (quintara: the nine
// tables by idempresa, the cost structure of each model, the models; halvex
// and merovane: the six mobe_ tables of each model, the models), then the
// company row; one transaction on the shared connection. False with the
// description in *error, nothing deleted.
bool EliminarDatosEmpresa(common::ProgramId programa, data::OConexionBasedatos &conexion, qint64 idempresa,
                          QString *error);

} // namespace workspace
