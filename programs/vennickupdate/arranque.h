#pragma once

#include "programs/vennickupdate/ajustes.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace common {
class CVariablesEntorno;
class OMiPrograma;
} // namespace common

namespace vennickupdate {

// The updater INI beside the executable, and the program title its messages
// and its window carry.
inline constexpr QStringView FicheroIniActualizador = u"vennickupdate.ini";
inline constexpr QStringView TituloPrograma = u"Vennick Update";

// The settings of one run, read at start-up (Main's reads) and by the query.
// A key that is missing or empty reads "ERROR" and is used as it stands.
struct Ejecucion
{
    // The updater INI's [config]: the served program's public name and the
    // file name of its INI below the data root's "xel" folder.
    QString NombrePublicoPrograma;
    QString ini;
    // The program INI's [config].
    QString codeName; // sent as "nombrelicencia"
    QString ejecutable; // the file whose version is sent
    QString LocalPath; // "path": the served program's installation folder
    QString NombreAplicacion; // its folder below the data root
    // The compact version number of LocalPath/ejecutable; empty without one.
    QString version;
    // The data root.
    QString carpetaDatos;
    // The folder of the updater's own executable (App.Path).
    QString carpetaActualizador;
    AjustesActualizacion ajustes;

    // Set when a package is offered: its folder on the download server (the
    // answer's "directorio") and the local folder it is fetched into.
    QString carpetaRemota;
    QString carpetaLocal;
    // The offered version as the answer's optional "version" names it;
    // empty without one.
    QString versionOfrecida;
    // The folders made for carpetaLocal (it among them), in the order they
    // were made: those left empty go when the download ends without an
    // installation.
    QStringList carpetasCreadas;
};

// Reads a file's compact version number (fileVersion::GetFileVersion).
using LectorVersion = std::function<QString(const QString &carpeta, const QString &fichero)>;

// The installation folder that holds an updater staged at
// <installation>/vennickupdate/<program>/: two folders above it.
QString carpetaInstalacion(const QString &carpetaActualizador);

// Main's reads, in its order: the updater INI (carpetaActualizador +
// "/vennickupdate.ini": NombrePublicoPrograma, then ini), the program INI
// (<data root>/xel/<ini>; an ini that is no plain file name counts as
// "ERROR"), the installation's [actualizaciones] settings, [config]
// codeName, ejecutable, path (into programa.LocalPath) and NombreAplicacion,
// then path once more and the version through lector. `variables` is left
// on the program INI; programa also gets the data root and the application
// name. Missing files and keys raise nothing.
Ejecucion LeerArranque(const QString &carpetaActualizador, common::CVariablesEntorno &variables,
                       common::OMiPrograma &programa, const LectorVersion &lector);

} // namespace vennickupdate
