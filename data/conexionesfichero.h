#pragma once

#include <QString>
#include <QStringList>

namespace data {

// Closes every open SQLite connection of the program to `fichero` (the
// same file by its canonical path, named as a path or a "file:" URI) and answers their names, so that the
// file can be rewritten or replaced.
QStringList cerrarConexionesA(const QString &fichero);
// Opens the named connections again; a failure is logged.
void reabrirConexiones(const QStringList &nombres);

} // namespace data
