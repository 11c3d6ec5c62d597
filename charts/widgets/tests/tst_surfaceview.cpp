// The surface view: the drawing fitted and centred in the view, its
// proportions kept; the zoom offset's tenths; the painted drawing where the
// view says it stands; the picture for the clipboard at screen resolution.
#include "charts/widgets/surfaceview.h"
#include "common/tests/support/widgetsmain.h"

#include <QtTest>

namespace {

// A 3000 x 1500-twip drawing (200 x 100 px) with a red square filling its
// right half.
void dibujar(common::DrawingSurface &s)
{
    s.clear();
    s.setDrawingSize(3000, 1500);
    s.setLineColor(common::vbRed);
    s.setFillColor(common::vbRed);
    s.setFillStyle(common::FillStyle::Solid);
    s.drawRectangle(1500, 0, 3000, 1500);
}

} // namespace

class TestSurfaceView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fittedAndCentred_data();
    void fittedAndCentred();
    void paintsTheDrawingWhereItStands();
    void imageAtScreenResolution();
};

void TestSurfaceView::fittedAndCentred_data()
{
    QTest::addColumn<QSize>("vista");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QRectF>("sitio");
    QTest::newRow("wider view: height fills") << QSize(600, 200) << 0 << QRectF(100, 0, 400, 200);
    QTest::newRow("taller view: width fills") << QSize(300, 400) << 0 << QRectF(0, 125, 300, 150);
    QTest::newRow("smaller view: reduced") << QSize(100, 100) << 0 << QRectF(0, 25, 100, 50);
    QTest::newRow("two tenths more") << QSize(600, 200) << 2 << QRectF(60, -20, 480, 240);
    QTest::newRow("half") << QSize(600, 200) << -5 << QRectF(200, 50, 200, 100);
    QTest::newRow("never below a tenth") << QSize(600, 200) << -50 << QRectF(280, 90, 40, 20);
}

void TestSurfaceView::fittedAndCentred()
{
    QFETCH(QSize, vista);
    QFETCH(int, zoom);
    QFETCH(QRectF, sitio);
    charts::SurfaceView view;
    QVERIFY(view.drawingRect().isEmpty());
    dibujar(view.surface());
    view.resize(vista);
    view.setZoomOffset(zoom);
    const QRectF r = view.drawingRect();
    QVERIFY2(
        qAbs(r.left() - sitio.left()) < 0.01 && qAbs(r.top() - sitio.top()) < 0.01
            && qAbs(r.width() - sitio.width()) < 0.01 && qAbs(r.height() - sitio.height()) < 0.01,
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height())));
}

void TestSurfaceView::paintsTheDrawingWhereItStands()
{
    charts::SurfaceView view;
    dibujar(view.surface());
    view.resize(600, 200);
    const QImage shot = view.grab().toImage();
    // Left half of the drawing and the margins white, right half red.
    QCOMPARE(shot.pixelColor(50, 100), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(200, 100), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(400, 100), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(550, 100), QColor(Qt::white));
}

void TestSurfaceView::imageAtScreenResolution()
{
    charts::SurfaceView view;
    QVERIFY(view.image().isNull());
    dibujar(view.surface());
    const QImage picture = view.image();
    QCOMPARE(picture.size(), QSize(200, 100));
    QCOMPARE(picture.pixelColor(150, 50), QColor(Qt::red));
    QCOMPARE(picture.pixelColor(50, 50), QColor(Qt::white));
}

VENNICK_TEST_WIDGETS_MAIN(TestSurfaceView)
#include "tst_surfaceview.moc"
