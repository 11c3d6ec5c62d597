/*
 * Runs a piece of work on a thread of its own while the calling thread keeps the windows painted.
 * The two share one atomic flag, which the work's thread sets last and the caller polls: first in
 * a short loop without user input, then behind a progress dialog. Work that ends is joined and
 * reported as true. Work the user cancels is handed with its thread and flag to Abandonados, which
 * joins it later, at the latest when the application object goes. ejecutar makes widgets, so it
 * belongs on the GUI thread.
 */
#include "programs/tessaly/widgets/esperarespuesta.h"


#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tessaly {

namespace {

// The threads of work the user stopped waiting for, joined when the
// application object goes (before Qt's own teardown).
class Abandonados
{
public:
    static Abandonados &instancia()
    {
        static Abandonados abandonados;
        return abandonados;
    }

    // Takes over the thread. The flag is the last thing a thread sets, so joining one whose flag
    // is set takes no noticeable time.
    void guardar(std::thread hilo, std::shared_ptr<std::atomic<bool>> hecho)
    {
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        // The ones that have ended meanwhile go at once.
        for (auto it = m_hilos.begin(); it != m_hilos.end();) {
            if (it->second->load()) {
                it->first.join();
                it = m_hilos.erase(it);
            } else {
                ++it;
            }
        }
        m_hilos.emplace_back(std::move(hilo), std::move(hecho));
        // One routine serves all the threads kept; unir clears the mark, so a later call registers
        // it again.
        if (!m_rutinaPuesta) {
            m_rutinaPuesta = true;
            qAddPostRoutine([] { Abandonados::instancia().unir(); });
        }
    }

    void unir()
    {
        // The threads are taken out under the lock and joined outside it, so a long wait does not
        // hold the mutex.
        std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> hilos;
        {
            std::lock_guard<std::mutex> cerrojo(m_mutex);
            hilos.swap(m_hilos);
            m_rutinaPuesta = false;
        }
        for (auto &h : hilos)
            h.first.join();
    }

    // Destroying a std::thread that was not joined ends the process, so those kept after the
    // routine ran are joined here.
    ~Abandonados() { unir(); }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> m_hilos;
    bool m_rutinaPuesta = false;
};

} // namespace

EsperaRespuesta::EsperaRespuesta(QWidget *ventana)
    : m_ventana(ventana)
{
}

QString EsperaRespuesta::textoSinRespuesta(const QString &servidor, int segundos)
{
    // arg applies to the second literal alone, so a "%1" inside the server's name stays as it is.
    return QStringLiteral("El servidor de base de datos «") + servidor
        + QStringLiteral("» no ha respondido en %1 segundos. Compruebe que está en marcha y que la red "
                         "llega a él, y vuelva a intentarlo.")
              .arg(segundos);
}

bool EsperaRespuesta::ejecutar(const QString &servidor, std::function<void()> trabajo, QWidget *encimaDe)
{
    // Shared, because an abandoned thread still sets the flag after this call has returned.
    auto hecho = std::make_shared<std::atomic<bool>>(false);
    // An exception that leaves trabajo on this thread would end the process, so the work has to
    // catch its own.
    std::thread hilo([trabajo = std::move(trabajo), hecho] {
        trabajo();
        hecho->store(true);
    });

    // A short answer paints and waits without taking the user's input;
    // a longer wait shows the please-wait, modal, with its Cancelar.
    QElapsedTimer reloj;
    reloj.start();
    while (!hecho->load() && reloj.elapsed() < RetrasoAvisoMs) {
        // Input is held back, not lost: it is delivered once events are processed without this
        // flag. The short sleep keeps the loop from spinning when there are no events.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool cancelado = false;
    if (!hecho->load()) {
        // Over the window when it shows already, else over the first of its
        // owners that does (the accounts window lists before it shows).
        QWidget *encima = encimaDe ? encimaDe : m_ventana;
        while (encima && !encima->isVisible())
            encima = encima->parentWidget();
        QProgressDialog aviso(encima ? encima : m_ventana);
        aviso.setObjectName(QStringLiteral("esperaServidor"));
        aviso.setWindowTitle(QStringLiteral("Por favor, espere"));
        aviso.setLabelText(QStringLiteral("Esperando la respuesta del servidor «%1»…").arg(servidor));
        aviso.setCancelButtonText(QStringLiteral("Cancelar"));
        // An empty range shows a busy bar, as the length of the wait is unknown.
        aviso.setRange(0, 0);
        aviso.setAutoReset(false);
        aviso.setAutoClose(false);
        aviso.setWindowModality(Qt::WindowModal);
        QEventLoop espera;
        QObject::connect(&aviso, &QProgressDialog::canceled, &espera, [&] {
            cancelado = true;
            espera.quit();
        });
        QTimer sondeo;
        // The flag is polled from this side, so the worker needs no Qt object to report its end.
        QObject::connect(&sondeo, &QTimer::timeout, &espera, [&] {
            if (hecho->load())
                espera.quit();
        });
        sondeo.start(10);
        aviso.show();
        espera.exec();
        sondeo.stop();
    }
    // Work that ended just as the user cancelled counts as done and is joined below.
    if (cancelado && !hecho->load()) {
        Abandonados::instancia().guardar(std::move(hilo), std::move(hecho));
        return false;
    }
    hilo.join();
    return true;
}

} // namespace tessaly
