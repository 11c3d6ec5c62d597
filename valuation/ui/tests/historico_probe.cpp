// One workstation opening a model's history, for the test of openings at
// once: reaches the test's program database as the parent gave it (see
// datatest::argumentosPuesto), then loads the history of the model and
// period given. Arguments: the parent's connection, model, company, first
// and last year, the moment to start. Exit code 0 when the load was done;
// what the user would read goes to stderr.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"
#include "valuation/ui/historicomodelo.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    common::ProgramContext contexto(common::ProgramId::Quintara);
    data::OConexionBasedatos programa;
    if (args.size() != 9 || !datatest::abrirPuesto(contexto, programa, args)) {
        std::fputs("historico_probe: no se abre la base de datos\n", stderr);
        return 2;
    }
    common::MessageRecorder mensajes;
    valuation::HistoricoModelo historico(programa, mensajes);
    historico.IdanoModelo = args.at(0).toLongLong();
    historico.idempresa = args.at(1).toLongLong();
    historico.desde = QDate(args.at(2).toInt(), 1, 1);
    historico.hasta = QDate(args.at(3).toInt(), 12, 31);
    historico.Confirmar_Click();
    for (const QString &texto : mensajes.texts())
        std::fprintf(stderr, "%s\n", qPrintable(texto));
    return historico.DatosCargados() ? 0 : 1;
}
