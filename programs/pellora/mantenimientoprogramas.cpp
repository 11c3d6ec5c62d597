/*
 * Finds an installed program from its number through two INI files. The panel's list file gives a
 * range of versions and a file prefix; the newest version whose own INI file exists is chosen, and
 * that file names the folder and the executable. When the search finds nothing, its empty file
 * name travels up as a location without folder or executable.
 */
#include "programs/pellora/mantenimientoprogramas.h"

#include "common/cvariablesentorno.h"
#include "common/definicionesgenerales.h"
#include "programs/pellora/panel.h"

#include <limits>

namespace pellora {

QString UbicacionPrograma::ruta() const
{
    return instalado() ? carpeta + u'/' + ejecutable : QString();
}

MantenimientoProgramas::MantenimientoProgramas(Panel &panel)
    : m_panel(panel)
{ }

// On failure version is left as it was. Text such as "32768", one above the qint16 range, fails
// like an empty or non-numeric one.
bool MantenimientoProgramas::versionDe(const QString &texto, qint16 &version)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok, 10);
    if (!ok || valor < std::numeric_limits<qint16>::min() || valor > std::numeric_limits<qint16>::max())
        return false;
    version = static_cast<qint16>(valor);
    return true;
}

// The prefix is joined into a file path, so separators, "..", wildcards and control characters are
// refused to keep it a plain file name beginning.
bool MantenimientoProgramas::prefijoValido(const QString &prefijo)
{
    if (prefijo.isEmpty() || prefijo.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : prefijo) {
        if (c == u'/' || c == u'\\' || c == u'*' || c == u'?' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString MantenimientoProgramas::FicheroVersionInstalada(qint16 numero)
{
    const QString seccion = QStringLiteral("op") + QString::number(numero);
    common::CVariablesEntorno &variables = m_panel.variables;
    // This reader belongs to the panel and stays on the list file after the call.
    variables.FicheroINI = m_panel.ficheroLista();
    qint16 desde = 0;
    qint16 hasta = 0;
    if (!versionDe(variables.LeerClave(seccion, QStringLiteral("desde")), desde)
        || !versionDe(variables.LeerClave(seccion, QStringLiteral("hasta")), hasta))
        return QString();
    const QString prefijo = variables.LeerClave(seccion, QStringLiteral("sufijoini"));
    if (!prefijoValido(prefijo))
        return QString();
    const QString carpeta = variables.DirectorioAPPDATA() + QStringLiteral("/xel/") + prefijo;
    // From 3 to 5 the order is 5, 4, 3; a range with hasta below desde tries nothing. The int
    // counter can step below the lowest qint16 without wrapping.
    for (int v = hasta; v >= desde; --v) {
        const QString fichero = carpeta + QString::number(v) + QStringLiteral(".ini");
        if (common::DefinicionesGenerales::ExisteFicheroAPI(fichero))
            return fichero;
    }
    return QString();
}

UbicacionPrograma MantenimientoProgramas::Ubicacion(qint16 numero)
{
    UbicacionPrograma ubicacion;
    ubicacion.ficheroIni = FicheroVersionInstalada(numero);
    if (!ubicacion.instalado())
        return ubicacion;
    // A second reader is used for the program's file, so the panel's reader is not redirected.
    common::CVariablesEntorno version(m_panel.variables.form());
    version.FicheroINI = ubicacion.ficheroIni;
    ubicacion.carpeta = version.LeerClave(QStringLiteral("config"), QStringLiteral("path"));
    ubicacion.ejecutable = version.LeerClave(QStringLiteral("config"), QStringLiteral("ejecutable"));
    return ubicacion;
}

QString MantenimientoProgramas::RutaEjecutablePrograma(qint16 numero)
{
    return Ubicacion(numero).ruta();
}

} // namespace pellora
