// The bounded wait of every statement on a PostgreSQL connection, and the
// report of a long wait on a server connection to the please-wait
// (esperaservidor.h). MariaDB bounds every read and write itself (the read
// and write time-outs of the connection) and SQLite its locks (the busy
// time-out); PostgreSQL bounds a slow statement on the server
// (statement_timeout), but nothing bounds the wait for a server that does not
// answer at all while its computer still acknowledges the packets (a stopped
// process, a stalled relay).
//
// For that each PostgreSQL connection that the database object opens is
// watched by one thread of the process, whatever sends the statement (a
// bound query, a recordset, the bulk writer, a transaction, a table model):
// the connection records, through libpq's event hook, how many of its bytes
// the peer had acknowledged when the last answer came. A connection that has
// sent more since, with no traffic either way for the time-out plus half a
// second, waits for a server that is gone: the watchdog marks the server
// away (oconexionbasedatos_enlace.cpp) and then shuts the socket, libpq
// reports the connection as lost and the server rolls back the open
// transaction when it reads the end of the stream: the next reads of the
// shared connection answer at once until it answers again. A MariaDB read
// or write that ran out its time-out marks the server away the same way. Nothing is done per
// statement but the record of the answer. A connection that has waited a
// second is reported, so that the please-wait shows; the answer ends it.
//
// A MariaDB connection needs no watchdog: its client calls the connection's
// wait hook whenever a read or write finds the socket not ready, and the
// hook waits as the client would (poll within the client's own time-out)
// under a LlamadaServidor, so that any statement, whoever sends it, shows the
// please-wait once it has waited a second, and ends it when the answer comes
// or the time-out cuts. The hook belongs to the client's handle and goes with
// it. The socket's TCP counters cannot tell such a wait apart: a prepared
// statement's close is sent with no answer to come.

#include "data/oconexionbasedatos.h"

#include "data/esperaservidor.h"
#include "data/ficherodanado.h"
#include "data/oconexionbasedatos_p.h"

#include <QLoggingCategory>
#include <QSqlDriver>

#include <libpq-events.h>
#include <libpq-fe.h>
#include <linux/tcp.h>
#include <mysql.h>
#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace data {

Q_LOGGING_CATEGORY(lcEspera, "vennick.data.wait")

namespace {

using std::chrono::milliseconds;

// The answer is given this long past the statement time-out, so that a live
// server's own time-out error comes first.
constexpr milliseconds kMargen { 500 };
// How often the watched connections are looked at when none waits: a
// request is seen within this time, its bound is counted from its sending.
constexpr milliseconds kRevision { 1000 };
// A connection waiting this long is reported, so that the please-wait shows
// (esperaservidor.h).
constexpr milliseconds kAvisoEspera { 1000 };
// TCP_ESTABLISHED of the kernel's connection states.
constexpr quint8 kTcpEstablecida = 1;

bool leerTcp(int socket, tcp_info *info)
{
    socklen_t largo = sizeof *info;
    return ::getsockopt(socket, IPPROTO_TCP, TCP_INFO, info, &largo) == 0
        && largo >= offsetof(tcp_info, tcpi_bytes_acked) + sizeof info->tcpi_bytes_acked;
}

ino_t inodo(int socket)
{
    struct stat st
    {
    };
    if (::fstat(socket, &st) != 0 || !S_ISSOCK(st.st_mode))
        return 0;
    return st.st_ino;
}

int eventoPostgres(PGEventId evento, void *datos, void *vigilada);

class Vigilante
{
public:
    struct Vigilada
    {
        int socket = -1;
        ino_t inodo = 0;
        milliseconds limite { 0 };
        // The peer's acknowledged bytes when the last answer came.
        quint64 respondido = 0;
        bool cortada = false;
        // Marks the server away.
        std::function<void()> alCortar;
    };

    static Vigilante &instancia()
    {
        static Vigilante vigilante;
        return vigilante;
    }

    Vigilante()
    {
        // Made first, so that it outlives this thread's reports.
        notarEsperaSinRespuesta(false);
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

    void vigilar(PGconn *pg, milliseconds limite, std::function<void()> alCortar)
    {
        const int socket = PQsocket(pg);
        tcp_info info {};
        // A local socket has no acknowledgements to read: not watched.
        if (socket < 0 || !leerTcp(socket, &info))
            return;
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        auto v = m_vigiladas.find(pg);
        if (v != m_vigiladas.end()) {
            v->second->limite = limite;
            v->second->alCortar = std::move(alCortar);
            return;
        }
        auto nueva = std::make_unique<Vigilada>();
        nueva->alCortar = std::move(alCortar);
        nueva->socket = socket;
        nueva->inodo = inodo(socket);
        nueva->limite = limite;
        nueva->respondido = info.tcpi_bytes_acked;
        if (!PQregisterEventProc(pg, eventoPostgres, "vennick-espera", nueva.get()))
            return;
        m_vigiladas.emplace(pg, std::move(nueva));
        if (!m_hilo.joinable())
            m_hilo = std::thread([this] { correr(); });
        m_cambio.notify_all();
    }

    // The connection is watched already: its bound is brought up to date.
    bool actualizar(PGconn *pg, milliseconds limite)
    {
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        const auto v = m_vigiladas.find(pg);
        if (v == m_vigiladas.end())
            return false;
        v->second->limite = limite;
        return true;
    }

    void respuesta(Vigilada &v)
    {
        tcp_info info {};
        if (!leerTcp(v.socket, &info))
            return;
        bool avisada = false;
        {
            std::lock_guard<std::mutex> cerrojo(m_mutex);
            v.respondido = info.tcpi_bytes_acked;
            std::swap(avisada, m_esperaAvisada);
        }
        // The answer came: the please-wait goes at once.
        if (avisada)
            notarEsperaSinRespuesta(false);
    }

    void olvidar(PGconn *pg)
    {
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        m_vigiladas.erase(pg);
    }

    bool cortada(PGconn *pg)
    {
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        const auto v = m_vigiladas.find(pg);
        return v != m_vigiladas.end() && v->second->cortada;
    }

private:
    // How long the connection has waited for an answer; none when it waits
    // for none.
    static std::optional<milliseconds> esperando(const Vigilada &v)
    {
        tcp_info info {};
        if (!leerTcp(v.socket, &info) || info.tcpi_state != kTcpEstablecida)
            return std::nullopt;
        if (info.tcpi_bytes_acked <= v.respondido && info.tcpi_unacked == 0)
            return std::nullopt;
        return milliseconds(qMin(info.tcpi_last_data_sent, info.tcpi_last_data_recv));
    }

    void correr()
    {
        std::unique_lock<std::mutex> cerrojo(m_mutex);
        while (!m_fin) {
            milliseconds pausa = kRevision;
            std::vector<std::function<void()>> avisos;
            std::vector<PGconn *> cortar;
            bool esperaLarga = false;
            for (auto &[pg, v] : m_vigiladas) {
                // The socket is checked to be the connection's own: libpq
                // closes it before it tells that the connection is gone.
                if (v->cortada || inodo(v->socket) != v->inodo)
                    continue;
                const std::optional<milliseconds> espera = esperando(*v);
                if (!espera)
                    continue;
                if (*espera >= v->limite) {
                    cortar.push_back(pg);
                    if (v->alCortar)
                        avisos.push_back(v->alCortar);
                } else {
                    pausa = qMin(pausa, v->limite - *espera);
                    if (*espera >= kAvisoEspera)
                        esperaLarga = true;
                    else
                        pausa = qMin(pausa, kAvisoEspera - *espera);
                }
            }
            if (esperaLarga != m_esperaAvisada) {
                m_esperaAvisada = esperaLarga;
                notarEsperaSinRespuesta(esperaLarga);
            }
            if (!cortar.empty()) {
                // The server is marked away before its connections are cut,
                // so that the call that reads the cut finds the mark and
                // tries no connect of its own. Outside the lock: the marks
                // have their own.
                cerrojo.unlock();
                for (const auto &aviso : avisos)
                    aviso();
                cerrojo.lock();
                for (PGconn *pg : cortar) {
                    const auto v = m_vigiladas.find(pg);
                    if (v == m_vigiladas.end() || v->second->cortada || inodo(v->second->socket) != v->second->inodo)
                        continue;
                    // An answer that came meanwhile stays.
                    const std::optional<milliseconds> espera = esperando(*v->second);
                    if (!espera || *espera < v->second->limite)
                        continue;
                    ::shutdown(v->second->socket, SHUT_RDWR);
                    v->second->cortada = true;
                    qCWarning(lcEspera) << "no answer from the database server in" << v->second->limite.count()
                                        << "ms: connection cut";
                }
                continue;
            }
            if (m_vigiladas.empty())
                m_cambio.wait(cerrojo);
            else
                m_cambio.wait_for(cerrojo, pausa);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cambio;
    std::thread m_hilo;
    std::map<PGconn *, std::unique_ptr<Vigilada>> m_vigiladas;
    // A long wait was reported and no answer has come since.
    bool m_esperaAvisada = false;
    bool m_fin = false;
};

int eventoPostgres(PGEventId evento, void *datos, void *vigilada)
{
    switch (evento) {
    case PGEVT_RESULTCREATE:
        Vigilante::instancia().respuesta(*static_cast<Vigilante::Vigilada *>(vigilada));
        break;
    case PGEVT_CONNDESTROY:
        Vigilante::instancia().olvidar(static_cast<PGEventConnDestroy *>(datos)->conn);
        break;
    default:
        break;
    }
    return 1;
}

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

// The last wait of the MariaDB client on this thread ran out its time-out:
// the statement that failed waited for a server that did not answer. The
// client runs the statement on the caller's thread, which reads it right
// after the failure.
thread_local bool t_esperaAgotadaMariadb = false;

// The MariaDB client's wait for its socket, as the client's own (the time-out
// in ms, -1 for none; 0 and ETIMEDOUT when it runs out), watched as a call.
int esperaMariadb(my_socket socket, my_bool lectura, int plazo)
{
    int hecho = 0;
    int causa = 0;
    {
        const LlamadaServidor llamada;
        pollfd p { socket, short(lectura ? POLLIN : POLLOUT), 0 };
        do {
            hecho = ::poll(&p, 1, plazo);
        } while (hecho < 0 && errno == EINTR);
        causa = hecho == 0 ? ETIMEDOUT : errno;
    }
    t_esperaAgotadaMariadb = hecho == 0 && plazo > 0;
    // The client reads the cause after the call has ended.
    errno = causa;
    return hecho;
}

sqlite3 *conexionSqlite(const QSqlDatabase &db)
{
    if (!db.isValid() || db.driverName() != QLatin1String("QSQLITE") || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

} // namespace

void vigilarConexion(const QSqlDatabase &db, int segundos)
{
    if (segundos <= 0)
        return;
    PGconn *pg = conexionPostgres(db);
    if (!pg || PQstatus(pg) != CONNECTION_OK)
        return;
    const milliseconds limite = std::chrono::seconds(segundos) + kMargen;
    Vigilante &vigilante = Vigilante::instancia();
    if (!vigilante.actualizar(pg, limite))
        vigilante.vigilar(pg, limite, marcaAlCortar(db));
}

void vigilarEsperaMariadb(const QSqlDatabase &db)
{
    if (MYSQL *my = conexionMysql(db)) {
        mysql_optionsv(my, MARIADB_OPT_IO_WAIT, reinterpret_cast<void *>(&esperaMariadb));
        // The server answered this open: an earlier wait that ran out is over.
        t_esperaAgotadaMariadb = false;
    }
}

bool conexionCortada(const QSqlDatabase &db)
{
    if (PGconn *pg = conexionPostgres(db))
        return Vigilante::instancia().cortada(pg);
    // MariaDB drops the link after a read or write that ran out.
    return conexionMysql(db) && t_esperaAgotadaMariadb;
}

bool enlacePerdido(const QSqlDatabase &db)
{
    if (PGconn *pg = conexionPostgres(db))
        return PQstatus(pg) == CONNECTION_BAD;
    // The client library drops the link's socket when the link is lost.
    if (MYSQL *my = conexionMysql(db))
        return mysql_get_socket(my) == MARIADB_INVALID_SOCKET;
    // SQLite opens a file it cannot write read-only, and stays so after the
    // file can be written again.
    if (sqlite3 *lite = conexionSqlite(db)) {
        // A file a statement found damaged: the connection goes.
        const char *nombre = sqlite3_db_filename(lite, "main");
        if (nombre && *nombre && ficheroNotadoDanado(QString::fromUtf8(nombre)))
            return true;
        if (sqlite3_db_readonly(lite, "main") != 1
            || db.connectOptions().contains(QLatin1String("QSQLITE_OPEN_READONLY")))
            return false;
        const char *fichero = sqlite3_db_filename(lite, "main");
        return fichero && *fichero && ::access(fichero, W_OK) == 0;
    }
    return false;
}

} // namespace data
