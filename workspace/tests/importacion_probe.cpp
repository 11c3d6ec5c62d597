// One workstation's automatic import for the concurrency test: opens the
// test's program database through its connection file and imports one
// exchange file. Arguments: installation folder, data root, connection file,
// SQLite file ("-" on a server), exchange file. Prints the imported company's
// key; exit code 0 when the import was done.
#include "common/programcontext.h"
#include "data/oconexionbasedatos.h"
#include "data/xelcia4.h"
#include "workspace/intercambiocontable.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 5) {
        std::fputs("uso: importacion_probe instalacion raiz conexion sqlite fichero\n", stderr);
        return 2;
    }
    common::ProgramContext contexto(common::ProgramId::Halvex);
    common::OMiPrograma &p = contexto.programa();
    p.LocalPath = args[0];
    p.VennickData_Path = args[1];
    p.NombreAplicacion = QStringLiteral("halvex");
    p.LocalPath_UAC = args[1] + QStringLiteral("/halvex");
    common::ProgramContext::setCurrent(&contexto);

    data::OConexionBasedatos conexion;
    const bool sqlite = args[3] != QLatin1String("-");
    if (sqlite)
        conexion.setAccess(true);
    QString fichero = args[2];
    data::XelCIA4 lector;
    if (!conexion.AbrirConexion(fichero, lector, QString())) {
        std::fputs("no se abre la conexión\n", stderr);
        return 1;
    }
    if (sqlite) {
        conexion.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        conexion.BaseDatos_NombreBaseDatos = args[3];
    }
    const workspace::LecturaIntercambio lectura = workspace::LeerficheroDatos(args[4]);
    if (!lectura.datos) {
        std::fprintf(stderr, "%s\n", qPrintable(lectura.rechazo.texto));
        return 1;
    }
    QString error;
    const auto importado
        = workspace::IntroducirModeloContable(*lectura.datos, conexion, QDate(2026, 3, 15), &error);
    if (!importado) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(importado->idempresa));
    return 0;
}
