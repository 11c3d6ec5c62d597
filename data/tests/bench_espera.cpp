// Times the bounded wait on PostgreSQL: 10,000 small bound selects on a
// connection of the database object (watched) and on a plain connection to
// the same database (not watched), three rounds each, the best round shown.
// Then, on PostgreSQL and MariaDB behind a relay that freezes: how long a
// user action made of seven calls (five reads of the shared connection with
// their query, a recordset, a record key) takes to its first failure and to
// its end, how long the next action takes while the server is still frozen,
// and how long after the relay runs again an action works. First, what the
// please-wait's guard costs a call with its watcher on (no server needed).
// Needs the test servers' settings in the environment (scripts/test-servers).
// Built, not run by CTest:
//   bench_espera [statements [statement time-out s [connect time-out s]]]
#include "common/messagerecorder.h"
#include "common/tests/support/scopedprogramcontext.h"
#include "common/tests/support/testdatabase.h"
#include "data/esperaservidor.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/tests/support/relevotcp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

using testsupport::Engine;

namespace {

// Wall milliseconds of n bound selects, or -1 on a failure.
double selects(const QSqlDatabase &db, int n)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT ? + 1")))
        return -1;
    QElapsedTimer reloj;
    reloj.start();
    for (int i = 0; i < n; ++i) {
        q.bindValue(0, i);
        if (!q.exec() || !q.next() || q.value(0).toInt() != i + 1)
            return -1;
    }
    return reloj.nsecsElapsed() / 1e6;
}

// Nanoseconds per call of n guarded calls, with the please-wait's watcher on
// (the best of three rounds).
double guardas(int n)
{
    data::setOrdenEsperaServidor({ "/bin/true" });
    double mejor = 1e300;
    for (int ronda = 0; ronda < 3; ++ronda) {
        QElapsedTimer reloj;
        reloj.start();
        for (int i = 0; i < n; ++i) {
            const data::LlamadaServidor llamada;
        }
        mejor = std::min(mejor, double(reloj.nsecsElapsed()) / n);
    }
    data::setOrdenEsperaServidor({});
    return mejor;
}

struct Tiempos
{
    qint64 primerFallo = -1;
    qint64 total = 0;
    int fallos = 0;
};

// The action: reads of the shared connection with their query, a recordset
// and a record key, each going on after a failure, as the programs' loads
// and saves do.
Tiempos accion(data::OConexionBasedatos &o)
{
    Tiempos t;
    QElapsedTimer reloj;
    reloj.start();
    const auto anotar = [&](bool ok) {
        if (ok)
            return;
        ++t.fallos;
        if (t.primerFallo < 0)
            t.primerFallo = reloj.elapsed();
    };
    for (int i = 0; i < 5; ++i) {
        QSqlDatabase db = o.ConexionPersistente();
        QSqlQuery q(db);
        anotar(db.isOpen() && q.exec(QStringLiteral("SELECT n FROM filas")));
    }
    data::Recordset rs;
    anotar(rs.open(o.ConexionPersistente(), QStringLiteral("SELECT * FROM filas WHERE id = ?"), { qint64(1) }));
    anotar(o.DameKey() != 0);
    t.total = reloj.elapsed();
    return t;
}

void congelado(Engine motor, int consulta, int conexion)
{
    const char *nombre = motor == Engine::PostgreSQL ? "PostgreSQL" : "MariaDB";
    QString why;
    auto t = testsupport::TestDatabase::create(motor, &why);
    if (!t) {
        std::printf("%s skipped: %s\n", nombre, qPrintable(why));
        return;
    }
    QSqlQuery crear(t->database());
    if (!crear.exec(QStringLiteral("CREATE TABLE filas (id BIGINT NOT NULL PRIMARY KEY, n INTEGER)"))
        || !crear.exec(QStringLiteral("INSERT INTO filas (id, n) VALUES (1, 1)"))) {
        std::printf("%s: the table could not be made\n", nombre);
        return;
    }
    datatest::RelevoTcp relevo(t->server()->port);
    common::ScopedMessageRecorder mensajes;
    data::OConexionBasedatos o;
    o.Eventos = false;
    o.MySQL = motor == Engine::MariaDB;
    const testsupport::ServerSettings s = *t->server();
    o.BaseDatos_NombreBaseDatos = t->databaseName();
    o.BaseDatos_Servidor = s.host;
    o.BaseDatos_Puerto = relevo.puerto();
    o.BaseDatos_Usuario = s.user;
    o.BaseDatos_PassWord = s.password;
    o.TiempoEsperaConsulta = consulta;
    o.ConexionPersistenteCrear(conexion);
    if (accion(o).fallos != 0) {
        std::printf("%s: the action fails on a live server\n", nombre);
        return;
    }
    relevo.congelar();
    const Tiempos primera = accion(o);
    const Tiempos segunda = accion(o);
    relevo.descongelar();
    QElapsedTimer reloj;
    reloj.start();
    Tiempos vuelta = accion(o);
    while (vuelta.fallos != 0 && reloj.elapsed() < 60000)
        vuelta = accion(o);
    std::printf("%s frozen (statement time-out %d s, connect time-out %d s): first action %lld ms to its "
                "first failure, %lld ms in all (%d of 7 calls failed); next action %lld ms (%d failed); "
                "after the server is back an action works in %lld ms\n",
                nombre, consulta, conexion, primera.primerFallo, primera.total, primera.fallos, segunda.total,
                segunda.fallos, reloj.elapsed());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testsupport::ScopedProgramContext programa;
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int consulta = argc > 2 ? QByteArray(argv[2]).toInt() : 2;
    const int conexion = argc > 3 ? QByteArray(argv[3]).toInt() : 5;
    std::printf("please-wait guard: %.1f ns a call\n", guardas(1000000));
    QString why;
    auto t = testsupport::TestDatabase::create(Engine::PostgreSQL, &why);
    if (!t) {
        std::printf("PostgreSQL skipped: %s\n", qPrintable(why));
        return 0;
    }
    common::ScopedMessageRecorder mensajes;
    data::OConexionBasedatos o;
    o.Eventos = false;
    const testsupport::ServerSettings s = *t->server();
    o.BaseDatos_NombreBaseDatos = t->databaseName();
    o.BaseDatos_Servidor = s.host;
    o.BaseDatos_Puerto = s.port;
    o.BaseDatos_Usuario = s.user;
    o.BaseDatos_PassWord = s.password;
    const QSqlDatabase vigilada = o.ConexionPersistente();
    const QSqlDatabase libre = t->database();
    double mejorVigilada = 1e300;
    double mejorLibre = 1e300;
    for (int ronda = 0; ronda < 3; ++ronda) {
        const double l = selects(libre, n);
        const double v = selects(vigilada, n);
        if (l < 0 || v < 0) {
            std::printf("PostgreSQL: a select failed\n");
            return 1;
        }
        mejorLibre = std::min(mejorLibre, l);
        mejorVigilada = std::min(mejorVigilada, v);
    }
    std::printf("PostgreSQL %d bound selects: not watched %.1f ms (%.1f us each), watched %.1f ms (%.1f us "
                "each), %+.1f%%\n",
                n, mejorLibre, mejorLibre * 1000 / n, mejorVigilada, mejorVigilada * 1000 / n,
                (mejorVigilada / mejorLibre - 1) * 100);
    congelado(Engine::PostgreSQL, consulta, conexion);
    congelado(Engine::MariaDB, consulta, conexion);
    return 0;
}
