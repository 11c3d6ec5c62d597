// Mouse events go through the window, routed as the platform delivers them.
#define QTEST_QPA_MOUSE_HANDLING

#include "common/messagerecorder.h"
#include "common/tests/support/widgetsmain.h"
#include "common/vberror.h"
#include "controls/imagebutton/clibrary.h"
#include "controls/imagebutton/cmousetrack.h"
#include "controls/imagebutton/cresources.h"
#include "controls/imagebutton/hostservices.h"
#include "controls/imagebutton/mresource.h"
#include "controls/imagebutton/objecterrors.h"
#include "controls/imagebutton/picturelayer.h"
#include "controls/imagebutton/xelboton2.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace imagebutton;

namespace {

// The control's events by name, in the order raised.
class EventLog
{
public:
    // Uses the button as context object in each connection, so the connections end with the button
    // if it goes first. The slots take the event arguments by reference but leave them alone, so
    // logging does not change what the control reads back.
    explicit EventLog(XelBoton2 *boton)
    {
        // The lambda holds this, and each connection keeps its own copy of it, so the log must
        // stay at one address for as long as it is connected.
        const auto note = [this](const char *name) {
            names << QLatin1String(name);
        };
        m_connections << QObject::connect(
            boton, &XelBoton2::Mousedown, boton,
            [note](qint16 &, qint16 &, float &, float &) { note("Mousedown"); });
        m_connections << QObject::connect(boton, &XelBoton2::MouseUp, boton,
                                          [note](qint16 &, qint16 &, float &, float &) { note("MouseUp"); });
        m_connections << QObject::connect(boton, &XelBoton2::MouseEnter, boton,
                                          [note] { note("MouseEnter"); });
        m_connections << QObject::connect(boton, &XelBoton2::MouseLeave, boton,
                                          [note] { note("MouseLeave"); });
        m_connections << QObject::connect(boton, &XelBoton2::Click, boton, [note] { note("Click"); });
    }
    // Disconnects by stored handle, because the lambdas point into this object. In the tests the
    // log is a local that dies before the Host, so the button still exists here, and an event
    // raised during its teardown must not reach a dead log.
    ~EventLog()
    {
        for (const QMetaObject::Connection &c : std::as_const(m_connections))
            QObject::disconnect(c);
    }

    QStringList names;

private:
    // One handle for each connected signal, kept for the destructor.
    QList<QMetaObject::Connection> m_connections;
};

// A window holding one button at (20, 20).
struct Host
{
    QWidget window;
    // Owned by window through the Qt parent link, so it is not deleted here. The pointer is valid
    // for as long as the Host lives.
    XelBoton2 *boton = nullptr;

    Host()
    {
        // Leaves free room around the button. With an 80 x 40 picture it covers x 20 to 99 and y
        // 20 to 59, so the points (250, 170) and (200, 150) used by the tests lie outside it.
        window.resize(260, 180);
        boton = new XelBoton2(&window);
        boton->move(20, 20);
    }
    // Shows the window with the pointer on it, away from the button.
    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        // Parks the pointer outside first, so that the next move onto the button is a real entry.
        // Without this the starting position would depend on where the previous test left the
        // pointer.
        QTest::mouseMove(&window, QPoint(250, 170));
        return true;
    }
    // In button coordinates and worked out at each call, so it follows the size the pictures gave
    // the control: an 80 x 40 button gives (39, 19).
    QPoint centre() const { return boton->rect().center(); }
};

// One flat colour without alpha, so a single pixel is enough to tell which picture a layer shows.
QImage solidPicture(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

// Tests the button, its resource loading and its mouse tracker. Qt Test runs initTestCase first,
// then the private slots in declaration order, each once per row of its _data function, and
// cleanupTestCase last. Each test builds its own control; what they share is the scratch folders
// and the bundles placed there.
class TestXelBoton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void newControl();
    void pressedLayerGeometry_data();
    void pressedLayerGeometry();
    void sizeReturnsToPicture_data();
    void sizeReturnsToPicture();
    void picturesFromFiles();
    void pictureFileFailures_data();
    void pictureFileFailures();

    void eventOrder_data();
    void eventOrder();
    void doubleClick_data();
    void doubleClick();
    void releaseEnablesAgain_data();
    void releaseEnablesAgain();
    void pressWithoutPressedPicture();
    void hoverRaisesMouseEnterAgain();
    void buttonHeldShowsNoOverLook();

    void cargarRecursosNames_data();
    void cargarRecursosNames();
    void cargarRecursosFailures_data();
    void cargarRecursosFailures();

    void libraryFilename();
    void loadResourcePicture_data();
    void loadResourcePicture();
    void resourceListing();

    void trackerMethod_data();
    void trackerMethod();
    void captureKeepsTrackingWhileHeld();

private:
    // Sets up a button from files (normal red, over green, pressed blue when
    // withPressed) or from the bundles (op(0) with pressed picture, "boton"
    // without).
    void prepare(XelBoton2 *boton, bool fromResources, bool withPressed);
    QString writePicture(const QString &name, const QSize &size, const QColor &colour);

    // Exists from initTestCase to cleanupTestCase. writePicture and the tests that build paths
    // need it, so they cannot run before initTestCase has filled it.
    std::unique_ptr<testsupport::ScratchFolders> m_scratch;
};

// Fills the installation folder before connectHost gets it. The bundles are stored as .rcc, while
// most tests ask for the same base name with .dll, so the name mapping is exercised throughout.
// QFile::copy refuses to overwrite, so the folder must not already hold these files.
void TestXelBoton::initTestCase()
{
    m_scratch = std::make_unique<testsupport::ScratchFolders>(QStringLiteral("xelboton"));
    const QString install = m_scratch->installDir();
    QVERIFY(QFile::copy(QStringLiteral(IMAGEBUTTON_BUNDLE), install + QStringLiteral("/dllrecursos.rcc")));
    QVERIFY(
        QFile::copy(QStringLiteral(IMAGEBUTTON_TEST_BUNDLE), install + QStringLiteral("/sinpulsado.rcc")));
    // A file that exists but holds plain text, so that loading roto.dll fails on the content and
    // not on a missing file.
    QFile broken(install + QStringLiteral("/roto.rcc"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("esto no es un paquete de recursos\n");
    broken.close();
    connectHost(install);
}

// Clears the message handler and the installation folder, which are global to the process, before
// the object that provided the folder is destroyed.
void TestXelBoton::cleanupTestCase()
{
    setMessageHandler(MessageHandler());
    setInstallationFolder(QString());
    m_scratch.reset();
}

// Writes PNG, which is lossless, so tests can compare pixel colours exactly. A second call with
// the same name replaces the file. Failure ends the run through qFatal, since QVERIFY can only
// leave functions that return void.
QString TestXelBoton::writePicture(const QString &name, const QSize &size, const QColor &colour)
{
    const QString path = m_scratch->home() + QLatin1Char('/') + name;
    if (!solidPicture(size, colour).save(path, "PNG"))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Both sources give an 80 x 40 px button, so tests can swap them freely. The object name must be
// set before CargarRecursos, because the bundle pictures are looked up by it: the control op(0)
// shows op(0)-101 as its normal look.
void TestXelBoton::prepare(XelBoton2 *boton, bool fromResources, bool withPressed)
{
    boton->setBorde(false);
    if (fromResources) {
        if (withPressed) {
            boton->setObjectName(QStringLiteral("op(0)"));
            boton->CargarRecursos(QStringLiteral("dllrecursos.dll"), false, QStringLiteral("105"));
        } else {
            // The bundle sinpulsado has boton-101 and boton-102 but no boton-103, which is what
            // leaves this control without a pressed picture.
            boton->setObjectName(QStringLiteral("boton"));
            boton->CargarRecursos(QStringLiteral("sinpulsado.dll"));
        }
    } else {
        boton->setImagen_over(writePicture(QStringLiteral("over.png"), QSize(80, 40), Qt::green));
        boton->setImagen_Normal(writePicture(QStringLiteral("normal.png"), QSize(80, 40), Qt::red));
        if (withPressed)
            boton->setImagen_down(writePicture(QStringLiteral("down.png"), QSize(80, 40), Qt::blue));
    }
    // Needed at the end because setting the normal picture sizes the control but does not put the
    // picture on the main layer.
    boton->BotonNormal();
}

void TestXelBoton::newControl()
{
    XelBoton2 boton;
    // At 15 twips per pixel, 570 x 900 twips is 38 x 60 px.
    QCOMPARE(boton.widthTwips(), 570);
    QCOMPARE(boton.heightTwips(), 900);
    QVERIFY(!boton.mainLayer()->hasPicture());
    QVERIFY(!boton.pressedLayer()->hasPicture());
    // Asks isVisibleTo and not isVisible, because the control is not shown in this test and
    // isVisible would be false for any child.
    QVERIFY(boton.focusRectangle()->isVisibleTo(&boton));
    QCOMPARE(boton.focusRectangle()->geometry(), boton.rect());
    QVERIFY(boton.Enabled());
    QVERIFY(!boton.KeyActions());
    QVERIFY(!boton.CancelTrack());
}

// The expected rectangle is a share of the control size: 5.5 % inset at left and top, 90 % of
// width and height. For 1200 x 600 twips that is 66, 33, 1080 and 540. Pixels are the twips
// divided by 15 and rounded to the nearest: 66 / 15 = 4.4 gives 4.
void TestXelBoton::pressedLayerGeometry_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("fondo");
    QTest::addColumn<QSize>("sizeTwips");
    QTest::addColumn<QRectF>("twips");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("op(0), 80 x 40 px") << QStringLiteral("op(0)") << QStringLiteral("105") << QSize(1200, 600)
                                       << QRectF(66, 33, 1080, 540) << QRect(4, 2, 72, 36);
    // This row tells rounding from cutting off: 59.4 / 15 = 3.96 must give 4 and 972 / 15 = 64.8
    // must give 65.
    QTest::newRow("og(1), 72 x 32 px")
        << QStringLiteral("og(1)") << QStringLiteral("og-104") << QSize(1080, 480)
        << QRectF(59.4, 26.4, 972, 432) << QRect(4, 2, 65, 29);
    QTest::newRow("paso(2), 200 x 44 px")
        << QStringLiteral("paso(2)") << QStringLiteral("paso-104") << QSize(3000, 660)
        << QRectF(165, 36.3, 2700, 594) << QRect(11, 2, 180, 40);
}

// Loads each control from the bundle and checks the pressed layer twice, in twips with fractions
// and in the whole pixels the widget really gets.
void TestXelBoton::pressedLayerGeometry()
{
    QFETCH(QString, control);
    QFETCH(QString, fondo);
    QFETCH(QSize, sizeTwips);
    QFETCH(QRectF, twips);
    QFETCH(QRect, pixels);
    common::ScopedMessageRecorder recorder;
    XelBoton2 boton;
    boton.setObjectName(control);
    boton.CargarRecursos(QStringLiteral("dllrecursos.dll"), false, fondo);
    // Load errors are reported as messages, not thrown, so an empty recorder is the sign that the
    // pictures were found. Checked first, since a failed load would otherwise show up as a
    // puzzling geometry error.
    QVERIFY2(recorder.count() == 0, qPrintable(recorder.texts().join(u'|')));
    QCOMPARE(QSize(boton.widthTwips(), boton.heightTwips()), sizeTwips);
    const QRectF got = boton.pressedLayerTwips();
    // Values such as 59.4 and 36.3 have no exact binary form, so the comparison allows a small
    // difference.
    const auto near = [](qreal a, qreal b) {
        return qAbs(a - b) < 0.001;
    };
    QVERIFY2(near(got.left(), twips.left()) && near(got.top(), twips.top())
                 && near(got.width(), twips.width()) && near(got.height(), twips.height()),
             qPrintable(QStringLiteral("%1: %2,%3 %4x%5")
                            .arg(control)
                            .arg(got.left())
                            .arg(got.top())
                            .arg(got.width())
                            .arg(got.height())));
    QCOMPARE(boton.pressedLayer()->geometry(), pixels);
}

void TestXelBoton::sizeReturnsToPicture_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("width 2000 twips") << QStringLiteral("width");
    QTest::newRow("height 100 twips") << QStringLiteral("height");
    QTest::newRow("resize by the toolkit") << QStringLiteral("resize");
}

// Tries to change the size by three routes and expects the control to go back to its picture, 80 x
// 40 px or 1200 x 600 twips, each time.
void TestXelBoton::sizeReturnsToPicture()
{
    QFETCH(QString, how);
    Host host;
    prepare(host.boton, true, true);
    // Qt delivers a resize event at once to a visible widget but holds it back for a hidden one.
    // The window is shown first so the size can be checked directly after the change.
    QVERIFY(host.show());
    QVERIFY(host.boton->mainLayer()->hasPicture());
    if (how == u"width")
        host.boton->setWidthTwips(2000);
    else if (how == u"height")
        host.boton->setHeightTwips(100);
    else
        host.boton->resize(300, 300);
    QCOMPARE(host.boton->widthTwips(), 1200);
    QCOMPARE(host.boton->heightTwips(), 600);
    QCOMPARE(host.boton->focusRectangle()->geometry(), host.boton->rect());
    // After a resize the main layer shows Fondo (nothing) until a look is shown.
    QVERIFY(!host.boton->mainLayer()->hasPicture());
    host.boton->BotonNormal();
    QVERIFY(host.boton->mainLayer()->hasPicture());
}

// Follows the file route step by step: the normal picture sets the size (100 x 50 px is 1500 x 750
// twips), and the layer stays empty until one of the Boton calls picks a look.
void TestXelBoton::picturesFromFiles()
{
    common::ScopedMessageRecorder recorder;
    XelBoton2 boton;
    // Taken before any picture is set, to compare with the value after all three files are in.
    const QRectF pressedAtCreation = boton.pressedLayerTwips();
    boton.setImagen_Normal(writePicture(QStringLiteral("grande.png"), QSize(100, 50), Qt::red));
    QCOMPARE(boton.widthTwips(), 1500);
    QCOMPARE(boton.heightTwips(), 750);
    QVERIFY(!boton.mainLayer()->hasPicture());
    boton.setImagen_over(writePicture(QStringLiteral("encima.png"), QSize(100, 50), Qt::green));
    boton.setImagen_down(writePicture(QStringLiteral("abajo.png"), QSize(100, 50), Qt::blue));

    boton.BotonNormal();
    QCOMPARE(boton.mainLayer()->picture().toImage().pixelColor(5, 5), QColor(Qt::red));
    // Shows that BotonOver raises MouseEnter itself, even when called from code with no pointer
    // involved.
    QSignalSpy enter(&boton, &XelBoton2::MouseEnter);
    boton.BotonOver();
    QCOMPARE(enter.count(), 1);
    QCOMPARE(boton.mainLayer()->picture().toImage().pixelColor(5, 5), QColor(Qt::green));
    boton.BotonDown();
    QCOMPARE(boton.mainLayer()->picture().toImage().pixelColor(5, 5), QColor(Qt::blue));
    // The files leave the pressed layer as it was made.
    QCOMPARE(boton.pressedLayerTwips(), pressedAtCreation);
    QVERIFY(!boton.pressedLayer()->hasPicture());
    QCOMPARE(recorder.count(), 0);
}

// An empty message stands for a property that must fail without telling the user.
void TestXelBoton::pictureFileFailures_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("message");
    QTest::newRow("Imagen_Normal: silent, size kept") << QStringLiteral("Imagen_Normal") << QString();
    QTest::newRow("Imagen_over: silent") << QStringLiteral("Imagen_over") << QString();
    QTest::newRow("Imagen_down: says so")
        << QStringLiteral("Imagen_down") << QStringLiteral("No se ha encontrado el fichero: ");
}

void TestXelBoton::pictureFileFailures()
{
    QFETCH(QString, property);
    QFETCH(QString, message);
    XelBoton2 boton;
    // Three valid pictures go in first, each with its own colour, so the end of the test can show
    // that a failed load replaced none of them.
    boton.setImagen_Normal(writePicture(QStringLiteral("n.png"), QSize(80, 40), Qt::red));
    boton.setImagen_over(writePicture(QStringLiteral("o.png"), QSize(80, 40), Qt::green));
    boton.setImagen_down(writePicture(QStringLiteral("d.png"), QSize(80, 40), Qt::blue));

    // Created after the valid loads, so the count covers the failing call alone.
    common::ScopedMessageRecorder recorder;
    const QString missing = m_scratch->home() + QStringLiteral("/no-existe.jpg");
    // Builds the method name from the row, for example setImagen_down. invokeMethod finds it by
    // text at run time, so renaming a setter, or hiding it from the meta-object system, makes the
    // QVERIFY fail and not the build.
    const QByteArray setter = "set" + property.toLatin1();
    QVERIFY(QMetaObject::invokeMethod(&boton, setter.constData(), Q_ARG(QString, missing)));

    // Still the 80 px of the earlier picture: a failed load must not touch the size.
    QCOMPARE(boton.widthTwips(), 1200);
    if (message.isEmpty()) {
        QCOMPARE(recorder.count(), 0);
    } else {
        QCOMPARE(recorder.count(), 1);
        QCOMPARE(recorder.last().text, message + missing);
        QCOMPARE(recorder.last().icon, common::MessageIcon::Critical);
    }
    // The previous pictures stay.
    boton.BotonNormal();
    QCOMPARE(boton.mainLayer()->picture().toImage().pixelColor(1, 1), QColor(Qt::red));
    boton.BotonOver();
    QCOMPARE(boton.mainLayer()->picture().toImage().pixelColor(1, 1), QColor(Qt::green));
    boton.BotonDown();
    QCOMPARE(boton.mainLayer()->picture().toImage().pixelColor(1, 1), QColor(Qt::blue));
}

// The pressed picture alone decides the order. With one, Click follows MouseEnter; without one,
// Click comes between MouseUp and MouseEnter. Pictures from files and from a bundle must behave
// alike.
void TestXelBoton::eventOrder_data()
{
    QTest::addColumn<bool>("fromResources");
    QTest::addColumn<bool>("withPressed");
    QTest::addColumn<QStringList>("expected");
    const QStringList withPicture { QStringLiteral("MouseUp"), QStringLiteral("MouseEnter"),
                                    QStringLiteral("Click") };
    const QStringList withoutPicture { QStringLiteral("MouseUp"), QStringLiteral("Click"),
                                       QStringLiteral("MouseEnter") };
    QTest::newRow("files, pressed picture") << false << true << withPicture;
    QTest::newRow("files, no pressed picture") << false << false << withoutPicture;
    QTest::newRow("resources, pressed picture") << true << true << withPicture;
    QTest::newRow("resources, no pressed picture") << true << false << withoutPicture;
}

void TestXelBoton::eventOrder()
{
    QFETCH(bool, fromResources);
    QFETCH(bool, withPressed);
    QFETCH(QStringList, expected);
    Host host;
    prepare(host.boton, fromResources, withPressed);
    QVERIFY(host.show());
    // Attached after prepare and show, so nothing raised during set-up gets into the list.
    EventLog log(host.boton);

    QTest::mouseMove(host.boton, host.centre());
    QCOMPARE(log.names, QStringList { QStringLiteral("MouseEnter") });
    log.names.clear();

    QTest::mousePress(host.boton, Qt::LeftButton, {}, host.centre());
    QCOMPARE(log.names, QStringList { QStringLiteral("Mousedown") });
    // With a pressed picture the main layer stays in view during the press; without one it is
    // hidden and the pressed layer stands in. The pressed layer itself is visible in both cases.
    QCOMPARE(host.boton->mainLayer()->isVisible(), withPressed);
    QVERIFY(host.boton->pressedLayer()->isVisible());
    log.names.clear();

    QTest::mouseRelease(host.boton, Qt::LeftButton, {}, host.centre());
    QCOMPARE(log.names, expected);
    // After the release the control must be back in its resting state: enabled, main layer shown
    // and pressed layer hidden, whichever way the press was drawn.
    QVERIFY(host.boton->Enabled());
    QVERIFY(host.boton->mainLayer()->isVisible());
    QVERIFY(!host.boton->pressedLayer()->isVisible());
}

void TestXelBoton::doubleClick_data()
{
    QTest::addColumn<bool>("withPressed");
    QTest::addColumn<QStringList>("expected");
    // The second press of a double click shows the pressed look and raises nothing.
    QTest::newRow("pressed picture") << true << QStringList { QStringLiteral("Mousedown"),
                                                              QStringLiteral("MouseUp"),
                                                              QStringLiteral("MouseEnter"),
                                                              QStringLiteral("Click"),
                                                              QStringLiteral("MouseUp"),
                                                              QStringLiteral("MouseEnter") };
    // Here both releases raise Click, so a double click gives two. With a pressed picture the
    // second release raises no Click, and the host sees one.
    QTest::newRow("no pressed picture")
        << false
        << QStringList { QStringLiteral("Mousedown"),  QStringLiteral("MouseUp"), QStringLiteral("Click"),
                         QStringLiteral("MouseEnter"), QStringLiteral("MouseUp"), QStringLiteral("Click"),
                         QStringLiteral("MouseEnter") };
}

void TestXelBoton::doubleClick()
{
    QFETCH(bool, withPressed);
    QFETCH(QStringList, expected);
    Host host;
    prepare(host.boton, false, withPressed);
    QVERIFY(host.show());
    QTest::mouseMove(host.boton, host.centre());
    // Created after the pointer has entered, so the first MouseEnter is left out and the lists
    // begin with Mousedown.
    EventLog log(host.boton);
    QTest::mouseDClick(host.boton, Qt::LeftButton, {}, host.centre());
    QCOMPARE(log.names, expected);
}

void TestXelBoton::releaseEnablesAgain_data()
{
    QTest::addColumn<bool>("withPressed");
    QTest::addColumn<QString>("handler");
    QTest::newRow("disabled in MouseUp") << true << QStringLiteral("MouseUp");
    QTest::newRow("disabled in the Click of a release") << false << QStringLiteral("Click");
}

// The control is already disabled when it raises the event and enables itself once the release is
// done. A host that disables it from inside such a handler therefore finds it enabled afterwards;
// disabling it outside the handler does last.
void TestXelBoton::releaseEnablesAgain()
{
    QFETCH(bool, withPressed);
    QFETCH(QString, handler);
    Host host;
    prepare(host.boton, false, withPressed);
    QVERIFY(host.show());
    XelBoton2 *boton = host.boton;
    // Collects one value per handler call, so comparing with a list of one false checks both that
    // the handler ran once and that the control was disabled at that moment.
    QList<bool> enabledInHandler;
    const auto disable = [&] {
        enabledInHandler << boton->Enabled();
        boton->setControlEnabled(false);
    };
    // The handler stays connected for the rest of the test. That is harmless to the second half,
    // where no event may arrive at all.
    if (handler == u"MouseUp")
        connect(boton, &XelBoton2::MouseUp, boton, [&](qint16 &, qint16 &, float &, float &) { disable(); });
    else
        connect(boton, &XelBoton2::Click, boton, disable);

    QTest::mouseMove(boton, host.centre());
    QTest::mouseClick(boton, Qt::LeftButton, {}, host.centre());
    QCOMPARE(enabledInHandler, QList<bool> { false });
    QVERIFY(boton->Enabled());
    // Disabled by the host, the control takes no pointer input.
    boton->setControlEnabled(false);
    EventLog log(boton);
    QTest::mouseClick(boton, Qt::LeftButton, {}, host.centre());
    QVERIFY2(log.names.isEmpty(), qPrintable(log.names.join(u',')));
}

// With no pressed picture, a press hides the main layer and shows the over picture, reduced, in
// the pressed layer: for 80 x 40 px it lies at (4, 2) and measures 72 x 36.
void TestXelBoton::pressWithoutPressedPicture()
{
    Host host;
    prepare(host.boton, true, false);
    QVERIFY(host.show());
    cLibrary library;
    library.setFilename(QStringLiteral("sinpulsado.dll"));
    // Read directly from the bundle, not through the control, so the expected image is independent
    // of what is being tested.
    const QImage over
        = LoadResourcePicture(library.hModule(), QStringLiteral("boton-102"), ResBitmap).toImage();
    QVERIFY(!over.isNull());

    EventLog log(host.boton);
    QTest::mouseMove(host.boton, host.centre());
    QTest::mousePress(host.boton, Qt::LeftButton, {}, host.centre());
    // Counts one name and does not compare the whole list, because the move onto the button has
    // already logged a MouseEnter.
    QCOMPARE(log.names.count(QStringLiteral("Mousedown")), 1);
    QVERIFY(!host.boton->mainLayer()->isVisible());
    QVERIFY(host.boton->pressedLayer()->isVisible());
    QCOMPARE(host.boton->pressedLayer()->picture().toImage(), over);
    QCOMPARE(host.boton->pressedLayer()->geometry(), QRect(4, 2, 72, 36));
    QTest::mouseRelease(host.boton, Qt::LeftButton, {}, host.centre());
}

// Follows one tracking request through its life: entering starts it, the hover notice ends it, the
// next movement starts another and raises MouseEnter again, and leaving ends that one with a
// single MouseLeave.
void TestXelBoton::hoverRaisesMouseEnterAgain()
{
    Host host;
    prepare(host.boton, true, true);
    QVERIFY(host.show());
    EventLog log(host.boton);
    // Found by type among the button's children, as the test has no other handle on it.
    auto *tracker = host.boton->findChild<cMouseTrack *>();
    QVERIFY(tracker);
    int hovers = 0;
    connect(tracker, &cMouseTrack::MouseHover, this,
            [&hovers](qint32 &, qint32 &, float &, float &) { ++hovers; });

    QTest::mouseMove(host.boton, host.centre());
    QVERIFY(tracker->Tracking());
    QVERIFY(host.boton->CancelTrack());
    // The notice comes once the pointer has rested for the hover time.
    QTRY_COMPARE_WITH_TIMEOUT(hovers, 1, 5000);
    // The hover notice uses up the request although the pointer is still on the button, and it
    // raises no event on the control itself.
    QVERIFY(!tracker->Tracking());
    QCOMPARE(log.names, QStringList { QStringLiteral("MouseEnter") });

    // Moving on after the hover notice starts a new request.
    QTest::mouseMove(host.boton, host.centre() + QPoint(1, 0));
    QCOMPARE(log.names, QStringList({ QStringLiteral("MouseEnter"), QStringLiteral("MouseEnter") }));
    QVERIFY(tracker->Tracking());

    QTest::mouseMove(&host.window, QPoint(200, 150));
    QCOMPARE(log.names.last(), QStringLiteral("MouseLeave"));
    QCOMPARE(log.names.count(QStringLiteral("MouseLeave")), 1);
    // CancelTrack reads true while the pointer is on the button and false again after it leaves,
    // in step with the tracker here.
    QVERIFY(!host.boton->CancelTrack());
    QVERIFY(!tracker->Tracking());
    // The normal look is back.
    cLibrary library;
    library.setFilename(QStringLiteral("dllrecursos.dll"));
    QCOMPARE(host.boton->mainLayer()->picture().toImage(),
             LoadResourcePicture(library.hModule(), QStringLiteral("op(0)-101"), ResBitmap).toImage());
}

// A move with the left button down starts tracking but must neither raise MouseEnter nor change
// the look, so the main layer stays red and does not turn green.
void TestXelBoton::buttonHeldShowsNoOverLook()
{
    Host host;
    prepare(host.boton, false, true);
    QVERIFY(host.show());
    EventLog log(host.boton);
    auto *tracker = host.boton->findChild<cMouseTrack *>();
    PictureLayer *layer = host.boton->mainLayer();
    const QPoint pos = layer->rect().center();
    // Built by hand to state exactly the case wanted: no button changed by this event, the left
    // one held. A real press beforehand would raise Mousedown and alter the layers, which would
    // hide the result.
    QMouseEvent move(QEvent::MouseMove, pos, layer->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent returns after the event has been handled, so the checks can follow without
    // waiting.
    QCoreApplication::sendEvent(layer, &move);
    QVERIFY(log.names.isEmpty());
    QVERIFY(tracker->Tracking());
    QCOMPARE(layer->picture().toImage().pixelColor(1, 1), QColor(Qt::red));
}

// The file on disk is dllrecursos.rcc, and all these spellings must lead to it. The @install@ mark
// is replaced by the real folder in the test body.
void TestXelBoton::cargarRecursosNames_data()
{
    QTest::addColumn<QString>("fichero");
    QTest::newRow("dll name") << QStringLiteral("dllrecursos.dll");
    QTest::newRow("dll name in capitals") << QStringLiteral("DLLRECURSOS.DLL");
    QTest::newRow("installation folder and backslash") << QStringLiteral("@install@\\dllrecursos.dll");
    QTest::newRow("no extension") << QStringLiteral("dllrecursos");
    QTest::newRow("bundle file") << QStringLiteral("dllrecursos.rcc");
}

void TestXelBoton::cargarRecursosNames()
{
    QFETCH(QString, fichero);
    fichero.replace(QStringLiteral("@install@"), m_scratch->installDir());
    common::ScopedMessageRecorder recorder;
    XelBoton2 boton;
    // Turned off first, so that the visible focus rectangle at the end can be credited to the
    // second argument of CargarRecursos.
    boton.setBorde(false);
    boton.setObjectName(QStringLiteral("op(2)"));
    boton.CargarRecursos(fichero, true, QStringLiteral("105"));
    QVERIFY2(recorder.count() == 0, qPrintable(fichero + QStringLiteral(": ") + recorder.texts().join(u'|')));
    QCOMPARE(boton.mainLayer()->picture().size(), QSize(80, 40));
    QCOMPARE(boton.backgroundPicture().size(), QSize(80, 40));
    QVERIFY(boton.focusRectangle()->isVisibleTo(&boton));
}

void TestXelBoton::cargarRecursosFailures_data()
{
    QTest::addColumn<QString>("fichero");
    QTest::addColumn<QString>("message");
    QTest::newRow("file missing") << QStringLiteral(
        "nada.dll") << QStringLiteral("Error al cargar el fichero de recursos: No such file or directory");
    QTest::newRow("file that is no bundle")
        << QStringLiteral("roto.dll")
        << QStringLiteral("Error al cargar el fichero de recursos: Fichero de recursos no válido");
}

// A failed load must give one critical message, apply the border argument all the same, and leave
// the earlier pictures in use.
void TestXelBoton::cargarRecursosFailures()
{
    QFETCH(QString, fichero);
    QFETCH(QString, message);
    common::ScopedMessageRecorder recorder;
    XelBoton2 boton;
    boton.setObjectName(QStringLiteral("op(1)"));
    boton.CargarRecursos(QStringLiteral("dllrecursos.dll"));
    // Loading without a border argument hides the focus rectangle, which gives the later check a
    // known starting point.
    QVERIFY(!boton.focusRectangle()->isVisibleTo(&boton));
    const QImage normal = boton.mainLayer()->picture().toImage();
    QVERIFY(!normal.isNull());

    boton.CargarRecursos(fichero, true);
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.last().text, message);
    QCOMPARE(recorder.last().icon, common::MessageIcon::Critical);
    // Borde was set before the failure; the pictures keep what they had.
    QVERIFY(boton.focusRectangle()->isVisibleTo(&boton));
    boton.BotonNormal();
    QCOMPARE(boton.mainLayer()->picture().toImage(), normal);
}

// Takes one library object through load, unload and failed load. The handle is non-zero only while
// a bundle is loaded.
void TestXelBoton::libraryFilename()
{
    cLibrary library;
    library.setFilename(QStringLiteral("sinpulsado.dll"));
    const qint32 handle = library.hModule();
    QVERIFY(handle != 0);
    // The contents of a loaded bundle appear in Qt's resource tree under a root derived from the
    // handle. The path is kept here because after unloading the handle is 0 and could no longer
    // give it.
    const QString root = QLatin1Char(':') + cLibrary::resourceRoot(handle);
    QVERIFY(QDir(root).exists());

    // An empty name unloads: the handle goes to 0 and the bundle's folder leaves the resource
    // tree.
    library.setFilename(QString());
    QCOMPARE(library.hModule(), 0);
    QCOMPARE(library.Filename(), QString());
    QVERIFY(!QDir(root).exists());

    try {
        library.setFilename(QStringLiteral("nada.dll"));
        // Reached only if no error was thrown. QFAIL returns from the test, so it does not end up
        // in the catch below.
        QFAIL("a missing file loaded");
    } catch (const common::VbError &e) {
        QCOMPARE(e.number(), ErrLibraryLoad);
    }
    QCOMPARE(library.hModule(), 0);
    // After a failed load the name that was asked for is kept although nothing is loaded, so
    // Filename alone does not tell whether a bundle is in use; hModule does.
    QCOMPARE(library.Filename(), QStringLiteral("nada.dll"));
}

// Type 2 is bitmap and 14 is icon group. The same name can succeed under one type and give nothing
// under the other, as the two icono rows show.
void TestXelBoton::loadResourcePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QSize>("size"); // empty: nothing
    QTest::newRow("\"104\" names identifier 104") << QStringLiteral("104") << 2 << QSize(80, 40);
    QTest::newRow("names ignore case") << QStringLiteral("BOTON-101") << 2 << QSize(80, 40);
    QTest::newRow("picture extension is no part of the name") << QStringLiteral("zeta") << 2 << QSize(72, 32);
    QTest::newRow("missing bitmap") << QStringLiteral("boton-103") << 2 << QSize();
    QTest::newRow("icon group") << QStringLiteral("icono") << 14 << QSize(72, 32);
    QTest::newRow("icon is no bitmap") << QStringLiteral("icono") << 2 << QSize();
    QTest::newRow("other types give nothing") << QStringLiteral("boton-101") << 3 << QSize();
}

void TestXelBoton::loadResourcePicture()
{
    QFETCH(QString, name);
    QFETCH(qint32, type);
    QFETCH(QSize, size);
    cLibrary library;
    library.setFilename(QStringLiteral("sinpulsado.dll"));
    const QPixmap picture = LoadResourcePicture(library.hModule(), name, type);
    // A default QSize is -1 x -1 and counts as empty, so rows without a size expect a null
    // picture, not an error.
    QCOMPARE(picture.isNull(), size.isEmpty());
    if (!size.isEmpty())
        QCOMPARE(picture.size(), size);
}

// The listing has to be asked for before it can be read: GetResourceTypes before the types,
// GetResourceNames before the names of one type. Positions run from 1, not 0.
void TestXelBoton::resourceListing()
{
    cLibrary library;
    library.setFilename(QStringLiteral("sinpulsado.dll"));
    cResources resources;
    resources.sethModule(library.hModule());
    resources.GetResourceTypes();
    QCOMPARE(resources.ResourceTypeCount(), 4);
    // Named types first, then the numbered ones.
    QCOMPARE(resources.ResourceType(1), QVariant(QStringLiteral("PERSONAL")));
    QCOMPARE(resources.ResourceType(2), QVariant(2));
    QCOMPARE(resources.ResourceType(3), QVariant(10));
    QCOMPARE(resources.ResourceType(4), QVariant(14));
    QCOMPARE(resources.IndexOfResourceType(0), 1);
    QCOMPARE(resources.IndexOfResourceType(14), 4);
    // Position 0 means the type is not in the list, which works because real positions begin at 1.
    QCOMPARE(resources.IndexOfResourceType(3), 0);
    QCOMPARE(cResources::ResourceTypeName(2), QStringLiteral("Bitmap"));
    QCOMPARE(cResources::ResourceTypeName(99), QStringLiteral("Other (99)"));

    // Text names come before numeric ones, and Zeta follows the boton names although a capital Z
    // has a lower character code than b. The last entry is the number 104, not text.
    const QVariantList bitmaps { QStringLiteral("boton-101"), QStringLiteral("boton-102"),
                                 QStringLiteral("Zeta"), 104 };
    // The second pass shows that listing again replaces the names. If it added to them, the list
    // would hold eight entries and not four.
    for (int listing = 1; listing <= 2; ++listing) {
        resources.GetResourceNames(2);
        QVariantList names;
        for (qint32 i = 1; i <= resources.ResourceNameCount(2); ++i)
            names << resources.ResourceName(2, i);
        QVERIFY2(names == bitmaps, qPrintable(QStringLiteral("listing %1").arg(listing)));
    }
    try {
        // Names of type 3 were not requested and the bundle has no such type, so asking for the
        // count raises error 9, unlike IndexOfResourceType, which just returns 0.
        resources.ResourceNameCount(3);
        QFAIL("names of a type not listed");
    } catch (const common::VbError &e) {
        QCOMPARE(e.number(), 9);
    }
    // With handle 0 there is no bundle to read, and the listing throws the same error number as a
    // failed load.
    resources.sethModule(0);
    try {
        resources.GetResourceTypes();
        QFAIL("types of no bundle");
    } catch (const common::VbError &e) {
        QCOMPARE(e.number(), ErrLibraryLoad);
    }
}

// A force of -1 leaves the choice to the tracker, which settles on 0. Other values are reported
// back as given, even 5, and in these rows only 2 takes the mouse capture.
void TestXelBoton::trackerMethod_data()
{
    QTest::addColumn<qint32>("force");
    QTest::addColumn<qint32>("method");
    QTest::addColumn<bool>("captures");
    QTest::newRow("automatic choice") << -1 << 0 << false;
    QTest::newRow("forced 0") << 0 << 0 << false;
    QTest::newRow("forced 1") << 1 << 1 << false;
    QTest::newRow("forced 2, capture") << 2 << 2 << true;
    QTest::newRow("forced 5 works as 0") << 5 << 5 << false;
}

// Uses the tracker on a plain widget, without the button. Whatever the method, leaving must raise
// MouseLeave once, end tracking and give back any mouse grab.
void TestXelBoton::trackerMethod()
{
    QFETCH(qint32, force);
    QFETCH(qint32, method);
    QFETCH(bool, captures);
    QWidget window;
    window.resize(200, 150);
    auto *target = new QWidget(&window);
    target->setGeometry(20, 20, 60, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseMove(&window, QPoint(190, 140));

    // Declared after the window, so it is destroyed before the widget it is attached to.
    cMouseTrack tracker;
    tracker.AttachMouseTracking(target, force);
    QCOMPARE(tracker.Method(), method);
    QSignalSpy leave(&tracker, &cMouseTrack::MouseLeave);
    // The pointer is placed on the target before tracking starts, so the later move is a true
    // exit.
    QTest::mouseMove(target, QPoint(30, 20));
    tracker.StartMouseTracking();
    QVERIFY(tracker.Tracking());
    QCOMPARE(QWidget::mouseGrabber() == target, captures);

    QTest::mouseMove(&window, QPoint(150, 120));
    QCOMPARE(leave.count(), 1);
    QVERIFY(!tracker.Tracking());
    QVERIFY(QWidget::mouseGrabber() == nullptr);
}

// With capture (method 2) the tracker must survive clicks, and must put off the leave notice while
// a button is held outside the target.
void TestXelBoton::captureKeepsTrackingWhileHeld()
{
    QWidget window;
    window.resize(200, 150);
    auto *target = new QWidget(&window);
    target->setGeometry(20, 20, 60, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseMove(&window, QPoint(190, 140));
    cMouseTrack tracker;
    tracker.AttachMouseTracking(target, 2);
    QSignalSpy leave(&tracker, &cMouseTrack::MouseLeave);
    QTest::mouseMove(target, QPoint(30, 20));
    tracker.StartMouseTracking();

    // A release over the window asks for tracking again at once.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(30, 20));
    QVERIFY(tracker.Tracking());
    // The grab is checked along with Tracking, since for this method tracking without the capture
    // could miss the pointer leaving.
    QCOMPARE(QWidget::mouseGrabber(), target);

    // Off the window with a button held: the capture stays.
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseMove(&window, QPoint(150, 120));
    QCOMPARE(leave.count(), 0);
    QCOMPARE(QWidget::mouseGrabber(), target);

    // The release happens at (150, 120), outside the target, which covers x 20 to 79 and y 20 to
    // 59. The postponed MouseLeave is raised now, once, and the grab is dropped.
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(150, 120));
    QCOMPARE(leave.count(), 1);
    QVERIFY(!tracker.Tracking());
    QVERIFY(QWidget::mouseGrabber() == nullptr);
}

VENNICK_TEST_WIDGETS_MAIN(TestXelBoton)

#include "tst_xelboton.moc"
