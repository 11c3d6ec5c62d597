// The server address lookup and the internet check: nothing without
// settings, the addresses that are accepted, and that only a server with a
// trusted certificate for its name is heard (https and MySQL's TLS), against
// small servers on loopback.
#include "common/installationsettings.h"
#include "common/messagerecorder.h"
#include "common/tests/support/servidorprueba.h"
#include "common/tests/support/testenvironment.h"
#include "data/direccionservidor.h"

#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <future>
#include <memory>
#include <utility>

using data::AjustesGateway;
using data::DireccionServidor;
using testsupport::ServidorPrueba;
using namespace testsupport::pruebatls;

namespace {

// A server that answers from its own thread, for clients that block while
// they wait. The server is made, used and closed on that thread, and what
// the test reads of it comes back through a promise: the hand-overs through
// Qt's own queues are not seen by the thread sanitizer (Qt is not built with
// it).
class ServidorEnHilo
{
public:
    // Returns only after the server thread has tried to listen, so escucha() and puerto() hold
    // their final values from then on. The certificate pointer crosses to the thread as a bare
    // pointer, so the caller keeps its bytes alive for as long as this object exists.
    ServidorEnHilo(ServidorPrueba::Modo modo, const char *certificado)
    {
        std::promise<std::pair<bool, quint16>> listo;
        std::future<std::pair<bool, quint16>> escuchando = listo.get_future();
        m_hilo.reset(QThread::create([this, modo, certificado, &listo] {
            ServidorPrueba servidor(modo, certificado);
            const bool escucha = servidor.escuchar();
            // Set on failure too, otherwise the constructor would wait forever on the future. The
            // port is read here because the server belongs to this thread.
            listo.set_value({ escucha, servidor.serverPort() });
            QEventLoop bucle;
            QTimer reloj;
            // The stop flag is polled by a timer of this thread, so quit() is called on the loop
            // from the thread that runs it. The price is a delay of about 20 ms at shutdown.
            QObject::connect(&reloj, &QTimer::timeout, &bucle, [this, &bucle] {
                if (m_fin.load())
                    bucle.quit();
            });
            reloj.start(20);
            bucle.exec();
            servidor.close();
        }));
        m_hilo->start();
        // Blocks until set_value() above. Both members are written on the test's thread, so they
        // need no lock or atomic; the server thread touches only m_fin.
        std::tie(m_escucha, m_puerto) = escuchando.get();
    }
    // The flag has to be raised before the wait, since nothing else ends the event loop. The wait
    // must finish before the members go away: the thread still reads m_fin through this, and a
    // QThread must not be destroyed while it runs.
    ~ServidorEnHilo()
    {
        m_fin.store(true);
        m_hilo->wait();
    }
    bool escucha() const { return m_escucha; }
    quint16 puerto() const { return m_puerto; }

private:
    // A QThread: the server's socket notifiers need its event dispatcher.
    std::unique_ptr<QThread> m_hilo;
    std::atomic<bool> m_fin { false };
    bool m_escucha = false;
    quint16 m_puerto = 0;
};

} // namespace

// Qt Test runs the private slots as tests and calls a slot once per row when one of the same name
// ending in _data exists. The helper stays outside the slots section so that it is not taken for a
// test.
class TstDireccionServidor : public QObject
{
    Q_OBJECT

private:
    // The test authority as a file, for the "certificados" setting.
    QString ficheroAutoridad(const testsupport::ScratchFolders &scratch)
    {
        const QString ruta = scratch.root() + QStringLiteral("/autoridad.pem");
        escribirAutoridad(ruta);
        return ruta;
    }

private Q_SLOTS:
    void sinAjustesNadaSeContacta()
    {
        testsupport::ScratchFolders scratch;
        common::MessageRecorder recorder;
        common::setMessageService(&recorder);
        // The shipped settings file holds the keys with empty values.
        QVERIFY(QFile::copy(qEnvironmentVariable("VENNICK_SOURCE_DIR")
                                + QStringLiteral("/installdata/instalacion.ini"),
                            scratch.installDir() + QStringLiteral("/instalacion.ini")));
        const AjustesGateway ajustes
            = AjustesGateway::desde(common::InstallationSettings(scratch.installDir(), scratch.dataRoot()));
        QVERIFY(ajustes.servicio.isEmpty());
        QVERIFY(ajustes.servidor.isEmpty());
        // The key is empty in the copied file, so this is the default: 3306, MySQL's standard
        // port, and not the 0 that converting an empty text would give.
        QCOMPARE(ajustes.puerto, 3306);

        DireccionServidor d(ajustes);
        bool fin = false;
        // Records whether the lookup asks for the program to end; missing settings must lead to an
        // empty answer only.
        d.setFinPrograma([&fin] { fin = true; });
        const QVariant ip = d.VennnickGateWay_IPServidor(QStringLiteral("SERIE-1"));
        QVERIFY2(!ip.isValid(), qPrintable(ip.toString()));
        QVERIFY(!d.VerconexionInternet());
        // A null and an empty QString compare equal, so either one passes.
        QCOMPARE(d.IPPublica(), QString());
        QVERIFY(!d.urlServicio().isValid());
        QVERIFY(!fin);
        QCOMPARE(recorder.count(), 0);
        // The recorder is a local of this test, so it is taken out of service before it is
        // destroyed.
        common::setMessageService(nullptr);
    }

    void direccionValida_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperada"); // empty: refused
        QTest::newRow("IPv4") << "203.0.113.7"
                              << "203.0.113.7";
        QTest::newRow("IPv4 with blanks and line break") << "  10.0.0.1\r\n"
                                                         << "10.0.0.1";
        // The accepted text comes back in normal form, here in lower case, and not as it was
        // typed.
        QTest::newRow("IPv6 shortened") << "2001:DB8::1"
                                        << "2001:db8::1";
        QTest::newRow("IPv4 short form") << "10.1"
                                         << "";
        QTest::newRow("IPv4 octet too large") << "10.0.0.256"
                                              << "";
        QTest::newRow("host name") << "servidor.example"
                                   << "";
        QTest::newRow("range") << "10.0.0.0/8"
                               << "";
        QTest::newRow("scoped IPv6") << "fe80::1%eth0"
                                     << "";
        // A valid address inside other text is not picked out: the whole answer has to be the
        // address.
        QTest::newRow("HTML page") << "<html>10.0.0.1</html>"
                                   << "";
        QTest::newRow("two addresses") << "10.0.0.1 10.0.0.2"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void direccionValida()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperada);
        // A refusal is an optional without value, which value_or turns into the empty text that
        // the column uses for refused rows.
        const auto d = DireccionServidor::direccionValida(texto);
        QVERIFY2(d.value_or(QString()) == esperada,
                 qPrintable(texto + QStringLiteral(" -> ") + d.value_or(QStringLiteral("<refused>"))));
    }

    void urlServicio_data()
    {
        QTest::addColumn<QString>("servicio");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::newRow("host") << "ip.example"
                              << "https://ip.example/miip/miip.asp";
        QTest::newRow("host and port") << "ip.example:8443"
                                       << "https://ip.example:8443/miip/miip.asp";
        // In a URL the part before the @ would be read as user and password, leaving ip.example as
        // host, so the setting is refused as a whole.
        QTest::newRow("account in the host") << "u:p@ip.example"
                                             << "";
        QTest::newRow("path in the host") << "ip.example/otra"
                                          << "";
        QTest::newRow("query in the host") << "ip.example?x=1"
                                           << "";
        QTest::newRow("blank") << "  "
                               << "";
    }

    void urlServicio()
    {
        QFETCH(QString, servicio);
        QFETCH(QString, url);
        AjustesGateway a;
        a.servicio = servicio;
        const QUrl u = DireccionServidor(a).urlServicio();
        // Validity is asked first, so that a refused URL counts as empty whatever text it may
        // still carry.
        QVERIFY2((u.isValid() ? u.toString() : QString()) == url,
                 qPrintable(servicio + QStringLiteral(" -> ") + u.toString()));
    }

    void servicioSoloConTlsVerificado_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QByteArray>("certificado");
        QTest::addColumn<bool>("confiarAutoridad");
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<bool>("alcanzable");
        QTest::addColumn<QString>("ipPublica");
        const int http = int(ServidorPrueba::Modo::Http);
        const int https = int(ServidorPrueba::Modo::Https);
        // The refused rows also serve a valid address, so an empty result can only come from the
        // refused connection and not from the answer.
        QTest::newRow("plain http is refused")
            << http << QByteArray() << true << QByteArray("203.0.113.7") << false << "";
        QTest::newRow("self-signed certificate is refused")
            << https << QByteArray(kAutofirmado) << true << QByteArray("203.0.113.7") << false << "";
        // Same certificate as in the accepted rows; only the missing authority makes the
        // difference.
        QTest::newRow("authority not trusted is refused")
            << https << QByteArray(kServidor) << false << QByteArray("203.0.113.7") << false << "";
        QTest::newRow("certificate for another name is refused")
            << https << QByteArray(kOtroNombre) << true << QByteArray("203.0.113.7") << false << "";
        QTest::newRow("trusted server, address") << https << QByteArray(kServidor) << true
                                                 << QByteArray("203.0.113.7\r\n") << true << "203.0.113.7";
        // Being reachable and having an address are separate results: a verified server with a
        // useless answer still counts as a connection.
        QTest::newRow("trusted server, answer that is no address")
            << https << QByteArray(kServidor) << true << QByteArray("<html>error</html>") << true << "";
        // The answer is 2000 blanks plus 11 characters. Trimmed, it would be a valid address, so
        // the row fails if the length is not limited before the blanks are removed.
        QTest::newRow("trusted server, answer too long")
            << https << QByteArray(kServidor) << true << QByteArray(2000, ' ') + "203.0.113.7" << true << "";
    }

    void servicioSoloConTlsVerificado()
    {
        QFETCH(int, modo);
        QFETCH(QByteArray, certificado);
        QFETCH(bool, confiarAutoridad);
        QFETCH(QByteArray, respuesta);
        QFETCH(bool, alcanzable);
        QFETCH(QString, ipPublica);
        testsupport::ScratchFolders scratch;
        // This server lives on the test's own thread, so it can answer only because the calls
        // below let events run while they wait. Plain http has no certificate and passes null.
        ServidorPrueba servidor(ServidorPrueba::Modo(modo),
                                certificado.isEmpty() ? nullptr : certificado.constData(), respuesta);
        QVERIFY(servidor.escuchar());
        AjustesGateway a;
        // Taken after listening, when the port is known.
        a.servicio = servidor.hostPuerto();
        if (confiarAutoridad)
            a.certificados = ficheroAutoridad(scratch);
        DireccionServidor d(a);
        QCOMPARE(d.VerconexionInternet(), alcanzable);
        QCOMPARE(d.IPPublica(), ipPublica);
        // Two calls were made, so at least two connections must have arrived, in the refused rows
        // too. This shows that the refusal came after reaching the server.
        QVERIFY(servidor.conexiones >= 2);
    }

    void directorioSoloConTlsVerificado_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QByteArray>("certificado");
        QTest::addColumn<bool>("aceptado");
        QTest::addColumn<QString>("motivo"); // text expected in the reason of a refusal
        const int sinTls = int(ServidorPrueba::Modo::MySQLSinTls);
        const int tls = int(ServidorPrueba::Modo::MySQLTls);
        QTest::newRow("server without TLS") << sinTls << QByteArray(kServidor) << false << "cifradas";
        // An empty motivo accepts whatever reason is given, because contains() is true for an
        // empty text.
        QTest::newRow("self-signed certificate") << tls << QByteArray(kAutofirmado) << false << "";
        QTest::newRow("certificate for another name") << tls << QByteArray(kOtroNombre) << false << "";
        QTest::newRow("trusted certificate for the host") << tls << QByteArray(kServidor) << true << "";
    }

    void directorioSoloConTlsVerificado()
    {
        QFETCH(int, modo);
        QFETCH(QByteArray, certificado);
        QFETCH(bool, aceptado);
        QFETCH(QString, motivo);
        testsupport::ScratchFolders scratch;
        // The check below blocks this thread, so the server needs its own. The certificate is
        // declared earlier and therefore outlives the server thread that was given its pointer.
        ServidorEnHilo servidor(ServidorPrueba::Modo(modo), certificado.constData());
        QVERIFY(servidor.escucha());
        QString porque;
        const bool ok = DireccionServidor::comprobarCertificadoMySQL(
            QStringLiteral("127.0.0.1"), servidor.puerto(), ficheroAutoridad(scratch), 5000, &porque);
        QVERIFY2(ok == aceptado, qPrintable(porque));
        if (!ok) {
            // Refused by the TLS check itself, not for lack of an answer.
            QVERIFY2(!porque.contains(QStringLiteral("no responde")), qPrintable(porque));
            QVERIFY2(porque.contains(motivo), qPrintable(porque));
        }
    }

    // Runs the whole lookup with every connection setting filled in, so the empty result comes
    // from the server's lack of TLS and not from a missing setting, as in
    // sinAjustesNadaSeContacta.
    void directorioSinTlsDaVacioSinMensaje()
    {
        testsupport::ScratchFolders scratch;
        common::MessageRecorder recorder;
        common::setMessageService(&recorder);
        ServidorEnHilo servidor(ServidorPrueba::Modo::MySQLSinTls, kServidor);
        QVERIFY(servidor.escucha());
        AjustesGateway a;
        a.servidor = QStringLiteral("127.0.0.1");
        a.puerto = servidor.puerto();
        a.usuario = QStringLiteral("directorio");
        a.contrasena = QStringLiteral("secreto");
        a.certificados = ficheroAutoridad(scratch);
        DireccionServidor d(a);
        bool fin = false;
        d.setFinPrograma([&fin] { fin = true; });
        QVERIFY(!d.VennnickGateWay_IPServidor(QStringLiteral("SERIE-1")).isValid());
        QVERIFY(!fin);
        QCOMPARE(recorder.count(), 0);
        common::setMessageService(nullptr);
    }
};

VENNICK_TEST_MAIN(TstDireccionServidor)
#include "tst_direccionservidor.moc"
