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
// writes "0" into "capturardatos". False with the description in *error,
// nothing imported and the flag left as it was.
bool ImportarDatosPendientes(common::CVariablesEntorno &ajustes, data::OConexionBasedatos &conexion,
                             QString *error);

} // namespace workspace
