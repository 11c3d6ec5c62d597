// The web help on an installation folder of the test's own: the start page
// and the caption per program; opened twice it starts both times at the start
// page, whatever page was reached; a link below the folder is followed, an
// http link and a page outside the folder go to the desktop's handler
// instead; a remote picture and a file outside the folder load nothing;
// `pagina` outside the folder is ignored; Escape closes it. The staged help
// pages link only to one another.
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "shell/widgets/ayudaweb.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace {

// Makes the missing parent folders first, because QFile::open does not create them, and replaces
// whatever the file held. The data reaches the disk when f is destroyed at the end. QVERIFY
// returns from this helper only: a file that cannot be opened marks the running test as failed,
// but the caller goes on.
void escribir(const QString &fichero, const QByteArray &contenido)
{
    QDir().mkpath(QFileInfo(fichero).absolutePath());
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contenido);
}

} // namespace

// The desktop's handler of http and file links while a test runs.
class Receptor : public QObject
{
    Q_OBJECT

public:
    // In order of arrival. init() empties it before each test, so a test can compare the whole
    // list.
    QList<QUrl> abiertas;

public Q_SLOTS:
    void abrir(const QUrl &url) { abiertas << url; }
};

// The tests share one small installation folder, written once, and one Receptor; each test builds
// its own AyudaWeb on that folder and looks at the browser's source and at what the receptor got.
// paginasInstaladas() is the exception: it reads the built installation instead of the scratch
// folder.
class TestAyudaWeb : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void inicioYTitulo_data();
    void inicioYTitulo();
    void abiertaDosVecesEmpiezaEnElInicio();
    void enlaces_data();
    void enlaces();
    void recursosDeFueraNoSeCargan_data();
    void recursosDeFueraNoSeCargan();
    void paginaDeFueraSeIgnora();
    void escapeCierra();
    void paginasInstaladas_data();
    void paginasInstaladas();

private:
    // The start page expected for both programs in the scratch folder, because initTestCase()
    // writes no help folder of merovane's own there. In the built installation merovane is
    // expected on datoslocales/merovane/ayuda.
    QString inicio() const { return m_raiz + QStringLiteral("/datoslocales/ayuda/ayuda.htm"); }

    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    QString m_raiz;
    Receptor m_receptor;
};

// Writes the pages that the rows of the data functions name, so a file name changed here has to
// change there too. m_raiz must be set before the first call of inicio().
void TestAyudaWeb::initTestCase()
{
    m_carpetas = std::make_unique<testsupport::ScratchFolders>();
    m_raiz = m_carpetas->installDir();
    const QString ayuda = m_raiz + QStringLiteral("/datoslocales/ayuda/");
    // One link for each case of enlaces(): a page of the folder, a web address, a file one level
    // above the folder and an anchor of the page itself.
    escribir(ayuda + QStringLiteral("ayuda.htm"),
             "<html><body><p>Inicio de la ayuda</p><a href=\"pasos.htm\">Pasos</a> "
             "<a href=\"http://example.test/web\">Web</a> <a href=\"../fuera.htm\">Fuera</a> "
             "<a href=\"#abajo\">Abajo</a><p><a name=\"abajo\">fin</a></p></body></html>");
    escribir(ayuda + QStringLiteral("pasos.htm"), "<html><body><p>Los pasos</p></body></html>");
    // Need not be a real picture: recursosDeFueraNoSeCargan() only asks whether bytes came back.
    escribir(ayuda + QStringLiteral("logo.png"), "no es una imagen");
    // Exists on purpose, beside the help folder and not in it: when it is refused, the reason is
    // its place and not a missing file.
    escribir(m_raiz + QStringLiteral("/datoslocales/fuera.htm"), "<html><body><p>Fuera</p></body></html>");
    // The slot is found by its name at run time, so renaming abrir or dropping its QUrl parameter
    // breaks this without a compile error. With both schemes taken over, the addresses opened by
    // the tests end in the list and not in a real browser.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_receptor, "abrir");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_receptor, "abrir");
}

// The handlers belong to the whole process and point at m_receptor, so they are taken away while
// it still exists.
void TestAyudaWeb::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// Runs before every data row, not just once per function. An address left by one row would break
// the next one's check for an empty or exact list.
void TestAyudaWeb::init()
{
    m_receptor.abiertas.clear();
}

void TestAyudaWeb::inicioYTitulo_data()
{
    QTest::addColumn<common::ProgramId>("programa");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("quintara") << common::ProgramId::Quintara << QStringLiteral("Ayuda Interactiva Corvane");
    QTest::newRow("merovane") << common::ProgramId::Merovane << QStringLiteral("Ayuda Interactiva");
}

void TestAyudaWeb::inicioYTitulo()
{
    QFETCH(common::ProgramId, programa);
    QFETCH(QString, titulo);
    shell::AyudaWeb w(programa, m_raiz);
    QCOMPARE(w.windowTitle(), titulo);
    QCOMPARE(w.PAthAyuda(), inicio());
    QCOMPARE(w.IE()->source(), QUrl::fromLocalFile(inicio()));
    QVERIFY(w.IE()->toPlainText().contains(QStringLiteral("Inicio de la ayuda")));
}

// The same window object is run twice. The first round leaves it on pasos.htm, so the second only
// passes if opening goes back to ayuda.htm.
void TestAyudaWeb::abiertaDosVecesEmpiezaEnElInicio()
{
    shell::AyudaWeb w(common::ProgramId::Quintara, m_raiz);
    for (int vez = 0; vez < 2; ++vez) {
        QUrl alAbrir;
        QString otraPagina;
        bool modal = false;
        // exec() blocks, so the steps are queued beforehand and run inside its event loop. They
        // only take notes: a failing QCOMPARE in here would leave the lambda before reject(), and
        // exec() would not return.
        QTimer::singleShot(0, &w, [&] {
            alAbrir = w.IE()->source();
            modal = w.isModal();
            // The user goes on to another page, then closes.
            Q_EMIT w.IE()->anchorClicked(QUrl(QStringLiteral("pasos.htm")));
            otraPagina = w.IE()->toPlainText();
            w.reject();
        });
        w.exec();
        QCOMPARE(alAbrir, QUrl::fromLocalFile(inicio()));
        QVERIFY(modal);
        QVERIFY2(otraPagina.contains(QStringLiteral("Los pasos")), qPrintable(otraPagina));
    }
}

void TestAyudaWeb::enlaces_data()
{
    QTest::addColumn<QString>("enlace");
    QTest::addColumn<QString>("pagina"); // where the browser stands afterwards
    QTest::addColumn<QString>("abierta"); // what went to the desktop's handler
    QTest::newRow("below the folder") << "pasos.htm"
                                      << "pasos.htm" << QString();
    QTest::newRow("anchor of the page") << "#abajo"
                                        << "ayuda.htm" << QString();
    QTest::newRow("web address") << "http://example.test/web"
                                 << "ayuda.htm"
                                 << "http://example.test/web";
    QTest::newRow("outside the folder") << "../fuera.htm"
                                        << "ayuda.htm"
                                        << "fuera";
}

// Emits the browser's signal directly, as a click on the link would, so no mouse position has to
// be worked out.
void TestAyudaWeb::enlaces()
{
    QFETCH(QString, enlace);
    QFETCH(QString, pagina);
    QFETCH(QString, abierta);
    shell::AyudaWeb w(common::ProgramId::Quintara, m_raiz);
    Q_EMIT w.IE()->anchorClicked(QUrl(enlace));
    // Only the page counts here: after "#abajo" the browser must still stand on ayuda.htm,
    // whatever fragment its address carries.
    QCOMPARE(w.IE()->source().adjusted(QUrl::RemoveFragment).fileName(), pagina);
    if (abierta.isEmpty()) {
        QVERIFY(m_receptor.abiertas.isEmpty());
    } else if (abierta == u"fuera") {
        QCOMPARE(m_receptor.abiertas,
                 QList<QUrl> { QUrl::fromLocalFile(m_raiz + QStringLiteral("/datoslocales/fuera.htm")) });
    } else {
        QCOMPARE(m_receptor.abiertas, QList<QUrl> { QUrl(abierta) });
    }
}

void TestAyudaWeb::recursosDeFueraNoSeCargan_data()
{
    QTest::addColumn<QString>("recurso");
    QTest::addColumn<bool>("carga");
    QTest::newRow("below the folder") << "logo.png" << true;
    QTest::newRow("remote picture") << "http://example.test/logo.png" << false;
    QTest::newRow("outside the folder") << "../fuera.htm" << false;
    QTest::newRow("absolute path elsewhere") << "file:///etc/hostname" << false;
}

void TestAyudaWeb::recursosDeFueraNoSeCargan()
{
    QFETCH(QString, recurso);
    QFETCH(bool, carga);
    shell::AyudaWeb w(common::ProgramId::Quintara, m_raiz);
    // Asks the browser for the resource directly, as laying out a page with that picture would, so
    // no page with pictures is needed.
    const QVariant datos = w.IE()->loadResource(QTextDocument::ImageResource, QUrl(recurso));
    // An invalid value and an empty byte array both count as not loaded.
    QCOMPARE(datos.isValid() && !datos.toByteArray().isEmpty(), carga);
    // Unlike a clicked link, a refused resource is not passed on to the desktop.
    QVERIFY(m_receptor.abiertas.isEmpty());
}

// The two refused calls leave the start page in place and send nothing to the desktop. The last
// call shows that pagina() does move the browser for a page of the folder, so the first two do not
// pass merely because it does nothing.
void TestAyudaWeb::paginaDeFueraSeIgnora()
{
    shell::AyudaWeb w(common::ProgramId::Merovane, m_raiz);
    w.pagina(m_raiz + QStringLiteral("/datoslocales/fuera.htm"));
    QCOMPARE(w.IE()->source(), QUrl::fromLocalFile(inicio()));
    w.pagina(QStringLiteral("http://example.test/web"));
    QCOMPARE(w.IE()->source(), QUrl::fromLocalFile(inicio()));
    w.pagina(m_raiz + QStringLiteral("/datoslocales/ayuda/pasos.htm"));
    QCOMPARE(w.IE()->source().fileName(), QStringLiteral("pasos.htm"));
    QVERIFY(m_receptor.abiertas.isEmpty());
}

void TestAyudaWeb::escapeCierra()
{
    shell::AyudaWeb w(common::ProgramId::Quintara, m_raiz);
    bool cerrada = false;
    QTimer::singleShot(0, &w, [&] {
        // The key goes to the browser, not to the dialog, so this also checks that the browser
        // does not keep Escape for itself.
        QTest::keyClick(w.IE(), Qt::Key_Escape);
        cerrada = !w.isVisible();
        // Without this way out a failed Escape would leave exec() running and hang the test;
        // cerrada already holds the failure.
        if (!cerrada)
            w.reject();
    });
    QCOMPARE(w.exec(), int(QDialog::Rejected));
    QVERIFY(cerrada);
}

void TestAyudaWeb::paginasInstaladas_data()
{
    QTest::addColumn<common::ProgramId>("programa");
    QTest::addColumn<QString>("carpeta");
    QTest::addColumn<QString>("tema");
    QTest::newRow("quintara, las comunes") << common::ProgramId::Quintara << "datoslocales/ayuda"
                                           << "valoración";
    QTest::newRow("merovane, las suyas") << common::ProgramId::Merovane << "datoslocales/merovane/ayuda"
                                         << "plan de negocio";
}

void TestAyudaWeb::paginasInstaladas()
{
    QFETCH(common::ProgramId, programa);
    QFETCH(QString, carpeta);
    QFETCH(QString, tema);
    // Every link of the staged pages names another staged page.
    const QString instalacion = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
    carpeta = instalacion + u'/' + carpeta;
    // Checked first so that an unset VENNICK_BUILD_DIR or an unstaged folder is reported by its
    // path.
    QVERIFY2(QFileInfo::exists(carpeta + QStringLiteral("/ayuda.htm")), qPrintable(carpeta));
    // Captures up to the closing quote or a "#": "pasos.htm#fin" gives "pasos.htm", and "#fin"
    // gives an empty text, which the loop skips.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#]*)"));
    QDirIterator paginas(carpeta, { QStringLiteral("*.htm") }, QDir::Files);
    int vistas = 0;
    while (paginas.hasNext()) {
        QFile f(paginas.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        ++vistas;
        const QString texto = QString::fromUtf8(f.readAll());
        QVERIFY2(texto.contains(QStringLiteral("charset=utf-8")), qPrintable(f.fileName()));
        for (const QRegularExpressionMatch &m : href.globalMatch(texto)) {
            if (!m.captured(1).isEmpty())
                QVERIFY2(QFileInfo::exists(carpeta + u'/' + m.captured(1)),
                         qPrintable(f.fileName() + QStringLiteral(": ") + m.captured(1)));
        }
    }
    // A folder without pages would pass the loop unchecked; this makes sure there was something to
    // check.
    QVERIFY(vistas > 1);
    // Each program opens on its own pages.
    shell::AyudaWeb w(programa, instalacion);
    // Both sides go through QFileInfo, so the folders are compared as absolute paths.
    QCOMPARE(QFileInfo(w.PAthAyuda()).absolutePath(), QFileInfo(carpeta).absoluteFilePath());
    QVERIFY(w.IE()->toPlainText().contains(tema));
}

VENNICK_TEST_WIDGETS_MAIN(TestAyudaWeb)
#include "tst_ayudaweb.moc"
