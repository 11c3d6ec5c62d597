// Speed of the forecast window's unattended run of a six-year model with the
// design value of 500 scenarios, program database and report database on
// SQLite files on disk: Calcular from the load to the unload (the forecast
// charts on the built masks, the results step into the built report variables), repeated, the
// median and the slowest. Built, not run by CTest.
#include "common/programcontext.h"
#include "valuation/engine/tests/support/resultadosfixture.h"
#include "valuation/ui/widgets/graficofrm1.h"
#include "valuation/ui/widgets/tests/mascarasprevision.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_calcular");
    const int veces = argc > 1 ? QByteArray(argv[1]).toInt() : 20;
    valoraciontest::Mundo mundo;
    const valoraciontest::Modelo modelo = valoraciontest::modeloResultados();
    QString porque;
    bool sinServidor = false;
    if (!mundo.preparar(modelo, &porque, &sinServidor)
        || !valoraciontest::completarResultados(mundo.dbPrograma(), modelo, valoraciontest::Resultados(),
                                                &porque)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
        return 1;
    }
    const auto almacen = valoraciontest::almacenResultados(mundo);
    almacen->MostrarVariablesNoEncontradas = false;
    common::ProgramContext::current().Miconexion = &mundo.programa();
    common::ProgramContext::current().baseDatosInformes = &mundo.informes();
    common::ProgramContext::current().variablesInformes = almacen.get();
    // The forecast charts draw on their masks.
    if (!valoraciontest::ponerMascarasPrevision(common::ProgramContext::current().programa().LocalPath)) {
        std::fprintf(stderr, "no built masks of the forecast charts\n");
        return 1;
    }
    valuation::GraficoFRM1 ventana(&valuation::GraficoFRM1::entradasDelPrograma);
    workspace::ModeloValoracion m;
    m.IdanoModelo = modelo.idano;
    m.MetodoPonderacion = 1;
    m.desde = QStringLiteral("2017");
    m.hasta = QStringLiteral("2022");
    m.g = 12.5;
    ventana.CargarModelo(m);
    std::vector<double> ms;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        if (!ventana.Calcular()) {
            std::fprintf(stderr, "run failed: %s\n", qPrintable(mundo.mensajes().texts().join(u'|')));
            return 1;
        }
        ms.push_back(double(reloj.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "valuation run of a six-year model, 501 experiments: median %.1f ms, slowest %.1f ms (%d runs)\n",
        ms[ms.size() / 2], ms.back(), veces);
    return 0;
}
