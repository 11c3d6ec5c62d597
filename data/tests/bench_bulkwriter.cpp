// Times the stress test's write: 30,000 rows of a key and 150 doubles in one
// transaction, through BulkWriter and through Recordset, and a block of
// 30,000 keys; on an SQLite file on disk, and on the PostgreSQL and MariaDB
// test servers when their settings are in the environment (scripts/test-servers).
// Built, not run by CTest: bench_bulkwriter [rows]
#include "common/messagerecorder.h"
#include "common/tests/support/carpetabenchmark.h"
#include "common/tests/support/scopedprogramcontext.h"
#include "common/tests/support/testdatabase.h"
#include "data/bulkwriter.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <vector>

using testsupport::Engine;

namespace {

// Values per row. The CREATE TABLE, both writers' column lists and the loops that fill a row all
// count to it, so changing it here changes them together.
constexpr int kDoubles = 150;

// The number is padded with zeros to three digits, so column(7) is "v007". The tables and both
// writers take their names from here, which keeps them matching.
QString column(int i)
{
    return QStringLiteral("v%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Called once per writer, so both fill tables of the same shape. The table name goes into the SQL
// unquoted and has to be a plain identifier.
bool createTable(const QSqlDatabase &db, const QString &table)
{
    const data::SqlDialect &dialect = data::SqlDialect::forDatabase(db);
    QString sql = QStringLiteral("CREATE TABLE ") + table
        + QStringLiteral(" (idcontablebpgc BIGINT NOT NULL PRIMARY KEY");
    for (int i = 0; i < kDoubles; ++i)
        sql += QStringLiteral(", ") + column(i) + QLatin1Char(' ') + dialect.doubleType();
    QSqlQuery q(db);
    return q.exec(sql + QLatin1Char(')') + dialect.tableOptions());
}

// Depends on row and column alone, so both writers store the same numbers: value(2000, 3) is 2.0 +
// 4.5 = 6.5.
double value(qint64 row, int c)
{
    return double(row) * 0.001 + c * 1.5;
}

// Milliseconds of processor time of the process (the time "on one core",
// whatever else the machine runs), and of wall time.
struct Times
{
    // The -1 defaults mark a failed run: the writers return a default Times on an error, and run()
    // then leaves out the ratio.
    double cpuMs = -1;
    double wallMs = -1;
    double commitMs = 0;
};

// Counts the threads of this process only. SQLite works inside it, but a PostgreSQL or MariaDB
// server does its share in its own process, which shows here in the wall time alone.
double cpuNow()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Starts on construction and is never stopped: times() reads both clocks at the moment it is
// called.
class Stopwatch
{
public:
    Stopwatch()
        : m_cpu(cpuNow())
    {
        m_wall.start();
    }
    Times times(double commitMs) const { return { cpuNow() - m_cpu, m_wall.nsecsElapsed() / 1e6, commitMs }; }

private:
    double m_cpu;
    QElapsedTimer m_wall;
};

// Linux gives ru_maxrss in kilobytes, hence the division. It is a high-water mark that never
// falls, so the writer that runs second shows growth only where it goes beyond the first one's
// peak.
long peakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The commit's share of the time goes apart; -1 times on failure (reported).
double commitTimed(data::TransactionGuard &guard)
{
    QElapsedTimer timer;
    timer.start();
    if (!guard.commit()) {
        std::fprintf(stderr, "commit: %s\n", qPrintable(guard.lastError().text()));
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

Times writeBulk(const QSqlDatabase &db, qint64 rows, qint64 firstKey)
{
    QStringList columns { QStringLiteral("idcontablebpgc") };
    for (int i = 0; i < kDoubles; ++i)
        columns << column(i);
    // Started after the column names are built and before the transaction is opened, so the guard
    // and the writer's set-up are timed but the name formatting is not.
    const Stopwatch watch;
    data::TransactionGuard guard(db);
    data::BulkWriter writer(guard, db, QStringLiteral("bulk"), columns);
    // One buffer serves all the rows: cell 0 is the key and cell c + 1 holds double c, in the
    // order of the column list.
    std::vector<data::BulkWriter::Value> cells(size_t(columns.size()));
    // The result of addRow() is not looked at: the loop ends once the writer is no longer valid,
    // and finish() below reports the failure.
    for (qint64 r = 0; r < rows && writer.isValid(); ++r) {
        cells[0] = firstKey + r;
        for (int c = 0; c < kDoubles; ++c)
            cells[size_t(c + 1)] = value(r, c);
        writer.addRow(cells);
    }
    if (!writer.finish()) {
        std::fprintf(stderr, "BulkWriter: %s\n", qPrintable(writer.lastErrorText()));
        return {};
    }
    const double commitMs = commitTimed(guard);
    // The clocks are read after the commit, so both totals already contain commitMs; it is not to
    // be added to them.
    return commitMs < 0 ? Times() : watch.times(commitMs);
}

Times writeRecordset(const QSqlDatabase &db, qint64 rows, qint64 firstKey)
{
    QStringList names;
    for (int i = 0; i < kDoubles; ++i)
        names << column(i);
    const Stopwatch watch;
    data::TransactionGuard guard(db);
    data::Recordset rs;
    // The condition matches no row, so the recordset opens with the table's columns and nothing to
    // read, ready for addNew().
    if (!rs.open(db, QStringLiteral("SELECT * FROM recordset WHERE 1 = 0"))) {
        std::fprintf(stderr, "Recordset: %s\n", qPrintable(rs.lastErrorText()));
        return {};
    }
    for (qint64 r = 0; r < rows; ++r) {
        rs.addNew();
        rs.setValue(u"idcontablebpgc", firstKey + r);
        for (int c = 0; c < kDoubles; ++c)
            rs.setValue(names.at(c), value(r, c));
        // Each row is written and checked on its own, so a failure names its row and returns
        // before the commit.
        if (!rs.update()) {
            std::fprintf(stderr, "Recordset, row %lld: %s\n", static_cast<long long>(r),
                         qPrintable(rs.lastErrorText()));
            return {};
        }
    }
    const double commitMs = commitTimed(guard);
    return commitMs < 0 ? Times() : watch.times(commitMs);
}

void print(const char *engine, const char *path, const Times &t, long rssBefore)
{
    std::printf("%-10s %-10s %8.1f ms processor, %8.1f ms wall (commit %6.1f ms), peak RSS +%ld MB\n", engine,
                path, t.cpuMs, t.wallMs, t.commitMs, peakRssMb() - rssBefore);
}

void run(Engine engine, qint64 rows)
{
    const QString name = testsupport::engineName(engine);
    QString why;
    // An engine that cannot be had gives null and the reason in why; it is reported as skipped and
    // main() goes on to the next.
    auto t = testsupport::TestDatabase::create(engine, &why);
    if (!t) {
        std::printf("%-10s skipped: %s\n", qPrintable(name), qPrintable(why));
        return;
    }
    QSqlDatabase db = t->database();
    if (!createTable(db, QStringLiteral("bulk")) || !createTable(db, QStringLiteral("recordset"))) {
        std::printf("%-10s skipped: cannot create the tables\n", qPrintable(name));
        return;
    }

    common::ScopedMessageRecorder messages;
    data::OConexionBasedatos keys;
    keys.Eventos = false;
    // Points keys at the same test database as db: by file path on SQLite, by the server's
    // settings otherwise, where the MySQL flag tells MariaDB from PostgreSQL.
    if (engine == Engine::SQLite) {
        keys.setAccess(true);
        keys.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        keys.BaseDatos_NombreBaseDatos = t->filePath();
    } else {
        const testsupport::ServerSettings s = *t->server();
        keys.MySQL = engine == Engine::MariaDB;
        keys.BaseDatos_NombreBaseDatos = t->databaseName();
        keys.BaseDatos_Servidor = s.host;
        keys.BaseDatos_Puerto = s.port;
        keys.BaseDatos_Usuario = s.user;
        keys.BaseDatos_PassWord = s.password;
    }
    keys.DameKey(); // makes the counter
    QElapsedTimer timer;
    timer.start();
    // Reserves the whole block in one call; the writers then number their rows from first, so
    // first = 101 with 30000 rows gives keys 101 to 30100.
    const qint64 first = keys.reservarClaves(rows);
    const double keyMs = timer.nsecsElapsed() / 1e6;
    if (first == 0) {
        std::printf("%-10s key block failed: %s\n", qPrintable(name),
                    qPrintable(messages.texts().join(u'|')));
        return;
    }
    keys.ConexionPersistenteCerrar();

    std::printf("%-10s %lld rows x %d doubles; key block of %lld: %.2f ms\n", qPrintable(name),
                static_cast<long long>(rows), kDoubles, static_cast<long long>(rows), keyMs);
    long rss = peakRssMb();
    const Times bulk = writeBulk(db, rows, first);
    print(qPrintable(name), "BulkWriter", bulk, rss);
    // Read again so that the growth printed for Recordset starts from the peak BulkWriter left.
    // Both writers can use the same keys because each has its own table.
    rss = peakRssMb();
    const Times recordset = writeRecordset(db, rows, first);
    print(qPrintable(name), "Recordset", recordset, rss);
    // Needs both runs to have succeeded. 900 ms against 300 ms prints 3.0x, so a figure above 1
    // means BulkWriter was faster.
    if (bulk.cpuMs > 0 && recordset.cpuMs > 0)
        std::printf("%-10s Recordset / BulkWriter: %.1fx processor, %.1fx wall\n", qPrintable(name),
                    recordset.cpuMs / bulk.cpuMs, recordset.wallMs / bulk.wallMs);
    // Brings out this engine's lines before the next one starts, also when stdout is redirected
    // and therefore buffered.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testsupport::ScopedProgramContext program;
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 30000;
    // The SQLite file on a disk below the build's scratch folder, not in a tmpfs.
    const auto scratch = testsupport::carpetaBenchmark();
    if (!scratch->isValid())
        return 1;
    // Set before the first run() so that it is in place when the test databases are created.
    qputenv("VENNICK_DATA_ROOT", scratch->path().toLocal8Bit());
    for (const Engine engine : { Engine::SQLite, Engine::PostgreSQL, Engine::MariaDB })
        run(engine, rows);
    return 0;
}
