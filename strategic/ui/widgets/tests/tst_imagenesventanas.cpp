// The pictures of the strategic-plan windows as the build installs them:
// each one is read by its content (whatever its name says) at the size of
// the window or control that shows it, scaled to fit (15 twips a pixel), and
// the five marker states look different from one another.
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"

#include <QImageReader>
#include <QPixmap>
#include <QtTest>

namespace {

QString carpetaMascaras()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation/datoslocales/mask/");
}

QImage leer(const QString &nombre)
{
    QImageReader lector(carpetaMascaras() + nombre);
    lector.setDecideFormatFromContent(true);
    return lector.read();
}

// The share of pixels in which two pictures of one size differ.
double diferencia(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int distintos = 0;
    for (int j = 0; j < x.height(); ++j) {
        for (int i = 0; i < x.width(); ++i) {
            if (x.pixel(i, j) != y.pixel(i, j))
                ++distintos;
        }
    }
    return double(distintos) / double(x.width() * x.height());
}

} // namespace

class TestImagenesVentanas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tamanos_data();
    void tamanos();
    void cabeceraSeLeePorSuNombre();
    void marcasDistintas();
};

void TestImagenesVentanas::tamanos_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QSize>("tamano");
    const auto twips = [](int ancho, int alto) {
        return common::twipsRect(0, 0, ancho, alto).size();
    };
    QTest::newRow("statements window") << QStringLiteral("mod/indat.xel") << twips(15390, 7605);
    QTest::newRow("panel over the projections") << QStringLiteral("mod/proyecc.xel") << twips(4395, 6435);
    QTest::newRow("policies window") << QStringLiteral("pe/front.xel") << twips(14505, 7230);
    QTest::newRow("projection-data dialog") << QStringLiteral("dps/fondo.xel") << twips(11745, 7500);
    QTest::newRow("accrual dialog") << QStringLiteral("dps/fondo1.xel") << twips(8250, 4185);
    QTest::newRow("progress window") << QStringLiteral("cp/front.xel") << twips(8310, 2145);
    for (const char *m : { "dps_off", "dps_2", "dps_3", "dps_on", "dps_over" })
        QTest::newRow(m) << QStringLiteral("mod/%1.xel").arg(QLatin1String(m)) << QSize(16, 16);
    QTest::newRow("header cell") << QStringLiteral("dat/cab1.gif") << QSize(16, 16);
}

void TestImagenesVentanas::tamanos()
{
    QFETCH(QString, nombre);
    QFETCH(QSize, tamano);
    const QImage imagen = leer(nombre);
    QVERIFY2(!imagen.isNull(), qPrintable(nombre));
    QCOMPARE(imagen.size(), tamano);
}

void TestImagenesVentanas::cabeceraSeLeePorSuNombre()
{
    // The grid loads it as a plain pixmap of that path, whatever format the
    // build could write under the name.
    const QPixmap p(carpetaMascaras() + QStringLiteral("dat/cab1.gif"));
    QVERIFY(!p.isNull());
}

void TestImagenesVentanas::marcasDistintas()
{
    const QStringList nombres { QStringLiteral("dps_off"), QStringLiteral("dps_2"), QStringLiteral("dps_3"),
                                QStringLiteral("dps_on"), QStringLiteral("dps_over") };
    QList<QImage> imagenes;
    for (const QString &n : nombres) {
        imagenes << leer(QStringLiteral("mod/") + n + QStringLiteral(".xel"));
        QVERIFY(!imagenes.last().isNull());
        // Drawn over a transparent ground: the grid's colours show round it.
        QVERIFY(imagenes.last().hasAlphaChannel());
        QCOMPARE(qAlpha(imagenes.last().pixel(0, 15)), 0);
    }
    for (qsizetype i = 0; i < imagenes.size(); ++i) {
        for (qsizetype j = i + 1; j < imagenes.size(); ++j) {
            QVERIFY2(diferencia(imagenes.at(i), imagenes.at(j)) > 0.25,
                     qPrintable(nombres.at(i) + QStringLiteral(" / ") + nombres.at(j)));
        }
    }
}

VENNICK_TEST_WIDGETS_MAIN(TestImagenesVentanas)
#include "tst_imagenesventanas.moc"
