// The tests' FTP server, as the FTP client's tests rely on it, driven with
// the curl tool: the TLS login and each kind of data connection, downloads
// whole and cut, refused uploads, a server without MLSD, TLS required on
// both connections, the certificates a client checks, the password kept off
// the command line and out of the logs, and the server's end.
#include "common/procesos.h"
#include "common/tests/support/servidorprueba.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/tests/support/servidorftp.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using testsupport::OpcionesFtp;
using testsupport::ServidorFtpPrueba;
namespace pruebatls = testsupport::pruebatls;

namespace {

// The non-ASCII letters make sure that client and server agree on UTF-8 for the login. Neither
// password may occur by chance in a log, since a later test searches the logs for both.
const QString kContrasena = QStringLiteral("Clave-ñandú-7");
const QString kOtraContrasena = QStringLiteral("no-es-la-clave");
constexpr qint64 kTamanoDatos = 300000; // several of the server's 64 kB buffers

// What one run of curl left behind. The reply code is kept apart from the exit status because a
// transfer can fail in curl for several reasons, and the tests need to tell which answer the
// server gave.
struct Curl
{
    int codigo = -1; // curl's exit status; -1: it did not run to its end
    QByteArray salida; // standard output (a listing)
    int respuesta = 0; // the last FTP reply code curl saw
    QString errores;
};

// The fixed seed gives the same bytes in every run, so a failure can be repeated. Every byte value
// may occur, line ends included, and a transfer in text mode would therefore not come out equal.
QByteArray datosPrueba()
{
    QRandomGenerator azar(20110);
    QByteArray d(kTamanoDatos, Qt::Uninitialized);
    for (char &c : d)
        c = char(azar.bounded(256));
    return d;
}

// Creates the file with owner-only permissions from the start, so the password in it is at no
// moment readable by others. NewOnly fails on an existing file, which is why the old one is
// removed first.
bool escribirPrivado(const QString &ruta, const QByteArray &bytes)
{
    QFile::remove(ruta);
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && f.write(bytes) == bytes.size();
}

// The names of a Unix "ls -l" listing or an MLSD one, one a line (curl
// turns the CRLF of an ASCII transfer into LF).
QStringList nombresListado(const QByteArray &listado)
{
    QStringList nombres;
    const QStringList lineas = QString::fromUtf8(listado).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Takes what follows the last blank: "type=file;size=5; a.txt" gives a.txt, and so does a long
    // ls line. A name with a blank would lose its first part, so the test files must not have any.
    for (const QString &l : lineas)
        nombres << l.trimmed().section(QLatin1Char(' '), -1);
    return nombres;
}

} // namespace

// Two servers, one with TLS and one plain, run for the whole class and serve one folder that the
// tests just read. Tests that upload, cut transfers or need other options start their own. The
// shared command logs keep growing, so a test notes their length first and looks at what came
// after.
class TstServidorFtp : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::ScratchFolders> m_scratch;
    QString m_curl;
    QString m_autoridad;
    QString m_netrc;
    // The right user with the wrong password, for the failed login.
    QString m_netrcOtra;
    QByteArray m_datos;
    QString m_carpeta; // the shared servers' home
    std::unique_ptr<ServidorFtpPrueba> m_tls;
    std::unique_ptr<ServidorFtpPrueba> m_plano;

    // A fresh home with a text file, the test data and a subfolder.
    QString carpetaNueva(const QString &nombre)
    {
        // Gives an empty string if any file could not be written. An earlier folder of that name
        // is deleted first, so an upload in one row cannot pass for that of the next.
        const QString c = m_scratch->root() + QStringLiteral("/") + nombre;
        QDir(c).removeRecursively();
        if (!testsupport::writeTestFile(c + QStringLiteral("/a.txt"), "hola\n")
            || !testsupport::writeTestFile(c + QStringLiteral("/datos.bin"), m_datos)
            || !testsupport::writeTestFile(c + QStringLiteral("/sub/b.txt"), "b\n"))
            return QString();
        return c;
    }

    // The settings common to all servers here. The limit of 60 seconds makes a server end by
    // itself if a test run dies without stopping it.
    static OpcionesFtp opciones(bool tls = true)
    {
        OpcionesFtp o;
        o.tls = tls;
        o.contrasena = kContrasena;
        o.segundosMaximos = 60;
        return o;
    }

    // curl on ruta of the server; tls adds --ssl-reqd and the test authority.
    Curl curl(const ServidorFtpPrueba &s, const QString &ruta, bool tls, const QStringList &extra = {},
              const QString &netrc = QString())
    {
        // curl honours -q only as its first argument; it keeps the user's own .curlrc from
        // changing the run. The password goes in through the netrc file, so it does not show up on
        // curl's command line either.
        QStringList a { QStringLiteral("-q"),
                        QStringLiteral("--silent"),
                        QStringLiteral("--show-error"),
                        QStringLiteral("--max-time"),
                        QStringLiteral("20"),
                        QStringLiteral("--netrc-file"),
                        netrc.isEmpty() ? m_netrc : netrc,
                        QStringLiteral("--write-out"),
                        QStringLiteral("\nRESPUESTA %{response_code}\n") };
        if (tls)
            a << QStringLiteral("--ssl-reqd") << QStringLiteral("--cacert") << m_autoridad;
        a << extra << QStringLiteral("ftp://") + s.hostPuerto() + ruta;
        common::ToolRun run(m_curl, a);
        // Longer than the 20 seconds curl is given, so a stuck transfer normally ends with curl's
        // own exit status and message. The limit here is for a curl that does not stop.
        run.setTimeLimit(30000);
        Curl r;
        // In any other outcome codigo stays -1, which no check for 0 or for a given curl status
        // can mistake for a result.
        if (run.run() == common::ToolRun::Outcome::Finished)
            r.codigo = run.exitCode();
        r.salida = run.output();
        r.errores = QString::fromUtf8(run.errorOutput()).trimmed();
        // Searched from the end, because the transferred text comes first and might hold the same
        // words. The mark is 11 characters long with its newline and blank: "hola\n\nRESPUESTA
        // 226\n" gives 226 and leaves "hola\n".
        const qsizetype marca = r.salida.lastIndexOf("\nRESPUESTA ");
        if (marca >= 0) {
            r.respuesta = r.salida.mid(marca + 11).trimmed().toInt();
            r.salida.truncate(marca);
        }
        return r;
    }

    // The command lines received since `desde` of them.
    static QStringList desde(const ServidorFtpPrueba &s, qsizetype desde) { return s.ordenes().mid(desde); }

private Q_SLOTS:
    void initTestCase()
    {
        m_scratch = std::make_unique<testsupport::ScratchFolders>(QStringLiteral("ftp"));
        m_curl = common::ToolRun::findProgram(QStringLiteral("curl"));
        // A missing tool is a failure in CI, where it would otherwise silently drop this coverage,
        // and a skip on a developer's machine. Either one here keeps the remaining tests from
        // running.
        if (m_curl.isEmpty()) {
            if (testsupport::runningInCi())
                QFAIL("the curl tool is not installed");
            QSKIP("the curl tool is not installed");
        }
        m_datos = datosPrueba();
        m_autoridad = m_scratch->root() + QStringLiteral("/autoridad.pem");
        QVERIFY(pruebatls::escribirAutoridad(m_autoridad));
        m_netrc = m_scratch->root() + QStringLiteral("/netrc");
        m_netrcOtra = m_scratch->root() + QStringLiteral("/netrc-otra");
        QVERIFY(escribirPrivado(
            m_netrc, "machine 127.0.0.1 login vennickupdate password " + kContrasena.toUtf8() + "\n"));
        QVERIFY(escribirPrivado(m_netrcOtra,
                                "machine 127.0.0.1 login vennickupdate password " + kOtraContrasena.toUtf8()
                                    + "\n"));
        m_carpeta = carpetaNueva(QStringLiteral("comun"));
        QVERIFY(!m_carpeta.isEmpty());
        // Both serve the same folder, so a difference between their answers comes from TLS and not
        // from the files.
        m_tls = std::make_unique<ServidorFtpPrueba>(m_carpeta, opciones(true));
        m_plano = std::make_unique<ServidorFtpPrueba>(m_carpeta, opciones(false));
        QString error;
        QVERIFY2(m_tls->arrancar(&error), qPrintable(error));
        QVERIFY2(m_plano->arrancar(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        // The servers go before the scratch folder that holds their home.
        m_tls.reset();
        m_plano.reset();
        m_scratch.reset();
    }

    // Active mode is driven in plain FTP only: curl 7.87 and 7.88 put no TLS
    // on an active data connection.
    void sesionYListado_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("ordenDatos");
        // With no option curl asks for EPSV first, and the other rows switch that off or select
        // active mode. The last column is the command that must then appear in the server's log.
        QTest::newRow("TLS, extended passive (EPSV)") << true << QStringList() << "EPSV";
        QTest::newRow("TLS, passive (PASV)") << true << QStringList { "--disable-epsv" } << "PASV";
        QTest::newRow("plain, extended passive (EPSV)") << false << QStringList() << "EPSV";
        QTest::newRow("plain, extended active (EPRT)")
            << false << QStringList { "--ftp-port", "127.0.0.1" } << "EPRT";
        // Active mode tries EPRT before PORT, so PORT is reached by disabling EPRT.
        QTest::newRow("plain, active (PORT)")
            << false << QStringList { "--ftp-port", "127.0.0.1", "--disable-eprt" } << "PORT";
    }
    // Lists the root and a subfolder in two curl runs, then checks in the server's log that the
    // intended kind of data connection was really used: the listings alone would look the same
    // with any of them.
    void sesionYListado()
    {
        QFETCH(bool, tls);
        QFETCH(QStringList, extra);
        QFETCH(QString, ordenDatos);
        ServidorFtpPrueba &s = tls ? *m_tls : *m_plano;
        const qsizetype antes = s.ordenes().size();

        const Curl raiz = curl(s, QStringLiteral("/"), tls, extra);
        QVERIFY2(raiz.codigo == 0, qPrintable(raiz.errores));
        const QStringList nombres = nombresListado(raiz.salida);
        QVERIFY2(nombres.contains(QStringLiteral("a.txt")) && nombres.contains(QStringLiteral("datos.bin"))
                     && nombres.contains(QStringLiteral("sub")),
                 raiz.salida.constData());
        // A Unix listing starts with the type letter of its first entry. MLSD lines start with
        // facts instead, so this also shows which format came back.
        QVERIFY2(raiz.salida.startsWith('-') || raiz.salida.startsWith('d'), raiz.salida.constData());
        const Curl sub = curl(s, QStringLiteral("/sub/"), tls, extra);
        QVERIFY2(sub.codigo == 0, qPrintable(sub.errores));
        QCOMPARE(nombresListado(sub.salida), QStringList { QStringLiteral("b.txt") });

        const QStringList ordenes = desde(s, antes);
        const QString todas = ordenes.join(QStringLiteral(" | "));
        QVERIFY2(ordenes.contains(QStringLiteral("USER vennickupdate")), qPrintable(todas));
        // The server masks the password in its log, whatever was sent.
        QVERIFY2(ordenes.contains(QStringLiteral("PASS ****")), qPrintable(todas));
        // Two listings need two data connections, hence exactly two commands. The word boundary is
        // there because PORT and EPRT carry an address after the name.
        QVERIFY2(ordenes.filter(QRegularExpression(QStringLiteral("^") + ordenDatos + QStringLiteral("\\b")))
                         .size()
                     == 2,
                 qPrintable(todas));
        QVERIFY2(ordenes.contains(QStringLiteral("LIST")), qPrintable(todas));
        if (tls) {
            // The login only once the control connection is secured, and
            // the data connections private.
            const qsizetype auth = ordenes.indexOf(QRegularExpression(QStringLiteral("^AUTH (TLS|SSL)$")));
            // The test for auth >= 0 is needed on its own: a missing AUTH gives -1, which is below
            // any index and would pass the comparison.
            QVERIFY2(auth >= 0 && auth < ordenes.indexOf(QStringLiteral("USER vennickupdate")),
                     qPrintable(todas));
            QVERIFY2(ordenes.contains(QStringLiteral("PBSZ 0")) && ordenes.contains(QStringLiteral("PROT P")),
                     qPrintable(todas));
        }
    }

    // A value of -1 in cortar means a whole transfer from a shared server; from 0 upwards the row
    // gets its own server that cuts after so many bytes. The column bytes is how much must have
    // reached the disk.
    void descarga_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<qint64>("cortar");
        QTest::addColumn<QString>("fichero");
        QTest::addColumn<bool>("exito");
        QTest::addColumn<qint64>("bytes"); // the first bytes of the file that arrive
        QTest::newRow("TLS, whole") << true << qint64(-1) << "datos.bin" << true << kTamanoDatos;
        QTest::newRow("plain, whole") << false << qint64(-1) << "datos.bin" << true << kTamanoDatos;
        QTest::newRow("TLS, cut after 1000 bytes")
            << true << qint64(1000) << "datos.bin" << false << qint64(1000);
        QTest::newRow("plain, cut after 1000 bytes")
            << false << qint64(1000) << "datos.bin" << false << qint64(1000);
        QTest::newRow("TLS, cut before the first byte")
            << true << qint64(0) << "datos.bin" << false << qint64(0);
        // The limit of 300001 is beyond the file, so all 300000 bytes arrive and the server still
        // reports failure. A client that judged by size alone would take this for a success.
        QTest::newRow("TLS, cut past the end: every byte, yet 426")
            << true << kTamanoDatos + 1 << "datos.bin" << false << kTamanoDatos;
    }
    // Downloads to a file and compares both curl's verdict and the bytes that arrived, since a cut
    // transfer must fail and yet leave a correct beginning.
    void descarga()
    {
        QFETCH(bool, tls);
        QFETCH(qint64, cortar);
        QFETCH(QString, fichero);
        QFETCH(bool, exito);
        QFETCH(qint64, bytes);
        // Owns the extra server until the end of the function; s merely points to it or to a
        // shared one.
        std::unique_ptr<ServidorFtpPrueba> propio;
        ServidorFtpPrueba *s = tls ? m_tls.get() : m_plano.get();
        if (cortar >= 0) {
            const QString carpeta = carpetaNueva(QStringLiteral("descarga"));
            QVERIFY(!carpeta.isEmpty());
            OpcionesFtp o = opciones(tls);
            o.cortarTrasBytes = cortar;
            propio = std::make_unique<ServidorFtpPrueba>(carpeta, o);
            QString error;
            QVERIFY2(propio->arrancar(&error), qPrintable(error));
            s = propio.get();
        }
        const QString destino = m_scratch->root() + QStringLiteral("/descargado.bin");
        // The same path serves every row. Without this, the file of an earlier row could be read
        // when nothing arrives, as in the cut before the first byte.
        QFile::remove(destino);

        const Curl r = curl(*s, QStringLiteral("/") + fichero, tls, { QStringLiteral("--output"), destino });
        QVERIFY2((r.codigo == 0) == exito, qPrintable(QStringLiteral("%1: %2").arg(r.codigo).arg(r.errores)));
        const QByteArray llegado = testsupport::readTestFile(destino);
        QCOMPARE(llegado.size(), bytes);
        // Compares with the beginning of the data, so a partial file must be a true prefix and not
        // just have the right length. For the whole rows left() gives everything.
        QVERIFY(llegado == m_datos.left(bytes));
        if (cortar > kTamanoDatos)
            QCOMPARE(r.respuesta, 426);
        QVERIFY(s->ordenes().contains(QStringLiteral("RETR ") + fichero));
    }

    void subida_data()
    {
        QTest::addColumn<bool>("rechazar");
        QTest::addColumn<bool>("anadir"); // APPE onto the existing a.txt, else STOR of a new file
        QTest::newRow("STOR accepted") << false << false;
        QTest::newRow("APPE accepted") << false << true;
        QTest::newRow("STOR refused with 553") << true << false;
        QTest::newRow("APPE refused with 553") << true << true;
    }
    // Each row has its own folder and server because it changes files. The outcome is read from
    // the disk as well as from curl, so a refusal that had already altered the file would be
    // noticed.
    void subida()
    {
        QFETCH(bool, rechazar);
        QFETCH(bool, anadir);
        const QString carpeta = carpetaNueva(QStringLiteral("subida"));
        QVERIFY(!carpeta.isEmpty());
        OpcionesFtp o = opciones();
        o.rechazarStor = rechazar;
        ServidorFtpPrueba s(carpeta, o);
        QString error;
        QVERIFY2(s.arrancar(&error), qPrintable(error));
        const QString origen = m_scratch->root() + QStringLiteral("/subir.txt");
        QVERIFY(testsupport::writeTestFile(origen, "nuevo\n"));
        const QString nombre = anadir ? QStringLiteral("a.txt") : QStringLiteral("nuevo.txt");
        QStringList extra { QStringLiteral("--upload-file"), origen };
        // With this option curl sends APPE in place of STOR. The target is then a.txt, which
        // already holds "hola\n", to tell appending from replacing.
        if (anadir)
            extra << QStringLiteral("--append");

        const Curl r = curl(s, QStringLiteral("/") + nombre, true, extra);
        const QByteArray queda = testsupport::readTestFile(carpeta + QStringLiteral("/") + nombre);
        if (rechazar) {
            QVERIFY2(r.codigo != 0, qPrintable(r.errores));
            QCOMPARE(r.respuesta, 553);
            QCOMPARE(queda, anadir ? QByteArray("hola\n") : QByteArray());
            // An absent file and an empty one compare equal above, so a refused STOR needs this
            // check that no file was created at all.
            QVERIFY(anadir || !QFile::exists(carpeta + QStringLiteral("/") + nombre));
        } else {
            QVERIFY2(r.codigo == 0, qPrintable(r.errores));
            // Appending must give the old line followed by the new one; STOR creates nuevo.txt
            // with the new line alone.
            QCOMPARE(queda, anadir ? QByteArray("hola\nnuevo\n") : QByteArray("nuevo\n"));
        }
        QVERIFY2(s.ordenes().contains((anadir ? QStringLiteral("APPE ") : QStringLiteral("STOR ")) + nombre),
                 qPrintable(s.ordenes().join(QStringLiteral(" | "))));
    }

    void mlsd_data()
    {
        QTest::addColumn<bool>("sinMlsd");
        QTest::newRow("MLSD offered") << false;
        QTest::newRow("MLSD removed, LIST kept") << true;
    }
    // Checks the command and its announcement together: a server without MLSD must refuse it and
    // also leave it out of FEAT, since clients decide by that list which one to send.
    void mlsd()
    {
        QFETCH(bool, sinMlsd);
        std::unique_ptr<ServidorFtpPrueba> propio;
        ServidorFtpPrueba *s = m_tls.get();
        if (sinMlsd) {
            OpcionesFtp o = opciones();
            o.sinMlsd = true;
            propio = std::make_unique<ServidorFtpPrueba>(m_carpeta, o);
            QString error;
            QVERIFY2(propio->arrancar(&error), qPrintable(error));
            s = propio.get();
        }

        // Replaces the LIST that curl would send for a folder by MLSD, while the rest of the
        // session stays the same.
        const Curl m
            = curl(*s, QStringLiteral("/"), true, { QStringLiteral("--request"), QStringLiteral("MLSD") });
        if (sinMlsd) {
            QVERIFY2(m.codigo != 0, m.salida.constData());
            // The reply for an unknown command, not one for a failed listing.
            QCOMPARE(m.respuesta, 500);
        } else {
            QVERIFY2(m.codigo == 0, qPrintable(m.errores));
            QVERIFY2(m.salida.contains("type=file;")
                         && nombresListado(m.salida).contains(QStringLiteral("datos.bin")),
                     m.salida.constData());
        }
        // What FEAT lists, from curl's trace of the replies.
        const Curl f
            = curl(*s, QStringLiteral("/"), true,
                   { QStringLiteral("--verbose"), QStringLiteral("--quote"), QStringLiteral("FEAT") });
        QVERIFY2(f.codigo == 0, qPrintable(f.errores.right(400)));
        // Shows that a multi-line FEAT reply did arrive. Without it the next check would pass for
        // the server without MLSD even if FEAT had failed.
        QVERIFY(f.errores.contains(QStringLiteral("< 211-")));
        // Two blanks, because curl puts one after its arrow and each feature line of the reply
        // begins with one of its own.
        QCOMPARE(f.errores.contains(QStringLiteral("<  MLST ")), !sinMlsd);
        // The same run ends with an ordinary listing, so LIST must work on both servers.
        QVERIFY2(nombresListado(f.salida).contains(QStringLiteral("datos.bin")), f.salida.constData());
    }

    // The @ stands for the path of the authority's certificate, which the test puts in. Each row
    // fails at a different point, and the last command received tells how far the client got.
    void tlsExigido_data()
    {
        QTest::addColumn<bool>("servidorTls");
        QTest::addColumn<QStringList>("cliente"); // curl's TLS options
        QTest::addColumn<QString>("ultima"); // the last command that reached the server before QUIT
        QTest::newRow("plain server, a client that requires TLS")
            << false << QStringList { "--ssl-reqd", "--cacert", "@" } << "AUTH TLS";
        QTest::newRow("FTPS server, a client without TLS") << true << QStringList() << "USER vennickupdate";
        // The login is protected, but the option leaves data connections in clear. The user is
        // therefore accepted and the refusal comes when the data connection is asked for: curl
        // turns from EPSV to PASV and stops there.
        QTest::newRow("FTPS server, a client that keeps its data in clear")
            << true << QStringList { "--ftp-ssl-control", "--cacert", "@" } << "PASV";
    }
    void tlsExigido()
    {
        QFETCH(bool, servidorTls);
        QFETCH(QStringList, cliente);
        QFETCH(QString, ultima);
        // The pattern is anchored at both ends, so an argument that merely contains the sign is
        // left as it is.
        cliente.replaceInStrings(QRegularExpression(QStringLiteral("^@$")), m_autoridad);
        ServidorFtpPrueba &s = servidorTls ? *m_tls : *m_plano;
        const qsizetype antes = s.ordenes().size();

        // Passes false so that the helper adds no TLS options of its own; those of the row are all
        // that curl gets.
        const Curl r = curl(s, QStringLiteral("/"), false, cliente);
        QVERIFY2(r.codigo != 0, r.salida.constData());
        QVERIFY(r.salida.isEmpty());
        QStringList ordenes = desde(s, antes);
        // Whether curl says goodbye after a failure does not matter here, and it would hide the
        // command that was refused.
        ordenes.removeAll(QStringLiteral("QUIT"));
        QVERIFY2(!ordenes.isEmpty() && ordenes.last() == ultima,
                 qPrintable(ordenes.join(QStringLiteral(" | "))));
        // In the first two rows there is no TLS when the login would take place, so the password
        // must not have been sent. In the third the login itself is encrypted and PASS is
        // expected.
        if (!servidorTls || cliente.isEmpty())
            QVERIFY(!ordenes.contains(QStringLiteral("PASS ****")));
        QVERIFY(!ordenes.contains(QStringLiteral("LIST")));
    }

    void certificados_data()
    {
        QTest::addColumn<QByteArray>("certificado");
        QTest::addColumn<bool>("aceptado");
        QTest::newRow("signed by the authority for 127.0.0.1") << QByteArray(pruebatls::kServidor) << true;
        QTest::newRow("self-signed") << QByteArray(pruebatls::kAutofirmado) << false;
        QTest::newRow("for another name") << QByteArray(pruebatls::kOtroNombre) << false;
    }
    // Varies just the server's certificate; curl is called with the same authority each time and
    // expects the name 127.0.0.1. The server's log then shows whether the client stopped before
    // logging in.
    void certificados()
    {
        QFETCH(QByteArray, certificado);
        QFETCH(bool, aceptado);
        OpcionesFtp o = opciones();
        // Hands over a pointer into certificado, which is declared before the server and so
        // outlives it.
        o.certificado = certificado.constData();
        ServidorFtpPrueba s(m_carpeta, o);
        QString error;
        QVERIFY2(s.arrancar(&error), qPrintable(error));

        const Curl r = curl(s, QStringLiteral("/"), true);
        if (aceptado) {
            QVERIFY2(r.codigo == 0, qPrintable(r.errores));
            QVERIFY(s.ordenes().contains(QStringLiteral("LIST")));
        } else {
            QCOMPARE(r.codigo, 60); // CURLE_PEER_FAILED_VERIFICATION
            // Nothing after AUTH: no login over a connection not trusted.
            QCOMPARE(s.ordenes().size(), 1);
            QVERIFY(s.ordenes().constFirst().startsWith(QStringLiteral("AUTH ")));
        }
    }

    // The password reaches the server on its standard input: not on its
    // command line, in its command log or its own log, however the login
    // went.
    void contrasenaFueraDeLosRegistros()
    {
        const Curl buena = curl(*m_tls, QStringLiteral("/a.txt"), true);
        QVERIFY2(buena.codigo == 0, qPrintable(buena.errores));
        QCOMPARE(buena.salida, QByteArray("hola\n"));
        // Same file and user with the other netrc, so the password is the one difference from the
        // run above.
        const Curl mala = curl(*m_tls, QStringLiteral("/a.txt"), true, {}, m_netrcOtra);
        QCOMPARE(mala.codigo, 67); // CURLE_LOGIN_DENIED
        QCOMPARE(mala.respuesta, 530);

        const QStringList ordenes = m_tls->ordenes();
        // At least two, not exactly two: the log of the shared server also holds the logins of
        // tests that ran before.
        QVERIFY(ordenes.count(QStringLiteral("PASS ****")) >= 2);
        // The server logs a failed login after it has answered 530.
        QTRY_VERIFY2_WITH_TIMEOUT(m_tls->registroErrores().contains(QStringLiteral("failed login")),
                                  qPrintable(m_tls->registroErrores()), 5000);
        const QString registro = m_tls->registroErrores();
        QVERIFY2(registro.contains(QStringLiteral("logged in")), qPrintable(registro));
        // Both are searched for, because a log might hide the right password and still print a
        // mistyped one.
        for (const QString &clave : { kContrasena, kOtraContrasena }) {
            QVERIFY(!ordenes.join(QLatin1Char('\n')).contains(clave));
            QVERIFY(!registro.contains(clave));
        }
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(m_tls->idProceso()));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        const QByteArray linea = cmdline.readAll();
        // Shows that the line read is really the server's and not empty, so that the absence of
        // the password below means something. Arguments are separated by null bytes there, which
        // contains() does not stop at.
        QVERIFY(linea.contains("--carpeta"));
        QVERIFY(!linea.contains(kContrasena.toUtf8()));
    }

    // One row has a bad folder and a good password, the other the reverse, so each shows one
    // precondition of arrancar() by itself.
    void arranqueRechazado_data()
    {
        QTest::addColumn<bool>("carpetaExiste");
        QTest::addColumn<QString>("contrasena");
        QTest::newRow("no such folder") << false << kContrasena;
        // The password is handed over on standard input, where a line break would make it
        // ambiguous where it ends; it is refused instead of being cut to "uno".
        QTest::newRow("a password of two lines") << true << QStringLiteral("uno\ndos");
    }
    void arranqueRechazado()
    {
        QFETCH(bool, carpetaExiste);
        QFETCH(QString, contrasena);
        OpcionesFtp o = opciones();
        o.contrasena = contrasena;
        ServidorFtpPrueba s(carpetaExiste ? m_carpeta : m_scratch->root() + QStringLiteral("/no-existe"), o);
        QString error;
        QVERIFY(!s.arrancar(&error));
        QVERIFY(!error.isEmpty());
        // After a failed start there is no process and no port, so a caller that ignores the
        // result cannot connect to a leftover server.
        QCOMPARE(s.idProceso(), qint64(0));
        QCOMPARE(s.puerto(), quint16(0));
    }

    void fin_data()
    {
        QTest::addColumn<int>("como"); // 0 detener(), 1 the launcher destroyed, 2 its time limit
        QTest::newRow("its standard input closed") << 0;
        QTest::newRow("the launcher destroyed") << 1;
        QTest::newRow("its time limit") << 2;
    }
    // Starts a server, ends it in one of three ways and looks for the process itself, since the
    // object's own state would not show a process left behind.
    void fin()
    {
        QFETCH(int, como);
        OpcionesFtp o = opciones();
        // Shortens the limit for this row alone; the others keep 60 seconds, so their server
        // cannot end for this reason during the test.
        if (como == 2)
            o.segundosMaximos = 1;
        auto s = std::make_unique<ServidorFtpPrueba>(m_carpeta, o);
        QString error;
        QVERIFY2(s->arrancar(&error), qPrintable(error));
        // Noted before the end, because detener() sets the object's number back to 0 and in the
        // second row the object is gone.
        const qint64 pid = s->idProceso();
        QVERIFY(pid > 0);
        // Without this the final check could pass for a process that had not been running at all.
        QVERIFY(common::procesoEnMarcha(pid));
        if (como == 0) {
            QVERIFY(s->detener()); // ended by itself, not killed
            QCOMPARE(s->idProceso(), qint64(0));
        } else if (como == 1) {
            s.reset();
        } else {
            // Waits up to 10 seconds for a limit of one, to allow for a slow machine. The log must
            // name the limit as the cause, so that a crash does not count.
            QTRY_VERIFY_WITH_TIMEOUT(!common::procesoEnMarcha(pid), 10000);
            QVERIFY(s->registroErrores().contains(QStringLiteral("seconds passed")));
        }
        // Common to the three ways. After detener() or the destruction of the object there is no
        // waiting: the process must be gone by the time they return.
        QVERIFY(!common::procesoEnMarcha(pid));
    }
};

VENNICK_TEST_MAIN(TstServidorFtp)
#include "tst_servidorftp.moc"
