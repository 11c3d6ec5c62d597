#pragma once

#include "data/oconexionbasedatos.h"

#include <QString>

#include <functional>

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
// db, a MariaDB connection just opened: each wait of its client for the
// server, whatever statement it sends, is watched for the please-wait
// (esperaservidor.h). Other engines: nothing is done.
void vigilarEsperaMariadb(const QSqlDatabase &db);
// The bounded wait has cut db.
bool conexionCortada(const QSqlDatabase &db);

// Opens db, a connection found closed or with its link lost, unless its
// server is marked away (see oconexionbasedatos_enlace.cpp): then it fails
// at once with errorServidorAusente. An open connection is kept, unless its
// server is marked away and no transaction is open on it; a connection under
// an open transaction is never reopened. `explicita`: an
// explicit connect, made with its own time-out whatever the mark. A server
// out of reach marks it, an open that works lifts the mark. SQLite
// connections are only opened (again when enlacePerdido).
bool abrirConEnlace(QSqlDatabase &db, QSqlError *fallo, bool explicita = false);
// db has lost its link because a wait ran out on it: its server is marked
// away.
void notarEnlacePerdido(const QSqlDatabase &db);
// What marks the server of db away when the bounded wait cuts it (run on
// the watchdog's thread).
std::function<void()> marcaAlCortar(const QSqlDatabase &db);
// The server of db is marked away.
bool servidorAusente(const QSqlDatabase &db);
// The failure of a call answered at once because the server is away: a lost
// connection, with the Spanish reason.
QSqlError errorServidorAusente(const QSqlDatabase &db);

// The start-up's splash closer (OConexionBasedatos::setCierreSplash).
OConexionBasedatos::CierreSplash &cierreSplash();

} // namespace data
