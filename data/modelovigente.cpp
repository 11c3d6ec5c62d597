/*
 * Confirms that the anomodelo row a save depends on exists and holds it until the transaction
 * ends, choosing the statement by engine and reporting failures through one lambda that accepts a
 * null error pointer.
 */
#include "data/modelovigente.h"

#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"

#include <QSqlQuery>

namespace data {

QString textoModeloBorrado()
{
    return QStringLiteral(
        "El modelo se ha eliminado desde otro puesto de trabajo; no se ha guardado nada.");
}

bool modeloVigente(const QSqlDatabase &db, qint64 idano, QString *error)
{
    const auto fallo = [&](const QString &texto) {
        if (error)
            *error = texto;
        return false;
    };
    // Without a transaction the lock would end with the statement itself, and a delete could come
    // between this check and the save.
    if (!TransactionGuard::openOn(db))
        return fallo(QStringLiteral("la comprobación del modelo necesita una transacción abierta"));
    // SQLite has no row locks: an update of the row (to itself) takes the
    // write lock now and counts the row found.
    const bool sqlite = SqlDialect::forDatabase(db).engine() == SqlDialect::Engine::SQLite;
    QSqlQuery q(db);
    if (!q.prepare(sqlite ? QStringLiteral("UPDATE anomodelo SET idano = idano WHERE idano = ?")
                          : QStringLiteral("SELECT idano FROM anomodelo WHERE idano = ? FOR UPDATE")))
        return fallo(textoFalloUsuario(q));
    q.addBindValue(idano);
    if (!q.exec())
        return fallo(textoFalloUsuario(q));
    // An UPDATE returns no rows to step through, so SQLite answers by its count, which includes
    // rows whose value did not change.
    const bool existe = sqlite ? q.numRowsAffected() > 0 : q.next();
    if (!existe)
        return fallo(textoModeloBorrado());
    return true;
}

} // namespace data
