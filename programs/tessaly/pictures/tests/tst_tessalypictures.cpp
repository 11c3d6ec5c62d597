// The connection manager's pictures as the generator draws them: every name
// the list window loads, as PNG at its size; the icons drawn on a
// transparent ground; the two list icons told apart at a glance.

#include "common/tests/support/testenvironment.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTest>

namespace {

int runGenerator(const QStringList &arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("VENNICK_MAKETESSALYPICTURES"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// The share of pixels that differ clearly between two pictures of one size.
double differingShare(const QImage &a, const QImage &b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor ca = a.pixelColor(x, y);
            const QColor cb = b.pixelColor(x, y);
            if (std::abs(ca.red() - cb.red()) + std::abs(ca.green() - cb.green())
                    + std::abs(ca.blue() - cb.blue()) + std::abs(ca.alpha() - cb.alpha())
                > 60)
                ++differing;
        }
    }
    return double(differing) / (a.width() * a.height());
}

} // namespace

class TestTessalyPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_out = m_dir.root() + QStringLiteral("/mask/tessaly");
        QCOMPARE(runGenerator({ m_out }), 0);
    }

    void drawsEveryPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("cutOut"); // a transparent top corner: an icon or a rounded end
        QTest::newRow("connection") << "conexion" << QSize(48, 48) << true;
        QTest::newRow("system connection") << "conexionsistema" << QSize(48, 48) << true;
        QTest::newRow("connections group") << "grupoconexiones" << QSize(32, 32) << true;
        QTest::newRow("help group") << "grupoayuda" << QSize(32, 32) << true;
        QTest::newRow("task") << "tarea" << QSize(16, 16) << true;
        QTest::newRow("notice") << "aviso" << QSize(128, 128) << true;
        QTest::newRow("folder") << "carpeta" << QSize(24, 24) << true;
        QTest::newRow("band left end") << "cabeceraizquierda" << QSize(16, 44) << true;
        QTest::newRow("band middle") << "cabeceracentro" << QSize(64, 44) << false;
        QTest::newRow("band right end") << "cabeceraderecha" << QSize(180, 44) << true;
    }

    void drawsEveryPicture()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, cutOut);
        QImageReader reader(m_out + u'/' + name + QStringLiteral(".png"));
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage image = reader.read();
        QCOMPARE(image.size(), size);
        const int corner
            = std::min(image.pixelColor(0, 0).alpha(), image.pixelColor(size.width() - 1, 0).alpha());
        QCOMPARE(corner < 40, cutOut);
        // Something is drawn: at least a fifth of the picture is not empty.
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += image.pixelColor(x, y).alpha() > 128;
        QVERIFY2(drawn * 5 > size.width() * size.height(), qPrintable(QString::number(drawn)));
    }

    // The list shows both kinds side by side: they must not look alike.
    void theListIconsDiffer()
    {
        const QImage normal(m_out + QStringLiteral("/conexion.png"));
        const QImage system(m_out + QStringLiteral("/conexionsistema.png"));
        QCOMPARE(normal.size(), system.size());
        QVERIFY2(differingShare(normal, system) > 0.08,
                 qPrintable(QString::number(differingShare(normal, system))));
    }

    void refusesAFolderItCannotMake()
    {
        const QString file = m_dir.root() + QStringLiteral("/fichero");
        QVERIFY(testsupport::writeTestFile(file, "x"));
        QCOMPARE(runGenerator({ file + QStringLiteral("/dentro") }), 1);
        QCOMPARE(runGenerator({}), 2);
    }

private:
    testsupport::ScratchFolders m_dir;
    QString m_out;
};

VENNICK_TEST_MAIN_OF(QGuiApplication, TestTessalyPictures)
#include "tst_tessalypictures.moc"
