// Speed of merovane's chart step alone (CalcularGraficos: the scorecard and
// the four charts, shown and written as five PNG pictures and a BMP) on the
// fixture plan, its program database an SQLite file on disk, over generated
// pictures. Built, not run by CTest.
#include "businessplan/calc/cdatos.h"
#include "businessplan/charts/graficosplan.h"
#include "businessplan/charts/tests/support/mundograficos.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

using plantest::PlanPrueba;

// Loads the fixture plan once and times repeated CalcularGraficos runs on it, after three untimed
// ones, then prints the median against a 150 ms target. An optional first argument sets the number
// of timed runs. The process returns 1 when the world cannot be prepared, the plan does not load
// or a message was recorded; a missed target is only printed.
int main(int argc, char **argv)
{
    for (const auto &[nombre, valor] :
         { std::pair { "VENNICK_SOURCE_DIR", VENNICK_BENCH_SOURCE_DIR },
           std::pair { "VENNICK_BUILD_DIR", VENNICK_BENCH_BUILD_DIR },
           std::pair { "VENNICK_TEST_SCRATCH", VENNICK_BENCH_BUILD_DIR "/test-scratch" } }) {
        // A value already set in the environment wins over the one built in.
        if (qEnvironmentVariableIsEmpty(nombre))
            qputenv(nombre, valor);
    }
    qputenv("VENNICK_TEST_ENGINE", "sqlite");
    testsupport::preferOffscreenPlatform();
    QGuiApplication app(argc, argv);
    testsupport::initTestProcess("bench_graficosplan");
    // Text that is no number reads as 0 and is raised to 1, so the median below has a sample;
    // without an argument 20 runs are timed.
    const int veces = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 20;
    int salida = 0;
    {
        plantest::MundoPlan mundo;
        QString porque;
        if (!mundo.preparar(PlanPrueba(), &porque)) {
            std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
            return 1;
        }
        graficostest::escribirMascaras(mundo.carpetaInstalacion());
        common::MemoryReportVariables store(common::ProgramId::Merovane);
        graficostest::añadirFilasCuadroMando(store);
        businessplan::CDatos::Entradas e = mundo.entradas();
        e.variables = &store;
        businessplan::CDatos datos(e);
        if (!datos.CargarDatos(PlanPrueba().idano, false)) {
            std::fprintf(stderr, "the fixture plan did not load\n");
            return 1;
        }
        graficostest::VentanaGrabada ventana;
        businessplan::GraficosPlan graficos(ventana);
        auto tabla = store.open(0);

        // Warm-up runs load the fonts and pictures once.
        for (int i = 0; i < 3; ++i)
            graficos.CalcularGraficos(datos, *tabla);
        std::vector<double> ms;
        QElapsedTimer reloj;
        for (int i = 0; i < veces; ++i) {
            reloj.start();
            graficos.CalcularGraficos(datos, *tabla);
            ms.push_back(double(reloj.nsecsElapsed()) / 1e6);
        }
        // Only the middle element has to be in its place, so no full sort. For 20 runs it is index
        // 10, the eleventh smallest, not a mean of the two middle ones.
        std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
        const double mediana = ms[ms.size() / 2];
        const bool cumplido = mediana < 150.0;
        std::printf("%-62s median %8.1f ms (%d runs)  target < 150 ms: %s\n",
                    "CalcularGraficos (scorecard and four charts, 6 pictures)", mediana, veces,
                    cumplido ? "met" : "MISSED");
        // The chart step reports its errors as messages, so a run that broke off shows up here and
        // not as an exception.
        if (mundo.mensajes().count() != 0) {
            std::fprintf(stderr, "messages: %s\n", qPrintable(mundo.mensajes().texts().join(u'|')));
            salida = 1;
        }
    }
    testsupport::cleanupTestProcess();
    return salida;
}
