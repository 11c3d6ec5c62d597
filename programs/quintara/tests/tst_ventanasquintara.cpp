// quintara's "Análisis Patrimonial" on the fixture company: the workspace's
// button (quintara's only) values the selected model and shows the real
// working-capital window over the workspace with the company's name and the
// focus on "Salir", the button disabled meanwhile; the copy to the
// clipboard; Escape closes it and the next command makes it again. Without
// the window the command answers not-available.
#include "charts/widgets/surfaceview.h"
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/nodisponible.h"
#include "common/tests/support/widgetsmain.h"
#include "valuation/report/widgets/caminoquintara.h"
#include "valuation/ui/widgets/capitalcirculante.h"
#include "valuation/ui/widgets/tests/masascapital.h"
#include "workspace/textoinforme.h"
#include "workspace/widgets/empresas1.h"
#include "workspace/widgets/panelmodelos.h"
#include "workspace/widgets/tests/principalfixture.h"

#include "../ventanasquintara.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using common::ProgramId;

// Lets the data table of botonSoloEnQuintara store a ProgramId in a column and QFETCH read it
// back.
Q_DECLARE_METATYPE(common::ProgramId)

namespace {

// The valuation: keeps the models, answers as told, runs `durante` meanwhile.
class EjecutorFalso final : public workspace::EjecutorValoracion
{
public:
    bool respuesta = true;
    // Called inside Calcular, so a test can look at the workspace while the command is still
    // running. An empty function is skipped.
    std::function<void()> durante;
    // The models in the order CargarModelo received them; an empty list after a command shows that
    // it stopped before the valuation.
    QList<workspace::ModeloValoracion> modelos;
    void CargarModelo(const workspace::ModeloValoracion &m) override { modelos << m; }
    bool Calcular() override
    {
        if (durante)
            durante();
        return respuesta;
    }
};

} // namespace

class TestVentanasQuintara : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void analisisPatrimonial();
    void valoracionFallida();
    void sinVentanaNoDisponible();
    void datosHistoricosUnaVentana();
    void finalidadInformeUnaVentana();
    void botonSoloEnQuintara_data();
    void botonSoloEnQuintara();

private:
    workspace::Empresas1 &abrir(ProgramId programa);

    espaciotest::Principal m_entorno;
    espaciotest::SesionPrueba m_sesion;
    // Renewed for each test, so that no messages carry over from one to the next.
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
    // The program context holds only a plain pointer to this store, so it has to outlive the open
    // workspace; cleanup keeps that order.
    std::unique_ptr<common::MemoryReportVariables> m_store;
    EjecutorFalso m_ejecutor;
};

// The database and the fake valuation are set up once for the whole class; init puts their
// contents back to a known state before each test.
void TestVentanasQuintara::initTestCase()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    QString error;
    QVERIFY2(m_entorno.prepararBase(std::move(t), &error), qPrintable(error));
    workspace::EjecutorValoracion::instalar(&m_ejecutor);
}

void TestVentanasQuintara::cleanupTestCase()
{
    // Uninstalled while the fake still exists, since it is a member of this object and the
    // installed pointer would otherwise outlast it.
    workspace::EjecutorValoracion::instalar(nullptr);
    m_entorno.soltarBase();
}

void TestVentanasQuintara::init()
{
    // Made before the statements below, so that a message they cause is recorded too.
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
    m_ejecutor.respuesta = true;
    m_ejecutor.durante = nullptr;
    m_ejecutor.modelos.clear();
    // The models go before the companies they point to through idempresa, and the inserts run the
    // other way round, so no model row is ever without its company.
    QVERIFY(m_entorno.ejecutar(QStringLiteral("DELETE FROM anomodelo")));
    QVERIFY(m_entorno.ejecutar(QStringLiteral("DELETE FROM empresas")));
    QVERIFY(m_entorno.ejecutar(
        QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif) VALUES (1, 'Acme, S.L.', 'B1')")));
    // The one model of the fixture: idano 10 of company 1, covering 1 January to 31 December 2009.
    // The tests expect these ids again in the executor and in the windows.
    QVERIFY(m_entorno.ejecutar(
        QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, "
                       "trimestre, fechainicio, fechafinal) VALUES (10, 1, 2, ?, 5, ?, ?)"),
        { QDate(2009, 1, 1), QDate(2009, 1, 1), QDate(2009, 12, 31) }));
}

void TestVentanasQuintara::cleanup()
{
    // The workspace closes first, while the store its context points to is still alive; the
    // recorder goes last, so messages sent during the closing are still caught. The events left in
    // the queue then run before the next init.
    m_entorno.cerrar();
    m_store.reset();
    m_mensajes.reset();
    QCoreApplication::processEvents();
}

// Opens the workspace as the given program with the fixture company loaded and the report road
// set, but without a working-capital window: the tests that need one set it themselves.
workspace::Empresas1 &TestVentanasQuintara::abrir(ProgramId programa)
{
    m_entorno.abrir(programa, &m_sesion);
    m_store = std::make_unique<common::MemoryReportVariables>(programa);
    // Fills the store with the balance masses, so that the chart has something to draw.
    capitaltest::llenarMasas(*m_store);
    m_entorno.contexto().variablesInformes = m_store.get();
    m_entorno.contexto().programa().LocalPath
        = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
    workspace::Empresas1 &w = m_entorno.ventana();
    w.ConectarDatos(QStringLiteral("empresas"), QStringLiteral(" order by nombre"));
    w.setCaminoInforme(std::make_unique<informevaloracion::CaminoQuintara>());
    // Drops what opening and loading reported, so that a test sees only the messages of its own
    // command.
    m_mensajes->clear();
    return w;
}

void TestVentanasQuintara::analisisPatrimonial()
{
    workspace::Empresas1 &w = abrir(ProgramId::Quintara);
    quintara::VentanaCapitalQuintara capital;
    w.setVentanaCapitalCirculante(&capital);
    QPushButton *boton = w.panelModelos()->Command3();
    QVERIFY(boton);
    QCOMPARE(boton->text(), QStringLiteral("Análisis &Patrimonial"));
    // Becomes true only inside Calcular, so the later check fails both when the button stayed
    // enabled and when the valuation never ran.
    bool desactivado = false;
    m_ejecutor.durante = [&] {
        desactivado = !boton->isEnabled();
    };
    boton->click();

    QVERIFY2(m_mensajes->texts().isEmpty(), qPrintable(m_mensajes->texts().join(u'|')));
    QVERIFY(desactivado);
    QVERIFY(boton->isEnabled());
    // One click values one model, the row with idano 10 from init.
    QCOMPARE(m_ejecutor.modelos.size(), 1);
    QCOMPARE(m_ejecutor.modelos.first().IdanoModelo, 10);
    valuation::CapitalCirculante *ventana = capital.ventana();
    QVERIFY(ventana);
    QVERIFY(ventana->isVisible());
    // The owner given to mostrar has become the parent, which is the state in which
    // VentanaCapitalQuintara's destructor leaves the window alone.
    QCOMPARE(ventana->parentWidget(), &w);
    QCOMPARE(ventana->findChild<QLabel *>(QStringLiteral("Labelempresa"))->text(),
             QStringLiteral("'Acme, S.L.'"));
    // focusWidget() gives the child that holds the focus within its window, so this does not
    // depend on the window being active yet.
    QCOMPARE(ventana->focusWidget(), ventana->findChild<QPushButton *>(QStringLiteral("Command1")));
    QVERIFY(!ventana->VD()->surface().items().isEmpty());

    // The copy: the drawing's picture on the clipboard.
    QGuiApplication::clipboard()->clear();
    // With the clipboard just emptied, the image compared below can only come from this click.
    auto *copiar = ventana->findChild<QPushButton *>(QStringLiteral("Command12"));
    copiar->click();
    QVERIFY(m_mensajes->texts().isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->image(), ventana->VD()->image());

    // Escape from "Copiar al portapapeles" closes it; the next command makes it again.
    ventana->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ventana));
    // The focus moves off "Salir" first, so this shows that Escape works from another button as
    // well.
    copiar->setFocus();
    QTest::keyClick(copiar, Qt::Key_Escape);
    // A window with WA_DeleteOnClose is deleted later, from the event loop; QTRY_VERIFY keeps
    // events running until the QPointer has become null.
    QTRY_VERIFY(!capital.ventana());
    boton->click();
    QVERIFY(capital.ventana());
    QVERIFY(capital.ventana()->isVisible());
}

// When Calcular answers false, no window may be made, and the button must come back enabled just
// as after a success.
void TestVentanasQuintara::valoracionFallida()
{
    workspace::Empresas1 &w = abrir(ProgramId::Quintara);
    quintara::VentanaCapitalQuintara capital;
    w.setVentanaCapitalCirculante(&capital);
    m_ejecutor.respuesta = false;
    w.Command3_Click();
    QVERIFY(!capital.ventana());
    QVERIFY(w.panelModelos()->Command3()->isEnabled());
}

// The workspace gets no working-capital window here. The not-available text must be the only
// message, and the empty model list shows that the command gave up before loading a model into the
// valuation.
void TestVentanasQuintara::sinVentanaNoDisponible()
{
    workspace::Empresas1 &w = abrir(ProgramId::Quintara);
    w.Command3_Click();
    QCOMPARE(m_mensajes->texts(), QStringList { common::TextoNoDisponible.toString() });
    QVERIFY(m_ejecutor.modelos.isEmpty());
}

void TestVentanasQuintara::datosHistoricosUnaVentana()
{
    // "paso3": the historical data window on the selected model, modeless
    // over the workspace, one kept for every opening.
    workspace::Empresas1 &w = abrir(ProgramId::Quintara);
    quintara::VentanasQuintara ventanas;
    workspace::ModeloSeleccionado modelo;
    modelo.idempresa = 1;
    modelo.idano = 10;
    modelo.fechaInicio = QDate(2009, 1, 1);
    modelo.fechaFinal = QDate(2009, 12, 31);
    QVERIFY(ventanas.datosHistoricos(&w, modelo));
    // The search starts at the workspace, so finding the window also proves that the workspace is
    // its parent.
    auto *primera = w.findChild<valuation::IntroducirdatosFRM *>();
    QVERIFY(primera);
    QVERIFY(primera->isVisible());
    QVERIFY(!primera->isModal());
    QCOMPARE(primera->windowTitle(), QStringLiteral("Datos Históricos de la Empresa"));
    QVERIFY(ventanas.datosHistoricos(&w, modelo));
    // The second opening must reuse the first window; a window made per call would give 2 here.
    QCOMPARE(w.findChildren<valuation::IntroducirdatosFRM *>().size(), 1);
    // Only messages containing "Error" fail the test; other notices are allowed.
    QVERIFY2(!m_mensajes->texts().join(u'|').contains(QStringLiteral("Error")),
             qPrintable(m_mensajes->texts().join(u'|')));
    primera->close();
}

void TestVentanasQuintara::finalidadInformeUnaVentana()
{
    // "paso2": the report-purpose window on the selected model, one kept;
    // its close runs the last opener's handler only.
    workspace::Empresas1 &w = abrir(ProgramId::Quintara);
    quintara::VentanasQuintara ventanas;
    workspace::ModeloSeleccionado modelo;
    modelo.idempresa = 1;
    modelo.idano = 10;
    // One counter for each opener, to see whose handler the close runs.
    int primero = 0;
    int segundo = 0;
    QVERIFY(ventanas.finalidadInforme(&w, modelo, [&primero] { ++primero; }));
    auto *ventana = w.findChild<valuation::FinalidadInformeFRM *>();
    QVERIFY(ventana);
    QVERIFY(ventana->isVisible());
    QCOMPARE(ventana->IdanoModelo(), 10);
    QVERIFY(ventanas.finalidadInforme(&w, modelo, [&segundo] { ++segundo; }));
    QCOMPARE(w.findChildren<valuation::FinalidadInformeFRM *>().size(), 1);
    // The second opening disconnected the first handler, so this single close leaves primero at 0
    // and raises segundo to 1.
    ventana->close();
    QCOMPARE(primero, 0);
    QCOMPARE(segundo, 1);
    QVERIFY2(!m_mensajes->texts().join(u'|').contains(QStringLiteral("Error")),
             qPrintable(m_mensajes->texts().join(u'|')));
}

void TestVentanasQuintara::botonSoloEnQuintara_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<bool>("boton");
    QTest::newRow("quintara") << ProgramId::Quintara << true;
    QTest::newRow("merovane") << ProgramId::Merovane << false;
}

void TestVentanasQuintara::botonSoloEnQuintara()
{
    QFETCH(ProgramId, programa);
    QFETCH(bool, boton);
    workspace::Empresas1 &w = abrir(programa);
    // In a program without the command the panel has no such button at all: Command3() is null,
    // rather than a hidden or disabled button.
    QCOMPARE(w.panelModelos()->Command3() != nullptr, boton);
}

VENNICK_TEST_WIDGETS_MAIN(TestVentanasQuintara)
#include "tst_ventanasquintara.moc"
