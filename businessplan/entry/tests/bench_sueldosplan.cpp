// Speed of the staff step's row calculation: every row of a 10-row staff
// recomputed in turn, many times, over the payroll tables read once; the
// program database an SQLite file on disk. Prints the microseconds per row.
// Built, not run by CTest.
#include "businessplan/entry/sueldos.h"
#include "businessplan/entry/tests/support/lineasfixture.h"
#include "common/tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

// Fills a fresh model with ten staff rows, opens them as one recordset and times passes that move
// to a row and recompute it. Fixture trouble ends the run with exit code 1, and so do messages
// recorded while the rows were computed. A median over the target just prints MISSED and leaves
// the exit code alone.
int main(int argc, char **argv)
{
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    // Set before the fixture is prepared, because the fixture builds its database for the engine
    // under test.
    qputenv("VENNICK_TEST_ENGINE", "sqlite");
    QCoreApplication app(argc, argv);
    testsupport::initTestProcess("bench_sueldosplan");
    int salida = 0;
    {
        // The inner block destroys recordset and databases before cleanupTestProcess runs.
        lineastest::MundoLineas mundo;
        QString porque;
        bool sinServidor = false;
        if (!mundo.preparar(&porque, &sinServidor)) {
            std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
            return 1;
        }
        lineastest::InformesNomina informes(mundo.mundo().carpetaInstalacion());
        const auto tablas = informes.tablas(lineastest::Constantes(), lineastest::tramosGenerales(), &porque);
        const qint64 idano = mundo.nuevoModelo();
        bool ok = informes.ok() && tablas.has_value();
        // Varies type, pay, proration and head count: row 0 is type 1, 700.0, not prorated, 1
        // person; row 4 is type 1, 1300.0, prorated, 2 persons.
        for (int i = 0; i < 10 && ok; ++i)
            ok = mundo.trabajador(idano, 1 + i % 2, 700.0 + 150.0 * i, i % 3 != 0, 1.0 + i % 3, &porque) != 0;
        data::Recordset sueldos;
        ok = ok && mundo.abrirSueldos(sueldos, idano) && sueldos.recordCount() == 10;
        if (!ok) {
            std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
            return 1;
        }

        // One pass: each row made current and recomputed, as the grid does.
        const auto pasada = [&] {
            for (int fila = 0; fila < 10; ++fila) {
                sueldos.moveToRow(fila);
                businessplan::CalcularTablaSueldos(sueldos, *tablas, mundo.mensajes());
            }
        };
        // Untimed warm-up passes.
        for (int i = 0; i < 20; ++i)
            pasada();
        constexpr int veces = 2000;
        std::vector<double> us;
        us.reserve(veces);
        QElapsedTimer reloj;
        for (int i = 0; i < veces; ++i) {
            reloj.start();
            pasada();
            // Nanoseconds of a pass to microseconds per row: 2,000,000 ns give 200 us.
            us.push_back(double(reloj.nsecsElapsed()) / 1e3 / 10.0);
        }
        // The median keeps a few slow passes from shifting the figure.
        std::nth_element(us.begin(), us.begin() + us.size() / 2, us.end());
        const double porFila = us[us.size() / 2];
        std::printf("%-62s median %9.2f us (%d passes of 10 rows)  target < 1000 us: %s\n",
                    "CalcularTablaSueldos: one staff row recomputed (written on the move)", porFila, veces,
                    porFila < 1000.0 ? "met" : "MISSED");
        if (mundo.mensajes().count() != 0) {
            std::printf("FAILED: the rows said:\n");
            for (const QString &t : mundo.mensajes().texts())
                std::printf("  %s\n", qPrintable(t));
            salida = 1;
        }
    }
    testsupport::cleanupTestProcess();
    return salida;
}
