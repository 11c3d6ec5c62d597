#pragma once

#include "data/oconexionbasedatos.h"

#include <QString>

namespace data {

// Everything a connection of the database object is set up with, given to
// QSqlDatabase through its setters.
struct OConexionBasedatos::Ajustes
{
    QString driver;
    // The name given to setDatabaseName: the database on a server, the URI
    // of the file for SQLite.
    QString baseDatos;
    // SQLite: the file's path.
    QString fichero;
    QString servidor;
    int puerto = 0;
    QString usuario;
    QString password;
    QString opciones;

    bool operator==(const Ajustes &) const = default;
};

// The link of an open connection is known to be gone (PostgreSQL's status,
// MariaDB's dropped socket), or an SQLite connection opened read-only
// because its file was could now write it; such a connection is closed and
// opened anew by its next read.
bool enlacePerdido(const QSqlDatabase &db);

// Puts db, a PostgreSQL connection just opened, under the bounded wait:
// from then on, whatever statement it sends, an answer that does not come
// within segundos plus half a second (no traffic either way) cuts the
// connection, and the statement fails as a lost connection. Again on the
// same connection: the new bound. Other engines bound their waits
// themselves: nothing is done.
void vigilarConexion(const QSqlDatabase &db, int segundos);
// The bounded wait has cut db.
bool conexionCortada(const QSqlDatabase &db);

} // namespace data
