#pragma once

#include <QSslConfiguration>
#include <QString>

namespace common {

// The TLS set-up of every connection the suite makes to a server of its
// maker (the address service, the directory database, the update service):
// the peer's certificate and host name verified, under the authorities of
// the file `certificados` (PEM) or, when it is empty, the system's. A file
// that cannot be read trusts nobody, so nothing is heard.
QSslConfiguration configuracionTls(const QString &certificados);

} // namespace common
