// The launcher panel's pictures as the generator draws them for a small
// crest table: every name the panel loads, as JPEG at its size; the
// backgrounds drawn on inside the outline with a rim that follows the
// table's edge; the buttons, the caption strips and the frame's right strip
// matching the background beneath their places, and the program buttons'
// row left alike in every view; and the tables the generator refuses.

#include "common/tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegion>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

// A coarse crest: the body in strips, the band wider than the body's foot,
// its lower edge slanting and the tip below.
const char kCrest[] = "# left, top, right, bottom\n"
                      "# a coarse crest for the tests\n"
                      "300, 26, 680, 648\n"
                      "200, 81, 780, 648\n"
                      "160, 200, 820, 560\n"
                      "143, 300, 838, 500\n"
                      "\n"
                      "183, 648, 828, 734\n"
                      "211, 734, 800, 740\n"
                      "260, 740, 740, 748\n"
                      "337, 748, 655, 770\n"
                      "380, 770, 600, 800\n"
                      "430, 800, 530, 830\n"
                      "470, 830, 485, 841\n";

// Builds the expected outline from the same text the generator is given, so the two can be
// compared pixel by pixel. Overlapping rectangles simply merge in the region, and the empty piece
// after the last newline is skipped like the blank line in the middle.
QRegion crestRegion()
{
    QRegion r;
    for (const QByteArray &line : QByteArray(kCrest).split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> v = line.split(',');
        // Right and bottom in the table are exclusive, while a QRect made from two points includes
        // both corners, hence the - 1. The row 470, 830, 485, 841 covers columns 470 to 484 and
        // rows 830 to 840, 15 by 11 pixels.
        r += QRect(QPoint(v[0].trimmed().toInt(), v[1].trimmed().toInt()),
                   QPoint(v[2].trimmed().toInt() - 1, v[3].trimmed().toInt() - 1));
    }
    return r;
}

struct Run
{
    int exitCode = -1;
    QString errors;
};

Run runGenerator(const QString &out, const QString &table)
{
    QProcess process;
    process.start(qEnvironmentVariable("VENNICK_MAKEPELLORAPICTURES"), { out, table });
    process.waitForFinished(60000);
    // A crash gives -1, which matches neither the 0 expected for a good table nor the 1 expected
    // for a refused one.
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
             QString::fromLocal8Bit(process.readAllStandardError()) };
}

// A short write counts as failure. The file is closed when `f` goes out of scope, so the data is
// handed over before the caller starts the generator.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The mean difference per channel between two pictures over the pixels of
// `area` (in `a`'s coordinates) that lie in `within`, `b` taken at `offset`.
double meanDifference(const QImage &a, const QImage &b, const QPoint &offset, const QRegion &within)
{
    double sum = 0;
    long count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // The region is tested after the shift, so it is in `b`'s coordinates and must lie
            // inside `b`. With offset (238, 209), pixel (0, 0) of `a` is tested and compared at
            // (238, 209).
            if (!within.contains(QPoint(x, y) + offset))
                continue;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(QPoint(x, y) + offset);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
            // Each pixel counts once per channel, which keeps the result on the 0 to 255 scale:
            // differences of 3, 0 and 3 in a single pixel give 2.
            count += 3;
        }
    // With no pixel in the region the result is 0, the same as for a perfect match.
    return count ? sum / count : 0;
}

// Spans the four button places used further down: from the first left edge, 238, to the last one
// plus a button's width, 618 + 110 = 728, which makes 490. The height is that of one button.
const QRect kButtonsRow(238, 209, 490, 110);

} // namespace

// The generator runs once in initTestCase, and the picture tests then only read what it left in
// m_out. Qt Test calls each _data function before the test of the same name and runs that test
// once per row. The refusal test stands apart: it starts the generator again for every row, in a
// folder of its own.
class TestPelloraPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyPictureIsJpegAtItsSize_data();
    void everyPictureIsJpegAtItsSize();
    void backgroundsFitTheOutline_data();
    void backgroundsFitTheOutline();
    void picturesMatchTheBackgroundBeneathThem_data();
    void picturesMatchTheBackgroundBeneathThem();
    void refusesABadTable_data();
    void refusesABadTable();

private:
    // A picture that cannot be loaded comes back as a null image, not as an error.
    QImage picture(const QString &name) const { return QImage(m_out + QLatin1Char('/') + name + ".jpg"); }

    // A member, because the pictures beneath it are read by tests that run after initTestCase has
    // returned.
    std::unique_ptr<testsupport::ScratchFolders> m_scratch;
    QString m_out;
};

void TestPelloraPictures::initTestCase()
{
    // A failure in initTestCase keeps Qt Test from running the other tests, so a missing generator
    // is reported once here and not as a failure in every row.
    QVERIFY(!qEnvironmentVariableIsEmpty("VENNICK_MAKEPELLORAPICTURES"));
    m_scratch = std::make_unique<testsupport::ScratchFolders>(QStringLiteral("pellorapictures"));
    const QString table = m_scratch->root() + "/contorno.txt";
    QVERIFY(writeFile(table, kCrest));
    // A folder not there yet: the generator makes it.
    m_out = m_scratch->installDir() + "/datoslocales/mask";
    const Run run = runGenerator(m_out, table);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
}

void TestPelloraPictures::everyPictureIsJpegAtItsSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    const QSize window(1007, 845);
    for (const char *n : { "fondo0", "fondo1" })
        QTest::newRow(n) << QString::fromLatin1(n) << window;
    // White but for the card's foot: the match with fondo1 tells the rest.
    QTest::newRow("webizquierdo") << QStringLiteral("webizquierdo") << QSize(20, 289);
    for (int n = 0; n < 4; ++n) {
        for (const char *look : { "_off", "_over", "_on", "_off_ni" }) {
            const QString name = QStringLiteral("op%1%2").arg(n).arg(QLatin1String(look));
            QTest::newRow(qPrintable(name)) << name << QSize(110, 110);
        }
        QTest::addRow("op%d_fondo", n) << QStringLiteral("op%1_fondo").arg(n) << window;
        QTest::addRow("menu%d", n) << QStringLiteral("menu%1").arg(n) << QSize(648, 100);
    }
    for (const char *look : { "off", "over", "on" }) {
        QTest::addRow("x_%s", look) << QStringLiteral("x_%1").arg(QLatin1String(look)) << QSize(44, 44);
        for (const char *button : { "web_", "buzon_", "ayuda_" }) {
            const QString name = QLatin1String(button) + QLatin1String(look);
            QTest::newRow(qPrintable(name)) << name << QSize(80, 80);
        }
    }
}

void TestPelloraPictures::everyPictureIsJpegAtItsSize()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QImageReader reader(m_out + QLatin1Char('/') + name + ".jpg");
    // Asked before read(), because the reader no longer reports a format once the image has been
    // read. A missing file fails here too, with an empty format.
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    // Every one drawn on: shading and symbols give many colours.
    QSet<QRgb> colours;
    // Samples every second pixel both ways and keeps the top four bits of each channel, so that
    // small JPEG variations mostly fall together: 0x12 and 0x1D both become 0x10. The mask also
    // drops the alpha.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y) & 0xF0F0F0);
    QVERIFY2(colours.size() >= (name == QLatin1String("webizquierdo") ? 2 : 12),
             qPrintable(QStringLiteral("%1 colours").arg(colours.size())));
}

void TestPelloraPictures::backgroundsFitTheOutline_data()
{
    QTest::addColumn<QString>("name");
    for (const char *n : { "fondo0", "fondo1", "op0_fondo", "op1_fondo", "op2_fondo", "op3_fondo" })
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestPelloraPictures::backgroundsFitTheOutline()
{
    QFETCH(QString, name);
    const QImage image = picture(name);
    QVERIFY(!image.isNull());
    const QRegion outline = crestRegion();
    QSet<QRgb> colours;
    // The region yields rectangles that do not overlap, and their bottom and right are inclusive.
    // Only points inside the outline are sampled, so whatever surrounds the crest cannot add to
    // the count. The mask keeps five bits per channel here, finer than in the size test.
    for (const QRect &r : outline)
        for (int y = r.top(); y <= r.bottom(); y += 3)
            for (int x = r.left(); x <= r.right(); x += 3)
                colours.insert(image.pixel(x, y) & 0xF8F8F8);
    QVERIFY2(colours.size() >= 200, qPrintable(QStringLiteral("%1 colours").arg(colours.size())));

    // The program buttons lie over the same row in every view: nothing of
    // a view is drawn there.
    const QImage loading = picture(QStringLiteral("fondo0"));
    // The copied row starts at (0, 0), so the row's top left corner is passed as the offset to
    // line it up with the full background. For fondo0 the row is compared with itself and gives 0.
    const double rowDifference
        = meanDifference(image.copy(kButtonsRow), loading, kButtonsRow.topLeft(), QRegion(kButtonsRow));
    QVERIFY2(rowDifference < 1,
             qPrintable(QStringLiteral("the buttons' row differs by %1").arg(rowDifference)));

    // Wherever the table's edge runs straight down, the rim runs along it:
    // a dark cut, then bright metal a few pixels in.
    const QRect box = outline.boundingRect();
    // The outline's extent on one row, from its leftmost to its rightmost pixel. At y = 100 the
    // two upper body rectangles overlap and the wider one decides: 200 to 779.
    const auto span = [&](int y) {
        return outline.intersected(QRect(0, y, 1007, 1)).boundingRect();
    };
    int checked = 0;
    // Ten rows are left out at either end because the straightness test below looks ten rows up
    // and down.
    for (int y = box.top() + 10; y < box.bottom() - 10; ++y) {
        const QRect row = span(y);
        // The metal is looked for up to 8 pixels in from each side, so a very narrow row would
        // bring the two rims too close together to tell apart.
        if (row.width() < 40)
            continue;
        for (const auto &[edge, inwards] : { std::pair(row.left(), 1), std::pair(row.right(), -1) }) {
            bool straight = true;
            // An edge is straight when it keeps its column over 21 rows. The topmost rectangle's
            // left edge, 300, holds for rows 26 to 80, so rows 36 to 70 are checked; row 71 is
            // not, since ten rows below it the edge has jumped to 200.
            for (int d = -10; straight && d <= 10; ++d)
                straight = (inwards > 0 ? span(y + d).left() : span(y + d).right()) == edge;
            if (!straight)
                continue;
            ++checked;
            const int cut = qGray(image.pixel(edge, y));
            int metal = 0;
            // The brightest of six pixels is taken, so the metal may peak anywhere from 3 to 8
            // pixels in.
            for (int d = 3; d <= 8; ++d)
                metal = std::max(metal, qGray(image.pixel(edge + inwards * d, y)));
            QVERIFY2(cut < 90 && metal > 140,
                     qPrintable(QStringLiteral("row %1 column %2: cut %3, metal %4")
                                    .arg(y)
                                    .arg(edge)
                                    .arg(cut)
                                    .arg(metal)));
        }
    }
    // Guards against a loop that skips everything and so passes. This crest gives 590 straight
    // rows on each side, 1180 checks in all.
    QVERIFY(checked > 300);
}

void TestPelloraPictures::picturesMatchTheBackgroundBeneathThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QString>("background");
    // Left edges of the four places, all at y = 209. In a name such as op0_p2_off the first digit
    // picks the place, here 238, and the second the program drawn there.
    const int lefts[] = { 238, 357, 487, 618 };
    for (int n = 0; n < 4; ++n)
        for (const char *look : { "_off", "_over", "_on", "_off_ni" })
            for (const char *background : { "fondo0", "fondo1", "op1_fondo" })
                QTest::addRow("op%d%s on %s", n, look, background)
                    << QStringLiteral("op%1%2").arg(n).arg(QLatin1String(look)) << QPoint(lefts[n], 209)
                    << QString::fromLatin1(background);
    // Another program's button drawn for a place fits that place.
    for (int n = 0; n < 4; ++n)
        for (int k = 0; k < 3; ++k)
            if (k != n)
                for (const char *look : { "_off", "_off_ni" })
                    QTest::addRow("op%d_p%d%s on fondo0", n, k, look)
                        << QStringLiteral("op%1_p%2%3").arg(n).arg(k).arg(QLatin1String(look))
                        << QPoint(lefts[n], 209) << QStringLiteral("fondo0");
    const struct
    {
        const char *name;
        QPoint place;
    } band[] = {
        { "x", { 773, 640 } }, { "web", { 386, 632 } }, { "buzon", { 288, 632 } }, { "ayuda", { 577, 632 } }
    };
    for (const auto &b : band)
        for (const char *look : { "_off", "_over", "_on" })
            for (const char *background : { "fondo0", "fondo1" })
                QTest::addRow("%s%s on %s", b.name, look, background) << QLatin1String(b.name)
                        + QLatin1String(look) << b.place << QString::fromLatin1(background);
    // Each caption strip is compared only with its own program's view.
    for (int n = 0; n < 4; ++n)
        QTest::addRow("menu%d", n) << QStringLiteral("menu%1").arg(n) << QPoint(179, 632)
                                   << QStringLiteral("op%1_fondo").arg(n);
    // The strip is 289 high, so from y = 343 it ends at 632, exactly where the caption strips
    // begin.
    QTest::newRow("webizquierdo") << QStringLiteral("webizquierdo") << QPoint(722, 343)
                                  << QStringLiteral("fondo1");
}

void TestPelloraPictures::picturesMatchTheBackgroundBeneathThem()
{
    QFETCH(QString, name);
    QFETCH(QPoint, place);
    QFETCH(QString, background);
    const QImage image = picture(name);
    const QImage under = picture(background);
    QVERIFY(!image.isNull() && !under.isNull());
    // Along the picture's border, where the outline shows it, it continues
    // what lies around it.
    const QRect inner = image.rect().adjusted(2, 2, -2, -2);
    // A ring two pixels wide. What lies further in is the picture's own drawing and may differ
    // from the background.
    QRegion border = QRegion(image.rect()).subtracted(inner);
    if (name == QLatin1String("webizquierdo"))
        border = QRegion(0, 289 - 18, 20, 18); // its foot below the page: the card's
    // The outline is moved into the picture's coordinates to cut the border, and the result is
    // moved back for meanDifference, which expects window coordinates. The cut matters for the
    // caption strips: they start at column 179 but the band only at 183, so their left border is
    // left out.
    const QRegion visible = crestRegion().translated(-place);
    const double difference
        = meanDifference(image, under, place, border.intersected(visible).translated(place));
    // Both pictures have been through JPEG separately, so the limit leaves room for the losses of
    // each.
    QVERIFY2(difference < 6, qPrintable(QStringLiteral("differs by %1").arg(difference)));
}

void TestPelloraPictures::refusesABadTable_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("said");
    // A null array, as opposed to an empty one, means that no table is written at all.
    QTest::newRow("missing") << QByteArray() << QStringLiteral("cannot read the outline table");
    QTest::newRow("three numbers") << QByteArray("# comment\n490, 26, 508\n")
                                   << QStringLiteral("contorno.txt:2:");
    QTest::newRow("not a number") << QByteArray("490, 26, 508, 82x\n") << QStringLiteral("contorno.txt:1:");
    // Left equals right, and as the right edge is exclusive nothing is left between them. The good
    // first row shows that one bad row is enough to refuse the table.
    QTest::newRow("empty rectangle") << QByteArray("490, 26, 508, 824\n508, 27, 508, 808\n")
                                     << QStringLiteral("contorno.txt:2: an empty rectangle");
    // The bottom may be at most 845, the window's height; 846 is one too many.
    QTest::newRow("past the window") << QByteArray("490, 26, 508, 846\n")
                                     << QStringLiteral("outside the window");
    QTest::newRow("negative") << QByteArray("-1, 26, 508, 824\n") << QStringLiteral("outside the window");
    QTest::newRow("only comments") << QByteArray("# left, top, right, bottom\n\n")
                                   << QStringLiteral("no rectangle");
}

void TestPelloraPictures::refusesABadTable()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, said);
    testsupport::ScratchFolders scratch(QStringLiteral("pellorabadtable"));
    // The file name matters: the expected messages quote it together with the line number.
    const QString path = scratch.root() + "/contorno.txt";
    if (!table.isNull())
        QVERIFY(writeFile(path, table));
    const QString out = scratch.root() + "/mask";
    const Run run = runGenerator(out, path);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(said), qPrintable(run.errors));
    // A refused table must leave no picture behind. The list is also empty when the folder was
    // never made, so either outcome passes.
    QVERIFY(QDir(out).entryList(QDir::Files).isEmpty());
}

VENNICK_TEST_MAIN_OF(QGuiApplication, TestPelloraPictures)
#include "tst_pellorapictures.moc"
