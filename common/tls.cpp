#include "common/tls.h"

#include <QSslCertificate>
#include <QSslSocket>

namespace common {

QSslConfiguration configuracionTls(const QString &certificados)
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!certificados.isEmpty())
        conf.setCaCertificates(QSslCertificate::fromPath(certificados, QSsl::Pem));
    return conf;
}

} // namespace common
