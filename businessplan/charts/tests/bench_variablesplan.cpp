// Speed of merovane's report variables on the fixture plan, the program
// database and the local report database SQLite files on disk: the whole
// CalcularVariables (six tables, the four charts and the scorecard with its
// pictures), the chart step alone, and the average return of a plan that
// returns 25 % a year. Built, not run by CTest.
#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/lecturaplan.h"
#include "businessplan/calc/rellenotablasplan.h"
#include "businessplan/calc/tests/support/planfixture.h"
#include "businessplan/charts/graficosplan.h"
#include "charts/forecastwindow.h"
#include "charts/picturesink.h"
#include "common/reportvariables.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "workspace/localreportvariables.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using plantest::PlanPrueba;

namespace {

// A window that shows nothing: the step's progress and pictures go nowhere.
class VentanaMuda final : public charts::ForecastWindow, public charts::PictureSink
{
public:
    void show() override { }
    void hide() override { }
    charts::PictureSink &viewer() override { return *this; }
    void setProgressMaximum(int) override { }
    void setProgressPosition(int) override { }
    void setPicture(const QImage &, const QList<charts::ImageMapArea> &) override { }
};

// The median of `veces` timings of `paso`, in milliseconds, after a warm-up run.
double medianaMs(int veces, const std::function<void()> &paso)
{
    paso();
    std::vector<double> ms;
    QElapsedTimer reloj;
    for (int i = 0; i < veces; ++i) {
        reloj.start();
        paso();
        ms.push_back(double(reloj.nsecsElapsed()) / 1e6);
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    return ms[ms.size() / 2];
}

void linea(const char *que, double ms, double objetivoMs, int veces)
{
    std::printf("%-58s median %8.2f ms (%d runs)  target < %.0f ms: %s\n", que, ms, veces, objetivoMs,
                ms < objetivoMs ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    qputenv("VENNICK_TEST_ENGINE", "sqlite");
    testsupport::preferOffscreenPlatform();
    QGuiApplication app(argc, argv);
    testsupport::initTestProcess("bench_variablesplan");
    int salida = 0;
    {
        plantest::MundoPlan mundo;
        PlanPrueba plan;
        // Two workers, so that the staff table is there and counted.
        plan.otrasFilas.append({ QStringLiteral("mobe_sueldos_y_salarios"),
                                 { { QStringLiteral("cargo"), QStringLiteral("Gerente") },
                                   { QStringLiteral("personas"), 2.0 } } });
        QString porque;
        if (!mundo.preparar(plan, &porque)) {
            std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
            return 1;
        }
        // merovane's local report database as built, copied into the run's scratch folders.
        const testsupport::ScratchFolders scratch(QStringLiteral("bench"));
        const QDir carpeta(scratch.root());
        const QString copia = carpeta.filePath(QStringLiteral("v2008.xel"));
        const QString instalada
            = QStringLiteral(VENNICK_BENCH_BUILD_DIR "/installation/datoslocales/merovane/v2008.xel");
        if (!QFile::copy(instalada, copia)
            || !QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(instalada));
            return 1;
        }
        data::OConexionBasedatos informes;
        informes.Eventos = false;
        informes.setAccess(true);
        informes.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        informes.BaseDatos_NombreBaseDatos = copia;
        workspace::LocalReportVariables store(common::ProgramId::Merovane, informes);

        VentanaMuda ventana;
        businessplan::GraficosPlan graficos(ventana);
        businessplan::RellenoTablasPlan relleno(&informes);
        businessplan::CDatos::Entradas entradas = mundo.entradas(&relleno);
        entradas.variables = &store;
        entradas.graficos = &graficos;
        // The real installation's pictures (backgrounds, dials, lights).
        entradas.carpetaInstalacion = QStringLiteral(VENNICK_BENCH_BUILD_DIR "/installation");
        entradas.carpetaUsuario = carpeta.path();
        businessplan::CDatos datos(entradas);
        if (!datos.CargarDatos(plan.idano, false)) {
            std::fprintf(stderr, "the fixture plan did not load\n");
            return 1;
        }

        bool ok = true;
        businessplan::ProgresoVentana progreso(ventana);
        const double todo = medianaMs(20, [&] { ok = datos.CalcularVariables(&progreso) && ok; });
        linea("CalcularVariables: six tables, four charts, scorecard", todo, 400, 20);

        QString error;
        const std::unique_ptr<common::ReportVariableTable> tabla = store.open(0, &error);
        const double pasoGraficos = medianaMs(20, [&] { graficos.CalcularGraficos(datos, *tabla); });
        linea("CalcularGraficos: the chart step alone", pasoGraficos, 150, 20);

        // A plan whose own funds of year 5 are its capital grown 25 % a year.
        businessplan::LecturaPlan lectura;
        ok = lectura.leer(mundo.programa(), plan.idano, mundo.mensajes(), mundo.carpetaInstalacion()) && ok;
        double rentabilidad = 0.0;
        const double media = medianaMs(50, [&] {
            datos.CargarDatos(lectura, false);
            auto &fp = datos.Balances->Item(6)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
            const double capital
                = datos.Balances->Item(1)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital;
            fp.resultado_del_ejercicio += capital * std::pow(1.25, 5) - fp.total();
            rentabilidad = datos.RentabilidadMedia();
        });
        linea("RentabilidadMedia of a 25 % plan (with its reload)", media, 5, 50);
        std::printf("average return found: %.3f %%\n", rentabilidad);

        const QDir vista(carpeta.filePath(QStringLiteral("preview")));
        const int imagenes = int(vista.entryList(QDir::Files).size());
        std::printf("preview pictures written: %d\n", imagenes);
        if (!ok || imagenes != 6 || mundo.mensajes().count() != 0) {
            std::printf("FAILED: a run did not go through; messages:\n");
            for (const QString &t : mundo.mensajes().texts())
                std::printf("  %s\n", qPrintable(t));
            salida = 1;
        }
    }
    testsupport::cleanupTestProcess();
    return salida;
}
