#pragma once

// Shared set-up of the company and pending-data tests: the program tables on
// the test database and reads of what they hold.
#include "data/sqldialect.h"
#include "data/tests/support/programfixture.h"
#include "statements/tests/support/statementsfixture.h"

#include <QSet>
#include <QStringList>

namespace empresastest {

using datatest::contenido;
using datatest::ejecutar;
using datatest::primerValor;
using datatest::unaFila;

// The counter of record keys with its one row at the installation's floor.
inline bool prepararContador(const QSqlDatabase &db)
{
    return ejecutar(db, QStringLiteral("INSERT INTO contadorclaves (id, ultimaclave) VALUES (1, ?)"),
                    { data::OConexionBasedatos::SueloClavesInstalacion });
}

inline qint64 contar(const QSqlDatabase &db, const QString &sql, const QVariantList &valores = {})
{
    return primerValor(db, sql, valores).toLongLong();
}

// A date column as a date on every engine (SQLite gives ISO text).
inline QDate comoFecha(const QVariant &v)
{
    if (common::isNullValue(v))
        return QDate();
    const QDate d = v.toDate();
    return d.isValid() ? d : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace empresastest
