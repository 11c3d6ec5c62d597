// The updater's FTP client view without widgets: the local rows and their
// order, the drive check, the folder navigation, the remote listing in its
// sorted order with its attributes and selection, the session-bound
// controls, the settings; and its file commands against the FTPS test
// server and scratch folders: uploads and the put-new filter, retrieve into
// the local folder with only plain names, remote delete, rename and "View",
// local delete to the trash, rename and folder creation, cancelled input.
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/registrystore.h"
#include "common/tests/support/servidorprueba.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/mdlmodule.h"
#include "programs/vennickupdate/tests/support/servidorftp.h"
#include "programs/vennickupdate/vistaftp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>
#include <stdexcept>

using common::MessageAnswer;
using common::MessageIcon;
using common::MessageRecorder;
using testsupport::OpcionesFtp;
using testsupport::ServidorFtpPrueba;
using vennickupdate::FilaLista;
using vennickupdate::mdlModule;
using vennickupdate::VentanasVista;
using vennickupdate::VistaFtp;
namespace pruebatls = testsupport::pruebatls;

namespace {

// Drives a VistaFtp object directly and compares its rows, its messages, the window calls and the
// files on disk after a command. Most tests get a Banco from banco(), or from conectado() when
// they need a session, set the selection, the current row or the queue state by hand, call a click
// handler and read the result. The scratch root, the server and the message recorder are shared by
// the whole class, so folders carry a running number and init() clears the recorder and the
// settings file before a test. Answers to questions must be queued before the click that asks
// them.
const QString kUsuario = QStringLiteral("vennickupdate");
const QString kClave = QStringLiteral("Clave-de-prueba-5521");

// The windows around the view, as the main window would be to it.
struct Ventanas : VentanasVista
{
    // The overrides append their own name, so a test can compare the exact calls and their order.
    // UpdateProgress is the exception and is counted.
    void mostrarConexion() override { llamadas << QStringLiteral("mostrarConexion"); }
    void mostrarProgreso() override { llamadas << QStringLiteral("mostrarProgreso"); }
    void ocultarPrincipal() override
    {
        // Recorded before the throw, so arranqueFallido can tell that the start got as far as this
        // call and no further.
        llamadas << QStringLiteral("ocultarPrincipal");
        if (fallar)
            throw std::runtime_error("ventana rota");
    }
    void mostrarProgresoDeLaCola() override { llamadas << QStringLiteral("mostrarProgresoDeLaCola"); }
    void dejarCorrerEventos() override { llamadas << QStringLiteral("dejarCorrerEventos"); }
    // A count and not an entry of llamadas: retrieve asks only that it is above zero, and the list
    // stays free of a varying number of entries.
    void UpdateProgress() override { ++progresos; }
    void QueueDone() override { llamadas << QStringLiteral("QueueDone"); }
    void cerrarPrincipal() override { llamadas << QStringLiteral("cerrarPrincipal"); }

    QStringList llamadas;
    int progresos = 0;
    // True makes ocultarPrincipal throw, which stands for a window that fails while a queue run is
    // starting.
    bool fallar = false;
};

// The window calls of a queue start, in order. Events run once after the main window is hidden and
// once more after the progress window is shown. For a run that reached its end the tests append
// "QueueDone" to this list.
const QStringList kArranqueCola { QStringLiteral("ocultarPrincipal"), QStringLiteral("dejarCorrerEventos"),
                                  QStringLiteral("mostrarProgresoDeLaCola"),
                                  QStringLiteral("dejarCorrerEventos") };

// Reduces the rows to their text, so that one comparison covers both the content and the order of
// a list. iconos and tamanos do the same for the other two columns.
QStringList textos(const QList<FilaLista> &filas)
{
    QStringList t;
    for (const FilaLista &f : filas)
        t << f.texto;
    return t;
}

QStringList iconos(const QList<FilaLista> &filas)
{
    QStringList t;
    for (const FilaLista &f : filas)
        t << f.icono;
    return t;
}

QStringList tamanos(const QList<FilaLista> &filas)
{
    QStringList t;
    for (const FilaLista &f : filas)
        t << f.tamano;
    return t;
}

void seleccionar(vennickupdate::ListaVista &lista, const QStringList &nombres)
{
    // Sets the selection exactly: a row that is not named loses its mark, so an empty list clears
    // the selection. The text is compared with its case, a name without a row is passed over, and
    // `actual` is left alone.
    for (FilaLista &f : lista.filas)
        f.seleccionada = nombres.contains(f.texto);
}

qint32 fila(const vennickupdate::ListaVista &lista, const QString &texto)
{
    // Rows count from 1, as `actual` does. That leaves 0 free to mean that no row has this text.
    for (qint32 i = 1; i <= lista.count(); ++i) {
        if (lista.fila(i).texto == texto)
            return i;
    }
    return 0;
}

QStringList contenido(const QString &carpeta)
{
    // Hidden entries are included so that a leftover file starting with a dot would also show up
    // in a comparison. A folder that does not exist gives an empty list too.
    return QDir(carpeta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in "_data" supplies
// the rows for the slot of the same name, which then runs once for each row, with init() before
// every run.
class TstVistaFtp : public QObject
{
    Q_OBJECT

private:
    // One view with its queue and its windows.
    struct Banco
    {
        Banco(common::MessageService &mensajes, const QString &autoridad)
            : vista(cola, ventanas, mensajes, autoridad)
        { }
        // Declared before the view, like the windows, because the view is built from both. Members
        // are made in this order and destroyed in reverse, so the queue and the windows outlive
        // the view.
        mdlModule cola;
        Ventanas ventanas;
        VistaFtp vista;
    };

    // Holds the folders of all tests, the server's home included, and must therefore be released
    // after the server.
    std::unique_ptr<testsupport::ScratchFolders> m_scratch;
    std::unique_ptr<ServidorFtpPrueba> m_servidor;
    // Given to the views as their message service. It keeps the messages and questions for
    // checking and hands out the answers queued by the test.
    common::ScopedMessageRecorder m_mensajes;
    QString m_autoridad;
    QString m_casa; // the server's home
    QString m_unidad; // the one drive row, a scratch folder
    QString m_almacen;
    // Never set back during the run, so two folders asked for under one name, as by two rows of
    // subidas, get different paths.
    int m_serie = 0;

    // A new empty folder below the scratch root, ending in "/".
    QString carpetaNueva(const QString &nombre)
    {
        // With m_serie at 4, carpetaNueva("filas") gives "<root>/local/filas-5/". The folder is
        // empty because its number is new; mkpath would also accept a folder that already exists.
        const QString ruta = m_scratch->root() + QStringLiteral("/local/%1-%2/").arg(nombre).arg(++m_serie);
        if (!QDir().mkpath(ruta))
            qFatal("no folder %s", qPrintable(ruta));
        return ruta;
    }

    // A new empty folder of the server; its path on the server.
    QString remotaNueva(const QString &nombre)
    {
        // The path starts with "/" and has none at its end, as the server names it. On disk the
        // same folder is m_casa + remota, and the tests add a "/" to that to place files in it.
        const QString remota = QStringLiteral("/%1-%2").arg(nombre).arg(++m_serie);
        if (!QDir().mkpath(m_casa + remota))
            qFatal("no folder %s", qPrintable(remota));
        return remota;
    }

    std::unique_ptr<Banco> banco()
    {
        // Gives a loaded view without a session. The settings file, the drive list and the drive
        // check are set before cargar(), so the load works with scratch data and not with the
        // settings and drives of the machine.
        auto b = std::make_unique<Banco>(m_mensajes, m_autoridad);
        b->vista.setAlmacenAjustes(m_almacen);
        b->vista.setUnidades([this] { return QStringList { m_unidad }; });
        // Accepts any path, so the drive check stays out of the way; unidadNoLista puts its own
        // check in its place.
        b->vista.setSondaUnidad([](const QString &) { return true; });
        b->vista.cargar();
        return b;
    }

    // A view connected and listing the server folder `remota`.
    std::unique_ptr<Banco> conectado(const QString &remota)
    {
        auto b = banco();
        // A failed connection does not stop the test here. It leaves the server's last reply in
        // the log, which explains the checks that fail afterwards.
        if (!b->vista.abrirSesion(m_servidor->hostPuerto(), kUsuario, kClave))
            qWarning("no connection: %s", qPrintable(b->vista.rfConnection.GetLastResponseInfo()));
        // The directory is changed before the listing because FillRemoteListView takes no path and
        // lists the one the session is in.
        b->vista.rfConnection.SetNewDirectory(remota);
        b->vista.FillRemoteListView();
        return b;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_scratch = std::make_unique<testsupport::ScratchFolders>();
        // The trash of the local delete, on the file system of the scratch
        // files.
        QVERIFY(QDir().mkpath(m_scratch->root() + QStringLiteral("/datos")));
        // Set before any test deletes something, since Qt looks for the home trash below this
        // folder. borradoLocal then reads the deleted files back from "datos/Trash/files".
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_scratch->root() + QStringLiteral("/datos")));
        m_autoridad = m_scratch->root() + QStringLiteral("/autoridad.pem");
        // Written once for the whole run; banco() hands its path to each view it builds.
        QVERIFY(pruebatls::escribirAutoridad(m_autoridad));
        m_casa = m_scratch->root() + QStringLiteral("/ftp");
        m_unidad = m_scratch->root() + QStringLiteral("/unidad/");
        m_almacen = m_scratch->root() + QStringLiteral("/ajustes/registro.ini");
        QVERIFY(QDir().mkpath(m_casa));
        QVERIFY(QDir().mkpath(m_unidad));
        // Lets navegacionLocal recognise the drive's listing, and borradoLocal show that a
        // selected drive row loses nothing.
        QVERIFY(testsupport::writeTestFile(m_unidad + QStringLiteral("en la unidad.txt"), "u"));
        OpcionesFtp opciones;
        opciones.usuario = kUsuario;
        opciones.contrasena = kClave;
        m_servidor = ServidorFtpPrueba::enMarcha(m_casa, opciones);
        // Without a port there is no server to connect to. A failure in initTestCase makes Qt Test
        // skip the test functions instead of failing them one by one.
        QVERIFY(m_servidor->puerto() != 0);
    }

    void cleanupTestCase()
    {
        // The server goes first because its home lies inside the scratch folders.
        m_servidor.reset();
        m_scratch.reset();
    }

    void init()
    {
        // The tests compare message counts, so they have to start from zero.
        m_mensajes.clear();
        // Without this a saved pattern would reach the next test: ajustes stores "*.ñu", and with
        // that subidas would find no row for "Datos.bin" to select.
        QFile::remove(m_almacen);
    }

    // --- the local list ---------------------------------------------------

    void filasLocales_data()
    {
        QTest::addColumn<QString>("patron");
        QTest::addColumn<QStringList>("ficheros");
        QTest::addColumn<QStringList>("tamanosFicheros");
        // The expected files stand in listing order, without the hidden ".escondido.txt".
        // "sinpunto" is listed although "*.*" read literally asks for a dot.
        QTest::newRow("*.* lista todo, también sin punto")
            << "*.*" << QStringList { "A.dat", "b.txt", "sinpunto" } << QStringList { "10", "3", "5" };
        // ".escondido.txt" fits this pattern as well, so the row also shows that a match does not
        // bring a hidden file into the list.
        QTest::newRow("un patrón, sin distinguir mayúsculas")
            << "*.TXT" << QStringList { "b.txt" } << QStringList { "3" };
        QTest::newRow("un patrón que no casa: solo carpetas") << "*.zzz" << QStringList() << QStringList();
    }
    void filasLocales()
    {
        QFETCH(QString, patron);
        QFETCH(QStringList, ficheros);
        QFETCH(QStringList, tamanosFicheros);
        const QString carpeta = carpetaNueva(QStringLiteral("filas"));
        // Made in the reverse of the expected order, so a list in creation order would not pass.
        // The hidden folder and the hidden file below must not appear at all.
        QVERIFY(QDir().mkpath(carpeta + QStringLiteral("beta")));
        QVERIFY(QDir().mkpath(carpeta + QStringLiteral("Alfa")));
        QVERIFY(QDir().mkpath(carpeta + QStringLiteral(".oculta")));
        QVERIFY(testsupport::writeTestFile(carpeta + QStringLiteral("b.txt"), "bbb"));
        QVERIFY(testsupport::writeTestFile(carpeta + QStringLiteral("A.dat"), QByteArray(10, 'a')));
        QVERIFY(testsupport::writeTestFile(carpeta + QStringLiteral("sinpunto"), "12345"));
        QVERIFY(testsupport::writeTestFile(carpeta + QStringLiteral(".escondido.txt"), "h"));
        auto b = banco();
        // Set before the fill, which filters by it. Folders are listed whatever the pattern says.
        b->vista.txtPattern = patron;
        b->vista.FillLocalListView(carpeta);

        // The order of the local list: "..", then folders, then files, and the drive last. The
        // drive row's text is its whole path.
        const QStringList esperadas
            = QStringList { "..", "Alfa", "beta" } + ficheros + QStringList { m_unidad };
        QCOMPARE(textos(b->vista.lvLocal.filas), esperadas);
        QStringList iconosEsperados { "Up", "Directory", "Directory" };
        for (qsizetype i = 0; i < ficheros.size(); ++i)
            iconosEsperados << "File";
        iconosEsperados << "Drive";
        QCOMPARE(iconos(b->vista.lvLocal.filas), iconosEsperados);
        QCOMPARE(tamanos(b->vista.lvLocal.filas),
                 QStringList({ "", "", "" }) + tamanosFicheros + QStringList { "" });
        // The count takes folders and files but neither ".." nor the drive: 2 + 3 = 5 for "*.*",
        // and 2 for the pattern that fits nothing.
        QCOMPARE(b->vista.lblLocFiles, QString::number(2 + ficheros.size()));
        QCOMPARE(b->vista.sCurPath, carpeta);
        QCOMPARE(b->vista.txtCurPath, carpeta);
        QVERIFY(m_mensajes.records().isEmpty());
    }

    void unidadNoLista()
    {
        const QString buena = carpetaNueva(QStringLiteral("buena"));
        QVERIFY(testsupport::writeTestFile(buena + QStringLiteral("f.txt"), "f"));
        const QString mala = carpetaNueva(QStringLiteral("mala"));
        auto b = banco();
        // Refuses whatever lies below `mala` and accepts the rest, so the first fill works and the
        // second does not. The path is captured by value because the view keeps the function.
        b->vista.setSondaUnidad([mala](const QString &ruta) { return !ruta.startsWith(mala); });
        b->vista.FillLocalListView(buena);
        const QList<FilaLista> antes = b->vista.lvLocal.filas;
        // "dentro" is never created; the refusal of the drive check is what counts. It has to come
        // before the view changes anything, as the rows and both paths are compared with their
        // state before the call.
        b->vista.FillLocalListView(mala + QStringLiteral("dentro/"));
        QCOMPARE(m_mensajes.count(), 1);
        QCOMPARE(m_mensajes.last().text, QStringLiteral("Drive not ready!"));
        QCOMPARE(m_mensajes.last().icon, MessageIcon::Critical);
        QCOMPARE(m_mensajes.last().title, QStringLiteral("Vennick Update"));
        QCOMPARE(textos(b->vista.lvLocal.filas), textos(antes));
        QCOMPARE(b->vista.sCurPath, buena);
        QCOMPARE(b->vista.txtCurPath, buena);
    }

    void RemoveLastDir_data()
    {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("salida");
        // The last name goes and the "/" before it stays, so the result can be used as a folder
        // path again: "/a/b/" gives "/a/", and so does "/a/b" without the final "/".
        QTest::newRow("anidada") << "/a/b/"
                                 << "/a/";
        QTest::newRow("un nivel") << "/a/"
                                  << "/";
        // The root is its own parent, so going up from there stays there. A text without any "/",
        // as in the last row, comes back unchanged.
        QTest::newRow("raíz") << "/"
                              << "/";
        QTest::newRow("sin barra final") << "/a/b"
                                         << "/a/";
        QTest::newRow("sin barra") << "nada"
                                   << "nada";
    }
    void RemoveLastDir()
    {
        QFETCH(QString, entrada);
        QFETCH(QString, salida);
        QCOMPARE(VistaFtp::RemoveLastDir(entrada), salida);
    }

    void navegacionLocal()
    {
        const QString carpeta = carpetaNueva(QStringLiteral("navegar"));
        QVERIFY(QDir().mkpath(carpeta + QStringLiteral("hija")));
        auto b = banco();
        b->vista.FillLocalListView(carpeta);
        // The local double-click works on the current row, so setting `actual` is enough and no
        // selection is made.
        b->vista.lvLocal.actual = fila(b->vista.lvLocal, QStringLiteral("hija"));
        b->vista.lvLocal_DblClick();
        QCOMPARE(b->vista.sCurPath, carpeta + QStringLiteral("hija/"));
        // "hija" is empty, which leaves the way up and the drive. Those two are present in any
        // folder.
        QCOMPARE(textos(b->vista.lvLocal.filas), QStringList({ "..", m_unidad }));
        // Row 1 is "..", so the path goes back by RemoveLastDir: from ".../hija/" to the folder
        // the test began in.
        b->vista.lvLocal.actual = 1;
        b->vista.lvLocal_DblClick();
        QCOMPARE(b->vista.sCurPath, carpeta);
        b->vista.lvLocal.actual = fila(b->vista.lvLocal, m_unidad);
        b->vista.lvLocal_DblClick();
        QCOMPARE(b->vista.sCurPath, m_unidad);
        QVERIFY(textos(b->vista.lvLocal.filas).contains(QStringLiteral("en la unidad.txt")));
        // A double-click on a file row queues an upload, as subidas shows. On a folder, on ".."
        // and on a drive it must only navigate.
        QVERIFY(b->vista.cola().JobCount() == 0);
    }

    // --- the remote list and the session ----------------------------------

    void listadoRemoto()
    {
        const QString remota = remotaNueva(QStringLiteral("mixta"));
        const QString casa = m_casa + remota + QLatin1Char('/');
        QVERIFY(QDir().mkpath(casa + QStringLiteral("Zeta")));
        QVERIFY(QDir().mkpath(casa + QStringLiteral("alfa")));
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("a.txt"), QByteArray(100, 'x')));
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("a.txt2"), QByteArray(5, 'x')));
        // The bare name "a" would sort first, but its key "a/5" comes after "a-b/1" and
        // "a.txt2/5", because "/" (0x2F) follows "-" (0x2D) and "." (0x2E). It precedes "2"
        // (0x32), which puts "a.txt/100" before "a.txt2/5".
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("a"), QByteArray(5, 'x')));
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("a-b"), QByteArray(1, 'x')));
        // With case counted, "B" would come before every small letter. Its place at the end shows
        // that the key is compared without case, as "alfa" before "Zeta" does for the folders.
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("B.bin"), QByteArray(7, 'x')));
        auto b = conectado(remota);
        VistaFtp &v = b->vista;
        // Folders first, then files by name + "/" + size: "a-b/1" <
        // "a.txt/100" < "a.txt2/5" < "a/5" < "b.bin/7".
        QCOMPARE(textos(v.lvRemote.filas),
                 QStringList({ "..", "alfa", "Zeta", "a-b", "a.txt", "a.txt2", "a", "B.bin" }));
        QCOMPARE(iconos(v.lvRemote.filas),
                 QStringList({ "Up", "Directory", "Directory", "File", "File", "File", "File", "File" }));
        QCOMPARE(tamanos(v.lvRemote.filas), QStringList({ "", "", "", "1", "100", "5", "5", "7" }));
        // One attribute for each row, in the same order: 16 for ".." and the two folders, 0 for
        // the five files. The remote commands depend on the two lists staying in step; the end of
        // retrieve shows what happens when they do not.
        QCOMPARE(v.cRemAttrs.elementos(), QList<qint32>({ 16, 16, 16, 0, 0, 0, 0, 0 }));
        // A new listing arrives with every row selected, ".." included. retrieve,
        // sinEspacioEnElDisco and borradoRemoto build on this and select nothing themselves.
        for (const FilaLista &f : std::as_const(v.lvRemote.filas))
            QVERIFY2(f.seleccionada, qPrintable(f.texto));
        // Eight rows without "..", so folders and files are counted together.
        QCOMPARE(v.lblNumFiles, QStringLiteral("7"));
        QCOMPARE(v.txtRemPath, remota);
        // With everything selected the first selected row is "..", which is row 1. With only
        // "a.txt" selected the answer is 5, after "..", "alfa", "Zeta" and "a-b".
        QCOMPARE(v.GetRemoteIndex(), 1);

        // No selection: no index, and a double-click does nothing.
        seleccionar(v.lvRemote, {});
        QCOMPARE(v.GetRemoteIndex(), -1);
        // Making the row current is not enough here: the remote double-click needs a selected row,
        // unlike the local one.
        v.lvRemote.actual = fila(v.lvRemote, QStringLiteral("alfa"));
        v.lvRemote_DblClick();
        QCOMPARE(v.txtRemPath, remota);
        seleccionar(v.lvRemote, { QStringLiteral("a.txt") });
        QCOMPARE(v.GetRemoteIndex(), 5);

        // During a run a double-click is refused.
        seleccionar(v.lvRemote, { QStringLiteral("alfa") });
        // Set by hand to imitate a run, and taken back right after the click so that the
        // navigation below is allowed again.
        b->cola.Busy = true;
        v.lvRemote_DblClick();
        b->cola.Busy = false;
        QCOMPARE(m_mensajes.count(), 1);
        QCOMPARE(m_mensajes.last().text, QStringLiteral("Unable to execute command..."));
        QCOMPARE(m_mensajes.last().icon, MessageIcon::Exclamation);
        QCOMPARE(v.txtRemPath, remota);

        // Into a folder, then back through "..".
        v.lvRemote_DblClick();
        QCOMPARE(v.txtRemPath, remota + QStringLiteral("/alfa"));
        QCOMPARE(textos(v.lvRemote.filas), QStringList { ".." });
        QCOMPARE(v.cRemAttrs.elementos(), QList<qint32> { 16 });
        // The listing of an empty folder has the one row "..", already selected, so the way back
        // needs no selection by the test.
        QVERIFY(v.lvRemote.fila(1).seleccionada);
        v.lvRemote.actual = 1;
        v.lvRemote_DblClick();
        QCOMPARE(v.txtRemPath, remota);
        QVERIFY(!v.txtStatus.isEmpty());
    }

    void controlesDeLaSesion()
    {
        auto b = banco();
        VistaFtp &v = b->vista;
        // Reads the flags at the moment of the call, so the same function serves before, during
        // and after the session. The ten controls here are those that make sense only with a
        // connection.
        const auto deSesion = [&v] {
            return QList<bool> { v.lvRemote.enabled,    v.cmdrMkDir.enabled,  v.cmdrExec.enabled,
                                 v.cmdrRename.enabled,  v.cmdrDelete.enabled, v.cmdrRefresh.enabled,
                                 v.cmdRetrieve.enabled, v.cmdPut.enabled,     v.cmdCancel.enabled,
                                 v.cmdPutNew.enabled };
        };
        // These seven must stay usable without a session, or the user could neither connect nor
        // work on local files.
        const auto locales = [&v] {
            return QList<bool> { v.cmdlMkDir.enabled,  v.cmdlExec.enabled,    v.cmdlRename.enabled,
                                 v.cmdlDelete.enabled, v.cmdlRefresh.enabled, v.cmdConnect.enabled,
                                 v.cmdProgress.enabled };
        };
        QCOMPARE(deSesion(), QList<bool>(10, false));
        QCOMPARE(locales(), QList<bool>(7, true));

        v.cmdConnect_Click();
        QCOMPARE(b->ventanas.llamadas, QStringList { "mostrarConexion" });

        // abrirSesion itself switches the ten controls on; no listing is needed for that.
        QVERIFY(v.abrirSesion(m_servidor->hostPuerto(), kUsuario, kClave));
        QCOMPARE(deSesion(), QList<bool>(10, true));
        v.FillRemoteListView();
        QVERIFY(v.lvRemote.count() > 0);

        // With this caption the click ends the session, where the earlier click under "Connect"
        // asked for the connection window. The caption goes back to "Connect" afterwards.
        v.cmdConnect.caption = QStringLiteral("Disconnect");
        v.cmdConnect_Click();
        QVERIFY(!v.rfConnection.Connected);
        QCOMPARE(deSesion(), QList<bool>(10, false));
        QCOMPARE(locales(), QList<bool>(7, true));
        // The rows and the path belonged to the closed session, so both are emptied with it.
        QCOMPARE(v.lvRemote.count(), 0);
        QVERIFY(v.txtRemPath.isEmpty());
        QCOMPARE(v.cmdConnect.caption, QStringLiteral("Connect"));

        v.cmdProgress_Click();
        v.cmdExit_Click();
        // Three entries after four clicks: the one that disconnected called no window.
        QCOMPARE(b->ventanas.llamadas,
                 QStringList({ "mostrarConexion", "mostrarProgreso", "cerrarPrincipal" }));
    }

    void ajustes()
    {
        const QString carpeta = carpetaNueva(QStringLiteral("ajustes"));
        qint32 estados = 0;
        {
            auto b = banco();
            // init() has removed the settings file, so these are the values of a view that finds
            // nothing stored.
            QCOMPARE(b->vista.txtPattern, QStringLiteral("*.*"));
            QCOMPARE(b->cola.TransferType(), 2);
            // Counts the status changes, so that a Disconnect during the unload would show. The
            // counter is declared outside the block because it is read after the view is gone.
            connect(&b->vista.rfConnection, &vennickupdate::cConnection::StatusChanged, this,
                    [&estados](qint32 &, QString &) { ++estados; });
            b->vista.txtPattern = QStringLiteral("*.ñu");
            b->vista.FillLocalListView(carpeta);
            // The unload writes the pattern and the folder shown last. The view then ends with the
            // block, before the file is read through a store of its own.
            b->vista.descargar();
        }
        // Without a session the unload calls no Disconnect.
        QCOMPARE(estados, 0);

        common::RegistryStore almacen(m_almacen);
        const auto valor = [&almacen](const QString &seccion, const QString &clave) {
            // The handle is filled in by openKey, which returns 0 on success, and is closed again
            // after the value has been copied to `datos`.
            qint32 h = 0;
            const QString ruta
                = QStringLiteral("Software\\VB and VBA Program Settings\\Tazu FTP\\") + seccion;
            // The marks returned for a missing key or for another type cannot equal an expected
            // value, so a failed comparison also tells which of the two happened.
            if (almacen.openKey(common::reg::HKEY_CURRENT_USER, ruta, common::reg::KEY_READ, h) != 0)
                return QByteArray("<sin clave>");
            qint32 tipo = 0;
            QByteArray datos;
            almacen.queryValue(h, clave, &tipo, &datos);
            almacen.closeKey(h);
            return tipo == common::reg::REG_SZ ? datos : QByteArray("<otro tipo>");
        };
        // Text is stored as UTF-8 with its closing zero counted: "*.ñu" takes 5 bytes, since "ñ"
        // needs two, and 6 with the zero.
        QCOMPARE(valor(QStringLiteral("Pattern"), QStringLiteral("Pattern")),
                 QStringLiteral("*.ñu").toUtf8().append('\0'));
        QCOMPARE(valor(QStringLiteral("Path"), QStringLiteral("LastPath")), carpeta.toUtf8().append('\0'));

        // The next load reads the pattern; an open session is closed at unload.
        auto b = banco();
        QCOMPARE(b->vista.txtPattern, QStringLiteral("*.ñu"));
        QVERIFY(b->vista.abrirSesion(m_servidor->hostPuerto(), kUsuario, kClave));
        QVERIFY(b->vista.cmdRetrieve.enabled);
        b->vista.descargar();
        QVERIFY(!b->vista.rfConnection.Connected);
        QVERIFY(!b->vista.cmdRetrieve.enabled);
    }

    // --- uploads --------------------------------------------------------------

    void subidas_data()
    {
        QTest::addColumn<QString>("orden");
        QTest::addColumn<QStringList>("seleccion");
        QTest::addColumn<QStringList>("remotos"); // "name:size" already on the server
        QTest::addColumn<QStringList>("llegan");
        // Stands for the drive row; subidas replaces it with m_unidad before it selects anything.
        const QString unidad = QStringLiteral("<unidad>");
        QTest::newRow("put: .., unidad y carpeta no se encolan")
            << "put" << QStringList { "..", unidad, "carpeta" } << QStringList() << QStringList();
        QTest::newRow("put: los ficheros seleccionados")
            << "put" << QStringList { "Datos.bin", "otro.txt", "carpeta" } << QStringList()
            << QStringList { "Datos.bin", "otro.txt" };
        // Put-new compares names without case and then sizes: "Datos.bin" has 100 bytes locally
        // and "datos.BIN" 100 on the server, so nothing is sent. In the next row 120 differs from
        // 100 and the file goes up under its own spelling.
        QTest::newRow("put-new: otro caso, mismo tamaño: se salta")
            << "putnew" << QStringList { "Datos.bin" } << QStringList { "datos.BIN:100" } << QStringList();
        QTest::newRow("put-new: otro caso, otro tamaño: se sube")
            << "putnew" << QStringList { "Datos.bin" } << QStringList { "datos.BIN:120" }
            << QStringList { "Datos.bin" };
        // "otro.txt" has 20 bytes on both sides and is skipped; "Datos.bin" has no counterpart and
        // is sent.
        QTest::newRow("put-new: el que falta en el servidor")
            << "putnew" << QStringList { "Datos.bin", "otro.txt" } << QStringList { "otro.txt:20" }
            << QStringList { "Datos.bin" };
        // The double-click is on "otro.txt", which it selects.
        QTest::newRow("doble clic en un fichero: él y los seleccionados")
            << "dobleclic" << QStringList { "..", unidad, "carpeta", "Datos.bin" } << QStringList()
            << QStringList { "Datos.bin", "otro.txt" };
    }
    void subidas()
    {
        QFETCH(QString, orden);
        QFETCH(QStringList, seleccion);
        QFETCH(QStringList, remotos);
        QFETCH(QStringList, llegan);
        seleccion.replaceInStrings(QStringLiteral("<unidad>"), m_unidad);
        const QString local = carpetaNueva(QStringLiteral("subida"));
        QVERIFY(QDir().mkpath(local + QStringLiteral("carpeta")));
        // Local files are filled with "l" and those already on the server with "r", so the first
        // byte tells later where a file came from. The sizes 100 and 20 are the ones the data rows
        // count on.
        QVERIFY(testsupport::writeTestFile(local + QStringLiteral("Datos.bin"), QByteArray(100, 'l')));
        QVERIFY(testsupport::writeTestFile(local + QStringLiteral("otro.txt"), QByteArray(20, 'l')));
        const QString remota = remotaNueva(QStringLiteral("subida"));
        const QString casa = m_casa + remota + QLatin1Char('/');
        // Splits "datos.BIN:100" into the name and a length of 100. The files have to be there
        // before conectado() lists the folder, because put-new compares with that listing.
        for (const QString &r : std::as_const(remotos))
            QVERIFY(testsupport::writeTestFile(casa + r.section(QLatin1Char(':'), 0, 0),
                                               QByteArray(r.section(':', 1).toInt(), 'r')));

        auto b = conectado(remota);
        VistaFtp &v = b->vista;
        v.FillLocalListView(local);
        seleccionar(v.lvLocal, seleccion);
        if (orden == QLatin1String("put")) {
            v.cmdPut_Click();
        } else if (orden == QLatin1String("putnew")) {
            v.cmdPutNew_Click();
        } else {
            v.lvLocal.actual = fila(v.lvLocal, QStringLiteral("otro.txt"));
            v.lvLocal_DblClick();
        }

        if (llegan.isEmpty()) {
            // When nothing qualifies, the windows are not touched at all: the main window is not
            // hidden and no queue is started.
            QVERIFY(b->ventanas.llamadas.isEmpty());
        } else {
            // The whole run happens inside the click, so its calls are complete here without
            // waiting.
            QCOMPARE(b->ventanas.llamadas, kArranqueCola + QStringList { "QueueDone" });
            QVERIFY(!b->cola.TransferenciaFallida);
        }
        // Holds in both cases: either nothing was queued or the run has used up its jobs.
        QCOMPARE(b->cola.JobCount(), 0);
        QCOMPARE(m_mensajes.count(), 0);
        for (const QString &nombre : { QStringLiteral("Datos.bin"), QStringLiteral("otro.txt") }) {
            QFile f(casa + nombre);
            // Existence alone would not do: in the last put-new row "otro.txt" is on the server
            // beforehand, filled with "r", and must not count as uploaded.
            const bool subido = f.open(QIODevice::ReadOnly) && f.readAll().startsWith('l');
            QVERIFY2(subido == llegan.contains(nombre), qPrintable(nombre));
        }
        // What the server held is left as it was.
        for (const QString &r : std::as_const(remotos))
            QCOMPARE(QFileInfo(casa + r.section(':', 0, 0)).size(), r.section(':', 1).toLongLong());
        // The local folder was part of several selections; neither put nor put-new creates it on
        // the server.
        QVERIFY(!QFileInfo::exists(casa + QStringLiteral("carpeta")));
    }

    // --- the remote listing's sizes and retrieve -----------------------------

    void tamanosRemotos()
    {
        const QString remota = remotaNueva(QStringLiteral("tamanos"));
        const QString casa = m_casa + remota + QLatin1Char('/');
        // Two files that differ only in the case of their names, with sizes 3 and 9, so the answer
        // shows which one was matched. This needs a file system that tells case apart.
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("Doble.txt"), QByteArray(3, 'x')));
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("doble.TXT"), QByteArray(9, 'x')));
        // Past 4 GiB, sparse.
        const qint64 grande = (qint64(5) << 30) + 7;
        {
            QFile f(casa + QStringLiteral("grande.iso"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(grande));
        }
        auto b = conectado(remota);
        VistaFtp &v = b->vista;
        // The first listed of the two names that differ only in case.
        qint64 primero = -1;
        // Takes the expected size from the listing itself, so the test does not fix which of the
        // two names comes first.
        for (qint32 i = 1; i <= v.cFiles.Count() && primero < 0; ++i) {
            if (v.cFiles.Item(i).compare(QStringLiteral("DOBLE.txt"), Qt::CaseInsensitive) == 0)
                primero = QFileInfo(casa + v.cFiles.Item(i)).size();
        }
        QCOMPARE(v.FindRemoteFileSize(QStringLiteral("DOBLE.txt")), primero);
        // -1 is the answer for a name that is not listed; 0 would be confused with an empty file.
        QCOMPARE(v.FindRemoteFileSize(QStringLiteral("no-está.txt")), qint64(-1));
        QCOMPARE(v.FindRemoteFileSize(QStringLiteral("GRANDE.iso")), grande);
        const qint32 i = fila(v.lvRemote, QStringLiteral("grande.iso"));
        // The row shows the full size, 5368709127, and not the value cut to 32 bits.
        QCOMPARE(v.lvRemote.fila(i).tamano, QString::number(grande));
        // cSize keeps just the low 32 bits: 5368709127 - 4294967296 = 1073741831. Whoever needs
        // the real size of a large file has to ask FindRemoteFileSize.
        for (qint32 k = 1; k <= v.cFiles.Count(); ++k) {
            if (v.cFiles.Item(k) == QLatin1String("grande.iso"))
                QCOMPARE(v.cSize.Item(k), qint32(grande & 0xFFFFFFFF));
        }
        // Queued with its whole size.
        seleccionar(v.lvRemote, { QStringLiteral("grande.iso") });
        // With the queue marked busy the click queues the job and starts nothing, so 5 GiB are not
        // transferred.
        b->cola.Busy = true;
        v.cmdRetrieve_Click();
        QCOMPARE(b->cola.JobCount(), 1);
        QCOMPARE(b->cola.Jobs(1).FileSize, grande);
    }

    // Files the listing announces bigger than the local disk's free space
    // are not fetched: the message names the folder and what is missing, and
    // nothing is queued or written.
    void sinEspacioEnElDisco()
    {
        const QString remota = remotaNueva(QStringLiteral("enorme"));
        const QString casa = m_casa + remota + QLatin1Char('/');
        // A small file that would fit by itself. It is not queued either, since the space is
        // checked for the whole command before the first job.
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("setup.ini"), "[inicio]\n"));
        {
            // 2 TB, sparse: the server's disk holds nothing of it.
            QFile f(casa + QStringLiteral("enorme.bin"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(2) << 40));
        }
        const QString destino = carpetaNueva(QStringLiteral("sin espacio"));
        auto b = conectado(remota);
        VistaFtp &v = b->vista;
        // The folder without its final "/", which is also how the message names it.
        v.sCurPath = destino.chopped(1);
        // The OK of the connection dialog runs the retrieve command. The new listing has both
        // files selected, so their sizes count together.
        v.Frmconnect_OK();
        // Removed before the checks, since a failing check leaves the function at once, and
        // because the second half needs a folder whose contents fit.
        QFile::remove(casa + QStringLiteral("enorme.bin"));
        QVERIFY(v.faltaEspacio);
        QCOMPARE(b->cola.JobCount(), 0);
        QVERIFY(b->ventanas.llamadas.isEmpty());
        QCOMPARE(contenido(destino), QStringList());
        QCOMPARE(m_mensajes.count(), 1);
        const QString texto = m_mensajes.last().text;
        // Checked in pieces because the free and missing amounts depend on the disk. Only the
        // leading "2" of the needed size is certain.
        QVERIFY2(texto.startsWith(QStringLiteral("No hay espacio suficiente en la carpeta «")
                                  + destino.chopped(1)
                                  + QStringLiteral("» para descargar la actualización: necesita 2")),
                 qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral(" libres; faltan ")), qPrintable(texto));
        QCOMPARE(m_mensajes.last().icon, MessageIcon::Exclamation);

        // What fits is fetched, and the mark goes.
        v.FillRemoteListView();
        // The new listing above is required first, as the old rows still announce the file that
        // has been removed. This command fits, fetches the file and takes the mark back.
        v.Frmconnect_OK();
        QVERIFY(!v.faltaEspacio);
        QCOMPARE(contenido(destino), QStringList { QStringLiteral("setup.ini") });
    }

    void esNombreRemotoSimple_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("simple");
        QTest::newRow("nombre") << "setup.ini" << true;
        // Blanks are allowed, at the start too. What is refused is an empty name, "." and "..",
        // both kinds of slash and control characters, so an accepted name stays one file inside
        // the chosen folder.
        QTest::newRow("con blancos") << " con espacio .bin" << true;
        QTest::newRow("vacío") << "" << false;
        QTest::newRow("punto") << "." << false;
        QTest::newRow("dos puntos") << ".." << false;
        QTest::newRow("con barra") << "../fuera" << false;
        QTest::newRow("con barra invertida") << "a\\b" << false;
        // The escape ends before "z", which is no hex digit. A letter from "a" to "f" there would
        // become part of the number.
        QTest::newRow("con control") << "a\x01z" << false;
        QTest::newRow("con salto") << "a\nz" << false;
    }
    void esNombreRemotoSimple()
    {
        QFETCH(QString, nombre);
        QFETCH(bool, simple);
        QCOMPARE(VistaFtp::esNombreRemotoSimple(nombre), simple);
    }

    void retrieve()
    {
        const QString remota = remotaNueva(QStringLiteral("bajada"));
        const QString casa = m_casa + remota + QLatin1Char('/');
        QVERIFY(QDir().mkpath(casa + QStringLiteral("sub")));
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("uno.txt"), "uno"));
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("dos.bin"), QByteArray(1500, 'd')));
        // An ordinary file name on this server's disk, but not a plain one for the view.
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("mal\\nombre.txt"), "m"));
        const QString destino = carpetaNueva(QStringLiteral("destino"));
        auto b = conectado(remota);
        VistaFtp &v = b->vista;
        // Makes sure the name reached the list. Its absence from the queue below is then the work
        // of the retrieve command and not of the listing.
        QVERIFY(textos(v.lvRemote.filas).contains(QStringLiteral("mal\\nombre.txt")));
        // The update download's folder: no "/" at its end.
        v.sCurPath = destino.chopped(1);

        // During a run the command only queues.
        b->cola.Busy = true;
        v.cmdRetrieve_Click();
        // Five rows are selected and two jobs result: "..", the folder "sub" and the name with the
        // backslash are left out without a message.
        QCOMPARE(b->cola.JobCount(), 2);
        QStringList nombres;
        for (qint32 i = 1; i <= b->cola.JobCount(); ++i) {
            const vennickupdate::TransferJob &job = b->cola.Jobs(i);
            nombres << job.FileName;
            // The job's folder has its final "/" again although sCurPath had none, so a file name
            // can be appended to it directly.
            QCOMPARE(job.Folder, destino);
            QCOMPARE(job.Direction, vennickupdate::Bajada);
            QCOMPARE(job.FileSize, QFileInfo(casa + job.FileName).size());
        }
        // Jobs follow the order of the listing, not the order in which the files were made.
        QCOMPARE(nombres, QStringList({ "dos.bin", "uno.txt" }));
        QVERIFY(b->ventanas.llamadas.isEmpty());

        // The dialog's OK runs the command, which starts the run.
        b->cola.Busy = false;
        // The two jobs queued above are still waiting when this second command starts the run.
        // Afterwards the folder holds just the two files.
        v.Frmconnect_OK();
        QCOMPARE(b->ventanas.llamadas, kArranqueCola + QStringList { "QueueDone" });
        QVERIFY(b->ventanas.progresos > 0);
        QCOMPARE(contenido(destino), QStringList({ "dos.bin", "uno.txt" }));
        QCOMPARE(testsupport::readTestFile(destino + QStringLiteral("uno.txt")), QByteArray("uno"));
        QCOMPARE(testsupport::readTestFile(destino + QStringLiteral("dos.bin")), QByteArray(1500, 'd'));
        QCOMPARE(m_mensajes.count(), 0);

        // A row the listing has no attribute for ends the command.
        v.lvRemote.filas.append(
            { QStringLiteral("extra.txt"), QStringLiteral("1"), QStringLiteral("File"), true });
        // Emptied so that the last check sees the calls of the next command alone.
        b->ventanas.llamadas.clear();
        v.cmdRetrieve_Click();
        QCOMPARE(m_mensajes.count(), 1);
        QVERIFY2(m_mensajes.last().text.startsWith(QStringLiteral("Error en   Retrieve:")),
                 qPrintable(m_mensajes.last().text));
        QCOMPARE(m_mensajes.last().icon, MessageIcon::None);
        QVERIFY(b->ventanas.llamadas.isEmpty());
    }

    void arranqueFallido()
    {
        const QString remota = remotaNueva(QStringLiteral("fallo"));
        QVERIFY(testsupport::writeTestFile(m_casa + remota + QStringLiteral("/f.txt"), "f"));
        auto b = conectado(remota);
        b->vista.sCurPath = carpetaNueva(QStringLiteral("fallo"));
        // Makes the first window call of the queue start throw, after the job has been queued.
        b->ventanas.fallar = true;
        b->vista.cmdRetrieve_Click();
        QCOMPARE(m_mensajes.count(), 1);
        // The view catches the exception and puts its text, "ventana rota", at the end of the
        // message.
        QCOMPARE(m_mensajes.last().text, QStringLiteral("error en mestartFO: ventana rota"));
        QCOMPARE(m_mensajes.last().icon, MessageIcon::None);
        QCOMPARE(b->ventanas.llamadas, QStringList { "ocultarPrincipal" });
        // The job stays in the queue after the failed start, and no file has been written for it.
        QCOMPARE(b->cola.JobCount(), 1);
        QVERIFY(!QFileInfo::exists(b->vista.sCurPath + QStringLiteral("f.txt")));
    }

    // --- remote commands ------------------------------------------------------

    void borradoRemoto()
    {
        const QString remota = remotaNueva(QStringLiteral("borrar"));
        const QString casa = m_casa + remota + QLatin1Char('/');
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("f1.txt"), "1"));
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("f2.txt"), "2"));
        QVERIFY(QDir().mkpath(casa + QStringLiteral("vacia")));
        // A folder with something in it, which the server refuses to delete. It shows that the
        // refusal does not undo the deletions of the other rows.
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("llena/dentro.txt"), "d"));
        auto b = conectado(remota);
        VistaFtp &v = b->vista;

        m_mensajes.queueAnswer(MessageAnswer::No);
        v.cmdrDelete_Click();
        QCOMPARE(contenido(casa), QStringList({ "f1.txt", "f2.txt", "llena", "vacia" }));

        // Every row selected, ".." too.
        m_mensajes.queueAnswer(MessageAnswer::Yes);
        // Remembers how long the status text is, so that the search for the refusal below covers
        // what this delete added and no earlier reply.
        const qsizetype estado = v.txtStatus.size();
        v.cmdrDelete_Click();
        QCOMPARE(m_mensajes.last().text, QStringLiteral("Are you sure you want to delete these items?"));
        QCOMPARE(m_mensajes.last().icon, MessageIcon::Question);
        QCOMPARE(m_mensajes.last().buttons, common::MessageButtons::YesNo);
        // Both files and the empty folder are gone. The full folder is still there with its file,
        // and the view reports this through the server's 550 reply in the status text.
        QCOMPARE(contenido(casa), QStringList { "llena" });
        QVERIFY(QFileInfo::exists(casa + QStringLiteral("llena/dentro.txt")));
        // ".." stands for the server's home here and was selected with the rest, so the home must
        // still exist.
        QVERIFY(QFileInfo(m_casa).isDir());
        QCOMPARE(textos(v.lvRemote.filas), QStringList({ "..", "llena" }));
        QVERIFY2(v.txtStatus.mid(estado).contains(QStringLiteral("550")),
                 qPrintable(v.txtStatus.mid(estado)));
    }

    void renombradoRemoto()
    {
        const QString remota = remotaNueva(QStringLiteral("renombrar"));
        const QString casa = m_casa + remota + QLatin1Char('/');
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("viejo/dentro.txt"), "d"));
        auto b = conectado(remota);
        VistaFtp &v = b->vista;
        // With ".." current there is no question.
        v.lvRemote.actual = 1;
        v.cmdrRename_Click();
        QCOMPARE(m_mensajes.count(), 0);

        v.lvRemote.actual = fila(v.lvRemote, QStringLiteral("viejo"));
        // Queued before the click, because the command asks and renames within the same call.
        m_mensajes.queueInput(QStringLiteral("nuevo"));
        v.cmdrRename_Click();
        QCOMPARE(m_mensajes.last().text, QStringLiteral("Enter the new name for viejo"));
        QCOMPARE(m_mensajes.last().title, QStringLiteral("Vennick Update"));
        QCOMPARE(contenido(casa), QStringList { "nuevo" });
        // The folder was moved with its contents, and the rows were read anew to show the new
        // name.
        QVERIFY(QFileInfo::exists(casa + QStringLiteral("nuevo/dentro.txt")));
        QCOMPARE(textos(v.lvRemote.filas), QStringList({ "..", "nuevo" }));
    }

    void ver_data()
    {
        QTest::addColumn<QString>("nombre");
        // The bytes placed on the server. `caso` then tells ver() how to prepare the file and
        // which checks apply.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("caso");
        QTest::newRow("un documento se abre") << "nota.txt" << QByteArray("hola\n") << "abre";
        // The name looks like a text file and the first bytes are those of a script, so the
        // content is examined after the download and not just the ending.
        QTest::newRow("un guion no se abre")
            << "arreglo.txt" << QByteArray("#!/bin/sh\nrm -rf ~\n") << "programa";
        // The literal is split after "\x7f" because the "E" that follows is a hex digit and would
        // be read into the escape. The length 7 is one byte, "ELF" and three more; 60 zeros bring
        // the file to 67 bytes.
        QTest::newRow("un programa ELF no se abre") << "visor.pdf"
                                                    << QByteArray("\x7f"
                                                                  "ELF\x02\x01\x01",
                                                                  7)
                                                           .append(QByteArray(60, '\0'))
                                                    << "programa";
        QTest::newRow("un lanzador no se abre")
            << "lanzar.txt" << QByteArray("[Desktop Entry]\nType=Application\nExec=sh\n") << "programa";
        // The reverse case: harmless text under a script's ending is refused because of the name
        // alone.
        QTest::newRow("un nombre de guion no se abre") << "datos.sh" << QByteArray("hola\n") << "programa";
        QTest::newRow("una carpeta no hace nada") << "carpeta" << QByteArray() << "carpeta";
        QTest::newRow("una descarga fallida no abre nada") << "borrado.txt" << QByteArray("b") << "falla";
        QTest::newRow("un nombre no simple no se descarga") << "a\\b.txt" << QByteArray("b") << "nada";
    }
    void ver()
    {
        QFETCH(QString, nombre);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, caso);
        const QString remota = remotaNueva(QStringLiteral("ver"));
        const QString casa = m_casa + remota + QLatin1Char('/');
        if (caso == QLatin1String("carpeta"))
            QVERIFY(QDir().mkpath(casa + nombre));
        else
            QVERIFY(testsupport::writeTestFile(casa + nombre, bytes));
        auto b = conectado(remota);
        VistaFtp &v = b->vista;
        v.lvRemote.actual = fila(v.lvRemote, nombre);
        // 0 would mean that the row was not found and 1 is "..", so the click is certain to
        // concern the file under test.
        QVERIFY(v.lvRemote.actual > 1);
        if (caso == QLatin1String("falla"))
            QVERIFY(QFile::remove(casa + nombre));

        QStringList abiertos;
        QByteArray abierto;
        QFileDevice::Permissions permisos;
        // Takes the place of the desktop's opener, so no program starts. The file is read inside
        // the function because the test makes no assumption that it outlives the call.
        const common::DocumentOpener antes = common::setDocumentOpener([&](const QString &ruta) {
            abiertos << ruta;
            abierto = testsupport::readTestFile(ruta);
            permisos = QFile::permissions(ruta);
            return true;
        });
        const qint64 bytesAntes = b->cola.BytesDone();
        v.cmdrExec_Click();
        // Restored right after the click and before any check, since a failing check returns and
        // would leave later tests with a function whose captured variables are gone.
        common::setDocumentOpener(antes);

        if (caso == QLatin1String("abre")) {
            QCOMPARE(abiertos.size(), 1);
            QCOMPARE(QFileInfo(abiertos.first()).fileName(), nombre);
            // The download goes into a folder of its own below or beside the temporary one, not
            // straight into it.
            QVERIFY(QFileInfo(abiertos.first()).absolutePath() != QDir::tempPath());
            QCOMPARE(abierto, bytes);
            // Takes the owner's read and write bits out of the permissions; nothing may remain. A
            // bit for group, for others or for execution makes the check fail.
            QCOMPARE(permisos
                         & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOwner
                             | QFileDevice::WriteOwner),
                     QFileDevice::Permissions());
            QCOMPARE(m_mensajes.count(), 0);
        } else {
            QVERIFY2(abiertos.isEmpty(), qPrintable(abiertos.join(' ')));
        }
        if (caso == QLatin1String("programa")) {
            QCOMPARE(m_mensajes.count(), 1);
            QCOMPARE(m_mensajes.last().text, QStringLiteral("No se abre «%1»: es un programa.").arg(nombre));
            QCOMPARE(m_mensajes.last().icon, MessageIcon::Exclamation);
        }
        // A folder or a name that is not plain is not fetched at all.
        if (caso == QLatin1String("carpeta") || caso == QLatin1String("nada")) {
            // An unchanged byte count shows that the name was turned down before the download and
            // not after it.
            QCOMPARE(b->cola.BytesDone(), bytesAntes);
            QCOMPARE(m_mensajes.count(), 0);
        }
    }

    // --- local commands -------------------------------------------------------

    void borradoLocal()
    {
        const QString carpeta = carpetaNueva(QStringLiteral("borrar"));
        QVERIFY(testsupport::writeTestFile(carpeta + QStringLiteral("a.txt"), "a"));
        QVERIFY(testsupport::writeTestFile(carpeta + QStringLiteral("queda.txt"), "q"));
        QVERIFY(testsupport::writeTestFile(carpeta + QStringLiteral("sub/dentro.txt"), "d"));
        auto b = banco();
        VistaFtp &v = b->vista;
        v.FillLocalListView(carpeta);
        // RemoveLastDir gives the folder that ".." stands for. Its contents are noted to show
        // later that a selected ".." deletes nothing there.
        const QString padre = VistaFtp::RemoveLastDir(carpeta);
        const QStringList delPadre = contenido(padre);

        // No: nothing; the question comes even with nothing selected.
        m_mensajes.queueAnswer(MessageAnswer::No);
        v.cmdlDelete_Click();
        QCOMPARE(m_mensajes.last().text, QStringLiteral("Are you sure you want to delete this item?"));
        QCOMPARE(m_mensajes.last().buttons, common::MessageButtons::YesNo);
        QCOMPARE(m_mensajes.last().icon, MessageIcon::Question);

        // Everything but "queda.txt": the two rows that must never be deleted, a file and a folder
        // with contents.
        seleccionar(v.lvLocal,
                    { QStringLiteral(".."), QStringLiteral("a.txt"), QStringLiteral("sub"), m_unidad });
        m_mensajes.queueAnswer(MessageAnswer::No);
        v.cmdlDelete_Click();
        QCOMPARE(contenido(carpeta), QStringList({ "a.txt", "queda.txt", "sub" }));

        m_mensajes.queueAnswer(MessageAnswer::Yes);
        v.cmdlDelete_Click();
        // Three questions for three clicks, so the successful delete asked once for all its rows
        // and reported no failure.
        QCOMPARE(m_mensajes.count(), 3);
        QCOMPARE(contenido(carpeta), QStringList { "queda.txt" });
        const QString papelera = m_scratch->root() + QStringLiteral("/datos/Trash/files/");
        // The files are moved and not destroyed: each is found under its own name in the trash,
        // the folder together with what it held.
        QCOMPARE(testsupport::readTestFile(papelera + QStringLiteral("a.txt")), QByteArray("a"));
        QCOMPARE(testsupport::readTestFile(papelera + QStringLiteral("sub/dentro.txt")), QByteArray("d"));
        QCOMPARE(contenido(padre), delPadre);
        QVERIFY(QFileInfo::exists(m_unidad + QStringLiteral("en la unidad.txt")));
        QCOMPARE(textos(v.lvLocal.filas), QStringList({ "..", "queda.txt", m_unidad }));

        // An entry gone since the listing: said, and the rows stay.
        QVERIFY(QFile::remove(carpeta + QStringLiteral("queda.txt")));
        seleccionar(v.lvLocal, { QStringLiteral("queda.txt") });
        m_mensajes.queueAnswer(MessageAnswer::Yes);
        v.cmdlDelete_Click();
        QCOMPARE(m_mensajes.last().text, QStringLiteral("No se ha podido enviar «queda.txt» a la papelera."));
        QCOMPARE(m_mensajes.last().icon, MessageIcon::Exclamation);
        QCOMPARE(textos(v.lvLocal.filas), QStringList({ "..", "queda.txt", m_unidad }));
    }

    void nombresLocales()
    {
        const QString carpeta = carpetaNueva(QStringLiteral("nombres"));
        QVERIFY(testsupport::writeTestFile(carpeta + QStringLiteral("a.txt"), "a"));
        QVERIFY(testsupport::writeTestFile(carpeta + QStringLiteral("b.txt"), "b"));
        auto b = banco();
        VistaFtp &v = b->vista;
        v.FillLocalListView(carpeta);

        // The blanks at both ends belong to the name and have to survive, as the check on the
        // created folder shows.
        m_mensajes.queueInput(QStringLiteral(" nueva "));
        v.cmdlMkDir_Click();
        QCOMPARE(m_mensajes.last().text, QStringLiteral("Enter new local directory name:"));
        QCOMPARE(m_mensajes.last().title, QStringLiteral("Vennick Update"));
        QVERIFY(QFileInfo(carpeta + QStringLiteral(" nueva ")).isDir());
        QCOMPARE(textos(v.lvLocal.filas), QStringList({ "..", " nueva ", "a.txt", "b.txt", m_unidad }));

        v.lvLocal.actual = fila(v.lvLocal, QStringLiteral("a.txt"));
        m_mensajes.queueInput(QStringLiteral(" c .txt"));
        v.cmdlRename_Click();
        QCOMPARE(m_mensajes.last().text, QStringLiteral("Enter a new name for a.txt"));
        QCOMPARE(contenido(carpeta), QStringList({ " c .txt", " nueva ", "b.txt" }));
        // contenido sorts by name alone and puts " c .txt" first. The view puts the folder " nueva
        // " before the files, so the two lists differ on purpose.
        QCOMPARE(textos(v.lvLocal.filas), QStringList({ "..", " nueva ", " c .txt", "b.txt", m_unidad }));

        // Failures are said and leave the rows as they are.
        const QStringList filas = textos(v.lvLocal.filas);
        // The folder exists from the first step, so creating it again has to fail and be reported.
        m_mensajes.queueInput(QStringLiteral(" nueva "));
        v.cmdlMkDir_Click();
        QCOMPARE(m_mensajes.last().text, QStringLiteral("No se ha podido crear la carpeta « nueva »."));
        QCOMPARE(m_mensajes.last().icon, MessageIcon::Exclamation);
        v.lvLocal.actual = fila(v.lvLocal, QStringLiteral("b.txt"));
        // The target name is taken by the renamed "a.txt". The rename has to be refused, and the
        // content "a" read below shows that the file was not replaced by "b.txt".
        m_mensajes.queueInput(QStringLiteral(" c .txt"));
        v.cmdlRename_Click();
        QCOMPARE(m_mensajes.last().text, QStringLiteral("No se ha podido cambiar el nombre de «b.txt»."));
        QCOMPARE(testsupport::readTestFile(carpeta + QStringLiteral(" c .txt")), QByteArray("a"));
        QCOMPARE(textos(v.lvLocal.filas), filas);

        // ".." and drive rows are not renamed and ask nothing.
        const qsizetype preguntas = m_mensajes.count();
        // No answer is queued for these rows. An unchanged message count shows that the command
        // ended before asking.
        for (const QString &t : { QStringLiteral(".."), m_unidad }) {
            v.lvLocal.actual = fila(v.lvLocal, t);
            v.cmdlRename_Click();
        }
        QCOMPARE(m_mensajes.count(), preguntas);
    }

    void respuestaVacia_data()
    {
        QTest::addColumn<QString>("orden");
        QTest::newRow("carpeta local") << "lmkdir";
        QTest::newRow("renombrar local") << "lrename";
        QTest::newRow("carpeta remota") << "rmkdir";
        QTest::newRow("renombrar remoto") << "rrename";
    }
    void respuestaVacia()
    {
        QFETCH(QString, orden);
        const QString carpeta = carpetaNueva(QStringLiteral("vacia"));
        QVERIFY(testsupport::writeTestFile(carpeta + QStringLiteral("f.txt"), "f"));
        const QString remota = remotaNueva(QStringLiteral("vacia"));
        const QString casa = m_casa + remota + QLatin1Char('/');
        QVERIFY(testsupport::writeTestFile(casa + QStringLiteral("r.txt"), "r"));
        auto b = conectado(remota);
        VistaFtp &v = b->vista;
        v.FillLocalListView(carpeta);
        // Both rename commands need a current row that may be renamed; with ".." or none they
        // could end before the question this test is about.
        v.lvLocal.actual = fila(v.lvLocal, QStringLiteral("f.txt"));
        v.lvRemote.actual = fila(v.lvRemote, QStringLiteral("r.txt"));
        const QStringList locales = textos(v.lvLocal.filas);
        const QStringList remotas = textos(v.lvRemote.filas);
        // Kept because the remote commands leave their replies in the status text. If it is the
        // same afterwards, an empty answer led to no exchange with the server.
        const QString estado = v.txtStatus;
        // Cancel answers an empty text, as a blank answer does.
        m_mensajes.queueInput(QString());
        if (orden == QLatin1String("lmkdir"))
            v.cmdlMkDir_Click();
        else if (orden == QLatin1String("lrename"))
            v.cmdlRename_Click();
        else if (orden == QLatin1String("rmkdir"))
            v.cmdrMkDir_Click();
        else
            v.cmdrRename_Click();
        QCOMPARE(m_mensajes.count(), 1);
        // The single message is the question itself, so an empty answer counts as a cancel and is
        // not reported as an error.
        QCOMPARE(m_mensajes.last().kind, MessageRecorder::Kind::InputBox);
        QCOMPARE(contenido(carpeta), QStringList { "f.txt" });
        QCOMPARE(contenido(casa), QStringList { "r.txt" });
        QCOMPARE(textos(v.lvLocal.filas), locales);
        QCOMPARE(textos(v.lvRemote.filas), remotas);
        QCOMPARE(v.txtStatus, estado);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the code moc
// generates for it has to be included below, after the class is complete.
VENNICK_TEST_MAIN(TstVistaFtp)
#include "tst_vistaftp.moc"
