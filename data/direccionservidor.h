#pragma once

#include "data/oconexionbasedatos.h"

#include <QString>
#include <QStringView>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

namespace common {
class InstallationSettings;
class OMiPrograma;
} // namespace common

namespace data {

// The settings of the gateway: where the address service and the directory
// database are, the account of the directory, the installation's identifier
// and, optionally, the file of the certificate authorities that the TLS
// connections trust (empty: the system's). Secrets: never shown or logged.
struct AjustesGateway
{
    QString servicio; // host of the address service, "host" or "host:port"
    QString servidor; // host of the directory database
    int puerto = 3306;
    QString usuario;
    QString contrasena;
    QString nserie;
    QString certificados;

    static AjustesGateway desde(const common::InstallationSettings &settings);
};

// The server address lookup through the gateway's directory database and
// the internet check against the address service.
//
// Both talk only over TLS with the certificate and host name verified: the
// address service through https, the directory database through MySQL's TLS,
// whose certificate is verified by this class before the account is sent,
// because the database client of this platform does not check the host name
// itself. Every wait is bounded by TiempoEsperaMs. Without settings nothing
// is contacted and the answers are Empty, False and empty text.
class DireccionServidor
{
public:
    static constexpr QStringView Seccion = u"vennickgateway";
    static constexpr QStringView ClaveServicio = u"servicio";
    static constexpr QStringView ClaveServidor = u"servidor";
    static constexpr QStringView ClavePuerto = u"puerto";
    static constexpr QStringView ClaveUsuario = u"usuario";
    static constexpr QStringView ClaveContrasena = u"contrasena";
    static constexpr QStringView ClaveNserie = u"nserie";
    static constexpr QStringView ClaveCertificados = u"certificados";

    static constexpr QStringView RutaServicio = u"/miip/miip.asp";
    static constexpr QStringView BaseDatosDirectorio = u"ips";
    static constexpr int TiempoEsperaMs = 10000;
    // Longest answer of the address service that is read.
    static constexpr int LongitudRespuesta = 1000;

    explicit DireccionServidor(AjustesGateway ajustes);
    // With the installation settings of the program.
    static DireccionServidor desdePrograma(const common::OMiPrograma &programa);

    const AjustesGateway &ajustes() const { return m_ajustes; }

    // The address in its usual form when the text (trimmed) is an IPv4 or
    // IPv6 address; nothing otherwise (host names, ranges, anything else).
    static std::optional<QString> direccionValida(QStringView texto);

    // https://<servicio>/miip/miip.asp; an invalid URL when the setting is
    // empty or is not a plain host with an optional port.
    QUrl urlServicio() const;

    // The address registered in table "ip" of the directory for `nserie`
    // (equal match, bound value), validated; Empty when there are no
    // settings, the directory cannot be reached over verified TLS, no row
    // matches or the stored text is no address. When the directory answers
    // but the internet check fails, the message is shown and the program
    // ends (finPrograma).
    QVariant VennnickGateWay_IPServidor(const QString &nserie);
    // The address service answers over verified https.
    bool VerconexionInternet();
    // This computer's public address as the address service sees it;
    // empty text when the request fails or the answer is no address.
    QString IPPublica();

    // What ends the program after the failed internet check; by default the
    // current program's KillPrograma.
    void setFinPrograma(std::function<void()> fin) { m_fin = std::move(fin); }

    // Checks that the MySQL server at host:port offers TLS and presents a
    // certificate valid for host under the trusted authorities; the account
    // is not sent. False with the reason in *motivo otherwise.
    static bool comprobarCertificadoMySQL(const QString &host, int puerto, const QString &certificados,
                                          int tiempoEsperaMs, QString *motivo = nullptr);

    // The lookup for OConexionBasedatos::setBusquedaGateway: the settings of
    // the object's program and their installation identifier.
    static OConexionBasedatos::BusquedaGateway busqueda();

private:
    // The answer body (at most LongitudRespuesta bytes), or nothing when the
    // request fails.
    std::optional<QByteArray> pedirServicio();

    AjustesGateway m_ajustes;
    std::function<void()> m_fin;
};

} // namespace data
