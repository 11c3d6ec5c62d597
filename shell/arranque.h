#pragma once

#include "common/programcontext.h"

#include <QString>
#include <QStringView>

namespace data {
class OConexionBasedatos;
class XelCIA4;
} // namespace data

namespace shell {

class OLogin;

// What differs between the three analysis programs at start-up and in their
// main windows.
struct ValoresPrograma
{
    common::ProgramId programa = common::ProgramId::Halvex;
    QString ficheroIni; // KeyPrograma, "Halvex2011.ini"
    QString tituloPrincipal; // main window caption
    QString tituloTestigo; // marker window caption
    QString prefijoVersion; // of the version label set at start-up; empty: none is set
    QString nombreAplicacionPorDefecto; // written when "NombreAplicacion" is missing
    bool carpetaTemp = false;
    bool ventanaServicio = false; // service window on status 16
    bool segundaLecturaNombre = true; // "NombreAplicacion" read again after the folders
    QString nombreEnUltimoAdministrador; // in the last-administrator messages: "Ostrelle" or "Quintara"
};

// The values of halvex, merovane or quintara (other programs: halvex's).
const ValoresPrograma &valoresPrograma(common::ProgramId programa);

// The name of the program database file shipped with the installation:
// <LocalPath>/datos/<name>vista.
inline constexpr QStringView SufijoBaseDatosInstalada = u"vista";

// The maker's notice of the version label.
QString avisoFabricante();

// Steps 4 and 6 of the start-up: names the program's INI file (KeyPrograma,
// FicheroINI below the data root's "xel" folder), reads "path" into LocalPath
// and "VennickData_Path" into VennickData_Path; a missing data-root key is
// written with the default data root and read again.
void LeerConfiguracion(common::ProgramContext &contexto);

// The folder preparation of the start-up. Reads "NombreAplicacion" (quintara
// writes its default when missing); refuses (false, after the warning) a data
// root that lies on a network, optical or RAM drive; creates the data root,
// the application folder, "datoslocales" (quintara also "temp"), "datos" and
// "preview"; puts "a2008.xel", "v2008.xel" and "h2008" of the running
// program's set of the installation (CarpetaDatosLocalesPrograma) in place
// at every start (replacing them through data::reponerFichero, the report
// database through its object with data::reponerBaseDatosLocal when the
// context has one; in the application folder they keep their names): a copy
// that already holds the installed file's bytes, is writable and has no
// journal beside it is left as it is;
// copies the program database
// (databaseName) into "datos" only when it is missing: from the place older
// installations used when a file is there, else from the installation's
// "<name>vista". Every other failure is ignored. Sets LocalPath_UAC. The
// file names are sanitised: a database name with a separator or ".." is
// not copied.
bool PrepararCarpetasDatos(common::ProgramContext &contexto, const QString &databaseName);

// Before the connection settings are loaded: whether the main object's
// connection file (ficheroConexion) can be read through the store. A missing
// file can (the template makes it). A file that cannot be read (damaged,
// enciphered with other keys, not a regular file, too large) is refused: the
// store's reason ("El fichero de conexión está dañado: <file>") is shown with
// the error icon and the file is left as it is.
bool FicheroConexionLegible(data::OConexionBasedatos &Miconexion, data::XelCIA4 &almacen);

// The automatic sign-in at start: reads "autologin", "usuarioprograma" and
// "passprograma" from the main object's connection file through the store;
// with "autologin" 1 it (re)starts the local server when needed, reopens the
// shared connection and signs in with the stored user and the deciphered
// password (a password that cannot be deciphered for this user signs nobody
// in; the initial password signs nobody in). On a failure to read the file:
// "Error en AbrirConexion: " + description.
void AutoLoginInicio(data::OConexionBasedatos &Miconexion, data::XelCIA4 &almacen, OLogin &sesion);

// Deletes every file directly in <folder> (LocalPath_UAC + "/preview");
// errors ignored.
void VaciarPreview(const QString &carpetaAplicacion);

// The installation's folder of one program's local databases:
// <localPath>/datoslocales/<program> ("halvex", "merovane", "quintara").
QString CarpetaDatosLocalesPrograma(const QString &localPath, common::ProgramId programa);

// "a2008.xel" for the 2007 accounting plan, else "a2007.xel".
QString NombreBaseDatosLocal(bool plan2007);

// Deletes the temporary copy "~<fichero>" beside <carpeta>/<fichero>; true
// when done or when there was none, false on a failure.
bool BorrarCopiaTemporal(const QString &carpeta, const QString &fichero);

} // namespace shell
