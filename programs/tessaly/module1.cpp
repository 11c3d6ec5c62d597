/*
 * Follows the start-up settings from one file to the next: app.ini names the served INI, and that
 * INI gives the program's folder. LeerPermisos reads from the LocalPath that LeerArranque sets, so
 * it has to run after it. CopiarFichero uses none of this state.
 */
#include "programs/tessaly/module1.h"

#include "common/installationsettings.h"
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tessaly {

Module1::Module1()
    : m_contexto(common::ProgramId::Tessaly)
{ }

void Module1::LeerArranque(const QString &carpetaEjecutable)
{
    common::CVariablesEntorno lector(common::ObjectForm::Tessaly);
    lector.FicheroINI = QDir::cleanPath(carpetaEjecutable) + u'/' + FicheroApp;
    const QString raiz = variables().DirectorioAPPDATA();
    KeyPrograma = lector.LeerClave(QStringLiteral("config"), QStringLiteral("keyprograma"));
    // A name with a folder would bind the settings outside the data root.
    if (!common::isSafeFileName(KeyPrograma))
        KeyPrograma = QStringLiteral("ERROR");
    // Must come before the read of "path" below, which goes to the INI bound here.
    variables().FicheroINI = raiz + QStringLiteral("/xel/") + KeyPrograma;
    PathPrograma = variables().LeerClave(QStringLiteral("config"), QStringLiteral("path"));
    programa().LocalPath = PathPrograma;
}

void Module1::LeerPermisos()
{
    const QString carpeta = programa().LocalPath;
    // "ERROR" and an empty path are not absolute, so both permissions are switched off, not left
    // from an earlier call.
    if (!QDir::isAbsolutePath(carpeta)) {
        CrearDB = false;
        CambiarServidor = false;
        return;
    }
    const common::InstallationSettings ajustes(carpeta);
    CrearDB = ajustes.value(u"conexiones", u"creardb") == u"1";
    CambiarServidor = ajustes.value(u"conexiones", u"cambiarservidor") == u"1";
}

bool Module1::CopiarFichero(const QString &origen, const QString &destino)
{
    QFile fuente(origen);
    // isFile() is tested before open(), since opening a FIFO could block.
    if (origen.isEmpty() || destino.isEmpty() || !QFileInfo(origen).isFile()
        || !fuente.open(QIODevice::ReadOnly))
        return false;
    // Written aside and then put in place, so a failure leaves destino whole.
    QSaveFile copia(destino);
    if (!copia.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = fuente.readAll();
    // readAll() returns what it got even after an error, so the error is checked too. Returning
    // before commit() discards the temporary file; an empty origen passes as 0 == 0 and yields an
    // empty copy.
    if (fuente.error() != QFileDevice::NoError || copia.write(bytes) != bytes.size())
        return false;
    return copia.commit();
}

} // namespace tessaly
