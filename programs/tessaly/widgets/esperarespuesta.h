#pragma once

#include <QString>

#include <functional>
#include <thread>
#include <vector>

class QWidget;

namespace tessaly {

// A call to a database server made off the window's thread, so that the
// window stays painted while the server takes its time: after a moment a
// please-wait names the server and offers Cancelar. The work opens, uses
// and closes its own connections on its thread; its connections carry the
// bounded wait of data::segundosSinRespuesta(), so a server that does not
// answer ends the work within that time.
class EsperaRespuesta
{
public:
    explicit EsperaRespuesta(QWidget *ventana);
    // Waits for work left running after a Cancelar (bounded as above).
    ~EsperaRespuesta();
    EsperaRespuesta(const EsperaRespuesta &) = delete;
    EsperaRespuesta &operator=(const EsperaRespuesta &) = delete;

    // Runs trabajo and returns when it has ended (true) or when the user
    // pressed Cancelar (false: the work ends by itself, and whatever it
    // writes is no longer read; it must own what it writes).
    bool ejecutar(const QString &servidor, std::function<void()> trabajo);

    // Milliseconds before the please-wait shows.
    static constexpr int RetrasoAvisoMs = 400;

private:
    QWidget *m_ventana;
    std::vector<std::thread> m_abandonados;
};

} // namespace tessaly
