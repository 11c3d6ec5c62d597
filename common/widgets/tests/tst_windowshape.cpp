// Window outlines from a picture's colour and window opacity.
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/windowshape.h"

#include <QDir>
#include <QImage>
#include <QWidget>
#include <QtTest>

using common::ModuloRegionesconBMP::RegionDesdeImagen;

// Qt Test runs each slot once per row that its _data partner adds, and a failure is reported under
// the row's name.
class TestWindowShape : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void regionLeavesOutTransparentPixels_data();
    void regionLeavesOutTransparentPixels();
    void keyColourIsBgr();
    void opacityInAndOutOfRange_data();
    void opacityInAndOutOfRange();
    void shapeFromFile();
};

namespace {

// Rows of the picture: 'w' white, 'r' red, 'b' blue.
QImage picture(const QStringList &rows)
{
    // The first row fixes the width, so the list must not be empty and its strings must be equally
    // long. A shorter row would leave pixels that nothing has filled in.
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x) {
            const QChar c = rows[y][x];
            image.setPixelColor(x, y,
                                c == u'w'       ? QColor(Qt::white)
                                    : c == u'r' ? QColor(Qt::red)
                                                : QColor(Qt::blue));
        }
    return image;
}

QString describe(const QRegion &region)
{
    // Lists the region's rectangles for failure messages, for example "(1,0 1x1)"; an empty region
    // gives an empty string.
    QStringList parts;
    for (const QRect &r : region)
        parts << QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return parts.join(u' ');
}

} // namespace

void TestWindowShape::regionLeavesOutTransparentPixels_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QRegion>("expected");

    QTest::newRow("no white: the full rectangle")
        << QStringList { QStringLiteral("rrb"), QStringLiteral("brr") } << QRegion(0, 0, 3, 2);
    QTest::newRow("all white: empty")
        << QStringList { QStringLiteral("www"), QStringLiteral("www") } << QRegion();
    QTest::newRow("white red white: the middle pixel")
        << QStringList { QStringLiteral("wrw") } << QRegion(1, 0, 1, 1);
    // Row 0 keeps x 0 and 1, a width of 2, and row 1 keeps all 4 pixels.
    QTest::newRow("run to the right edge removed up to the width")
        << QStringList { QStringLiteral("rrww"), QStringLiteral("rrrr") }
        << (QRegion(0, 0, 2, 1) + QRegion(0, 1, 4, 1));
    // In row 0 only x 1 and x 4 are not white. In row 1 they are x 0 and the run 2 to 3, hence the
    // last rectangle's width of 2.
    QTest::newRow("two runs in one row, outline per row")
        << QStringList { QStringLiteral("wrwwr"), QStringLiteral("rwrrw") }
        << (QRegion(1, 0, 1, 1) + QRegion(4, 0, 1, 1) + QRegion(0, 1, 1, 1) + QRegion(2, 1, 2, 1));
}

void TestWindowShape::regionLeavesOutTransparentPixels()
{
    QFETCH(QStringList, rows);
    QFETCH(QRegion, expected);
    // White has equal red, green and blue, so these rows hold whichever way the key's bytes are
    // ordered; keyColourIsBgr tests the order.
    const QRegion region = RegionDesdeImagen(picture(rows), 0xFFFFFF);
    QVERIFY2(region == expected,
             qPrintable(QStringLiteral("picture %1: got %2, expected %3")
                            .arg(rows.join(u'/'), describe(region), describe(expected))));
}

void TestWindowShape::keyColourIsBgr()
{
    // 0x0000FF is red in the platform's colour order; blue pixels stay.
    const QRegion region = RegionDesdeImagen(picture({ QStringLiteral("rbr") }), 0x0000FF);
    // Read as RGB, the key would be blue and the region would be x 0 and 2 instead of x 1.
    QVERIFY2(region == QRegion(1, 0, 1, 1), qPrintable(describe(region)));
    QVERIFY(RegionDesdeImagen(QImage(), 0xFFFFFF).isEmpty());
}

void TestWindowShape::opacityInAndOutOfRange_data()
{
    // The result is 0 when the opacity was applied and 1 when alfa lies outside 0 to 255; a null
    // window gives 2.
    QTest::addColumn<int>("alfa");
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("opacity");

    QTest::newRow("256 out of range, unchanged") << 256 << 1 << 0.5;
    QTest::newRow("-1 out of range, unchanged") << -1 << 1 << 0.5;
    QTest::newRow("0 invisible") << 0 << 0 << 0.0;
    QTest::newRow("255 opaque") << 255 << 0 << 1.0;
    QTest::newRow("150 of a fade") << 150 << 0 << 150 / 255.0;
}

void TestWindowShape::opacityInAndOutOfRange()
{
    QFETCH(int, alfa);
    QFETCH(int, result);
    QFETCH(double, opacity);
    QWidget window;
    window.show();
    // Half opacity differs from the 0, 1 and 0.588 (150 / 255) of the valid rows, so a call that
    // changed nothing would fail them.
    window.setWindowOpacity(0.5);
    const double before = window.windowOpacity();
    QCOMPARE(common::Transparente::AplicarTransparencia(&window, alfa), result);
    const double expected = result == 1 ? before : opacity;
    // One step of 255 is about 0.004, so the tolerance takes in rounding to a neighbouring step.
    QVERIFY2(qAbs(window.windowOpacity() - expected) < 0.01,
             qPrintable(QStringLiteral("alfa %1: opacity %2").arg(alfa).arg(window.windowOpacity())));
    // Opacity 0 makes the window invisible to the eye, but it must still count as shown.
    QVERIFY(window.isVisible());
    QCOMPARE(common::Transparente::AplicarTransparencia(nullptr, 10), 2);
}

void TestWindowShape::shapeFromFile()
{
    QWidget window;
    const QString missing = QDir::temp().filePath(QStringLiteral("no-such-picture.xel"));
    QVERIFY(!common::ModuloRegionesconBMP::AplicarRegionDesdeFichero(&window, missing));
    QVERIFY(window.mask().isEmpty());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The suite's pictures carry their own extension.
    const QString file = dir.filePath(QStringLiteral("globo.xel"));
    // The format is named because QImage otherwise picks it from the extension, and this one names
    // no image format.
    QVERIFY(picture({ QStringLiteral("wrw"), QStringLiteral("rrr") }).save(file, "BMP"));
    QVERIFY(common::ModuloRegionesconBMP::AplicarRegionDesdeFichero(&window, file));
    QVERIFY2(window.mask() == QRegion(1, 0, 1, 1) + QRegion(0, 1, 3, 1), qPrintable(describe(window.mask())));

    common::WinXPStyle::IniciarEstiloXP();
    common::WinXPStyle::FinalizarEstiloXP();
}

VENNICK_TEST_WIDGETS_MAIN(TestWindowShape)
#include "tst_windowshape.moc"
