// quintara's forecast window offscreen: the window as it loads, the model it
// keeps, the unattended run over a model of the program database of the
// engine under test and a copy of the built report database, the failures
// that end the run with false (and the window unloaded), the errors that
// reach the caller, one valuation at a time, and the same value for a model
// valued twice whatever was drawn in between.
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "common/uniformsource.h"
#include "common/vberror.h"
#include "data/recordset.h"
#include "valuation/engine/guardavaloracion.h"
#include "valuation/engine/tests/support/resultadosfixture.h"
#include "valuation/ui/widgets/graficofrm1.h"
#include "valuation/ui/widgets/tests/resultadosventana.h"
#include "workspace/graficosdeanalisis.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <stdexcept>

using valoraciontest::Modelo;
using valoraciontest::Mundo;
using valuation::GraficoFRM1;

namespace {

const QString kSinDatos = valuation::SinDatosHistoricos.toString();
const QString kSinLimites = QStringLiteral(
    "No se pueden calcular los limites de predicción, debe comprobar los datos introducidos en el Paso 3. "
    "La descricpión del error es:");
const QString kSinEscenarios
    = QStringLiteral("El número de escenarios de la valoración Montecarlo debe estar entre 1 y 32767.");
const QString kEnCurso = QStringLiteral("Ya hay una valoración en curso. Espere a que termine.");

// The window with its charts and its results step recorded; each may be
// told to fail.
class Ventana final : public GraficoFRM1
{
public:
    using GraficoFRM1::GraficoFRM1;

    QStringList pasos;
    QString etiquetas;
    int anos = 0;
    int maximoProgreso = -1;
    QList<int> anosModelo; // the rows bound to the model's grid, at the results step
    std::function<void()> alDibujar;
    std::function<bool()> alGuardar;

    bool createChart1_Proyectados(charts::ChartViewer &, const QString &, const QList<double> &,
                                  const QList<double> &, const QString &LabelsX, int, int n) override
    {
        return dibujar(QStringLiteral("proyectados"), LabelsX, n);
    }
    bool createChart_Montecarlo(charts::ChartViewer &, const QString &, const QList<double> &,
                                const QList<double> &, const QString &LabelsX, int, int n) override
    {
        return dibujar(QStringLiteral("montecarlo"), LabelsX, n);
    }

protected:
    bool GuardarResultados(qint16 n, qint32 metodo, qint64 id) override
    {
        pasos << QStringLiteral("resultados %1 %2 %3").arg(n).arg(metodo).arg(id);
        data::Recordset &rs = modelo();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            anosModelo << rs.value(u"ano").toInt();
        return alGuardar ? alGuardar() : true;
    }

private:
    bool dibujar(const QString &cual, const QString &rotulos, int n)
    {
        pasos << cual;
        etiquetas = rotulos;
        anos = n;
        maximoProgreso = Progreso2().maximum();
        if (alDibujar)
            alDibujar();
        return true;
    }
};

workspace::ModeloValoracion modeloDe(const Modelo &m, qint32 metodo = 1,
                                     QString desde = QStringLiteral("2019"),
                                     QString hasta = QStringLiteral("2022"))
{
    workspace::ModeloValoracion v;
    v.IdanoModelo = m.idano;
    v.MetodoPonderacion = metodo;
    v.desde = desde;
    v.hasta = hasta;
    v.g = 25;
    v.Porcentajeponderacion = 50;
    v.EmpresaValorada = QStringLiteral("Acme");
    v.EmpresaValoradora = QStringLiteral("Valoradora SA");
    v.EmpresaSolicitante = QStringLiteral("Compradora SL");
    return v;
}

qint64 cuenta(const QSqlDatabase &db, const QString &tabla)
{
    return datatest::primerValor(db, QStringLiteral("SELECT count(*) FROM ") + tabla, {}).toLongLong();
}

QString instalacionConstruida()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

// The program's own inputs over the test world.
void conectar(Mundo &mundo)
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    contexto.Miconexion = &mundo.programa();
    contexto.baseDatosInformes = &mundo.informes();
}

// After a run: the window unloaded and hidden, the next valuation free to start.
bool descargadaYLibre(const GraficoFRM1 &w)
{
    return !w.cargado() && !w.isVisible() && !valuation::GuardaValoracion::held();
}

std::function<valuation::OPrediccion::Entradas()> sinEntradas()
{
    return []() -> valuation::OPrediccion::Entradas {
        throw std::runtime_error("sin base de datos");
    };
}

} // namespace

// Prepares `mundo` with `modelo` and gives its databases to the program's context.
#define PREPARAR_VALORACION(mundo, modelo)                                                                   \
    VALORACION_PREPARAR(mundo, modelo);                                                                      \
    conectar(mundo)

class TestGraficoFRM1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void laVentanaAlCargarse();
    void fondoQueFalta();
    void cargarModelo_data();
    void cargarModelo();
    void valoracionCompleta_data();
    void valoracionCompleta();
    void fallosTerminanLaValoracion_data();
    void fallosTerminanLaValoracion();
    void erroresLleganAlLlamador();
    void unaValoracionALaVez();
    void dosValoracionesUnValor();
};

void TestGraficoFRM1::laVentanaAlCargarse()
{
    common::ScopedMessageRecorder mensajes;
    common::ProgramContext contexto(common::ProgramId::Quintara);
    common::ProgramContext *previo = common::ProgramContext::setCurrent(&contexto);
    contexto.programa().LocalPath = instalacionConstruida();
    {
        GraficoFRM1 w(sinEntradas());
        QCOMPARE(w.windowTitle(), QStringLiteral("Generando Gráficos"));
        QCOMPARE(w.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(
            !(w.windowFlags()
              & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)));
        QCOMPARE(w.size(), common::twipsRect(0, 0, 7665, 1725).size());
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!w.cargado());

        // The first use of a control loads the window, without showing it.
        QProgressBar &progreso = w.Progreso2();
        QVERIFY(w.cargado());
        QVERIFY(!w.isVisible());
        QCOMPARE(progreso.maximum(), 13);
        QCOMPARE(progreso.value(), 0);
        QCOMPARE(w.Escenarios().value(), 500);

        // The picture behind the bar is the built one, at the window's size.
        const auto *fondo = w.findChild<QLabel *>(QStringLiteral("fondo"));
        QVERIFY(fondo);
        QCOMPARE(fondo->pixmap().size(), w.size());

        // The bar is the only control inside the window; the others are
        // there, hidden, with their captions.
        for (const QWidget *hijo : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (hijo == fondo || hijo == &progreso)
                continue;
            QVERIFY2(hijo->isHidden(), qPrintable(hijo->objectName()));
        }
        QVERIFY(w.rect().contains(progreso.geometry()));
        const QList<QPair<const char *, const char *>> botones {
            { "Command1", "Añadir Año" },
            { "Command2", "Paso 1" },
            { "Command3", "Paso 2" },
            { "Command4", "Montecarlo" },
            { "Command5", "Gráfico Resultado Neto" },
        };
        for (const auto &[nombre, texto] : botones) {
            const auto *b = w.findChild<QPushButton *>(QString::fromLatin1(nombre));
            QVERIFY2(b, nombre);
            QCOMPARE(b->text(), QString::fromUtf8(texto));
        }
        const auto *etiqueta = w.findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(etiqueta);
        QCOMPARE(etiqueta->text(), QStringLiteral("Escenarios Montecarlo"));
        for (const char *nombre : { "TDBGrid1", "Lista", "Viewer", "Escenarios" })
            QVERIFY2(w.findChild<QWidget *>(QString::fromLatin1(nombre)), nombre);

        // Shown and then closed by the user: the next use loads it again,
        // with the design values.
        w.show();
        QVERIFY(w.isVisible());
        progreso.setRange(0, 40);
        progreso.setValue(7);
        w.Escenarios().setValue(20);
        w.close();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.cargado());
        QCOMPARE(w.Progreso2().maximum(), 13);
        QCOMPARE(w.Progreso2().value(), 0);
        QCOMPARE(w.Escenarios().value(), 500);
        QVERIFY(mensajes.texts().isEmpty());
    }
    common::ProgramContext::setCurrent(previo);
}

void TestGraficoFRM1::fondoQueFalta()
{
    // A missing picture is no error: the window loads without it.
    common::ScopedMessageRecorder mensajes;
    testsupport::ScratchFolders carpetas;
    common::ProgramContext contexto(common::ProgramId::Quintara);
    common::ProgramContext *previo = common::ProgramContext::setCurrent(&contexto);
    contexto.programa().LocalPath = carpetas.installDir();
    {
        GraficoFRM1 w(sinEntradas());
        QCOMPARE(w.Progreso2().maximum(), 13);
        QVERIFY(w.findChild<QLabel *>(QStringLiteral("fondo"))->pixmap().isNull());
    }
    common::ProgramContext::setCurrent(previo);
    QVERIFY(mensajes.texts().isEmpty());
}

void TestGraficoFRM1::cargarModelo_data()
{
    QTest::addColumn<qint32>("metodo");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<qint16>("metodoGuardado");
    QTest::addColumn<qint32>("desdeGuardado");
    QTest::addColumn<qint32>("hastaGuardado");
    QTest::addColumn<float>("g");

    // The road hands the years as text: desde is the first valued year.
    QTest::newRow("years") << 2 << QStringLiteral("2005") << QStringLiteral("2009") << qint16(2) << 2006
                           << 2009 << 25.0f;
    QTest::newRow("leading numbers, nearest whole")
        << 3 << QStringLiteral(" 2005.6 x") << QStringLiteral("2009.4abc") << qint16(3) << 2007 << 2009
        << 25.0f;
    QTest::newRow("no years") << 1 << QString() << QString() << qint16(1) << 1 << 0 << 25.0f;
    // A method beyond an Integer stops there: the rest keeps what it held.
    QTest::newRow("method overflow") << 40000 << QStringLiteral("2005") << QStringLiteral("2009") << qint16(0)
                                     << 0 << 0 << 0.0f;
}

void TestGraficoFRM1::cargarModelo()
{
    QFETCH(qint32, metodo);
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    common::ScopedMessageRecorder mensajes;
    GraficoFRM1 w(sinEntradas());
    workspace::ModeloValoracion m;
    m.IdanoModelo = 77;
    m.MetodoPonderacion = metodo;
    m.desde = desde;
    m.hasta = hasta;
    m.g = 25;
    m.Porcentajeponderacion = 60;
    m.EmpresaValorada = QStringLiteral("Acme");
    w.CargarModelo(m);
    QCOMPARE(w.IdanoModelo, 77);
    QTEST(w.MetodoPonderacion, "metodoGuardado");
    QTEST(w.desde, "desdeGuardado");
    QTEST(w.hasta, "hastaGuardado");
    QTEST(w.G, "g");
    QCOMPARE(w.EmpresaValorada.isEmpty(), metodo > 32767);
    QVERIFY(!w.cargado());
    QVERIFY(mensajes.texts().isEmpty());
}

void TestGraficoFRM1::valoracionCompleta_data()
{
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QList<int>>("anosModelo");
    QTest::addColumn<QString>("etiquetas");

    // The grid holds every year after the first valued one (2019, the base).
    QTest::newRow("the model's years") << QStringLiteral("2019") << QStringLiteral("2022")
                                       << QList<int> { 2020, 2021, 2022 } << QStringLiteral("2023@2024@2025");
    // A range handed over that is not the model's: the years the load valued
    // count, the projection follows the last of them.
    QTest::newRow("another range") << QStringLiteral("2021") << QStringLiteral("2021")
                                   << QList<int> { 2020, 2021, 2022 } << QStringLiteral("2023@2024@2025");
}

void TestGraficoFRM1::valoracionCompleta()
{
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    Mundo mundo;
    const Modelo m;
    PREPARAR_VALORACION(mundo, m);
    Ventana w(&GraficoFRM1::entradasDelPrograma);
    w.CargarModelo(modeloDe(m, 1, desde, hasta));

    QVERIFY(w.Calcular());
    QVERIFY(mundo.mensajes().texts().isEmpty());
    QCOMPARE(w.pasos,
             (QStringList { QStringLiteral("proyectados"), QStringLiteral("proyectados"),
                            QStringLiteral("montecarlo"), QStringLiteral("resultados 1 1 8002") }));
    // Three projected years, labelled from the year after hasta.
    QTEST(w.etiquetas, "etiquetas");
    QCOMPARE(w.anos, 3);
    QCOMPARE(w.RotulosEjeX.size(), 4);
    // The design value of the scenarios: 500 experiments of three years.
    QCOMPARE(w.maximoProgreso, 500);
    QCOMPARE(cuenta(mundo.dbInformes(), QStringLiteral("montecarlo")), 500 * 3);
    QTEST(w.anosModelo, "anosModelo");
    QCOMPARE(cuenta(mundo.dbPrograma(), QStringLiteral("modelo")), 4);

    // The trend the window keeps, and the limits it wrote.
    QVERIFY(w.Tendencia.Pendiente > 0);
    QVERIFY(w.Tendencia.LimiteMaximo > w.Tendencia.LimiteMinimo);
    QCOMPARE(datatest::primerValor(mundo.dbInformes(),
                                   QStringLiteral("SELECT count(*) FROM tendencia WHERE limitesuperior > "
                                                  "limiteinferior"),
                                   {})
                 .toInt(),
             3);
    QVERIFY(w.Prediccion());
    QVERIFY(w.Prediccion()->ValorMedioEmpresa != 0);
    QCOMPARE(w.Prediccion()->Escenarios, 500);
    QCOMPARE(w.Prediccion()->EmpresaSolicitante, QStringLiteral("Compradora SL"));

    // The run unloaded the window and let the next valuation start.
    QVERIFY(descargadaYLibre(w));
}

void TestGraficoFRM1::fallosTerminanLaValoracion_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QStringList>("mensajes");
    QTest::addColumn<QStringList>("pasos");

    const QString proyectados = QStringLiteral("proyectados");
    // Model 0 is valued when no model was handed over.
    QTest::newRow("no model handed over")
        << QStringLiteral("sin modelo")
        << QStringList { QStringLiteral("Error en cargarDatos:El modelo de valoración no existe.") }
        << QStringList {};
    QTest::newRow("no year in the period")
        << QStringLiteral("sin anos") << QStringList { kSinDatos } << QStringList {};
    // Two of the period's four years hold figures: fewer than a valuation needs.
    QTest::newRow("two years with figures")
        << QStringLiteral("dos anos")
        << QStringList { valuation::faltanAnos({ 2021, 2022 }, 2019, 2022) } << QStringList {};
    QTest::newRow("no Student's t") << QStringLiteral("sin t")
                                    << QStringList { kSinLimites + QStringLiteral("No hay registro actual") }
                                    << QStringList { proyectados };
    QTest::newRow("no scenarios") << QStringLiteral("sin escenarios") << QStringList { kSinEscenarios }
                                  << QStringList { proyectados };
    QTest::newRow("a chart that fails")
        << QStringLiteral("grafico") << QStringList { QStringLiteral("Error en Paso 3: No se puede dibujar") }
        << QStringList { proyectados };
    QTest::newRow("results not completed")
        << QStringLiteral("resultados") << QStringList {}
        << QStringList { proyectados, proyectados, QStringLiteral("montecarlo"),
                         QStringLiteral("resultados 1 1 8002") };
}

void TestGraficoFRM1::fallosTerminanLaValoracion()
{
    QFETCH(QString, caso);
    Mundo mundo;
    Modelo m;
    if (caso == u"dos anos") {
        // Years left empty in the history window.
        for (int k : { 0, 1 })
            m.anos[k] = { m.anos[k].ano, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, QVariant(), QVariant() };
    }
    if (caso == u"sin anos") {
        m.fechaInicio = QDate(2030, 1, 1);
        m.fechaFinal = QDate(2031, 12, 31);
    }
    PREPARAR_VALORACION(mundo, m);
    Ventana w(&GraficoFRM1::entradasDelPrograma);
    if (caso != u"sin modelo")
        w.CargarModelo(modeloDe(m));
    if (caso == u"sin t")
        QVERIFY(datatest::ejecutar(mundo.dbInformes(), QStringLiteral("DELETE FROM tstudent WHERE gl = 1")));
    if (caso == u"sin escenarios")
        w.Escenarios().setValue(0);
    if (caso == u"grafico")
        w.alDibujar = [] {
            throw common::VbError(480, QStringLiteral("No se puede dibujar"));
        };
    if (caso == u"resultados")
        w.alGuardar = [] {
            return false;
        };

    QVERIFY(!w.Calcular());
    QTEST(mundo.mensajes().texts(), "mensajes");
    QTEST(w.pasos, "pasos");
    // No later step ran: no experiment was written unless the run got there.
    QCOMPARE(cuenta(mundo.dbInformes(), QStringLiteral("montecarlo")) > 0, caso == u"resultados");
    QCOMPARE(cuenta(mundo.dbPrograma(), QStringLiteral("modelo")), 4);
    QVERIFY(descargadaYLibre(w));
}

void TestGraficoFRM1::erroresLleganAlLlamador()
{
    Mundo mundo;
    const Modelo m;
    PREPARAR_VALORACION(mundo, m);
    {
        // An error no step traps: the window unloads and the caller gets it.
        Ventana w(&GraficoFRM1::entradasDelPrograma);
        w.CargarModelo(modeloDe(m));
        w.alGuardar = []() -> bool {
            throw std::runtime_error("fallo del paso de resultados");
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, w.Calcular());
        QVERIFY(descargadaYLibre(w));
        // Through the module function the road uses, it is a failed valuation.
        auto *previo = workspace::EjecutorValoracion::instalar(&w);
        QCOMPARE(workspace::CorvaneModule::CalcularValoracion(), 0);
        workspace::EjecutorValoracion::instalar(previo);
    }
    {
        // A program without its databases.
        GraficoFRM1 w(sinEntradas());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, w.Calcular());
        QVERIFY(descargadaYLibre(w));
        // A hidden step button has no caller: its error is shown.
        w.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
        QCOMPARE(mundo.mensajes().texts(),
                 QStringList { QStringLiteral("Error en Command2_Click: sin base de datos") });
    }
}

void TestGraficoFRM1::unaValoracionALaVez()
{
    Mundo mundo;
    const Modelo m;
    PREPARAR_VALORACION(mundo, m);
    Ventana w(&GraficoFRM1::entradasDelPrograma);
    w.CargarModelo(modeloDe(m));
    // Another road reaches the window while the run lets events run.
    bool segunda = true;
    bool sigueCargada = false;
    w.alGuardar = [&] {
        segunda = w.Calcular();
        sigueCargada = w.cargado();
        return true;
    };
    QVERIFY(w.Calcular());
    QVERIFY(!segunda);
    QVERIFY(sigueCargada);
    QCOMPARE(mundo.mensajes().texts(), QStringList { kEnCurso });
    QCOMPARE(mundo.mensajes().last().icon, common::MessageIcon::Exclamation);
    QCOMPARE(w.pasos.size(), 4);
    QVERIFY(!w.cargado());
}

void TestGraficoFRM1::dosValoracionesUnValor()
{
    // The program's window on a model of six years, every step real: each
    // run draws from a fresh fixed-seed source, whatever was drawn in between.
    Mundo mundo;
    const Modelo m = valoraciontest::modeloResultados();
    const valoraciontest::Resultados datos;
    RESULTADOS_PREPARAR(mundo, m, datos);
    conectar(mundo);
    // Every chart draws on the masks the build draws.
    QVERIFY(
        valoraciontest::instalarMascarasConstruidas(common::ProgramContext::current().programa().LocalPath));
    const auto almacen = valoraciontest::almacenResultados(mundo);
    common::ProgramContext::current().variablesInformes = almacen.get();
    GraficoFRM1 w(&GraficoFRM1::entradasDelPrograma);
    w.CargarModelo(modeloDe(m));
    w.Escenarios().setValue(50);
    QVERIFY(w.Calcular());
    const double primero = w.Prediccion()->ValorMedioEmpresa;
    QVERIFY(primero != 0);
    // The working-capital chart, as the road renders it between two
    // valuations, draws its box colours from the process source.
    workspace::GraficosdeAnalisis::MasasPatrimoniales masas;
    masas.porcentajeAF = 60.0f;
    masas.AF = 1200.0;
    masas.porcentajeAC = 40.0f;
    masas.AC = 800.0;
    masas.porcentajeN = 50.0f;
    masas.N = 1000.0;
    masas.porcentajePF = 20.0f;
    masas.PF = 400.0;
    masas.porcentajePC = 30.0f;
    masas.PC = 600.0;
    common::DrawingSurface VD;
    float porcentajeCC = 0.0f;
    double CC = 0.0;
    QVERIFY(workspace::GraficosdeAnalisis::GraficoCapitalCirculante(
        masas, porcentajeCC, CC, VD, common::fixedSeedSource(), QStringLiteral("Acme"),
        QStringLiteral("2022")));
    w.Escenarios().setValue(50);
    QVERIFY(w.Calcular());
    QCOMPARE(w.Prediccion()->ValorMedioEmpresa, primero);
    QVERIFY(mundo.mensajes().texts().isEmpty());
    common::ProgramContext::current().variablesInformes = nullptr;
}

VENNICK_TEST_WIDGETS_MAIN(TestGraficoFRM1)
#include "tst_graficofrm1.moc"
