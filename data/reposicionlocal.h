#pragma once

#include <QString>

namespace common {
class ReportVariableStore;
enum class ProgramId;
} // namespace common

namespace data {

class OConexionBasedatos;

// The installation's set of local databases of a program (the pristine
// copies): <localPath>/datoslocales/<program>.
QString carpetaLocalesInstalada(const QString &localPath, common::ProgramId programa);

// Replaces the file `destino` by a copy of `origen`: the copy is written to a
// temporary file beside the target and renamed over it, so a failed copy
// leaves the old file whole. The leftover journal files of the old file go
// too (SQLite would roll them into the new one). The new file is writable.
// False with the reason (Spanish) in *motivo.
bool reponerFichero(const QString &origen, const QString &destino, QString *motivo = nullptr);

// Replaces the local database file that `base` opens (a desktop-mode
// object) by `origen`: every connection of the program to that file is
// closed first, the file replaced as reponerFichero does, and the same named
// connections that were open are opened again, so recordsets and lists that
// look their connection up by name read the new file. The name index of
// `variables` (when given) is rebuilt from the new file. After a failure the
// old file stays and its connections are reopened; false with the reason.
bool reponerBaseDatosLocal(OConexionBasedatos &base, const QString &origen,
                           common::ReportVariableStore *variables, QString *motivo = nullptr);

} // namespace data
