// The link to a database server as the connections of this process see it.
// A server that stopped answering costs its full wait once: the connect
// time-out of an open, or the statement time-out of a query. That first
// failure marks the server away; from then on every open of a connection to
// it fails as a lost connection within 50 ms, so that a user action made of
// many calls waits once, while a thread of the process keeps one try of the
// server under way on a connection of its own (with a short connect
// time-out) and lifts the mark as soon as it answers: a call made right
// after the server came back finds it back. A server that refuses at once
// (stopped) is tried every second by the thread and by the calls
// themselves: that costs nothing. An explicit connect always tries, with
// its own time-out.

#include "data/oconexionbasedatos.h"

#include "common/elapsedclock.h"
#include "data/esperaservidor.h"
#include "data/ficherodanado.h"
#include "data/oconexionbasedatos_p.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <unistd.h>

namespace data {

Q_LOGGING_CATEGORY(lcEnlace, "vennick.data.link")

namespace {

using std::chrono::milliseconds;

// An attempt that took this long waited for the server: the calls do not
// wait again; a quicker failure (a refusal) may be repeated by them.
constexpr qint64 kEsperaCostosaMs = 500;
// How often the thread tries a server that refuses; one that does not
// answer is tried again as soon as a try has waited its time, so that one
// try is always under way and sees the server at once when it answers.
constexpr milliseconds kPeriodoSondeo { 1000 };
// How long a call waits for that try before it answers that the server is
// away: a server that has just come back answers within it.
constexpr milliseconds kEsperaVuelta { 50 };
// How long the exit lets the thread end before it leaves it behind.
constexpr milliseconds kEsperaFin { 100 };

// What the thread needs to reach the server.
struct Sonda
{
    QString driver;
    QString servidor;
    int puerto = -1;
    QString usuario;
    QString password;
    QString baseDatos;
    QString opciones;
};

struct Marca
{
    // The last failure waited: the calls answer at once.
    bool costosa = false;
    quint64 generacion = 0;
    Sonda sonda;
};

bool esServidor(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL") || db.driverName() == QLatin1String("QMYSQL");
}

MotorConexion motorDe(const QString &driver)
{
    return driver == QLatin1String("QMYSQL") ? MotorConexion::MySQL : MotorConexion::PostgreSQL;
}

QString claveServidor(const QSqlDatabase &db)
{
    return db.driverName() + QLatin1Char('|') + db.hostName().trimmed().toLower() + QLatin1Char('|')
        + QString::number(db.port());
}

// The connection options with the connect time-out lowered to `segundos`
// (added when they have none).
QString conEsperaCorta(const QString &driver, QString opciones, int segundos)
{
    const bool mysql = driver == QLatin1String("QMYSQL");
    static const QRegularExpression patronMysql(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=(\\d+)"));
    static const QRegularExpression patronPostgres(QStringLiteral("connect_timeout=(\\d+)"));
    const QRegularExpressionMatch m = (mysql ? patronMysql : patronPostgres).match(opciones);
    const QString nuevo = (mysql ? QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=") : QStringLiteral("connect_timeout="))
        + QString::number(segundos);
    if (!m.hasMatch())
        return opciones.isEmpty() ? nuevo : nuevo + QLatin1Char(';') + opciones;
    const int actual = m.captured(1).toInt();
    if (actual > 0 && actual <= segundos)
        return opciones;
    return opciones.replace(m.capturedStart(), m.capturedLength(), nuevo);
}

// Set when the process leaves (the registry's end): the thread's try of the
// server may still be under way, and it touches nothing once it is back.
// Constant-initialised and never destroyed, so the thread may read it at any
// point of the exit.
constinit std::atomic<bool> g_saliendo { false };

// The process is leaving: the thread stays where it is until the process
// ends, with no destructor run and nothing of the program touched.
[[noreturn]] void quedarseHastaElFin()
{
    for (;;)
        ::pause();
}

// The server answers a connection of the thread's own: it opens, or it
// refuses for another reason than being out of reach.
bool responde(const Sonda &s, const QString &nombre)
{
    bool si = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(s.driver, nombre);
        db.setHostName(s.servidor);
        db.setPort(s.puerto);
        db.setUserName(s.usuario);
        db.setPassword(s.password);
        db.setDatabaseName(s.baseDatos);
        db.setConnectOptions(s.opciones);
        const bool abierta = db.open();
        if (g_saliendo.load())
            quedarseHastaElFin();
        si = abierta || clasificarFalloConexion(motorDe(s.driver), db.lastError()) != FalloConexion::Inaccesible;
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    return si;
}

Sonda sondaDe(const QSqlDatabase &db)
{
    return Sonda { db.driverName(), db.hostName(), db.port(), db.userName(), db.password(), db.databaseName(),
                   conEsperaCorta(db.driverName(), db.connectOptions(), OConexionBasedatos::TiempoEsperaReintento) };
}

class Registro
{
public:
    static Registro &instancia()
    {
        static Registro r;
        return r;
    }

    Registro()
    {
        // What the thread's tries use is made before the registry, so that
        // it is gone only after it, at the exit.
        clasificarFalloConexion(MotorConexion::MySQL, QSqlError());
        clasificarFalloConexion(MotorConexion::PostgreSQL, QSqlError());
        conEsperaCorta(QStringLiteral("QMYSQL"), QString(), 1);
    }

    // The exit never waits for a try of the server (a connect that waits for
    // its time-out, whatever it is doing): a thread that has not ended within
    // kEsperaFin is left behind, to go with the process.
    ~Registro()
    {
        g_saliendo.store(true);
        {
            std::lock_guard<std::mutex> cerrojo(m_mutex);
            m_fin = true;
        }
        m_cambio.notify_all();
        m_vuelta.notify_all();
        if (!m_hilo.joinable())
            return;
        std::unique_lock<std::mutex> cerrojo(m_mutex);
        if (m_terminado.wait_for(cerrojo, kEsperaFin, [this] { return m_hiloTerminado; })) {
            cerrojo.unlock();
            m_hilo.join();
        } else {
            cerrojo.unlock();
            m_hilo.detach();
        }
    }

    std::optional<Marca> marca(const QString &clave)
    {
        if (m_cuantos.load() == 0)
            return std::nullopt;
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        const auto m = m_ausentes.constFind(clave);
        if (m == m_ausentes.cend())
            return std::nullopt;
        return *m;
    }

    void marcar(const QSqlDatabase &db, bool costosa) { marcar(claveServidor(db), sondaDe(db), costosa); }

    void marcar(const QString &clave, Sonda s, bool costosa)
    {
        {
            std::lock_guard<std::mutex> cerrojo(m_mutex);
            auto m = m_ausentes.find(clave);
            if (m == m_ausentes.end()) {
                m_ausentes.insert(clave, Marca { costosa, ++m_generacion, std::move(s) });
                m_cuantos.store(int(m_ausentes.size()));
                qCWarning(lcEnlace).noquote() << "database server away:" << clave;
            } else {
                m->costosa = costosa;
            }
            if (!m_hilo.joinable())
                m_hilo = std::thread([this] { correr(); });
        }
        m_cambio.notify_all();
    }

    void desmarcar(const QString &clave, std::optional<quint64> generacion = std::nullopt)
    {
        if (m_cuantos.load() == 0)
            return;
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        const auto m = m_ausentes.find(clave);
        if (m == m_ausentes.end() || (generacion && m->generacion != *generacion))
            return;
        m_ausentes.erase(m);
        m_cuantos.store(int(m_ausentes.size()));
        qCInfo(lcEnlace).noquote() << "database server back:" << clave;
        m_vuelta.notify_all();
    }

    // Waits up to `plazo` for the mark of the server to go; true when it has.
    bool esperarVuelta(const QString &clave, milliseconds plazo)
    {
        std::unique_lock<std::mutex> cerrojo(m_mutex);
        return m_vuelta.wait_for(cerrojo, plazo, [&] { return !m_ausentes.contains(clave) || m_fin; })
            && !m_ausentes.contains(clave);
    }

    OConexionBasedatos::AvisoEspera aviso()
    {
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        return m_aviso;
    }

    OConexionBasedatos::AvisoEspera setAviso(OConexionBasedatos::AvisoEspera aviso)
    {
        std::lock_guard<std::mutex> cerrojo(m_mutex);
        std::swap(aviso, m_aviso);
        return aviso;
    }

private:
    void correr()
    {
        const QString nombre = QStringLiteral("vennick-sondeo-servidor");
        std::unique_lock<std::mutex> cerrojo(m_mutex);
        while (!m_fin) {
            if (m_ausentes.isEmpty()) {
                m_cambio.wait(cerrojo);
                continue;
            }
            QList<std::tuple<QString, quint64, Sonda>> pendientes;
            for (auto m = m_ausentes.cbegin(); m != m_ausentes.cend(); ++m)
                pendientes.append({ m.key(), m->generacion, m->sonda });
            cerrojo.unlock();
            bool rechazado = false;
            for (const auto &[clave, generacion, sonda] : pendientes) {
                QElapsedTimer reloj;
                reloj.start();
                if (responde(sonda, nombre)) {
                    desmarcar(clave, generacion);
                } else if (reloj.elapsed() < kEsperaCostosaMs) {
                    // Refused at once: the calls may try it themselves.
                    rechazado = true;
                    std::lock_guard<std::mutex> bloqueo(m_mutex);
                    const auto m = m_ausentes.find(clave);
                    if (m != m_ausentes.end() && m->generacion == generacion)
                        m->costosa = false;
                }
            }
            if (g_saliendo.load())
                quedarseHastaElFin();
            cerrojo.lock();
            if (!m_fin && rechazado)
                m_cambio.wait_for(cerrojo, kPeriodoSondeo);
        }
        m_hiloTerminado = true;
        m_terminado.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_cambio;
    std::condition_variable m_vuelta;
    std::condition_variable m_terminado;
    std::thread m_hilo;
    bool m_hiloTerminado = false;
    QHash<QString, Marca> m_ausentes;
    quint64 m_generacion = 0;
    // How many servers are marked: the calls of a healthy process look no
    // further.
    std::atomic<int> m_cuantos { 0 };
    bool m_fin = false;
    OConexionBasedatos::AvisoEspera m_aviso;
};

// Shows the wait while it lasts (the program's please-wait window).
class AvisoDeEspera
{
public:
    AvisoDeEspera()
        : m_aviso(Registro::instancia().aviso())
    {
        if (m_aviso) {
            m_propia.emplace();
            m_aviso(true);
        }
    }
    ~AvisoDeEspera()
    {
        if (m_aviso)
            m_aviso(false);
    }
    AvisoDeEspera(const AvisoDeEspera &) = delete;
    AvisoDeEspera &operator=(const AvisoDeEspera &) = delete;

private:
    OConexionBasedatos::AvisoEspera m_aviso;
    // The program's own window is up: no second one.
    std::optional<SinEsperaExterna> m_propia;
};

} // namespace

OConexionBasedatos::AvisoEspera OConexionBasedatos::setAvisoEspera(AvisoEspera aviso)
{
    return Registro::instancia().setAviso(std::move(aviso));
}

QSqlError errorServidorAusente(const QSqlDatabase &db)
{
    // Read back as a lost connection on both servers, and as an unreachable
    // server by the classification of opens.
    const bool mysql = db.driverName() == QLatin1String("QMYSQL");
    return QSqlError(QString(), textoFalloSql(FalloSql::ConexionPerdida), QSqlError::ConnectionError,
                     mysql ? QStringLiteral("2006") : QStringLiteral("08006"));
}

bool servidorAusente(const QSqlDatabase &db)
{
    return esServidor(db) && Registro::instancia().marca(claveServidor(db)).has_value();
}

std::function<void()> marcaAlCortar(const QSqlDatabase &db)
{
    if (!esServidor(db))
        return {};
    return [clave = claveServidor(db), sonda = sondaDe(db)] { Registro::instancia().marcar(clave, sonda, true); };
}

void notarEnlacePerdido(const QSqlDatabase &db)
{
    // A wait that ran out has just cost its time: the server is away. A
    // link dropped at once (a restart) is left to the next open.
    if (esServidor(db) && db.isOpen() && enlacePerdido(db) && conexionCortada(db))
        Registro::instancia().marcar(db, true);
}

bool abrirConEnlace(QSqlDatabase &db, QSqlError *fallo, bool explicita)
{
    if (!db.isValid())
        return false;
    if (!esServidor(db)) {
        // SQLite: a connection opened read-only is opened again once its
        // file can be written.
        if (db.isOpen() && !enlacePerdido(db))
            return true;
        db.close();
        // A damaged file is not opened: every write would go into it.
        const QString fichero = db.driverName() == QLatin1String("QSQLITE") ? ficheroDeConexion(db) : QString();
        if (!fichero.isEmpty() && danoFicheroSQLite(fichero)) {
            *fallo = errorFicheroDanado(fichero);
            return false;
        }
        if (db.open())
            return true;
        *fallo = db.lastError();
        return false;
    }
    Registro &registro = Registro::instancia();
    const QString clave = claveServidor(db);
    const bool enTransaccion = TransactionGuard::openOn(db);
    bool perdida = false;
    if (db.isOpen()) {
        perdida = enlacePerdido(db);
        if (perdida) {
            notarEnlacePerdido(db);
            if (enTransaccion) {
                // Its earlier writes went with the link: never reopened under it.
                *fallo = errorServidorAusente(db);
                return false;
            }
        } else if (enTransaccion || !registro.marca(clave)) {
            return true;
        }
        db.close();
    } else if (enTransaccion) {
        *fallo = errorServidorAusente(db);
        return false;
    }

    std::optional<Marca> m = registro.marca(clave);
    if (m && m->costosa && !explicita) {
        if (!registro.esperarVuelta(clave, kEsperaVuelta)) {
            *fallo = errorServidorAusente(db);
            return false;
        }
        m.reset();
    }
    // After a loss, a short attempt; an explicit connect keeps its own
    // time-out. The wait is shown when it may last: not when the server
    // refused the last one at once.
    const QString opciones = db.connectOptions();
    std::optional<AvisoDeEspera> aviso;
    if ((m || perdida) && !explicita) {
        db.setConnectOptions(conEsperaCorta(db.driverName(), opciones, OConexionBasedatos::TiempoEsperaReintento));
        if (!m)
            aviso.emplace();
    }
    QElapsedTimer reloj;
    reloj.start();
    const bool abierta = [&db] {
        const LlamadaServidor llamada;
        return db.open();
    }();
    const qint64 espera = reloj.elapsed();
    db.setConnectOptions(opciones);
    aviso.reset();
    if (abierta) {
        registro.desmarcar(clave);
        vigilarEsperaMariadb(db);
        return true;
    }
    *fallo = db.lastError();
    if (clasificarFalloConexion(motorDe(db.driverName()), *fallo) == FalloConexion::Inaccesible)
        registro.marcar(db, espera >= kEsperaCostosaMs);
    else
        registro.desmarcar(clave); // the server answered
    return false;
}

} // namespace data
