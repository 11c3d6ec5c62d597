// Speed of the chart run after a stress test on the fixture company: a run
// of 10,000 experiments (or the number given) as the engine's benchmark
// makes it, then CalcularGraficos (eight charts, sixteen pictures, the chart
// settings' variables) into a memory store, and apart: CalcularVariables,
// the 72 percentile reads, rendering one chart and encoding its two
// pictures. Built, not run by CTest.
#include "charts/forecastwindow.h"
#include "charts/imagewriter.h"
#include "charts/widgets/chartviewer.h"
#include "charts/widgets/forecastwindowwidget.h"
#include "charts/xelgraficoschartdirector.h"
#include "common/memoryreportvariables.h"
#include "common/randomsource.h"
#include "common/uniformsource.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/resultgrid.h"
#include "strategic/engine/runguard.h"
#include "strategic/engine/runprogress.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/engine/tests/support/variablesinstaladas.h"
#include "strategic/ui/widgets/graficosescenarios.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace estrategiatest;

namespace {

// Processor time of the whole process, its threads added together: it can exceed the wall time
// when work runs in parallel and stays below it while the process waits, for instance on the disk.
// Only the difference between two calls is meaningful.
double procesadorMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds are both brought to milliseconds: 2 s and 500,000,000 ns give 2000 +
    // 500 = 2500.
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Takes the place of the forecast window without putting anything on the screen. Showing, hiding
// and progress do nothing, but the pictures go to a real ChartViewer, so their delivery is part of
// the measured work.
class Ventana final : public charts::ForecastWindow
{
public:
    // Public because main reads the last picture back from it for "--mirar".
    charts::ChartViewer visor;
    void show() override { }
    void hide() override { }
    charts::PictureSink &viewer() override { return visor; }
    void setProgressMaximum(int) override { }
    void setProgressPosition(int) override { }
};

// A grid of the five year columns with one line, as the window fills it.
class Rejilla final : public strategic::ResultGrid
{
public:
    // Row 0 is the heading, which gives empty texts, and row 1 is the single line.
    int rowCount() const override { return 2; }
    QString text(int row, int column) const override
    {
        if (row == 0)
            return {};
        // Column 10 carries the field code of the line, not an amount.
        if (column == 10)
            return QStringLiteral("PYG1");
        // The amount is text as a grid shows it, with thousands point, decimal comma and euro
        // sign, so reading it back into a number is part of what CalcularVariables is timed for.
        return column >= 2 && column <= 7 ? QStringLiteral("1.234,56 €") : QString();
    }
};

// Runs f veces times under one clock and prints the average, so short steps can be measured by
// repeating them; a single slow run does raise the figure. veces must not be 0, as it is the
// divisor.
template<class F> void medir(const char *que, int veces, F &&f)
{
    QElapsedTimer reloj;
    const double cpu0 = procesadorMs();
    reloj.start();
    for (int i = 0; i < veces; ++i)
        f();
    std::printf("  %s: %.2f ms wall, %.2f ms processor\n", que, double(reloj.nsecsElapsed()) / 1e6 / veces,
                (procesadorMs() - cpu0) / veces);
}

} // namespace

int main(int argc, char *argv[])
{
    testsupport::preferOffscreenPlatform();
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_graficos");
    // Anything that is not a positive number falls back to 10000, so "--mirar" as the first
    // argument runs the default number of experiments.
    const int n = argc > 1 && QByteArray(argv[1]).toInt() > 0 ? QByteArray(argv[1]).toInt() : 10000;
    int salida = 0;
    {
        Mundo mundo;
        Modelo modelo;
        QString porque;
        if (!mundo.prepararConModelo(modelo, &porque)) {
            std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
            return 1;
        }
        common::RandomSource::resetForTests();
        common::MemoryReportVariables store(common::ProgramId::Halvex);
        QString sinFilas;
        if (!variablestest::cargarFilasInstaladas(store, &sinFilas)) {
            std::fprintf(stderr, "report rows: %s\n", qPrintable(sinFilas));
            return 1;
        }
        // The fixed seed gives the run the same draws at each start, so the timings of two runs
        // compare equal work.
        strategic::CDatos::Entradas entradas = mundo.entradas(common::fixedSeedSource());
        // Only the address is stored. store is declared before datos and therefore destroyed after
        // it.
        entradas.variables = &store;
        strategic::CDatos datos(entradas);
        datos.CargarDatos(modelo.idano, modelo.idempresa, modelo.fechaInicio(), false);
        // One open set of variables is shared by the chart, settings and single-variable writes
        // below.
        auto variables = store.open(0);
        Ventana ventana;
        strategic::GraficosEscenarios graficos(
            { datos, ventana, store,
              qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation"),
              mundo.carpetaInstalacion() + QStringLiteral("/uac") });
        {
            // Held to the end of the block, so it spans the run and also the measurements that
            // read its results.
            strategic::RunGuard guardia(datos);
            strategic::NoProgress nada;
            // The projections have to be initialised before runProjections; this part stays
            // outside the printed run time.
            datos.Inicializar_Calcular_Proyecciones(nada);
            QElapsedTimer reloj;
            reloj.start();
            const bool ok = datos.runProjections(n, nada);
            std::printf("run of %d experiments (%s): %.3f s wall\n", n, ok ? "went through" : "FAILED",
                        double(reloj.nsecsElapsed()) / 1e9);
            // A failed run sets the exit code, yet the measurements go on.
            if (!ok)
                salida = 1;

            Rejilla rejilla;
            medir("CalcularVariables (grid of one line)", 1,
                  [&] { datos.CalcularVariables(rejilla, nullptr); });
            bool bien = true;
            // The call stands before "&& bien" on purpose: the other way round, one failure would
            // skip the later calls and the timing would measure nothing.
            medir("CalcularGraficos (8 charts, 16 pictures, variables)", 1,
                  [&] { bien = graficos.CalcularGraficos(*variables) && bien; });
            // Kept apart from the first call, whose time includes whatever is set up on first use.
            medir("CalcularGraficos again", 3, [&] { bien = graficos.CalcularGraficos(*variables) && bien; });
            if (!bien)
                salida = 1;
            medir("CalcularVariablesGraficos (the 49 settings)", 3,
                  [&] { datos.CalcularVariablesGraficos(*variables); });
            // A single write is too short to time alone, hence 200. The name and the value are
            // built anew in each run and count in the figure.
            medir("one chart variable written", 200, [&] {
                QString nombre = QStringLiteral("@MAX_BAII_ESCENARIOS@");
                QVariant valor(1.5);
                bool err = false;
                common::CorvaneModule::GuardarVariable(store, nombre, valor, *variables, err);
            });
            double a1 = 0, a2 = 0, a3 = 0;
            const QStringList claves { QStringLiteral("NABVI"),
                                       QStringLiteral("PYG20"),
                                       QStringLiteral("PYG1"),
                                       QStringLiteral("PYGA1"),
                                       QStringLiteral("RentabilidadFinanciera"),
                                       QStringLiteral("NPA"),
                                       QStringLiteral("GastosExplotacion"),
                                       QStringLiteral("PYGB") };
            medir("the 72 percentile reads", 5, [&] {
                // Eight lines by three percentiles are 24 calls, and each hands back three
                // figures: 72 reads.
                for (const QString &c : claves) {
                    for (double p : { 25.0, 50.0, 75.0 })
                        datos.Estadisticos.Item(c)->Percentil_X(p, datos.desde, a1, a2, a3,
                                                                datos.baseInformes());
                }
            });
            // By now it holds the last chart CalcularGraficos made, so this part must come after
            // that call.
            charts::XelGraficosChartDirector &g = *graficos.grafico();
            QImage imagen;
            // The picture stays in imagen for the two encodings below, whose times then leave out
            // the rendering.
            medir("rendering one chart", 10, [&] { imagen = g.Grafico->makeImage(); });
            // Both files go to the fixture's own folder and are overwritten on each run.
            const QString png = mundo.carpetaInstalacion() + QStringLiteral("/bench.png");
            const QString bmp = mundo.carpetaInstalacion() + QStringLiteral("/bench.bmp");
            medir("encoding one chart's PNG", 10, [&] { charts::writeImage(imagen, png); });
            medir("encoding one chart's BMP", 10, [&] { charts::writeImage(imagen, bmp); });
        }
        // "--mirar": the forecast window with the last chart for five seconds,
        // to be looked at on a display.
        if (app.arguments().contains(QStringLiteral("--mirar"))) {
            charts::ForecastWindowWidget &v = charts::ForecastWindowWidget::instance();
            // The window used for the measurements shows nothing, so its last picture is handed to
            // the real widget.
            v.chartViewer().setPicture(ventana.visor.picture());
            v.setProgressPosition(10);
            v.show();
            QTimer::singleShot(5000, &app, &QCoreApplication::quit);
            app.exec();
        }
        std::printf("messages after the run: %lld\n", static_cast<long long>(mundo.mensajes().count()));
        for (const QString &t : mundo.mensajes().texts())
            std::printf("  %s\n", qPrintable(t));
    }
    testsupport::cleanupTestProcess();
    return salida;
}
