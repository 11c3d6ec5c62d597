// Times the bounded wait on PostgreSQL: 10,000 small bound selects on a
// connection of the database object (watched) and on a plain connection to
// the same database (not watched), three rounds each, the best round shown.
// Needs the test servers' settings in the environment (scripts/test-servers).
// Built, not run by CTest: bench_espera [statements]
#include "common/messagerecorder.h"
#include "common/tests/support/scopedprogramcontext.h"
#include "common/tests/support/testdatabase.h"
#include "data/oconexionbasedatos.h"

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testsupport::ScopedProgramContext programa;
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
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
    return 0;
}
