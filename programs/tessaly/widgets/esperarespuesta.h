#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tessaly {

// A call to a database server made off the window's thread, so that the
// window stays painted while the server takes its time: after a moment a
// please-wait names the server and offers Cancelar. The work opens, uses
// and closes its own connections on its thread; its connections carry the
// bounded wait of the connection file ("tiempoconsulta"), so a server that
// does not answer ends the work within that time.
class EsperaRespuesta
{
public:
    explicit EsperaRespuesta(QWidget *ventana);
    EsperaRespuesta(const EsperaRespuesta &) = delete;
    EsperaRespuesta &operator=(const EsperaRespuesta &) = delete;

    // Runs trabajo and returns when it has ended (true) or when the user
    // pressed Cancelar or Escape (false: the work ends by itself, within the
    // bounded wait, and whatever it writes is no longer read; it must own
    // what it reads and writes). Work left running so is waited for when the
    // application object goes, never by a window that closes. The
    // please-wait shows over encima when given (a window shown over this
    // one), else over the window.
    bool ejecutar(const QString &servidor, std::function<void()> trabajo, QWidget *encima = nullptr);

    // What the user reads when the server named has not answered within
    // the bounded wait of `segundos`.
    static QString textoSinRespuesta(const QString &servidor, int segundos);

    // Milliseconds before the please-wait shows.
    static constexpr int RetrasoAvisoMs = 400;

private:
    QWidget *m_ventana;
};

} // namespace tessaly
