// The window's share of a run of 10,000 experiments (or the number given)
// on the fixture company, company and run databases on SQLite files:
// runProjections alone, then with a ProgresoCalculo over a progress window
// that keeps its texts and bar and lets pending events run (the estimate,
// the bar, the event passes); the time spent inside the progress calls is
// also measured on its own. Three rounds in alternating order, the fastest counts. Built, not
// run by CTest.
#include "common/elapsedclock.h"
#include "common/randomsource.h"
#include "common/uniformsource.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/runguard.h"
#include "strategic/engine/runprogress.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/ui/pantallacalculo.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace estrategiatest;

namespace {

// A progress window that keeps what it is given and counts the event passes.
class PantallaContada final : public strategic::PantallaCalculo
{
public:
    QString superior;
    QString inferior;
    int max = 0;
    int val = 0;
    int pasadas = 0;
    int textos = 0;

    void mostrar() override { }
    void ocultar() override { }
    void setTextoSuperior(const QString &t) override
    {
        superior = t;
        ++textos;
    }
    void setTextoInferior(const QString &t) override
    {
        inferior = t;
        ++textos;
    }
    void setMaximo(int m) override { max = m; }
    void setValor(int v) override { val = v; }
    int maximo() const override { return max; }
    int valor() const override { return val; }
    void processEvents() override
    {
        ++pasadas;
        QCoreApplication::processEvents();
    }
};

// Forwards to the window's progress and adds up the time spent in it.
class Medido final : public strategic::RunProgress
{
public:
    explicit Medido(strategic::RunProgress &p)
        : m_p(p)
    { }
    qint64 ns = 0;

    void step(const QString &t) override
    {
        medir([&] { m_p.step(t); });
    }
    void processEvents() override
    {
        medir([&] { m_p.processEvents(); });
    }
    void mostProbableDone() override
    {
        medir([&] { m_p.mostProbableDone(); });
    }
    void experimentDone(int i, int n) override
    {
        medir([&] { m_p.experimentDone(i, n); });
    }
    void experimentsDone() override
    {
        medir([&] { m_p.experimentsDone(); });
    }
    void beforeStatistics() override
    {
        medir([&] { m_p.beforeStatistics(); });
    }
    void beforeFinalProjection() override
    {
        medir([&] { m_p.beforeFinalProjection(); });
    }

private:
    template<class F> void medir(F &&f)
    {
        QElapsedTimer t;
        t.start();
        f();
        ns += t.nsecsElapsed();
    }
    strategic::RunProgress &m_p;
};

// One prepared run of n experiments with the progress given; its wall time in ms.
double correr(strategic::CDatos &datos, int n, strategic::RunProgress &progreso, bool *ok)
{
    strategic::RunGuard guardia(datos);
    strategic::NoProgress preparacion;
    datos.Inicializar_Calcular_Proyecciones(preparacion);
    QElapsedTimer t;
    t.start();
    *ok = datos.runProjections(n, progreso) && *ok;
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testsupport::initTestProcess("bench_calculo");
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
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
        strategic::CDatos datos(mundo.entradas(common::fixedSeedSource()));
        datos.CargarDatos(modelo.idano, modelo.idempresa, modelo.fechaInicio(), false);

        bool ok = true;
        double solo = 1e300;
        double conVentana = 1e300;
        double dentro = 1e300;
        PantallaContada pantalla;
        // Three rounds, the order changed every round; the fastest of each counts.
        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            for (int cual = 0; cual < 2; ++cual) {
                if ((cual == 0) == (vuelta % 2 == 0)) {
                    strategic::NoProgress nada;
                    solo = std::min(solo, correr(datos, n, nada, &ok));
                } else {
                    pantalla = PantallaContada();
                    strategic::ProgresoCalculo progreso(&pantalla, common::elapsedClock());
                    progreso.alTerminarExperimentos = [] {
                    };
                    Medido medido(progreso);
                    conVentana = std::min(conVentana, correr(datos, n, medido, &ok));
                    dentro = std::min(dentro, double(medido.ns) / 1e6);
                }
            }
        }
        if (!ok || mundo.mensajes().count() != 0) {
            std::fprintf(stderr, "run failed: %s\n", qPrintable(mundo.mensajes().texts().join(u'|')));
            salida = 1;
        }
        std::printf("experiments                         %d\n", n);
        std::printf("runProjections alone                %.1f ms\n", solo);
        std::printf("runProjections with the window      %.1f ms\n", conVentana);
        std::printf("  ratio of the two runs             %+.2f %%\n", 100.0 * (conVentana - solo) / solo);
        std::printf("  time inside the progress calls    %.2f ms (%.3f %% of the run alone)\n", dentro,
                    100.0 * dentro / solo);
        std::printf("  event passes %d, text changes %d, bar at %d of %d\n", pantalla.pasadas,
                    pantalla.textos, pantalla.val, pantalla.max);
        std::printf("target: the window's share under 5 %%\n");
    }
    testsupport::cleanupTestProcess();
    return salida;
}
