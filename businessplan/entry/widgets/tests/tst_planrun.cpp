// Step 5 of merovane's wizard on the fixture model: "Calcular Gráfico"
// refused without a budget, the run with the scorecard in Image8 and the
// question, the data check after No, the preliminary report composed on a
// recording report window, the data-check decisions, leaving the step, a
// second run refused and a failed run; the keyboard back on the window after
// a run.
#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/imagenesplan.h"
#include "businessplan/calc/runguard.h"
#include "businessplan/charts/tests/support/mundograficos.h"
#include "businessplan/entry/widgets/tests/informegrabado.h"
#include "businessplan/entry/widgets/tests/wizardfixture.h"
#include "charts/widgets/forecastwindowwidget.h"
#include "common/memoryreportvariables.h"
#include "common/tests/support/widgetsmain.h"
#include "common/vberror.h"
#include "data/recordset.h"
#include "data/widgets/erroresfrm.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace asistentetest;
using businessplan::IntroducirDatosFRM1;
using common::MessageAnswer;

namespace {

constexpr QStringView TextoSinPresupuesto
    = u"No existe inversión en activos fijos y circulantes. Revise los datos introducidos en el Paso 2 "
      u"(Presupuesto de Inversión). No se puede continuar con los cálculos hasta que no estén definidos "
      u"los datos de este paso.";
constexpr QStringView Pregunta = u"¿Desea imprimir ahora el informe preliminar para el emprendedor?";

// A fill of the report variables that fails while told to.
class RellenoFallido final : public businessplan::RellenoTablas
{
public:
    bool falla = true;
    void RellenarTablasVariables(businessplan::CDatos &, int, businessplan::Progreso *) override
    {
        if (falla)
            throw common::VbError(5, QStringLiteral("tabla de variables dañada"));
    }
};

// The wizard on the fixture model with the calculation objects of the
// program (the data checks reach the program's list), the scorecard's
// variables in memory and a recording report window.
class Paso5
{
public:
    bool preparar(QString *why)
    {
        if (!mundo.preparar(why, true) || !completarParaFinanciar(mundo.db(), why))
            return false;
        graficostest::escribirMascaras(mundo.plan().carpetaInstalacion());
        store.addRow(0, QStringLiteral("@EPI_CMI@"), QStringLiteral("T")).valortexto = QStringLiteral("epi5");
        store.addRow(0, QStringLiteral("@POSICION@"), QStringLiteral("D")).valor = common::Currency(60.0);
        store.addRow(0, QStringLiteral("@%GRADO_AUTONOMIA_INICIAL@"), QStringLiteral("%")).valor
            = common::Currency(150.0);
        return plantest::ejecutar(
            mundo.db(), QStringLiteral("UPDATE mobe_datos SET empresavaloradora = ? WHERE idano = ?"),
            { QStringLiteral("Asesores Ejemplo"), IdAno }, why);
    }
    std::unique_ptr<IntroducirDatosFRM1> ventana()
    {
        auto v = mundo.ventana();
        v->setFabricaCalculo([this] {
            return std::make_unique<businessplan::CDatos>(businessplan::CDatos::Entradas {
                mundo.plan().programa(), mundo.mensajes(), hallazgos, mundo.plan().carpetaInstalacion(),
                mundo.carpeta(), relleno, &store });
        });
        v->setCreadorInforme([this](QWidget *) {
            ++informes;
            return std::make_unique<InformeGrabado>(llamadas);
        });
        return v;
    }
    QString vistaPrevia(QStringView nombre) const
    {
        return QDir(businessplan::carpetaVistaPrevia(mundo.carpeta())).filePath(nombre.toString());
    }

    Mundo mundo;
    common::MemoryReportVariables store { common::ProgramId::Merovane };
    data::ListaErroresFindings hallazgos;
    businessplan::RellenoTablas *relleno = nullptr;
    QStringList llamadas;
    int informes = 0;
};

#define PASO5_PREPARAR(p)                                                                                    \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        if (!(p).preparar(&porque_))                                                                         \
            QFAIL(qPrintable(porque_));                                                                      \
    } while (false)

QLabel *image8(QWidget &v)
{
    return v.findChild<QLabel *>(QStringLiteral("Image8"));
}
QPushButton *botonInforme(QWidget &v)
{
    return v.findChild<QPushButton *>(QStringLiteral("InformeCliente"));
}
bool hayGrafico(QWidget &v)
{
    return !image8(v)->pixmap().isNull();
}
charts::ForecastWindowWidget &ventanaGraficos()
{
    return charts::ForecastWindowWidget::instance();
}

// One key to what has the focus.
void pulsar(int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
{
    QWidget *foco = QApplication::focusWidget();
    QVERIFY2(foco, "nothing has the focus");
    QTest::keyClick(foco, Qt::Key(tecla), modificadores);
}

// Ctrl+PgUp until step `paso` shows; false when it does not.
bool irAlPaso(IntroducirDatosFRM1 &v, int paso)
{
    auto *pestanas = v.findChild<QTabWidget *>(QStringLiteral("TabControl1"));
    for (int i = 0; i < 6 && pestanas->currentIndex() != paso; ++i)
        pulsar(Qt::Key_PageUp, Qt::ControlModifier);
    return pestanas->currentIndex() == paso;
}

// Tab until the box called `nombre` has the focus; false when it does not.
bool tabularHasta(const QString &nombre)
{
    for (int i = 0; i < 80; ++i) {
        if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == nombre)
            return true;
        pulsar(Qt::Key_Tab);
    }
    return false;
}

// Opens the model and shows step 5.
bool abrirPaso5(IntroducirDatosFRM1 &v, common::ScopedMessageRecorder &mensajes)
{
    if (!v.Inicializar(IdEmpresa, IdAno))
        return false;
    v.show();
    v.findChild<QTabWidget *>(QStringLiteral("TabControl1"))->setCurrentIndex(5);
    mensajes.clear();
    return true;
}

} // namespace

class TestPlanRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void withoutBudgetRefusesAndAFailedRunReleasesTheGuard();
    void runShowsThisRunsScorecardAndAsks();
    void dataErrorsOpenTheirWindowWithoutTheQuestion();
    void yesComposesThePreliminaryReportInOrder();
    void dataCheckDecisions();
    void reportRequestFailures();
    void keyboardBackOnTheWindowAfterARun_data();
    void keyboardBackOnTheWindowAfterARun();
    void aMissingFigureOfAnEarlierVersionIsNamedBeforeTheRun_data();
    void aMissingFigureOfAnEarlierVersionIsNamedBeforeTheRun();
};

void TestPlanRun::cleanup()
{
    if (data::ErroresFRM::hayInstancia())
        data::ErroresFRM::instancia()->Unload();
    ventanaGraficos().hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestPlanRun::withoutBudgetRefusesAndAFailedRunReleasesTheGuard()
{
    Paso5 p;
    PASO5_PREPARAR(p);
    QVERIFY(plantest::ejecutar(p.mundo.db(), QStringLiteral("DELETE FROM mobe_presupuesto_activo_fijo")));
    auto v = p.ventana();
    QVERIFY(abrirPaso5(*v, p.mundo.mensajes()));
    v->CalcularGrafico_Click();
    QCOMPARE(p.mundo.mensajes().texts(), QStringList { TextoSinPresupuesto.toString() });
    QCOMPARE(p.mundo.mensajes().last().icon, common::MessageIcon::Exclamation);
    QVERIFY(!hayGrafico(*v));
    QVERIFY(!botonInforme(*v)->isEnabled());
    QVERIFY(!QFile::exists(p.vistaPrevia(businessplan::ImagenCuadroMandoBmp)));
    QVERIFY(!ventanaGraficos().isVisible());

    // With a budget again, a run whose plan row can be neither written nor
    // read again: its error, the forecast window hidden, the guard released.
    QVERIFY(plantest::insertar(p.mundo.db(), QStringLiteral("mobe_presupuesto_activo_fijo"),
                               { { QStringLiteral("idmobe_presupuesto_activo_fijo"), 9901 },
                                 { QStringLiteral("idempresa"), IdEmpresa },
                                 { QStringLiteral("idano"), IdAno },
                                 { QStringLiteral("idelemento_inversion"), 4 },
                                 { QStringLiteral("total"), 1210.0 },
                                 { QStringLiteral("cuotaiva"), 210.0 } }));
    QVERIFY(v->entrada().presupuestoActivoFijo().requery());
    QVERIFY(plantest::ejecutar(p.mundo.db(), QStringLiteral("DROP TABLE mobe_datos")));
    p.mundo.mensajes().clear();
    v->CalcularGrafico_Click();
    const common::MessageRecorder &m = p.mundo.mensajes();
    QVERIFY(m.count() >= 1);
    QVERIFY2(m.last().text.startsWith(QStringLiteral("Error en CalcularGrafico_Click: ")),
             qPrintable(m.last().text));
    QCOMPARE(m.last().icon, common::MessageIcon::Critical);
    QVERIFY(!m.texts().contains(Pregunta.toString()));
    QVERIFY(!ventanaGraficos().isVisible());
    QVERIFY(!businessplan::RunGuard::held());
    QVERIFY(!hayGrafico(*v));
    QVERIFY(!botonInforme(*v)->isEnabled());
    QVERIFY(v->findChild<QWidget *>(QStringLiteral("TabControlPage9"))->isEnabled());
    QVERIFY(v->close());
}

void TestPlanRun::runShowsThisRunsScorecardAndAsks()
{
    Paso5 p;
    PASO5_PREPARAR(p);
    auto v = p.ventana();
    QVERIFY(abrirPaso5(*v, p.mundo.mensajes()));
    // A picture of an earlier run.
    QDir().mkpath(businessplan::carpetaVistaPrevia(p.mundo.carpeta()));
    QImage antigua(10, 10, QImage::Format_RGB32);
    antigua.fill(Qt::red);
    QVERIFY(antigua.save(p.vistaPrevia(businessplan::ImagenCuadroMandoBmp), "BMP"));

    p.mundo.mensajes().queueAnswer(MessageAnswer::No);
    v->CalcularGrafico_Click();
    const common::MessageRecorder &m = p.mundo.mensajes();
    QCOMPARE(m.texts(), QStringList { Pregunta.toString() });
    QCOMPARE(m.last().icon, common::MessageIcon::Question);
    QCOMPARE(m.last().buttons, common::MessageButtons::YesNo);
    // The scorecard of this run, as written.
    const QImage escrita(p.vistaPrevia(businessplan::ImagenCuadroMandoBmp));
    QVERIFY(escrita.width() > 10);
    QVERIFY(hayGrafico(*v));
    QCOMPARE(image8(*v)->pixmap().size(), escrita.size());
    // No data errors: the report stays available, nothing composed.
    QVERIFY(botonInforme(*v)->isEnabled());
    QCOMPARE(p.informes, 0);
    QVERIFY(!ventanaGraficos().isVisible());
    QVERIFY(!businessplan::RunGuard::held());
    QVERIFY(v->calculo() && v->calculo()->cargado());
    QVERIFY(v->findChild<QWidget *>(QStringLiteral("TabControlPage9"))->isEnabled());

    // Leaving the step clears the chart and the report button.
    v->findChild<QTabWidget *>(QStringLiteral("TabControl1"))->setCurrentIndex(3);
    QVERIFY(!hayGrafico(*v));
    QVERIFY(!botonInforme(*v)->isEnabled());

    // Back on step 5, a click while another run holds the program's guard
    // gets the guard's message and computes nothing.
    v->seleccionarPaso(5);
    p.mundo.mensajes().clear();
    {
        businessplan::CDatos otro(p.mundo.plan().entradas());
        businessplan::RunGuard guardia(otro);
        QVERIFY(guardia.acquired());
        v->CalcularGrafico_Click();
    }
    QCOMPARE(p.mundo.mensajes().texts(),
             QStringList { QStringLiteral("Ya hay un cálculo en curso. Espere a que termine.") });
    QVERIFY(!hayGrafico(*v));
    QVERIFY(!botonInforme(*v)->isEnabled());
    QCOMPARE(p.informes, 0);
}

void TestPlanRun::dataErrorsOpenTheirWindowWithoutTheQuestion()
{
    Paso5 p;
    PASO5_PREPARAR(p);
    // A tax rate outside 20 to 35: the plan's load lists a data check.
    QVERIFY(plantest::ejecutar(p.mundo.db(), QStringLiteral("UPDATE mobe_datos SET tasa_impositiva = 50")));
    auto v = p.ventana();
    QVERIFY(abrirPaso5(*v, p.mundo.mensajes()));
    if (data::ErroresFRM::hayInstancia())
        data::ErroresFRM::instancia()->Unload();
    v->CalcularGrafico_Click();
    // The data check's window offers the choice: no question over it, and
    // the report waits for it.
    QCOMPARE(p.mundo.mensajes().texts(), QStringList());
    QVERIFY(data::ErroresFRM::hayInstancia() && data::ErroresFRM::instancia()->isVisible());
    QVERIFY(!botonInforme(*v)->isEnabled());
    QVERIFY(hayGrafico(*v));
    QVERIFY(data::ErroresFRM::hayInstancia());
    // Each distinct check once, though the run loads the plan several times.
    QCOMPARE(data::ErroresFRM::instancia()->NumErrores + data::ErroresFRM::instancia()->NumAvisos, 1);
    QCOMPARE(p.informes, 0);
}

void TestPlanRun::yesComposesThePreliminaryReportInOrder()
{
    Paso5 p;
    PASO5_PREPARAR(p);
    auto v = p.ventana();
    QVERIFY(abrirPaso5(*v, p.mundo.mensajes()));
    p.mundo.mensajes().queueAnswer(MessageAnswer::Yes);
    v->CalcularGrafico_Click();
    QCOMPARE(p.mundo.mensajes().texts(), QStringList { Pregunta.toString() });
    QCOMPARE(p.informes, 1);
    const QString instalacion = p.mundo.plan().carpetaInstalacion();
    const auto ruta = [&](QStringView fragmento) {
        return businessplan::rutaImagenPlan(instalacion, fragmento);
    };
    const QStringList esperadas {
        QStringLiteral("cabecera ") + ruta(u"\\datoslocales\\mask\\cabeza"),
        QStringLiteral("margen derecho 850.5"),
        QStringLiteral("actividad 1"),
        QStringLiteral("panel"),
        QStringLiteral("mostrar"),
        QStringLiteral("texto 0 -2"),
        QStringLiteral("texto 2 0"),
        QStringLiteral("texto 2 7"),
        QStringLiteral("texto 2 19"),
        QStringLiteral("texto 2 20"),
        QStringLiteral("texto 2 21"),
        QStringLiteral("texto 2 22"),
        QStringLiteral("tablas primera"),
        QStringLiteral("combinar saltos"),
        QStringLiteral("foto @grafico_cmi@ %1 100x100")
            .arg(p.vistaPrevia(businessplan::ImagenCuadroMandoPng)),
        QStringLiteral("foto @portada@ %1 100x100").arg(ruta(u"\\DatosLocales\\mask\\gra\\preliminar.png")),
        QStringLiteral("foto @portada2@ %1 100x100")
            .arg(ruta(u"\\DatosLocales\\mask\\gra\\proyecciones.png")),
        QStringLiteral("reemplazar @empresavalorada@ []"),
        QStringLiteral("reemplazar @empresavaloradora@ [Asesores Ejemplo]"),
        QStringLiteral("zoom 100"),
        QStringLiteral("finalizado indice"),
        QStringLiteral("maximizar"),
    };
    QCOMPARE(p.llamadas, esperadas);
    QVERIFY(QFile::exists(p.vistaPrevia(businessplan::ImagenCuadroMandoPng)));
    auto *grabado = dynamic_cast<InformeGrabado *>(v->informe());
    QVERIFY(grabado);
    QCOMPARE(grabado->propietario.data(), static_cast<QWidget *>(v.get()));
    QVERIFY(!ventanaGraficos().isVisible());

    // The button asks again from the same run, on the same window.
    p.llamadas.clear();
    botonInforme(*v)->click();
    QCOMPARE(p.informes, 1);
    QCOMPARE(p.llamadas, esperadas);
}

void TestPlanRun::dataCheckDecisions()
{
    Paso5 p;
    PASO5_PREPARAR(p);
    QVERIFY(plantest::ejecutar(p.mundo.db(), QStringLiteral("UPDATE mobe_datos SET tasa_impositiva = 50")));
    auto v = p.ventana();
    QVERIFY(abrirPaso5(*v, p.mundo.mensajes()));
    if (data::ErroresFRM::hayInstancia())
        data::ErroresFRM::instancia()->Unload();
    // With data errors the list waits for the user, asked nothing over it;
    // nothing composed.
    v->CalcularGrafico_Click();
    QCOMPARE(p.mundo.mensajes().texts(), QStringList());
    QCOMPARE(p.informes, 0);
    QPointer<data::ErroresFRM> errores = data::ErroresFRM::instancia();
    QVERIFY(errores->HayError());

    // "Salir y revisar": nothing more.
    Q_EMIT errores->SaliryRevisar();
    QCOMPARE(p.informes, 0);
    // "Continuar": the list goes and the report is composed.
    Q_EMIT errores->Continuar();
    QCOMPARE(p.informes, 1);
    QVERIFY(p.llamadas.contains(QStringLiteral("maximizar")));
    QVERIFY(!data::ErroresFRM::hayInstancia());

    // Its unloading dropped the reference: a later list is not the wizard's.
    const qsizetype antes = p.llamadas.size();
    Q_EMIT data::ErroresFRM::instancia()->Continuar();
    QCOMPARE(p.llamadas.size(), antes);
    QVERIFY(p.mundo.mensajes().texts().isEmpty());
}

void TestPlanRun::reportRequestFailures()
{
    Paso5 p;
    PASO5_PREPARAR(p);
    RellenoFallido relleno;
    p.relleno = &relleno;
    auto v = p.ventana();
    QVERIFY(abrirPaso5(*v, p.mundo.mensajes()));
    p.mundo.mensajes().queueAnswer(MessageAnswer::No);
    v->CalcularGrafico_Click();
    QVERIFY(botonInforme(*v)->isEnabled());

    // The variables fail: their message, and no report.
    p.mundo.mensajes().clear();
    botonInforme(*v)->click();
    QCOMPARE(p.mundo.mensajes().count(), 1);
    QVERIFY2(p.mundo.mensajes().last().text.startsWith(QStringLiteral("Error en CalcularVariables: ")),
             qPrintable(p.mundo.mensajes().last().text));
    QCOMPARE(p.informes, 0);

    // No report window can be made: the request's own warning.
    relleno.falla = false;
    p.mundo.mensajes().clear();
    v->setCreadorInforme([](QWidget *) { return nullptr; });
    v->InformeCliente_Click();
    QCOMPARE(p.mundo.mensajes().count(), 1);
    QVERIFY2(p.mundo.mensajes().last().text.startsWith(QStringLiteral("Error en InformeCliente_Click: ")),
             qPrintable(p.mundo.mensajes().last().text));
    QCOMPARE(p.mundo.mensajes().last().icon, common::MessageIcon::Exclamation);
}

void TestPlanRun::keyboardBackOnTheWindowAfterARun_data()
{
    QTest::addColumn<bool>("fallida");
    QTest::newRow("computed") << false;
    QTest::newRow("failed") << true;
}

// The forecast window shows during the run and takes the keyboard: Alt+C
// on the active wizard, and once the run is over, computed or failed, the
// wizard is the active window again with the keyboard where it was.
void TestPlanRun::keyboardBackOnTheWindowAfterARun()
{
    QFETCH(bool, fallida);
    Paso5 p;
    PASO5_PREPARAR(p);
    auto v = p.ventana();
    QVERIFY(abrirPaso5(*v, p.mundo.mensajes()));
    // A plan row that can be neither written nor read again.
    if (fallida)
        QVERIFY(plantest::ejecutar(p.mundo.db(), QStringLiteral("DROP TABLE mobe_datos")));
    v->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(v.get()));
    auto *umbral = v->findChild<QWidget *>(QStringLiteral("TDBNumber4"));
    QVERIFY(umbral);
    umbral->setFocus();
    QTRY_VERIFY(umbral->hasFocus());
    if (!fallida)
        p.mundo.mensajes().queueAnswer(MessageAnswer::No);
    QTest::keyClick(umbral, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!p.mundo.mensajes().texts().isEmpty());
    QCOMPARE(p.mundo.mensajes().texts().contains(Pregunta.toString()), !fallida);
    QVERIFY(!ventanaGraficos().isVisible());
    QTRY_VERIFY(v->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), umbral);
}

void TestPlanRun::aMissingFigureOfAnEarlierVersionIsNamedBeforeTheRun_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<int>("paso");
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("cifra");
    QTest::addColumn<QString>("mensaje");
    const QString escriba = QStringLiteral(" Escriba una cifra, aunque sea 0, y vuelva a calcular.");
    QTest::newRow("a sales growth, typed 0")
        << QStringLiteral("ventas2") << 3 << QStringLiteral("c51(3)") << QStringLiteral("0")
        << QStringLiteral("Falta el crecimiento de ventas del año 3 (paso 3, Ventas).") + escriba;
    QTest::newRow("a staff growth")
        << QStringLiteral("personal3") << 3 << QStringLiteral("c51(12)") << QStringLiteral("2")
        << QStringLiteral(
               "Falta el crecimiento de gastos de personal del año 4 (paso 3, Gastos de personal).")
            + escriba;
    QTest::newRow("the tax rate") << QStringLiteral("tasa_impositiva") << 0
                                  << QStringLiteral("tasa_impositiva") << QStringLiteral("25")
                                  << QStringLiteral("Falta la tasa impositiva (Datos Iniciales).") + escriba;
}

// A plan row stored by an earlier version with Null in a box the run reads
// (the box shows it empty, as 0): "Calcular Gráfico" names the box, its year
// and its step before anything runs, and stores nothing; the window stays
// usable. The figure typed with the keys, the run goes through; the window
// then closes at once.
void TestPlanRun::aMissingFigureOfAnEarlierVersionIsNamedBeforeTheRun()
{
    QFETCH(QString, columna);
    QFETCH(int, paso);
    QFETCH(QString, caja);
    QFETCH(QString, cifra);
    QFETCH(QString, mensaje);
    Paso5 p;
    PASO5_PREPARAR(p);
    QVERIFY(plantest::ejecutar(p.mundo.db(),
                               QStringLiteral("UPDATE mobe_datos SET %1 = NULL WHERE idano = ?").arg(columna),
                               { IdAno }));
    const auto nulo = [&] {
        return p.mundo
                   .valor(QStringLiteral("SELECT COUNT(*) FROM mobe_datos WHERE idano = ? AND %1 IS NULL")
                              .arg(columna),
                          { IdAno })
                   .toInt()
            == 1;
    };
    auto v = p.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    v->show();
    v->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(v.get()));
    QTRY_VERIFY(QApplication::focusWidget() && v->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(irAlPaso(*v, 5));
    p.mundo.mensajes().clear();
    pulsar(Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!p.mundo.mensajes().texts().isEmpty());
    const common::MessageRecorder &m = p.mundo.mensajes();
    QCOMPARE(m.texts(), QStringList { mensaje });
    QCOMPARE(m.last().icon, common::MessageIcon::Exclamation);
    QVERIFY(!ventanaGraficos().isVisible());
    QVERIFY(!businessplan::RunGuard::held());
    QVERIFY(!hayGrafico(*v));
    QVERIFY(!botonInforme(*v)->isEnabled());
    QVERIFY2(nulo(), "the refused run changed the stored row");
    QVERIFY(v->findChild<QWidget *>(QStringLiteral("TabControlPage9"))->isEnabled());

    // The box typed with the keys: the run computes and asks.
    QVERIFY(irAlPaso(*v, paso));
    QVERIFY(tabularHasta(caja));
    QTest::keyClicks(QApplication::focusWidget(), cifra);
    pulsar(Qt::Key_Tab);
    QVERIFY(irAlPaso(*v, 5));
    p.mundo.mensajes().clear();
    p.mundo.mensajes().queueAnswer(MessageAnswer::No);
    pulsar(Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!p.mundo.mensajes().texts().isEmpty());
    QCOMPARE(m.texts(), QStringList { Pregunta.toString() });
    QVERIFY(hayGrafico(*v));
    QCOMPARE(
        p.mundo.valor(QStringLiteral("SELECT %1 FROM mobe_datos WHERE idano = ?").arg(columna), { IdAno })
            .toDouble(),
        cifra.toDouble());
    p.mundo.mensajes().clear();
    QVERIFY(v->close());
    QVERIFY2(m.texts().isEmpty(), qPrintable(m.texts().join(u'|')));
}

VENNICK_TEST_WIDGETS_MAIN(TestPlanRun)
#include "tst_planrun.moc"
