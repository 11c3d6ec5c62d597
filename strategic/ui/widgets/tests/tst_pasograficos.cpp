// The chart step of the statements entry's run over the forecast window:
// after a run on the fixture company the eight charts are in the preview
// folder and their variables in the table `variables`, the window shown
// and hidden; a store that refuses the writes fails the step and the run.
#include "charts/forecastwindow.h"
#include "charts/widgets/chartviewer.h"
#include "common/tests/support/widgetsmain.h"
#include "strategic/ui/tests/support/entradafixture.h"
#include "strategic/ui/widgets/graficosescenarios.h"
#include "strategic/ui/widgets/pasograficos.h"

#include <QtTest>

#include <functional>

using namespace entradatest;
using strategic::PasoGraficosEscenarios;

namespace {

// The forecast window as the chart run drives it, with a real viewer.
class VentanaGrabada final : public charts::ForecastWindow
{
public:
    QStringList llamadas;
    charts::ChartViewer visor;
    std::function<void()> alMostrar;

    void show() override
    {
        llamadas << QStringLiteral("show");
        if (alMostrar)
            alMostrar();
    }
    void hide() override { llamadas << QStringLiteral("hide"); }
    charts::PictureSink &viewer() override { return visor; }
    void setProgressMaximum(int) override { }
    void setProgressPosition(int) override { }
};

QString carpetaInstalada()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

} // namespace

class TstPasoGraficos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void corridaConGraficos()
    {
        Entrada e;
        ENTRADA(e);
        VentanaGrabada ventana;
        const QString uac = e.mundo.carpetaInstalacion() + QStringLiteral("/uac");
        PasoGraficosEscenarios paso({ ventana, e.store, carpetaInstalada(), uac });
        e.entrada->setPasoGraficos(&paso);
        int visor = 0;
        e.entrada->setMostrarVisor([&] { ++visor; });
        QVERIFY2(e.entrada->Calcular(true, nullptr), qPrintable(e.mundo.mensajes().texts().join(u'|')));
        QCOMPARE(e.mundo.mensajes().count(), 0);
        QCOMPARE(visor, 1);
        QCOMPARE(ventana.llamadas.first(), QStringLiteral("show"));
        QCOMPARE(ventana.llamadas.last(), QStringLiteral("hide"));
        for (const QString &n : strategic::GraficosEscenarios::nombresPreview())
            QVERIFY2(QFile::exists(uac + QStringLiteral("/preview/") + n), qPrintable(n));
        // The chart settings' variables of this run.
        const auto ano = e.store.row(0, QStringLiteral("@ano_n+1@"));
        QVERIFY(ano);
        QCOMPARE(ano->valortexto, QStringLiteral("2009"));
        const auto escenarios = e.store.row(0, QStringLiteral("@N_ESCENARIOS@"));
        QVERIFY(escenarios);
        QCOMPARE(escenarios->valortexto, QString::number(e.modelo.experimentos));
    }

    // A chart that fails (a statistic gone when the charts start) fails the
    // run with its message: no viewer, the progress window hidden.
    void graficoQueFalla()
    {
        Entrada e;
        ENTRADA(e);
        VentanaGrabada ventana;
        PasoGraficosEscenarios paso(
            { ventana, e.store, carpetaInstalada(), e.mundo.carpetaInstalacion() + QStringLiteral("/uac") });
        e.entrada->setPasoGraficos(&paso);
        ventana.alMostrar = [&] {
            e.entrada->Tdatos().Estadisticos.Remove(QStringLiteral("PYGB"));
        };
        int visor = 0;
        e.entrada->setMostrarVisor([&] { ++visor; });
        QVERIFY(!e.entrada->Calcular(true, nullptr));
        QCOMPARE(visor, 0);
        QCOMPARE(e.mundo.mensajes().count(), 1);
        QVERIFY2(e.mundo.mensajes().texts().at(0).startsWith(QStringLiteral("Error en CalcularGraficos: ")),
                 qPrintable(e.mundo.mensajes().texts().at(0)));
        QVERIFY(!e.pantalla.visible);
    }
};

VENNICK_TEST_WIDGETS_MAIN(TstPasoGraficos)
#include "tst_pasograficos.moc"
