// The updater's pictures as the generator draws them into each folder given:
// the background read by its content at the window's client size, its
// strip dark beneath the white version line and its field light beneath the
// animation; the animation a GIF that Qt plays, frame by frame different.
#include "common/procesos.h"
#include "common/tests/support/testenvironment.h"

#include <QFile>
#include <QImageReader>
#include <QMovie>
#include <QtTest>

class TstVennickUpdatePictures : public QObject
{
    Q_OBJECT

private:
    static QString generador() { return qEnvironmentVariable("VENNICK_MAKEVENNICKUPDATEPICTURES"); }

    static double luminancia(QRgb c) { return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c); }

private Q_SLOTS:
    void dibujaEnCadaCarpeta()
    {
        testsupport::ScratchFolders scratch;
        const QString a = scratch.root() + QStringLiteral("/a");
        const QString b = scratch.root() + QStringLiteral("/b/c");
        common::ToolRun run(generador(), { a, b });
        QCOMPARE(run.run(), common::ToolRun::Outcome::Finished);
        QVERIFY2(run.succeeded(), run.errorOutput().constData());

        for (const QString &carpeta : { a, b }) {
            QImageReader lector(carpeta + QStringLiteral("/frontupdate.xel"));
            lector.setDecideFormatFromContent(true);
            QCOMPARE(lector.format(), QByteArray("png"));
            const QImage fondo = lector.read();
            // 8280 x 2805 twips.
            QCOMPARE(fondo.size(), QSize(552, 187));
            // The version line's strip (white text) and the field of the
            // texts (black and red text).
            QVERIFY(luminancia(fondo.pixel(300, 176)) < 80);
            QVERIFY(luminancia(fondo.pixel(400, 60)) > 200);
            // Beneath the animation: light, so that its dots show.
            QVERIFY(luminancia(fondo.pixel(485, 21)) > 200);

            QFile f(carpeta + QStringLiteral("/cserv.xel"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QMovie pelicula(&f);
            QVERIFY(pelicula.isValid());
            QCOMPARE(pelicula.format(), QByteArray("gif"));
            QCOMPARE(pelicula.frameCount(), 8);
            QImage anterior;
            for (int i = 0; i < pelicula.frameCount(); ++i) {
                QVERIFY(pelicula.jumpToFrame(i));
                const QImage cuadro = pelicula.currentImage();
                QCOMPARE(cuadro.size(), QSize(110, 26));
                QVERIFY2(cuadro != anterior, qPrintable(QString::number(i)));
                anterior = cuadro;
            }
            QVERIFY(pelicula.nextFrameDelay() > 0);
        }
    }

    void sinCarpetaNoDibuja()
    {
        common::ToolRun run(generador());
        QCOMPARE(run.run(), common::ToolRun::Outcome::Finished);
        QCOMPARE(run.exitCode(), 2);
    }
};

VENNICK_TEST_MAIN_OF(QGuiApplication, TstVennickUpdatePictures)
#include "tst_vennickupdatepictures.moc"
