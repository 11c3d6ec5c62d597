// The HTML gate: hostile HTML is refused with its reason and HTML that only
// looks hostile passes, read as Qt's reader reads it; every shipped page,
// help text and report block passes; links and names that could deceive.
#include "common/comprobacionhtml.h"
#include "common/tests/support/casoshtml.h"
#include "common/tests/support/testenvironment.h"

#include <QDirIterator>
#include <QtTest>

using namespace common;

class TestComprobacionHtml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void casos_data();
    void casos();
    void limitesPropios();
    void htmlInstalado();
    void enlaces_data();
    void enlaces();
    void nombres();
};

void TestComprobacionHtml::casos_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("admitido");
    QTest::addColumn<QString>("motivo");
    for (const pruebas::CasoHtml &caso : pruebas::casosHtml())
        QTest::newRow(caso.nombre) << caso.html << caso.admitido << caso.motivo;
    // What costs, at and past each bound.
    for (const pruebas::CasoHtml &caso : pruebas::casosCoste())
        QTest::newRow(caso.nombre) << caso.html << caso.admitido << caso.motivo;
}

void TestComprobacionHtml::casos()
{
    QFETCH(QString, html);
    QFETCH(bool, admitido);
    QFETCH(QString, motivo);
    const QString razon = motivoRechazoHtml(html);
    if (admitido) {
        QVERIFY2(razon.isEmpty(), qPrintable(razon));
        return;
    }
    QVERIFY2(razon.contains(motivo), qPrintable(razon));
}

// The bounds are the caller's: the same text passes or not by them.
void TestComprobacionHtml::limitesPropios()
{
    const QString tres = QStringLiteral("<table><tr><td>").repeated(3);
    LimitesHtml limites;
    QVERIFY(motivoRechazoHtml(tres, limites).isEmpty());
    limites.tablasAnidadas = 2;
    QCOMPARE(motivoRechazoHtml(tres, limites), QStringLiteral("tiene más de 2 tablas una dentro de otra"));
    limites = LimitesHtml();
    limites.caracteres = 10;
    QCOMPARE(motivoRechazoHtml(QStringLiteral("<p>once letras</p>"), limites),
             QStringLiteral("tiene más de 10 caracteres"));
}

// Every page, help text and report block the installation ships is taken.
void TestComprobacionHtml::htmlInstalado()
{
    int vistos = 0;
    QDirIterator it(QStringLiteral(VENNICK_SOURCE_DIR "/installdata"),
                    { QStringLiteral("*.htm"), QStringLiteral("*.html") }, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        QFile fichero(ruta);
        QVERIFY(fichero.open(QIODevice::ReadOnly));
        const QString razon = motivoRechazoHtml(QString::fromUtf8(fichero.readAll()));
        QVERIFY2(razon.isEmpty(), qPrintable(ruta + QStringLiteral(": ") + razon));
        ++vistos;
    }
    QVERIFY(vistos > 100);
}

void TestComprobacionHtml::enlaces_data()
{
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<bool>("admitido");
    QTest::newRow("http") << "http://www.ejemplo.es/a?b=1" << true;
    QTest::newRow("https, upper case") << "HTTPS://ejemplo.es" << true;
    QTest::newRow("mailto") << "mailto:info@ejemplo.es" << true;
    QTest::newRow("blanks around") << "  https://ejemplo.es " << true;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("javascript, mixed case and blanks") << " JavaScript:alert(1)" << false;
    QTest::newRow("vbscript") << "vbscript:msgbox(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
    QTest::newRow("relative") << "informe.html" << false;
    QTest::newRow("a tab inside the scheme") << "java\tscript:alert(1)" << false;
    QTest::newRow("a direction override") << QString::fromUtf16(u"https://ejemplo.es/\u202efdp.exe") << false;
    QTest::newRow("empty") << "" << false;
}

void TestComprobacionHtml::enlaces()
{
    QFETCH(QString, direccion);
    QFETCH(bool, admitido);
    QCOMPARE(enlaceAdmitido(direccion), admitido);
}

// A name that shows other than it is, or breaks the page, prints plain.
void TestComprobacionHtml::nombres()
{
    QVERIFY(caracterProhibidoEnNombre(u'\f'));
    QVERIFY(caracterProhibidoEnNombre(u'\u202e'));
    QVERIFY(caracterProhibidoEnNombre(u'\u2066'));
    QVERIFY(caracterProhibidoEnNombre(u'\u0085'));
    QVERIFY(!caracterProhibidoEnNombre(u'ñ'));
    QVERIFY(!caracterProhibidoEnNombre(u' '));
    QCOMPARE(nombreImprimible(QStringView(u"Informe \u202eexe.fdp")), QStringLiteral("Informe exe.fdp"));
    QCOMPARE(nombreImprimible(QStringView(u"Ferreterías\fLópez\tS.L.")),
             QStringLiteral("Ferreterías López S.L."));
    QCOMPARE(nombreImprimible(QStringView(u"Añil \u2067x\u2069")), QStringLiteral("Añil x"));
    QCOMPARE(nombreImprimible(QString(QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b"))),
             QString::fromUtf16(u"a\ufffdb"));
    // Several lines keep their line ends and tabs.
    QCOMPARE(textoImprimible(QStringView(u"uno\n\tdos\ftres\u202e")), QStringLiteral("uno\n\tdos tres"));
}

VENNICK_TEST_MAIN(TestComprobacionHtml)
#include "tst_comprobacionhtml.moc"
