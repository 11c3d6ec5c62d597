// One workstation opening a model's plan entry, for the test of openings at
// once: reaches the test's program database as the parent gave it (see
// datatest::argumentosPuesto) and the local report database copy given,
// then opens the entry on the model. Arguments: the parent's connection,
// the report database file, company, model, the moment to start. Prints the
// key of the plan row the entry shows; exit code 0 when the opening was
// done, what the user would read going to stderr.
#include "businessplan/entry/entradaplan.h"
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/tests/support/programfixture.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    common::ProgramContext contexto(common::ProgramId::Merovane);
    data::OConexionBasedatos programa;
    if (args.size() != 8 || !datatest::abrirPuesto(contexto, programa, args)) {
        std::fputs("entradaplan_probe: no se abre la base de datos\n", stderr);
        return 2;
    }
    data::OConexionBasedatos informes;
    informes.Eventos = false;
    informes.setAccess(true);
    informes.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    informes.BaseDatos_NombreBaseDatos = args.at(0);
    common::MessageRecorder mensajes;
    businessplan::EntradaPlan entrada({ programa, informes, nullptr, mensajes });
    QString error;
    const bool abierta = entrada.Inicializar(args.at(1).toLongLong(), args.at(2).toLongLong(), &error);
    for (const QString &texto : mensajes.texts() + QStringList { error })
        std::fprintf(stderr, "%s\n", qPrintable(texto));
    if (!abierta)
        return 1;
    std::printf("%lld\n", entrada.datos().value(u"idmobe_datos").toLongLong());
    return 0;
}
