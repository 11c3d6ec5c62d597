// Speed of the scenario finder's search over a run of 10,000 experiments (or
// the number given): three projected years each (30,000 rows) and the most
// probable rows, every column of the run table filled as a run fills it, in
// a SQLite run database on disk. Prints the time of one search (count, then
// the row at the position) for each variable over one year and over all
// three. Built, not run by CTest.
#include "common/messagerecorder.h"
#include "data/sqldialect.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/ui/escenarios.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace estrategiatest;

namespace {

// The first of the three projected years: llenar writes 2026, 2027 and 2028, and the one-year
// searches ask for kN1 + 1, the middle one.
constexpr int kN1 = 2026;

// Processor time used so far by the whole process, all threads together. Only the difference of
// two readings means something; time spent waiting for the disk is not in it, so it is printed
// beside the wall time.
double procesadorMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The run table filled by one prepared insert per row inside one transaction.
bool llenar(const QSqlDatabase &db, int n, QString *why)
{
    // The columns are read from the database itself, so the filling follows the table's
    // definition. Names, markers and bound values all keep the order of this list.
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);
    const QList<data::SqlDialect::DeclaredColumn> columnas
        = d.declaredColumns(db, QStringLiteral("contablebpgc"));
    QStringList nombres;
    QStringList marcas;
    for (const auto &c : columnas) {
        nombres << d.quoteIdentifier(c.name);
        marcas << QStringLiteral("?");
    }
    // transaction() and commit() need a non-const object; the copy still stands for the same
    // connection. Outside a transaction SQLite would commit each row to disk on its own.
    QSqlDatabase bd = db;
    bd.transaction();
    QSqlQuery q(bd);
    if (!q.prepare(QStringLiteral("INSERT INTO contablebpgc (%1) VALUES (%2)")
                       .arg(nombres.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))))) {
        *why = q.lastError().text();
        return false;
    }
    // A fixed seed gives the same amounts on every run, so timings compare like with like. The
    // generator wraps modulo 2^32 and its upper 24 bits are scaled to the range from -50000 up to,
    // but not including, 150000. The first step leaves 87628868, whose upper bits are 342300,
    // which gives about -45919.5.
    quint32 semilla = 12345;
    const auto aleatorio = [&semilla] {
        semilla = semilla * 1664525u + 1013904223u;
        return double(semilla >> 8) / double(1u << 24) * 200000.0 - 50000.0;
    };
    qint64 clave = 1;
    for (int ano = kN1; ano <= kN1 + 2; ++ano) {
        // Rows 1 to n are the experiments; 0 and n + 1 are the most probable rows, marked -1
        // below. Each year thus takes n + 2 rows, 30,006 in all for 10,000 experiments.
        for (int e = 0; e <= n + 1; ++e) {
            for (int i = 0; i < columnas.size(); ++i) {
                const QString &c = columnas.at(i).name;
                QVariant v;
                // The key runs on across the years and so stays unique. A column not named in this
                // chain gets a random amount, whatever its declared type.
                if (c == u"idcontablebpgc")
                    v = clave++;
                else if (c == u"idempresa")
                    v = 7001;
                else if (c == u"idano")
                    v = 7002;
                else if (c == u"proyeccion")
                    v = -1;
                else if (c == u"ano")
                    v = ano;
                else if (c == u"idexperimento")
                    v = e;
                else if (c == u"masprobable")
                    v = (e == 0 || e == n + 1) ? -1 : 0;
                else
                    v = aleatorio();
                q.bindValue(i, v);
            }
            if (!q.exec()) {
                *why = q.lastError().text();
                return false;
            }
        }
    }
    return bd.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testsupport::initTestProcess("bench_escenarios");
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    Mundo mundo;
    Modelo modelo;
    // The fixture's optional rows are switched off: the search is given only the report database,
    // whose run table llenar fills.
    modelo.filaNmenos1 = modelo.filaN = modelo.definiciones = modelo.filaPolitica = modelo.filaPlan
        = modelo.prestamo = false;
    QString porque;
    if (!mundo.prepararConModelo(modelo, &porque)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
        return 1;
    }
    QElapsedTimer reloj;
    reloj.start();
    if (!llenar(mundo.dbInformes(), n, &porque)) {
        std::fprintf(stderr, "filling the run table: %s\n", qPrintable(porque));
        return 1;
    }
    std::printf("run table: %d experiments, %d rows, filled in %.1f s (%s)\n", n, 3 * (n + 2),
                double(reloj.elapsed()) / 1e3, qPrintable(mundo.informes().BaseDatos_NombreBaseDatos));

    // An odd number of rounds, so that the element at vueltas / 2 (index 4 of 9) is the true
    // median once sorted.
    constexpr int vueltas = 9;
    double peor = 0;
    for (const strategic::VariableEscenario &v : strategic::variablesEscenario()) {
        // Year 0 asks for all years together.
        for (const int ano : { 0, kN1 + 1 }) {
            std::vector<double> tiempos;
            std::vector<double> procesador;
            qint64 id = 0;
            for (int i = 0; i < vueltas; ++i) {
                // Each round asks for another percentile, 5, 16, 27 and so on up to 93, so the
                // searches stop at different positions. The answer printed at the end is the one
                // for 93.
                const double p = 5.0 + 11.0 * i;
                // The processor readings enclose the wall timer, so their difference also holds
                // the small cost of restarting and reading it.
                const double cpu = procesadorMs();
                reloj.restart();
                id = strategic::IDExperimento_Percentil_X(mundo.informes(), mundo.mensajes(), p, v.columna,
                                                          ano);
                tiempos.push_back(double(reloj.nsecsElapsed()) / 1e6);
                procesador.push_back(procesadorMs() - cpu);
            }
            std::sort(tiempos.begin(), tiempos.end());
            std::sort(procesador.begin(), procesador.end());
            peor = std::max(peor, tiempos.back());
            std::printf("%-24s %-10s wall median %6.2f ms, slowest %6.2f ms; processor median %6.2f ms "
                        "(last answer %lld)\n",
                        qPrintable(v.columna), ano == 0 ? "all years" : "one year", tiempos.at(vueltas / 2),
                        tiempos.back(), procesador.at(vueltas / 2), static_cast<long long>(id));
        }
    }
    // The share of the count: the same filter, no order.
    {
        // Each round builds a new query, so the time covers preparing, binding, running and
        // fetching the count.
        std::vector<double> tiempos;
        for (int i = 0; i < vueltas; ++i) {
            reloj.restart();
            QSqlQuery q(mundo.dbInformes());
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM contablebpgc WHERE masprobable = ?"));
            q.addBindValue(data::SqlDialect::falseValue());
            q.exec();
            q.next();
            tiempos.push_back(double(reloj.nsecsElapsed()) / 1e6);
        }
        std::sort(tiempos.begin(), tiempos.end());
        std::printf("of which the count over all years: median %.2f ms\n", tiempos.at(vueltas / 2));
    }
    std::printf("slowest search: %.2f ms; messages: %lld\n", peor,
                static_cast<long long>(mundo.mensajes().count()));
    // Only a recorded message makes the benchmark fail; a slow search is printed but does not
    // change the exit code.
    return mundo.mensajes().count() == 0 ? 0 : 1;
}
