#pragma once

// Shared set-up of the data tests that need a program context and a database
// object pointed at a test database.
#include "common/installationsettings.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/connectionfile.h"
#include "data/oconexionbasedatos.h"
#include "data/xelcia4.h"

#include <QDir>
#include <QFile>

namespace datatest {

inline QString sourceFile(const QString &relative)
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + u'/' + relative;
}

// Fills the program object of `contexto` for halvex on the scratch folders,
// copies the shipped installation settings and connection template into the
// scratch installation folder and names the program's INI file.
inline void prepararPrograma(common::ProgramContext &contexto, const testsupport::ScratchFolders &carpetas)
{
    common::OMiPrograma &p = contexto.programa();
    p.LocalPath = carpetas.installDir();
    p.VennickData_Path = carpetas.dataRoot();
    p.NombreAplicacion = QStringLiteral("halvex");
    p.LocalPath_UAC = carpetas.dataRoot() + QStringLiteral("/halvex");
    QDir().mkpath(carpetas.installDir() + QStringLiteral("/conexiones"));
    QFile::copy(sourceFile(QStringLiteral("installdata/instalacion.ini")),
                carpetas.installDir() + QStringLiteral("/instalacion.ini"));
    QFile::copy(sourceFile(QStringLiteral("installdata/conexiones/standar.loconb")),
                data::ConnectionFile::templatePath(carpetas.installDir()));
    contexto.variablesEntorno().FicheroINI = carpetas.root() + QStringLiteral("/halvex.ini");
}

// Loads `o` from a connection file (named `nombreFichero` in the scratch
// connections folder) for the test database; SQLite objects are desktop
// objects on the test file.
inline bool cargarConexion(data::OConexionBasedatos &o, const testsupport::TestDatabase &t,
                           const testsupport::ScratchFolders &carpetas, const QString &nombreFichero)
{
    using testsupport::Engine;
    QList<QPair<QString, QString>> claves { { QStringLiteral("cluster"), QString() } };
    if (t.engine() == Engine::SQLite) {
        claves << qMakePair(QStringLiteral("servidor"), QStringLiteral("127.0.0.1"));
        o.setAccess(true);
    } else {
        const testsupport::ServerSettings s = *t.server();
        claves << qMakePair(QStringLiteral("servidor"), s.host)
               << qMakePair(QStringLiteral("puerto"), QString::number(s.port))
               << qMakePair(QStringLiteral("UID"), s.user) << qMakePair(QStringLiteral("PWD"), s.password)
               << qMakePair(QStringLiteral("catalogo"), t.databaseName())
               << qMakePair(QStringLiteral("sgbd"),
                            t.engine() == Engine::MariaDB ? QStringLiteral("MySQL") : QString());
    }
    const QString ruta = data::ConnectionFile::connectionsFolder(carpetas.dataRoot()) + u'/' + nombreFichero;
    data::XelCIA4 almacen;
    data::ConnectionFile::prepareStore(
        almacen, common::InstallationSettings(carpetas.installDir(), carpetas.dataRoot()));
    data::ConnectionFile::createFromTemplate(almacen,
                                             data::ConnectionFile::templatePath(carpetas.installDir()), ruta);
    almacen.Abrir(ruta, 0);
    for (const auto &[clave, valor] : claves)
        almacen.Escribir(clave, valor);
    almacen.Cerrar();
    QString fichero = ruta;
    data::XelCIA4 lector;
    if (!o.AbrirConexion(fichero, lector, QString()))
        return false;
    if (t.engine() == Engine::SQLite) {
        o.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        o.BaseDatos_NombreBaseDatos = t.filePath();
    }
    return true;
}

} // namespace datatest
