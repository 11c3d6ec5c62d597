/*
 * Turns failures of the data layer into std::runtime_error and checks column names against a
 * table's catalogue before they go into SQL text. The falloDatos overloads end in the one that
 * throws, and conexionAbierta uses it too. ColumnasTabla reads the declared columns once, in its
 * constructor; contiene and citada answer from that list.
 */
#include "strategic/ui/columnastabla.h"

#include "common/textcompare.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"

#include <stdexcept>

namespace strategic {

void falloDatos(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}

void falloDatos(const QSqlQuery &q)
{
    falloDatos(data::textoFalloUsuario(q));
}

void falloDatos(const data::TransactionGuard &transaccion)
{
    falloDatos(transaccion.textoFallo());
}

QSqlDatabase conexionAbierta(data::OConexionBasedatos &base)
{
    QSqlDatabase db = base.ConexionPersistente();
    if (!db.isValid() || !db.isOpen())
        falloDatos(QStringLiteral("No se puede abrir la base de datos %1").arg(base.descripcionConexion()));
    return db;
}

ColumnasTabla::ColumnasTabla(const QSqlDatabase &db, const QString &tabla)
    : m_db(db)
    , m_tabla(tabla)
{
    QString fallo;
    for (const data::SqlDialect::DeclaredColumn &c :
         data::SqlDialect::forDatabase(db).declaredColumns(db, tabla, &fallo))
        m_columnas << c.name;
    // A catalogue that cannot be read is reported before the empty list is looked at; the other
    // way round, a read failure would be announced as a table that does not exist.
    if (!fallo.isEmpty())
        falloDatos(QStringLiteral("No se pueden leer las columnas de la tabla %1: %2").arg(tabla, fallo));
    if (m_columnas.isEmpty())
        falloDatos(QStringLiteral("No existe la tabla %1").arg(tabla));
}

bool ColumnasTabla::contiene(const QString &nombre) const
{
    for (const QString &c : m_columnas) {
        if (common::textEquals(c, nombre))
            return true;
    }
    return false;
}

QString ColumnasTabla::citada(const QString &nombre) const
{
    for (const QString &c : m_columnas) {
        if (common::textEquals(c, nombre))
            return data::SqlDialect::forDatabase(m_db).quoteIdentifier(c);
    }
    // No return is needed after this call, as falloDatos is declared [[noreturn]]: an unknown name
    // leaves by exception and no empty text reaches a statement.
    falloDatos(QStringLiteral("No existe la columna %1 en la tabla %2").arg(nombre, m_tabla));
}

QString ColumnasTabla::tablaCitada() const
{
    return data::SqlDialect::forDatabase(m_db).quoteIdentifier(m_tabla);
}

} // namespace strategic
