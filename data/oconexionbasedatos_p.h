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
// MariaDB's dropped socket); such a connection is closed and opened
// anew by its next read.
bool enlacePerdido(const QSqlDatabase &db);

} // namespace data
