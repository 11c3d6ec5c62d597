#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlQuery;

namespace data {
class OConexionBasedatos;
class TransactionGuard;
} // namespace data

namespace strategic {

// Throws std::runtime_error with the description texto.
[[noreturn]] void falloDatos(const QString &texto);
// The same with the failure of the query or the transaction as the user
// reads it (data::textoFalloUsuario; the driver's text goes to the log).
[[noreturn]] void falloDatos(const QSqlQuery &q);
[[noreturn]] void falloDatos(const data::TransactionGuard &transaccion);
// The database object's shared connection, open; otherwise throws
// std::runtime_error "No se puede abrir la base de datos …".
QSqlDatabase conexionAbierta(data::OConexionBasedatos &base);

// The columns of one table as the database declares them. Names built from
// data (a year digit and a line's code) go into a statement only when they
// are one of them, spelt as declared and quoted by the engine's dialect.
class ColumnasTabla
{
public:
    // Reads the table's catalogue. Throws std::runtime_error with a Spanish
    // description when the table does not exist.
    ColumnasTabla(const QSqlDatabase &db, const QString &tabla);

    // The declared column equal to nombre without regard to case.
    bool contiene(const QString &nombre) const;
    // That column quoted; throws std::runtime_error "No existe la columna …"
    // when the table has none of that name.
    QString citada(const QString &nombre) const;
    QString tablaCitada() const;

private:
    QSqlDatabase m_db;
    QString m_tabla;
    QStringList m_columnas;
};

} // namespace strategic
