// The working-capital chart painted through charts/ with the real fonts:
// the PNG the program's window shows, kept in the build tree to be looked
// at (test-scratch/capitalcirculante.png).
#include "charts/surfacepainter.h"
#include "charts/tests/support/guimain.h"
#include "common/uniformsource.h"
#include "workspace/graficosdeanalisis.h"
#include "workspace/tests/casoscapitalcirculante.h"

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
    MasasPatrimoniales m = casos::masasPositivas();
    common::ScriptedSource azar(casos::sorteos(0.25));
    float porcentajeCC = 0.0f;
    double CC = 0.0;
    QVERIFY(workspace::GraficosdeAnalisis::GraficoCapitalCirculante(
        m, porcentajeCC, CC, VD, azar, QStringLiteral("Industrias Pérez, S.L."), QStringLiteral("2009")));
    VD.setDrawingSize(float(VD.drawingWidth()) / 2.0f, float(VD.drawingHeight()) / 2.0f);

    // Left in the scratch base (build/test-scratch) for a look; another
    // account's earlier copy goes first.
    const QString path = testsupport::scratchBase() + QStringLiteral("/capitalcirculante.png");
    QFile::remove(path);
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

VENNICK_TEST_GUI_MAIN(TestCapitalCirculantePng)
#include "tst_capitalcirculantepng.moc"
