// The wizard's opening on a fixture model with 10 staff rows and the
// default expense lines, offscreen: Inicializar of a new model (the default
// lines and the plan row made), of a model seen before, and one staff row
// recomputed. Goals: 400 ms, 200 ms and 1 ms.
#include "businessplan/entry/widgets/tests/wizardfixture.h"
#include "common/tests/support/testenvironment.h"
#include "data/recordset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <utility>

using namespace asistentetest;

namespace {

double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0.0 : v[v.size() / 2];
}

// A model of its own for the run: its row in anomodelo (without it the
// wizard takes the model for deleted elsewhere) and 10 staff rows.
bool modelo(Mundo &mundo, qint64 idano, QString *why)
{
    if (!plantest::ejecutar(mundo.db(),
                            QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, ?)"),
                            { idano, IdEmpresa }, why))
        return false;
    for (int i = 0; i < 10; ++i) {
        if (!plantest::ejecutar(
                mundo.db(),
                QStringLiteral("INSERT INTO mobe_sueldos_y_salarios (idmobe_sueldos_y_salarios, "
                               "idempresa, idano, tipo, cargo, prorrateo, personas, "
                               "sueldo_liquido_mensual) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                { idano * 100 + i, IdEmpresa, idano, i % 3 == 0 ? 1 : 2, QStringLiteral("Puesto %1").arg(i),
                  i % 2 ? -1 : 0, 1 + i % 3, 900.0 + 75 * i },
                why))
            return false;
    }
    return true;
}

// Says which step failed and what the wizard told the user.
int fallo(Mundo &mundo, const char *paso)
{
    qCritical("%s failed: %s", paso, qPrintable(mundo.mensajes().texts().join(QStringLiteral(" | "))));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    qputenv("VENNICK_TEST_ENGINE", "sqlite");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_asistenteplan");
    Mundo mundo;
    QString why;
    if (!mundo.preparar(&why)) {
        qCritical("%s", qPrintable(why));
        return 1;
    }
    constexpr int Vueltas = 5;
    auto v = mundo.ventana();
    QList<double> nuevos, vistos, filas;
    for (int n = 0; n < Vueltas; ++n) {
        const qint64 idano = IdAno + 10 * (n + 1);
        if (!modelo(mundo, idano, &why)) {
            qCritical("%s", qPrintable(why));
            return 1;
        }
        QElapsedTimer t;
        t.start();
        if (!v->Inicializar(IdEmpresa, idano))
            return fallo(mundo, "Inicializar of a new model");
        nuevos << t.nsecsElapsed() / 1e6;
        t.restart();
        if (!v->Inicializar(IdEmpresa, idano))
            return fallo(mundo, "Inicializar of a model seen before");
        vistos << t.nsecsElapsed() / 1e6;
        data::Recordset &s = v->entrada().sueldos();
        for (int i = 0; i < 10 && s.hasCurrentRow(); ++i) {
            t.restart();
            v->entrada().CalcularTablaSueldos();
            filas << t.nsecsElapsed() / 1e6;
            s.moveNext();
        }
    }
    QTextStream out(stdout);
    out << QStringLiteral("Inicializar, modelo nuevo: %1 ms (objetivo 400)\n")
               .arg(mediana(nuevos), 0, 'f', 1);
    out << QStringLiteral("Inicializar, modelo ya visto: %1 ms (objetivo 200)\n")
               .arg(mediana(vistos), 0, 'f', 1);
    out << QStringLiteral("Una fila de sueldos: %1 ms (objetivo 1)\n").arg(mediana(filas), 0, 'f', 3);
    return 0;
}
