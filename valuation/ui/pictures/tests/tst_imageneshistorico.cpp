// The history window's pictures as built: quintara's background found by
// the program's lookup (not halvex's statements background under the same
// name), at the window's size, with a caption for every row that shows an
// amount; the cell pictures readable under their ".gif" names.

#include "common/paths.h"
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTest>

class TestImagenesHistorico : public QObject
{
    Q_OBJECT

    static QString instalacion()
    {
        return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
    }

private Q_SLOTS:
    void fondoDeQuintara()
    {
        const QString fondo = common::findProgramFile(instalacion(), common::ProgramId::Quintara,
                                                      QStringLiteral("\\datoslocales\\mask\\mod\\indat.xel"));
        QVERIFY2(fondo.contains(QLatin1String("/datoslocales/quintara/mask/mod/")), qPrintable(fondo));
        const QImage imagen(fondo);
        QCOMPARE(imagen.size(), QSize(941, 624));
    }

    // Rows 1 to 9, 11 to 16, 18 and 19 show amounts, each beside its caption.
    void leyendas()
    {
        QFile f(qEnvironmentVariable("VENNICK_SOURCE_DIR")
                + QStringLiteral("/installdata/pictures/quintara_indat.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        QSet<QString> claves;
        QStringList textos;
        for (const QString &l : QString::fromUtf8(f.readAll()).split(u'\n')) {
            if (l.startsWith(u'#') || !l.contains(u'|'))
                continue;
            claves.insert(l.section(u'|', 0, 0));
            textos << l.section(u'|', 1);
        }
        for (int fila = 1; fila < 20; ++fila)
            QCOMPARE(claves.contains(QString::number(fila)), fila != 10 && fila != 17);
        for (const char *k : { "titulo", "desde", "hasta" })
            QVERIFY(claves.contains(QLatin1String(k)));
        QVERIFY(textos.contains(QStringLiteral("Amortización acumulada del inmovilizado intangible")));
        QVERIFY(textos.contains(QStringLiteral("Gastos financieros")));
    }

    void celdas_data()
    {
        QTest::addColumn<QString>("nombre");
        for (const char *n : { "par", "parneg", "parsel", "parselneg", "cab", "cabsel", "line" })
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void celdas()
    {
        QFETCH(QString, nombre);
        const QString fichero = common::findInstalledFile(
            instalacion(), QStringLiteral("\\datoslocales\\mask\\dat\\") + nombre + QStringLiteral(".gif"));
        QVERIFY2(QFileInfo::exists(fichero), qPrintable(nombre));
        QVERIFY(!QImage(fichero).isNull());
    }
};

VENNICK_TEST_MAIN(TestImagenesHistorico)
#include "tst_imageneshistorico.moc"
