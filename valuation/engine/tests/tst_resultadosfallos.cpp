// The results step fails when it did not write everything: a report variable
// the local report database refuses (a trigger), wherever in the step it is
// written, and a program database that is cut or stops answering while one
// chart reads its rows, also when the link is back for the charts after it.
// Neither ends in a success with blank variables.
#include "common/tests/support/testenvironment.h"
#include "data/tests/support/relevotcp.h"
#include "valuation/engine/forecasthost.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/tests/support/resultadosfixture.h"

#include <QtTest>

#include <functional>

using valoraciontest::Valoracion;

namespace {

const QString kPrefijo = QStringLiteral("Error en GuardarResultados: ");

// A window that runs `alGrafico` when the chart phase reaches chart k
// (the progress value the step gives before each of its twelve charts).
class VentanaConAviso final : public valuation::ForecastHost
{
public:
    std::function<void(int)> alGrafico;
    void show() override { m_graficos = true; }
    void hide() override { m_graficos = false; }
    void setProgressMaximum(int) override { }
    void setProgressValue(int v) override
    {
        // The first value after show is that of the first of the twelve.
        if (m_graficos && alGrafico && m_vistos++ > 0)
            alGrafico(v);
    }
    void processEvents() override { }

private:
    bool m_graficos = false;
    int m_vistos = 0;
};

enum class Corte { Cortado, Congelado };

} // namespace

Q_DECLARE_METATYPE(Corte)

class TestResultadosFallos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aVariableNotWrittenFailsTheStep_data();
    void aVariableNotWrittenFailsTheStep();
    void aServerLostDuringAChartFailsTheStep_data();
    void aServerLostDuringAChartFailsTheStep();
};

void TestResultadosFallos::aVariableNotWrittenFailsTheStep_data()
{
    QTest::addColumn<QString>("variable");
    QTest::newRow("in the step itself") << QStringLiteral("@valormedioempresa@");
    QTest::newRow("in a chart that keeps its errors quiet") << QStringLiteral("@cc_inicial@");
    QTest::newRow("in a part that shows its own error")
        << QStringLiteral("@lim_superior_flte_proyactado@#n+1#");
}

void TestResultadosFallos::aVariableNotWrittenFailsTheStep()
{
    QFETCH(QString, variable);
    Valoracion v;
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    QVERIFY(v.cargar());
    // The reset of the table passes (rellena 0); the write of the one
    // variable is refused.
    QVERIFY(datatest::ejecutar(v.mundo.dbInformes(),
                               QStringLiteral("CREATE TRIGGER rechazo BEFORE UPDATE ON variables "
                                              "WHEN lower(OLD.nombre) = '%1' AND NEW.rellena <> 0 "
                                              "BEGIN SELECT RAISE(ABORT, 'escritura rechazada'); END")
                                   .arg(variable)));
    v.mundo.mensajes().clear();
    QVERIFY(!v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));
    const QString ultimo = v.mundo.mensajes().last().text;
    QVERIFY2(ultimo.startsWith(kPrefijo + QStringLiteral("no se ha podido guardar la variable del informe ")),
             qPrintable(ultimo));
    QVERIFY2(ultimo.contains(variable, Qt::CaseInsensitive), qPrintable(ultimo));
    QCOMPARE(v.mundo.mensajes().last().icon, common::MessageIcon::Exclamation);

    // Without the refusal the same step succeeds.
    QVERIFY(datatest::ejecutar(v.mundo.dbInformes(), QStringLiteral("DROP TRIGGER rechazo")));
    v.mundo.mensajes().clear();
    QVERIFY(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));
    QCOMPARE(v.preguntasSinFila(), QStringList());
    QVERIFY(!v.mundo.mensajes().texts().join(u'\n').contains(kPrefijo));
}

void TestResultadosFallos::aServerLostDuringAChartFailsTheStep_data()
{
    QTest::addColumn<Corte>("corte");
    QTest::addColumn<int>("grafico");
    // Chart 2 keeps its errors quiet, chart 4 shows its own.
    QTest::newRow("cut, quiet chart") << Corte::Cortado << 2;
    QTest::newRow("cut, chart with its message") << Corte::Cortado << 4;
    QTest::newRow("frozen, quiet chart") << Corte::Congelado << 2;
}

void TestResultadosFallos::aServerLostDuringAChartFailsTheStep()
{
    QFETCH(Corte, corte);
    QFETCH(int, grafico);
    if (testsupport::engineUnderTest() == testsupport::Engine::SQLite)
        QSKIP("a server's link: PostgreSQL and MariaDB");
    Valoracion v;
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    data::OConexionBasedatos &programa = v.mundo.programa();
    datatest::RelevoTcp relevo(programa.BaseDatos_Puerto);
    QVERIFY(relevo.puerto() > 0);
    programa.BaseDatos_Puerto = relevo.puerto();
    programa.TiempoEsperaConsulta = 1;
    programa.ConexionPersistenteCrear(1);
    QVERIFY(v.cargar());

    // The link goes while chart `grafico` reads and is back for the next.
    VentanaConAviso ventana;
    ventana.alGrafico = [&](int k) {
        if (k == grafico && corte == Corte::Cortado)
            relevo.cortar();
        else if (k == grafico)
            relevo.congelar();
        else if (k == grafico + 1)
            relevo.descongelar();
    };
    v.prediccion->Viewer = &ventana;
    v.mundo.mensajes().clear();
    QVERIFY(!v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));
    const QString ultimo = v.mundo.mensajes().last().text;
    QVERIFY2(ultimo.startsWith(kPrefijo), qPrintable(ultimo));

    // Once the server answers the step succeeds again.
    relevo.descongelar();
    QVERIFY(datatest::servidorVueltoParaElPrograma(programa.ConexionPersistente()));
    ventana.alGrafico = {};
    v.mundo.mensajes().clear();
    QVERIFY2(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano),
             qPrintable(v.mundo.mensajes().texts().join(u'\n')));
}

VENNICK_TEST_MAIN(TestResultadosFallos)
#include "tst_resultadosfallos.moc"
