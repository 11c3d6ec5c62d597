/*
 * Gathers the settings of one updater run by pointing a single INI reader first at the updater's
 * own INI and then at the program INI that the first one names. The order of the steps matters,
 * since the later reads depend on the earlier ones. Results go both into the returned Ejecucion
 * and into the caller's programa.
 */
#include "programs/vennickupdate/arranque.h"

#include "common/cvariablesentorno.h"
#include "common/installationsettings.h"
#include "common/omiprograma.h"
#include "common/paths.h"

#include <QDir>

namespace vennickupdate {

namespace {

const QString kConfig = QStringLiteral("config");
const QString kError = QStringLiteral("ERROR");

} // namespace

QString carpetaInstalacion(const QString &carpetaActualizador)
{
    // "/opt/x/vennickupdate/prog" gives "/opt/x"; cleanPath works on the text alone, so links on
    // the disk are not followed.
    return QDir::cleanPath(carpetaActualizador + QStringLiteral("/../.."));
}

Ejecucion LeerArranque(const QString &carpetaActualizador, common::CVariablesEntorno &variables,
                       common::OMiPrograma &programa, const LectorVersion &lector)
{
    Ejecucion e;
    e.carpetaActualizador = QDir::cleanPath(carpetaActualizador);

    variables.FicheroINI = e.carpetaActualizador + u'/' + FicheroIniActualizador;
    e.NombrePublicoPrograma = variables.LeerClave(kConfig, QStringLiteral("NombrePublicoPrograma"));
    e.ini = variables.LeerClave(kConfig, QStringLiteral("ini"));

    // The INI's name joins a folder: a name that would leave it is no name.
    e.carpetaDatos = variables.DirectorioAPPDATA();
    const QString ini = common::isSafeFileName(e.ini) ? e.ini : kError;
    // From here on LeerClave reads the program INI; NombrePublicoPrograma and ini had to be read
    // before the switch.
    variables.FicheroINI = e.carpetaDatos + QStringLiteral("/xel/") + ini;
    programa.VennickData_Path = e.carpetaDatos;

    e.ajustes = AjustesActualizacion::desde(
        common::InstallationSettings(carpetaInstalacion(e.carpetaActualizador), e.carpetaDatos));

    e.codeName = variables.LeerClave(kConfig, QStringLiteral("codeName"));
    e.ejecutable = variables.LeerClave(kConfig, QStringLiteral("ejecutable"));
    programa.LocalPath = variables.LeerClave(kConfig, QStringLiteral("path"));
    e.LocalPath = programa.LocalPath;
    e.NombreAplicacion = variables.LeerClave(kConfig, QStringLiteral("NombreAplicacion"));
    programa.NombreAplicacion = e.NombreAplicacion;

    const QString path = variables.LeerClave(kConfig, QStringLiteral("path"));
    // Calling an empty std::function would throw, so without a lector the version stays empty.
    if (lector)
        e.version = lector(path, e.ejecutable);
    return e;
}

} // namespace vennickupdate
