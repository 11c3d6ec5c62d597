// The window region of the panel: at 15 twips per pixel exactly the pixels
// the outline table covers, and at other densities the scaled outline.
#include "common/tests/support/testenvironment.h"
#include "programs/pellora/contorno.h"
#include "programs/pellora/tests/support/coberturacontorno.h"
#include "programs/pellora/widgets/regioncontorno.h"

#include <QRegion>
#include <QtTest>

using pellorapruebas::CoberturaContorno;

class TestRegionContorno : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void igualALaTablaA15TwipsPorPixel();
    void cajaEscalada_data();
    void cajaEscalada();
};

void TestRegionContorno::igualALaTablaA15TwipsPorPixel()
{
    const CoberturaContorno cobertura(pellora::tablaContorno());
    const QRegion region = pellora::regionContorno(15.0, 15.0);
    // The bounding box and a pixel around it.
    const QRect zona = cobertura.caja().adjusted(-1, -1, 1, 1);
    QCOMPARE(region.boundingRect(), cobertura.caja());
    for (int y = zona.top(); y <= zona.bottom(); ++y) {
        for (int x = zona.left(); x <= zona.right(); ++x) {
            if (region.contains(QPoint(x, y)) != cobertura.cubre(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2 differs from the table").arg(x).arg(y)));
        }
    }
}

void TestRegionContorno::cajaEscalada_data()
{
    QTest::addColumn<double>("twips");
    QTest::addColumn<QRect>("caja");

    // The table's bounding box is left 142, top 26, right 839, bottom 841
    // (right and bottom exclusive), each value scaled and rounded half to even.
    QTest::newRow("15") << 15.0 << QRect(QPoint(142, 26), QPoint(838, 840));
    QTest::newRow("12: 177.5, 32.5, 1048.75, 1051.25") << 12.0 << QRect(QPoint(178, 32), QPoint(1048, 1050));
    QTest::newRow("7.5 as 8: 266.25, 48.75, 1573.125, 1576.875")
        << 7.5 << QRect(QPoint(266, 49), QPoint(1572, 1576));
}

void TestRegionContorno::cajaEscalada()
{
    QFETCH(double, twips);
    QFETCH(QRect, caja);

    QCOMPARE(pellora::regionContorno(twips, twips).boundingRect(), caja);
}

VENNICK_TEST_MAIN(TestRegionContorno)
#include "tst_regioncontorno.moc"
