// The time the report window takes to set up its ribbon, status bar and
// menus with the machine's installed fonts (the font galleries list every
// family but draw their items only when shown), and to show it. Built, not
// run by CTest; the goal is under 300 ms.
//   bench_cinta [rounds]
#include "common/memoryreportvariables.h"
#include "common/tests/support/testenvironment.h"
#include "report/editortexto.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "statements/tests/support/statementsfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QTest>

#include <algorithm>
#include <cstdio>

// Each round builds a new window, times the ribbon alone and deletes the window, so no round
// profits from a ribbon already set up. The count comes from the first argument, or is 5 without
// one.
int main(int argc, char *argv[])
{
    // Set only when absent, so values given by the caller win; the installation path below is
    // built from this one.
    if (qEnvironmentVariableIsEmpty("VENNICK_BUILD_DIR"))
        qputenv("VENNICK_BUILD_DIR", BENCH_BUILD_DIR);
    if (qEnvironmentVariableIsEmpty("VENNICK_SOURCE_DIR"))
        qputenv("VENNICK_SOURCE_DIR", BENCH_SOURCE_DIR);
    // Must come before QApplication, which picks the platform plugin when constructed. On the
    // offscreen platform the window also starts no office, which would disturb the times.
    testsupport::preferOffscreenPlatform();
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_cinta");
    const int rondas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    QList<qint64> tiempos;
    {
        // The windows use references into mundo and variables; the block destroys these two before
        // cleanupTestProcess runs.
        statementstest::Mundo mundo;
        if (!mundo.preparar(testsupport::TestDatabase::create(testsupport::Engine::SQLite, nullptr),
                            QStringLiteral("bench.locon"), { QStringLiteral("cuerpoanalisis") }))
            return 1;
        common::OMiPrograma &p = common::ProgramContext::current().programa();
        const QString instalacion
            = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
        p.VennickData_Path = instalacion + QStringLiteral("/raizdatos");
        common::MemoryReportVariables variables(common::ProgramId::Halvex);
        for (int i = 0; i < rondas; ++i) {
            report::DocumentoInforme::Entradas entradas {
                mundo.conexion(),          mundo.conexion(), variables, mundo.mensajes(),
                common::ProgramId::Halvex, instalacion,      QString(), false
            };
            auto *w = new report::Corvane_AnalisisFRM(entradas);
            w->Texto().setSelectedText(QStringLiteral("Un informe de una página."));
            w->show();
            // Handles the events left by show() first, so that the clock doesn't count them.
            QApplication::processEvents();
            QElapsedTimer reloj;
            reloj.start();
            w->prepararCinta();
            // Inside the timed part, so that the work prepararCinta leaves queued, such as layout
            // and painting, is counted.
            QApplication::processEvents();
            tiempos << reloj.elapsed();
            delete w;
        }
    }
    // Sorted, the middle element is the median and the last the worst: 5 rounds take index 2, the
    // third time; 4 rounds also take index 2, the upper of the two middle ones.
    std::sort(tiempos.begin(), tiempos.end());
    std::printf("ribbon set-up with %lld font families: median %lld ms, worst %lld ms (%d rounds)\n",
                static_cast<long long>(QFontDatabase::families().size()),
                static_cast<long long>(tiempos.at(tiempos.size() / 2)),
                static_cast<long long>(tiempos.last()), rondas);
    testsupport::cleanupTestProcess();
    return 0;
}
