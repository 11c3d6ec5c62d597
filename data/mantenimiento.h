#pragma once

#include <QString>

namespace data {

// The upkeep of a desktop (SQLite) database file, each on a connection of its
// own that waits up to 3 s for a lock held by another: the program's own
// connections to the file are best closed first. A missing file is an error
// (it is never created here).

// VACUUM of the file. False with the reason: the file missing, no database,
// or held beyond the wait.
bool compactarFicheroSQLite(const QString &fichero, QString *fallo);

// The integrity check of the file: true when it is sound; otherwise false
// with the first problems it names (up to five, "; " between them), or the
// reason why it could not be checked.
bool comprobarFicheroSQLite(const QString &fichero, QString *fallo);

} // namespace data
