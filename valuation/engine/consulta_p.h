#pragma once

// The statements of the valuation engine: bound, and failing as the
// database's error with the sentence the user reads.
#include "common/vberror.h"
#include "data/sqlfailure.h"

#include <QSqlQuery>
#include <QVariantList>

namespace valuation {

inline common::VbError falloSql(const QString &texto)
{
    return common::VbError::providerError(texto);
}

inline common::VbError falloSql(const QSqlQuery &q)
{
    return falloSql(data::textoFalloUsuario(q));
}

// Prepares sql, binds valores in order and runs it.
inline void ejecutar(QSqlQuery &q, const QString &sql, const QVariantList &valores = {})
{
    if (!q.prepare(sql))
        throw falloSql(q);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw falloSql(q);
}

} // namespace valuation
