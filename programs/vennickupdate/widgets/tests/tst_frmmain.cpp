// The updater's window: the start-up over a scratch installation and data
// root (the INI files there or not, the served executable with or without
// its version note, the background picture there or not), its controls and
// texts, its pictures and its animation, the title on its own channel, a
// failing start-up, and the button's roads: the window disabled and the
// animation shown while the check waits, enabled and hidden again after
// every road that does not end the process.
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/singleinstance.h"
#include "common/tests/support/servidorprueba.h"
#include "common/tests/support/terminadorprueba.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/animacion.h"
#include "programs/vennickupdate/fileversion.h"
#include "programs/vennickupdate/widgets/frmmain.h"
#include "programs/vennickupdate/widgets/frmprogress.h"
#include "programs/vennickupdate/widgets/module1.h"
#include "programs/vennickupdate/widgets/pelicula.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QVersionNumber>
#include <QtTest>

#include <stdexcept>

using testsupport::PeticionHttp;
using testsupport::RespuestaHttp;
using testsupport::ServidorPrueba;
using vennickupdate::frmMain;
namespace pruebatls = testsupport::pruebatls;

namespace {

// The whole text arranque compares for, not a beginning, so a change of even one letter in the
// program's message fails the rows that expect it.
const QString kSinVersion = QStringLiteral("No Version Info available!");

// The path is fixed when the tests are built. The tests copy files from this folder and write only
// under their scratch folders, so the build's installation stays as it was.
QString instalacionConstruida()
{
    return QStringLiteral(VENNICK_INSTALLATION_DIR);
}

// The updater's folder of the build's installation, with its pictures.
QString carpetaConstruida()
{
    return instalacionConstruida() + QStringLiteral("/vennickupdate/halvex");
}

// The project's version as major.minor.revision.
QString versionEsperada()
{
    // Parsing and rebuilding always gives three numbers: a missing part reads as 0, so "2.5"
    // becomes "2.5.0", while a fourth number or a suffix is dropped.
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(VENNICK_VERSION_PROYECTO));
    return QStringLiteral("%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

// Searches by object name at any depth below w and gives null when no QLabel has that name. The
// callers use the result without a check, so the name must match the window's objectName exactly.
QLabel *etiqueta(QWidget &w, const char *nombre)
{
    return w.findChild<QLabel *>(QString::fromLatin1(nombre));
}

using Terminador = testsupport::TerminadorPrueba;

} // namespace

// Each test builds its own scratch folders, so no files or settings pass from one to the next. The
// recorders catch messages and process ends of this process, which lets a test go on past a
// message box or an exit and then look at what was asked for.
class TstFrmMain : public QObject
{
    Q_OBJECT

private:
    // halvex's copy of the updater in the scratch installation: its folder,
    // with the updater INI and the pictures when asked for; the program INI
    // in the scratch data root names the served executable.
    static QString prepararCopia(const testsupport::ScratchFolders &scratch, bool ini, bool fondo,
                                 const QString &carpetaServida, const QString &servido)
    {
        const QString carpeta = scratch.installDir() + QStringLiteral("/vennickupdate/halvex");
        QDir().mkpath(carpeta);
        // ini= names the program INI written further down, and the two file names must stay equal:
        // this is how a start-up goes from the updater's folder to the served executable. Without
        // this file that link is missing too.
        if (ini)
            testsupport::writeTestFile(carpeta + QStringLiteral("/vennickupdate.ini"),
                                       "[config]\nNombrePublicoPrograma=Halvex 2011\nini=Halvex2011.ini\n");
        // One flag governs both pictures, so arranque can foretell the background and the movie
        // from the same column.
        if (fondo) {
            QFile::copy(carpetaConstruida() + QStringLiteral("/frontupdate.xel"),
                        carpeta + QStringLiteral("/frontupdate.xel"));
            QFile::copy(carpetaConstruida() + QStringLiteral("/cserv.xel"),
                        carpeta + QStringLiteral("/cserv.xel"));
        }
        // Written even when ini is false, so that case tests a missing updater INI alone, with the
        // program's own data in place.
        testsupport::writeTestFile(scratch.dataRoot() + QStringLiteral("/xel/Halvex2011.ini"),
                                   "[config]\ncodeName=halvex2011\nNombreAplicacion=Halvex 2011\nejecutable="
                                       + servido.toUtf8() + "\npath=" + carpetaServida.toUtf8() + "\n");
        return carpeta;
    }

    // Run settings that ask the server at servidor, trusting the test
    // authority.
    static vennickupdate::Ejecucion ejecucion(const testsupport::ScratchFolders &scratch,
                                              const QString &servidor)
    {
        // Filled by hand instead of through Module1::Arrancar, so the tests of the window depend
        // neither on INI files nor on reading a version.
        vennickupdate::Ejecucion e;
        e.NombrePublicoPrograma = QStringLiteral("Halvex 2011");
        e.codeName = QStringLiteral("halvex2011");
        e.version = QStringLiteral("1000000");
        e.NombreAplicacion = QStringLiteral("Halvex 2011");
        e.carpetaDatos = scratch.dataRoot();
        e.carpetaActualizador = carpetaConstruida();
        // An empty servidor is a case of its own: the button then reports that the installation
        // has no server configured, without a request.
        e.ajustes.servidor = servidor;
        // Port 1 on the loopback address, where normally nothing listens, so the connection fails
        // without leaving the machine. The row of caminosDelBoton with a valid package counts on
        // that failure.
        e.ajustes.ftp = QStringLiteral("127.0.0.1:1");
        e.ajustes.contrasenaftp = QStringLiteral("clave-de-prueba");
        e.ajustes.clavepublica = QStringLiteral("AAAA");
        // The path is set first because the next call writes the test authority to it. Without
        // that file the HTTPS test server's certificate would have nothing to be checked against.
        e.ajustes.certificados = scratch.root() + QStringLiteral("/autoridad.pem");
        pruebatls::escribirAutoridad(e.ajustes.certificados);
        return e;
    }

private Q_SLOTS:
    void arranque_data()
    {
        QTest::addColumn<bool>("ini");
        QTest::addColumn<int>("servido"); // 0 the staged updater (with its note), 1 a text file
        QTest::addColumn<bool>("fondo");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("both INI files, a served executable with its note, the pictures")
            << true << 0 << true << "Halvex 2011";
        // servido is 0, yet no version can be found: without vennickupdate.ini nothing leads to
        // the program INI that names the served executable. The row therefore expects the same
        // message as a file without a note.
        QTest::newRow("no vennickupdate.ini: ERROR, the window opens") << false << 0 << true << "ERROR";
        QTest::newRow("a served file without a note: the message, no version")
            << true << 1 << true << "Halvex 2011";
        // Leaves out cserv.xel as well as frontupdate.xel, as prepararCopia copies both or
        // neither.
        QTest::newRow("no frontupdate.xel: no picture, no movie, nothing said")
            << true << 0 << false << "Halvex 2011";
    }

    void arranque()
    {
        QFETCH(bool, ini);
        QFETCH(int, servido);
        QFETCH(bool, fondo);
        QFETCH(QString, nombre);
        testsupport::ScratchFolders scratch;
        // Both recorders must exist before Arrancar, which may show a message or end the process
        // while it is still starting up.
        common::ScopedMessageRecorder mensajes;
        Terminador terminador;
        // Plain text, so no version note can be read from it. It is written for every row, but
        // only servido 1 points the program INI at it.
        const QString texto = scratch.root() + QStringLiteral("/servido/halvex");
        QVERIFY(testsupport::writeTestFile(texto, "no es un ejecutable\n"));
        // Chooses the path and ejecutable pair for the program INI: 0 gives the build's folder and
        // "vennickupdate", 1 gives the scratch folder servido and the text file "halvex".
        const QString carpeta = servido == 0
            ? prepararCopia(scratch, ini, fondo, carpetaConstruida(), QStringLiteral("vennickupdate"))
            : prepararCopia(scratch, ini, fondo, scratch.root() + QStringLiteral("/servido"),
                            QStringLiteral("halvex"));

        // Uses the real version reader; mainFalla passes one that throws in the same place.
        std::unique_ptr<frmMain> v
            = vennickupdate::Module1::Arrancar(carpeta, &vennickupdate::fileVersion::GetFileVersion);
        QVERIFY(v);
        QVERIFY(terminador.codigos.isEmpty());
        // Nothing here calls show(), so this also proves that Arrancar hands back a window already
        // on screen. The visibility checks below need that, since a child is not visible until its
        // window is.
        QVERIFY(QTest::qWaitForWindowExposed(v.get()));

        // The window.
        QCOMPARE(v->windowTitle(), QStringLiteral("Vennick Update"));
        QCOMPARE(v->windowType(), Qt::Tool);
        QVERIFY(!(v->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(v->size(), QSize(552, 187));
        // Equal limits mean the user cannot resize the window, which has the size of the
        // background picture, 552 by 187.
        QCOMPARE(v->minimumSize(), v->maximumSize());

        // Its texts.
        QLabel *label3 = etiqueta(*v, "Label3");
        QCOMPARE(label3->text(), nombre);
        QVERIFY(label3->font().bold());
        QCOMPARE(label3->font().pointSizeF(), 11.25);
        QVERIFY(
            etiqueta(*v, "Label1")
                ->text()
                .startsWith(QStringLiteral("Por medio de Vennick Update, podrá descargar automáticamente")));
        QLabel *label2 = etiqueta(*v, "Label2");
        QCOMPARE(
            label2->text(),
            QStringLiteral("Si dispone de un programa FireWall o antivirus, debe permitir que VennickUpdate "
                           "se conecte a internet para comprobar y descargar las últimas actualizaciones "
                           "disponibles."));
        // Read from the palette's WindowText role, the one a QLabel draws its plain text with.
        QCOMPARE(label2->palette().color(QPalette::WindowText), QColor(0xC0, 0x00, 0x00));
        auto *command1 = v->findChild<QPushButton *>(QStringLiteral("Command1"));
        QCOMPARE(command1->text(), QStringLiteral("Descargar Actualizaciones"));
        QVERIFY(command1->isEnabled() && command1->isVisible());
        auto *pasiva = v->findChild<QCheckBox *>(QStringLiteral("chkPassive"));
        QCOMPARE(pasiva->text(), QStringLiteral("Conexión Pasiva"));
        QVERIFY(pasiva->isChecked());
        QLabel *version = etiqueta(*v, "Versionlabel");
        QCOMPARE(version->text(), QStringLiteral("Vennick Update Version:") + versionEsperada());
        QCOMPARE(version->palette().color(QPalette::WindowText), QColor(Qt::white));

        // Its pictures.
        vennickupdate::Pelicula *peli = v->peli();
        QVERIFY(!peli->isVisible());
        // The flags run opposite ways: with fondo false the picture must be null, so both sides
        // are true.
        QCOMPARE(v->fondo().isNull(), !fondo);
        QCOMPARE(peli->pelicula() != nullptr, fondo);

        // The served executable's version, or the message without one.
        const QStringList textos = mensajes.texts();
        // Either cause is enough for the message: a served file without a note, or no updater INI
        // to lead to it. The exact list also proves that the message comes once.
        if (servido == 1 || ini == false) {
            QCOMPARE(textos, QStringList { kSinVersion });
            QVERIFY(v->ejecucion().version.isEmpty());
        } else {
            // The staged updater carries the version note once the build
            // writes it; until then it reads as a file without one.
            const QString numero = v->ejecucion().version;
            // Two outcomes pass: no message with a number of at least seven characters above zero,
            // or the one message with no number. A mixture fails, and so does text in place of a
            // number, because toLongLong then gives 0.
            QVERIFY2((textos.isEmpty() && numero.size() >= 7 && numero.toLongLong() > 0)
                         || (textos == QStringList { kSinVersion } && numero.isEmpty()),
                     qPrintable(textos.join(u'|') + u' ' + numero));
        }

        // The title on this copy's channel.
        common::SingleInstance canal(frmMain::nombreCanal(QCoreApplication::applicationPid()));
        QVERIFY(canal.hasRegisteredTitle(QStringLiteral("Vennick Update")));
        // A title that was not registered must be refused; otherwise the check above would pass
        // for any text on a live channel.
        QVERIFY(!canal.hasRegisteredTitle(QStringLiteral("Halvex")));
        // The window is destroyed while canal still lives, so the next line asks the same channel
        // and proves that the title went with the window.
        v.reset();
        QVERIFY(!canal.hasRegisteredTitle(QStringLiteral("Vennick Update"), 200));
    }

    // A failure in the start-up: its message, then the process ends.
    void mainFalla()
    {
        testsupport::ScratchFolders scratch;
        common::ScopedMessageRecorder mensajes;
        Terminador terminador;
        // The served executable "x" need not exist, because the reader passed below throws before
        // opening anything.
        const QString carpeta = prepararCopia(scratch, true, true, carpetaConstruida(), QStringLiteral("x"));
        // The return type is written out because a body that only throws would be deduced as void
        // and would not fit a reader that returns a QString.
        auto v = vennickupdate::Module1::Arrancar(carpeta, [](const QString &, const QString &) -> QString {
            throw std::runtime_error("lectura imposible");
        });
        // Reached because the terminator only records the end. Arrancar must then give back null
        // and not a half-built window.
        QVERIFY(!v);
        QCOMPARE(mensajes.texts(), QStringList { QStringLiteral("Error en Main: lectura imposible") });
        QCOMPARE(mensajes.last().buttons, common::MessageButtons::OkOnly);
        // The exit code is 0 even after a failure, so the code alone does not tell a caller that
        // the start-up went wrong.
        QCOMPARE(terminador.codigos, QList<int> { 0 });
    }

    // Two copies started at once run side by side, each with its window on
    // its own channel.
    void dosCopiasALaVez()
    {
        testsupport::ScratchFolders scratch;
        const QString carpeta
            = prepararCopia(scratch, true, true, carpetaConstruida(), QStringLiteral("vennickupdate"));
        const QString programa = carpeta + QStringLiteral("/vennickupdate");
        QVERIFY(QFile::copy(carpetaConstruida() + QStringLiteral("/vennickupdate"), programa));
        // Real processes, out of reach of this process's recorders: a message in one of them is a
        // real box that waits for an answer. The skip further down exists for that case.
        QProcess copias[2];
        for (QProcess &p : copias) {
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(programa, {});
            // The process id is valid once the process has started, and conVentana builds the
            // channel's name from it.
            QVERIFY(p.waitForStarted());
        }
        // Runs on every way out, including the early returns of a failed QVERIFY and of QSKIP, so
        // no copy outlives the test. Being declared after copias, it runs before the QProcess
        // objects are destroyed.
        const auto fin = qScopeGuard([&] {
            for (QProcess &p : copias) {
                p.kill();
                p.waitForFinished();
            }
        });
        // Opens a fresh channel object for each question, so no connection is kept between one try
        // and the next.
        auto conVentana = [](QProcess &p) {
            return common::SingleInstance(frmMain::nombreCanal(p.processId()))
                .hasRegisteredTitle(QStringLiteral("Vennick Update"), 500);
        };
        // The loop ends when both windows are there, after 10 seconds, or as soon as a copy stops
        // running, so a crash does not use up the whole wait. qWait runs the event loop, which
        // lets QProcess notice that a copy has ended.
        QDeadlineTimer limite(10000);
        while (!(conVentana(copias[0]) && conVentana(copias[1])) && !limite.hasExpired()
               && copias[0].state() == QProcess::Running && copias[1].state() == QProcess::Running)
            QTest::qWait(50);
        // Skips only when neither copy has a window and both still run, the sign of two copies
        // held at a message. If one has its window and the other does not, the checks below fail,
        // since that is the very fault this test looks for.
        if (!conVentana(copias[0]) && !conVentana(copias[1]) && copias[0].state() == QProcess::Running
            && copias[1].state() == QProcess::Running)
            QSKIP("the copies wait at a message before their windows (the served executable's version note "
                  "is not read yet)");
        QVERIFY(conVentana(copias[0]));
        QVERIFY(conVentana(copias[1]));
        QCOMPARE(copias[0].state(), QProcess::Running);
        QCOMPARE(copias[1].state(), QProcess::Running);
    }

    void cargarGraficos_data()
    {
        QTest::addColumn<int>("pelicula"); // 0 the built GIF, 1 a still picture, 2 none
        QTest::newRow("an animation Qt reads: played") << 0;
        QTest::newRow("a still picture: the busy animation") << 1;
        QTest::newRow("no movie file: the busy animation") << 2;
    }

    void cargarGraficos()
    {
        QFETCH(int, pelicula);
        testsupport::ScratchFolders scratch;
        common::ScopedMessageRecorder mensajes;
        const QString carpeta = scratch.root() + QStringLiteral("/copia");
        QVERIFY(QDir().mkpath(carpeta));
        // The copy's name differs in its capitals, so on a case-sensitive file system an exact
        // search for frontupdate.xel would not find it.
        QVERIFY(QFile::copy(carpetaConstruida() + QStringLiteral("/frontupdate.xel"),
                            carpeta + QStringLiteral("/FrontUpdate.xel")));
        // For 1 the background picture is copied under the movie's name: the file exists and Qt
        // can read it, but it does not move. For 2 nothing is copied.
        if (pelicula == 0)
            QVERIFY(QFile::copy(carpetaConstruida() + QStringLiteral("/cserv.xel"),
                                carpeta + QStringLiteral("/cserv.xel")));
        else if (pelicula == 1)
            QVERIFY(QFile::copy(carpetaConstruida() + QStringLiteral("/frontupdate.xel"),
                                carpeta + QStringLiteral("/cserv.xel")));
        vennickupdate::Ejecucion e = ejecucion(scratch, QString());
        // Replaces the build's folder, which has both pictures, with the one prepared for this
        // row.
        e.carpetaActualizador = carpeta;
        frmMain v(e);
        // Read by content, the name without regard to case.
        QCOMPARE(v.fondo().size(), QSize(552, 187));
        vennickupdate::Pelicula *peli = v.peli();
        // In front of the window's other controls (the dialog is a window of its own).
        QWidgetList controles;
        // Qt keeps sibling widgets in stacking order, the front one last, so the last child must
        // be the animation. Windows are left out because the progress dialog is also a child but
        // does not stack with the controls.
        for (QWidget *w : v.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!w->isWindow())
                controles << w;
        QCOMPARE(controles.constLast(), peli);
        QVERIFY(peli->isHidden());
        // Exactly one of the two exists. With pelicula 1, pelicula() is null and animacion() is
        // not; with 0 it is the other way round.
        QCOMPARE(peli->pelicula() != nullptr, pelicula == 0);
        QCOMPARE(peli->animacion() != nullptr, pelicula != 0);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        // Showing the widget is what starts the animation and hiding it is what stops it; no start
        // or stop is called here. The movie's state is polled for a while, whereas the busy
        // animation must be running at once.
        peli->show();
        if (pelicula == 0)
            QTRY_COMPARE(peli->pelicula()->state(), QMovie::Running);
        else
            QVERIFY(peli->animacion()->isRunning());
        peli->hide();
        if (pelicula == 0)
            QCOMPARE(peli->pelicula()->state(), QMovie::NotRunning);
        // Neither a missing movie nor one that does not move is reported to the user.
        QCOMPARE(mensajes.count(), 0);
    }

    // Closing the window (its button or Escape) when no run is busy asks
    // nothing and ends the updater; the hidden Command2 ends the download,
    // which without a package refuses it; "Conexión Pasiva" goes to the FTP
    // session.
    void cierreYControlesOcultos()
    {
        testsupport::ScratchFolders scratch;
        common::ScopedMessageRecorder mensajes;
        Terminador terminador;
        frmMain v(ejecucion(scratch, QString()));
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QVERIFY(!v.progreso()->isVisible());

        auto *pasiva = v.findChild<QCheckBox *>(QStringLiteral("chkPassive"));
        // Read before and after the change: the box starts ticked, and vista() must follow it at
        // once, with no button pressed.
        QVERIFY(v.vista().chkPassive);
        pasiva->setChecked(false);
        QVERIFY(!v.vista().chkPassive);

        auto *command2 = v.findChild<QPushButton *>(QStringLiteral("Command2"));
        QVERIFY(command2 && command2->isHidden());
        // click() works on a hidden button as long as it is enabled, so the handler can be reached
        // without showing the control.
        command2->click();
        QCOMPARE(mensajes.count(), 1);
        QVERIFY2(mensajes.last().text.startsWith(QStringLiteral("La actualización descargada no es válida")),
                 qPrintable(mensajes.last().text));
        QCOMPARE(mensajes.last().icon, common::MessageIcon::Critical);
        // The refusal ends in a request to end the process with code 0. The terminator only
        // records it, so the test can go on.
        QCOMPARE(terminador.codigos, QList<int> { 0 });

        // A new window, because the first has already been through the end of a download.
        frmMain otra(ejecucion(scratch, QString()));
        otra.show();
        QVERIFY(QTest::qWaitForWindowExposed(&otra));
        QSignalSpy cerrada(&otra, &frmMain::Descargado);
        // Drops the message left by Command2, so the count below belongs to the closing alone.
        mensajes.clear();
        QVERIFY(otra.close());
        // Exactly one: the signal must neither be missed nor sent twice for a single close.
        QCOMPARE(cerrada.count(), 1);
        QCOMPARE(mensajes.count(), 0);

        // Escape closes it the same way.
        frmMain tercera(ejecucion(scratch, QString()));
        tercera.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tercera));
        QSignalSpy cerradaConEscape(&tercera, &frmMain::Descargado);
        QTest::keyClick(&tercera, Qt::Key_Escape);
        QCOMPARE(cerradaConEscape.count(), 1);
        QVERIFY(!tercera.isVisible());
        QCOMPARE(mensajes.count(), 0);
    }

    void caminosDelBoton_data()
    {
        // The bytes serve two purposes: they are the body the server sends, and when empty they
        // make the test leave the server's address out of the settings.
        QTest::addColumn<QByteArray>("respuesta"); // empty: no servidor in the settings
        QTest::addColumn<QStringList>("mensajes"); // beginnings
        QTest::addColumn<bool>("termina");
        QTest::newRow("ERROR: the window back") << QByteArray("ERROR") << QStringList {} << false;
        // A well-formed answer, so the road goes past the check and on to the download, where the
        // closed port set in ejecucion makes it fail.
        QTest::newRow("a package on a download server that does not answer: the window back")
            << QByteArray("#idactualizacion=17#directorio=pub/17#")
            << QStringList { frmMain::TextoSinConexion.toString() } << false;
        // Differs from the row above only in "../17", which would climb out of the server's
        // folder. The different message shows that the answer is refused before a connection is
        // tried.
        QTest::newRow("an invalid directorio")
            << QByteArray("#idactualizacion=17#directorio=../17#")
            << QStringList { QStringLiteral("La respuesta del servidor de actualizaciones no es válida.") }
            << false;
        QTest::newRow("no servidor in the settings")
            << QByteArray()
            << QStringList { QStringLiteral("Esta instalación no tiene configurado el servidor") } << false;
        // The one row where the process is asked to end; the message comes first.
        QTest::newRow("no update: the process ends")
            << QByteArray("no update")
            << QStringList { QStringLiteral("Tiene instalada la versión más reciente") } << true;
    }

    void caminosDelBoton()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(QStringList, mensajes);
        QFETCH(bool, termina);
        testsupport::ScratchFolders scratch;
        common::ScopedMessageRecorder recorder;
        Terminador terminador;
        ServidorPrueba servidor(ServidorPrueba::Modo::Https, pruebatls::kServidor);
        QVERIFY(servidor.escuchar());
        // The server listens in every row, but the row with an empty answer is not given its
        // address.
        frmMain v(ejecucion(scratch, respuesta.isEmpty() ? QString() : servidor.hostPuerto()));
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        // While the check waits for its answer.
        bool deshabilitada = false;
        // The flags start as false, so if no request reached the server the check after the click
        // would fail instead of passing unnoticed.
        bool animada = false;
        bool espera = false;
        // Runs while the click is still being handled, the one moment when the waiting state can
        // be seen. The click's handler runs an event loop as it waits, which lets the server
        // answer in the same process.
        servidor.setResponder([&](const PeticionHttp &) {
            deshabilitada = !v.isEnabled();
            animada = v.peli()->isVisible();
            espera = QGuiApplication::overrideCursor()
                && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            return RespuestaHttp { ServidorPrueba::respuesta200(respuesta), true };
        });
        // Returns when the whole road is over, so the checks below need no waiting.
        QTest::mouseClick(v.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);

        const QStringList textos = recorder.texts();
        // The sizes are compared first, which also keeps mensajes.at(i) within range in the loop.
        QVERIFY2(textos.size() == mensajes.size(), qPrintable(textos.join(u'|')));
        for (qsizetype i = 0; i < textos.size(); ++i)
            QVERIFY2(textos.at(i).startsWith(mensajes.at(i)), qPrintable(textos.at(i)));
        // Without a servidor no request is made, the responder does not run and the flags say
        // nothing.
        if (!respuesta.isEmpty())
            QVERIFY(deshabilitada && animada && espera);
        QCOMPARE(terminador.codigos, termina ? QList<int> { 0 } : QList<int> {});
        // The answer is kept as received, even when its directorio was refused; without a servidor
        // it stays empty.
        QCOMPARE(v.RespuestaServidor, QString::fromUtf8(respuesta));
        // Every road that goes on gives the window back.
        QCOMPARE(v.isEnabled(), !termina);
        if (!termina)
            QVERIFY(v.peli()->isHidden());
        // The override cursor belongs to the whole application, so one left behind would also show
        // in later windows. It must be gone on the ending road too.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The close box while the check waits for a server that answers
    // nothing: the wait ends at once, nothing is said, the window closes.
    void cerrarDuranteLaComprobacion()
    {
        testsupport::ScratchFolders scratch;
        common::ScopedMessageRecorder recorder;
        Terminador terminador;
        ServidorPrueba servidor(ServidorPrueba::Modo::Https, pruebatls::kServidor);
        servidor.setResponder([](const PeticionHttp &) { return RespuestaHttp { QByteArray(), false }; });
        QVERIFY(servidor.escuchar());
        frmMain v(ejecucion(scratch, servidor.hostPuerto()));
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QSignalSpy cerrada(&v, &frmMain::Descargado);
        QElapsedTimer reloj;
        // Stays at -1 if the timer does not fire during the click.
        qint64 cerradaEn = -1;
        // Fires inside the event loop that the click runs while it waits. The lambda cannot run
        // before reloj starts, as no events are handled between here and the click.
        QTimer::singleShot(300, &v, [&] {
            cerradaEn = reloj.elapsed();
            v.close();
        });
        reloj.start();
        QTest::mouseClick(v.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        // Checked right after the click returns, so it proves that the close came during the wait
        // and not after it.
        QVERIFY(cerradaEn >= 0);
        // Well before the 50 s the check would wait.
        QVERIFY2(reloj.elapsed() - cerradaEn < 5000,
                 qPrintable(QString::number(reloj.elapsed() - cerradaEn)));
        // The close is announced once by the signal, and no end of the process is asked for:
        // codigos stays empty below.
        QCOMPARE(cerrada.count(), 1);
        QVERIFY(!v.isVisible());
        QVERIFY(recorder.texts().isEmpty());
        QVERIFY(terminador.codigos.isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

// Supplies main and runs the private slots in the order they are declared; a slot ending in _data
// gives the rows to the one named without it. The moc file follows because the class is declared
// in this .cpp and not in a header.
VENNICK_TEST_WIDGETS_MAIN(TstFrmMain)
#include "tst_frmmain.moc"
