/*
 * Start-up work for three program variants: it reads the INI file, prepares the user's data
 * folders and databases, checks the connection file and tries the remembered sign-in. A
 * per-variant table of values drives it, picked by program id. The settings step has to run before
 * the folder step, because the second uses the paths the first leaves in the shared program
 * object. The steps that can stop the start return false after telling the user why, so a caller
 * need not show a message of its own. Small helpers at the end deal with preview files, database
 * names and temporary copies.
 */
#include "shell/arranque.h"

#include "common/installationsettings.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/specialfolders.h"
#include "common/userkeys.h"
#include "common/xel.h"
#include "data/connectionfile.h"
#include "data/oconexionbasedatos.h"
#include "data/reposicionlocal.h"
#include "data/xelcia4.h"
#include "shell/ologin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace shell {

Q_LOGGING_CATEGORY(lcArranque, "vennick.shell.startup")

namespace {

// Sets only what this variant needs; the fields not named here keep the defaults that
// ValoresPrograma declares.
ValoresPrograma halvex()
{
    ValoresPrograma v;
    v.programa = common::ProgramId::Halvex;
    v.ficheroIni = QStringLiteral("Halvex2011.ini");
    v.tituloPrincipal = QStringLiteral("Halvex Plan 2011 - Vennick Kelvane");
    v.tituloTestigo = QStringLiteral("Halvex Plan 2011 Vennick Kelvane-Testigo");
    v.prefijoVersion = QStringLiteral("Halvex Plan Versión ");
    v.nombreEnUltimoAdministrador = QStringLiteral("Ostrelle");
    return v;
}

ValoresPrograma merovane()
{
    ValoresPrograma v;
    v.programa = common::ProgramId::Merovane;
    v.ficheroIni = QStringLiteral("Merovane2010.ini");
    v.tituloPrincipal = QStringLiteral("Merovane 2010 - Vennick Kelvane ");
    v.tituloTestigo = QStringLiteral("Merovane 2010 Vennick Kelvane-Testigo");
    v.prefijoVersion = QStringLiteral("Merovane Plan Versión ");
    v.nombreEnUltimoAdministrador = QStringLiteral("Ostrelle");
    return v;
}

ValoresPrograma quintara()
{
    ValoresPrograma v;
    v.programa = common::ProgramId::Quintara;
    v.ficheroIni = QStringLiteral("Quintara2009.ini");
    v.tituloPrincipal = QStringLiteral("Quintara 2009 - Vennick Kelvane");
    v.tituloTestigo = QStringLiteral("Quintara 2009 Vennick Kelvane-Testigo");
    // PrepararCarpetasDatos writes this name to the INI file when the key is missing, and then
    // uses it as the name of the data folder.
    v.nombreAplicacionPorDefecto = QStringLiteral("Quintara 2009");
    // Makes PrepararCarpetasDatos create a "temp" folder too, beside "datoslocales".
    v.carpetaTemp = true;
    v.ventanaServicio = true;
    v.segundaLecturaNombre = false;
    v.nombreEnUltimoAdministrador = QStringLiteral("Quintara");
    return v;
}

constexpr int CsidlCommonAppData = 35;

// A copy that holds, byte for byte, what its installed file holds, is
// writable and has no journal of an interrupted write beside it: copying it
// again would change nothing. Reading both costs far less than the copy
// (written through to the disk, with the report database's connections
// closed and reopened).
bool copiaAlDia(const QString &origen, const QString &destino)
{
    const QFileInfo a(origen);
    const QFileInfo b(destino);
    // The cheap checks come first, so files of different size are never read. A symbolic link
    // counts as out of date even when its target matches, because isFile follows links and would
    // accept it.
    if (!a.isFile() || !b.isFile() || b.isSymLink() || a.size() != b.size()
        || !b.permissions().testFlag(QFileDevice::WriteOwner))
        return false;
    // These are the suffixes SQLite gives its side files. One left beside the copy could be
    // applied when the database is next opened, so equal bytes in the main file prove nothing
    // while it exists.
    for (const char *sufijo : { "-journal", "-wal" }) {
        if (QFileInfo::exists(destino + QLatin1String(sufijo)))
            return false;
    }
    QFile instalada(origen);
    QFile copia(destino);
    if (!instalada.open(QIODevice::ReadOnly) || !copia.open(QIODevice::ReadOnly))
        return false;
    // 65536 bytes a turn, so memory use does not grow with the file: 150000 bytes are compared as
    // 65536, 65536 and 18928.
    constexpr qint64 Bloque = 1 << 16;
    while (!instalada.atEnd()) {
        const QByteArray x = instalada.read(Bloque);
        // An empty read before the end is a read error. It counts as a difference, as does a short
        // read of the copy, so a doubtful case leads to a fresh copy and not to a skipped one.
        if (x.isEmpty() || copia.read(Bloque) != x)
            return false;
    }
    // Catches a copy that grew after the sizes were compared. Two empty files skip the loop and
    // count as equal.
    return copia.atEnd();
}

} // namespace

// The three tables are built once, on the first call, and live until the program ends, so callers
// may keep the reference. An id without a case of its own gets the first variant's values.
const ValoresPrograma &valoresPrograma(common::ProgramId programa)
{
    static const ValoresPrograma h = halvex();
    static const ValoresPrograma m = merovane();
    static const ValoresPrograma q = quintara();
    switch (programa) {
    case common::ProgramId::Merovane:
        return m;
    case common::ProgramId::Quintara:
        return q;
    default:
        return h;
    }
}

QString avisoFabricante()
{
    return QStringLiteral("© Vennick Kelvane. Todos los derechos reservados.");
}

// Fills KeyPrograma, FicheroINI, LocalPath and VennickData_Path. A missing installation path is
// not reported here: PrepararCarpetasDatos stops on it.
void LeerConfiguracion(common::ProgramContext &contexto)
{
    common::OMiPrograma &p = contexto.programa();
    common::CVariablesEntorno &v = contexto.variablesEntorno();
    const ValoresPrograma &valores = valoresPrograma(contexto.program());
    p.KeyPrograma = valores.ficheroIni;
    // Set before the first LeerClave, which is passed only a section and a key and no file.
    v.FicheroINI = v.DirectorioAPPDATA() + QStringLiteral("/xel/") + p.KeyPrograma;
    const QString seccion = QStringLiteral("config");
    p.LocalPath = v.LeerClave(seccion, QStringLiteral("path"));
    p.VennickData_Path = v.LeerClave(seccion, QStringLiteral("VennickData_Path"));
    // "ERROR" is the text that stands for a key without a value. The default is written to the INI
    // file and read back, so the field holds what the file now gives.
    if (p.VennickData_Path == u"ERROR") {
        v.GuardarClave(seccion, QStringLiteral("VennickData_Path"), v.DirectorioAPPDATA());
        p.VennickData_Path = v.LeerClave(seccion, QStringLiteral("VennickData_Path"));
    }
}

// Runs from the checks that touch nothing on disk to the folders, then the local databases, then
// the program database. False means that the start must end and the user has been told.
bool PrepararCarpetasDatos(common::ProgramContext &contexto, const QString &databaseName)
{
    common::OMiPrograma &p = contexto.programa();
    common::CVariablesEntorno &v = contexto.variablesEntorno();
    const ValoresPrograma &valores = valoresPrograma(contexto.program());

    p.NombreAplicacion = v.LeerClave(QStringLiteral("config"), QStringLiteral("NombreAplicacion"));
    // A variant without a default name keeps "ERROR" here and is stopped by the check below.
    if (p.NombreAplicacion == u"ERROR" && !valores.nombreAplicacionPorDefecto.isEmpty()) {
        v.GuardarClave(QStringLiteral("config"), QStringLiteral("NombreAplicacion"),
                       valores.nombreAplicacionPorDefecto);
        p.NombreAplicacion = v.LeerClave(QStringLiteral("config"), QStringLiteral("NombreAplicacion"));
    }

    // Without the installation's settings there is nothing to copy, and the
    // folders would be made under the name "ERROR".
    const bool sinCarpeta = p.LocalPath.isEmpty() || p.LocalPath == u"ERROR";
    // When both values are missing, the message names only the 'path' key.
    if (sinCarpeta || p.NombreAplicacion == u"ERROR") {
        common::msgBox(
            QStringLiteral("El programa no está instalado para este usuario: el fichero '") + v.FicheroINI
                + (sinCarpeta ? QStringLiteral("' no indica su carpeta de instalación (clave 'path'")
                              : QStringLiteral("' no indica el nombre de su carpeta de datos (clave "
                                               "'NombreAplicacion'"))
                + QStringLiteral(" de la sección [config]). Vuelva a instalar el programa."),
            common::vbCritical);
        return false;
    }

    // Cleaned so that the joins below give regular paths: "C:/Datos//x/.." becomes "C:/Datos". The
    // message shows the uncleaned value, which is the one the user will find in the INI file.
    const QString raiz = QDir::cleanPath(p.VennickData_Path);
    if (p.EsUnidaddeRED(raiz)) {
        common::msgBox(
            QStringLiteral("Los ficheros de datos no pueden estar contenidos en una unidad de red. "
                           "Compruebe la variable VennickData_Path='")
                + p.VennickData_Path + QStringLiteral("' en el fichero '") + v.FicheroINI
                + QStringLiteral("'"),
            common::vbExclamation);
        return false;
    }
    // The name becomes one part of every path below, so it is checked before the first folder is
    // made. A refused name is only logged: the function returns true with no folder created and
    // LocalPath_UAC untouched.
    if (!data::ConnectionFile::isSafeFileName(p.NombreAplicacion)) {
        qCWarning(lcArranque) << "application folder name refused:" << p.NombreAplicacion;
        return true;
    }

    // A folder the program cannot make or write stops the start-up here,
    // named, instead of failing later somewhere unrelated.
    const auto carpeta = [](const QString &ruta) {
        // mkpath also succeeds when the folder already exists, so later starts pass through here
        // too. Its result says nothing about write access, hence the further checks.
        const bool hecha = QDir().mkpath(ruta);
        const QFileInfo info(ruta);
        if (hecha && info.isDir() && info.isWritable())
            return true;
        common::msgBox(QStringLiteral("No se puede usar la carpeta de datos '") + ruta
                           + (info.exists() && !info.isDir()
                                  ? QStringLiteral("': hay un fichero con ese nombre.")
                                  : QStringLiteral("': no se puede crear o no tiene permiso para escribir en "
                                                   "ella."))
                           + QStringLiteral(" Compruebe la carpeta de datos del programa."),
                       common::vbCritical);
        return false;
    };
    const QString aplicacion = raiz + u'/' + p.NombreAplicacion;
    // Goes from the outermost folder inwards and stops at the first failure, so the user sees one
    // message, naming the folder where the trouble begins.
    if (!carpeta(raiz) || !carpeta(aplicacion) || !carpeta(aplicacion + QStringLiteral("/datoslocales"))
        || (valores.carpetaTemp && !carpeta(aplicacion + QStringLiteral("/temp"))))
        return false;
    p.LocalPath_UAC = aplicacion;
    // Always returns false, so that a caller can report and leave in a single return statement.
    const auto copiaFallida = [](const QString &nombre, const QString &destino, const QString &motivo) {
        common::msgBox(QStringLiteral("No se ha podido copiar la base de datos '") + nombre
                           + QStringLiteral("' en la carpeta '") + QFileInfo(destino).absolutePath()
                           + QStringLiteral("'")
                           + (motivo.isEmpty() ? QString() : QStringLiteral(": ") + motivo)
                           + QStringLiteral(". El programa no puede continuar."),
                       common::vbCritical);
        return false;
    };

    // The running program's own set: the local databases carry its content.
    // The report database goes through its object when there is one (its
    // connections are closed and reopened around the copy).
    const QString localesOrigen = CarpetaDatosLocalesPrograma(p.LocalPath, contexto.program()) + u'/';
    const QString localesDestino = aplicacion + QStringLiteral("/datoslocales/");
    // These copies are renewed from the installation: one that differs by a single byte is
    // replaced at the next start, so nothing the program must keep belongs in them.
    for (const QString &nombre :
         { QStringLiteral("a2008.xel"), QStringLiteral("v2008.xel"), QStringLiteral("h2008") }) {
        if (copiaAlDia(localesOrigen + nombre, localesDestino + nombre))
            continue;
        QString motivo;
        // Without a report database object there are no connections of its own to close, and the
        // file is replaced like the other two.
        const bool informes
            = contexto.baseDatosInformes && nombre == common::ProgramContext::ReportDatabaseName;
        const bool hecho = informes
            ? data::reponerBaseDatosLocal(*contexto.baseDatosInformes, localesOrigen + nombre,
                                          contexto.variablesInformes, &motivo)
            : data::reponerFichero(localesOrigen + nombre, localesDestino + nombre, &motivo);
        if (!hecho) {
            qCWarning(lcArranque) << "local database not copied:" << nombre << motivo;
            // Without an installed file there is nothing to copy: that
            // installation fault shows where the database is first used.
            if (QFileInfo::exists(localesOrigen + nombre))
                return copiaFallida(nombre, localesDestino + nombre, motivo);
        }
    }

    if (data::ConnectionFile::isSafeFileName(databaseName)) {
        const QString destino = aplicacion + QStringLiteral("/datos/") + databaseName;
        // Unlike the local databases, an existing program database is left as it is, whatever it
        // holds. The copy is made only when there is none.
        if (!QFileInfo::exists(destino)) {
            // Older installations kept it below the common application data folder.
            const QString comun = common::folderForCsidl(CsidlCommonAppData);
            // Left empty when the common folder is unknown; joining anyway would give a path
            // starting at the root of the drive.
            const QString antigua = comun.isEmpty()
                ? QString()
                : comun + u'/' + p.NombreAplicacion + QStringLiteral("/datos/") + databaseName;
            // An older copy wins over the installed one, so its data is carried over. Only the
            // installed file bears the extra suffix, which the destination name drops.
            const QString origen = !antigua.isEmpty() && QFileInfo::exists(antigua)
                ? antigua
                : p.LocalPath + QStringLiteral("/datos/") + databaseName + SufijoBaseDatosInstalada;
            if (!carpeta(aplicacion + QStringLiteral("/datos")))
                return false;
            if (!common::Xel::CopiarFicheroAPI(origen, destino, 1)) {
                qCWarning(lcArranque) << "program database not copied from" << origen;
                // As with the local databases, a missing source does not stop the start; only a
                // failed copy of an existing file does.
                if (QFileInfo::exists(origen))
                    return copiaFallida(databaseName, destino, QString());
            }
        }
    } else {
        qCWarning(lcArranque) << "program database name refused:" << databaseName;
    }

    if (!carpeta(aplicacion + QStringLiteral("/preview")))
        return false;
    p.LocalPath_UAC = aplicacion;
    return true;
}

// Opens the connection file just to see whether it can be read, and closes it again. A file that
// does not exist passes.
bool FicheroConexionLegible(data::OConexionBasedatos &Miconexion, data::XelCIA4 &almacen)
{
    const common::OMiPrograma &p = Miconexion.programa();
    data::ConnectionFile::prepareStore(almacen,
                                       common::InstallationSettings(p.LocalPath, p.VennickData_Path));
    const qint32 abierto = almacen.Abrir(Miconexion.ficheroConexion, 2);
    // Taken before Cerrar, so that closing cannot disturb the text shown below.
    const QString motivo = almacen.lastError();
    almacen.Cerrar();
    if (abierto == data::XelCIA4::Abierto || abierto == data::XelCIA4::NoExiste)
        return true;
    common::msgBox(motivo.isEmpty() ? QStringLiteral("No se puede leer el fichero de conexión") : motivo,
                   common::vbCritical);
    return false;
}

// Signs in with the remembered user if the connection file asks for it. A failure to open that
// file is shown to the user; the other early exits show no message here.
void AutoLoginInicio(data::OConexionBasedatos &Miconexion, data::XelCIA4 &almacen, OLogin &sesion)
{
    const common::OMiPrograma &p = Miconexion.programa();
    data::ConnectionFile::prepareStore(almacen,
                                       common::InstallationSettings(p.LocalPath, p.VennickData_Path));
    if (almacen.Abrir(Miconexion.ficheroConexion, 0) != data::XelCIA4::Abierto) {
        const QString motivo = almacen.lastError();
        almacen.Cerrar();
        common::msgBox(
            QStringLiteral("Error en AbrirConexion: ")
            + (motivo.isEmpty() ? QStringLiteral("no se puede abrir el fichero de conexión") : motivo));
        return;
    }
    const data::ConnectionFile fichero(almacen);
    // Stored in the session before the checks below, so it stays set even when no sign-in follows.
    sesion.AutoLogin = fichero.autoLogin();
    const QString usuario = fichero.programUser();
    const QString cifrada = fichero.programPassword();
    // The values are copied out first, because fichero was built on this store. It is closed
    // before any database work starts.
    almacen.Cerrar();
    if (sesion.AutoLogin != 1)
        return;
    // A damaged program database was told as the start-up opened it: the
    // remembered sign-in does not try it again.
    if (!Miconexion.FicheroDanado().isEmpty())
        return;

    // The server has to be running before the persistent connection is asked for. Both come before
    // the password is deciphered, so they happen even if it turns out unreadable.
    if (!Miconexion.ServidorBaseDatos_Iniciado())
        Miconexion.ServidorBaseDatos_Iniciar(0);
    Miconexion.ConexionPersistenteCrear(data::OConexionBasedatos::TiempoEsperaPorDefecto);
    // Only a password enciphered for this user is used; anything else
    // (a clear text of an older version, another user's value) signs nobody in.
    const std::optional<QString> contrasena = common::decipherForUser(cifrada);
    // Tests whether deciphering worked, not whether the password has text: an empty one that
    // deciphers properly is still tried.
    if (!contrasena) {
        qCWarning(lcArranque) << "the remembered sign-in cannot be read for this user";
        return;
    }
    sesion.LoginAutomatico(usuario, *contrasena);
}

void VaciarPreview(const QString &carpetaAplicacion)
{
    // With an empty folder the path below would be "/preview", at the root of the drive, and the
    // contents of that folder would be deleted.
    if (carpetaAplicacion.isEmpty())
        return;
    common::Xel::BorrarContenidoCarpeta(carpetaAplicacion + QStringLiteral("/preview"));
}

QString CarpetaDatosLocalesPrograma(const QString &localPath, common::ProgramId programa)
{
    return data::carpetaLocalesInstalada(localPath, programa);
}

// The year in the file name is not that of the plan: true gives a2008.xel and false a2007.xel.
QString NombreBaseDatosLocal(bool plan2007)
{
    return plan2007 ? QStringLiteral("a2008.xel") : QStringLiteral("a2007.xel");
}

// Deletes the "~" copy beside a file: "C:/d" and "a.xel" lead to "C:/d/~a.xel". True means that no
// copy is left, also when there was none; false means a refused name or a failed delete.
bool BorrarCopiaTemporal(const QString &carpeta, const QString &fichero)
{
    const QFileInfo base(QDir(carpeta).filePath(fichero));
    const QString nombre = base.fileName();
    if (!data::ConnectionFile::isSafeFileName(nombre))
        return false;
    const QString copia = base.absoluteDir().filePath(u'~' + nombre);
    // exists follows links and reports a link with a missing target as absent, so links are asked
    // about separately. remove then deletes the link itself, not what it points to.
    if (!QFileInfo::exists(copia) && !QFileInfo(copia).isSymLink())
        return true;
    return QFile::remove(copia);
}

} // namespace shell
