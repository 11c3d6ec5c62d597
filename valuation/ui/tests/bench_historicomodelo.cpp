// Speed of the history window's data without the window, on SQLite files on
// disk and one core: the load of a 20-year model whose rows do not exist
// yet (rows created, the grid content, the panel), the load of the same
// model once stored, one commit (recomputed rows and the one-year save) and
// the purpose parameters' load and save. Medians of several runs. Built,
// not run by CTest.
//
// Usage: bench_historicomodelo [runs]
#include "common/tests/support/testenvironment.h"
#include "valuation/engine/tests/support/valoracionfixture.h"
#include "valuation/ui/historicomodelo.h"
#include "valuation/ui/parametrosvaloracion.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using valoraciontest::Modelo;
using valoraciontest::Mundo;

namespace {

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

template<class F> double ms(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

void linea(const char *que, const std::vector<double> &v, double objetivo)
{
    const double m = mediana(v);
    std::printf("%-52s median %7.2f ms (%zu runs)  target < %.0f ms: %s\n", que, m, v.size(), objetivo,
                m < objetivo ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    QCoreApplication app(argc, argv);
    testsupport::initTestProcess("bench_historicomodelo");
    const int veces = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    cpu_set_t uno;
    CPU_ZERO(&uno);
    CPU_SET(sched_getcpu(), &uno);
    sched_setaffinity(0, sizeof uno, &uno);

    std::vector<double> cargaNueva, carga, commit, parametros;
    for (int i = 0; i < veces; ++i) {
        Mundo w;
        Modelo m;
        m.anos.clear();
        QString why;
        bool sinServidor = false;
        if (!w.preparar(m, testsupport::Engine::SQLite, &why, &sinServidor)
            || !datatest::crearTablaEsquema(w.dbPrograma(), testsupport::Engine::SQLite,
                                            QStringLiteral("empresas"), &why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        valuation::HistoricoModelo h(w.programa(), w.mensajes());
        h.IdanoModelo = m.idano;
        h.idempresa = m.idempresa;
        h.desde = QDate(2001, 1, 1);
        h.hasta = QDate(2020, 12, 31);
        cargaNueva.push_back(ms([&] { h.Confirmar_Click(); }));
        if (!h.GuardarDatos(false)) {
            std::fprintf(stderr, "the model did not save\n");
            return 1;
        }
        carga.push_back(ms([&] { h.Confirmar_Click(); }));
        commit.push_back(ms([&] {
            h.iniciarEdicion(8, 10);
            h.confirmarEdicion(QStringLiteral("1234.5"));
        }));
        valuation::ParametrosValoracion p(valuation::VentanaParametros::Finalidad, w.programa(),
                                          w.mensajes());
        p.IdanoModelo = m.idano;
        parametros.push_back(ms([&] {
            p.CargarDatos();
            p.GuardarDatos();
        }));
        if (!h.DatosCargados() || w.mensajes().count() > 0) {
            std::fprintf(stderr, "the model did not load or save: %s\n",
                         qPrintable(w.mensajes().texts().join(u'\n')));
            return 1;
        }
    }
    linea("history load, 20 years, rows created", cargaNueva, 150);
    linea("history load, 20 years stored", carga, 150);
    linea("one commit (computed rows, one-year save)", commit, 20);
    linea("purpose parameters: load and save", parametros, 30);
    return 0;
}
