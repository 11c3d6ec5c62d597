#pragma once

#include "data/sqldialect.h"

#include <QSqlDatabase>
#include <QSqlError>

class QSqlQuery;

namespace data {

// What a failed query means to its caller, read from the driver's error in
// this one place: SQLSTATE on PostgreSQL, the error number on MariaDB, the
// result code on SQLite. Opening a connection has its own reading
// (clasificarFalloConexion); this one is for the statements sent on it.
enum class FalloSql {
    Ninguno, // no error
    ConexionFallida, // no connection could be made, or the database file cannot be used
    ConexionPerdida, // the connection went away (closed, killed, server shut down), or the
                     // statement got no answer within the statement time-out
    Transitorio, // worth repeating: serialisation failure, deadlock, lock wait, busy or locked file
    ClaveDuplicada, // a unique or primary key would be repeated
    ObjetoEnUso, // another session holds the object (a database being dropped or copied)
    Sentencia, // any other failure of the statement
    // A value the column cannot hold, refused by the engine or by the check
    // before binding (comprobarValor):
    ValorNulo, // Null in a column that takes none
    TextoLargo, // a text longer than its column
    TextoNoValido, // a text with an unpaired surrogate or a NUL
    NombreConSaltos, // a single-line name with a line break or a control character
    Desbordamiento, // NaN, infinity, or a number out of the column's range
    // SQLite's file cannot take the write:
    SoloLectura, // the database file is read-only
    CarpetaSoloLectura, // its folder is read-only (the journal cannot be made)
    DiscoLleno, // the disk (or the file's page limit) is full
};

FalloSql clasificarFalloSql(SqlDialect::Engine motor, const QSqlError &error);

// The same for a statement that failed on db; a statement refused because db
// is not open (the driver then gives no error) counts as a lost connection.
// On SQLite a busy file after the connection's busy time-out has run out is
// a time-out (a lost connection); without a busy time-out it is transient.
FalloSql clasificarFalloSql(const QSqlDatabase &db, const QSqlError &error);

// The reason of a failure of that class, as one short Spanish sentence for
// the user's messages (the driver's own text goes to the log only); for the
// refused-value kinds it is textoValorRechazado.
QString textoFalloSql(FalloSql fallo);
// The sentence a user reads for a failed statement or connection: the
// reason of its class (textoFalloSql), or the error's own text when no
// driver gave it (one of ours, in Spanish). The driver's text goes to the
// log, never to a message.
QString textoFalloUsuario(SqlDialect::Engine motor, const QSqlError &error);
QString textoFalloUsuario(const QSqlDatabase &db, const QSqlError &error);
// The same for a failed query, on the engine of its driver.
QString textoFalloUsuario(const QSqlQuery &query);
// What a grid or a form shows for a value refused for one of these kinds
// (a repeated key, Null, long or invalid text, overflow); empty for the rest.
QString textoValorRechazado(FalloSql fallo);

// The error of a write refused before it was sent, for `fallo` (one of the
// kinds above): its text is textoValorRechazado(fallo), and
// clasificarFalloSql reads it back as `fallo` on every engine.
QSqlError errorValorRechazado(FalloSql fallo);

} // namespace data
