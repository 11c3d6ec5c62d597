// The working-capital chart painted through charts/ with the real fonts:
// the PNG the program's window shows, kept in the build tree to be looked
// at (workspace/tests/capitalcirculante.png).
#include "charts/surfacepainter.h"
#include "common/tests/support/testenvironment.h"
#include "common/uniformsource.h"
#include "workspace/graficosdeanalisis.h"

#include <QGuiApplication>
#include <QtTest>

using workspace::GraficosdeAnalisis::MasasPatrimoniales;

class TestCapitalCirculantePng : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chartPaintsToPng();
};

void TestCapitalCirculantePng::chartPaintsToPng()
{
    charts::installDrawing();
    common::DrawingSurface VD;
    MasasPatrimoniales m;
    m.porcentajeAF = 57.5f;
    m.AF = 1150000.0;
    m.porcentajeAC = 42.5f;
    m.AC = 850000.0;
    m.porcentajeN = 32.5f;
    m.N = 650000.0;
    m.porcentajeIdve = 5.0f;
    m.Idve = 100000.0;
    m.porcentajePF = 27.5f;
    m.PF = 550000.0;
    m.porcentajePC = 35.0f;
    m.PC = 700000.0;
    QList<double> sorteos;
    for (int i = 0; i < 30; ++i)
        sorteos.append(std::fmod(0.25 + 0.137 * i, 1.0));
    common::ScriptedSource azar(sorteos);
    float porcentajeCC = 0.0f;
    double CC = 0.0;
    QVERIFY(workspace::GraficosdeAnalisis::GraficoCapitalCirculante(
        m, porcentajeCC, CC, VD, azar, QStringLiteral("Industrias Pérez, S.L."), QStringLiteral("2009")));
    VD.setDrawingSize(float(VD.drawingWidth()) / 2.0f, float(VD.drawingHeight()) / 2.0f);

    const QString path = qEnvironmentVariable("VENNICK_BUILD_DIR")
        + QStringLiteral("/workspace/tests/capitalcirculante.png");
    QString error;
    QVERIFY2(charts::writePng(VD, path, 192.0, &error), qPrintable(error));
    QImage image;
    QVERIFY(image.load(path, "PNG"));
    // 4536 × 3175.2 twips at 192 dpi.
    QCOMPARE(image.size(), QSize(605, 424));

    // Each box is filled in its light colour and carries dark text; the band
    // leaves the boxes behind it showing.
    const auto inspect = [&](const QRect &area, int &filled, int &dark) {
        filled = dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                filled += c != Qt::white && c.lightness() > 190 ? 1 : 0;
                dark += c.lightness() < 80 ? 1 : 0;
            }
    };
    // Twips at half size to pixels: × 192 / 1440 / 2.
    const auto px = [](double twips) {
        return int(twips * 192.0 / 1440.0 / 2.0);
    };
    int filled = 0;
    int dark = 0;
    inspect(QRect(QPoint(px(400), px(400)), QPoint(px(3000), px(3400))), filled, dark); // AF
    QVERIFY2(filled > 5000 && dark > 100,
             qPrintable(QStringLiteral("AF: %1 filled, %2 dark").arg(filled).arg(dark)));
    inspect(QRect(QPoint(px(400), px(3560)), QPoint(px(8700), px(3960))), filled, dark); // band
    QVERIFY2(dark > 100, qPrintable(QStringLiteral("band: %1 dark").arg(dark)));
    inspect(QRect(QPoint(px(100), px(6090)), QPoint(px(8900), px(6280))), filled, dark); // title
    QVERIFY2(filled > 1000 && dark > 100,
             qPrintable(QStringLiteral("title: %1 filled, %2 dark").arg(filled).arg(dark)));
    common::setTextMetrics(nullptr);
    common::setDrawingPainter(nullptr);
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testsupport::initTestProcess("TestCapitalCirculantePng");
    TestCapitalCirculantePng tc;
    QTEST_SET_MAIN_SOURCE_PATH
    const int rc = QTest::qExec(&tc, argc, argv);
    testsupport::cleanupTestProcess();
    return rc;
}

#include "tst_capitalcirculantepng.moc"
