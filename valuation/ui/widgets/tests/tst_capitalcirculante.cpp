// The working-capital window offscreen, over a store of the report variables
// a valuation leaves: the chart drawn with its title and the view's zoom
// offset back at 0, drawn again at every click; a store without the
// variables leaves the window open with the drawing's own message; the copy
// to the clipboard, and its message with nothing drawn; Escape from any
// button; the installed background; the evolution window centres itself.
#include "charts/widgets/surfaceview.h"
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/tests/support/scopedprogramcontext.h"
#include "common/tests/support/widgetsmain.h"
#include "valuation/ui/widgets/capitalcirculante.h"
#include "valuation/ui/widgets/graficoevolucion.h"
#include "valuation/ui/widgets/tests/masascapital.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

// Searches the recorded drawing items, not pixels, so a check on a label does not depend on its
// place or font. A fragment is enough: "AC: " matches whatever figure is drawn after it.
bool dibujaTexto(const common::DrawingSurface &s, const QString &fragmento)
{
    for (const common::DrawingItem &item : s.items()) {
        if (item.kind == common::DrawingItem::Kind::Text && item.text.contains(fragmento))
            return true;
    }
    return false;
}

} // namespace

// QtTest calls init() and cleanup() around each test and each data row, so every run starts with
// an empty store and no recorded messages. A test that wants a chart has to call llenarMasas
// itself.
class TestCapitalCirculante : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void dibujaElGrafico();
    void sinVariablesSigueAbierta();
    void copiarAlPortapapeles();
    void escapeCierraDesdeCualquierBoton_data();
    void escapeCierraDesdeCualquierBoton();
    void fondoInstalado();
    void evolucionSeCentra();

private:
    std::unique_ptr<testsupport::ScopedProgramContext> m_contexto;
    std::unique_ptr<common::MemoryReportVariables> m_store;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
};

void TestCapitalCirculante::init()
{
    m_contexto = std::make_unique<testsupport::ScopedProgramContext>(common::ProgramId::Quintara);
    // The window's background is looked up under this folder; fondoInstalado depends on it.
    m_contexto->context().programa().LocalPath
        = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
    m_store = std::make_unique<common::MemoryReportVariables>(common::ProgramId::Quintara);
    // The context only borrows the store; m_store keeps the ownership.
    m_contexto->context().variablesInformes = m_store.get();
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
}

// The store goes last because the context still points at it. Leaving this to the members' own
// destruction would free the store before the context, as members are destroyed in reverse order
// of declaration.
void TestCapitalCirculante::cleanup()
{
    m_mensajes.reset();
    m_contexto.reset();
    m_store.reset();
}

void TestCapitalCirculante::dibujaElGrafico()
{
    capitaltest::llenarMasas(*m_store);
    valuation::CapitalCirculante w;
    w.setTitulo(QStringLiteral("Acme, S.L."), QStringLiteral("Año 2009 (Año Completo)"));
    // The window is not shown in this test, so isVisible() would be false either way; isVisibleTo
    // tells whether the view itself is hidden.
    QVERIFY(!w.VD()->isVisibleTo(&w));
    // Any offset other than 0 will do: it makes the check for 0 below prove that drawing resets
    // it.
    w.VD()->setZoomOffset(3);
    w.Grafico_Click();
    QVERIFY2(m_mensajes->texts().isEmpty(), qPrintable(m_mensajes->texts().join(u'|')));
    QVERIFY(w.VD()->isVisibleTo(&w));
    QCOMPARE(w.VD()->zoomOffset(), 0);
    QVERIFY(dibujaTexto(w.VD()->surface(), QStringLiteral("Acme, S.L.")));
    QVERIFY(dibujaTexto(w.VD()->surface(), QStringLiteral("AC: ")));
    // Every click draws again from the store as it stands.
    m_store->addRow(0, QStringLiteral("@ac@"), QStringLiteral("M")).valor = common::Currency(654321.0);
    // The store already holds the new amount, but the surface keeps the old drawing until the next
    // click. 654321 is looked for as "654.321", with the point for thousands.
    QVERIFY(!dibujaTexto(w.VD()->surface(), QStringLiteral("654.321")));
    // Goes through the button, where the first drawing called the handler directly, so the
    // connection is covered too.
    w.findChild<QPushButton *>(QStringLiteral("Grafico"))->click();
    QVERIFY(dibujaTexto(w.VD()->surface(), QStringLiteral("654.321")));

    w.setLabelempresa(QStringLiteral("'Acme, S.L.'"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Labelempresa"))->text(), QStringLiteral("'Acme, S.L.'"));
}

// The store stays empty here. Only the presence of a message is checked, not its wording.
void TestCapitalCirculante::sinVariablesSigueAbierta()
{
    valuation::CapitalCirculante w;
    w.mostrar(nullptr);
    w.Grafico_Click();
    QVERIFY(!m_mensajes->texts().isEmpty());
    QVERIFY(w.isVisible());
}

void TestCapitalCirculante::copiarAlPortapapeles()
{
    // Emptied first, so that a null image after the failed copy proves that the copy put nothing
    // there.
    QGuiApplication::clipboard()->clear();
    valuation::CapitalCirculante w;
    w.Command12_Click();
    QCOMPARE(m_mensajes->texts(),
             QStringList { QStringLiteral(
                 "Error al copiar el gráfico al portapapeles: no hay ningún gráfico dibujado.") });
    QCOMPARE(m_mensajes->last().icon, common::MessageIcon::Critical);
    QVERIFY(QGuiApplication::clipboard()->image().isNull());

    // Drops the expected error, so that the check after the second copy sees only new messages.
    m_mensajes->clear();
    capitaltest::llenarMasas(*m_store);
    w.Grafico_Click();
    w.findChild<QPushButton *>(QStringLiteral("Command12"))->click();
    QVERIFY(m_mensajes->texts().isEmpty());
    const QImage copia = QGuiApplication::clipboard()->image();
    QVERIFY(!copia.isNull());
    QCOMPARE(copia, w.VD()->image());
}

// The row is named after the button's caption; the value is its object name, which findChild
// needs.
void TestCapitalCirculante::escapeCierraDesdeCualquierBoton_data()
{
    QTest::addColumn<QString>("boton");
    QTest::newRow("Grafico") << QStringLiteral("Grafico");
    QTest::newRow("Copiar al portapapeles") << QStringLiteral("Command12");
    QTest::newRow("Salir") << QStringLiteral("Command1");
}

void TestCapitalCirculante::escapeCierraDesdeCualquierBoton()
{
    QFETCH(QString, boton);
    capitaltest::llenarMasas(*m_store);
    valuation::CapitalCirculante w;
    w.Grafico_Click();
    w.mostrar(nullptr);
    // QApplication::focusWidget() only reports a widget of the active window, so the focus checks
    // wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Shown with the focus on "Salir".
    QCOMPARE(QApplication::focusWidget(), w.findChild<QPushButton *>(QStringLiteral("Command1")));
    auto *b = w.findChild<QPushButton *>(boton);
    b->setFocus();
    // The key goes to the focused button, not to the window, so closing shows that the button does
    // not keep Escape to itself.
    QTest::keyClick(b, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void TestCapitalCirculante::fondoInstalado()
{
    valuation::CapitalCirculante w;
    w.mostrar(nullptr);
    const QPixmap fondo = w.findChild<QLabel *>(QStringLiteral("fondo"))->pixmap();
    QVERIFY2(!fondo.isNull(), "datoslocales/mask/cc/front.xel is not staged");
    QCOMPARE(fondo.size(), w.size());
}

void TestCapitalCirculante::evolucionSeCentra()
{
    valuation::GraficoEvolucion w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Gráficos de Evolución"));
    w.show();
    const QRect pantalla = w.screen()->geometry();
    // Only the horizontal centre is checked; the 2 pixels leave room for the rounding of
    // whole-number centres.
    QVERIFY(qAbs(w.frameGeometry().center().x() - pantalla.center().x()) <= 2);
    QVERIFY(w.findChildren<QWidget *>().isEmpty());
}

VENNICK_TEST_WIDGETS_MAIN(TestCapitalCirculante)
#include "tst_capitalcirculante.moc"
