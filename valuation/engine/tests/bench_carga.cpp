// Speed of the load of a six-year valuation model, program database and
// report database on SQLite files on disk: CargarDatos with its trend table,
// repeated, the median and the slowest. Built, not run by CTest.
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/tests/support/valoracionfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testsupport::initTestProcess("bench_carga");
    const int veces = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    valoraciontest::Mundo mundo;
    const valoraciontest::Modelo modelo = valoraciontest::modeloDeAnos(6);
    QString porque;
    bool sinServidor = false;
    if (!mundo.preparar(modelo, &porque, &sinServidor)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
        return 1;
    }
    QList<double> valores(veces, 0.5);
    valuation::OPrediccion prediccion(mundo.entradas(valores));
    std::vector<double> ms;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        if (!prediccion.CargarDatos(modelo.idano, 1, 5.0f, QString(), QString(), QString())) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }
        ms.push_back(double(reloj.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("load of a six-year model with its trend table: median %.2f ms, slowest %.2f ms (%d loads)\n",
                ms[ms.size() / 2], ms.back(), veces);
    return 0;
}
