// The updater's FTP session against the FTPS test server: the login and its
// refusals (wrong password, no TLS, certificates not trusted), the session
// without FTP, the folder commands and the kept current folder, the listing
// in both forms with its bounds, the server's last reply, passive and active
// mode, the echo probe. No status text and no reply ever holds the password.
#include "common/messagerecorder.h"
#include "common/tests/support/servidorprueba.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/cconnection.h"
#include "programs/vennickupdate/tests/support/servidorftp.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <curl/curl.h>

#include <memory>

using testsupport::OpcionesFtp;
using testsupport::ServidorFtpPrueba;
using vennickupdate::cConnection;
using vennickupdate::Coleccion;
namespace pruebatls = testsupport::pruebatls;

namespace {

// Arrancar gives this password to every server it starts, the tests log in with it, and
// cleanupTestCase searches the collected texts for it. It has to stay a string that no ordinary
// status text or reply could contain by chance.
const QString kClave = QStringLiteral("Clave-de-prueba-7319");
// The text that comes with code 3 when a folder or listing call finds no FTP session, either
// because the connection was made without FTP or because it was closed.
const QString kNoFtp = QStringLiteral("Not an FTP session.");

using Estados = QList<QPair<qint32, QString>>;

// The events of a session, and every text it ever showed.
struct Registro
{
    // The slot writes through this, so a Registro must stay at one address while its session
    // emits. It sees only what is emitted after its construction; tests that build it after the
    // login do not find the login's 0 in the list.
    explicit Registro(cConnection &c)
    {
        QObject::connect(&c, &cConnection::StatusChanged, &c, [this](qint32 &codigo, QString &texto) {
            estados.append({ codigo, texto });
        });
    }
    // Hands over the events so far and leaves the list empty, so each comparison covers just the
    // calls made since the previous one.
    Estados tomar() { return std::exchange(estados, {}); }
    // Unlike tomar, this leaves the list as it is.
    QList<qint32> codigos() const
    {
        QList<qint32> c;
        for (const auto &e : estados)
            c << e.first;
        return c;
    }
    Estados estados;
};

// Reads the row's line with `leer` and compares what it gives with the row.
template<typename Lector> void comprobarLinea(Lector leer)
{
    QFETCH(bool, entrada);
    QFETCH(QString, nombre);
    QFETCH(bool, carpeta);
    QFETCH(qint64, tamano);
    QString leido;
    bool esCarpeta = false;
    qint64 bytes = 0;
    QCOMPARE(leer(leido, esCarpeta, bytes), entrada);
    if (entrada)
        QCOMPARE((std::tuple(leido, esCarpeta, bytes)), (std::tuple(nombre, carpeta, tamano)));
}

// Sets the size without writing any data, which keeps even a file of several GiB cheap where the
// file system supports sparse files. The parent folder must exist. A failed QVERIFY here marks the
// test as failed but returns only from this helper, not from its caller.
void crear(const QString &ruta, qint64 tamano)
{
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(tamano));
}

} // namespace

// QtTest runs initTestCase first and cleanupTestCase last, and feeds each test from the function
// of the same name ending in _data. The tests share m_servidor and the folder it serves, so a test
// that changes that folder has to put it back: carpetas removes what it creates, and modoActivo
// counts the entries of paquete.
class TstSesionFtp : public QObject
{
    Q_OBJECT

private:
    // Declared before m_servidor, so it is destroyed after it: the server goes before its folder
    // even when a failed check makes cleanupTestCase return early.
    std::unique_ptr<testsupport::ScratchFolders> m_scratch;
    QString m_autoridad;
    QString m_casa;
    std::unique_ptr<ServidorFtpPrueba> m_servidor;
    // Filled by the slot that sesion connects and by anotar, and read once, in cleanupTestCase.
    QStringList m_textos; // every status text and reply seen

    // The password is set here, over whatever the options held, so each server of this class
    // accepts the same login.
    std::unique_ptr<ServidorFtpPrueba> arrancar(OpcionesFtp opciones, const QString &casa)
    {
        opciones.contrasena = kClave;
        return ServidorFtpPrueba::enMarcha(casa, std::move(opciones));
    }

    // A null argument means the authority written by initTestCase; any other path is passed on as
    // it is. The slot has the session as its context, so it goes away with the session.
    std::unique_ptr<cConnection> sesion(const QString &certificados = QString())
    {
        auto c
            = std::make_unique<cConnection>(certificados.isNull() ? m_autoridad : certificados, m_mensajes);
        QObject::connect(c.get(), &cConnection::StatusChanged, c.get(),
                         [this](qint32 &, QString &texto) { m_textos << texto; });
        return c;
    }

    // Server replies do not come through StatusChanged. A test has to call this after a step whose
    // reply should take part in the final password search.
    void anotar(const cConnection &c) { m_textos << c.GetLastResponseInfo(); }

    common::MessageRecorder m_mensajes;

private Q_SLOTS:
    void initTestCase()
    {
        m_scratch = std::make_unique<testsupport::ScratchFolders>();
        m_autoridad = m_scratch->root() + QStringLiteral("/autoridad.pem");
        // The sessions verify the server's certificate against this file, so it must be written
        // before the first one connects.
        QVERIFY(pruebatls::escribirAutoridad(m_autoridad));
        m_casa = m_scratch->root() + QStringLiteral("/ftp");
        // The folders come first because crear does not make them. With the two files below,
        // paquete holds three entries, the number modoActivo expects.
        QVERIFY(QDir().mkpath(m_casa + QStringLiteral("/paquete/sub")));
        QVERIFY(QDir().mkpath(m_casa + QStringLiteral("/vacia")));
        crear(m_casa + QStringLiteral("/paquete/setup.ini"), 3);
        crear(m_casa + QStringLiteral("/paquete/con espacio.bin"), 1500);
        m_servidor = arrancar(OpcionesFtp(), m_casa);
        QVERIFY(!m_servidor->hostPuerto().isEmpty());
    }

    void cleanupTestCase()
    {
        // Whatever the tests did, the password was never shown.
        for (const QString &t : std::as_const(m_textos))
            QVERIFY2(!t.contains(kClave), qPrintable(t));
        // This covers the shared server only; the servers that conexion and listado start for
        // themselves are gone by now. The server records the login command with asterisks in place
        // of the password.
        for (const QString &orden : m_servidor->ordenes())
            QVERIFY2(!orden.contains(kClave), qPrintable(orden));
        // The server is stopped before the folder it serves is removed.
        m_servidor.reset();
        m_scratch.reset();
    }

    void conexion_data()
    {
        // The mode picks the one thing that differs from a good login. "sintls", "autofirmado" and
        // "otronombre" change the server; "clave", "sinautoridad" and "ruta" change what the
        // client passes; the empty mode changes nothing.
        QTest::addColumn<QString>("modo");
        QTest::addColumn<bool>("conecta");
        QTest::newRow("buena") << "" << true;
        QTest::newRow("clave errónea") << "clave" << false;
        QTest::newRow("servidor sin TLS") << "sintls" << false;
        QTest::newRow("certificado autofirmado") << "autofirmado" << false;
        QTest::newRow("certificado de otro nombre") << "otronombre" << false;
        QTest::newRow("autoridad ilegible") << "sinautoridad" << false;
        QTest::newRow("anfitrión con ruta") << "ruta" << false;
    }
    void conexion()
    {
        QFETCH(QString, modo);
        QFETCH(bool, conecta);
        ServidorFtpPrueba *servidor = m_servidor.get();
        std::unique_ptr<ServidorFtpPrueba> propio;
        OpcionesFtp opciones;
        if (modo == QLatin1String("sintls"))
            opciones.tls = false;
        else if (modo == QLatin1String("autofirmado"))
            opciones.certificado = pruebatls::kAutofirmado;
        else if (modo == QLatin1String("otronombre"))
            opciones.certificado = pruebatls::kOtroNombre;
        // Only a changed server option needs a server of its own; the remaining rows use the
        // shared one. Propio keeps that server alive to the end of the test and also marks, in the
        // last check, the rows whose refusal must come before the password is sent.
        if (!opciones.tls || opciones.certificado != pruebatls::kServidor) {
            propio = arrancar(opciones, m_casa);
            servidor = propio.get();
        }
        // Nothing writes no.pem, so this session has no authority to verify against and must
        // refuse, not connect unverified.
        auto c = sesion(modo == QLatin1String("sinautoridad") ? m_scratch->root() + QStringLiteral("/no.pem")
                                                              : QString());
        Registro r(*c);
        // The host and port are right even in the "ruta" row. The added path alone must make the
        // connection fail.
        const QString anfitrion = servidor->hostPuerto()
            + (modo == QLatin1String("ruta") ? QStringLiteral("/paquete") : QString());
        const QString clave = modo == QLatin1String("clave") ? QStringLiteral("otra") : kClave;
        QCOMPARE(c->CreateConnection(true, anfitrion, QStringLiteral("vennickupdate"), clave), conecta);
        anotar(*c);
        QCOMPARE(c->Connected, conecta);
        if (conecta) {
            // A good login reports a single event, code 0 with no text.
            QCOMPARE(r.tomar(), (Estados { { 0, QString() } }));
            QCOMPARE(c->servername, anfitrion);
            QCOMPARE(c->UserName, QStringLiteral("vennickupdate"));
            QCOMPARE(c->Password, kClave);
            QVERIFY(c->FTPService);
            QVERIFY(c->hInternet() != 0 && c->hConnection() != 0);
            // The server's last word: the answer to the folder question
            // after the login.
            QVERIFY(c->GetLastResponseInfo().startsWith(QLatin1String("257")));
        } else {
            // A failed attempt reports 5, the code that Disconnect also gives, and then 1 with the
            // reason. The text is the same for each kind of refusal; what the server said is
            // available only through GetLastResponseInfo.
            QCOMPARE(r.tomar(),
                     (Estados { { 5, QString() },
                                { 1, QStringLiteral("Unable to connect to the specified server.") } }));
            // A first attempt that fails leaves no host name and no handles behind, so the session
            // looks as if it had never been connected.
            QVERIFY(c->servername.isEmpty());
            QCOMPARE(c->hInternet(), 0);
            QCOMPARE(c->hConnection(), 0);
            // With the wrong password the exchange does reach the login, and the server's 530 must
            // remain readable after the failure.
            if (modo == QLatin1String("clave"))
                QVERIFY2(c->GetLastResponseInfo().startsWith(QLatin1String("530")),
                         qPrintable(c->GetLastResponseInfo()));
        }
        // A session never logged in past a refusal.
        if (!conecta && propio)
            QVERIFY(!propio->ordenes().contains(QStringLiteral("PASS ****")));
    }

    void reconexionDesconectaPrimero()
    {
        auto c = sesion();
        QVERIFY(c->CreateConnection(true, m_servidor->hostPuerto(), QStringLiteral("vennickupdate"), kClave));
        // Built after the first login, so that login's 0 is not in the list.
        Registro r(*c);
        QVERIFY(!c->CreateConnection(true, m_servidor->hostPuerto(), QStringLiteral("vennickupdate"),
                                     QStringLiteral("mala")));
        // The first 5 closes the open session; the second 5 and the 1 are the pair that any failed
        // attempt reports, as in conexion.
        QCOMPARE(r.codigos(), (QList<qint32> { 5, 5, 1 }));
        QVERIFY(!c->Connected);
        // The account of the last good connection stays.
        QCOMPARE(c->Password, kClave);
        QVERIFY(c->FTPService);
    }

    void sinServicioFtp()
    {
        auto c = sesion();
        Registro r(*c);
        // Without FTP no host or account is needed. The session counts as connected and has the
        // general handle, but no connection handle.
        QVERIFY(c->CreateConnection(false));
        QVERIFY(c->Connected && !c->FTPService);
        QVERIFY(c->hInternet() != 0);
        QCOMPARE(c->hConnection(), 0);
        c->SetNewDirectory(QStringLiteral("paquete"));
        c->CreateDirectory(QStringLiteral("x"));
        c->RemoveDirectory(QStringLiteral("x"));
        Coleccion<QString> nombres;
        // The item shows that a refused listing leaves the caller's lists alone. A listing that
        // succeeds on an empty folder does clear them, as listado checks.
        nombres.Add(QStringLiteral("se queda"));
        Coleccion<qint32> atributos, tamanos;
        c->EnumFiles(nombres, atributos, tamanos);
        QCOMPARE(nombres.Count(), 1);
        QVERIFY(c->GetCurrentDirectory().isEmpty());
        // One 0 for the connection, then one 3 for each of the five calls: move, create, remove,
        // list and current folder.
        const Estados esperados { { 0, QString() }, { 3, kNoFtp }, { 3, kNoFtp },
                                  { 3, kNoFtp },    { 3, kNoFtp }, { 3, kNoFtp } };
        QCOMPARE(r.tomar(), esperados);
        QVERIFY(c->GetLastResponseInfo().isEmpty());
        // Reading the last reply emitted nothing, so the 5 stands alone in the next comparison.
        c->Disconnect();
        QCOMPARE(r.tomar(), (Estados { { 5, QString() } }));
    }

    void carpetas()
    {
        auto c = sesion();
        // Before any connection there is no reply to give, and asking for it is allowed.
        QVERIFY(c->GetLastResponseInfo().isEmpty());
        QVERIFY(c->CreateConnection(true, m_servidor->hostPuerto(), QStringLiteral("vennickupdate"), kClave));
        Registro r(*c);
        QCOMPARE(c->GetCurrentDirectory(), QStringLiteral("/"));
        c->SetNewDirectory(QStringLiteral("paquete"));
        QCOMPARE(c->GetCurrentDirectory(), QStringLiteral("/paquete"));
        // A move that fails must not touch the kept folder: it stays /paquete, and the relative
        // move to "sub" that follows starts from there.
        c->SetNewDirectory(QStringLiteral("falta"));
        QCOMPARE(c->GetCurrentDirectory(), QStringLiteral("/paquete"));
        c->SetNewDirectory(QStringLiteral("sub"));
        QCOMPARE(c->GetCurrentDirectory(), QStringLiteral("/paquete/sub"));
        c->SetNewDirectory(QStringLiteral(".."));
        QCOMPARE(c->GetCurrentDirectory(), QStringLiteral("/paquete"));
        // An absolute path replaces the current folder instead of being added to it.
        c->SetNewDirectory(QStringLiteral("/vacia"));
        QCOMPARE(c->GetCurrentDirectory(), QStringLiteral("/vacia"));
        const QString moverse = QStringLiteral("Error while moving to the new directory");
        // Each move reports 2 and then 4, or 3 if it fails; each question for the current folder
        // reports a single 4. One question, then five moves each followed by a question, make 1 +
        // 5 * 3 = 16 events.
        QCOMPARE(r.tomar(),
                 (Estados { { 4, {} },
                            { 2, {} },
                            { 4, {} },
                            { 4, {} },
                            { 2, {} },
                            { 3, moverse },
                            { 4, {} },
                            { 2, {} },
                            { 4, {} },
                            { 4, {} },
                            { 2, {} },
                            { 4, {} },
                            { 4, {} },
                            { 2, {} },
                            { 4, {} },
                            { 4, {} } }));

        // The relative name is resolved against the current folder, /vacia, which is why the check
        // on disk looks there.
        c->CreateDirectory(QStringLiteral("nueva"));
        QVERIFY(QFileInfo(m_casa + QStringLiteral("/vacia/nueva")).isDir());
        // A file inside makes the server refuse to remove the folder, which gives the 550 checked
        // below.
        crear(m_casa + QStringLiteral("/vacia/nueva/dentro.txt"), 1);
        c->RemoveDirectory(QStringLiteral("nueva"));
        anotar(*c);
        QVERIFY(QFileInfo(m_casa + QStringLiteral("/vacia/nueva")).isDir());
        QVERIFY2(c->GetLastResponseInfo().startsWith(QLatin1String("550")),
                 qPrintable(c->GetLastResponseInfo()));
        QVERIFY(QFile::remove(m_casa + QStringLiteral("/vacia/nueva/dentro.txt")));
        // The same folder by its absolute path, now empty, so this time the removal succeeds.
        c->RemoveDirectory(QStringLiteral("/vacia/nueva"));
        QVERIFY(!QFileInfo::exists(m_casa + QStringLiteral("/vacia/nueva")));
        QCOMPARE(r.tomar(),
                 (Estados { { 2, {} },
                            { 4, {} },
                            { 2, {} },
                            { 3, QStringLiteral("Error while deleteing the directory.") },
                            { 2, {} },
                            { 4, {} } }));

        // A line end would end the command and start another one.
        const QStringList antes = m_servidor->ordenes();
        c->CreateDirectory(QStringLiteral("a\nDELE setup.ini"));
        c->SetNewDirectory(QStringLiteral("x\r\nRMD /paquete"));
        // Both calls still announce themselves with 2 before they fail, like a command that the
        // server refused.
        QCOMPARE(r.tomar(),
                 (Estados { { 2, {} },
                            { 3, QStringLiteral("Error while creating the new directory.") },
                            { 2, {} },
                            { 3, moverse } }));
        // The list of commands has not grown, so the names were refused before anything was sent,
        // not merely rejected by the server.
        QCOMPARE(m_servidor->ordenes(), antes);
        c->Disconnect();
        QVERIFY(c->GetCurrentDirectory().isEmpty());
        // The 5 comes from Disconnect and the 3 from asking for the folder afterwards. The folder
        // is not remembered past the session.
        QCOMPARE(r.tomar(), (Estados { { 5, {} }, { 3, kNoFtp } }));
    }

    void listado_data()
    {
        QTest::addColumn<bool>("sinMlsd");
        QTest::newRow("MLSD") << false;
        QTest::newRow("solo LIST") << true;
    }
    void listado()
    {
        QFETCH(bool, sinMlsd);
        // Each row gets its own folder and server, so the expected three entries do not depend on
        // the other row.
        const QString casa
            = m_scratch->root() + (sinMlsd ? QStringLiteral("/list") : QStringLiteral("/mlsd"));
        QVERIFY(QDir().mkpath(casa + QStringLiteral("/carpeta")));
        crear(casa + QStringLiteral("/pequeño.txt"), 3);
        // Five GiB, sparse: listed by the low 32 bits of its size.
        crear(casa + QStringLiteral("/grande.bin"), 5ll << 30);
        OpcionesFtp opciones;
        opciones.sinMlsd = sinMlsd;
        auto servidor = arrancar(opciones, casa);
        auto c = sesion();
        QList<qint32> cuentas;
        // The counter receives the running number of entries, hence 1, 2, 3 for three entries and
        // no call for an empty folder.
        c->setContadorListado([&cuentas](qint32 n) { cuentas << n; });
        QVERIFY(c->CreateConnection(true, servidor->hostPuerto(), QStringLiteral("vennickupdate"), kClave));
        Registro r(*c);
        Coleccion<QString> nombres;
        Coleccion<qint32> atributos, tamanos;
        Coleccion<qint64> completos;
        // The fourth list is optional and takes the sizes in 64 bits, while tamanos holds 32-bit
        // values.
        c->EnumFiles(nombres, atributos, tamanos, &completos);
        QCOMPARE(r.tomar(), (Estados { { 4, {} } }));
        QCOMPARE(cuentas, (QList<qint32> { 1, 2, 3 }));
        QCOMPARE(nombres.Count(), 3);
        QCOMPARE(atributos.Count(), 3);
        QCOMPARE(tamanos.Count(), 3);
        // Keyed by name, because the order in which the server lists a folder is not part of the
        // check. The collections count from 1.
        QMap<QString, QList<qint64>> vistos;
        for (qint32 i = 1; i <= 3; ++i)
            vistos[nombres.Item(i)] = { atributos.Item(i), tamanos.Item(i), completos.Item(i) };
        QCOMPARE(vistos.value(QStringLiteral("pequeño.txt")), (QList<qint64> { 128, 3, 3 }));
        // 5 GiB is 5368709120 bytes; less 4294967296 (2 to the 32nd) that leaves 1073741824, or 1
        // << 30, in the 32-bit list. The full list keeps 5 << 30.
        QCOMPARE(vistos.value(QStringLiteral("grande.bin")), (QList<qint64> { 128, 1ll << 30, 5ll << 30 }));
        // Only the attribute is compared for the folder; its size is whatever the server reports.
        QCOMPARE(vistos.value(QStringLiteral("carpeta")).value(0), 16);
        // Shows which command really produced the result, so the LIST row cannot pass by way of
        // MLSD.
        QVERIFY(servidor->ordenes().contains(sinMlsd ? QStringLiteral("LIST") : QStringLiteral("MLSD")));

        // An empty folder: the lists emptied, the count untouched.
        cuentas.clear();
        c->SetNewDirectory(QStringLiteral("carpeta"));
        // Drops the events of the move, leaving only those of the listing to compare.
        r.tomar();
        c->EnumFiles(nombres, atributos, tamanos, &completos);
        QCOMPARE(r.tomar(), (Estados { { 4, {} } }));
        QCOMPARE(nombres.Count() + atributos.Count() + tamanos.Count() + completos.Count(), 0);
        QVERIFY(cuentas.isEmpty());

        // Past the bounds: a failed listing.
        c->SetNewDirectory(QStringLiteral("/"));
        r.tomar();
        // The folder has three entries, one more than this bound. The second call puts the entry
        // bound back to its maximum, so there only the 40 bytes can make the listing fail.
        c->setLimitesListado(2, cConnection::MaximoBytesListado);
        c->EnumFiles(nombres, atributos, tamanos);
        c->setLimitesListado(cConnection::MaximoEntradas, 40);
        c->EnumFiles(nombres, atributos, tamanos);
        const QString fallo = QStringLiteral("Error while enumerating the remote files.");
        QCOMPARE(r.tomar(), (Estados { { 3, fallo }, { 3, fallo } }));
        // The entries read before the bound was hit are not handed out as a partial listing.
        QCOMPARE(nombres.Count(), 0);
    }

    void lineasList_data()
    {
        QTest::addColumn<QString>("linea");
        QTest::addColumn<bool>("entrada");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("carpeta");
        QTest::addColumn<qint64>("tamano");
        // Everything after the time and one blank is the name, so blanks inside it survive.
        QTest::newRow("fichero Unix")
            << "-rw-r--r--   1 owner    group        1500 Jan 05 12:00 con espacio.bin" << true
            << "con espacio.bin" << false << qint64(1500);
        QTest::newRow("carpeta Unix, año")
            << "drwxr-xr-x   2 owner group 4096 Dec 31  2025 sub" << true << "sub" << true << qint64(4096);
        // With only one word between the link count and the size, 500 is the owner and 3 the size.
        // The name starts with a number and must not be mistaken for part of the date.
        QTest::newRow("sin grupo") << "-rw-r--r-- 1 500 3 Jan 05 12:00 12 de enero.txt" << true
                                   << "12 de enero.txt" << false << qint64(3);
        // The name ends before the arrow, and a link counts as a file, not a folder.
        QTest::newRow("enlace") << "lrwxrwxrwx 1 o g 9 Jan 05 12:00 ultimo -> paquete/7" << true << "ultimo"
                                << false << qint64(9);
        QTest::newRow("más de 4 GiB") << "-rw-r--r-- 1 o g 5368709120 Jan 05 12:00 grande.bin" << true
                                      << "grande.bin" << false << (5ll << 30);
        QTest::newRow("fichero DOS") << "01-05-26  03:04PM              1500 setup.ini" << true << "setup.ini"
                                     << false << qint64(1500);
        // The <DIR> mark stands where a file has its size, so a folder reads as size 0. The year
        // may have two or four digits.
        QTest::newRow("carpeta DOS") << "12-31-2025  11:59AM       <DIR>          Mis datos" << true
                                     << "Mis datos" << true << qint64(0);
        // The summary line and the entries for the folder itself and its parent are not entries,
        // in either format.
        QTest::newRow("total") << "total 12" << false << "" << false << qint64(0);
        QTest::newRow("punto") << "drwxr-xr-x 2 o g 4096 Jan 05 12:00 ." << false << "" << false << qint64(0);
        QTest::newRow("dos puntos") << "01-05-26  03:04PM <DIR> .." << false << "" << false << qint64(0);
        QTest::newRow("DOS, AM apart")
            << "01-05-26 03:04 am 12  dos  blancos " << true << "dos  blancos " << false << qint64(12);
        // In the DOS form the blanks after the size are only a separator, so nothing is left for a
        // name. The Unix form takes one blank as the separator, and there a second blank is
        // already a name.
        QTest::newRow("DOS, nothing after the size")
            << "01-05-26 03:04PM 12   " << false << "" << false << qint64(0);
        QTest::newRow("Unix, a tab before the name: read without the group")
            << "-rw-r--r-- 1 o g 7 Jan 05\t12:00 x" << true << "x" << false << qint64(7);
        // A tab is accepted between day and time, as the previous row shows, but not between time
        // and name.
        QTest::newRow("Unix, a tab after the time")
            << "-rw-r--r-- 1 o 7 Jan 05 12:00\tx" << false << "" << false << qint64(0);
        QTest::newRow("Unix, a name of blanks only")
            << "-rw-r--r-- 1 o g 7 Jan 05 12:00  " << true << " " << false << qint64(7);
        // Three blanks: the first separates, the other two belong to the name.
        QTest::newRow("Unix, name starting with blanks")
            << "-rw-r--r-- 1 o g 7 Jan 05 12:00   x" << true << "  x" << false << qint64(7);
        // The mode has nine characters here instead of ten.
        QTest::newRow("Unix, short mode")
            << "-rw-r--r- 1 o g 7 Jan 05 12:00 x" << false << "" << false << qint64(0);
        QTest::newRow("DOS, a run of blanks within the bound")
            << "01-05-26 03:04" + QString(8000, u' ') + "PM <DIR>" + QString(100, u' ') + "d" << true << "d"
            << true << qint64(0);
        QTest::newRow("DOS, 400 KB of blanks after the time")
            << "01-05-26 03:04" + QString(400000, u' ') + "1" << false << "" << false << qint64(0);
        QTest::newRow("Unix, 400 KB of blanks")
            << "-rw-r--r-- 1 o g 7 Jan 05 12:00" + QString(400000, u' ') << false << "" << false << qint64(0);
        // The text before the name is 32 characters long, so the whole line is exactly
        // MaximoLineaList characters and must still be read.
        QTest::newRow("the longest line read")
            << "-rw-r--r-- 1 o g 7 Jan 05 12:00 " + QString(vennickupdate::MaximoLineaList - 32, u'n') << true
            << QString(vennickupdate::MaximoLineaList - 32, u'n') << false << qint64(7);
    }
    void lineasList()
    {
        QFETCH(QString, linea);
        // Started before the line is read, so the limit of one second below covers the reader,
        // including the rows with 400000 blanks.
        QElapsedTimer reloj;
        reloj.start();
        comprobarLinea([&](QString &nombre, bool &carpeta, qint64 &tamano) {
            return vennickupdate::leerLineaList(linea, nombre, carpeta, tamano);
        });
        // A run of blanks once cost the reader close to a minute.
        QVERIFY2(reloj.elapsed() < 1000, qPrintable(QString::number(reloj.elapsed())));
    }

    void lineasMlsd_data()
    {
        QTest::addColumn<QByteArray>("linea");
        QTest::addColumn<bool>("entrada");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("carpeta");
        QTest::addColumn<qint64>("tamano");
        QTest::newRow("file") << QByteArray("type=file;size=1500;modify=20260105120000; setup ini.bin")
                              << true << "setup ini.bin" << false << qint64(1500);
        // Fact names and values are read without regard to case, and a folder may give its size as
        // "sizd".
        QTest::newRow("folder") << QByteArray("Type=DIR;sizd=4096; sub") << true << "sub" << true
                                << qint64(4096);
        // A missing size reads as 0, whereas a size that is present but negative or not a number
        // discards the whole line.
        QTest::newRow("no size") << QByteArray("type=file; x") << true << "x" << false << qint64(0);
        QTest::newRow("cdir") << QByteArray("type=cdir; /pub") << false << "" << false << qint64(0);
        QTest::newRow("pdir") << QByteArray("type=pdir; ..") << false << "" << false << qint64(0);
        // The type says file, yet the name alone is enough to refuse it; the same goes for ".."
        // given as a folder.
        QTest::newRow("dot as a file")
            << QByteArray("type=file;size=1; .") << false << "" << false << qint64(0);
        QTest::newRow("dot-dot as a folder")
            << QByteArray("type=dir; ..") << false << "" << false << qint64(0);
        QTest::newRow("negative size")
            << QByteArray("type=file;size=-5; x") << false << "" << false << qint64(0);
        QTest::newRow("size no number")
            << QByteArray("type=file;size=12x; x") << false << "" << false << qint64(0);
        QTest::newRow("no name") << QByteArray("type=file;size=1; ") << false << "" << false << qint64(0);
        QTest::newRow("overlong") << QByteArray("type=file; ") + QByteArray(400000, 'n') << false << ""
                                  << false << qint64(0);
    }
    void lineasMlsd()
    {
        QFETCH(QByteArray, linea);
        comprobarLinea([&](QString &nombre, bool &carpeta, qint64 &tamano) {
            return vennickupdate::leerLineaMlsd(linea, nombre, carpeta, tamano);
        });
    }

    void modoActivo()
    {
        auto c = sesion();
        // Set before connecting; the session is passive unless told otherwise.
        c->setPasivo(false);
        QVERIFY(c->CreateConnection(true, m_servidor->hostPuerto(), QStringLiteral("vennickupdate"), kClave));
        c->SetNewDirectory(QStringLiteral("paquete"));
        Coleccion<QString> nombres;
        Coleccion<qint32> atributos, tamanos;
        Registro r(*c);
        c->EnumFiles(nombres, atributos, tamanos);
        QCOMPARE(r.tomar(), (Estados { { 4, {} } }));
        QCOMPARE(nombres.Count(), 3);
        // libcurl before 8.0 cannot protect an active data connection: the
        // session stays passive there rather than move data in clear.
        const bool activoPosible = curl_version_info(CURLVERSION_NOW)->version_num >= 0x080000;
        // The shared server's list also holds the commands of earlier tests. The check works
        // because no other test here leaves passive mode.
        const QStringList ordenes = m_servidor->ordenes();
        const bool activo = std::any_of(ordenes.cbegin(), ordenes.cend(), [](const QString &o) {
            return o.startsWith(QLatin1String("EPRT")) || o.startsWith(QLatin1String("PORT"));
        });
        // Compared both ways: with libcurl 8.0 or later an active command must appear, and with an
        // older one none may. The version is that of the library loaded at run time.
        QCOMPARE(activo, activoPosible);
    }

    void respuestaDelServidor()
    {
        auto c = sesion();
        QVERIFY(c->CreateConnection(true, m_servidor->hostPuerto(), QStringLiteral("vennickupdate"), kClave));
        // The move fails, and the server's own reply, starting with 550, must still be there to
        // read.
        c->SetNewDirectory(QStringLiteral("no-existe"));
        anotar(*c);
        QVERIFY2(c->GetLastResponseInfo().startsWith(QLatin1String("550")),
                 qPrintable(c->GetLastResponseInfo()));
    }

    void eco()
    {
        auto c = sesion();
        Registro r(*c);
        // Both start with values that a reply would not give, so the failure branch can show that
        // the probe left them untouched.
        qint32 tiempo = -5;
        QString ip = QStringLiteral("sin tocar");
        // The probe needs no connection; this session never logged in.
        const bool respondido = c->PingServer(QStringLiteral("127.0.0.1"), tiempo, ip);
        const Estados estados = r.tomar();
        // Either outcome gives two events: 6 at the start, then 7 for a reply or 8 with the
        // reason.
        QCOMPARE(estados.size(), 2);
        QCOMPARE(estados.at(0), (QPair<qint32, QString>(6, QString())));
        if (respondido) {
            QCOMPARE(estados.at(1), (QPair<qint32, QString>(7, QString())));
            QCOMPARE(ip, QStringLiteral("127.0.0.1"));
            QVERIFY(tiempo >= 0 && tiempo <= 2000);
        } else {
            // The system admits no group of ours to ICMP sockets.
            QCOMPARE(
                estados.at(1),
                (QPair<qint32, QString>(
                    8, QStringLiteral("Error while creating Internet Control Message Protocol handle."))));
            QCOMPARE(tiempo, -5);
            QCOMPARE(ip, QStringLiteral("sin tocar"));
        }
        // A name that cannot be looked up (no resolver asked), and one too long.
        for (const QString &nombre : { QStringLiteral("nombre no válido"), QString(65, QLatin1Char('a')) }) {
            QVERIFY(!c->PingServer(nombre, tiempo, ip));
            // The same text is expected whether or not the system allows ICMP sockets, so these
            // names must be refused before a socket is asked for.
            QCOMPARE(r.tomar(), (Estados { { 6, {} }, { 8, QStringLiteral("No reply received.") } }));
        }
    }
};

VENNICK_TEST_MAIN(TstSesionFtp)
#include "tst_sesionftp.moc"
