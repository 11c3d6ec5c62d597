// The server address lookup and the internet check: nothing without
// settings, the addresses that are accepted, and that only a server with a
// trusted certificate for its name is heard (https and MySQL's TLS), against
// small servers on loopback.
#include "common/installationsettings.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "data/direccionservidor.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using data::AjustesGateway;
using data::DireccionServidor;

namespace {

// A test authority, a certificate it signed for 127.0.0.1, one it signed for
// another name, and a self-signed one for 127.0.0.1 (same key).
const char kCa[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATWgAwIBAgIUGizSrSix+GVSej6bOjBV7jYqLLMwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJUHJ1ZWJhIENBMCAXDTI2MTIxNTA1NTA0NloYDzIxMjYxMTIx
MDU1MDQ2WjAUMRIwEAYDVQQDDAlQcnVlYmEgQ0EwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASg7jqrffIp52GBVpwGXm8KX0oxFrHW/7U4tNhEynGiVgRp7fGK8jId
Cv4LpCpPk3k3FXvcynKg4Wv64XmPP/34o2MwYTAdBgNVHQ4EFgQU1uznGJQw27r0
S0T2rD4C/65jwSEwHwYDVR0jBBgwFoAU1uznGJQw27r0S0T2rD4C/65jwSEwDwYD
VR0TAQH/BAUwAwEB/zAOBgNVHQ8BAf8EBAMCAQYwCgYIKoZIzj0EAwIDSQAwRgIh
AKwqhhZAziHQBRw5w8XCyzKkK3ZkX0QBnu0hxqNzMr1sAiEA/aRwHQ6Y2cMLq+hJ
RuT2wsCyP7dkGOXbqtSGO47x8w4=
-----END CERTIFICATE-----
)";
const char kServidor[] = R"(-----BEGIN CERTIFICATE-----
MIIBnzCCAUWgAwIBAgIUCYPOZql+kT7HjK7LgxEHieLWZ00wCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJUHJ1ZWJhIENBMCAXDTI2MTIxNTA1NTA0NloYDzIxMjYxMTIx
MDU1MDQ2WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARQiw3A7nm8c5zaiSJ4N4wHGN/2OXCnykxnAU6WtndryodKDbrUtT37
fXKUm6OaL1HnbR48KrWFwxUZ7fgF9wVXo3MwcTAPBgNVHREECDAGhwR/AAABMAkG
A1UdEwQCMAAwEwYDVR0lBAwwCgYIKwYBBQUHAwEwHQYDVR0OBBYEFBvdHdYmv59e
LHdaxUNWgSyMM/McMB8GA1UdIwQYMBaAFNbs5xiUMNu69EtE9qw+Av+uY8EhMAoG
CCqGSM49BAMCA0gAMEUCIEmuDTR48xwj/wV06tk8Dkc+g/88K1moydudJWK0YLRw
AiEA6Zx/W6WaqchfuVCSZFqwkDLMsfQznMTmy+bo7DEofCU=
-----END CERTIFICATE-----
)";
const char kOtroNombre[] = R"(-----BEGIN CERTIFICATE-----
MIIBqzCCAVCgAwIBAgIUCYPOZql+kT7HjK7LgxEHieLWZ08wCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJUHJ1ZWJhIENBMCAXDTI2MTIxNTA1NTQyMVoYDzIxMjYxMTIx
MDU1NDIxWjAXMRUwEwYDVQQDDAxvdHJvLmV4YW1wbGUwWTATBgcqhkjOPQIBBggq
hkjOPQMBBwNCAARQiw3A7nm8c5zaiSJ4N4wHGN/2OXCnykxnAU6WtndryodKDbrU
tT37fXKUm6OaL1HnbR48KrWFwxUZ7fgF9wVXo3sweTAXBgNVHREEEDAOggxvdHJv
LmV4YW1wbGUwCQYDVR0TBAIwADATBgNVHSUEDDAKBggrBgEFBQcDATAdBgNVHQ4E
FgQUG90d1ia/n14sd1rFQ1aBLIwz8xwwHwYDVR0jBBgwFoAU1uznGJQw27r0S0T2
rD4C/65jwSEwCgYIKoZIzj0EAwIDSQAwRgIhAN1Ydd5iCuxVE3XVieIZ1dKF+333
Q3JONRFmlRiNVkGcAiEA/zP9eJup6y4y/tNcnUAF1iX1rRcemxfWBFNiX+X94zI=
-----END CERTIFICATE-----
)";
const char kAutofirmado[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUcolwjBtaLvU9psngzH6OouhHu2kwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNTA1NTA0NloYDzIxMjYxMTIx
MDU1MDQ2WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARQiw3A7nm8c5zaiSJ4N4wHGN/2OXCnykxnAU6WtndryodKDbrUtT37
fXKUm6OaL1HnbR48KrWFwxUZ7fgF9wVXo2QwYjAdBgNVHQ4EFgQUG90d1ia/n14s
d1rFQ1aBLIwz8xwwHwYDVR0jBBgwFoAUG90d1ia/n14sd1rFQ1aBLIwz8xwwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IHMGesfdYiloX39OEsf702JpFfBBQ0SoOKq+BLdI4nCOAiEAwwtBV7MIgYLAfyZe
NEJOvF95b3TBu6UJ7f8oMRfToOg=
-----END CERTIFICATE-----
)";
const char kClave[] = R"(-----BEGIN EC PRIVATE KEY-----
MHcCAQEEIM/R0gXWqYOs45pwORN0BiIM6skUVa+tenWTV9zf2onJoAoGCCqGSM49
AwEHoUQDQgAEUIsNwO55vHOc2okieDeMBxjf9jlwp8pMZwFOlrZ3a8qHSg261LU9
+31ylJujmi9R520ePCq1hcMVGe34BfcFVw==
-----END EC PRIVATE KEY-----
)";

// Answers every connection in one of four ways: plain HTTP, HTTP over TLS,
// or a MySQL greeting that offers TLS (then goes TLS) or does not.
class ServidorPrueba : public QTcpServer
{
public:
    enum class Modo { Http, Https, MySQLSinTls, MySQLTls };

    ServidorPrueba(Modo modo, const char *certificado, QByteArray cuerpo = QByteArray())
        : m_modo(modo)
        , m_cuerpo(std::move(cuerpo))
    {
        if (certificado)
            m_certificado = QSslCertificate(QByteArray(certificado));
        m_clave = QSslKey(QByteArray(kClave), QSsl::Ec);
    }

    bool escuchar() { return listen(QHostAddress::LocalHost); }

    QString hostPuerto() const { return QStringLiteral("127.0.0.1:") + QString::number(serverPort()); }
    int conexiones = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        ++conexiones;
        if (m_modo == Modo::MySQLSinTls || m_modo == Modo::MySQLTls) {
            // The greeting and the client's TLS request (4 + 32 bytes) go
            // over the bare socket, blocking in this server's thread, so that
            // the client's TLS hello that follows is left for the TLS layer.
            const int fd = int(descriptor);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            const timeval espera { 5, 0 };
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
            const QByteArray saludo = saludoMySQL(m_modo == Modo::MySQLTls);
            if (::write(fd, saludo.constData(), size_t(saludo.size())) != saludo.size()) {
                ::close(fd);
                return;
            }
            if (m_modo == Modo::MySQLTls) {
                char peticion[36];
                if (::recv(fd, peticion, sizeof peticion, MSG_WAITALL) != qsizetype(sizeof peticion)) {
                    ::close(fd);
                    return;
                }
            }
        }
        auto *s = new QSslSocket(this);
        s->setSocketDescriptor(descriptor);
        s->setLocalCertificate(m_certificado);
        s->setPrivateKey(m_clave);
        switch (m_modo) {
        case Modo::Http:
            responderHttp(s);
            break;
        case Modo::Https:
            responderHttp(s);
            s->startServerEncryption();
            break;
        case Modo::MySQLSinTls:
            break;
        case Modo::MySQLTls:
            s->startServerEncryption();
            break;
        }
    }

private:
    void responderHttp(QSslSocket *s)
    {
        connect(s, &QSslSocket::readyRead, s, [this, s] {
            m_peticion += s->readAll();
            // Plain HTTP answers whatever comes (a TLS greeting too).
            if (m_modo == Modo::Https && !m_peticion.contains("\r\n\r\n"))
                return;
            m_peticion.clear();
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                     + QByteArray::number(m_cuerpo.size()) + "\r\nConnection: close\r\n\r\n" + m_cuerpo);
            s->disconnectFromHost();
        });
    }

    static QByteArray saludoMySQL(bool tls)
    {
        QByteArray p;
        p.append(char(10));
        p.append("5.5.5-10.11.0-MariaDB");
        p.append('\0');
        p.append("\x01\x00\x00\x00", 4); // thread id
        p.append("abcdefgh", 8);
        p.append('\0');
        const quint16 flags = tls ? 0xffff : quint16(0xffff & ~0x0800);
        p.append(char(flags & 0xff));
        p.append(char(flags >> 8));
        p.append(char(45));
        p.append("\x02\x00", 2);
        p.append("\xff\x81", 2);
        p.append(char(21));
        p.append(10, '\0');
        p.append("ijklmnopqrst", 12);
        p.append('\0');
        p.append("mysql_native_password");
        p.append('\0');
        QByteArray paquete;
        paquete.append(char(p.size() & 0xff));
        paquete.append(char((p.size() >> 8) & 0xff));
        paquete.append(char(0));
        paquete.append(char(0));
        return paquete + p;
    }

    Modo m_modo;
    QByteArray m_cuerpo;
    QByteArray m_peticion;
    QSslCertificate m_certificado;
    QSslKey m_clave;
};

// A server that answers from its own thread, for clients that block while
// they wait.
class ServidorEnHilo
{
public:
    ServidorEnHilo(ServidorPrueba::Modo modo, const char *certificado)
        : m_servidor(new ServidorPrueba(modo, certificado))
    {
        m_servidor->moveToThread(&m_hilo);
        m_hilo.start();
        QMetaObject::invokeMethod(
            m_servidor, [this] { m_escucha = m_servidor->escuchar(); }, Qt::BlockingQueuedConnection);
    }
    ~ServidorEnHilo()
    {
        QMetaObject::invokeMethod(
            m_servidor, [this] { m_servidor->close(); }, Qt::BlockingQueuedConnection);
        m_hilo.quit();
        m_hilo.wait();
        delete m_servidor;
    }
    bool escucha() const { return m_escucha; }
    quint16 puerto() const { return m_servidor->serverPort(); }

private:
    QThread m_hilo;
    ServidorPrueba *m_servidor;
    bool m_escucha = false;
};

} // namespace

class TstDireccionServidor : public QObject
{
    Q_OBJECT

private:
    // The test authority as a file, for the "certificados" setting.
    QString ficheroAutoridad(const testsupport::ScratchFolders &scratch)
    {
        const QString ruta = scratch.root() + QStringLiteral("/autoridad.pem");
        QFile f(ruta);
        if (f.open(QIODevice::WriteOnly))
            f.write(kCa);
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
        QCOMPARE(ajustes.puerto, 3306);

        DireccionServidor d(ajustes);
        bool fin = false;
        d.setFinPrograma([&fin] { fin = true; });
        const QVariant ip = d.VennnickGateWay_IPServidor(QStringLiteral("SERIE-1"));
        QVERIFY2(!ip.isValid(), qPrintable(ip.toString()));
        QVERIFY(!d.VerconexionInternet());
        QCOMPARE(d.IPPublica(), QString());
        QVERIFY(!d.urlServicio().isValid());
        QVERIFY(!fin);
        QCOMPARE(recorder.count(), 0);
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
        QTest::newRow("plain http is refused")
            << http << QByteArray() << true << QByteArray("203.0.113.7") << false << "";
        QTest::newRow("self-signed certificate is refused")
            << https << QByteArray(kAutofirmado) << true << QByteArray("203.0.113.7") << false << "";
        QTest::newRow("authority not trusted is refused")
            << https << QByteArray(kServidor) << false << QByteArray("203.0.113.7") << false << "";
        QTest::newRow("certificate for another name is refused")
            << https << QByteArray(kOtroNombre) << true << QByteArray("203.0.113.7") << false << "";
        QTest::newRow("trusted server, address") << https << QByteArray(kServidor) << true
                                                 << QByteArray("203.0.113.7\r\n") << true << "203.0.113.7";
        QTest::newRow("trusted server, answer that is no address")
            << https << QByteArray(kServidor) << true << QByteArray("<html>error</html>") << true << "";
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
        ServidorPrueba servidor(ServidorPrueba::Modo(modo),
                                certificado.isEmpty() ? nullptr : certificado.constData(), respuesta);
        QVERIFY(servidor.escuchar());
        AjustesGateway a;
        a.servicio = servidor.hostPuerto();
        if (confiarAutoridad)
            a.certificados = ficheroAutoridad(scratch);
        DireccionServidor d(a);
        QCOMPARE(d.VerconexionInternet(), alcanzable);
        QCOMPARE(d.IPPublica(), ipPublica);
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
