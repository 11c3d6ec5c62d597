// The panel window: its load, the start page confirmation, the program views,
// starting programs, the bottom row's pages, the drag and the outline; and
// the built panel's start-up and single instance.
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/procesos.h"
#include "common/singleinstance.h"
#include "common/tests/support/widgetsmain.h"
#include "controls/imagebutton/picturelayer.h"
#include "controls/imagebutton/xelboton2.h"
#include "programs/pellora/panel.h"
#include "programs/pellora/tests/support/ficherosprueba.h"
#include "programs/pellora/widgets/form1.h"
#include "programs/pellora/widgets/navegador.h"
#include "programs/pellora/widgets/regioncontorno.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QWindow>
#include <QtTest>

#include <csignal>

using pellora::form1;

namespace {

// Pictures of the panel, each of its own size so that a button's size tells
// which one it shows.
void writePictures(const QString &installation)
{
    const QString mask = installation + QStringLiteral("/datoslocales/mask/");
    QDir().mkpath(mask);
    const auto write = [&mask](const QString &name, QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QVERIFY2(image.save(mask + name + QStringLiteral(".jpg"), "JPG"), qPrintable(name));
    };
    for (const QString &name : { QStringLiteral("fondo0"), QStringLiteral("fondo1") })
        write(name, QSize(101, 85), Qt::darkBlue);
    write(QStringLiteral("webizquierdo"), QSize(20, 289), Qt::white);
    for (const QString &name :
         { QStringLiteral("x"), QStringLiteral("web"), QStringLiteral("buzon"), QStringLiteral("ayuda") }) {
        write(name + QStringLiteral("_off"), QSize(44, 44), Qt::gray);
        write(name + QStringLiteral("_over"), QSize(44, 44), Qt::lightGray);
        write(name + QStringLiteral("_on"), QSize(44, 44), Qt::darkGray);
    }
    for (int n = 0; n < 4; ++n) {
        const QString op = QStringLiteral("op") + QString::number(n);
        write(op + QStringLiteral("_off"), QSize(110, 110), Qt::blue);
        write(op + QStringLiteral("_over"), QSize(110, 110), Qt::cyan);
        write(op + QStringLiteral("_on"), QSize(110, 110), Qt::darkCyan);
        write(op + QStringLiteral("_off_ni"), QSize(90, 90), Qt::gray);
        write(op + QStringLiteral("_fondo"), QSize(101, 85), Qt::darkGreen);
        // Upper case on disk: pictures are found without regard to case.
        write(QStringLiteral("MENU") + QString::number(n), QSize(648, 100), Qt::darkMagenta);
    }
}

// A scratch installation with the panel INI, a program list of `count`
// buttons whose programs are "Uno", "Dos", "Tres" (versions 1 to 3), and a
// start page with the given title.
void writeInstallation(const testsupport::ScratchFolders &scratch, int count, const QString &title)
{
    QVERIFY(pelloratest::escribirTexto(scratch.dataRoot() + QStringLiteral("/xel/pellora.ini"),
                                       QStringLiteral("[config]\npath=") + scratch.installDir() + u'\n'));
    QString list = QStringLiteral("[General]\nurl=datoslocales/prog/inicio.html\nprogramas=%1\n").arg(count);
    const QStringList names { QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres") };
    for (int n = 0; n < names.size(); ++n)
        list += QStringLiteral("[op%1]\ndesde=1\nhasta=3\nsufijoini=%2\n").arg(n).arg(names.at(n));
    QVERIFY(pelloratest::escribirTexto(scratch.installDir() + QStringLiteral("/datoslocales/prog/prog.ini"),
                                       list));
    QVERIFY(
        pelloratest::escribirTexto(scratch.installDir() + QStringLiteral("/datoslocales/prog/inicio.html"),
                                   QStringLiteral("<html><head><title>") + title
                                       + QStringLiteral("</title></head><body><p>Inicio</p></body></html>")));
    writePictures(scratch.installDir());
}

// Program n's version INI naming an executable of the installation folder.
void installProgram(const testsupport::ScratchFolders &scratch, const QString &name, int version,
                    const QString &executable)
{
    QVERIFY(pelloratest::escribirTexto(scratch.dataRoot() + QStringLiteral("/xel/") + name
                                           + QString::number(version) + QStringLiteral(".ini"),
                                       QStringLiteral("[config]\npath=") + scratch.installDir()
                                           + QStringLiteral("\nejecutable=") + executable + u'\n'));
}

// The panel loaded and shown, its start page waited for.
struct LoadedPanel
{
    pellora::Panel panel;
    std::unique_ptr<form1> ventana;

    explicit LoadedPanel(bool waitForPage = true)
    {
        panel.LeerAjustes();
        ventana = std::make_unique<form1>(panel);
        QSignalSpy pages(ventana->navegador(), &pellora::Navegador::NavigateComplete2);
        ventana->Cargar();
        ventana->show();
        panel.LeerNumeroProgramas();
        ventana->MostrarEstadoProgramas();
        if (waitForPage && pages.isEmpty())
            pages.wait(5000);
    }
};

bool inFrame(const form1 &ventana)
{
    return ventana.navegador()->geometry()
        == ventana.rectanguloTwips(form1::MarcoLeft, form1::MarcoTop, form1::MarcoWidth, form1::MarcoHeight);
}

bool framePiecesVisible(const form1 &ventana)
{
    return ventana.picture2(0)->isVisible() && ventana.picture2(1)->isVisible()
        && ventana.webizquierdo()->isVisible();
}

bool bottomRowVisible(const form1 &ventana)
{
    return ventana.web()->isVisible() && ventana.buzon()->isVisible() && ventana.ayuda()->isVisible();
}

// Records the process terminations asked for.
struct RecordingTerminator
{
    QList<int> codes;
    common::ProcessTerminator previous;
    RecordingTerminator()
        : previous(common::setProcessTerminator([this](int code) { codes.append(code); }))
    { }
    ~RecordingTerminator() { common::setProcessTerminator(previous); }
};

} // namespace

class TestPanelVentana : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_messages.clear(); }
    void confirmsOnlyTheExactTitle_data();
    void confirmsOnlyTheExactTitle();
    void shippedInstallation();
    void loadsWithoutPictures();
    void programViewsAndBack();
    void confirmationDuringAProgramView();
    void showsTheListedButtons_data();
    void showsTheListedButtons();
    void startsPrograms();
    void saysWhyNoButtons_data();
    void saysWhyNoButtons();
    void startPageThatFails_data();
    void startPageThatFails();
    void startPages_data();
    void startPages();
    void buttonShowsTheProgramOfItsSection();
    void pages();
    void dragsFromTheBackground();
    void outline();
    void builtPanelStartsOnceOnly();
    void builtPanelRunsFromItsInstallation();

private:
    common::ScopedMessageRecorder m_messages;
};

void TestPanelVentana::confirmsOnlyTheExactTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("exact") << "Pellora" << true;
    QTest::newRow("lower case") << "pellora" << false;
    QTest::newRow("blank before") << " Pellora" << false;
    QTest::newRow("blank after") << "Pellora " << false;
    QTest::newRow("another page") << "Inicio" << false;
}

void TestPanelVentana::confirmsOnlyTheExactTitle()
{
    QFETCH(QString, title);
    QFETCH(bool, confirmed);
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, 3, title);
    LoadedPanel p;
    form1 &w = *p.ventana;
    QCOMPARE(w.windowTitle(), QStringLiteral("Panel de Control Pellora de Vennick Kelvane"));
    QVERIFY(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(w.navegador()->LocationName(), title);
    QCOMPARE(w.paginaConfirmada(), confirmed);
    QCOMPARE(w.fondoActual(), confirmed ? QStringLiteral("fondo1") : QStringLiteral("fondo0"));
    QCOMPARE(inFrame(w), confirmed);
    QCOMPARE(framePiecesVisible(w), confirmed);
    QCOMPARE(w.navegador()->isVisible(), true);
    if (!confirmed)
        QCOMPARE(w.navegador()->geometry(),
                 w.rectanguloTwips(form1::NavegadorDisenoLeft, form1::NavegadorDisenoTop,
                                   form1::NavegadorDisenoWidth, form1::NavegadorDisenoHeight));
    QVERIFY(bottomRowVisible(w) && w.x()->isVisible());
    QVERIFY(!w.menu()->isVisible());
    // The bottom buttons took their pictures' size.
    QCOMPARE(w.x()->size(), QSize(44, 44));
    QVERIFY(m_messages.records().isEmpty());
}

// The installation as built: its start page confirms without a network, its
// program list finds the settings files the installation step writes, and
// its pictures fit the buttons' places.
void TestPanelVentana::shippedInstallation()
{
    testsupport::ScratchFolders scratch;
    const QString installation = QStringLiteral(VENNICK_INSTALLATION_DIR);
    QVERIFY(pelloratest::escribirTexto(scratch.dataRoot() + QStringLiteral("/xel/pellora.ini"),
                                       QStringLiteral("[config]\npath=") + installation + u'\n'));
    for (const QString &name : { QStringLiteral("Halvex2011.ini"), QStringLiteral("Merovane2010.ini"),
                                 QStringLiteral("Quintara2009.ini") })
        QVERIFY(pelloratest::escribirTexto(scratch.dataRoot() + QStringLiteral("/xel/") + name,
                                           QStringLiteral("[config]\npath=") + installation + u'\n'));
    LoadedPanel p;
    form1 &w = *p.ventana;
    QCOMPARE(w.navegador()->LocationName(), QStringLiteral("Pellora"));
    QVERIFY(w.paginaConfirmada() && inFrame(w) && framePiecesVisible(w));
    QCOMPARE(w.fondoActual(), QStringLiteral("fondo1"));
    QCOMPARE(p.panel.numeroProgramas, 3);
    for (int n = 0; n < 3; ++n) {
        QCOMPARE(w.programaInstalado(n), std::optional<bool>(true));
        QVERIFY(w.op(n)->isVisible());
        // Each button stays clear of its neighbour and of the frame.
        const QRect button = w.op(n)->geometry();
        QVERIFY2(button.bottom() < w.navegador()->geometry().top(), qPrintable(QString::number(n)));
        if (n > 0)
            QVERIFY(w.op(n - 1)->geometry().right() < button.left());
    }
    QVERIFY(!w.op(3)->isVisible());
    QVERIFY(m_messages.records().isEmpty());
}

// Without pictures the load stops at the background, silently.
void TestPanelVentana::loadsWithoutPictures()
{
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, 3, QStringLiteral("Pellora"));
    QDir(scratch.installDir() + QStringLiteral("/datoslocales/mask")).removeRecursively();
    LoadedPanel p;
    QCOMPARE(p.ventana->fondoActual(), QString());
    QVERIFY(p.ventana->webizquierdo()->pixmap().isNull());
    // The program buttons' pressed pictures are missing: the control says so.
    for (const common::MessageRecorder::Record &r : m_messages.records())
        QVERIFY2(r.text.startsWith(QStringLiteral("No se ha encontrado el fichero: ")), qPrintable(r.text));
}

// Entering a program button shows its view, which stays until the caption
// strip is entered.
void TestPanelVentana::programViewsAndBack()
{
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, 3, QStringLiteral("Pellora"));
    LoadedPanel p;
    form1 &w = *p.ventana;
    QVERIFY(w.paginaConfirmada());

    Q_EMIT w.op(1)->MouseEnter();
    QCOMPARE(w.fondoActual(), QStringLiteral("op1_fondo"));
    QVERIFY(w.menu()->isVisible());
    QCOMPARE(w.menu()->size(), QSize(648, 100));
    QVERIFY(!bottomRowVisible(w));
    QVERIFY(w.x()->isVisible());
    QVERIFY(!w.navegador()->isVisible());
    QVERIFY(!framePiecesVisible(w));

    // Leaving the button for the background keeps the view.
    Q_EMIT w.op(1)->MouseLeave();
    QTest::mouseMove(&w, QPoint(480, 160));
    QCOMPARE(w.fondoActual(), QStringLiteral("op1_fondo"));
    QVERIFY(w.menu()->isVisible());

    // Another program button switches to its view.
    Q_EMIT w.op(2)->MouseEnter();
    QCOMPARE(w.fondoActual(), QStringLiteral("op2_fondo"));

    const QImage normal = w.menu()->mainLayer()->picture().toImage();
    QVERIFY(!normal.isNull());

    // Entering "Volver al panel" leaves it in place, so that it can be
    // clicked; its click goes back.
    QTest::mouseMove(w.menu(), w.menu()->rect().center());
    w.menu()->BotonOver();
    Q_EMIT w.menu()->MouseEnter();
    QVERIFY(w.menu()->isVisible());
    // Under the pointer it still reads "Volver al panel".
    QCOMPARE(w.menu()->mainLayer()->picture().toImage(), normal);
    QCOMPARE(w.fondoActual(), QStringLiteral("op2_fondo"));
    QTest::mouseClick(w.menu(), Qt::LeftButton, {}, w.menu()->rect().center());
    QCOMPARE(w.fondoActual(), QStringLiteral("fondo1"));
    QVERIFY(!w.menu()->isVisible());
    QVERIFY(bottomRowVisible(w));
    QVERIFY(w.navegador()->isVisible() && inFrame(w) && framePiecesVisible(w));
}

// A page that completes while a program view shows brings the page view and
// its frame over it, and the caption strip stays.
void TestPanelVentana::confirmationDuringAProgramView()
{
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, 3, QStringLiteral("Pellora"));
    LoadedPanel p;
    form1 &w = *p.ventana;
    Q_EMIT w.op(0)->MouseEnter();
    QVERIFY(!w.navegador()->isVisible());
    w.navegador_NavigateComplete2();
    QVERIFY(w.navegador()->isVisible() && inFrame(w) && framePiecesVisible(w));
    QCOMPARE(w.fondoActual(), QStringLiteral("fondo1"));
    QVERIFY(w.menu()->isVisible());
}

void TestPanelVentana::showsTheListedButtons_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("two") << 2;
    QTest::newRow("three") << 3;
}

void TestPanelVentana::showsTheListedButtons()
{
    QFETCH(int, count);
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, count, QStringLiteral("Pellora"));
    installProgram(scratch, QStringLiteral("Uno"), 2, QStringLiteral("uno"));
    LoadedPanel p;
    form1 &w = *p.ventana;
    for (int n = 0; n < 4; ++n) {
        QCOMPARE(w.op(n)->isVisible(), n < count);
        QCOMPARE(w.programaInstalado(n).has_value(), n < count);
    }
    if (count >= 2) {
        // Installed: its normal picture; not installed: the greyed one.
        QCOMPARE(w.programaInstalado(0), std::optional<bool>(true));
        QCOMPARE(w.op(0)->size(), QSize(110, 110));
        QCOMPARE(w.programaInstalado(1), std::optional<bool>(false));
        QCOMPARE(w.op(1)->size(), QSize(90, 90));
        QCOMPARE(w.op(1)->pos(), w.rectanguloTwips(5355, 3135, 0, 0).topLeft());
    }
    // The page view is in its frame whatever the count.
    QVERIFY(w.paginaConfirmada() && inFrame(w));
}

void TestPanelVentana::saysWhyNoButtons_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo"); // after "El panel no muestra ningún programa: "; empty: no message
    QTest::newRow("no program list")
        << "sin lista"
        << "no se encuentra la lista de programas «%1/datoslocales/prog/prog.ini».";
    QTest::newRow("five programs")
        << "5"
        << "la lista de programas «%1/datoslocales/prog/prog.ini» indica programas=«5» en "
           "[General], y debe ser un número entero de 0 a 4.";
    QTest::newRow("no count") << "sin cuenta"
                              << "la lista de programas «%1/datoslocales/prog/prog.ini» no indica cuántos "
                                 "programas muestra ([General] programas).";
    QTest::newRow("no panel settings")
        << "sin ajustes"
        << "no se encuentra la carpeta de la instalación ([config] path en «%2»).";
    QTest::newRow("none asked for") << "0"
                                    << "";
}

// A panel left without program buttons says why, once the window shows.
void TestPanelVentana::saysWhyNoButtons()
{
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, 3, QStringLiteral("Pellora"));
    const QString lista = scratch.installDir() + QStringLiteral("/datoslocales/prog/prog.ini");
    const QString ajustes = scratch.dataRoot() + QStringLiteral("/xel/pellora.ini");
    if (caso == u"sin lista") {
        QVERIFY(QFile::remove(lista));
    } else if (caso == u"sin ajustes") {
        QVERIFY(QFile::remove(ajustes));
    } else {
        QString texto = QString::fromUtf8(testsupport::readTestFile(lista));
        texto.replace(QStringLiteral("programas=3\n"),
                      caso == u"sin cuenta" ? QString() : QStringLiteral("programas=") + caso + u'\n');
        QVERIFY(pelloratest::escribirTexto(lista, texto));
    }
    LoadedPanel p(false);
    for (int n = 0; n < 4; ++n)
        QVERIFY(!p.ventana->op(n)->isVisible());
    if (motivo.isEmpty()) {
        QCOMPARE(m_messages.count(), 0);
        return;
    }
    QCOMPARE(m_messages.texts(),
             QStringList { QStringLiteral("El panel no muestra ningún programa: ")
                           + QString(motivo)
                                 .replace(QStringLiteral("%1"), scratch.installDir())
                                 .replace(QStringLiteral("%2"), ajustes) });
    QCOMPARE(m_messages.last().icon, common::MessageIcon::Exclamation);
}

void TestPanelVentana::startPageThatFails_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("missing") << "falta";
    QTest::newRow("too big") << "grande";
}

// A start page that cannot be shown does not leave the card on its
// loading picture: the card says which page and why.
void TestPanelVentana::startPageThatFails()
{
    QFETCH(QString, caso);
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, 3, QStringLiteral("Pellora"));
    const QString pagina = scratch.installDir() + QStringLiteral("/datoslocales/prog/inicio.html");
    if (caso == u"falta") {
        QVERIFY(QFile::remove(pagina));
    } else {
        QFile f(pagina);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(qint64(64) << 20));
    }
    pellora::Panel panel;
    panel.LeerAjustes();
    form1 w(panel);
    QSignalSpy errores(w.navegador(), &pellora::Navegador::NavigateError);
    w.Cargar();
    w.show();
    if (errores.isEmpty())
        QVERIFY(errores.wait(5000));
    QVERIFY(!w.paginaConfirmada());
    QVERIFY(w.avisoPagina()->isVisible());
    const QString texto = w.avisoPagina()->text();
    QVERIFY2(texto.startsWith(QStringLiteral(
                 "No se ha podido mostrar la página de inicio «datoslocales/prog/inicio.html»: ")),
             qPrintable(texto));
    QVERIFY2(texto.endsWith(QStringLiteral("Puede elegir un programa en la fila superior.")),
             qPrintable(texto));
    // A program's view covers it; back on the panel it shows again.
    w.op_MouseEnter(0);
    QVERIFY(!w.avisoPagina()->isVisible());
    w.menu_Click();
    QVERIFY(w.avisoPagina()->isVisible());
}

// Start pages and what the panel shows of them: only a page titled
// "Pellora" is shown, without its own style sheet; a page otherwise titled
// says so on the card instead of loading for ever; its links stay on its
// site, and every link or page not shown says why on the card's foot, in
// place of its caption, while the page stays.
void TestPanelVentana::startPages_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("click"); // a link clicked once the page shows; empty: none
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("notice"); // the card's or the foot's text, its beginning; empty: none
    QTest::addColumn<QString>("location"); // after the click
    const QString inicio = QStringLiteral("datoslocales/prog/inicio.html");
    QTest::newRow("titled Pellora") << "Pellora"
                                    << "<p>Hola</p>"
                                    << "" << true << "" << inicio;
    QTest::newRow("titled otherwise")
        << "Inicio"
        << "<p>Hola</p>"
        << "" << false
        << "La página de inicio «datoslocales/prog/inicio.html» no se muestra: su título es «Inicio», y el "
           "panel solo muestra la página de inicio titulada «Pellora»."
        << inicio;
    QTest::newRow("without a title") << ""
                                     << "<p>Hola</p>"
                                     << "" << false
                                     << "La página de inicio «datoslocales/prog/inicio.html» no se muestra: "
                                        "no tiene título"
                                     << inicio;
    QTest::newRow("with a style of its own") << "Pellora"
                                             << "<style>p { color: #ff0000; }</style><p>Hola</p>"
                                             << "" << true << "" << inicio;
    QTest::newRow("a link to a page of its own site") << "Pellora"
                                                      << "<p><a href=\"segunda.html\">Segunda</a></p>"
                                                      << "segunda.html" << true << ""
                                                      << "datoslocales/prog/segunda.html";
    QTest::newRow("a link to another site")
        << "Pellora"
        << "<p><a href=\"https://example.com/\">Fuera</a></p>"
        << "https://example.com/" << true << "No se abre «https://example.com/»: lleva a otro sitio"
        << inicio;
    QTest::newRow("a mail link") << "Pellora"
                                 << "<p><a href=\"mailto:info@vennick.es\">Correo</a></p>"
                                 << "mailto:info@vennick.es" << true
                                 << "No se abre «mailto:info@vennick.es»: el panel solo abre páginas web"
                                 << inicio;
    QTest::newRow("a link out of the installation")
        << "Pellora"
        << "<p><a href=\"../../../fuera.html\">Fuera</a></p>"
        << "../../../fuera.html" << true
        << "No se abre «../../../fuera.html»: queda fuera de la carpeta de instalación" << inicio;
    QTest::newRow("a link to a page that is missing")
        << "Pellora"
        << "<p><a href=\"falta.html\">Falta</a></p>"
        << "falta.html" << true << "No se encuentra la página local datoslocales/prog/falta.html" << inicio;
}

void TestPanelVentana::startPages()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, click);
    QFETCH(bool, shown);
    QFETCH(QString, notice);
    QFETCH(QString, location);
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, 2, title);
    const QString prog = scratch.installDir() + QStringLiteral("/datoslocales/prog/");
    QVERIFY(pelloratest::escribirTexto(prog + QStringLiteral("inicio.html"),
                                       QStringLiteral("<html><head><title>") + title
                                           + QStringLiteral("</title></head><body>") + body
                                           + QStringLiteral("</body></html>")));
    QVERIFY(pelloratest::escribirTexto(prog + QStringLiteral("segunda.html"),
                                       QStringLiteral("<html><head><title>Segunda</title></head>"
                                                      "<body><p>Otra página</p></body></html>")));
    LoadedPanel p;
    form1 &w = *p.ventana;
    QCOMPARE(w.paginaConfirmada(), shown);
    QCOMPARE(inFrame(w), shown);
    QCOMPARE(w.fondoActual(), shown ? QStringLiteral("fondo1") : QStringLiteral("fondo0"));
    if (!shown) {
        QVERIFY(w.avisoPagina()->isVisible());
        QVERIFY2(w.avisoPagina()->text().startsWith(notice), qPrintable(w.avisoPagina()->text()));
        QVERIFY(w.avisoPagina()->text().endsWith(
            QStringLiteral("Puede elegir un programa en la fila superior.")));
        return;
    }
    QVERIFY(!w.avisoPagina()->isVisible());
    QVERIFY(!w.lineaPagina()->isVisible());
    // The page's own style is not applied.
    const QTextCharFormat formato = w.navegador()->document()->begin().begin().fragment().charFormat();
    QVERIFY(formato.foreground().color() != QColor(Qt::red));
    if (!click.isEmpty()) {
        QSignalSpy hechas(w.navegador(), &pellora::Navegador::NavigateComplete2);
        QSignalSpy errores(w.navegador(), &pellora::Navegador::NavigateError);
        Q_EMIT w.navegador()->anchorClicked(QUrl(click));
        if (w.navegador()->Busy())
            QVERIFY(hechas.wait(5000) || !errores.isEmpty());
        QCoreApplication::processEvents();
    }
    QCOMPARE(w.navegador()->LocationURL(), location);
    // Whatever the page the link led to, the frame stays.
    QVERIFY(w.paginaConfirmada() && inFrame(w) && w.navegador()->isVisible());
    if (notice.isEmpty()) {
        QVERIFY(!w.lineaPagina()->isVisible());
    } else {
        QVERIFY(w.lineaPagina()->isVisible());
        QVERIFY2(w.lineaPagina()->toolTip().startsWith(notice), qPrintable(w.lineaPagina()->toolTip()));
        QVERIFY(w.lineaPagina()->geometry().top() >= w.navegador()->geometry().bottom());
    }
    // A program's view covers the frame and the line; back on the panel
    // both show again.
    w.op_MouseEnter(0);
    QVERIFY(!w.navegador()->isVisible() && !w.lineaPagina()->isVisible());
    w.menu_Click();
    QVERIFY(w.navegador()->isVisible() && inFrame(w));
    QCOMPARE(w.lineaPagina()->isVisible(), !notice.isEmpty());
    QVERIFY(m_messages.records().isEmpty());
}

// The button of a section takes the pictures of the program the section
// names, wherever the section stands in the list.
void TestPanelVentana::buttonShowsTheProgramOfItsSection()
{
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, 2, QStringLiteral("Pellora"));
    const QString lista = scratch.installDir() + QStringLiteral("/datoslocales/prog/prog.ini");
    QVERIFY(pelloratest::escribirTexto(lista,
                                       QStringLiteral("[General]\nurl=datoslocales/prog/inicio.html\n"
                                                      "programas=2\n[op0]\ndesde=1\nhasta=3\n"
                                                      "sufijoini=Merovane\n[op1]\ndesde=1\nhasta=3\n"
                                                      "sufijoini=Otro\n")));
    // Merovane's button drawn for the first place: a size of its own tells
    // it apart.
    QImage distinta(QSize(120, 120), QImage::Format_RGB32);
    distinta.fill(Qt::red);
    QVERIFY(distinta.save(scratch.installDir() + QStringLiteral("/datoslocales/mask/op0_p1_off.jpg"), "JPG"));
    installProgram(scratch, QStringLiteral("Merovane"), 2, QStringLiteral("merovane"));
    LoadedPanel p;
    form1 &w = *p.ventana;
    QCOMPARE(w.programaInstalado(0), std::optional<bool>(true));
    QCOMPARE(w.op(0)->size(), QSize(120, 120));
    // A program the pictures do not know keeps its own button's, greyed.
    QCOMPARE(w.programaInstalado(1), std::optional<bool>(false));
    QCOMPARE(w.op(1)->size(), QSize(90, 90));
}

void TestPanelVentana::startsPrograms()
{
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, 3, QStringLiteral("Pellora"));
    const QString marker = scratch.root() + QStringLiteral("/iniciado");
    const QString script = scratch.installDir() + QStringLiteral("/tres");
    QVERIFY(pelloratest::escribirTexto(
        script, QStringLiteral("#!/bin/sh\npwd > \"%1.tmp\"\nmv \"%1.tmp\" \"%1\"\n").arg(marker)));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    installProgram(scratch, QStringLiteral("Dos"), 3, QStringLiteral("no-existe"));
    installProgram(scratch, QStringLiteral("Tres"), 1, QStringLiteral("tres"));
    RecordingTerminator terminator;
    LoadedPanel p;
    form1 &w = *p.ventana;
    QSignalSpy unloaded(&w, &form1::Descargado);

    // Not installed: the message, and the panel stays.
    Q_EMIT w.op(0)->Click();
    QCOMPARE(m_messages.count(), 1);
    QCOMPARE(m_messages.last().text,
             QStringLiteral("Este programa no se encuentra instalado en el ordenador"));
    QCOMPARE(m_messages.last().icon, common::MessageIcon::Information);
    QCOMPARE(m_messages.last().buttons, common::MessageButtons::OkOnly);
    QVERIFY(unloaded.isEmpty() && w.isVisible());

    // Named but not there: refused with our message, and the panel stays.
    Q_EMIT w.op(1)->Click();
    QCOMPARE(m_messages.count(), 2);
    QCOMPARE(m_messages.last().text,
             QStringLiteral("No se puede iniciar el programa: no se encuentra «") + scratch.installDir()
                 + QStringLiteral("/no-existe»."));
    QCOMPARE(m_messages.last().icon, common::MessageIcon::Exclamation);
    QVERIFY(unloaded.isEmpty() && w.isVisible() && terminator.codes.isEmpty());

    // Installed: started in its own folder, and the panel unloads and ends.
    Q_EMIT w.op(2)->Click();
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(!w.isVisible());
    QCOMPARE(terminator.codes, QList<int> { 0 });
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);
    QFile out(marker);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(out.readAll()).trimmed(), scratch.installDir());
    QCOMPARE(m_messages.count(), 2);
}

void TestPanelVentana::pages()
{
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, 3, QStringLiteral("Pellora"));
    QStringList opened;
    const common::DocumentOpener previous = common::setDocumentOpener([&opened](const QString &document) {
        opened << document;
        return true;
    });
    const auto restore = qScopeGuard([&previous] { common::setDocumentOpener(previous); });
    {
        // Shipped empty: not available.
        LoadedPanel p(false);
        Q_EMIT p.ventana->web()->Click();
        Q_EMIT p.ventana->buzon()->Click();
        Q_EMIT p.ventana->ayuda()->Click();
        // Not set up: said so, never "not in this version".
        QCOMPARE(m_messages.texts(),
                 (QStringList { form1::TextoSinWeb.toString(), form1::TextoSinWeb.toString(),
                                form1::TextoSinAyuda.toString() }));
        QVERIFY(opened.isEmpty());
        QCOMPARE(p.ventana->web()->toolTip(), form1::TextoSinWeb.toString());
    }
    m_messages.clear();
    QVERIFY(pelloratest::escribirTexto(
        scratch.installDir() + QStringLiteral("/instalacion.ini"),
        QStringLiteral("[pellora]\nweb=https://www.example.org/\nayuda=https://ayuda.example.org\n")));
    LoadedPanel p(false);
    Q_EMIT p.ventana->web()->Click();
    Q_EMIT p.ventana->buzon()->Click();
    Q_EMIT p.ventana->ayuda()->Click();
    QCOMPARE(opened,
             (QStringList { QStringLiteral("https://www.example.org/"),
                            QStringLiteral("https://www.example.org/sugerencias"),
                            QStringLiteral("https://ayuda.example.org") }));
    QCOMPARE(p.ventana->web()->toolTip(), QStringLiteral("Ir a https://www.example.org/"));
    QVERIFY(m_messages.records().isEmpty());
    QVERIFY(p.ventana->isVisible());
}

// Any button pressed on the background moves the window; a press on a
// control does not.
void TestPanelVentana::dragsFromTheBackground()
{
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, 3, QStringLiteral("Pellora"));
    LoadedPanel p;
    form1 &w = *p.ventana;
    QList<QWindow *> moves;
    const form1::MovimientoSistema previous = form1::setMovimientoSistema([&moves](QWindow *window) {
        moves << window;
        return true;
    });
    const auto restore = qScopeGuard([&previous] { form1::setMovimientoSistema(previous); });
    const QPoint background(480, 160);
    QVERIFY(!w.childAt(background));
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, background);
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, background);
    QTest::mousePress(&w, Qt::RightButton, Qt::NoModifier, background);
    QTest::mouseRelease(&w, Qt::RightButton, Qt::NoModifier, background);
    QCOMPARE(moves.size(), 2);
    QCOMPARE(moves.first(), w.windowHandle());
    const QPoint onPiece = w.webizquierdo()->geometry().center();
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, onPiece);
    QCOMPARE(moves.size(), 2);
}

void TestPanelVentana::outline()
{
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, 3, QStringLiteral("Pellora"));
    LoadedPanel p(false);
    form1 &w = *p.ventana;
    QCOMPARE(w.size(), QSize(1007, 845));
    QCOMPARE(w.mask(), pellora::regionContorno(15, 15));
    QCOMPARE(w.CrearRegionContorno(), w.mask());
    const QRect design = w.rectanguloTwips(form1::NavegadorDisenoLeft, form1::NavegadorDisenoTop,
                                           form1::NavegadorDisenoWidth, form1::NavegadorDisenoHeight);
    QVERIFY(!w.mask().intersects(design));
    QVERIFY(w.mask().contains(
        w.rectanguloTwips(form1::MarcoLeft, form1::MarcoTop, form1::MarcoWidth, form1::MarcoHeight)));
}

// The built panel from its installation: the first copy registers its title;
// a second one asks it to show itself maximised and ends without a window.
void TestPanelVentana::builtPanelStartsOnceOnly()
{
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, 3, QStringLiteral("Pellora"));
    const QString title = QStringLiteral("Panel de Control Pellora de Vennick Kelvane");

    // A running first copy, played by this test on the panel's channel.
    common::SingleInstance first(QStringLiteral("pellora"));
    QVERIFY(first.start());
    first.registerTitle(title);
    QSignalSpy asked(&first, &common::SingleInstance::showRequested);
    common::ToolRun second(QStringLiteral(VENNICK_PELLORA_PATH));
    second.setLetEventsRun(true);
    second.setTimeLimit(15000);
    QCOMPARE(second.run(), common::ToolRun::Outcome::Finished);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().first().toBool(), true);
    QVERIFY2(second.errorOutput().isEmpty() || !second.errorOutput().contains("Panel de Control"),
             second.errorOutput().constData());
}

// Started from its place in the installation, the panel opens its window
// and registers its caption for the programs of the suite.
void TestPanelVentana::builtPanelRunsFromItsInstallation()
{
    testsupport::ScratchFolders scratch;
    writeInstallation(scratch, 3, QStringLiteral("Pellora"));
    const QString staged = QStringLiteral(VENNICK_INSTALLATION_DIR) + QStringLiteral("/pellora");
    QVERIFY2(QFileInfo(staged).isExecutable(), qPrintable(staged));
    qint64 pid = 0;
    QVERIFY(common::ToolRun::startDetached(staged, {}, scratch.installDir(), &pid));
    const auto stop = qScopeGuard([pid] { ::kill(static_cast<pid_t>(pid), SIGKILL); });
    const QString title = QStringLiteral("Panel de Control Pellora de Vennick Kelvane");
    QTRY_VERIFY_WITH_TIMEOUT(common::findRegisteredWindow(title, common::ShowRequest::None, QString(), 500),
                             15000);
}

VENNICK_TEST_WIDGETS_MAIN(TestPanelVentana)
#include "tst_panelventana.moc"
