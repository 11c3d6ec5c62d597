// Speed of merovane's statement pipeline on a plan of 30 budget rows, 10
// staff rows, 20 expense lines and both loans, the program database an
// SQLite file on disk: a whole load (the one read of the plan and the
// arithmetic), and the arithmetic alone on what one read gave. Built, not
// run by CTest.
#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/lecturaplan.h"
#include "businessplan/calc/tests/support/planfixture.h"
#include "common/tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using plantest::PlanPrueba;

namespace {

// The median of `veces` timings of `paso`, in microseconds, after a few
// runs to warm up; false in *ok when a run failed.
double medianaUs(int veces, const std::function<bool()> &paso, bool *ok)
{
    for (int i = 0; i < 10; ++i)
        *ok = paso() && *ok;
    std::vector<double> us;
    us.reserve(std::size_t(veces));
    QElapsedTimer reloj;
    for (int i = 0; i < veces; ++i) {
        reloj.start();
        *ok = paso() && *ok;
        us.push_back(double(reloj.nsecsElapsed()) / 1e3);
    }
    std::nth_element(us.begin(), us.begin() + us.size() / 2, us.end());
    return us[us.size() / 2];
}

void linea(const char *que, double us, double objetivoUs, int veces)
{
    std::printf("%-62s median %9.1f us (%d runs)  target < %.0f us: %s\n", que, us, veces, objetivoUs,
                us < objetivoUs ? "met" : "MISSED");
}

// The benchmark's plan: the fixture plan with a budget of 30 rows over every
// element the balance sheet reads and some it does not, 10 staff rows and
// 20 expense lines.
PlanPrueba planGrande()
{
    PlanPrueba p;
    p.presupuesto.clear();
    const qint64 elementos[] = { 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 3, 5, 16, 2 };
    for (int i = 0; i < 30; ++i) {
        const double neto = 1000.0 + 250.0 * i;
        p.presupuesto.append({ elementos[i % 15], QStringLiteral("Concepto %1").arg(i + 1), neto * 1.21,
                               neto * 0.21, neto / 60.0 });
    }
    for (int i = 0; i < 10; ++i) {
        const double bruto = 1500.0 + 100.0 * i;
        p.otrasFilas.append({ QStringLiteral("mobe_sueldos_y_salarios"),
                              { { QStringLiteral("tipo"), i % 3 },
                                { QStringLiteral("cargo"), QStringLiteral("Puesto %1").arg(i + 1) },
                                { QStringLiteral("prorrateo"), 0 },
                                { QStringLiteral("personas"), 1.0 + i % 2 },
                                { QStringLiteral("sueldo_liquido_mensual"), bruto * 0.85 },
                                { QStringLiteral("sueldo_bruto_mensual"), bruto },
                                { QStringLiteral("porcentaje_irpf"), 15.0 },
                                { QStringLiteral("irpf_mensual"), bruto * 0.15 },
                                { QStringLiteral("irpf_anual"), bruto * 0.15 * 14 },
                                { QStringLiteral("gastos_sys_mensual"), bruto },
                                { QStringLiteral("gastos_sys_anual"), bruto * 14 },
                                { QStringLiteral("ss_mensual"), bruto * 0.3 },
                                { QStringLiteral("ss_anual"), bruto * 0.3 * 12 } } });
    }
    for (int i = 0; i < 20; ++i) {
        const double importe = 50.0 + 25.0 * i;
        p.otrasFilas.append({ QStringLiteral("mobe_otros_gastos"),
                              { { QStringLiteral("idgasto"), i + 1 },
                                { QStringLiteral("concepto"), QStringLiteral("Gasto %1").arg(i + 1) },
                                { QStringLiteral("tipogasto"), i % 4 },
                                { QStringLiteral("periodicidad"), 12 },
                                { QStringLiteral("importe"), importe },
                                { QStringLiteral("iva"), 21.0 },
                                { QStringLiteral("cuotaiva"), importe * 0.21 },
                                { QStringLiteral("prorrateo_mensual_bi"), importe },
                                { QStringLiteral("prorrateo_mensual_iva"), importe * 0.21 },
                                { QStringLiteral("total_anual_bi"), importe * 12 },
                                { QStringLiteral("total_con_iva"), importe * 12 * 1.21 } } });
    }
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    // The program database is an SQLite file in the scratch data root.
    qputenv("VENNICK_TEST_ENGINE", "sqlite");
    QCoreApplication app(argc, argv);
    testsupport::initTestProcess("bench_cdatosplan");
    int salida = 0;
    {
        plantest::MundoPlan mundo;
        const PlanPrueba plan = planGrande();
        QString porque;
        if (!mundo.preparar(plan, &porque)) {
            std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
            return 1;
        }
        businessplan::CDatos datos(mundo.entradas());

        bool ok = true;
        constexpr int cargas = 300;
        const double carga = medianaUs(
            cargas, [&] { return datos.CargarDatos(plan.idano, false); }, &ok);
        linea("CargarDatos(idano): the plan read and its statements", carga, 5000, cargas);

        businessplan::LecturaPlan lectura;
        ok = lectura.leer(mundo.programa(), plan.idano, mundo.mensajes(), mundo.carpetaInstalacion()) && ok;
        constexpr int calculos = 20000;
        const double calculo = medianaUs(
            calculos, [&] { return datos.CargarDatos(lectura, false); }, &ok);
        linea("CargarDatos(lectura): the statements of a plan read once", calculo, 50, calculos);

        if (!ok || mundo.mensajes().count() != 0) {
            std::printf("FAILED: a load did not go through; messages:\n");
            for (const QString &t : mundo.mensajes().texts())
                std::printf("  %s\n", qPrintable(t));
            salida = 1;
        }
    }
    testsupport::cleanupTestProcess();
    return salida;
}
