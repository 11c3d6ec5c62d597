#pragma once

// The failures of the data entry's statements: thrown with the sentence the
// user reads, shown by the procedure's trap.
#include "data/oconexionbasedatos.h"
#include "data/transactionguard.h"
#include "valuation/engine/consulta_p.h"

#include <QSqlDatabase>
#include <QString>

namespace valuation {

inline constexpr QStringView TextoErrorGuardando = u"Error Guardando datos: ";
inline constexpr QStringView TextoErrorCargando = u"Error en CargarDatos: ";

[[noreturn]] inline void falloDatos(const QString &texto)
{
    throw falloSql(texto);
}

[[noreturn]] inline void falloDatos(const QSqlQuery &q)
{
    throw falloSql(q);
}

[[noreturn]] inline void falloDatos(const data::TransactionGuard &transaccion)
{
    throw falloSql(transaccion.textoFallo());
}

// The database object's shared connection, open.
inline QSqlDatabase conexionAbierta(data::OConexionBasedatos &base)
{
    QSqlDatabase db = base.ConexionPersistente();
    if (!db.isValid() || !db.isOpen())
        falloDatos(QStringLiteral("No se puede abrir la base de datos %1").arg(base.descripcionConexion()));
    return db;
}

} // namespace valuation
