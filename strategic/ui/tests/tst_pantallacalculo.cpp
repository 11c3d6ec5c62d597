// The progress of a run as its window shows it: the time estimate that
// never grows (but after 0), the texts of the steps, the bar, the pending
// events at most every 50 ms during the experiments, and a run without a
// window.
#include "common/elapsedclock.h"
#include "common/tests/support/testenvironment.h"
#include "common/xel.h"
#include "strategic/ui/pantallacalculo.h"

#include <QtTest>

using strategic::EstimacionTiempo;
using strategic::ProgresoCalculo;

namespace {

// The progress window as the run writes it: the calls in order.
class PantallaGrabada final : public strategic::PantallaCalculo
{
public:
    QStringList llamadas;
    int eventos = 0;
    int max = 0;
    int val = 0;

    void mostrar() override { llamadas << QStringLiteral("mostrar"); }
    void ocultar() override { llamadas << QStringLiteral("ocultar"); }
    void setTextoSuperior(const QString &t) override { llamadas << QStringLiteral("superior ") + t; }
    void setTextoInferior(const QString &t) override { llamadas << QStringLiteral("inferior ") + t; }
    void setMaximo(int m) override
    {
        max = m;
        llamadas << QStringLiteral("maximo %1").arg(m);
    }
    void setValor(int v) override
    {
        val = v;
        llamadas << QStringLiteral("valor %1").arg(v);
    }
    int maximo() const override { return max; }
    int valor() const override { return val; }
    void processEvents() override
    {
        ++eventos;
        llamadas << QStringLiteral("eventos");
    }
};

QString estimado(int segundos)
{
    return QStringLiteral("Tiempo estimado: ") + common::Xel::TextoDuracion(segundos);
}

} // namespace

using Pasos = QList<QPair<int, double>>;

class TstPantallaCalculo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // (experiments left, seconds of the last one) in turn, and what shows
    // after each (empty: the text stays).
    void estimacion_data()
    {
        QTest::addColumn<Pasos>("pasos");
        QTest::addColumn<QStringList>("mostrados");
        QTest::newRow("300, 320, 290") << Pasos { { 1, 300.0 }, { 1, 320.0 }, { 1, 290.0 } }
                                       << QStringList { estimado(300), QString(), estimado(290) };
        QTest::newRow("after 0 every estimate shows")
            << Pasos { { 1, 0.4 }, { 1, 5.0 }, { 1, 3.0 }, { 1, 4.0 } }
            << QStringList { estimado(0), estimado(5), estimado(3), QString() };
        QTest::newRow("n 10, experiment 4 of 2.5 s") << Pasos { { 7, 2.5 } } << QStringList { estimado(17) };
        QTest::newRow("whole seconds of a product") << Pasos { { 10, 0.3 } } << QStringList { estimado(3) };
        QTest::newRow("equal keeps the text")
            << Pasos { { 2, 50.0 }, { 1, 100.0 } } << QStringList { estimado(100), QString() };
    }
    void estimacion()
    {
        QFETCH(Pasos, pasos);
        QFETCH(QStringList, mostrados);
        EstimacionTiempo e;
        QStringList vistos;
        for (const auto &[restantes, segundos] : pasos)
            vistos << e.actualizar(restantes, segundos).value_or(QString());
        QCOMPARE(vistos, mostrados);
    }

    // A run of 10 experiments on a manual clock: the estimate from the time
    // mark of the previous experiment, the bar, the phase texts in order.
    void secuenciaDeUnaCorrida()
    {
        common::ManualElapsedClock reloj;
        reloj.advanceSeconds(100);
        PantallaGrabada p;
        ProgresoCalculo progreso(&p, reloj);
        bool alTerminar = false;
        QStringList antesDeTerminar;
        progreso.alTerminarExperimentos = [&] {
            alTerminar = true;
            antesDeTerminar = p.llamadas;
        };

        progreso.step(QStringLiteral("Cargando Datos"));
        reloj.advanceSeconds(7); // the most probable case does not count
        progreso.mostProbableDone();
        const double duraciones[] = { 3.0, 3.0, 3.0, 2.5 };
        for (int i = 1; i <= 4; ++i) {
            reloj.advanceSeconds(duraciones[i - 1]);
            progreso.experimentDone(i, 10);
        }
        progreso.experimentsDone();
        progreso.beforeStatistics();
        progreso.beforeFinalProjection();

        const QStringList esperadas {
            QStringLiteral("inferior Cargando Datos"),
            QStringLiteral("eventos"),
            QStringLiteral("superior Calculando Test de Stress"),
            QStringLiteral("eventos"),
            QStringLiteral("inferior ") + estimado(30),
            QStringLiteral("valor 1"),
            QStringLiteral("eventos"),
            QStringLiteral("inferior ") + estimado(27),
            QStringLiteral("valor 2"),
            QStringLiteral("eventos"),
            QStringLiteral("inferior ") + estimado(24),
            QStringLiteral("valor 3"),
            QStringLiteral("eventos"),
            QStringLiteral("inferior ") + estimado(17),
            QStringLiteral("valor 4"),
            QStringLiteral("eventos"),
            QStringLiteral("superior "),
            QStringLiteral("inferior Mostrando Datos"),
            QStringLiteral("eventos"),
            QStringLiteral("inferior Calculando Estadísticos"),
            QStringLiteral("eventos"),
            QStringLiteral("inferior Calculando Proyecciones"),
            QStringLiteral("eventos"),
        };
        QCOMPARE(p.llamadas, esperadas);
        // The grid is loaded after "Mostrando Datos" is shown.
        QVERIFY(alTerminar);
        QCOMPARE(antesDeTerminar, esperadas.mid(0, 19));
    }

    // During the experiments pending events run at most every 50 ms, and
    // the bar moves with them.
    void eventosCada50ms_data()
    {
        QTest::addColumn<int>("msPorExperimento");
        QTest::addColumn<int>("experimentos");
        QTest::addColumn<int>("pasadas");
        QTest::newRow("10 ms") << 10 << 20 << 4;
        QTest::newRow("49 ms") << 49 << 4 << 2;
        QTest::newRow("50 ms") << 50 << 4 << 4;
        QTest::newRow("instantaneous") << 0 << 1000 << 0;
        QTest::newRow("slow") << 2000 << 3 << 3;
    }
    void eventosCada50ms()
    {
        QFETCH(int, msPorExperimento);
        QFETCH(int, experimentos);
        QFETCH(int, pasadas);
        common::ManualElapsedClock reloj;
        PantallaGrabada p;
        ProgresoCalculo progreso(&p, reloj);
        progreso.mostProbableDone();
        const int alEmpezar = p.eventos;
        for (int i = 1; i <= experimentos; ++i) {
            reloj.advanceMilliseconds(msPorExperimento);
            progreso.experimentDone(i, experimentos);
            // The engine's own requests inside an experiment follow the same rule.
            progreso.processEvents();
        }
        QCOMPARE(p.eventos - alEmpezar, pasadas);
        QCOMPARE(p.val, experimentos);
        // The bar moves as the events run (and at the last experiment), not
        // at every experiment.
        QCOMPARE(p.llamadas.filter(QStringLiteral("valor ")).size(), std::max(pasadas, 1));
    }

    // An estimate of 0 after 0 is the text already shown: not written again;
    // a step text in between makes the next estimate show.
    void mismoTextoNoSeReescribe()
    {
        common::ManualElapsedClock reloj;
        PantallaGrabada p;
        ProgresoCalculo progreso(&p, reloj);
        progreso.mostProbableDone();
        for (int i = 1; i <= 5; ++i)
            progreso.experimentDone(i, 5);
        QCOMPARE(p.llamadas.filter(QStringLiteral("inferior ")),
                 QStringList { QStringLiteral("inferior ") + estimado(0) });
        progreso.step(QStringLiteral("otro"));
        progreso.experimentDone(5, 5);
        QCOMPARE(p.llamadas.filter(QStringLiteral("inferior ")).last(),
                 QStringLiteral("inferior ") + estimado(0));
    }

    // Without a window nothing is shown and the grid still loads.
    void sinVentana()
    {
        common::ManualElapsedClock reloj;
        ProgresoCalculo progreso(nullptr, reloj);
        int cargas = 0;
        progreso.alTerminarExperimentos = [&] {
            ++cargas;
        };
        progreso.step(QStringLiteral("Cargando Datos"));
        progreso.mostProbableDone();
        for (int i = 1; i <= 3; ++i) {
            reloj.advanceSeconds(1);
            progreso.experimentDone(i, 3);
            progreso.processEvents();
        }
        progreso.experimentsDone();
        progreso.beforeStatistics();
        progreso.beforeFinalProjection();
        QCOMPARE(cargas, 1);
    }
};

VENNICK_TEST_MAIN(TstPantallaCalculo)
#include "tst_pantallacalculo.moc"
