#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

namespace testsupport {

enum class Engine { SQLite, PostgreSQL, MariaDB };

// Where a test server listens; exported by scripts/test-servers.
struct ServerSettings
{
    QString host;
    int port = 0;
    QString user;
    QString password;
};

QString engineName(Engine engine);

// The engine a test executable was registered for (VENNICK_TEST_ENGINE);
// SQLite when unset.
Engine engineUnderTest();

std::optional<ServerSettings> serverSettings(Engine engine);

// A fresh, empty database of one engine, dropped again when the object goes.
// SQLite databases are files in the current scratch data root.
class TestDatabase
{
public:
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // Null, with the reason in *why, when the engine's server is not set up
    // or refuses the connection.
    static std::unique_ptr<TestDatabase> create(Engine engine, QString *why);

    Engine engine() const { return m_engine; }
    QSqlDatabase database() const;
    QString connectionName() const { return m_connection; }
    QString databaseName() const { return m_name; }
    // The SQLite file, empty for servers.
    QString filePath() const { return m_file; }
    std::optional<ServerSettings> server() const { return m_server; }

private:
    TestDatabase() = default;
    bool runOnMaintenance(const QString &sql, QString *why) const;

    Engine m_engine = Engine::SQLite;
    QString m_connection;
    QString m_name;
    QString m_file;
    std::optional<ServerSettings> m_server;
};

} // namespace testsupport

// The settings of the engine's test server into `var`; skips the test when
// the server is missing, except under CI, where that is a failure.
#define VENNICK_TEST_SERVER_SETTINGS(var, engine)                                                            \
    const auto var = testsupport::serverSettings(engine);                                                    \
    if (!var) {                                                                                              \
        const QString var##Why = QStringLiteral("no %1 test server configured (run the tests through "       \
                                                "`make test`)")                                              \
                                     .arg(testsupport::engineName(engine));                                  \
        if (testsupport::runningInCi())                                                                      \
            QFAIL(qPrintable(var##Why));                                                                     \
        QSKIP(qPrintable(var##Why));                                                                         \
    }

// Opens the database of the engine under test into `var`; skips the test when
// the server is missing, except under CI, where that is a failure.
#define VENNICK_OPEN_TEST_DATABASE(var)                                                                      \
    QString var##Why;                                                                                        \
    auto var = testsupport::TestDatabase::create(testsupport::engineUnderTest(), &var##Why);                 \
    if (!var) {                                                                                              \
        if (testsupport::runningInCi())                                                                      \
            QFAIL(qPrintable(var##Why));                                                                     \
        QSKIP(qPrintable(var##Why));                                                                         \
    }
