/*
 * Checks the window that asks for a network or a local connection, and the viewer that shows the
 * database server's log. Each test runs inside its own program context, set up by init and dropped
 * by cleanup. Tests that lead to the end of the program first put a recorder in place of the
 * process terminator, so they can look at the window afterwards. A choice travels from a button to
 * the window's public flags and to the function given with setDestino. The viewer is driven
 * through the server object, with a log file that the test writes itself.
 */
#include "data/servidorlocal.h"
#include "data/widgets/seleccionconexion.h"
#include "data/widgets/serverlogviewer.h"

#include "common/omiprograma.h"
#include "common/programcontext.h"
#include "common/tests/support/scopedprogramcontext.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using data::SeleccionConexion;

namespace {

// Each measure is rounded by itself to the nearest pixel. At 96 dpi, 15 twips make a pixel, so
// 705, 4395, 2415, 405 becomes 47, 293, 161, 27.
QRect twips(double left, double top, double width, double height)
{
    auto px = [](double t) {
        return qRound(common::twipsToPixels(t));
    };
    return { px(left), px(top), px(width), px(height) };
}

// button is the one that changed and buttons are those held down, which Qt keeps apart. The global
// position is worked out at the time of the call, so it follows a window that has moved. sendEvent
// delivers before returning, so the event can live on the stack.
void enviar(QWidget *widget, QEvent::Type type, const QPoint &local, Qt::MouseButton button,
            Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Records KillPrograma instead of ending the test process.
struct TerminacionRegistrada
{
    TerminacionRegistrada()
    {
        // The function keeps a pointer to this object, so the object must stay where it is while
        // installed. Control returns to the caller after the code is noted, so code after
        // KillPrograma runs in the tests.
        m_previo = common::setProcessTerminator([this](int code) { codigos.append(code); });
    }
    // Puts the earlier terminator back; otherwise a later call would write to a list that no
    // longer exists.
    ~TerminacionRegistrada() { common::setProcessTerminator(m_previo); }
    QList<int> codigos;

private:
    common::ProcessTerminator m_previo;
};

} // namespace

class TestSeleccionConexion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void controles_data();
    void controles();
    void ventanaConCierreQueSale();
    void eleccion_data();
    void eleccion();
    void salirTerminaSinElegir();
    void arrastre_data();
    void arrastre();
    void fondo();
    void visorDelRegistroDelServidor();

private:
    std::unique_ptr<testsupport::ScopedProgramContext> m_programa;
};

void TestSeleccionConexion::init()
{
    // Off the development mode, KillPrograma goes to the terminator.
    qunsetenv("VENNICK_DEPURACION");
    // Qt Test calls init before every data row as well as every plain test, so no row sees the
    // context of another.
    m_programa = std::make_unique<testsupport::ScopedProgramContext>();
}

void TestSeleccionConexion::cleanup()
{
    m_programa.reset();
}

void TestSeleccionConexion::controles_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QRect>("lugar");
    QTest::newRow("Command3 Salir") << "Command3"
                                    << "Salir" << twips(6090, 90, 645, 405);
    QTest::newRow("Command1 red") << "Command1"
                                  << "Conexión en RED" << twips(705, 4395, 2415, 405);
    // The blank at the end of the caption is part of the expected text. The top is 4410, one pixel
    // lower than the 4395 of Command1 at 96 dpi.
    QTest::newRow("Command2 local, blanco final")
        << "Command2"
        << "Conexión Local (DeskTop) " << twips(3855, 4410, 2415, 405);
    QTest::newRow("Label2(2) explicación")
        << "Label2(2)"
        << "Corvane le ofrece 2 opciones, conexión en RED o conexión local; la conexión en red hará que "
           "Corvane se conecte al servidor central de base de datos donde están todos los datos de todos los "
           "usuarios conectados; la conexión local accede a los datos que tiene en su equipo. Seleccione el "
           "tipo de conexión."
        << twips(1095, 990, 5130, 2205);
}

void TestSeleccionConexion::controles()
{
    QFETCH(QString, nombre);
    QFETCH(QString, texto);
    QFETCH(QRect, lugar);
    SeleccionConexion ventana;
    // The lookup goes by object name, so these names, with the brackets of "Label2(2)", must stay
    // as they are in the window.
    QWidget *control = ventana.findChild<QWidget *>(nombre);
    QVERIFY2(control, qPrintable(nombre));
    // Buttons and labels have no common base with a text, so the cast decides which one to read.
    // Any other kind of widget fails the row.
    if (auto *boton = qobject_cast<QPushButton *>(control))
        QCOMPARE(boton->text(), texto);
    else if (auto *label = qobject_cast<QLabel *>(control))
        QCOMPARE(label->text(), texto);
    else
        QFAIL("neither a button nor a label");
    QCOMPARE(control->geometry(), lugar);
}

void TestSeleccionConexion::ventanaConCierreQueSale()
{
    TerminacionRegistrada terminacion;
    SeleccionConexion ventana;
    // At 96 dpi this is 454 by 352 pixels; only the size of the rectangle counts here.
    QCOMPARE(ventana.size(), twips(0, 0, 6810, 5280).size());
    QVERIFY(!(ventana.windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(ventana.windowFlags() & Qt::WindowCloseButtonHint);
    // The type bits are masked out and compared whole, as Qt::Tool contains the bits of
    // Qt::Dialog.
    QCOMPARE(ventana.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QCOMPARE(ventana.palette().color(QPalette::Window), QColor(Qt::white));
    auto *label = ventana.findChild<QLabel *>(QStringLiteral("Label2(2)"));
    QVERIFY(label);
    // Compared with the label's own highlight colour, so the check holds under any desktop theme.
    QCOMPARE(label->palette().color(QPalette::WindowText), label->palette().color(QPalette::Highlight));
    QCOMPARE(label->font().pointSizeF(), 9.75);

    // Escape is "Salir", which ends the program; the program's own close
    // waits for a choice.
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QTest::keyClick(&ventana, Qt::Key_Escape);
    // One entry with the value 0 proves both the exit code and that the terminator was called
    // once.
    QCOMPARE(terminacion.codigos, QList<int> { 0 });
    // close() returns false when the window ignores the close event. The terminator's list stays
    // the same below, so a refused close does not end the program either.
    QVERIFY(!ventana.close());
    QVERIFY(ventana.isVisible());
    QCOMPARE(terminacion.codigos, QList<int> { 0 });
    QVERIFY(!ventana.eligido());
}

void TestSeleccionConexion::eleccion_data()
{
    QTest::addColumn<QString>("boton");
    QTest::addColumn<bool>("access");
    QTest::addColumn<bool>("mySQL");
    // The two flags are opposites: the network choice sets MySQL and the local one sets Access.
    QTest::newRow("Conexión en RED: servidor") << "Command1" << false << true;
    QTest::newRow("Conexión Local (DeskTop): escritorio") << "Command2" << true << false;
}

// Each choice ends the modal window and hands Access then MySQL to the main
// database object.
void TestSeleccionConexion::eleccion()
{
    QFETCH(QString, boton);
    QFETCH(bool, access);
    QFETCH(bool, mySQL);
    SeleccionConexion ventana;
    QList<std::pair<bool, bool>> destino;
    ventana.setDestino([&destino](bool a, bool m) { destino.append({ a, m }); });
    // exec blocks until the window ends, so the click has to be queued beforehand. The timer fires
    // once exec's event loop is running.
    QTimer::singleShot(0, &ventana, [&ventana, boton] {
        QTest::mouseClick(ventana.findChild<QPushButton *>(boton), Qt::LeftButton);
    });
    QCOMPARE(ventana.exec(), int(QDialog::Accepted));
    QVERIFY(!ventana.isVisible());
    QVERIFY(ventana.eligido());
    QCOMPARE(ventana.Access, access);
    QCOMPARE(ventana.MySQL, mySQL);
    // One entry means that the choice was handed over once, not again when the window closed.
    QCOMPARE(destino.size(), 1);
    QCOMPARE(destino.first().first, access);
    QCOMPARE(destino.first().second, mySQL);
}

// "Salir" ends the program at once and chooses nothing.
void TestSeleccionConexion::salirTerminaSinElegir()
{
    TerminacionRegistrada terminacion;
    SeleccionConexion ventana;
    bool destinoLlamado = false;
    ventana.setDestino([&destinoLlamado](bool, bool) { destinoLlamado = true; });
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    // The terminator only records here, so the click returns and the window can be examined. In
    // the program itself this is where the process ends.
    QTest::mouseClick(ventana.findChild<QPushButton *>(QStringLiteral("Command3")), Qt::LeftButton);
    QCOMPARE(terminacion.codigos, QList<int> { 0 });
    QVERIFY(!destinoLlamado);
    QVERIFY(!ventana.eligido());
    // Both flags false is the state before any choice; after a choice exactly one is true.
    QVERIFY(!ventana.Access);
    QVERIFY(!ventana.MySQL);
}

void TestSeleccionConexion::arrastre_data()
{
    QTest::addColumn<QString>("sobre"); // objectName, or empty for the window's surface
    QTest::addColumn<Qt::MouseButton>("boton");
    QTest::addColumn<Qt::MouseButtons>("botones");
    QTest::addColumn<bool>("mueve");
    QTest::newRow("izquierdo sobre la explicación")
        << "Label2(2)" << Qt::LeftButton << Qt::MouseButtons(Qt::LeftButton) << true;
    QTest::newRow("izquierdo sobre la ventana")
        << "" << Qt::LeftButton << Qt::MouseButtons(Qt::LeftButton) << true;
    QTest::newRow("derecho sobre la explicación")
        << "Label2(2)" << Qt::RightButton << Qt::MouseButtons(Qt::RightButton) << false;
    // The left button is pressed while the right one is also held. The state of all buttons
    // decides, not the one that was pressed.
    QTest::newRow("izquierdo y derecho a la vez")
        << "Label2(2)" << Qt::LeftButton << (Qt::LeftButton | Qt::RightButton) << false;
}

// The window moves with the left button alone, held on its surface or on the
// explanation.
void TestSeleccionConexion::arrastre()
{
    QFETCH(QString, sobre);
    QFETCH(Qt::MouseButton, boton);
    QFETCH(Qt::MouseButtons, botones);
    QFETCH(bool, mueve);
    SeleccionConexion ventana;
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    // An empty name means the window itself, which findChild could not return because it searches
    // children.
    QWidget *destino
        = sobre.isEmpty() ? static_cast<QWidget *>(&ventana) : ventana.findChild<QWidget *>(sobre);
    QVERIFY(destino);
    // Read once the window is exposed, since the window system may place it when it is shown.
    const QPoint inicio = ventana.pos();
    const QPoint punto(20, 10);
    enviar(destino, QEvent::MouseButtonPress, punto, boton, botones);
    // A move carries no button of its own, so Qt::NoButton goes with the set of held ones. The
    // window has not moved yet, so the pointer is now 30, 25 from the press on the screen.
    enviar(destino, QEvent::MouseMove, punto + QPoint(30, 25), Qt::NoButton, botones);
    // If the window has moved, the same local point now lies 60, 50 from the press on the screen.
    // The expected shift is still 30, 25, so the release must not move the window again.
    enviar(destino, QEvent::MouseButtonRelease, punto + QPoint(30, 25), boton, Qt::NoButton);
    const QPoint esperado = mueve ? inicio + QPoint(30, 25) : inicio;
    QCOMPARE(ventana.pos(), esperado);
}

// The background picture is read from the installation by its content; a
// missing file leaves the window plain.
void TestSeleccionConexion::fondo()
{
    testsupport::ScratchFolders scratch;
    common::OMiPrograma &programa = common::ProgramContext::current().programa();
    const QString previo = programa.LocalPath;
    // Declared after scratch, so the path is restored before the temporary folders are removed,
    // even if a check fails on the way.
    const auto restaurar = qScopeGuard([&programa, previo] { programa.LocalPath = previo; });
    programa.LocalPath = scratch.installDir();

    // A new window is made for each reading, so no picture is carried over from an earlier step.
    // At this point the folder does not exist yet.
    QVERIFY(SeleccionConexion().fondo().isNull());

    const QString carpeta = scratch.installDir() + QStringLiteral("/datoslocales/mask/sinc");
    QVERIFY(QDir().mkpath(carpeta));
    QImage imagen(40, 30, QImage::Format_RGB32);
    imagen.fill(Qt::blue);
    // The format is named because Qt can't tell it from the extension .xel.
    QVERIFY(imagen.save(carpeta + QStringLiteral("/tipcon.xel"), "PNG"));
    QCOMPARE(SeleccionConexion::ficheroFondo(), carpeta + QStringLiteral("/tipcon.xel"));
    const QImage fondo = SeleccionConexion().fondo();
    QCOMPARE(fondo.size(), QSize(40, 30));
    QCOMPARE(fondo.pixelColor(5, 5), QColor(Qt::blue));

    QFile roto(carpeta + QStringLiteral("/tipcon.xel"));
    // The file now exists but holds plain text, a different case from the missing file: its
    // content can't be decoded, and the result must again be a null image.
    QVERIFY(roto.open(QIODevice::WriteOnly | QIODevice::Truncate));
    roto.write("no es una imagen");
    // Closing writes the text to disk before the window reads the file.
    roto.close();
    QVERIFY(SeleccionConexion().fondo().isNull());
}

// The server's show and hide requests drive the log viewer.
void TestSeleccionConexion::visorDelRegistroDelServidor()
{
    testsupport::ScratchFolders scratch;
    const QString cluster = scratch.root() + QStringLiteral("/cluster");
    QVERIFY(QDir().mkpath(cluster));
    data::ServidorLocal servidor;
    servidor.setClusterDatos(cluster);
    QWidget principal;
    data::ServerLogViewer *visor = data::attachServerLogViewer(&servidor, &principal);
    QVERIFY(visor);
    // The viewer is attached with principal, yet must be a window of its own and not a panel
    // inside it.
    QVERIFY(visor->isWindow());
    QVERIFY(!visor->isVisible());

    // No log file exists yet: the request returns false and the viewer stays hidden.
    QVERIFY(!servidor.MostrarVentanaServidor());
    QVERIFY(!visor->isVisible());

    QFile registro(cluster + QStringLiteral("/pg_ctl.log"));
    QVERIFY(registro.open(QIODevice::WriteOnly));
    registro.write("LOG:  database system is ready to accept connections\n");
    // Without the flush the line could stay in the buffer of QFile, and the viewer would find an
    // empty file. The file is left open on purpose of the next step, so the viewer reads it while
    // it is being written.
    registro.flush();
    QVERIFY(servidor.MostrarVentanaServidor());
    QVERIFY(visor->isVisible());
    QCOMPARE(visor->windowTitle(), servidor.tituloVentanaServidor());
    QCOMPARE(visor->fichero(), cluster + QStringLiteral("/pg_ctl.log"));
    QCOMPARE(visor->texto(), QStringLiteral("LOG:  database system is ready to accept connections\n"));
    auto *texto = visor->findChild<QPlainTextEdit *>(QStringLiteral("registro"));
    QVERIFY(texto && texto->isReadOnly());

    // It follows the file while shown.
    registro.write("LOG:  received fast shutdown request\n");
    registro.flush();
    // The viewer notices new text some time after it is written, so the check is repeated while
    // the event loop runs. Comparing the end leaves the first line free to stay above it.
    QTRY_VERIFY(visor->texto().endsWith(QStringLiteral("received fast shutdown request\n")));

    QVERIFY(servidor.OcultarVentanaServidor());
    QVERIFY(!visor->isVisible());
}

VENNICK_TEST_WIDGETS_MAIN(TestSeleccionConexion)
#include "tst_seleccionconexion.moc"
