#pragma once

#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace common {

// The TLS set-up of every connection the suite makes to a server of its
// maker (the address service, the directory database, the update service):
// the peer's certificate and host name verified, under the authorities of
// the file `certificados` (PEM) or, when it is empty, the system's. A file
// that cannot be read trusts nobody, so nothing is heard.
QSslConfiguration configuracionTls(const QString &certificados);

// The https address of a service path on such a server: host is "host" or
// "host:port" as a setting holds it (blanks around it ignored). Empty, or
// anything that would bring a path, an account, a query or a fragment of
// its own, gives an invalid address: the setting counts as missing.
QUrl urlHttps(const QString &host, QStringView ruta);

// A request to such a server: the TLS set-up above, no redirect followed,
// nothing taken from or put in a cache.
QNetworkRequest peticionHttps(const QUrl &url, const QString &certificados);

} // namespace common
