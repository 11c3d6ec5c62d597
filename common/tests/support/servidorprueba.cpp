#include "common/tests/support/servidorprueba.h"

#include <QFile>
#include <QSslSocket>

#include <optional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace testsupport {

namespace pruebatls {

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

bool escribirAutoridad(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(kCa) == qint64(sizeof kCa - 1);
}

} // namespace pruebatls

namespace {

QByteArray saludoMySQL(bool tls)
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

// A whole request at the start of `datos`: the request and the bytes it
// took; nothing while its headers or its body are still incomplete.
std::optional<QPair<PeticionHttp, qsizetype>> peticionCompleta(const QByteArray &datos)
{
    const qsizetype fin = datos.indexOf("\r\n\r\n");
    if (fin < 0)
        return std::nullopt;
    const QList<QByteArray> lineas = datos.left(fin).split('\n');
    PeticionHttp p;
    const QList<QByteArray> primera = lineas.value(0).trimmed().split(' ');
    p.metodo = primera.value(0);
    p.ruta = primera.value(1);
    qsizetype longitud = 0;
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        const QByteArray linea = lineas.at(i).trimmed();
        const qsizetype dosPuntos = linea.indexOf(':');
        if (dosPuntos <= 0)
            continue;
        const QByteArray nombre = linea.left(dosPuntos).trimmed();
        const QByteArray valor = linea.mid(dosPuntos + 1).trimmed();
        p.cabeceras.append({ nombre, valor });
        if (nombre.compare("Content-Length", Qt::CaseInsensitive) == 0)
            longitud = valor.toLongLong();
    }
    const qsizetype inicioCuerpo = fin + 4;
    if (datos.size() < inicioCuerpo + longitud)
        return std::nullopt;
    p.cuerpo = datos.mid(inicioCuerpo, longitud);
    return QPair<PeticionHttp, qsizetype>(p, inicioCuerpo + longitud);
}

} // namespace

QByteArray PeticionHttp::cabecera(QByteArrayView nombre) const
{
    for (const auto &[n, v] : cabeceras) {
        if (n.compare(nombre, Qt::CaseInsensitive) == 0)
            return v;
    }
    return QByteArray();
}

ServidorPrueba::ServidorPrueba(Modo modo, const char *certificado, QByteArray cuerpo)
    : m_modo(modo)
    , m_cuerpo(std::move(cuerpo))
{
    if (certificado)
        m_certificado = QSslCertificate(QByteArray(certificado));
    m_clave = QSslKey(QByteArray(pruebatls::kClave), QSsl::Ec);
}

QByteArray ServidorPrueba::respuesta200(const QByteArray &cuerpo)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
        + QByteArray::number(cuerpo.size()) + "\r\nConnection: close\r\n\r\n" + cuerpo;
}

void ServidorPrueba::incomingConnection(qintptr descriptor)
{
    ++conexiones;
    if (m_modo == Modo::MySQLSinTls || m_modo == Modo::MySQLTls) {
        // The greeting and the client's TLS request (4 + 32 bytes) go over
        // the bare socket, blocking in this server's thread, so that the
        // client's TLS hello that follows is left for the TLS layer.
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
    // Through this server: no call once it goes, while it deletes its sockets.
    connect(s, &QSslSocket::disconnected, this, [this, s] {
        m_leido.remove(s);
        s->deleteLater();
    });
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

void ServidorPrueba::responderHttp(QSslSocket *s)
{
    connect(s, &QSslSocket::readyRead, this, [this, s] {
        QByteArray &leido = m_leido[s];
        leido += s->readAll();
        PeticionHttp peticion;
        if (m_modo == Modo::Https) {
            const auto completa = peticionCompleta(leido);
            if (!completa)
                return;
            peticion = completa->first;
            leido.remove(0, completa->second);
            m_peticiones.append(peticion);
        } else {
            // Plain HTTP answers whatever comes (a TLS greeting too).
            leido.clear();
        }
        const RespuestaHttp respuesta
            = m_responder ? m_responder(peticion) : RespuestaHttp { respuesta200(m_cuerpo), true };
        if (!respuesta.bytes.isEmpty())
            s->write(respuesta.bytes);
        if (respuesta.cerrar)
            s->disconnectFromHost();
    });
}

} // namespace testsupport
