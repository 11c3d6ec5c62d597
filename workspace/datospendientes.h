#pragma once

#include <QString>

namespace common {
class CVariablesEntorno;
}
namespace data {
class OConexionBasedatos;
}

namespace workspace {

// quintara's import of pending data: "capturardatos" of section "config" of
// the program's settings is "1".
bool HayDatosPendientes(common::CVariablesEntorno &ajustes);
// "path" of section "config" + "/datos/quintara2009int".
QString FicheroDatosPendientes(common::CVariablesEntorno &ajustes);

// Copies `empresas`, `anomodelo` and `modelo` of the interface file (SQLite,
// opened read-only, never created) into the program database, inserting or
// overwriting by key over the program table's columns, and raises the
// record-key counter past the largest imported key; one transaction; then
// writes "0" into "capturardatos". False with the description in *error and
// nothing imported. A file whose content is refused (a file over 256 MB, a
// table of more than 200,000 rows, a view in place of a table, a missing
// table or column, a key that is no number or lies outside 1 to 2^62, text in
// a number column, a number out of its column's range, a date that is no
// ISO date of a real day, text too long for its column) is named with its
// table, row and column, and its flag is cleared; after any other failure
// (the file missing or unreadable, the database) the flag is left as it was.
bool ImportarDatosPendientes(common::CVariablesEntorno &ajustes, data::OConexionBasedatos &conexion,
                             QString *error);

} // namespace workspace
