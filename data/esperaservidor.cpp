// One thread, started with the first watched call, sleeps while no call is
// under way; a call wakes it only when it sleeps (at most about once a
// second), so a stream of quick calls costs two atomic writes each. When a
// call has lasted a second, or the watchdog reports a PostgreSQL connection
// waiting, the thread starts the please-wait process; the end of the call
// (or the answer) wakes it to end the process. The thread holds no Qt
// object: the command is plain text, the process a pid.

#include "data/esperaservidor.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace data {

namespace {

using Reloj = std::chrono::steady_clock;

// How long a call may wait before the please-wait shows.
constexpr std::chrono::milliseconds kUmbral { 1000 };

std::int64_t ahoraNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Reloj::now().time_since_epoch()).count();
}

class Vigia
{
public:
    static Vigia &instancia()
    {
        static Vigia vigia;
        return vigia;
    }

    ~Vigia()
    {
        {
            std::lock_guard<std::mutex> cerrojo(m_mutex);
            m_fin = true;
        }
        m_cambio.notify_all();
        if (m_hilo.joinable())
            m_hilo.join();
    }

    void setOrden(std::vector<std::string> orden)
    {
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        m_orden = std::move(orden);
        m_hiloVigilado.store(std::this_thread::get_id());
        m_activo.store(!m_orden.empty());
        arrancarHiloBloqueado();
        m_cambio.notify_all();
    }

    bool empezar()
    {
        if (!m_activo.load(std::memory_order_relaxed) || std::this_thread::get_id() != m_hiloVigilado.load())
            return false;
        if (m_profundidad++ > 0)
            return true;
        m_inicio.store(ahoraNs());
        if (m_dormido.load())
            despertar();
        return true;
    }

    void terminar()
    {
        if (--m_profundidad > 0)
            return;
        m_inicio.store(0);
        if (m_mostrando.load())
            despertar();
    }

    void suprimir(int cambio)
    {
        m_suprimidas.fetch_add(cambio);
        if (m_mostrando.load())
            despertar();
    }

    void esperaSinRespuesta(bool esperando)
    {
        if (!m_activo.load(std::memory_order_relaxed) || m_esperaPg.load() == esperando)
            return;
        m_esperaPg.store(esperando);
        despertar();
    }

private:
    void despertar()
    {
        {
            std::lock_guard<std::mutex> cerrojo(m_mutex);
            arrancarHiloBloqueado();
        }
        m_cambio.notify_all();
    }

    void arrancarHiloBloqueado()
    {
        if (!m_hilo.joinable() && !m_fin)
            m_hilo = std::thread([this] { correr(); });
    }

    bool debeMostrarse(std::int64_t inicio, std::int64_t ahora) const
    {
        if (m_orden.empty() || m_suprimidas.load() > 0)
            return false;
        return m_esperaPg.load()
            || (inicio != 0 && ahora - inicio >= std::int64_t(kUmbral.count()) * 1000000);
    }

    void correr()
    {
        std::unique_lock<std::mutex> cerrojo(m_mutex);
        while (!m_fin) {
            const std::int64_t inicio = m_inicio.load();
            const bool mostrar = debeMostrarse(inicio, ahoraNs());
            if (mostrar && m_pid == 0) {
                m_pid = lanzar();
                m_mostrando.store(m_pid != 0);
            } else if (!mostrar && m_pid != 0) {
                const pid_t pid = m_pid;
                m_pid = 0;
                m_mostrando.store(false);
                cerrojo.unlock();
                acabar(pid);
                cerrojo.lock();
                continue;
            }
            const auto plazo = Reloj::time_point(std::chrono::nanoseconds(inicio)) + kUmbral;
            if (m_pid != 0) {
                // Shown: until the call ends or the answer comes. The end
                // may have come while the process started, before the call
                // could see it shown: looked at again before sleeping.
                m_cambio.wait(cerrojo, [this] { return m_fin || !debeMostrarse(m_inicio.load(), ahoraNs()); });
            } else if (inicio != 0 && !mostrar && plazo > Reloj::now()) {
                m_cambio.wait_until(cerrojo, plazo);
            } else {
                // Nothing more to do for what was seen: asleep until a call
                // begins or the watchdog's report changes.
                const bool esperaPg = m_esperaPg.load();
                m_dormido.store(true);
                if (m_inicio.load() == inicio && m_esperaPg.load() == esperaPg && !m_fin)
                    m_cambio.wait(cerrojo);
                m_dormido.store(false);
            }
        }
        if (m_pid != 0)
            acabar(m_pid);
    }

    pid_t lanzar() const
    {
        std::vector<char *> argumentos;
        for (const std::string &a : m_orden)
            argumentos.push_back(const_cast<char *>(a.c_str()));
        argumentos.push_back(nullptr);
        // The program's sockets and files stay its own: a link it closes
        // must not stay open in the please-wait.
        posix_spawn_file_actions_t acciones;
        if (::posix_spawn_file_actions_init(&acciones) != 0)
            return 0;
        pid_t pid = 0;
        const bool hecho = ::posix_spawn_file_actions_addclosefrom_np(&acciones, 3) == 0
            && ::posix_spawn(&pid, argumentos[0], &acciones, nullptr, argumentos.data(), environ) == 0;
        ::posix_spawn_file_actions_destroy(&acciones);
        return hecho ? pid : 0;
    }

    static void acabar(pid_t pid)
    {
        ::kill(pid, SIGTERM);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
    }

    std::mutex m_mutex;
    std::condition_variable m_cambio;
    std::thread m_hilo;
    std::vector<std::string> m_orden;
    std::atomic<std::thread::id> m_hiloVigilado;
    std::atomic<bool> m_activo { false };
    // Start of the outermost call under way (steady clock, ns); 0: none.
    std::atomic<std::int64_t> m_inicio { 0 };
    std::atomic<bool> m_dormido { true };
    std::atomic<bool> m_mostrando { false };
    std::atomic<bool> m_esperaPg { false };
    std::atomic<int> m_suprimidas { 0 };
    // Calls nested on the watched thread; only that thread touches it.
    int m_profundidad = 0;
    pid_t m_pid = 0;
    bool m_fin = false;
};

} // namespace

void setOrdenEsperaServidor(std::vector<std::string> orden)
{
    Vigia::instancia().setOrden(std::move(orden));
}

LlamadaServidor::LlamadaServidor()
    : m_activa(Vigia::instancia().empezar())
{ }

LlamadaServidor::~LlamadaServidor()
{
    if (m_activa)
        Vigia::instancia().terminar();
}

SinEsperaExterna::SinEsperaExterna()
{
    Vigia::instancia().suprimir(1);
}

SinEsperaExterna::~SinEsperaExterna()
{
    Vigia::instancia().suprimir(-1);
}

void notarEsperaSinRespuesta(bool esperando)
{
    Vigia::instancia().esperaSinRespuesta(esperando);
}

} // namespace data
