#pragma once

#include "common/vberror.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace strategic::detail {

// Adds one row to `tabla` under a new key of the company database, in a
// transaction, every value bound; the table and column names are this
// code's own, quoted by the dialect. Throws the error that stops it.
inline void insertarFilaNueva(data::OConexionBasedatos &empresa, const QSqlDatabase &db, const QString &tabla,
                              const QString &columnaClave, const QList<QPair<QString, QVariant>> &campos)
{
    const qint64 clave = empresa.DameKey();
    if (clave == 0)
        throw common::VbError(-2147467259, QStringLiteral("No se ha podido obtener una clave nueva."));
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);
    QStringList columnas { d.quoteIdentifier(columnaClave) };
    QStringList marcas { QStringLiteral("?") };
    for (const auto &campo : campos) {
        columnas << d.quoteIdentifier(campo.first);
        marcas << QStringLiteral("?");
    }
    data::TransactionGuard transaccion(db);
    QSqlQuery q(db);
    bool ok = q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(d.quoteIdentifier(tabla), columnas.join(QStringLiteral(", ")),
                                 marcas.join(QStringLiteral(", "))));
    q.addBindValue(clave);
    for (const auto &campo : campos)
        q.addBindValue(campo.second);
    ok = ok && q.exec();
    const QString error = data::textoFalloUsuario(q);
    q.finish();
    if (!ok)
        throw common::VbError(-2147467259, error);
    if (!transaccion.commit())
        throw common::VbError(-2147467259, transaccion.textoFallo());
}

} // namespace strategic::detail
