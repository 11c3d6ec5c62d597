#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessalytest {

// A server that takes connections (the system completes them) and never
// says a word: its port, or 0.
struct ServidorMudo
{
    int fd = -1;
    int puerto = 0;
    ServidorMudo()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in dir {};
        dir.sin_family = AF_INET;
        dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof dir;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&dir), sizeof dir) == 0 && ::listen(fd, 8) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&dir), &largo) == 0)
            puerto = ntohs(dir.sin_port);
    }
    ~ServidorMudo()
    {
        if (fd >= 0)
            ::close(fd);
    }
    ServidorMudo(const ServidorMudo &) = delete;
    ServidorMudo &operator=(const ServidorMudo &) = delete;
};

} // namespace tessalytest
