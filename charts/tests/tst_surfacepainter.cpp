// Painting a drawing surface: the font table and its metrics, boxes and
// texts where the extents put them, the drawing size's scale, and the PNG
// that replaces a file only when it is whole.
#include "charts/fonttable.h"
#include "charts/surfacepainter.h"
#include "charts/tests/support/guimain.h"

#include <QFontInfo>
#include <QtTest>

using common::DrawingSurface;
using common::FillStyle;

namespace {

constexpr common::OleColor Blue = common::rgbColor(0, 0, 255);

// 1 × 0.5 inch (96 × 48 pixels at 96 dpi), extents 100 × 50: one extent
// unit is 0.96 pixel.
void drawSample(DrawingSurface &surface)
{
    // Sizes count 1440 units to the inch, so the picture's pixel size is size / 1440 * dpi.
    surface.setDrawingSize(1440.0, 720.0);
    surface.setCoordinateExtents(0.0, 0.0, 100.0, 50.0);
    surface.setLineColor(common::vbBlack);
    surface.setFillColor(Blue);
    surface.setFillStyle(FillStyle::Solid);
    surface.drawRectangle(10.0, 10.0, 50.0, 40.0);
    // The style holds for the shapes drawn from here on, while the fill colour stays blue. A white
    // inside of the second box therefore shows that the style is obeyed.
    surface.setFillStyle(FillStyle::Transparent);
    surface.drawRectangle(60.0, 10.0, 95.0, 40.0);
    surface.setTextColor(common::vbRed);
    surface.setFontSize(15.0);
    // 77.5 is halfway between the second box's sides at 60 and 95; the text is centred on that x
    // and hangs below that y.
    surface.setTextPosition(77.5, 18.0);
    surface.writeText(QStringLiteral("MMM"));
}

// The point is rounded to the nearest pixel and the match is exact, so callers pick spots away
// from smoothed edges: (30, 25) * 0.96 is (28.8, 24) and reads pixel (29, 24).
bool isColor(const QImage &image, QPointF at, QColor expected)
{
    return image.pixelColor(at.toPoint()) == expected;
}

int countPixels(const QImage &image, const QRect &area, const std::function<bool(QColor)> &test)
{
    int count = 0;
    // bottom() and right() of a QRect name the last row and column inside it, hence <= in both
    // loops. The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A short write counts as a failure. The file closes when the function returns, so the content
    // is on disk before the caller uses the path.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The limits let smoothed glyph edges count. Pure red over white keeps green and blue at 255 * (1
// - coverage), which drops below 120 once a little over half the pixel is covered.
bool reddish(QColor c)
{
    return c.red() > 150 && c.green() < 120 && c.blue() < 120;
}

} // namespace

class TestSurfacePainter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fontTable_data();
    void fontTable();
    void realMetricsScaleWithTheSize();
    void paintsWhereTheExtentsSay();
    void hatchingLeavesGaps();
    void halvingTheSizePaintsAtHalfSize();
    void pngReplacesTheFileWhole();
    void pngFailureLeavesTheFile();
    // Qt Test runs the slots in the order declared. This one installs process-wide hooks, so it
    // stands last and the tests before it run without them.
    void installDrawingServesCommon();
};

void TestSurfacePainter::fontTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");

    // Both families must be installed where the test runs, since each row is also resolved to a
    // real font.
    const QString sans = QStringLiteral("Liberation Sans");
    const QString dejaVu = QStringLiteral("DejaVu Sans");
    QTest::newRow("Arial") << QStringLiteral("Arial") << sans << false << false;
    QTest::newRow("arial in lower case") << QStringLiteral("arial") << sans << false << false;
    QTest::newRow("Verdana") << QStringLiteral("Verdana") << dejaVu << false << false;
    // The weight is part of the name here, so the lookup has to return a bold flag together with
    // the family.
    QTest::newRow("Arial Black is bold") << QStringLiteral("Arial Black") << sans << true << false;
    QTest::newRow("TAHOMA") << QStringLiteral("TAHOMA") << dejaVu << false << false;
    QTest::newRow("arial.ttf") << QStringLiteral("arial.ttf") << sans << false << false;
    QTest::newRow("arialbd.ttf is bold") << QStringLiteral("arialbd.ttf") << sans << true << false;
    QTest::newRow("ARIALBI.TTF is bold italic") << QStringLiteral("ARIALBI.TTF") << sans << true << true;
    QTest::newRow("verdana.ttf") << QStringLiteral("verdana.ttf") << dejaVu << false << false;
    // The folder is written with backslashes, so the file name has to be cut at those and not just
    // at forward slashes.
    QTest::newRow("a font file with its folder")
        << QStringLiteral("C:\\Windows\\Fonts\\arialbd.ttf") << sans << true << false;
    // A name outside the substitutions comes back unchanged when that family is installed, instead
    // of falling to the default as the last row does.
    QTest::newRow("installed families stand for themselves")
        << QStringLiteral("DejaVu Serif") << QStringLiteral("DejaVu Serif") << false << false;
    QTest::newRow("empty is the default") << QString() << sans << false << false;
    QTest::newRow("unknown is the default") << QStringLiteral("Wingdings") << sans << false << false;
}

void TestSurfacePainter::fontTable()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    // The extra parentheses hide the commas of the braced value from the macro, which would
    // otherwise see more than two arguments.
    QCOMPARE(charts::fontFace(name), (charts::FontFace { family, bold, italic }));
    QCOMPARE(charts::fontFamily(name), family);
    // The face is installed, so the font resolves to it and not to a fallback.
    const QFontInfo info(charts::qtFont({ name, 200.0, false, false }, 100));
    QCOMPARE(info.family(), family);
    // The font was requested with both style flags false, so a bold or italic result can come from
    // the name alone.
    QCOMPARE(info.bold(), bold);
    QCOMPARE(info.italic(), italic);
}

void TestSurfacePainter::realMetricsScaleWithTheSize()
{
    const charts::FontTextMetrics metrics;
    const QString text = QStringLiteral("AF: 57,5 %");
    const QSizeF small = metrics.measure(text, { QStringLiteral("Arial"), 200.0, false, false });
    const QSizeF large = metrics.measure(text, { QStringLiteral("Arial"), 400.0, false, false });
    // Doubling the size must double the width to one part in a million. Widths rounded to whole
    // pixels would miss this, and a text measured at one size could not be scaled to another.
    QVERIFY2(qAbs(large.width() - 2.0 * small.width()) < 1e-6 * large.width(),
             qPrintable(QStringLiteral("%1 against %2").arg(small.width()).arg(large.width())));
    // A line of Liberation Sans is about 1.15 em high; a character of this
    // text about half an em wide.
    QVERIFY2(small.height() > 200.0 * 1.05 && small.height() < 200.0 * 1.3,
             qPrintable(QString::number(small.height())));
    // The text has 10 characters, so at size 200 the width must lie between 700 and 1400.
    QVERIFY2(small.width() > 200.0 * 0.35 * text.size() && small.width() < 200.0 * 0.7 * text.size(),
             qPrintable(QString::number(small.width())));
    const QSizeF verdana = metrics.measure(text, { QStringLiteral("Verdana"), 200.0, false, false });
    QVERIFY2(verdana.width() > small.width(), "DejaVu Sans sets wider than Liberation Sans");
    const QSizeF bold = metrics.measure(text, { QStringLiteral("Arial"), 200.0, true, false });
    QVERIFY(bold.width() > small.width());
}

void TestSurfacePainter::paintsWhereTheExtentsSay()
{
    DrawingSurface surface;
    drawSample(surface);
    const QImage image = charts::renderImage(surface, 96.0);
    QCOMPARE(image.size(), QSize(96, 48));

    // 96 pixels over 100 extent units; multiplying a point in extents by this gives its pixel.
    const double unit = 0.96;
    // Inside the solid box, inside and outside the transparent one.
    QVERIFY(isColor(image, QPointF(30, 25) * unit, QColor(0, 0, 255)));
    // (65, 35) becomes pixel (62, 34), near the lower left corner of the second box and clear of
    // the red text in its middle.
    QVERIFY(isColor(image, QPointF(65, 35) * unit, Qt::white));
    QVERIFY(isColor(image, QPointF(5, 45) * unit, Qt::white));
    // Outlines in the line colour, within a pixel of where the extents put them.
    const auto black = [](QColor c) {
        return c == Qt::black;
    };
    // The solid box's top edge lies at y = 10 * 0.96 = 9.6. The window spans three columns across
    // it, so an unbroken line gives at least three black pixels.
    QVERIFY(countPixels(image, QRect(QPoint(28, 8), QPoint(30, 11)), black) >= 3);
    // The same for the second box's right edge, at x = 95 * 0.96 = 91.2, over three rows.
    QVERIFY(countPixels(image, QRect(QPoint(90, 35), QPoint(92, 37)), black) >= 3);
    // The solid box covers 9.6 to 48 across and 9.6 to 38.4 down. This window starts about two
    // pixels inside, so a black pixel here would mean a misplaced or too thick outline.
    QCOMPARE(countPixels(image, QRect(QPoint(12, 12), QPoint(46, 36)), black), 0);
    // The red text sits centred in the transparent box, below its position.
    const int inText = countPixels(image, QRect(QPoint(63, 17), QPoint(85, 35)), reddish);
    QVERIFY2(inText > 20, qPrintable(QString::number(inText)));
    QCOMPARE(countPixels(image, QRect(QPoint(0, 0), QPoint(55, 47)), reddish), 0);
    // Red above row 15 would mean that the position was taken as the baseline or the middle of the
    // text instead of its top.
    QCOMPARE(countPixels(image, QRect(QPoint(60, 0), QPoint(90, 14)), reddish), 0);
}

void TestSurfacePainter::hatchingLeavesGaps()
{
    DrawingSurface surface;
    surface.setDrawingSize(1440.0, 1440.0);
    surface.setFillColor(Blue);
    surface.setFillStyle(FillStyle::DownwardDiagonal);
    // No extents were set, so coordinates run in the units of the drawing size and this rectangle
    // covers the whole 96 × 96 picture.
    surface.drawRectangle(0.0, 0.0, 1440.0, 1440.0);
    const QImage image = charts::renderImage(surface, 96.0);
    // 50 × 50 pixels, 2500 in all, well away from the outline. Both counts are lower limits within
    // that total, so a solid fill or an empty one fails.
    const QRect inside(20, 20, 50, 50);
    const int blue = countPixels(image, inside, [](QColor c) { return c.blue() > 200 && c.red() < 50; });
    const int white = countPixels(image, inside, [](QColor c) { return c == Qt::white; });
    QVERIFY2(blue > 100 && white > 1000,
             qPrintable(QStringLiteral("%1 blue, %2 white").arg(blue).arg(white)));
    // Lines run from top left to bottom right: a pixel and its lower-right
    // neighbour share a colour.
    const QPoint first = [&] {
        // Row 40 is searched from x = 30 to 59, which leaves room for the two diagonal steps
        // checked below.
        for (int x = 30; x < 60; ++x)
            if (image.pixelColor(x, 40).blue() > 200 && image.pixelColor(x, 40).red() < 50)
                return QPoint(x, 40);
        // A default QPoint is (0, 0) and counts as null, which cannot be confused with a hit
        // because y is 40 there.
        return QPoint();
    }();
    QVERIFY(!first.isNull());
    QCOMPARE(image.pixelColor(first + QPoint(1, 1)), image.pixelColor(first));
    QCOMPARE(image.pixelColor(first + QPoint(2, 2)), image.pixelColor(first));
}

void TestSurfacePainter::halvingTheSizePaintsAtHalfSize()
{
    DrawingSurface surface;
    drawSample(surface);
    // The size changes after the shapes were recorded. The extents stay at 100 × 50, so the same
    // shapes land at 48 / 100 = 0.48 pixel per unit.
    surface.setDrawingSize(720.0, 360.0);
    const QImage image = charts::renderImage(surface, 96.0);
    QCOMPARE(image.size(), QSize(48, 24));
    const double unit = 0.48;
    QVERIFY(isColor(image, QPointF(30, 25) * unit, QColor(0, 0, 255)));
    // (55, 25) lies in the gap between the boxes, which end at 50 and start at 60; a picture still
    // scaled at 0.96 would be blue at this pixel.
    QVERIFY(isColor(image, QPointF(55, 25) * unit, Qt::white));
    QVERIFY(isColor(image, QPointF(5, 45) * unit, Qt::white));
}

void TestSurfacePainter::pngReplacesTheFileWhole()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("grafico.png"));
    // The old content cannot be loaded as a PNG, so a successful load proves that the file was
    // replaced.
    QVERIFY(writeFile(path, "not a picture"));
    DrawingSurface surface;
    drawSample(surface);
    QString error;
    QVERIFY2(charts::writePng(surface, path, 192.0, &error), qPrintable(error));
    QImage read;
    QVERIFY(read.load(path, "PNG"));
    // One inch by half an inch at 192 dpi is 192 × 96 pixels, with the solid box from 19.2 to 96
    // across and 19.2 to 76.8 down.
    QCOMPARE(read.size(), QSize(192, 96));
    QVERIFY(isColor(read, QPointF(60, 50), QColor(0, 0, 255)));
    // No temporary file is left beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList { QStringLiteral("grafico.png") });
}

void TestSurfacePainter::pngFailureLeavesTheFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("grafico.png"));
    QVERIFY(writeFile(path, "previous"));
    // Counting the files as well as comparing the content catches a temporary file left behind by
    // a failed write.
    const auto unchanged = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll() == "previous"
            && QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size() == 1;
    };

    // No size has been set on this surface, so the failure comes before anything is written.
    DrawingSurface empty;
    QString error;
    QVERIFY(!charts::writePng(empty, path, 96.0, &error));
    QCOMPARE(error, QStringLiteral("El gráfico no tiene un tamaño que se pueda dibujar"));
    QVERIFY(unchanged());

    DrawingSurface surface;
    drawSample(surface);
    // Cleared before each attempt, so that a message from the previous failure cannot satisfy the
    // next check.
    error.clear();
    // The target is the folder itself, which cannot be replaced by a file.
    QVERIFY(!charts::writePng(surface, folder.path(), 96.0, &error));
    QVERIFY2(error.startsWith(QStringLiteral("No se pudo escribir el archivo ")), qPrintable(error));
    QVERIFY(unchanged());

    // A folder the picture cannot be written into keeps the old file whole.
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    // Asked after the permissions are taken away: an account such as root can still write, and
    // then the failure under test cannot be provoked.
    const bool stillWritable = QFileInfo(folder.path()).isWritable();
    error.clear();
    const bool written = charts::writePng(surface, path, 96.0, &error);
    // The rights return before any check, because a failing check or the skip leaves the function
    // at once and the temporary folder could then not be cleaned up.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (stillWritable)
        QSKIP("the account running the test writes into read-only folders");
    QVERIFY(!written);
    QVERIFY2(error.startsWith(QStringLiteral("No se pudo escribir el archivo ")), qPrintable(error));
    QVERIFY(unchanged());
}

void TestSurfacePainter::installDrawingServesCommon()
{
    // The painter hook is global, so this holds as long as no earlier test has installed it.
    QCOMPARE(common::drawingPainter(), nullptr);
    charts::installDrawing();
    QVERIFY(common::drawingPainter() != nullptr);
    DrawingSurface surface;
    const charts::FontTextMetrics real;
    // The surface measures through the installed metrics, so its width must equal what the real
    // font metrics give for the surface's own font.
    QCOMPARE(surface.textWidth(QStringLiteral("Ilm")),
             real.measure(QStringLiteral("Ilm"), surface.font()).width());

    QTemporaryDir folder;
    drawSample(surface);
    const QString path = folder.filePath(QStringLiteral("por-common.png"));
    QString error;
    QVERIFY2(common::drawingPainter()->writePng(surface, path, 96.0, &error), qPrintable(error));
    QVERIFY(QFileInfo::exists(path));
    // Both hooks are process-wide and are removed again, which leaves the surface without the real
    // metrics and the painter.
    common::setTextMetrics(nullptr);
    common::setDrawingPainter(nullptr);
}

VENNICK_TEST_GUI_MAIN(TestSurfacePainter)
#include "tst_surfacepainter.moc"
