// Speed of the report-purpose window on SQLite files on disk and one core,
// offscreen: its load (Confirmar_Click: the row into the sixteen controls and
// the background) and its save on closing. Median of several runs. Built,
// not run by CTest.
//
// Usage: bench_finalidadinformefrm [runs]
#include "common/tests/support/testenvironment.h"
#include "valuation/engine/tests/support/valoracionfixture.h"
#include "valuation/ui/widgets/finalidadinformefrm.h"

#include <QApplication>
#include <QElapsedTimer>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_finalidadinformefrm");
    const int veces = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    cpu_set_t uno;
    CPU_ZERO(&uno);
    CPU_SET(sched_getcpu(), &uno);
    sched_setaffinity(0, sizeof uno, &uno);
    const QString instalacion = QStringLiteral(VENNICK_BENCH_BUILD_DIR "/installation");

    std::vector<double> tiempos;
    for (int i = 0; i < veces; ++i) {
        valoraciontest::Mundo w;
        const valoraciontest::Modelo m;
        QString why;
        bool sinServidor = false;
        if (!w.preparar(m, testsupport::Engine::SQLite, &why, &sinServidor)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        valuation::FinalidadInformeFRM v(w.programa(), w.mensajes(), instalacion);
        v.setIdanoModelo(m.idano);
        v.show();
        QElapsedTimer t;
        t.start();
        v.Confirmar_Click();
        v.close();
        tiempos.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!v.parametros().DatosCargados() || w.mensajes().count() > 0) {
            std::fprintf(stderr, "the model did not load or save: %s\n",
                         qPrintable(w.mensajes().texts().join(u'\n')));
            return 1;
        }
    }
    std::sort(tiempos.begin(), tiempos.end());
    const double mediana = tiempos[tiempos.size() / 2];
    std::printf("%-52s median %7.2f ms (%zu runs)  target < 30 ms: %s\n", "purpose window: load and save",
                mediana, tiempos.size(), mediana < 30 ? "met" : "MISSED");
    return 0;
}
