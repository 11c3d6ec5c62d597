// The installation data of the companies workspace as the build leaves it:
// its pictures, the step buttons of the resource bundle, the help rows of
// each program and the instruction documents of "extras".
#include "common/tests/support/testenvironment.h"
#include "installdata/tests/builtfile.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QResource>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Checks the built installation folder by opening its files the way a reader would: pictures are
// decoded, the resource bundle is registered and its buttons loaded, help rows are queried, and
// the instruction documents are searched for known text. Each test goes to the files by itself and
// shares only this folder path, so their order does not matter. The build must have finished, and
// the environment variable must name its folder, before any of them runs.
QString installation()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

} // namespace

class TestWorkspaceData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pictures_data();
    void pictures();
    void stepButtonsInTheBundle();
    void helpRows_data();
    void helpRows();
    void instructionDocuments();
};

void TestWorkspaceData::pictures_data()
{
    QTest::addColumn<QString>("fichero");
    // Sizes are in pixels. The first, 965 by 683, stands for 14475 by 10245 twips.
    QTest::addColumn<QSize>("tamano");
    // The layout's sizes at 15 twips a pixel.
    QTest::newRow("window background") << QStringLiteral("front.xel") << QSize(965, 683);
    QTest::newRow("halvex's banner") << QStringLiteral("opge.xel") << QSize(968, 92);
    QTest::newRow("models area") << QStringLiteral("pic3.xel") << QSize(968, 398);
    QTest::newRow("models list panel") << QStringLiteral("modelos.xel") << QSize(960, 302);
    QTest::newRow("analyses panel") << QStringLiteral("analisis.xel") << QSize(480, 302);
}

void TestWorkspaceData::pictures()
{
    QFETCH(QString, fichero);
    QFETCH(QSize, tamano);
    const QString ruta = installation() + QStringLiteral("/datoslocales/mask/emp/") + fichero;
    // The .xel suffix names no image format, so the reader has to recognise the format from the
    // contents. It is used instead of loading a QImage directly because it can give the reason for
    // a failure.
    QImageReader lector(ruta);
    const QImage imagen = lector.read();
    QVERIFY2(!imagen.isNull(), qPrintable(ruta + u": " + lector.errorString()));
    QCOMPARE(imagen.size(), tamano);
    // Drawn, not a blank: more than one colour.
    QVERIFY(imagen.pixel(imagen.width() / 2, 1) != imagen.pixel(imagen.width() / 2, imagen.height() - 2)
            || imagen.pixel(1, imagen.height() / 2) != imagen.pixel(imagen.width() / 2, imagen.height() / 2));
}

// Every look of the step buttons and their background, next to the company
// buttons, one size per family.
void TestWorkspaceData::stepButtonsInTheBundle()
{
    // Registered under a root of its own, so that paths such as ":/prueba/og-104" cannot meet
    // resources compiled into the test.
    const QString bundle = installation() + QStringLiteral("/dllrecursos.rcc");
    const QString raiz = QStringLiteral("/prueba");
    QVERIFY2(QResource::registerResource(bundle, raiz), qPrintable(bundle));
    // A failing check returns from the function at once, so a guard does the unregistering. It
    // needs the same file and root as the registration.
    const auto quitar = qScopeGuard([&] { QResource::unregisterResource(bundle, raiz); });
    for (const QString &familia : { QStringLiteral("og"), QStringLiteral("paso") }) {
        // The first family has four buttons and the second three, which with three looks each
        // makes 21 pictures besides the two backgrounds.
        const int botones = familia == u"og" ? 4 : 3;
        const QImage fondo(u':' + raiz + u'/' + familia + QStringLiteral("-104"));
        QVERIFY2(!fondo.isNull(), qPrintable(familia + QStringLiteral("-104")));
        for (int i = 0; i < botones; ++i) {
            for (const char *aspecto : { "-101", "-102", "-103" }) {
                // Gives names from "og(0)-101" to "paso(2)-103". They have no suffix, so the image
                // format is again found from the contents.
                const QString nombre
                    = QStringLiteral("%1(%2)%3").arg(familia).arg(i).arg(QLatin1String(aspecto));
                const QImage imagen(u':' + raiz + u'/' + nombre);
                QVERIFY2(!imagen.isNull(), qPrintable(nombre));
                // The family's background sets the size, so a redrawn family must change all its
                // pictures together.
                QCOMPARE(imagen.size(), fondo.size());
            }
        }
    }
}

void TestWorkspaceData::helpRows_data()
{
    QTest::addColumn<QString>("programa");
    for (const char *p : { "halvex", "merovane", "quintara" })
        QTest::newRow(p) << QString::fromLatin1(p);
}

void TestWorkspaceData::helpRows()
{
    QFETCH(QString, programa);
    const BuiltFile h2008(installation() + QStringLiteral("/datoslocales/%1/h2008").arg(programa));
    QVERIFY(h2008.ok());
    QSqlQuery q(h2008.db());
    QVERIFY(q.prepare(
        QStringLiteral("SELECT idayuda, texto FROM ayuda WHERE nombreformulario = ? ORDER BY idayuda")));
    // Bound as a value and compared with "=", so the "_" is no wildcard and the "?" no
    // placeholder; both are plain characters of the form's name.
    q.addBindValue(QStringLiteral("Empresas1_?"));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QList<int> numeros;
    while (q.next()) {
        numeros << q.value(0).toInt();
        // Blanks at the ends do not count, so a row padded with spaces cannot pass for a help
        // text.
        QVERIFY2(q.value(1).toString().trimmed().size() > 40, qPrintable(q.value(1).toString()));
    }
    // The whole list is compared, so a missing, extra or repeated number fails. The parentheses
    // keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(numeros, (QList<int> { 0, 1, 2 }));
}

void TestWorkspaceData::instructionDocuments()
{
    const QString extras = installation() + QStringLiteral("/extras/");
    QFile pdf(extras + QStringLiteral("datos.pdf"));
    QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(pdf.fileName()));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    // The header alone would also pass for a nearly empty document, hence a least size.
    QVERIFY(bytes.size() > 4000);

    // The .doc is the HTML source as it stands, which word processors open.
    QFile doc(extras + QStringLiteral("datos.doc"));
    QVERIFY2(doc.open(QIODevice::ReadOnly), qPrintable(doc.fileName()));
    // Decoded as UTF-8 like the headings below, because accented ones such as "Datos Históricos"
    // would not match otherwise.
    const QString html = QString::fromUtf8(doc.readAll());
    QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    // The steps of every program's workspace, halvex's three among them.
    for (const char *paso : { "1. Instrucciones", "2. Finalidad del Informe / Datos del Proyecto",
                              "3. Datos Históricos / Cuadro de Mando", "4. Generar Informe",
                              "1. Políticas Estratégicas", "2. Introducir Datos", "3. Generar Informe" })
        QVERIFY2(html.contains(QString::fromUtf8(paso)), paso);
}

VENNICK_TEST_MAIN(TestWorkspaceData)
#include "tst_workspacedata.moc"
