// Speed of a projection run on the fixture company (every line projected
// on non-zero ranges, policies and an investment loan), company database and
// run database on SQLite files on disk (the run table as the built report
// database holds it): a run of 10,000 experiments (or the
// number given) in the order of runProjections, rows stored and the nine
// statistics; the nine statistics alone, repeated over the run's measures;
// one experiment in memory, its rows made into a sink that stores nothing;
// the report variables of the run into the rows of the built report
// database held in memory; what the run spends storing its rows (the run
// less its experiments in memory); a second run over the first's rows; the
// peak resident memory. Built, not run by CTest.
#include "common/memoryreportvariables.h"
#include "common/randomsource.h"
#include "common/uniformsource.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/runguard.h"
#include "strategic/engine/runprogress.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/engine/tests/support/variablesinstaladas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace estrategiatest;

namespace {

double procesadorMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long picoRssMb()
{
    rusage uso {};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss / 1024;
}

// The moments of a run: when the statistics start and end.
class Tiempos final : public strategic::RunProgress
{
public:
    QElapsedTimer reloj;
    double inicioEstadisticos = 0;
    double finEstadisticos = 0;
    void step(const QString &) override { }
    void processEvents() override { }
    void mostProbableDone() override { }
    void experimentDone(int, int) override { }
    void experimentsDone() override { }
    void beforeStatistics() override { inicioEstadisticos = double(reloj.nsecsElapsed()) / 1e6; }
    void beforeFinalProjection() override { finEstadisticos = double(reloj.nsecsElapsed()) / 1e6; }
};

// The run table remade as the built report database holds it (its key and
// indexes are the local database's, not the company database's), so that
// the run writes into the table the report's run writes into.
bool tablaRunInstalada(const QSqlDatabase &db, QString *why)
{
    const QString instalada = qEnvironmentVariable("VENNICK_BUILD_DIR")
        + QStringLiteral("/installation/datoslocales/halvex/v2008.xel");
    QStringList sentencias;
    if (ejecutar(db, QStringLiteral("ATTACH DATABASE ? AS instalada"), { instalada }, why)) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT sql FROM instalada.sqlite_master WHERE tbl_name = 'contablebpgc' "
                                  "AND sql IS NOT NULL ORDER BY type = 'table' DESC")))
            while (q.next())
                sentencias << q.value(0).toString();
        ejecutar(db, QStringLiteral("DETACH DATABASE instalada"), {}, why);
    }
    if (sentencias.isEmpty()) {
        *why = QStringLiteral("no run table in the built report database ") + instalada;
        return false;
    }
    sentencias.prepend(QStringLiteral("DROP TABLE contablebpgc"));
    for (const QString &sentencia : sentencias) {
        if (!ejecutar(db, sentencia, {}, why))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testsupport::initTestProcess("bench_run");
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    int salida = 0;
    {
        Mundo mundo;
        Modelo modelo;
        QString porque;
        if (!mundo.prepararConModelo(modelo, &porque) || !tablaRunInstalada(mundo.dbInformes(), &porque)) {
            std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
            return 1;
        }
        // The report variables: the installed rows and one row per grid line
        // in each of the six tables.
        constexpr int lineas = 150;
        common::MemoryReportVariables variables(common::ProgramId::Halvex);
        if (!variablestest::cargarFilasInstaladas(variables, &porque)) {
            std::fprintf(stderr, "report variables: %s\n", qPrintable(porque));
            return 1;
        }
        variablestest::TablaResultados grid;
        grid.filas << QStringList(11);
        for (int i = 1; i <= lineas; ++i) {
            const QString codigo = QStringLiteral("LINEA%1").arg(i);
            for (int slot = 0; slot < common::ReportVariableStore::Slots; ++slot)
                variables.addRow(slot, u'@' + codigo + u'@', QStringLiteral("M"));
            grid.linea(codigo,
                       { QStringLiteral("1.234,56 €"), QStringLiteral("-98.765,43 €"),
                         QStringLiteral("0,00 €"), QStringLiteral("12.345.678,90 €"),
                         QStringLiteral("7,00 €") });
        }

        common::RandomSource::resetForTests();
        strategic::CDatos::Entradas entradas = mundo.entradas(common::fixedSeedSource());
        entradas.variables = &variables;
        strategic::CDatos datos(entradas);
        datos.CargarDatos(modelo.idano, modelo.idempresa, modelo.fechaInicio(), false);
        std::printf("run database: %s\n", qPrintable(mundo.informes().BaseDatos_NombreBaseDatos));

        {
            strategic::RunGuard guardia(datos);
            strategic::NoProgress nada;
            datos.Inicializar_Calcular_Proyecciones(nada);
            Tiempos tiempos;
            const double cpu0 = procesadorMs();
            tiempos.reloj.start();
            const bool ok = datos.runProjections(n, tiempos);
            const double pared = double(tiempos.reloj.nsecsElapsed()) / 1e6;
            const double cpu = procesadorMs() - cpu0;
            const qint64 filas
                = primerValor(mundo.dbInformes(), QStringLiteral("SELECT COUNT(*) FROM contablebpgc"))
                      .toLongLong();
            std::printf("run of %d experiments (%lld rows, %s): %.3f s wall, %.3f s processor\n", n,
                        static_cast<long long>(filas), ok ? "went through" : "FAILED", pared / 1e3,
                        cpu / 1e3);
            std::printf("  of which the nine statistics: %.1f ms wall\n",
                        tiempos.finEstadisticos - tiempos.inicioEstadisticos);
            std::printf("  per experiment, rows stored: %.2f us\n", pared * 1e3 / (n + 2));
            if (!ok || filas != 3 * (qint64(n) + 2))
                salida = 1;

            // The statistics step alone, again over the run's measures: the
            // least and the middle of several, steadier than the one above.
            {
                constexpr int vueltas = 15;
                std::vector<double> ms;
                for (int i = 0; i < vueltas; ++i) {
                    QElapsedTimer reloj;
                    reloj.start();
                    datos.CalcularEstadisticos();
                    ms.push_back(double(reloj.nsecsElapsed()) / 1e6);
                }
                std::sort(ms.begin(), ms.end());
                std::printf("  the nine statistics again, %d times: least %.2f ms, median %.2f ms\n", vueltas,
                            ms.front(), ms[ms.size() / 2]);
            }

            // The report variables of the grid and the investment, six slots.
            {
                QElapsedTimer reloj;
                const double cpuV = procesadorMs();
                reloj.start();
                datos.CalcularVariables(grid, &nada);
                std::printf("CalcularVariables (%d grid lines, six slots, memory store): %.2f ms wall, "
                            "%.2f ms processor\n",
                            lineas, double(reloj.nsecsElapsed()) / 1e6, procesadorMs() - cpuV);
            }

            // One experiment in memory: after the run no writer is open, so
            // the rows are made and dropped.
            constexpr int veces = 20000;
            datos.MasProbable = false;
            for (int i = 0; i < 200; ++i)
                datos.Calcular_Proyecciones(i);
            QElapsedTimer reloj;
            const double cpu1 = procesadorMs();
            reloj.start();
            for (int i = 0; i < veces; ++i)
                datos.Calcular_Proyecciones(i);
            const double us = double(reloj.nsecsElapsed()) / 1e3 / veces;
            std::printf(
                "one experiment in memory (steps 1 to 5, three rows into a sink that stores nothing): "
                "%.2f us wall, %.2f us processor\n",
                us, (procesadorMs() - cpu1) * 1e3 / veces);
            // What the run spends beside its arithmetic: storing its rows,
            // which no number of threads for the experiments would share.
            std::printf(
                "the run less its experiments in memory (storing its %lld rows, the statistics): %.1f ms\n",
                static_cast<long long>(filas), pared - us * (n + 2) / 1e3);

            // A second run, as after the window's own: its preparation empties
            // the first run's rows, and the peak below takes in both.
            const long picoAntes = picoRssMb();
            QElapsedTimer segundo;
            segundo.start();
            datos.Inicializar_Calcular_Proyecciones(nada);
            const double preparacion = double(segundo.nsecsElapsed()) / 1e6;
            Tiempos otra;
            otra.reloj.start();
            if (!datos.runProjections(n, otra))
                salida = 1;
            std::printf("a second run: preparation, emptying the first's %lld rows, %.1f ms; run %.3f s; "
                        "peak resident memory %ld MB before it, %ld MB after\n",
                        static_cast<long long>(filas), preparacion, double(otra.reloj.nsecsElapsed()) / 1e9,
                        picoAntes, picoRssMb());
        }
        std::printf("messages after the run: %lld\n", static_cast<long long>(mundo.mensajes().count()));
        for (const QString &t : mundo.mensajes().texts())
            std::printf("  %s\n", qPrintable(t));
    }
    std::printf("peak resident memory: %ld MB\n", picoRssMb());
    testsupport::cleanupTestProcess();
    return salida;
}
