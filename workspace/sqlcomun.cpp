/*
 * Runs bound SQL and handles keys and transactions so that a failure comes back as false or none,
 * with its text in *error. A write usually takes the connection from conexionAbierta, hands it to
 * empezarTransaccion, runs statements through ejecutar, consulta or primerValor, and ends with
 * confirmar. The helpers hold no state: the caller owns the connection handle, the guard and the
 * error text, and may pass a null error pointer.
 */
#include "workspace/sqlcomun.h"

#include "common/variants.h"
#include "data/oconexionbasedatos.h"
#include "data/sqlfailure.h"

namespace workspace::sql {

QString textoError(const QSqlQuery &q)
{
    return data::textoFalloUsuario(q);
}

void ponerError(QString *error, const QString &texto)
{
    if (error)
        *error = texto;
}

bool ejecutar(QSqlQuery &q, const QVariantList &valores, QString *error)
{
    for (qsizetype i = 0; i < valores.size(); ++i)
        q.bindValue(int(i), valores.at(i));
    if (q.exec())
        return true;
    ponerError(error, textoError(q));
    return false;
}

bool ejecutar(const QSqlDatabase &db, const QString &sql, const QVariantList &valores, QString *error)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        ponerError(error, textoError(q));
        return false;
    }
    return ejecutar(q, valores, error);
}

std::optional<QSqlQuery> consulta(const QSqlDatabase &db, const QString &sql, const QVariantList &valores,
                                  QString *error)
{
    QSqlQuery q(db);
    // Has to be set before the query runs; the caller then reads the rows once, in order, with
    // next().
    q.setForwardOnly(true);
    if (!q.prepare(sql) || !ejecutar(q, valores, error)) {
        // A failed prepare never reaches ejecutar, so its text is filled in here; a text already
        // present is kept.
        if (error && error->isEmpty())
            *error = textoError(q);
        return std::nullopt;
    }
    return q;
}

std::optional<QVariant> primerValor(const QSqlDatabase &db, const QString &sql, const QVariantList &valores,
                                    QString *error)
{
    std::optional<QSqlQuery> q = consulta(db, sql, valores, error);
    if (!q)
        return std::nullopt;
    // A row whose first column is NULL gives a null value, while no row gives an invalid one; both
    // differ from the none of a failure.
    return q->next() ? q->value(0) : QVariant();
}

std::optional<QSqlDatabase> conexionAbierta(data::OConexionBasedatos &conexion, QString *error)
{
    QSqlDatabase db = conexion.ConexionPersistente();
    if (!db.isValid() || !db.isOpen()) {
        ponerError(error,
                   db.isValid() && db.lastError().isValid()
                       ? data::textoFalloUsuario(db, db.lastError())
                       : QStringLiteral("No hay conexión con la base de datos."));
        return std::nullopt;
    }
    return db;
}

std::optional<qint64> clavesNuevas(data::OConexionBasedatos &conexion, QString *error, qint64 n)
{
    const qint64 clave = n == 1 ? conexion.DameKey() : conexion.reservarClaves(n);
    // Key 0 is the sign of failure from both calls, so it never reaches the caller as a key.
    if (clave == 0) {
        ponerError(error, QStringLiteral("No se ha podido obtener una clave nueva"));
        return std::nullopt;
    }
    return clave;
}

bool empezarTransaccion(const std::optional<QSqlDatabase> &db,
                        std::optional<data::TransactionGuard> &transaccion, QString *error)
{
    // Leaves *error alone: conexionAbierta has already described why there is no connection, and
    // its result can be passed straight in.
    if (!db)
        return false;
    // The guard is built inside the caller's optional, so the transaction's scope is the caller's
    // and outlives this function.
    transaccion.emplace(*db);
    if (transaccion->isActive())
        return true;
    ponerError(error, transaccion->textoFallo());
    return false;
}

bool confirmar(data::TransactionGuard &transaccion, QString *error)
{
    if (transaccion.commit())
        return true;
    ponerError(error, transaccion.textoFallo());
    return false;
}

QVariant fechaBind(const QDate &fecha)
{
    return fecha.isValid() ? QVariant(fecha) : QVariant(QMetaType(QMetaType::QDate));
}

bool esVerdadero(const QVariant &valor)
{
    // Any whole number but 0 is true, -1 included; a text that is no number converts to 0 and is
    // false.
    return !common::isNullValue(valor) && valor.toLongLong() != 0;
}

} // namespace workspace::sql
