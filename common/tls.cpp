/*
 * Builds checked https addresses and requests that carry their own TLS set-up.
 */
#include "common/tls.h"

#include <QSslCertificate>
#include <QSslSocket>

namespace common {

QSslConfiguration configuracionTls(const QString &certificados)
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The list given replaces the default authorities instead of adding to them.
    if (!certificados.isEmpty())
        conf.setCaCertificates(QSslCertificate::fromPath(certificados, QSsl::Pem));
    return conf;
}

QUrl urlHttps(const QString &host, QStringView ruta)
{
    const QString servidor = host.trimmed();
    if (servidor.isEmpty())
        return QUrl();
    QUrl url(QStringLiteral("https://") + servidor + ruta.toString(), QUrl::StrictMode);
    // Comparing the parsed path with ruta catches a host that brings a path of its own: "srv/x"
    // with ruta "/api" parses to "/x/api" and gives an invalid address.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery()
        || url.hasFragment() || url.path() != ruta)
        return QUrl();
    return url;
}

QNetworkRequest peticionHttps(const QUrl &url, const QString &certificados)
{
    QNetworkRequest peticion(url);
    peticion.setSslConfiguration(configuracionTls(certificados));
    peticion.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    peticion.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    peticion.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return peticion;
}

} // namespace common
