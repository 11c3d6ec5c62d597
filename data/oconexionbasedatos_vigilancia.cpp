// Bounded waits on the servers. MariaDB bounds every read and write itself
// (the read and write time-outs of the connection); PostgreSQL bounds a slow
// statement on the server (statement_timeout), but nothing bounds the wait
// for a server that does not answer at all while its computer still
// acknowledges the packets (a stopped process, a stalled relay). For that a
// watchdog thread shuts the session's socket when a bounded piece of work
// outlives its time; libpq then reports the connection as lost, and the next
// read of the shared connection opens a new one.

#include "data/oconexionbasedatos.h"

#include "data/oconexionbasedatos_p.h"

#include <QLoggingCategory>
#include <QSqlDriver>

#include <libpq-fe.h>
#include <mysql.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace data {

Q_LOGGING_CATEGORY(lcEspera, "vennick.data.wait")

namespace {

using Reloj = std::chrono::steady_clock;

// The answer is given this long past the statement time-out, so that a live
// server's own time-out error comes first.
constexpr std::chrono::milliseconds kMargen { 500 };

class Vigilante
{
public:
    static Vigilante &instancia()
    {
        static Vigilante vigilante;
        return vigilante;
    }

    ~Vigilante()
    {
        {
            std::lock_guard<std::mutex> cerrojo(m_mutex);
            m_fin = true;
        }
        m_cambio.notify_all();
        if (m_hilo.joinable())
            m_hilo.join();
    }

    quint64 armar(int socket, std::chrono::milliseconds plazo)
    {
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        if (!m_hilo.joinable())
            m_hilo = std::thread([this] { vigilar(); });
        const quint64 turno = ++m_ultimo;
        m_turnos.emplace(turno, Turno { socket, Reloj::now() + plazo, false });
        m_cambio.notify_all();
        return turno;
    }

    // After this the socket is never touched for the turn; true when it was
    // shut.
    bool desarmar(quint64 turno)
    {
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        const auto t = m_turnos.find(turno);
        if (t == m_turnos.end())
            return false;
        const bool cortado = t->second.cortado;
        m_turnos.erase(t);
        return cortado;
    }

private:
    struct Turno
    {
        int socket = -1;
        Reloj::time_point limite;
        bool cortado = false;
    };

    void vigilar()
    {
        std::unique_lock<std::mutex> cerrojo(m_mutex);
        while (!m_fin) {
            Reloj::time_point proximo = Reloj::time_point::max();
            const Reloj::time_point ahora = Reloj::now();
            for (auto &[turno, t] : m_turnos) {
                if (t.cortado)
                    continue;
                if (t.limite <= ahora) {
                    // The owner waits inside the turn, so the socket is still
                    // the session's own.
                    ::shutdown(t.socket, SHUT_RDWR);
                    t.cortado = true;
                    qCWarning(lcEspera) << "no answer from the database server in time: connection cut";
                } else if (t.limite < proximo) {
                    proximo = t.limite;
                }
            }
            if (proximo == Reloj::time_point::max())
                m_cambio.wait(cerrojo);
            else
                m_cambio.wait_until(cerrojo, proximo);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cambio;
    std::thread m_hilo;
    std::map<quint64, Turno> m_turnos;
    quint64 m_ultimo = 0;
    bool m_fin = false;
};

PGconn *conexionPostgres(const QSqlDatabase &db)
{
    if (!db.isValid() || db.driverName() != QLatin1String("QPSQL") || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    // The driver names the type by its struct.
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

MYSQL *conexionMysql(const QSqlDatabase &db)
{
    if (!db.isValid() || db.driverName() != QLatin1String("QMYSQL") || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "st_mysql*") != 0 && qstrcmp(h.typeName(), "MYSQL*") != 0))
        return nullptr;
    return *static_cast<MYSQL *const *>(h.constData());
}

} // namespace

EsperaAcotada::EsperaAcotada(const QSqlDatabase &db, int segundos)
{
    if (segundos <= 0)
        return;
    PGconn *pg = conexionPostgres(db);
    if (!pg || PQstatus(pg) != CONNECTION_OK)
        return;
    const int socket = PQsocket(pg);
    if (socket < 0)
        return;
    m_turno = Vigilante::instancia().armar(socket, std::chrono::seconds(segundos) + kMargen);
}

EsperaAcotada::~EsperaAcotada()
{
    terminar();
}

bool EsperaAcotada::terminar()
{
    if (m_turno != 0) {
        m_cortada = Vigilante::instancia().desarmar(m_turno) || m_cortada;
        m_turno = 0;
    }
    return m_cortada;
}

bool enlacePerdido(const QSqlDatabase &db)
{
    if (PGconn *pg = conexionPostgres(db))
        return PQstatus(pg) == CONNECTION_BAD;
    // The client library drops the link's socket when the link is lost.
    if (MYSQL *my = conexionMysql(db))
        return mysql_get_socket(my) == MARIADB_INVALID_SOCKET;
    return false;
}

} // namespace data
