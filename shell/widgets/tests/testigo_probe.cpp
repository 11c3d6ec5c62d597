// A program that loads: a marker window whose splash (the installation's
// given as the argument) is started and its process id printed; then it
// waits to be ended.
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
    auto *testigo = new shell::Testigo;
    QObject::connect(testigo, &shell::Testigo::splashIniciado, testigo, [testigo] {
        std::printf("%lld\n", static_cast<long long>(testigo->pidSplash()));
        std::fflush(stdout);
    });
    testigo->VerTestigoAsincrono();
    if (!testigo->splashEnMarcha())
        return 3;
    return app.exec();
}
