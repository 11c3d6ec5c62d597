#pragma once

// Small helpers of the workspace's writes: bound statements, the shared
// connection and new keys, each failure as a text for the caller.
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

#include "data/transactionguard.h"

namespace data {
class OConexionBasedatos;
}

namespace workspace::sql {

// What the user reads of a failed query (data::textoFalloUsuario).
QString textoError(const QSqlQuery &q);
void ponerError(QString *error, const QString &texto);
// Binds `valores` by position and runs the prepared query.
bool ejecutar(QSqlQuery &q, const QVariantList &valores, QString *error);
// Prepares, binds and runs one statement.
bool ejecutar(const QSqlDatabase &db, const QString &sql, const QVariantList &valores, QString *error);
// A bound forward-only query, run; none (with *error) after a failure.
std::optional<QSqlQuery> consulta(const QSqlDatabase &db, const QString &sql, const QVariantList &valores,
                                  QString *error);
// The first value of a bound query; none (with *error) after a failure,
// an invalid value for no row.
std::optional<QVariant> primerValor(const QSqlDatabase &db, const QString &sql, const QVariantList &valores,
                                    QString *error);
// The shared connection, open; none with the description otherwise.
std::optional<QSqlDatabase> conexionAbierta(data::OConexionBasedatos &conexion, QString *error);
// The first of `n` new record keys, reserved at once.
std::optional<qint64> clavesNuevas(data::OConexionBasedatos &conexion, QString *error, qint64 n = 1);
// Starts a transaction on `db` (when there is one) in `transaccion`;
// false with the description in *error when it does not start.
bool empezarTransaccion(const std::optional<QSqlDatabase> &db,
                        std::optional<data::TransactionGuard> &transaccion, QString *error);
// The lock scope of the writes that find or create a company by its NIF
// (data::TransactionGuard::Exclusiva): the import and the creation take it.
inline QString ambitoNif()
{
    return QStringLiteral("empresas.nif");
}
// Commits, or leaves the description of the failure.
bool confirmar(data::TransactionGuard &transaccion, QString *error);
// A date as it is bound: a typed Null for an invalid date.
QVariant fechaBind(const QDate &fecha);
// A flag column as a truth value: Null and 0 are false.
bool esVerdadero(const QVariant &valor);

} // namespace workspace::sql
