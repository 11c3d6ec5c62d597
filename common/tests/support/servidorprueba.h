#pragma once

// A small server on loopback for the tests of the suite's TLS clients: plain
// HTTP, HTTPS with a certificate of the test authority, and a MySQL greeting
// with or without TLS. Its HTTP answers can be scripted per request, and it
// keeps what it was asked.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <functional>

class QSslSocket;

namespace testsupport {

namespace pruebatls {

// The test authority ("Prueba CA"), a certificate it signed for 127.0.0.1,
// one it signed for another name (otro.example), and a self-signed one for
// 127.0.0.1; the three server certificates share the key kClave.
extern const char kCa[];
extern const char kServidor[];
extern const char kOtroNombre[];
extern const char kAutofirmado[];
extern const char kClave[];

// Writes the authority to `ruta` as a PEM file (for a "certificados"
// setting); false when that fails.
bool escribirAutoridad(const QString &ruta);

} // namespace pruebatls

// One HTTP request as the server read it.
struct PeticionHttp
{
    QByteArray metodo;
    QByteArray ruta;
    // The header lines in the order sent, names as sent.
    QList<QPair<QByteArray, QByteArray>> cabeceras;
    QByteArray cuerpo;

    // The value of a header, its name compared without regard to case;
    // empty when it was not sent.
    QByteArray cabecera(QByteArrayView nombre) const;
};

// What the server writes for one request.
struct RespuestaHttp
{
    QByteArray bytes; // written as they stand: status line, headers, body
    bool cerrar = true; // the connection is closed after them
};

class ServidorPrueba : public QTcpServer
{
public:
    enum class Modo { Http, Https, MySQLSinTls, MySQLTls };
    using Responder = std::function<RespuestaHttp(const PeticionHttp &)>;

    // certificado: PEM of the server's certificate (one of pruebatls), or
    // null. The HTTP modes answer every request with 200 and `cuerpo`
    // until a responder is set; plain HTTP answers whatever arrives first (a
    // TLS greeting too), HTTPS each whole request (headers and the
    // Content-Length of body).
    ServidorPrueba(Modo modo, const char *certificado, QByteArray cuerpo = QByteArray());

    bool escuchar() { return listen(QHostAddress::LocalHost); }
    QString hostPuerto() const { return QStringLiteral("127.0.0.1:") + QString::number(serverPort()); }

    void setResponder(Responder responder) { m_responder = std::move(responder); }
    // The plain answer: 200, text/plain, Content-Length, the body.
    static QByteArray respuesta200(const QByteArray &cuerpo);

    // The requests read whole, in order.
    const QList<PeticionHttp> &peticiones() const { return m_peticiones; }

    int conexiones = 0;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void responderHttp(QSslSocket *s);

    Modo m_modo;
    QByteArray m_cuerpo;
    QSslCertificate m_certificado;
    QSslKey m_clave;
    Responder m_responder;
    QHash<QSslSocket *, QByteArray> m_leido;
    QList<PeticionHttp> m_peticiones;
};

} // namespace testsupport
