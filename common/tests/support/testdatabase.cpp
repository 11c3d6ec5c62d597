/*
 * Makes throwaway databases for tests, either a SQLite file or a database on a PostgreSQL or
 * MariaDB server. Environment variables choose the engine and say where its server is. create()
 * derives the connection name and the file or database name from one generated name, and the
 * destructor undoes what was made. On servers, creating and dropping go through a second,
 * short-lived connection. An empty m_connection marks an object with nothing to undo, so create()
 * clears it when it gives up before the server database exists.
 */
#include "common/tests/support/testdatabase.h"

#include "common/tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace testsupport {

namespace {

QString driverFor(Engine engine)
{
    // With no default label, a compiler can warn here when an enumerator is added; the empty
    // string below is left for values outside the three.
    switch (engine) {
    case Engine::SQLite:
        return QStringLiteral("QSQLITE");
    case Engine::PostgreSQL:
        return QStringLiteral("QPSQL");
    case Engine::MariaDB:
        return QStringLiteral("QMYSQL");
    }
    return {};
}

QString maintenanceDatabase(Engine engine)
{
    // PostgreSQL needs some database to connect to before another can be created, and it refuses
    // to drop the one a session is using. MariaDB accepts a connection with no database selected.
    return engine == Engine::PostgreSQL ? QStringLiteral("postgres") : QString();
}

QString uniqueName()
{
    // The process id separates executables running at once and the counter separates calls within
    // one, as in vtest_4711_1_52 and then vtest_4711_2_90817. Lower-case letters, digits and
    // underscores let the name go unquoted into SQL, and PostgreSQL's folding to lower case leaves
    // it unchanged.
    static int counter = 0;
    return QStringLiteral("vtest_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->bounded(1000000));
}

QSqlDatabase addServerConnection(Engine engine, const ServerSettings &s, const QString &name,
                                 const QString &database)
{
    // Registers the connection without opening it, so the caller calls open() and must later
    // remove `name` from Qt's list.
    QSqlDatabase db = QSqlDatabase::addDatabase(driverFor(engine), name);
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setDatabaseName(database);
    return db;
}

} // namespace

QString engineName(Engine engine)
{
    switch (engine) {
    case Engine::SQLite:
        return QStringLiteral("sqlite");
    case Engine::PostgreSQL:
        return QStringLiteral("postgresql");
    case Engine::MariaDB:
        return QStringLiteral("mariadb");
    }
    return {};
}

Engine engineUnderTest()
{
    // Case does not matter, but any other value, a misspelt one included, selects SQLite just as
    // an unset variable does.
    const QString name = qEnvironmentVariable("VENNICK_TEST_ENGINE").toLower();
    if (name == QLatin1String("postgresql"))
        return Engine::PostgreSQL;
    if (name == QLatin1String("mariadb"))
        return Engine::MariaDB;
    return Engine::SQLite;
}

std::optional<ServerSettings> serverSettings(Engine engine)
{
    const char *prefix = nullptr;
    if (engine == Engine::PostgreSQL)
        prefix = "VENNICK_TEST_PG_";
    else if (engine == Engine::MariaDB)
        prefix = "VENNICK_TEST_MARIADB_";
    else
        return std::nullopt;
    // For PostgreSQL, var("HOST") reads VENNICK_TEST_PG_HOST. The joined name is kept in `full` so
    // that the pointer passed on stays valid during the call.
    const auto var = [prefix](const char *name) {
        const QByteArray full = QByteArray(prefix).append(name);
        return qEnvironmentVariable(full.constData());
    };
    // toInt() gives 0 for an unset or non-numeric port, which the check below rejects. An empty
    // password is accepted, since a server may need none.
    ServerSettings s { var("HOST"), var("PORT").toInt(), var("USER"), var("PASSWORD") };
    if (s.host.isEmpty() || s.port <= 0 || s.user.isEmpty())
        return std::nullopt;
    return s;
}

std::unique_ptr<TestDatabase> TestDatabase::create(Engine engine, QString *why)
{
    // The constructor is private, hence plain new instead of make_unique. From here each early
    // return runs the destructor, which must cope with a half-built object.
    std::unique_ptr<TestDatabase> t(new TestDatabase);
    t->m_engine = engine;
    t->m_name = uniqueName();
    t->m_connection = QStringLiteral("testdb-") + t->m_name;

    if (engine == Engine::SQLite) {
        // Read at each call, so the file lands in the data root of the ScratchFolders in force at
        // that moment.
        const QString folder = qEnvironmentVariable("VENNICK_DATA_ROOT");
        QDir().mkpath(folder);
        t->m_file = folder + QLatin1Char('/') + t->m_name + QStringLiteral(".sqlite");
        QSqlDatabase db = QSqlDatabase::addDatabase(driverFor(engine), t->m_connection);
        db.setDatabaseName(t->m_file);
        if (!db.open()) {
            *why = QStringLiteral("cannot open SQLite file %1: %2").arg(t->m_file, db.lastError().text());
            return nullptr;
        }
        return t;
    }

    t->m_server = serverSettings(engine);
    // The connection name must be cleared here, because the destructor would otherwise try to drop
    // a database through an m_server that holds nothing.
    if (!t->m_server) {
        *why = QStringLiteral("no %1 test server configured (run the tests through `make test`)")
                   .arg(engineName(engine));
        t->m_connection.clear();
        return nullptr;
    }
    // If creation fails there is no database of ours to drop, and clearing the name makes the
    // destructor return at once.
    if (!t->runOnMaintenance(QStringLiteral("CREATE DATABASE ") + t->m_name, why)) {
        t->m_connection.clear();
        return nullptr;
    }
    QSqlDatabase db = addServerConnection(engine, *t->m_server, t->m_connection, t->m_name);
    // On failure the connection name is kept on purpose: the server database exists by now, and
    // the destructor drops it. In the message, arg() fills the lowest markers left, so the three
    // strings take %1 to %3, the port %4, and the last two %5 and %6.
    if (!db.open()) {
        *why = QStringLiteral("cannot open %1 database %2 on %3:%4 as %5: %6")
                   .arg(engineName(engine), t->m_name, t->m_server->host)
                   .arg(t->m_server->port)
                   .arg(t->m_server->user, db.lastError().text());
        return nullptr;
    }
    return t;
}

TestDatabase::~TestDatabase()
{
    if (m_connection.isEmpty())
        return;
    {
        // Passing false fetches the connection without opening it if it is closed. The block ends
        // the handle's life before removeDatabase(), which warns about a connection still in use.
        // Closing must also precede the drop, as PostgreSQL refuses to drop a database with open
        // sessions.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    if (m_engine == Engine::SQLite) {
        QFile::remove(m_file);
    } else {
        QString why;
        if (!runOnMaintenance(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name, &why))
            qWarning("%s", qPrintable(why));
    }
}

QSqlDatabase TestDatabase::database() const
{
    // Opens the connection if it is closed. Callers should let their copies and queries go before
    // the TestDatabase does, or its destructor removes a connection still in use.
    return QSqlDatabase::database(m_connection);
}

// CREATE and DROP DATABASE run on a separate connection to the server's
// maintenance database; the names are our own generated identifiers.
bool TestDatabase::runOnMaintenance(const QString &sql, QString *why) const
{
    const QString name = QStringLiteral("testdb-maint-") + m_name;
    bool ok = false;
    {
        // Dereferences m_server, so it must be set, as it is on both paths that lead here. The
        // block makes the query and the handle go before the connection is removed.
        QSqlDatabase db = addServerConnection(m_engine, *m_server, name, maintenanceDatabase(m_engine));
        if (!db.open()) {
            *why = QStringLiteral("cannot reach the %1 test server at %2:%3 as %4: %5")
                       .arg(engineName(m_engine), m_server->host)
                       .arg(m_server->port)
                       .arg(m_server->user, db.lastError().text());
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                *why = QStringLiteral("%1 failed: %2").arg(sql, q.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace testsupport
