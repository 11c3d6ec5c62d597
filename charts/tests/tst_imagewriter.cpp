// Writing chart pictures: the format by extension or forced, transparency
// where the format has none, and the replacement of a file only when the
// new picture is whole.
#include "charts/imagewriter.h"
#include "charts/tests/support/guimain.h"

#include <QPainter>
#include <QThread>
#include <QtTest>

#include <future>
#include <stdexcept>

using charts::ImageFormat;
using charts::WriteMode;

// Makes the enums storable in QVariant, which the test data columns use; addColumn and QFETCH on
// them do not compile without it. It has to stand outside the namespaces and before the first use.
Q_DECLARE_METATYPE(charts::ImageFormat)
Q_DECLARE_METATYPE(charts::WriteMode)

namespace {

// Formats are recognised by their leading bytes and not by the file name, because some rows write
// PNG data into a file called x.bmp or x.jpg.
const QByteArray PngMagic("\x89PNG\r\n\x1a\n", 8);
const QByteArray BmpMagic("BM");
const QByteArray JpegMagic("\xff\xd8\xff", 3);

// Gives an empty array when the file cannot be opened, which never equals one of the non-empty
// signatures above, so a missing file fails the comparison.
QByteArray fileStart(const QString &path, int size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

// A missing file and an empty one both give an empty array. Two missing files would thus compare
// equal, so one side of a comparison must be known to have content.
QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. A short write counts as failure, and the file is closed when
// the function returns, so the data can be read back at once.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Transparent, with an opaque red square at (2, 2) - (5, 5) and a half
// transparent blue one at (8, 2) - (11, 5).
QImage sample()
{
    QImage image(16, 8, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without this fill the area around the squares would be
    // random.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(2, 2, 4, 4, QColor(255, 0, 0));
    painter.fillRect(8, 2, 4, 4, QColor(0, 0, 255, 128));
    return image;
}

// Hidden and system entries are listed too, so a temporary file left behind by the writer shows up
// in the exact comparisons made with this list. Folders are not listed.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the rows for the slot
// of the same name, which then runs once for each row.
class TestImageWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatFollowsTheName_data();
    void formatFollowsTheName();
    void transparencyWhereTheFormatHasNone();
    void opaquePicturesHaveNoAlpha();
    void pngKeepsPixelsAndDensity_data();
    void pngKeepsPixelsAndDensity();
    void replacesTheFileWhole_data();
    void replacesTheFileWhole();
    void failureLeavesTheEarlierFile_data();
    void failureLeavesTheEarlierFile();
    void unwritableFolder_data();
    void unwritableFolder();
    void writesOnWorkerThreads();
    void paintedPicturesShownInTurn();
};

void TestImageWriter::formatFollowsTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ImageFormat>("format");
    QTest::addColumn<WriteMode>("mode");
    QTest::addColumn<QByteArray>("magic");

    // The case of the extension must not matter, hence the capitals here and the mixed case in the
    // rows below.
    QTest::newRow(".PNG in capitals") << "x.PNG" << ImageFormat::ByExtension << WriteMode::NoSync << PngMagic;
    QTest::newRow(".bmp") << "x.bmp" << ImageFormat::ByExtension << WriteMode::NoSync << BmpMagic;
    QTest::newRow(".Bmp, durable") << "x.Bmp" << ImageFormat::ByExtension << WriteMode::Durable << BmpMagic;
    QTest::newRow(".jpg") << "x.jpg" << ImageFormat::ByExtension << WriteMode::NoSync << JpegMagic;
    QTest::newRow(".JPEG") << "x.JPEG" << ImageFormat::ByExtension << WriteMode::NoSync << JpegMagic;
    QTest::newRow("other extensions are PNG")
        << "x.gra" << ImageFormat::ByExtension << WriteMode::NoSync << PngMagic;
    QTest::newRow("no extension is PNG") << "x" << ImageFormat::ByExtension << WriteMode::NoSync << PngMagic;
    // A forced format wins over the extension: the name says BMP, yet the file must start with the
    // PNG signature.
    QTest::newRow("PNG into x.bmp") << "x.bmp" << ImageFormat::Png << WriteMode::NoSync << PngMagic;
    QTest::newRow("PNG into x.jpg, durable") << "x.jpg" << ImageFormat::Png << WriteMode::Durable << PngMagic;
}

void TestImageWriter::formatFollowsTheName()
{
    QFETCH(QString, name);
    QFETCH(ImageFormat, format);
    QFETCH(WriteMode, mode);
    QFETCH(QByteArray, magic);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The folder has to exist beforehand, as writeImage fails for a missing one (see
    // failureLeavesTheEarlierFile).
    QDir(folder.path()).mkdir(QStringLiteral("gra"));
    // Callers join their paths with "\".
    const QString path = QString(folder.path() + QStringLiteral("/gra/") + name)
                             .replace(QLatin1Char('/'), QLatin1Char('\\'));
    QString error;
    QVERIFY2(charts::writeImage(sample(), path, format, mode, &error), qPrintable(error));
    // The result is looked up with forward slashes. Where a backslash is an ordinary character in
    // file names, a writer that did not translate it would create a file with another name, and
    // nothing would be found here.
    const QString written = folder.filePath(QStringLiteral("gra/") + name);
    QCOMPARE(fileStart(written, int(magic.size())), magic);
    QImage read;
    // No format is passed, so the content can decide, and PNG data inside x.bmp still loads.
    QVERIFY(read.load(written));
    QCOMPARE(read.size(), QSize(16, 8));
    // The folder holds just the picture, under the name as given with its capitals, and no
    // temporary file beside it.
    QCOMPARE(filesIn(folder.filePath(QStringLiteral("gra"))), QStringList { name });
}

void TestImageWriter::transparencyWhereTheFormatHasNone()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString bmp = folder.filePath(QStringLiteral("x.bmp"));
    const QString png = folder.filePath(QStringLiteral("x.png"));
    QVERIFY(charts::writeImage(sample(), bmp));
    QVERIFY(charts::writeImage(sample(), png));

    const QImage flat(bmp);
    // A fully transparent pixel comes out white in a format without transparency, not black.
    QCOMPARE(flat.pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(flat.pixelColor(3, 3), QColor(255, 0, 0));
    // Half transparent blue over white.
    const QColor blended = flat.pixelColor(9, 3);
    // With alpha 128, white contributes 255 - 128 = 127 to each channel and the blue adds 128 to
    // its own, giving about (127, 127, 255). The margin of 2 allows for rounding.
    QVERIFY2(qAbs(blended.red() - 127) <= 2 && qAbs(blended.green() - 127) <= 2 && blended.blue() == 255,
             qPrintable(blended.name()));

    const QImage kept(png);
    QVERIFY(kept.hasAlphaChannel());
    // Only the alpha is compared, since a premultiplied pixel with alpha 0 keeps no colour.
    QCOMPARE(kept.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(kept.pixelColor(3, 3), QColor(255, 0, 0));
}

void TestImageWriter::opaquePicturesHaveNoAlpha()
{
    // The format has an alpha channel but every pixel is opaque, so the writer must judge by the
    // pixels and not by the format to leave the channel out.
    QImage opaque(20, 10, QImage::Format_ARGB32_Premultiplied);
    opaque.fill(QColor(10, 200, 30));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("mask.png"));
    QVERIFY(charts::writeImage(opaque, path));
    const QImage read(path);
    QVERIFY(!read.hasAlphaChannel());
    QCOMPARE(read.pixelColor(5, 5), QColor(10, 200, 30));
}

void TestImageWriter::pngKeepsPixelsAndDensity_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("alpha");

    // Colours that vary with both coordinates reveal swapped channels, rows or columns. Pixel (0,
    // 0) has blue 255 with alpha 0, a colour that would be lost if the picture went through a
    // premultiplied format.
    QImage straight(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        for (int x = 0; x < straight.width(); ++x)
            straight.setPixel(x, y, qRgba(x * 37, y * 51, 255 - x * 20, x * 40 + y * 3));
    }
    // The two densities differ, so exchanging the axes would be noticed.
    straight.setDotsPerMeterX(3780);
    straight.setDotsPerMeterY(2835);
    // The remainder keeps blue within a byte: the largest product, 8 * 2 * 17 = 272, becomes 16.
    QImage opaque(9, 3, QImage::Format_RGB32);
    for (int y = 0; y < opaque.height(); ++y) {
        for (int x = 0; x < opaque.width(); ++x)
            opaque.setPixel(x, y, qRgb(x * 28, 250 - y * 90, (x * y * 17) % 256));
    }
    QImage dot(1, 1, QImage::Format_ARGB32_Premultiplied);
    dot.fill(QColor(0, 128, 0, 64));
    QImage described = sample();
    described.setText(QStringLiteral("Title"), QStringLiteral("Gráfico"));

    QTest::newRow("premultiplied, half transparent") << sample() << true;
    QTest::newRow("straight alpha, own density") << straight << true;
    QTest::newRow("opaque") << opaque << false;
    QTest::newRow("one pixel") << dot << true;
    QTest::newRow("with a text") << described << true;
}

// The file holds what the image writer would have written: the same
// pixels (straight alpha), transparency only where there is some, the
// density kept.
void TestImageWriter::pngKeepsPixelsAndDensity()
{
    QFETCH(QImage, image);
    QFETCH(bool, alpha);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("x.png"));
    QVERIFY(charts::writeImage(image, path));
    QImage read;
    QVERIFY(read.load(path, "PNG"));
    QCOMPARE(read.hasAlphaChannel(), alpha);
    QCOMPARE(read.dotsPerMeterX(), image.dotsPerMeterX());
    QCOMPARE(read.dotsPerMeterY(), image.dotsPerMeterY());
    // Comparing two QImages looks at neither density nor texts, so these are checked one by one.
    QCOMPARE(read.textKeys(), image.textKeys());
    // The expected pixels come from Qt's own conversion, so a writer that removes the
    // premultiplication itself must round as Qt does. Green 128 at alpha 64 is stored as about 32,
    // and how it turns back depends on that rounding.
    const QImage expected = image.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(read.convertToFormat(QImage::Format_ARGB32), expected);
}

// These rows also serve unwritableFolder, so a mode added here is run by both tests.
void TestImageWriter::replacesTheFileWhole_data()
{
    QTest::addColumn<WriteMode>("mode");
    QTest::newRow("without waiting for the disk") << WriteMode::NoSync;
    QTest::newRow("durable") << WriteMode::Durable;
}

void TestImageWriter::replacesTheFileWhole()
{
    QFETCH(WriteMode, mode);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("grafico.png"));
    // The earlier content is no picture, so finding the PNG signature afterwards proves that it
    // was replaced.
    QVERIFY(writeFile(path, "not a picture"));
    QVERIFY(charts::writeImage(sample(), path, ImageFormat::ByExtension, mode));
    QCOMPARE(fileStart(path, 8), PngMagic);
    QCOMPARE(filesIn(folder.path()), QStringList { QStringLiteral("grafico.png") });

    // A new picture is readable by others, as any file the program writes,
    // not private as its temporary file was.
    const QString fresh = folder.filePath(QStringLiteral("nuevo.png"));
    QVERIFY(charts::writeImage(sample(), fresh, ImageFormat::ByExtension, mode));
    QVERIFY(QFileInfo(fresh).permissions() & QFileDevice::ReadOther);
}

// The names are relative to the folder the test prepares, which holds a file previo.png and a
// folder carpeta; falta is never created.
void TestImageWriter::failureLeavesTheEarlierFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("nullImage");
    QTest::addColumn<WriteMode>("mode");

    QTest::newRow("a folder that does not exist") << "falta/x.png" << false << WriteMode::NoSync;
    QTest::newRow("a folder that does not exist, durable") << "falta/x.png" << false << WriteMode::Durable;
    QTest::newRow("below a file") << "previo.png/x.png" << false << WriteMode::NoSync;
    QTest::newRow("the name of a folder") << "carpeta" << false << WriteMode::NoSync;
    QTest::newRow("the name of a folder, durable") << "carpeta" << false << WriteMode::Durable;
    // Here the target is the earlier file itself, so a null image must be refused before that file
    // is touched.
    QTest::newRow("no picture") << "previo.png" << true << WriteMode::NoSync;
}

void TestImageWriter::failureLeavesTheEarlierFile()
{
    QFETCH(QString, name);
    QFETCH(bool, nullImage);
    QFETCH(WriteMode, mode);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("carpeta")));
    const QString earlier = folder.filePath(QStringLiteral("previo.png"));
    QVERIFY(writeFile(earlier, "previous"));
    const QString path = folder.filePath(name);
    QString error;
    QVERIFY(
        !charts::writeImage(nullImage ? QImage() : sample(), path, ImageFormat::ByExtension, mode, &error));
    // Every kind of failure gives the same message, with the path exactly as the caller passed it.
    QCOMPARE(error, QStringLiteral("No se puede guardar la imagen '%1'").arg(path));
    QCOMPARE(fileContents(earlier), QByteArray("previous"));
    // The folder carpeta does not appear in this list, which holds files only; anything besides
    // previo.png would be a leftover of the failed write.
    QCOMPARE(filesIn(folder.path()), QStringList { QStringLiteral("previo.png") });
}

void TestImageWriter::unwritableFolder_data()
{
    replacesTheFileWhole_data();
}

void TestImageWriter::unwritableFolder()
{
    QFETCH(WriteMode, mode);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("grafico.bmp"));
    QVERIFY(writeFile(path, "previous"));
    // Only the folder loses its write permission; the file in it stays writable. A writer that
    // overwrote the file in place would succeed and fail the test, while one that needs a new file
    // beside it cannot create it.
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    // Has to be asked while the restricted permissions are in force; some accounts, such as root,
    // are not held back by them.
    const bool stillWritable = QFileInfo(folder.path()).isWritable();
    QString error;
    const bool written = charts::writeImage(sample(), path, ImageFormat::ByExtension, mode, &error);
    // Restored before any check can leave the function, because QTemporaryDir could not delete the
    // contents of a read-only folder.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (stillWritable)
        QSKIP("the account running the test writes into read-only folders");
    QVERIFY(!written);
    QCOMPARE(error, QStringLiteral("No se puede guardar la imagen '%1'").arg(path));
    QCOMPARE(fileContents(path), QByteArray("previous"));
    QCOMPARE(filesIn(folder.path()), QStringList { QStringLiteral("grafico.bmp") });
}

// A batch of writes on worker threads: after its wait every picture is in
// its file as writeImage writes it, a failed one makes the wait false and
// leaves the others written, and a batch that goes waits for its writes.
void TestImageWriter::writesOnWorkerThreads()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Written on this thread, as the reference for the PNG files that the workers write.
    const QString direct = folder.filePath(QStringLiteral("direct.png"));
    QVERIFY(charts::writeImage(sample(), direct));
    QStringList names;
    {
        // The inner block ends the life of the batch before the last check of the test.
        charts::ImageWrites writes;
        for (int i = 0; i < 6; ++i) {
            // Even numbers give PNG and odd ones BMP: p0.png, p1.bmp, p2.png and so on, so
            // names.at(1) is the first BMP.
            names << folder.filePath(QStringLiteral("p%1.%2").arg(i).arg(i % 2 ? "bmp" : "png"));
            writes.add(sample(), names.last());
        }
        QVERIFY(writes.wait());
        for (const QString &n : names)
            QCOMPARE(fileContents(n), fileContents(n.endsWith(QLatin1String("png")) ? direct : names.at(1)));
        // The loop compared p1.bmp only with itself, so its content needs this check of its own.
        QCOMPARE(fileStart(names.at(1), 2), BmpMagic);

        // The folder does not exist, so this write fails; the one added after it must still be
        // carried out.
        writes.add(sample(), folder.filePath(QStringLiteral("missing/p.png")));
        writes.add(sample(), folder.filePath(QStringLiteral("after.png")));
        QVERIFY(!writes.wait());
        QCOMPARE(fileContents(folder.filePath(QStringLiteral("after.png"))), fileContents(direct));
        // A failure is reported by one wait only: with nothing added since, the next one succeeds.
        QVERIFY(writes.wait());

        // Deliberately not followed by a wait: the destructor at the end of the block has to
        // finish this write, or the comparison after it finds no file.
        writes.add(sample(), folder.filePath(QStringLiteral("last.png")));
    }
    QCOMPARE(fileContents(folder.filePath(QStringLiteral("last.png"))), fileContents(direct));
}

// A painting's picture reaches its sink on the caller's thread once painted,
// at the latest at wait; one still being painted when the next is shown is
// left out, not waited for; its writes wait for it; a painting that fails
// shows nothing and its writes fail.
void TestImageWriter::paintedPicturesShownInTurn()
{
    struct Sink : charts::PictureSink
    {
        // A QCOMPARE that fails here leaves only this function, so the picture is not appended and
        // the counts checked by the test come out short. Of the map only the number of areas is
        // kept.
        void setPicture(const QImage &picture, const QList<charts::ImageMapArea> &map) override
        {
            QCOMPARE(QThread::currentThread(), qApp->thread());
            shown.append({ picture, map.size() });
        }
        QList<std::pair<QImage, qsizetype>> shown;
    } sink;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString direct = folder.filePath(QStringLiteral("direct.png"));
    QVERIFY(charts::writeImage(sample(), direct));
    // Declared after the sink and the folder, and so destroyed before them: both still exist while
    // the batch finishes what is pending.
    charts::ImageWrites writes;
    // Held until the test lets it go, so that its picture is not there yet.
    std::promise<void> release;
    // A shared future can be copied into the painting's lambda. If a check leaves the test early,
    // destroying the promise makes the future ready, so the painting does not wait forever.
    std::shared_future<void> released = release.get_future().share();
    const std::shared_future<QImage> first = writes.paint([released] {
        released.wait();
        return sample();
    });
    // Neither add nor show may block on the painting: it is held until the set_value further down
    // on this same thread, so waiting here would hang the test.
    writes.add(first, folder.filePath(QStringLiteral("first.png")));
    writes.show(sink, first, { charts::ImageMapArea {} });
    writes.showPainted();
    QVERIFY(sink.shown.isEmpty());
    release.set_value();
    // The finished painting alone does not reach the sink; showPainted, called on this thread,
    // hands it over. Waiting first makes sure that it finds the picture ready.
    first.wait();
    writes.showPainted();
    QCOMPARE(sink.shown.size(), 1);
    QCOMPARE(sink.shown.at(0).first, sample());
    QCOMPARE(sink.shown.at(0).second, 1);

    std::promise<void> releaseSecond;
    std::shared_future<void> secondReleased = releaseSecond.get_future().share();
    const std::shared_future<QImage> second = writes.paint([secondReleased] {
        secondReleased.wait();
        // The different size tells this picture from the others when its file is read back.
        return sample().scaled(4, 4);
    });
    writes.add(second, folder.filePath(QStringLiteral("second.png")));
    writes.show(sink, second);
    const std::shared_future<QImage> third = writes.paint([] { return sample().mirrored(); });
    third.wait();
    // The second picture is still held, so showing the third drops it. The third is already
    // painted but is not handed over by its own show, hence the count stays at 1; the next show
    // delivers it and makes it 2.
    writes.show(sink, third);
    QCOMPARE(sink.shown.size(), 1);
    // Must come before the wait below, because the second picture's write is still waiting for
    // this painting.
    releaseSecond.set_value();
    // The return type is spelled out because a body that only throws would otherwise be taken as
    // returning void.
    const std::shared_future<QImage> failed
        = writes.paint([]() -> QImage { throw std::runtime_error("no memory"); });
    writes.add(failed, folder.filePath(QStringLiteral("failed.png")));
    writes.show(sink, failed);
    QCOMPARE(sink.shown.size(), 2);
    QCOMPARE(sink.shown.at(1).first, sample().mirrored());
    // The exception stays inside the batch and appears here only as a false result.
    QVERIFY(!writes.wait());
    QCOMPARE(sink.shown.size(), 2);
    QCOMPARE(fileContents(folder.filePath(QStringLiteral("first.png"))), fileContents(direct));
    // Left out of the sink, the second picture is nevertheless written: dropping a show does not
    // cancel the writes added for it.
    QCOMPARE(QImage(folder.filePath(QStringLiteral("second.png"))).size(), QSize(4, 4));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("failed.png"))));
}

// The moc output is included after this line because the class with Q_OBJECT is declared in a
// source file, not in a header.
VENNICK_TEST_GUI_MAIN(TestImageWriter)
#include "tst_imagewriter.moc"
