// The chart viewer: the picture at its size, cleared by an empty one, and
// the image map's titles as tooltips.
#include "charts/widgets/chartviewer.h"
#include "common/tests/support/widgetsmain.h"

#include <QPainter>
#include <QToolTip>
#include <QtTest>

namespace {

// A 200 x 100 chart: a blue bar at (20, 30) - (59, 99) and a red one at
// (100, 10) - (139, 99), each an area of the image map.
QImage chart()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(20, 30, 40, 70, Qt::blue);
    painter.fillRect(100, 10, 40, 90, Qt::red);
    return image;
}

QList<charts::ImageMapArea> bars()
{
    return { { QPolygon(QRect(20, 30, 40, 70)), QStringLiteral("Ventas: 1.250,00") },
             { QPolygon(QRect(100, 10, 40, 90)), QStringLiteral("Compras <b>900</b>") } };
}

// The tooltip a help event at `at` brings up, "" when none.
QString toolTipAt(charts::ChartViewer &viewer, const QPoint &at)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, at, viewer.mapToGlobal(at));
    QCoreApplication::sendEvent(&viewer, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class TestChartViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsThePictureAtItsSize();
    void anEmptyPictureClears();
    void titlesAsToolTips_data();
    void titlesAsToolTips();
    void servesAsThePictureSink();
};

void TestChartViewer::showsThePictureAtItsSize()
{
    charts::ChartViewer viewer;
    viewer.setPicture(chart(), bars());
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QCOMPARE(viewer.size(), QSize(200, 100));
    const QImage shown = viewer.grab().toImage();
    QCOMPARE(shown.pixelColor(30, 50), QColor(Qt::blue));
    QCOMPARE(shown.pixelColor(120, 50), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(80, 20), QColor(Qt::white));
}

void TestChartViewer::anEmptyPictureClears()
{
    charts::ChartViewer viewer;
    viewer.setPicture(chart(), bars());
    viewer.setPicture(QImage(), bars());
    QVERIFY(viewer.pixmap().isNull());
    QVERIFY(viewer.picture().isNull());
    // The areas went with the picture.
    QVERIFY(viewer.imageMap().isEmpty());
    QCOMPARE(viewer.areaAt(QPoint(30, 50)), nullptr);
    QVERIFY(viewer.width() < 200 || viewer.height() < 100);
}

void TestChartViewer::titlesAsToolTips_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("text");

    QTest::newRow("over the first bar") << QPoint(30, 50) << QStringLiteral("Ventas: 1.250,00");
    QTest::newRow("between the bars") << QPoint(80, 50) << QString();
    // Shown as the text it is, not as markup.
    QTest::newRow("a title with markup")
        << QPoint(120, 50) << QStringLiteral("<p style='white-space:pre'>Compras &lt;b&gt;900&lt;/b&gt;</p>");
}

void TestChartViewer::titlesAsToolTips()
{
    QFETCH(QPoint, at);
    QFETCH(QString, text);
    charts::ChartViewer viewer;
    viewer.setPicture(chart(), bars());
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QCOMPARE(toolTipAt(viewer, at), text);
}

void TestChartViewer::servesAsThePictureSink()
{
    charts::ChartViewer viewer;
    charts::PictureSink &sink = viewer;
    sink.setPicture(chart());
    QCOMPARE(viewer.picture().size(), QSize(200, 100));
    QCOMPARE(viewer.pixmap().size(), QSize(200, 100));
}

VENNICK_TEST_WIDGETS_MAIN(TestChartViewer)
#include "tst_chartviewer.moc"
