/*
 * The constructor listens on a port the system picks, puerto() gives its number, and llamada()
 * waits for a connection without accepting it, so one still queued counts again in a later call.
 */
#pragma once

// A TCP port listening on loopback, to tell whether anything connects to it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace reporttest {

class Escucha
{
public:
    Escucha()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // sin_port is still 0 here, which lets bind choose a free port; getsockname then reads the
        // choice back into a. If a step fails, m_puerto stays 0.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(m_fd, 8) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_puerto = ntohs(a.sin_port);
    }
    ~Escucha()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    Escucha(const Escucha &) = delete;
    Escucha &operator=(const Escucha &) = delete;

    int puerto() const { return m_puerto; }
    // Someone connected within ms milliseconds.
    bool llamada(int ms)
    {
        pollfd p { m_fd, POLLIN, 0 };
        // A timeout gives 0 and an error -1, both false.
        return ::poll(&p, 1, ms) > 0;
    }

private:
    int m_fd = -1;
    int m_puerto = 0;
};

} // namespace reporttest
