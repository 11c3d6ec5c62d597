#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <optional>

namespace data {

// A damaged SQLite database file is named as damaged and nothing more is
// written into it. Its pages are checked (PRAGMA quick_check) on a read-only
// connection of the check's own, before the suite opens the file, backs it up
// or compacts it. A file checked whole is not checked again while its size,
// time and inode stay the same.

// What is wrong with the file, in SQLite's words (the first lines of the
// check); nullopt when it is whole, missing, or cannot be checked now (held
// by a writer, a journal to roll back): the normal open then tells that.
// `deNuevo`: the last whole check of the same file is not trusted.
std::optional<QString> danoFicheroSQLite(const QString &fichero, bool deNuevo = false);

// The Spanish message of a damaged file: its name, that nothing is written
// into it, and how to put a backup in its place.
QString textoFicheroDanado(const QString &fichero);

// The error of an open refused for that: its text is textoFicheroDanado (the
// check's words go to the log).
QSqlError errorFicheroDanado(const QString &fichero);

// A statement found the file damaged (SQLite's "malformed" or "not a
// database"): its open connections count as lost (enlacePerdido), so the
// next use closes them and the open checks the file again.
void notarFicheroDanado(const QString &fichero);
bool ficheroNotadoDanado(const QString &fichero);

// The error is that refusal for `fichero`.
bool esFicheroDanado(const QSqlError &error, const QString &fichero);
// True the first time a process asks about the damage of `fichero` (an open
// refused for it), so that it is told once.
bool primerAvisoDano(const QString &fichero);

// The file an SQLite connection opens (its name, or the path of its "file:"
// URI); empty for a database in memory.
QString ficheroDeConexion(const QSqlDatabase &db);

} // namespace data
