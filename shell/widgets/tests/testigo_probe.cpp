// A program that loads: a marker window whose splash (the installation's
// given as the argument) is started, its process id printed, and ended as
// when loading is over if the second argument is "cargado"; then it waits to
// be ended.
#include "common/programcontext.h"
#include "shell/widgets/testigo.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    common::ProgramContext contexto(common::ProgramId::Halvex);
    contexto.programa().LocalPath = QString::fromLocal8Bit(argv[1]);
    common::ProgramContext::setCurrent(&contexto);
    const bool cargado = argc > 2 && qstrcmp(argv[2], "cargado") == 0;
    auto *testigo = new shell::Testigo;
    QObject::connect(testigo, &shell::Testigo::splashIniciado, testigo, [testigo, cargado] {
        std::printf("%lld\n", static_cast<long long>(testigo->pidSplash()));
        std::fflush(stdout);
        if (cargado) {
            testigo->CerrarProceso(shell::Testigo::TituloSplash.toString());
            testigo->deleteLater();
        }
    });
    testigo->VerTestigoAsincrono();
    if (!testigo->splashEnMarcha())
        return 3;
    return app.exec();
}
