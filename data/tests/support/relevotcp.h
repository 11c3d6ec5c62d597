#pragma once

// A TCP relay on 127.0.0.1 in front of a test server. Frozen, it stops
// reading and forwarding while the kernel still accepts and acknowledges:
// what a server that stopped answering looks like to its clients, without
// touching the server that other tests share. Cut and refusing, it is a
// stopped server: every link closed, new ones refused, until it accepts
// again on the same port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "data/oconexionbasedatos_p.h"

#include <QSqlDatabase>
#include <QTest>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace datatest {

class RelevoTcp
{
public:
    explicit RelevoTcp(int puertoServidor)
        : m_destino(puertoServidor)
    {
        m_escucha = ::socket(AF_INET, SOCK_STREAM, 0);
        const int si = 1;
        ::setsockopt(m_escucha, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
        sockaddr_in a = direccion(0);
        socklen_t largo = sizeof a;
        if (::bind(m_escucha, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_escucha, 16) != 0
            || ::getsockname(m_escucha, reinterpret_cast<sockaddr *>(&a), &largo) != 0)
            return;
        m_puerto = ntohs(a.sin_port);
        if (::pipe(m_aviso) != 0)
            return;
        m_hilo = std::thread([this] { correr(); });
    }

    ~RelevoTcp()
    {
        m_fin = true;
        avisar();
        if (m_hilo.joinable())
            m_hilo.join();
        for (const auto &[a, b] : m_pares) {
            ::close(a);
            ::close(b);
        }
        for (int fd : { m_escucha, m_aviso[0], m_aviso[1] }) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    RelevoTcp(const RelevoTcp &) = delete;
    RelevoTcp &operator=(const RelevoTcp &) = delete;

    // 0 when the relay could not be set up.
    int puerto() const { return m_hilo.joinable() ? m_puerto : 0; }

    void congelar()
    {
        m_congelado = true;
        avisar();
    }
    void descongelar()
    {
        m_congelado = false;
        avisar();
    }

    // Closes every link both ways, as a server that stops does.
    void cortar()
    {
        enHilo([this] {
            while (!m_pares.empty())
                cerrarPar(m_pares.size() - 1);
        });
    }
    // New links are refused (nothing listens on the port) until aceptar().
    void rechazar()
    {
        enHilo([this] {
            ::close(m_escucha);
            m_escucha = -1;
        });
    }
    // Listens again on the same port; false when the port could not be had.
    bool aceptar()
    {
        bool hecho = true;
        enHilo([this, &hecho] {
            if (m_escucha >= 0)
                return;
            m_escucha = ::socket(AF_INET, SOCK_STREAM, 0);
            const int si = 1;
            ::setsockopt(m_escucha, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
            const sockaddr_in a = direccion(m_puerto);
            hecho = ::bind(m_escucha, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0
                && ::listen(m_escucha, 16) == 0;
        });
        return hecho;
    }
    // cortar() and rechazar(): the server stopped.
    void parar()
    {
        rechazar();
        cortar();
    }

private:
    static sockaddr_in direccion(int puerto)
    {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(puerto));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }

    void avisar()
    {
        const char c = 0;
        if (m_aviso[1] >= 0)
            (void)!::write(m_aviso[1], &c, 1);
    }

    // Runs `tarea` on the relay's thread between two polls and waits for it:
    // the thread owns the sockets.
    void enHilo(std::function<void()> tarea)
    {
        if (!m_hilo.joinable())
            return;
        std::unique_lock bloqueo(m_mutex);
        m_tarea = std::move(tarea);
        avisar();
        m_hecha.wait(bloqueo, [this] { return !m_tarea; });
    }

    bool hacerTarea()
    {
        std::lock_guard bloqueo(m_mutex);
        if (!m_tarea)
            return false;
        m_tarea();
        m_tarea = nullptr;
        m_hecha.notify_all();
        return true;
    }

    void cerrarPar(std::size_t i)
    {
        ::close(m_pares[i].first);
        ::close(m_pares[i].second);
        m_pares.erase(m_pares.begin() + qsizetype(i));
    }

    void correr()
    {
        char bufer[65536];
        while (!m_fin) {
            std::vector<pollfd> fds { { m_aviso[0], POLLIN, 0 } };
            const bool congelado = m_congelado;
            if (!congelado) {
                fds.push_back({ m_escucha, POLLIN, 0 });
                for (const auto &[a, b] : m_pares) {
                    fds.push_back({ a, POLLIN, 0 });
                    fds.push_back({ b, POLLIN, 0 });
                }
            }
            if (::poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[0].revents & POLLIN)
                (void)!::read(m_aviso[0], bufer, sizeof bufer);
            // The sockets polled may have changed under a task: poll again.
            if (hacerTarea())
                continue;
            if (congelado || m_congelado)
                continue;
            if (m_escucha >= 0 && (fds[1].revents & POLLIN)) {
                const int cliente = ::accept(m_escucha, nullptr, nullptr);
                const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
                const sockaddr_in d = direccion(m_destino);
                if (cliente >= 0 && servidor >= 0
                    && ::connect(servidor, reinterpret_cast<const sockaddr *>(&d), sizeof d) == 0) {
                    m_pares.emplace_back(cliente, servidor);
                } else {
                    ::close(cliente);
                    ::close(servidor);
                }
                continue;
            }
            // Pairs as they were when poll was called: fds[2 + 2i] and [3 + 2i].
            for (std::size_t i = m_pares.size(); i-- > 0;) {
                if (2 + 2 * i + 1 >= fds.size())
                    continue;
                bool cerrar = false;
                for (int lado = 0; lado < 2 && !cerrar; ++lado) {
                    const pollfd &p = fds[2 + 2 * i + std::size_t(lado)];
                    if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    const int desde = lado == 0 ? m_pares[i].first : m_pares[i].second;
                    const int hacia = lado == 0 ? m_pares[i].second : m_pares[i].first;
                    const ssize_t n = ::recv(desde, bufer, sizeof bufer, 0);
                    cerrar = n <= 0 || ::send(hacia, bufer, std::size_t(n), MSG_NOSIGNAL) != n;
                }
                if (cerrar)
                    cerrarPar(i);
            }
        }
    }

    int m_destino = 0;
    int m_puerto = 0;
    int m_escucha = -1;
    int m_aviso[2] = { -1, -1 };
    std::vector<std::pair<int, int>> m_pares;
    std::atomic<bool> m_congelado { false };
    std::atomic<bool> m_fin { false };
    std::mutex m_mutex;
    std::condition_variable m_hecha;
    std::function<void()> m_tarea;
    std::thread m_hilo;
};

// Once the relay runs again: the program's own try of the server has found
// it back. A call made before that is still told that the server is away
// (the try first waits out its connect time-out, which the sanitizers
// stretch). `db`: a connection of the program to the relay.
inline bool servidorVueltoParaElPrograma(const QSqlDatabase &db, int ms = 15000)
{
    return QTest::qWaitFor([&db] { return !data::servidorAusente(db); }, ms);
}

} // namespace datatest
