// The query failure classifier on real failures of each engine: a repeated
// key, a lock held by another session, a bad statement, a connection closed
// under the statement, a connection that cannot be made, and a database held
// by another session, and a statement that outlives its time-out.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/tests/support/programfixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using data::FalloSql;
using testsupport::Engine;

// Qt Test can only carry a type in a data column once it is a known metatype, and the macro has to
// stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(FalloSql)
Q_DECLARE_METATYPE(data::SqlDialect::Engine)
Q_DECLARE_METATYPE(data::MotorConexion)

namespace {

// The ways of failing that fallosReales provokes. The steps behind a value differ by engine, while
// the class expected for it is the same on whichever engine runs it.
enum class Caso { Duplicada, Bloqueo, Sentencia, Cerrada, AperturaFallida, EnUso, TiempoAgotado };

// A second connection to the test database (or to another database of its
// server), closed and removed when it goes.
class Otra
{
public:
    // Leaves the connection closed: options and database name count only when a connection opens,
    // so the caller opens it afterwards through db(). An empty argument keeps what was cloned from
    // base.
    Otra(const QSqlDatabase &base, const QString &nombre, const QString &opciones = QString(),
         const QString &baseDatos = QString())
        : m_nombre(nombre)
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(base, nombre);
        if (!opciones.isEmpty())
            db.setConnectOptions(opciones);
        if (!baseDatos.isEmpty())
            db.setDatabaseName(baseDatos);
    }
    ~Otra()
    {
        {
            // The inner block ends the life of this handle before removeDatabase runs; Qt warns
            // that the connection is still in use if a copy is alive at that point.
            QSqlDatabase db = QSqlDatabase::database(m_nombre, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_nombre);
    }
    // The false keeps the lookup from opening the connection, which matters where a test needs it
    // closed or dead. The handle returned shares its state with the registered connection, so a
    // setting made on this temporary sticks.
    QSqlDatabase db() const { return QSqlDatabase::database(m_nombre, false); }

private:
    // Only the name is kept. A QSqlDatabase member would still be alive while the destructor
    // removes the connection.
    QString m_nombre;
};

using datatest::ejecutar;
using datatest::primerValor;

// Runs the statement and gives the class of its failure on db.
FalloSql claseDe(const QSqlDatabase &db, const QString &sql, const QVariantList &valores = {})
{
    QString texto;
    QSqlError error;
    // A statement that unexpectedly succeeds gives Ninguno, which no row of fallosReales expects,
    // so the final comparison reports it.
    if (ejecutar(db, sql, valores, &texto, &error))
        return FalloSql::Ninguno;
    return data::clasificarFalloSql(db, error);
}

// Waits until the server no longer lists the session.
bool sesionTerminada(const QSqlDatabase &db, const QString &sql, const QVariant &id)
{
    // At most 200 waits of 25 ms, about 5 seconds. Running out returns false and stops the calling
    // test before it runs its statement against a session that may still be alive.
    for (int i = 0; i < 200; ++i) {
        if (!primerValor(db, sql, { id }).isValid())
            return true;
        QTest::qWait(25);
    }
    return false;
}

} // namespace

// Declared here because it needs the complete enum and global scope; the unnamed namespace lets
// Caso be named without a prefix.
Q_DECLARE_METATYPE(Caso)

class TstSqlFailure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row
    // that one adds.
    void fallosReales_data();
    void fallosReales();
    void elUsuarioNoLeeElTextoDelDriver_data();
    void elUsuarioNoLeeElTextoDelDriver();
    void aperturaFallidaEnEspanol_data();
    void aperturaFallidaEnEspanol();
};

void TstSqlFailure::fallosReales_data()
{
    // Column names and types must match the QFETCH calls of the test exactly, or the fetch aborts
    // at run time.
    QTest::addColumn<Caso>("caso");
    QTest::addColumn<FalloSql>("esperado");
    QTest::newRow("repeated primary key") << Caso::Duplicada << FalloSql::ClaveDuplicada;
    QTest::newRow("row locked by another session") << Caso::Bloqueo << FalloSql::Transitorio;
    QTest::newRow("table that does not exist") << Caso::Sentencia << FalloSql::Sentencia;
    QTest::newRow("connection closed under the statement") << Caso::Cerrada << FalloSql::ConexionPerdida;
    QTest::newRow("connection that cannot be made") << Caso::AperturaFallida << FalloSql::ConexionFallida;
    // A time-out is expected to end in the same class as a closed connection, even where the
    // session itself survives it.
    QTest::newRow("statement past its time-out") << Caso::TiempoAgotado << FalloSql::ConexionPerdida;
    // Added for PostgreSQL alone: SQLite has no CREATE DATABASE, and MariaDB lets a database be
    // dropped while a session is using it.
    if (testsupport::engineUnderTest() == Engine::PostgreSQL)
        QTest::newRow("database held by another session") << Caso::EnUso << FalloSql::ObjetoEnUso;
}

void TstSqlFailure::fallosReales()
{
    QFETCH(Caso, caso);
    QFETCH(FalloSql, esperado);
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
    // There is no IF NOT EXISTS, so the database must come without this table each time a row runs
    // the test.
    QVERIFY(ejecutar(db,
                     QStringLiteral("CREATE TABLE filas (id BIGINT NOT NULL PRIMARY KEY, n INTEGER)")
                         + dialecto.tableOptions()));
    // The one row that the duplicate insert collides with and that the updates fight over.
    QVERIFY(ejecutar(db, QStringLiteral("INSERT INTO filas (id, n) VALUES (?, ?)"), { qint64(1), 1 }));
    // The new value is bound first and the key second: { 2, qint64(1) } sets n to 2 in row 1.
    const QString actualizar = QStringLiteral("UPDATE filas SET n = ? WHERE id = ?");

    FalloSql clase = FalloSql::Ninguno;
    switch (caso) {
    case Caso::Duplicada:
        clase = claseDe(db, QStringLiteral("INSERT INTO filas (id, n) VALUES (?, ?)"), { qint64(1), 2 });
        break;
    case Caso::Sentencia:
        clase = claseDe(db, QStringLiteral("SELECT n FROM no_existe"));
        break;
    case Caso::Bloqueo: {
        // The other session writes and keeps its transaction open.
        Otra duena(db, QStringLiteral("duena"));
        // A failed QVERIFY returns from the test at once; the Otra objects then still close and
        // remove their connections as they go out of scope.
        QVERIFY(duena.db().open());
        switch (t->engine()) {
        case Engine::SQLite: {
            QVERIFY(duena.db().transaction());
            // The update, not the start of the transaction, takes SQLite's write lock, so it has
            // to run before the rival tries to write.
            QVERIFY(ejecutar(duena.db(), actualizar, { 2, qint64(1) }));
            // With a busy time-out of 0 the rival fails at once instead of waiting for the lock,
            // as Qt's default would have it do.
            Otra impaciente(db, QStringLiteral("impaciente"), QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(impaciente.db().open());
            clase = claseDe(impaciente.db(), actualizar, { 3, qint64(1) });
            break;
        }
        case Engine::PostgreSQL:
            // A repeatable-read transaction that saw the row before another
            // session changed it cannot change it.
            QVERIFY(duena.db().transaction());
            // PostgreSQL accepts the isolation level only before the first query of the
            // transaction. The SELECT that follows fixes the snapshot, and the update through db
            // then commits on its own, so the last update meets a row newer than its snapshot and
            // fails without waiting.
            QVERIFY(ejecutar(duena.db(), QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ")));
            QVERIFY(ejecutar(duena.db(), QStringLiteral("SELECT n FROM filas")));
            QVERIFY(ejecutar(db, actualizar, { 3, qint64(1) }));
            clase = claseDe(duena.db(), actualizar, { 2, qint64(1) });
            break;
        case Engine::MariaDB: {
            QVERIFY(duena.db().transaction());
            QVERIFY(ejecutar(duena.db(), actualizar, { 2, qint64(1) }));
            Otra impaciente(db, QStringLiteral("impaciente"));
            QVERIFY(impaciente.db().open());
            // One second is the shortest useful wait here, and SESSION limits it to this
            // connection. The row stays locked by duena, so the update gives up after about that
            // long.
            QVERIFY(ejecutar(impaciente.db(), QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));
            clase = claseDe(impaciente.db(), actualizar, { 3, qint64(1) });
            break;
        }
        }
        duena.db().rollback();
        break;
    }
    case Caso::Cerrada: {
        Otra victima(db, QStringLiteral("victima"));
        QVERIFY(victima.db().open());
        QVariant id;
        switch (t->engine()) {
        case Engine::SQLite:
            victima.db().close();
            break;
        case Engine::PostgreSQL:
            // The session must be asked for its own number; the same query through db would name
            // the connection that does the killing.
            id = primerValor(victima.db(), QStringLiteral("SELECT pg_backend_pid()"));
            QVERIFY(id.isValid());
            QVERIFY(ejecutar(db, QStringLiteral("SELECT pg_terminate_backend(?)"), { id }));
            // pg_terminate_backend only signals the process and may return before it has ended.
            // Without this wait the victim's next statement could still be answered.
            QVERIFY(sesionTerminada(db, QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = ?"), id));
            break;
        case Engine::MariaDB:
            id = primerValor(victima.db(), QStringLiteral("SELECT CONNECTION_ID()"));
            QVERIFY(id.isValid());
            QVERIFY(ejecutar(db, QStringLiteral("KILL CONNECTION ?"), { id }));
            QVERIFY(sesionTerminada(
                db, QStringLiteral("SELECT 1 FROM information_schema.PROCESSLIST WHERE ID = ?"), id));
            break;
        }
        // Nothing has reopened the victim. On a server its client side has not yet noticed the
        // loss and learns of it from this statement; on SQLite the handle itself is closed.
        clase = claseDe(victima.db(), QStringLiteral("SELECT n FROM filas"));
        break;
    }
    case Caso::AperturaFallida: {
        // SQLite would create a missing file on opening it, so the read-only option is what makes
        // this open fail. For a server both arguments are empty and the clone keeps its settings
        // until the port is changed.
        Otra sinServidor(db, QStringLiteral("sinservidor"),
                         t->engine() == Engine::SQLite ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString(),
                         t->engine() == Engine::SQLite ? t->filePath() + QStringLiteral(".no-existe")
                                                       : QString());
        // Nothing listens on port 1 of the server's host.
        if (t->engine() != Engine::SQLite)
            sinServidor.db().setPort(1);
        QVERIFY(!sinServidor.db().open());
        // No query exists here, so the error is taken from the connection itself.
        clase = data::clasificarFalloSql(sinServidor.db(), sinServidor.db().lastError());
        break;
    }
    case Caso::TiempoAgotado:
        switch (t->engine()) {
        case Engine::SQLite: {
            // The busy time-out runs out while another connection writes.
            Otra duena(db, QStringLiteral("duena"));
            QVERIFY(duena.db().open());
            QVERIFY(duena.db().transaction());
            QVERIFY(ejecutar(duena.db(), actualizar, { 2, qint64(1) }));
            // The same kind of lock as in the Bloqueo case, but with a real wait of 300 ms. There
            // a time-out of 0 must give Transitorio; here a wait that ran out must give
            // ConexionPerdida.
            Otra paciente(db, QStringLiteral("paciente"), QStringLiteral("QSQLITE_BUSY_TIMEOUT=300"));
            QVERIFY(paciente.db().open());
            clase = claseDe(paciente.db(), actualizar, { 3, qint64(1) });
            duena.db().rollback();
            break;
        }
        case Engine::PostgreSQL:
            // The limit is in milliseconds, so the 3-second sleep is cancelled after about 0.3
            // seconds. The session lives on, which lets the later statement set the limit back to
            // 0, meaning none.
            QVERIFY(ejecutar(db, QStringLiteral("SET statement_timeout = 300")));
            clase = claseDe(db, QStringLiteral("SELECT pg_sleep(3)"));
            QVERIFY(ejecutar(db, QStringLiteral("SET statement_timeout = 0")));
            break;
        case Engine::MariaDB: {
            // Here the client stops waiting for the reply, not the server. The option is read when
            // the connection opens, hence a connection of its own rather than db.
            Otra lenta(db, QStringLiteral("lenta"), QStringLiteral("MYSQL_OPT_READ_TIMEOUT=1"));
            QVERIFY(lenta.db().open());
            clase = claseDe(lenta.db(), QStringLiteral("SELECT SLEEP(4)"));
            break;
        }
        }
        break;
    case Caso::EnUso: {
        const QString nombre = t->databaseName() + QStringLiteral("_en_uso");
        // A database name cannot be bound as a value, so it goes into the statement as a quoted
        // identifier.
        const QString citado = dialecto.quoteIdentifier(nombre);
        QVERIFY(ejecutar(db, QStringLiteral("CREATE DATABASE ") + citado));
        {
            // Being connected is enough to hold the database. The block closes this session before
            // the clean-up drop, which would otherwise be refused too.
            Otra dentro(db, QStringLiteral("dentro"), QString(), nombre);
            QVERIFY(dentro.db().open());
            clase = claseDe(db, QStringLiteral("DROP DATABASE ") + citado);
        }
        // IF EXISTS covers a first drop that went through against expectation: the test then fails
        // on the class below and not on this line.
        QVERIFY(ejecutar(db, QStringLiteral("DROP DATABASE IF EXISTS ") + citado));
        break;
    }
    }
    QCOMPARE(int(clase), int(esperado));
}

// Failures as the drivers give them: the user reads the sentence of the
// class, never a word of the driver's text; an error of our own keeps its
// Spanish text.
void TstSqlFailure::elUsuarioNoLeeElTextoDelDriver_data()
{
    using Motor = data::SqlDialect::Engine;
    QTest::addColumn<Motor>("motor");
    QTest::addColumn<QSqlError>("error");
    QTest::addColumn<QString>("esperado");
    // The expected sentences come from the same function the program uses, so rewording one does
    // not break these rows; they check which class was chosen.
    const QString perdida = data::textoFalloSql(FalloSql::ConexionPerdida);
    const QString fallida = data::textoFalloSql(FalloSql::ConexionFallida);
    QTest::newRow("PostgreSQL shut down by its administrator")
        << Motor::PostgreSQL
        << QSqlError(
               QStringLiteral("QPSQL: Could not begin transaction"),
               QStringLiteral("FATAL:  terminating connection due to administrator command\nserver closed "
                              "the connection unexpectedly\n\tThis probably means the server terminated "
                              "abnormally"),
               QSqlError::TransactionError, QStringLiteral("57P01"))
        << perdida;
    // No error code is given, so the engine's text and the error type are all there is to tell a
    // lost link from an ordinary statement error.
    QTest::newRow("PostgreSQL link lost, no SQLSTATE")
        << Motor::PostgreSQL
        << QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                     QStringLiteral("server closed the connection unexpectedly"), QSqlError::StatementError)
        << perdida;
    QTest::newRow("PostgreSQL statement time-out")
        << Motor::PostgreSQL
        << QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                     QStringLiteral("ERROR:  canceling statement due to statement timeout"),
                     QSqlError::StatementError, QStringLiteral("57014"))
        << perdida;
    // A refusal while connecting must read as a connection that could not be made, unlike the rows
    // above, where an existing one was lost.
    QTest::newRow("PostgreSQL refusal")
        << Motor::PostgreSQL
        << QSqlError(
               QStringLiteral("QPSQL: Unable to connect"),
               QStringLiteral("connection to server at \"127.0.0.1\", port 5 failed: Connection refused"),
               QSqlError::ConnectionError, QStringLiteral("08001"))
        << fallida;
    QTest::newRow("MariaDB lost during the query")
        << Motor::MySQL
        << QSqlError(QStringLiteral("QMYSQL: Unable to execute query"),
                     QStringLiteral("Lost connection to server during query"), QSqlError::StatementError,
                     QStringLiteral("2013"))
        << perdida;
    QTest::newRow("MariaDB refusal") << Motor::MySQL
                                     << QSqlError(
                                            QStringLiteral("QMYSQL: Unable to connect"),
                                            QStringLiteral("Can't connect to server on '127.0.0.1' (111)"),
                                            QSqlError::ConnectionError, QStringLiteral("2002"))
                                     << fallida;
    // The error type says connection, yet the expected class is Transitorio: code 5 is SQLite's
    // busy result. Only the engine and the error are passed on here, so no time-out of a
    // connection comes into it.
    QTest::newRow("SQLite file locked")
        << Motor::SQLite
        << QSqlError(QStringLiteral("Unable to fetch row"), QStringLiteral("database is locked"),
                     QSqlError::ConnectionError, QStringLiteral("5"))
        << data::textoFalloSql(FalloSql::Transitorio);
    // The empty driver text sets this error apart from those of the drivers; its database text
    // must come back unchanged.
    QTest::newRow("a reason of our own")
        << Motor::PostgreSQL << QSqlError(QString(), QStringLiteral("No existe el contador de claves"))
        << QStringLiteral("No existe el contador de claves");
    QTest::newRow("a value refused before it was sent")
        << Motor::MySQL << data::errorValorRechazado(FalloSql::TextoLargo)
        << data::textoValorRechazado(FalloSql::TextoLargo);
}

void TstSqlFailure::elUsuarioNoLeeElTextoDelDriver()
{
    QFETCH(data::SqlDialect::Engine, motor);
    QFETCH(QSqlError, error);
    QFETCH(QString, esperado);
    const QString texto = data::textoFalloUsuario(motor, error);
    QCOMPARE(texto, esperado);
    // An error without driver text is a reason of our own, whose database text is meant to be
    // shown, so the checks for leaked text would wrongly fail on it.
    if (!error.driverText().isEmpty()) {
        QVERIFY(!texto.contains(error.driverText()));
        // Only the first line is looked for. Searching for the whole of a text with several lines,
        // as in the administrator row, would miss a leak of its first line alone.
        QVERIFY(!texto.contains(error.databaseText().section(u'\n', 0, 0)));
    }
}

// A failed open as the user reads it: the sentence of its class, never the
// client library's text; a reason of our own as it is.
void TstSqlFailure::aperturaFallidaEnEspanol_data()
{
    using data::MotorConexion;
    QTest::addColumn<MotorConexion>("motor");
    QTest::addColumn<QSqlError>("error");
    QTest::addColumn<QString>("contiene");
    // Builds a failed open with no error code, so the rows using it can be told apart only by the
    // wording of the server or client library.
    const auto pg = [](const char *texto) {
        return QSqlError(QStringLiteral("QPSQL: Unable to connect"), QString::fromUtf8(texto),
                         QSqlError::ConnectionError);
    };
    QTest::newRow("PostgreSQL refused") << MotorConexion::PostgreSQL
                                        << pg("connection to server at \"127.0.0.1\", port 5 failed: "
                                              "Connection refused")
                                        << QStringLiteral("cortafuegos");
    QTest::newRow("PostgreSQL host rules")
        << MotorConexion::PostgreSQL << pg("FATAL:  no pg_hba.conf entry for host \"10.0.0.2\"")
        << QStringLiteral("reglas de acceso");
    QTest::newRow("PostgreSQL wrong password")
        << MotorConexion::PostgreSQL << pg("FATAL:  password authentication failed for user \"ana\"")
        << QStringLiteral("contraseña");
    // Unlike the PostgreSQL rows, this one carries a native code, 1049, beside its text.
    QTest::newRow("MariaDB unknown database")
        << MotorConexion::MySQL
        << QSqlError(QStringLiteral("QMYSQL: Unable to connect"), QStringLiteral("Unknown database 'x'"),
                     QSqlError::ConnectionError, QStringLiteral("1049"))
        << QStringLiteral("no existe");
    QTest::newRow("no driver: our own reason")
        << MotorConexion::PostgreSQL
        << QSqlError(QString(), QStringLiteral("no está disponible el controlador QPSQL"),
                     QSqlError::ConnectionError)
        << QStringLiteral("no está disponible el controlador QPSQL");
}

void TstSqlFailure::aperturaFallidaEnEspanol()
{
    QFETCH(data::MotorConexion, motor);
    QFETCH(QSqlError, error);
    QFETCH(QString, contiene);
    const QString texto = data::textoFalloConexion(motor, error);
    // Only a telling fragment is required, which leaves the rest of the sentence free to change;
    // on failure the full text is printed.
    QVERIFY2(texto.contains(contiene), qPrintable(texto));
    if (!error.driverText().isEmpty()) {
        QVERIFY2(!texto.contains(error.driverText()), qPrintable(texto));
        QVERIFY2(!texto.contains(error.databaseText()), qPrintable(texto));
    }
}

// Supplies the program's entry point for this class. The moc file is included after it because a
// class with Q_OBJECT declared in a .cpp file needs its generated code in the same unit.
VENNICK_TEST_MAIN(TstSqlFailure)
#include "tst_sqlfailure.moc"
