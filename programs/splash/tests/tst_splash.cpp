// The splash window: its picture from "credit.xel" or the built-in one, the
// animation only with a picture from the file, the placement 250 twips above
// the middle (also over something smaller than the window), dragging with
// the left button alone, and the end by itself after its time limit.
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "programs/splash/form1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using splash::Form1;

// Qt Test runs the private slots in the order of their declaration, and a slot named with "_data"
// supplies the rows for the test of the same name. The class is declared in a .cpp file, so its
// moc output has to be included at the end.
class TestSplash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closesItselfAfterItsLimit();
    void onItsOwn_data();
    void onItsOwn();
    void pictureFromTheProgramFolder_data();
    void pictureFromTheProgramFolder();
    void placement_data();
    void placement();
    void dragging_data();
    void dragging();
    void dotsLieInsideTheirArea();
};

void TestSplash::closesItselfAfterItsLimit()
{
    Form1 ventana(50);
    QCOMPARE(ventana.windowTitle(), QStringLiteral("Dravo Splash"));
    QVERIFY(ventana.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(ventana.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    ventana.show();
    QSignalSpy descargado(&ventana, &Form1::Descargado);
    // wait() runs the event loop in which the window's timer fires and returns at the first
    // signal, so the 10000 ms are only an upper bound for slow machines. The count below then
    // proves that one close emits the signal once.
    QVERIFY2(descargado.wait(10000), "the window did not unload after its limit of 50 ms");
    QVERIFY(!ventana.isVisible());
    QCOMPARE(descargado.count(), 1);
    // This temporary window is only asked for its limit and destroyed at once; the test never
    // waits the 60 s.
    QCOMPARE(Form1(Form1::LimitePorDefectoMs).limiteMs(), 60000);
}

// Started on its own the picture claims to load nothing and is closed by
// its button or by Escape; a program's splash keeps its label.
void TestSplash::onItsOwn_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("its close button") << false;
    QTest::newRow("Escape") << true;
}

void TestSplash::onItsOwn()
{
    QFETCH(bool, escape);
    {
        // The counterpart first: without mostrarSolo() the label shows and the button is hidden.
        // The block destroys this window before the second one is made.
        Form1 cargando;
        cargando.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cargando));
        QVERIFY(cargando.findChild<QLabel *>(QStringLiteral("Label1"))->isVisible());
        QVERIFY(!cargando.findChild<QPushButton *>(QStringLiteral("Command1"))->isVisible());
    }
    Form1 ventana;
    ventana.mostrarSolo();
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QVERIFY(!ventana.findChild<QLabel *>(QStringLiteral("Label1"))->isVisible());
    QVERIFY(!ventana.pelicula()->isVisible());
    auto *cerrar = ventana.findChild<QPushButton *>(QStringLiteral("Command1"));
    QVERIFY(cerrar->isVisible());
    QSignalSpy descargado(&ventana, &Form1::Descargado);
    // Escape goes to the window itself, the click to the button. The count is read right
    // afterwards with no wait, so the window has to unload while the event is being handled, not
    // in a later pass of the event loop.
    if (escape)
        QTest::keyClick(&ventana, Qt::Key_Escape);
    else
        QTest::mouseClick(cerrar, Qt::LeftButton);
    QCOMPARE(descargado.count(), 1);
    QVERIFY(!ventana.isVisible());
}

void TestSplash::pictureFromTheProgramFolder_data()
{
    QTest::addColumn<QByteArray>("formato"); // empty: no file
    QTest::addColumn<bool>("deFichero");

    QTest::newRow("no credit.xel: built-in picture, no animation") << QByteArray() << false;
    QTest::newRow("PNG data named credit.xel") << QByteArray("PNG") << true;
    QTest::newRow("JPEG data named credit.xel") << QByteArray("JPG") << true;
    QTest::newRow("BMP data named credit.xel") << QByteArray("BMP") << true;
    QTest::newRow("text named credit.xel: built-in stays, no animation") << QByteArray("texto") << false;
}

void TestSplash::pictureFromTheProgramFolder()
{
    QFETCH(QByteArray, formato);
    QFETCH(bool, deFichero);

    testsupport::ScratchFolders carpetas;
    const QString carpeta = carpetas.installDir() + QStringLiteral("/extras");
    QVERIFY(QDir().mkpath(carpeta));
    const QString fichero = carpeta + QStringLiteral("/credit.xel");
    // 40 x 30 pixels, unlike the built-in 519 x 214, so the size of the shown pixmap alone tells
    // which of the two pictures is on screen.
    QImage dibujo(40, 30, QImage::Format_RGB32);
    dibujo.fill(QColor(10, 200, 30));
    // "texto" is no image format but the mark for a file that exists and cannot be read as a
    // picture.
    if (formato == "texto") {
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no es una imagen");
    } else if (!formato.isEmpty()) {
        // The format is passed explicitly because the suffix ".xel" does not name one. A format
        // that cannot be written fails the row here instead of looking like a missing picture
        // later.
        QVERIFY(dibujo.save(fichero, formato.constData()));
    }

    Form1 ventana;
    // The folder has to be set before CargarGrafico() is called again; the constructor has already
    // loaded once from the executable's folder.
    ventana.setCarpetaPrograma(carpeta);
    ventana.CargarGrafico();

    QVERIFY2(ventana.imagenDeFichero() == deFichero, formato.constData());
    QCOMPARE(ventana.pelicula()->isRunning(), deFichero);
    const QImage mostrada = ventana.findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().toImage();
    if (deFichero) {
        QCOMPARE(mostrada.size(), dibujo.size());
        // No "fiu.xel" is written into the folder, so this checks only the path handed to the
        // animation, not a file behind it.
        QCOMPARE(ventana.pelicula()->movie(), carpeta + QStringLiteral("/fiu.xel"));
    } else {
        QCOMPARE(mostrada.size(), QSize(Form1::AnchoImagen, Form1::AltoImagen));
        QVERIFY(ventana.pelicula()->movie().isEmpty());
    }
}

void TestSplash::placement_data()
{
    // The owner's rectangle in pixels (null: the screen) and the expected
    // top-left corner of the 519 x 214 pixel window.
    QTest::addColumn<QRect>("propietario");
    QTest::addColumn<QPoint>("esperado");

    // At 15 twips per pixel, 250 twips are 16.67 pixels. Left is (800 - 519) / 2 = 140.5, rounded
    // to 141; Top is (800 - 214) / 2 - 16.67 = 276.33, rounded to 276.
    QTest::newRow("screen of 800 x 800") << QRect() << QPoint(141, 276);
    // Left is 100 + (819 - 519) / 2 = 250 and Top is 100 + (514 - 214) / 2 - 16.67 = 233.33,
    // rounded to 233.
    QTest::newRow("owner larger than the window") << QRect(100, 100, 819, 514) << QPoint(250, 233);
    QTest::newRow("owner narrower: Left is the owner's") << QRect(100, 100, 300, 514) << QPoint(100, 233);
    // The owner's 100 pixels of height are less than the window's 214, so nothing is centred
    // vertically: 100 - 16.67 = 83.33 gives 83.
    QTest::newRow("owner lower: Top 250 twips above the owner's")
        << QRect(100, 100, 819, 100) << QPoint(250, 83);
    QTest::newRow("owner smaller both ways") << QRect(50, 40, 200, 100) << QPoint(50, 23);
}

void TestSplash::placement()
{
    QFETCH(QRect, propietario);
    QFETCH(QPoint, esperado);

    Form1 ventana;
    // The expected corners are all worked out from this size; with another size the rows would
    // fail for a reason that has nothing to do with placement.
    QCOMPARE(ventana.size(), QSize(519, 214));
    if (propietario.isNull()) {
        const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
        if (pantalla != QRect(0, 0, 800, 800))
            QSKIP("the row needs the offscreen screen of 800 x 800");
        // The window placed itself on load.
        QCOMPARE(ventana.pos(), esperado);
        return;
    }
    // Without a frame the owner's outer rectangle is the one set here, so no title bar or border
    // shifts the expected corner.
    QWidget dueno(nullptr, Qt::FramelessWindowHint);
    dueno.setGeometry(propietario);
    Form1::CentrarenPantalla(&ventana, &dueno);
    QVERIFY2(ventana.pos() == esperado,
             qPrintable(QStringLiteral("owner %1,%2 %3x%4: at %5,%6")
                            .arg(propietario.x())
                            .arg(propietario.y())
                            .arg(propietario.width())
                            .arg(propietario.height())
                            .arg(ventana.pos().x())
                            .arg(ventana.pos().y())));
}

// The rows vary two things: the widget that gets the events and the buttons held. Only the picture
// and the window itself drag, and only while the left button is the single one down.
void TestSplash::dragging_data()
{
    QTest::addColumn<QString>("destino"); // object name of the widget under the pointer
    QTest::addColumn<int>("botones"); // Qt::MouseButtons held
    QTest::addColumn<bool>("mueve");

    QTest::newRow("left alone on the picture moves")
        << QStringLiteral("Image1") << int(Qt::LeftButton) << true;
    QTest::newRow("left alone on the window itself moves")
        << QStringLiteral("Form1") << int(Qt::LeftButton) << true;
    QTest::newRow("right alone does not move") << QStringLiteral("Image1") << int(Qt::RightButton) << false;
    QTest::newRow("left and right together do not move")
        << QStringLiteral("Image1") << int(Qt::LeftButton | Qt::RightButton) << false;
    QTest::newRow("left on the label does not move")
        << QStringLiteral("Label1") << int(Qt::LeftButton) << false;
    QTest::newRow("left on the animation does not move")
        << QStringLiteral("ShockwaveFlash1") << int(Qt::LeftButton) << false;
}

void TestSplash::dragging()
{
    QFETCH(QString, destino);
    QFETCH(int, botones);
    QFETCH(bool, mueve);

    Form1 ventana;
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    // findChild() searches descendants only, so the window's own name has to be compared
    // separately.
    QWidget *objetivo = destino == ventana.objectName() ? &ventana : ventana.findChild<QWidget *>(destino);
    QVERIFY(objetivo);
    const QPoint antes = ventana.pos();
    const Qt::MouseButtons pulsados(botones);

    const QPoint inicio(5, 5);
    const QPoint fin(25, 20);
    Qt::MouseButtons sostenidos;
    // The buttons go down one after the other and sostenidos grows with them: for the row with
    // both, the second press reports left and right as held, as a real mouse would.
    for (Qt::MouseButton boton : { Qt::LeftButton, Qt::RightButton }) {
        if (!pulsados.testFlag(boton))
            continue;
        sostenidos |= boton;
        QMouseEvent pulsar(QEvent::MouseButtonPress, inicio, objetivo->mapToGlobal(inicio), boton, sostenidos,
                           Qt::NoModifier);
        QApplication::sendEvent(objetivo, &pulsar);
    }
    // A move is caused by no button, hence NoButton; the held ones travel in sostenidos, and they
    // decide whether the window is dragged. The global position is taken while the window still
    // stands at its old place.
    QMouseEvent mover(QEvent::MouseMove, fin, objetivo->mapToGlobal(fin), Qt::NoButton, sostenidos,
                      Qt::NoModifier);
    QApplication::sendEvent(objetivo, &mover);

    // The window has to follow the pointer exactly: from (5, 5) to (25, 20) it moves 20 pixels
    // right and 15 down, or not at all.
    const QPoint esperado = mueve ? antes + (fin - inicio) : antes;
    QVERIFY2(ventana.pos() == esperado,
             qPrintable(QStringLiteral("%1, buttons %2: from %3,%4 to %5,%6")
                            .arg(destino)
                            .arg(botones)
                            .arg(antes.x())
                            .arg(antes.y())
                            .arg(ventana.pos().x())
                            .arg(ventana.pos().y())));
}

void TestSplash::dotsLieInsideTheirArea()
{
    Form1 ventana;
    common::Animacion *animacion = ventana.pelicula();
    animacion->setMovie(QStringLiteral("fiu.xel"));
    const QSize tamano = animacion->size();
    QVERIFY(QRectF(QPointF(0, 0), QSizeF(tamano)).contains(common::Animacion::zonaPuntos(tamano)));
    // Every step of the highlight: nothing drawn on the outer three pixels
    // (where the picture's frame runs), something drawn inside.
    constexpr int borde = 3;
    for (int paso = 0; paso < 9; ++paso) {
        QImage imagen(tamano, QImage::Format_ARGB32_Premultiplied);
        // On a transparent ground, every pixel with an alpha above 0 was painted by the animation.
        imagen.fill(Qt::transparent);
        // Empty render flags leave out the window background and the child widgets, so only what
        // the animation paints itself reaches the image.
        animacion->render(&imagen, QPoint(), QRegion(), QWidget::RenderFlags());
        int dentro = 0;
        for (int y = 0; y < imagen.height(); ++y) {
            for (int x = 0; x < imagen.width(); ++x) {
                if (qAlpha(imagen.pixel(x, y)) == 0)
                    continue;
                // With a border of 3, x may run from 3 to width - 4, and y likewise from 3 to
                // height - 4.
                const bool enBorde
                    = x < borde || y < borde || x >= imagen.width() - borde || y >= imagen.height() - borde;
                QVERIFY2(!enBorde,
                         qPrintable(QStringLiteral("step %1: dot at %2,%3").arg(paso).arg(x).arg(y)));
                ++dentro;
            }
        }
        // An empty image would pass the border check as well, so each pass also requires at least
        // one painted pixel.
        QVERIFY(dentro > 0);
        // qWait() keeps the event loop running, so the animation can move on before the next pass
        // renders it.
        QTest::qWait(100);
    }
}

VENNICK_TEST_WIDGETS_MAIN(TestSplash)
#include "tst_splash.moc"
