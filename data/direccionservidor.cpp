/*
 * Looks up a server's registered address in a remote MySQL directory and asks an https service for
 * this computer's public address. AjustesGateway supplies hosts and account, and pedirServicio
 * does the one web request behind both VerconexionInternet and IPPublica. The lookup runs in a
 * fixed order: local checks of the settings, a separate TLS probe of the directory, the login, a
 * check that the session is enciphered, the internet check, and last the query. Addresses from
 * either source pass through direccionValida before they are returned.
 */
#include "data/direccionservidor.h"

#include "common/installationsettings.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/programcontext.h"
#include "common/tls.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslSocket>
#include <QTimer>
#include <QUuid>

namespace data {

namespace {

// Debian's bundle of the system's certificate authorities, for the database
// client, which needs a file.
constexpr QStringView kCertificadosSistema = u"/etc/ssl/certs/ca-certificates.crt";

// MySQL capability flags of the TLS request.
constexpr quint32 kClientLongPassword = 0x00000001;
constexpr quint32 kClientProtocol41 = 0x00000200;
// Looked for in the server's greeting and sent back in the request. The bit lies in the low 16, so
// two flag bytes of the greeting are enough.
constexpr quint32 kClientSsl = 0x00000800;
constexpr quint32 kClientSecureConnection = 0x00008000;

QString mensajeSinInternet()
{
    return QStringLiteral(
        "No se puede conectar con Vennick GateWay, compruebe que la conexión a internet es correcta. Si "
        "dispone de un cortafuegos, debe configurarlo para que Vennick GateWay tenga acceso a "
        "internet.");
}

// Reads exactly n bytes before the deadline.
std::optional<QByteArray> leer(QSslSocket &s, qint64 n, const QDeadlineTimer &limite)
{
    // The wait is kept at 1 ms or more because the time left can reach 0 after the check, and a
    // negative value would mean no limit.
    while (s.bytesAvailable() < n) {
        if (limite.hasExpired() || !s.waitForReadyRead(int(qMax<qint64>(1, limite.remainingTime()))))
            return std::nullopt;
    }
    return s.read(n);
}

// Appends the low bytes of v, lowest first: 300 in 3 bytes gives 2C 01 00. Higher bytes are
// dropped.
void ponerLE(QByteArray &b, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

} // namespace

AjustesGateway AjustesGateway::desde(const common::InstallationSettings &settings)
{
    using D = DireccionServidor;
    AjustesGateway a;
    a.servicio = settings.value(D::Seccion, D::ClaveServicio);
    a.servidor = settings.value(D::Seccion, D::ClaveServidor);
    bool ok = false;
    // A missing, non-numeric or out-of-range port, such as 70000, leaves the default of the
    // structure, 3306.
    const int puerto = settings.value(D::Seccion, D::ClavePuerto).toInt(&ok);
    if (ok && puerto > 0 && puerto < 65536)
        a.puerto = puerto;
    a.usuario = settings.value(D::Seccion, D::ClaveUsuario);
    a.contrasena = settings.value(D::Seccion, D::ClaveContrasena);
    a.nserie = settings.value(D::Seccion, D::ClaveNserie);
    a.certificados = settings.value(D::Seccion, D::ClaveCertificados);
    return a;
}

DireccionServidor::DireccionServidor(AjustesGateway ajustes)
    : m_ajustes(std::move(ajustes))
{ }

DireccionServidor DireccionServidor::desdePrograma(const common::OMiPrograma &programa)
{
    return DireccionServidor(
        AjustesGateway::desde(common::InstallationSettings(programa.LocalPath, programa.VennickData_Path)));
}

std::optional<QString> DireccionServidor::direccionValida(QStringView texto)
{
    const QString t = texto.trimmed().toString();
    // Refused before parsing because QHostAddress accepts an IPv6 zone, as in fe80::1%eth0, which
    // is no use on another computer.
    if (t.isEmpty() || t.contains(QLatin1Char('/')) || t.contains(QLatin1Char('%')))
        return std::nullopt;
    QHostAddress a;
    if (!a.setAddress(t))
        return std::nullopt;
    const auto protocolo = a.protocol();
    if (protocolo != QAbstractSocket::IPv4Protocol && protocolo != QAbstractSocket::IPv6Protocol)
        return std::nullopt;
    // QHostAddress takes shortened IPv4 forms ("10.1"); only the dotted quad
    // passes.
    if (protocolo == QAbstractSocket::IPv4Protocol && t.count(QLatin1Char('.')) != 3)
        return std::nullopt;
    return a.toString();
}

QUrl DireccionServidor::urlServicio() const
{
    return common::urlHttps(m_ajustes.servicio, RutaServicio);
}

std::optional<QByteArray> DireccionServidor::pedirServicio()
{
    const QUrl url = urlServicio();
    if (!url.isValid())
        return std::nullopt;
    QNetworkAccessManager red;
    red.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest peticion = common::peticionHttps(url, m_ajustes.certificados);
    peticion.setTransferTimeout(TiempoEsperaMs);
    peticion.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("API-Guide test program"));

    QNetworkReply *respuesta = red.get(peticion);
    QByteArray cuerpo;
    bool largo = false;
    QEventLoop espera;
    QObject::connect(respuesta, &QNetworkReply::readyRead, &espera, [&] {
        // Asks for one byte beyond the limit to tell an answer of exactly 1000 bytes from a longer
        // one: with 990 held, up to 11 more are read, and a total of 1001 stops the transfer.
        cuerpo += respuesta->read(LongitudRespuesta + 1 - cuerpo.size());
        if (cuerpo.size() > LongitudRespuesta) {
            // Enough has been read; the rest is not waited for.
            largo = true;
            respuesta->abort();
        }
    });
    QObject::connect(respuesta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // A second bound besides the transfer time-out, for a server that
    // trickles.
    QTimer::singleShot(2 * TiempoEsperaMs, &espera, [respuesta] { respuesta->abort(); });
    // A reply that had already finished would never end the loop, as its signal has gone. User
    // input is held back so that no click starts other work during the wait.
    if (!respuesta->isFinished())
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    if (respuesta->isOpen())
        cuerpo += respuesta->read(qMax(0, LongitudRespuesta + 1 - int(cuerpo.size())));
    // Stopping a long answer with abort() leaves an error on the reply, so largo lets it pass; an
    // abort by the timer still counts as a failure.
    const bool ok = (respuesta->error() == QNetworkReply::NoError || largo)
        && respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    respuesta->deleteLater();
    if (!ok)
        return std::nullopt;
    return cuerpo.left(LongitudRespuesta);
}

bool DireccionServidor::VerconexionInternet()
{
    // Only the success of the request counts: an empty body with status 200 gives true.
    return pedirServicio().has_value();
}

QString DireccionServidor::IPPublica()
{
    const auto cuerpo = pedirServicio();
    if (!cuerpo)
        return QString();
    return direccionValida(QString::fromLatin1(*cuerpo)).value_or(QString());
}

bool DireccionServidor::comprobarCertificadoMySQL(const QString &host, int puerto,
                                                  const QString &certificados, int tiempoEsperaMs,
                                                  QString *motivo)
{
    auto fallo = [motivo](const QString &texto) {
        if (motivo)
            *motivo = texto;
        return false;
    };
    // Started before connecting, so the connection, the greeting and the TLS handshake share one
    // time limit.
    const QDeadlineTimer limite(tiempoEsperaMs);
    QSslSocket s;
    s.setProxy(QNetworkProxy::NoProxy);
    s.setSslConfiguration(common::configuracionTls(certificados));
    s.setPeerVerifyName(host);
    // The connection starts in clear because a MySQL server sends its greeting before TLS can
    // begin.
    s.connectToHost(host, quint16(puerto));
    if (!s.waitForConnected(tiempoEsperaMs))
        return fallo(s.errorString());

    // The server's greeting: a packet header (3 bytes of length, 1 of
    // sequence) and the handshake, whose capability flags follow the
    // version text, the thread id, 8 bytes of salt and a filler.
    const auto cabecera = leer(s, 4, limite);
    if (!cabecera)
        return fallo(QStringLiteral("el servidor no responde"));
    const qint64 longitud
        = quint8(cabecera->at(0)) | (quint8(cabecera->at(1)) << 8) | (quint8(cabecera->at(2)) << 16);
    // The first byte is the protocol version, 10. An error packet, which MySQL may send in place
    // of a greeting, starts with another value and is refused here.
    const auto saludo = leer(s, longitud, limite);
    if (!saludo || saludo->isEmpty() || quint8(saludo->at(0)) != 10)
        return fallo(QStringLiteral("el servidor no responde como servidor MySQL"));
    const qsizetype finVersion = saludo->indexOf('\0', 1);
    // With the zero byte of the version text at index 7 the flags start at 21, so the greeting
    // needs at least 23 bytes. The test below runs before the flags are read.
    const qsizetype posicionFlags = finVersion + 1 + 4 + 8 + 1;
    if (finVersion < 0 || saludo->size() < posicionFlags + 2)
        return fallo(QStringLiteral("el servidor no responde como servidor MySQL"));
    const quint32 flags = quint8(saludo->at(posicionFlags)) | (quint8(saludo->at(posicionFlags + 1)) << 8);
    if (!(flags & kClientSsl))
        return fallo(QStringLiteral("el servidor no ofrece conexiones cifradas"));

    QByteArray peticion;
    ponerLE(peticion, kClientLongPassword | kClientProtocol41 | kClientSsl | kClientSecureConnection, 4);
    ponerLE(peticion, 16 * 1024 * 1024, 4);
    peticion.append(char(45)); // utf8mb4
    peticion.append(23, '\0');
    QByteArray paquete;
    ponerLE(paquete, quint32(peticion.size()), 3);
    // The sequence number continues the server's: greeting 0, request 1. The payload is 4 + 4 + 1
    // + 23 = 32 bytes and holds no user name.
    paquete.append(char(quint8(cabecera->at(3)) + 1));
    paquete += peticion;
    // The request has to be written before encryption starts, since the server waits for it in
    // clear and only then begins the handshake.
    s.write(paquete);
    s.startClientEncryption();
    if (!s.waitForEncrypted(int(qMax<qint64>(1, limite.remainingTime()))))
        return fallo(s.errorString());
    // The probe's connection ends here without a login; the database client opens its own later.
    s.abort();
    return true;
}

QVariant DireccionServidor::VennnickGateWay_IPServidor(const QString &nserie)
{
    const AjustesGateway &a = m_ajustes;
    if (a.servidor.trimmed().isEmpty() || a.usuario.isEmpty() || nserie.isEmpty())
        return QVariant();
    const QString host = a.servidor.trimmed();
    const QString certificados = a.certificados.isEmpty() ? kCertificadosSistema.toString() : a.certificados;
    // The file name goes into the client's option list, where ";" separates.
    if (certificados.contains(QLatin1Char(';')) || !QFileInfo(certificados).isFile()
        || !comprobarCertificadoMySQL(host, a.puerto, certificados, TiempoEsperaMs))
        return QVariant();

    QVariant resultado;
    bool sinInternet = false;
    // A unique name keeps this connection from replacing another one, as addDatabase does when a
    // name is repeated.
    const QString nombre
        = QStringLiteral("vennickgateway:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The database object and its queries live in this inner block so that they are gone
        // before removeDatabase, which must not run while they exist.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nombre);
        db.setHostName(host);
        db.setPort(a.puerto);
        db.setDatabaseName(BaseDatosDirectorio.toString());
        db.setUserName(a.usuario);
        db.setPassword(a.contrasena);
        const int segundos = TiempoEsperaMs / 1000;
        // SSL_CA makes the client insist on TLS under those authorities.
        db.setConnectOptions(
            QStringLiteral("SSL_CA=%1;MYSQL_OPT_CONNECT_TIMEOUT=%2;MYSQL_OPT_READ_TIMEOUT=%2;"
                           "MYSQL_OPT_WRITE_TIMEOUT=%2")
                .arg(certificados)
                .arg(segundos));
        if (db.open()) {
            // The session must be enciphered before anything is asked.
            QSqlQuery cifrado(db);
            const bool tls = cifrado.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"))
                && cifrado.next() && !cifrado.value(1).toString().isEmpty();
            cifrado.finish();
            if (tls) {
                // Asked only once the directory has answered over TLS, so an unreachable directory
                // gives an empty result without the message or the end of the program.
                sinInternet = !VerconexionInternet();
                QSqlQuery q(db);
                if (!sinInternet && q.prepare(QStringLiteral("SELECT ip FROM ip WHERE nserie = ?"))) {
                    q.addBindValue(nserie);
                    if (q.exec() && q.next()) {
                        if (const auto ip = direccionValida(q.value(0).toString()))
                            resultado = *ip;
                    }
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nombre);
    // Handled after the connection has been closed and removed, because the calls below may end
    // the program.
    if (sinInternet) {
        common::msgBox(mensajeSinInternet(), common::vbExclamation);
        if (m_fin)
            m_fin();
        else
            common::ProgramContext::current().programa().KillPrograma();
        return QVariant();
    }
    return resultado;
}

OConexionBasedatos::BusquedaGateway DireccionServidor::busqueda()
{
    // Captures nothing and reads the settings anew at each lookup. An empty result becomes empty
    // text, and with no m_fin set a failed internet check ends in KillPrograma.
    return [](OConexionBasedatos &conexion) {
        DireccionServidor d = desdePrograma(conexion.programa());
        return d.VennnickGateWay_IPServidor(d.ajustes().nserie).toString();
    };
}

} // namespace data
