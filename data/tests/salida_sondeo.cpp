// A program that leaves while the try of a frozen server is under way: it
// marks a server away (a socket of its own that takes connections and never
// answers), waits until the try has connected to it, says "sondeando" and
// returns from main. The test times its end.
#include "data/oconexionbasedatos_p.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const int escucha = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir {};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof dir;
    if (escucha < 0 || ::bind(escucha, reinterpret_cast<sockaddr *>(&dir), sizeof dir) != 0
        || ::listen(escucha, 8) != 0 || ::getsockname(escucha, reinterpret_cast<sockaddr *>(&dir), &largo) != 0)
        return 3;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(argv[1]), QStringLiteral("congelado"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(ntohs(dir.sin_port));
        db.setUserName(QStringLiteral("nadie"));
        db.setDatabaseName(QStringLiteral("nada"));
        data::marcaAlCortar(db)();
    }
    // The try has connected: its handshake now waits for an answer.
    pollfd p { escucha, POLLIN, 0 };
    if (::poll(&p, 1, 10000) != 1)
        return 4;
    std::puts("sondeando");
    std::fflush(stdout);
    return 0;
}
