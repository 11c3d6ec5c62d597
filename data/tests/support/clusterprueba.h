#pragma once

// A throw-away PostgreSQL cluster of Debian's server programs for the tests
// that start and stop a real local server.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace datatest {

// A port of 127.0.0.1 that nothing listens on (bound once, then freed); 0
// when none was found.
inline int puertoLibreLocal()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in direccion {};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof direccion;
    int puerto = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&direccion), sizeof direccion) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&direccion), &largo) == 0)
        puerto = ntohs(direccion.sin_port);
    ::close(s);
    return puerto;
}

// Stops a real test server however the test ends.
struct ParadaDeSeguridad
{
    QString pgCtl;
    QString cluster;
    ~ParadaDeSeguridad()
    {
        if (!pgCtl.isEmpty() && QFileInfo::exists(cluster + QStringLiteral("/postmaster.pid")))
            QProcess::execute(pgCtl,
                              { QStringLiteral("stop"), QStringLiteral("-D"), cluster, QStringLiteral("-m"),
                                QStringLiteral("immediate"), QStringLiteral("-w") });
    }
};

// Makes the cluster with initdb of bin (superuser "postgres", trust, UTF-8,
// no locale) listening on the port given. False with initdb's output or the
// reason in *porque.
inline bool crearClusterPrueba(const QString &bin, const QString &cluster, int puerto, QString *porque)
{
    QProcess init;
    init.setProcessChannelMode(QProcess::MergedChannels);
    init.start(bin + QStringLiteral("/initdb"),
               { QStringLiteral("--no-locale"), QStringLiteral("--no-sync"), QStringLiteral("-E"),
                 QStringLiteral("UTF8"), QStringLiteral("-U"), QStringLiteral("postgres"),
                 QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-D"), cluster });
    if (!init.waitForFinished(120000) || init.exitStatus() != QProcess::NormalExit || init.exitCode() != 0) {
        *porque = QString::fromLocal8Bit(init.readAll());
        return false;
    }
    QFile conf(cluster + QStringLiteral("/postgresql.conf"));
    if (puerto <= 0 || !conf.open(QIODevice::Append)) {
        *porque = QStringLiteral("no port or no postgresql.conf");
        return false;
    }
    conf.write(QStringLiteral("\nport = %1\nfsync = off\n").arg(puerto).toUtf8());
    return true;
}

} // namespace datatest
