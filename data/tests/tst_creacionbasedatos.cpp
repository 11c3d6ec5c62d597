// The creation of the program database on a real server: the script cut
// into statements, the database made with its tables, the program's content
// (statements and files of rows) and the initial administrator, names in lower case, a failing statement
// undone, an existing database left alone and a missing script refused.
#include "common/cvariablesentorno.h"
#include "common/inifile.h"
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/passwordhash.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/cargafilas.h"
#include "data/creacionbasedatos.h"
#include "data/oconexionbasedatos.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using data::CreacionBaseDatos;
using data::OConexionBasedatos;
using testsupport::Engine;
using Resultado = CreacionBaseDatos::Resultado;
using Forma = CreacionBaseDatos::FormaScript;

namespace {

// Written to the scratch instalacion.ini and later expected both as the user in usuarios and as
// the person in agentes.
const QString kAdministrador = QStringLiteral("gestorprueba");
// Contains capitals, hyphens and a space. The stored value is a hash of the normalised password,
// so the tests normalise this text before they verify it.
const QString kContrasena = QStringLiteral("Clave-de-prueba 7");

// Picks the dialect for scripts, drivers and catalogue queries. Any engine other than MariaDB
// takes the PostgreSQL branch.
bool esMySQL()
{
    return testsupport::engineUnderTest() == Engine::MariaDB;
}

// Joins process id, counter and random number, as in vtcrea_4711_1_52034, so that parallel runs
// and earlier leftovers do not collide. The name is lower case with digits and underscores, so it
// can go unquoted into CREATE and DROP and equals the form the program gives to names.
QString nombreUnico()
{
    static int contador = 0;
    return QStringLiteral("vtcrea_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++contador)
        .arg(QRandomGenerator::global()->bounded(100000));
}

// The table terminator of the engine's script form.
QString fin()
{
    // The line end that completes the terminator is not included. Callers add it themselves, so a
    // statement built with this can be compared as it stands with the one the program reports.
    return esMySQL() ? QStringLiteral(") ENGINE=InnoDB;") : QStringLiteral(");");
}

QString tablaUsuarios()
{
    // The users table the creation writes the administrator into. Just the type of foto and the
    // closing terminator depend on the engine.
    return QStringLiteral("CREATE TABLE usuarios (\n"
                          "  idusuario BIGINT NOT NULL PRIMARY KEY,\n"
                          "  usuario VARCHAR(50),\n"
                          "  contrasena VARCHAR(255),\n"
                          "  imagen SMALLINT,\n"
                          "  idgrupo BIGINT,\n"
                          "  foto %1,\n"
                          "  nombrefoto VARCHAR(50)\n")
               .arg(esMySQL() ? QStringLiteral("LONGBLOB") : QStringLiteral("BYTEA"))
        + fin() + u'\n';
}

// A good script: a comment with an apostrophe and a ";", two tables, and a
// row whose text holds the terminator and a line end.
QString scriptBueno()
{
    // The comment in front stays attached to the first CREATE TABLE and does not count as a
    // statement. The script has four tables and one row, which makes 5 statements for PostgreSQL.
    QString s = QStringLiteral("-- User's table; the comment does not cut\n") + tablaUsuarios()
        + QStringLiteral("CREATE TABLE notas (\n  id BIGINT NOT NULL PRIMARY KEY,\n  texto VARCHAR(200)\n")
        + fin() + u'\n';
    s += QStringLiteral(
             "CREATE TABLE agentes (\n  idagente BIGINT NOT NULL PRIMARY KEY,\n  nombre VARCHAR(150)\n")
        + fin() + u'\n';
    s += QStringLiteral("CREATE TABLE usuarios2agentes (\n  idusuarios2agentes BIGINT NOT NULL PRIMARY KEY,\n"
                        "  idusuario BIGINT,\n  idagente BIGINT\n")
        + fin() + u'\n';
    // The quoted text holds ");" followed by a line end, which is exactly the terminator. A
    // splitter that ignored quotes would cut the row in two and the server would refuse both
    // halves.
    s += QStringLiteral("INSERT INTO notas (id, texto) VALUES (1, 'fin de tabla );\ndentro del texto');\n");
    // For MySQL a COMMIT and a second row follow the last table, which raises the count from 5 to
    // 7. The word with an accent also checks the encoding of the connection.
    if (esMySQL())
        s += QStringLiteral("COMMIT;\nINSERT INTO notas (id, texto) VALUES (2, 'después');\n");
    return s;
}

// The administrator is linked to a person of its own name, as signing in needs.
void verificarEnlace(QSqlDatabase db, qint64 idAdmin)
{
    // The join finds a row just when the link points at an existing person. The second next() must
    // fail, so there is exactly one link. A QVERIFY in here returns from this helper alone; the
    // calling test goes on, though it is already marked as failed.
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT a.nombre, u.idusuario FROM usuarios2agentes u "
                                  "INNER JOIN agentes a ON a.idagente = u.idagente")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), kAdministrador);
    QCOMPARE(q.value(1).toLongLong(), idAdmin);
    QVERIFY(!q.next());
}

class Entorno
{
public:
    Entorno()
        : m_contexto(common::ProgramId::Halvex)
    {
        common::OMiPrograma &p = m_contexto.programa();
        // The paths point into the scratch folders, so the installation files and the INI used by
        // the creation are the test's own.
        p.LocalPath = m_carpetas.installDir();
        p.VennickData_Path = m_carpetas.dataRoot();
        p.NombreAplicacion = QStringLiteral("halvex");
        m_contexto.variablesEntorno().FicheroINI = m_carpetas.dataRoot() + QStringLiteral("/xel/halvex.ini");
        QDir().mkpath(m_carpetas.installDir());
        // The creation takes the initial administrator's name and password from this file.
        QFile ini(m_carpetas.installDir() + QStringLiteral("/instalacion.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(QStringLiteral("[administrador]\nusuario=%1\ncontrasena=%2\n")
                          .arg(kAdministrador, kContrasena)
                          .toUtf8());
        // Done after the paths and the INI are set, so code that asks for the current program
        // finds them ready.
        m_previo = common::ProgramContext::setCurrent(&m_contexto);

        m_principal.setPrograma(&p);
        m_principal.setAccess(false);
        m_principal.MySQL = esMySQL();
        // Without a configured server these fields stay as they are. The tests that need one stop
        // at REQUIERE_SERVIDOR before they build an Entorno.
        if (const auto s = testsupport::serverSettings(testsupport::engineUnderTest())) {
            m_principal.BaseDatos_Servidor = s->host;
            m_principal.BaseDatos_Puerto = s->port;
            m_principal.BaseDatos_Usuario = s->user;
            m_principal.BaseDatos_PassWord = s->password;
        }
        // The starting database name. Tests of runs that fail compare with it to see that the
        // connection was not moved to a database that was never finished.
        m_principal.BaseDatos_NombreBaseDatos = QStringLiteral("template1");
    }
    // Restores the earlier context before the members go, while m_contexto is still alive.
    ~Entorno() { common::ProgramContext::setCurrent(m_previo); }

    // Each engine has its own script name in the schemas folder. Building the path from the
    // program's constants keeps the test writing where the creation reads.
    QString rutaScript() const
    {
        return m_carpetas.installDir() + u'/' + OConexionBasedatos::CarpetaEsquemas + u'/'
            + (esMySQL() ? OConexionBasedatos::EsquemaMySQL : OConexionBasedatos::EsquemaPostgreSQL);
    }
    // Without this call there is no script in the scratch installation, which is how the
    // missing-script test gets its case.
    void escribirScript(const QString &texto, bool crlf = false)
    {
        QDir().mkpath(QFileInfo(rutaScript()).absolutePath());
        QFile f(rutaScript());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QString t = texto;
        // Expects text with plain LF ends. Text that already had CRLF would come out with a
        // doubled carriage return.
        if (crlf)
            t.replace(u'\n', QStringLiteral("\r\n"));
        f.write(t.toUtf8());
    }
    // The content file of one program in the scratch installation.
    void escribirContenido(const QString &programa, const QString &texto)
    {
        // The path comes from the program's own function, so a change of layout moves the test's
        // file along with it. Writing again for the same program replaces the earlier content.
        const QString ruta = CreacionBaseDatos::ficheroContenido(m_carpetas.installDir(), programa);
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    }
    // A content file of rows of one program in the scratch installation.
    void escribirFilas(const QString &programa, const QString &relativa, const QByteArray &texto)
    {
        const QString ruta = installDir() + u'/' + OConexionBasedatos::CarpetaEsquemas + u'/' + programa
            + QStringLiteral("/informe/") + relativa;
        // The relative name may include a subfolder, such as "bloques/uno.html", so the folder of
        // the final path is created and not just "informe". The bytes are written unchanged.
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    QString installDir() const { return m_carpetas.installDir(); }
    // After a successful run this is the new database's name. The tests of failed runs expect
    // "ERROR" here, meaning that no name was stored.
    QString claveIni()
    {
        return m_contexto.variablesEntorno().LeerClave(QStringLiteral("config"),
                                                       QStringLiteral("basededatos"));
    }

    OConexionBasedatos &principal() { return m_principal; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }

private:
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    // Holds a pointer to the program object inside m_contexto, so it is declared after the context
    // and destroyed before it.
    OConexionBasedatos m_principal;
    common::ScopedMessageRecorder m_mensajes;
};

} // namespace

class TestCreacionBaseDatos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void splitsScriptIntoStatements_data();
    void splitsScriptIntoStatements();

    void createsDatabaseWithTablesAndAdministrator_data();
    void createsDatabaseWithTablesAndAdministrator();
    void failingStatementStopsAndDropsDatabase_data();
    void failingStatementStopsAndDropsDatabase();
    void existingDatabaseIsLeftAlone();
    void missingScriptIsAnError();
    void addsTheProgramsContent();
    void loadsTheProgramsRowFiles();
    void faultyRowFileStopsTheRun_data();
    void faultyRowFileStopsTheRun();
    void shippedSchemaRuns();
    void shippedReportBlocksLoad_data();
    void shippedReportBlocksLoad();

private:
    bool servidor();
    QSqlDatabase mantenimiento();
    QSqlDatabase conectarA(const QString &nombre);
    bool existe(const QString &nombre);
    QString nuevoNombre();

    // Filled once in initTestCase and empty when no server is configured. conectarA reads it
    // without checking, so it must not be called before REQUIERE_SERVIDOR has passed.
    std::optional<testsupport::ServerSettings> m_servidor;
    // Names given out during the current test. cleanup drops these and nothing else on the server.
    QStringList m_creadas;
};

void TestCreacionBaseDatos::initTestCase()
{
    m_servidor = testsupport::serverSettings(testsupport::engineUnderTest());
}

bool TestCreacionBaseDatos::servidor()
{
    return m_servidor.has_value();
}

// A macro and not a function because QSKIP and QFAIL return from the function they are written in,
// and that has to be the test itself. Without a server the test is skipped on a developer's
// machine but fails in CI, so a broken CI setup cannot pass as a row of skips.
#define REQUIERE_SERVIDOR()                                                                                  \
    if (!servidor()) {                                                                                       \
        const QByteArray motivo = "no " + testsupport::engineName(testsupport::engineUnderTest()).toUtf8()   \
            + " test server configured";                                                                     \
        if (testsupport::runningInCi())                                                                      \
            QFAIL(motivo.constData());                                                                       \
        QSKIP(motivo.constData());                                                                           \
    }

// Keeps one named connection for each database, plus one for the server itself under an empty
// name. Later calls for the same name reuse it and reopen it if it was closed. The result of
// open() is not returned, so callers check isOpen() or the query that follows.
QSqlDatabase TestCreacionBaseDatos::conectarA(const QString &nombre)
{
    const QString conexion
        = QStringLiteral("tst-creacion-") + (nombre.isEmpty() ? QStringLiteral("servidor") : nombre);
    QSqlDatabase db = QSqlDatabase::contains(conexion)
        ? QSqlDatabase::database(conexion, false)
        : QSqlDatabase::addDatabase(esMySQL() ? QStringLiteral("QMYSQL") : QStringLiteral("QPSQL"), conexion);
    db.setHostName(m_servidor->host);
    db.setPort(m_servidor->port);
    db.setUserName(m_servidor->user);
    db.setPassword(m_servidor->password);
    // PostgreSQL needs some database to connect to, so its maintenance connection uses "postgres".
    // MySQL can connect with none selected.
    db.setDatabaseName(nombre.isEmpty() ? (esMySQL() ? QString() : QStringLiteral("postgres")) : nombre);
    if (!db.isOpen())
        db.open();
    return db;
}

QSqlDatabase TestCreacionBaseDatos::mantenimiento()
{
    return conectarA(QString());
}

// Asks the engine's catalogue over the maintenance connection, without opening the database in
// question. The name is compared as text and can be bound here, unlike in CREATE DATABASE or DROP
// DATABASE, where it is an identifier.
bool TestCreacionBaseDatos::existe(const QString &nombre)
{
    QSqlQuery q(mantenimiento());
    q.prepare(esMySQL() ? QStringLiteral("SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?")
                        : QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
    q.addBindValue(nombre);
    return q.exec() && q.next();
}

// The name is recorded before any database exists, so cleanup removes whatever a test leaves even
// when it fails halfway.
QString TestCreacionBaseDatos::nuevoNombre()
{
    const QString n = nombreUnico();
    m_creadas.append(n);
    return n;
}

// Only the databases this test named are dropped, on its own connection.
void TestCreacionBaseDatos::cleanup()
{
    // Qt runs this after each test and each data row, including those skipped for lack of a
    // server, when there is nothing to connect to.
    if (!servidor())
        return;
    for (const QString &n : std::as_const(m_creadas)) {
        // Must build the same connection name as conectarA, or the open connection would not be
        // found.
        const QString conexion = QStringLiteral("tst-creacion-") + n;
        if (QSqlDatabase::contains(conexion)) {
            // PostgreSQL refuses to drop a database that has open sessions, so the test's
            // connection is closed and removed before the DROP.
            QSqlDatabase::database(conexion, false).close();
            QSqlDatabase::removeDatabase(conexion);
        }
        QSqlQuery q(mantenimiento());
        // IF EXISTS covers the runs that failed and already removed their database, and the tests
        // that never made one.
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + n);
    }
    m_creadas.clear();
}

// Together the PostgreSQL rows show the rule: text counts up to the last ");" at a line end, and
// within that part each ";" outside quotes and comments closes a statement. The MySQL form has no
// such limit and also runs what follows the last table.
void TestCreacionBaseDatos::splitsScriptIntoStatements_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("mySQL");
    QTest::addColumn<QStringList>("esperadas");

    const QString t1 = QStringLiteral("CREATE TABLE a (x INT);");
    QTest::newRow("PostgreSQL: ending with ); and LF gives no empty statement")
        << QStringLiteral("CREATE TABLE a (x INT);\n") << false << QStringList { t1 };
    QTest::newRow("PostgreSQL: CRLF line ends")
        << QStringLiteral("CREATE TABLE a (x INT);\r\nCREATE TABLE b (y INT);\r\n") << false
        << QStringList { t1, QStringLiteral("CREATE TABLE b (y INT);") };
    // "SELECT 1;" has its own ";", but it comes after the last ");" with a line end, so it is
    // dropped together with the unfinished DROP TABLE.
    QTest::newRow("PostgreSQL: text after the last terminator is not run")
        << QStringLiteral("CREATE TABLE a (x INT);\nSELECT 1;\nDROP TABLE a") << false << QStringList { t1 };
    // The line end and the doubled apostrophe inside the quotes must come through unchanged,
    // because they are part of the data.
    QTest::newRow("PostgreSQL: a terminator inside quoted text does not cut")
        << QStringLiteral("INSERT INTO a VALUES ('uno );\r\ndos', 'it''s');\n") << false
        << QStringList { QStringLiteral("INSERT INTO a VALUES ('uno );\r\ndos', 'it''s');") };
    // A comment before a statement is kept as part of it. The one after the last terminator is
    // dropped, so it is not sent to the server as a statement of its own.
    QTest::newRow("PostgreSQL: comments with quotes and ; do not cut")
        << QStringLiteral("-- the user's table; first\nCREATE TABLE a (x INT);\n/* it's; */\n") << false
        << QStringList { QStringLiteral("-- the user's table; first\nCREATE TABLE a (x INT);") };
    // The function ends in "sql;" and not in ");", yet it is a statement of its own because a
    // later ");" follows it. The ";" between the $$ marks must not cut.
    QTest::newRow("PostgreSQL: dollar-quoted body stays whole")
        << QStringLiteral(
               "CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql;\nCREATE TABLE a (x INT);\n")
        << false
        << QStringList { QStringLiteral("CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql;"),
                         t1 };
    // With no ");" at a line end the counted part is empty, so even a complete "SELECT 1;" gives
    // nothing.
    QTest::newRow("PostgreSQL: no terminator at all gives nothing")
        << QStringLiteral("SELECT 1;\n") << false << QStringList {};
    QTest::newRow("MySQL: tables, then the block after the last table with COMMIT marks")
        << QStringLiteral("CREATE TABLE a (x INT) ENGINE=InnoDB;\r\nINSERT INTO a VALUES (1);\r\nCOMMIT;\r\n"
                          "INSERT INTO a VALUES (2);\r\n")
        << true
        << QStringList { QStringLiteral("CREATE TABLE a (x INT) ENGINE=InnoDB;"),
                         QStringLiteral("INSERT INTO a VALUES (1);"), QStringLiteral("COMMIT;"),
                         QStringLiteral("INSERT INTO a VALUES (2);") };
    // In this form the last statement needs no ";", so "SELECT 2" is kept, with the comment in
    // front of it. The escaped quote in 'x\';y' leaves the text open, so the ";" after it is data.
    QTest::newRow("MySQL: backslash escapes and backquotes do not end quoted text")
        << QStringLiteral("INSERT INTO `a;b` VALUES ('x\\';y');\n# note; it's\nSELECT 2") << true
        << QStringList { QStringLiteral("INSERT INTO `a;b` VALUES ('x\\';y');"),
                         QStringLiteral("# note; it's\nSELECT 2") };
    // What remains after the last ";" is just blanks and line ends, which must not be sent as an
    // empty statement.
    QTest::newRow("MySQL: ending with the terminator and a line end gives no empty statement")
        << QStringLiteral("CREATE TABLE a (x INT) ENGINE=InnoDB;\n  \n") << true
        << QStringList { QStringLiteral("CREATE TABLE a (x INT) ENGINE=InnoDB;") };
}

void TestCreacionBaseDatos::splitsScriptIntoStatements()
{
    QFETCH(QString, script);
    QFETCH(bool, mySQL);
    QFETCH(QStringList, esperadas);
    const QStringList obtenidas
        = CreacionBaseDatos::instrucciones(script, mySQL ? Forma::MySQL : Forma::PostgreSQL);
    // Prints the script with both lists in full when they differ, since seeing where the cuts fell
    // is what explains a failure.
    QVERIFY2(obtenidas == esperadas,
             qPrintable(QStringLiteral("script %1\ngave  [%2]\nwanted [%3]")
                            .arg(script, obtenidas.join(u'|'), esperadas.join(u'|'))));
}

// The line ends and the letter case of the name vary separately, so a failure points at one of the
// two.
void TestCreacionBaseDatos::createsDatabaseWithTablesAndAdministrator_data()
{
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<bool>("mayusculas");
    QTest::newRow("LF script, lower-case name") << false << false;
    QTest::newRow("CRLF script, lower-case name") << true << false;
    QTest::newRow("LF script, name with capitals") << false << true;
}

void TestCreacionBaseDatos::createsDatabaseWithTablesAndAdministrator()
{
    REQUIERE_SERVIDOR();
    QFETCH(bool, crlf);
    QFETCH(bool, mayusculas);
    Entorno e;
    e.escribirScript(scriptBueno(), crlf);
    const QString nombre = nuevoNombre();
    // mid(6) takes off "vtcrea", so vtcrea_47_1_9 is passed as VtCrea_47_1_9. The lower-case name
    // is the one recorded for cleanup and the one expected on the server.
    const QString dado = mayusculas ? QStringLiteral("VtCrea") + nombre.mid(6).toUpper() : nombre;

    CreacionBaseDatos creacion(e.principal());
    // The spies are attached before ejecutar, because the signals are emitted during that call.
    QSignalSpy total(&creacion, &CreacionBaseDatos::totalInstrucciones);
    QSignalSpy hechas(&creacion, &CreacionBaseDatos::progreso);
    const Resultado r = creacion.ejecutar(dado);
    QVERIFY2(r == Resultado::Creada, qPrintable(e.mensajes().texts().join(u'\n')));

    QVERIFY2(existe(nombre), qPrintable(nombre));
    // The lower-case name has to be the same in four places: on the server, in the creation
    // object, in the INI and in the program's main connection.
    QCOMPARE(creacion.nombre(), nombre);
    QCOMPARE(e.claveIni(), nombre);
    QCOMPARE(e.principal().BaseDatos_NombreBaseDatos, nombre);
    // MySQL has four tables, two rows and a COMMIT, which makes 7. PostgreSQL has four tables and
    // one row, which makes 5. The total is announced once and progress once per statement, so
    // adding the administrator is not counted as a step.
    const int esperadas = esMySQL() ? 7 : 5;
    QCOMPARE(total.count(), 1);
    QCOMPARE(total.first().first().toInt(), esperadas);
    QCOMPARE(hechas.count(), esperadas);

    QSqlDatabase db = conectarA(nombre);
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    QSqlQuery notas(db);
    QVERIFY(notas.exec(QStringLiteral("SELECT texto FROM notas ORDER BY id")));
    QVERIFY(notas.next());
    // With the CRLF script the line end inside the quoted text becomes CRLF too, so the carriage
    // return is taken out before comparing. One expected text then serves both line-end forms.
    QCOMPARE(notas.value(0).toString().remove(u'\r'), QStringLiteral("fin de tabla );\ndentro del texto"));
    if (esMySQL()) {
        QVERIFY(notas.next());
        QCOMPARE(notas.value(0).toString(), QStringLiteral("después"));
    }

    QSqlQuery admin(db);
    QVERIFY(admin.exec(QStringLiteral("SELECT idusuario, usuario, contrasena, imagen FROM usuarios")));
    QVERIFY(admin.next());
    const qint64 idAdmin = admin.value(0).toLongLong();
    // The id is chosen by the creation, so the test just requires a positive one and passes it on
    // to check the link with agentes.
    QVERIFY(idAdmin > 0);
    QCOMPARE(admin.value(1).toString(), kAdministrador);
    // The stored value is verified as a hash and not compared as text.
    QVERIFY2(common::verifyPassword(admin.value(2).toString(), common::normalizarContrasena(kContrasena)),
             qPrintable(admin.value(2).toString()));
    QCOMPARE(admin.value(3).toInt(), 1);
    // The script itself inserts no users, so the administrator must be the only row.
    QVERIFY(!admin.next());
    verificarEnlace(db, idAdmin);

    // The closing message names the user and never the password.
    QCOMPARE(e.mensajes().count(), 1);
    QCOMPARE(e.mensajes().last().text, CreacionBaseDatos::mensajeExito(kAdministrador));
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Information);
    QVERIFY(!e.mensajes().last().text.contains(kContrasena));
}

// Neither text ends in a line end, so it can be compared exactly with the statement the program
// reports. The first is wrong in itself, while the second fails just because the table before it
// already has that name.
void TestCreacionBaseDatos::failingStatementStopsAndDropsDatabase_data()
{
    QTest::addColumn<QString>("rota");
    QTest::newRow("unknown column type") << QStringLiteral("CREATE TABLE rota (x TIPOINEXISTENTE") + fin();
    QTest::newRow("table that already exists") << QStringLiteral("CREATE TABLE usuarios (x INT") + fin();
}

void TestCreacionBaseDatos::failingStatementStopsAndDropsDatabase()
{
    REQUIERE_SERVIDOR();
    QFETCH(QString, rota);
    Entorno e;
    // Three statements: a good table, the broken one and a good one after it. Exactly two may be
    // sent, and the third shows that the run stops at the error.
    e.escribirScript(tablaUsuarios() + rota + QStringLiteral("\nCREATE TABLE despues (x INT") + fin()
                     + u'\n');
    const QString nombre = nuevoNombre();

    CreacionBaseDatos creacion(e.principal());
    QSignalSpy rechazada(&creacion, &CreacionBaseDatos::instruccionRechazada);
    QSignalSpy enviadas(&creacion, &CreacionBaseDatos::enviando);
    QCOMPARE(creacion.ejecutar(nombre), Resultado::Fallo);

    QCOMPARE(enviadas.count(), 2); // the statement after the failing one is not sent
    QCOMPARE(creacion.instruccionFallida(), rota);
    // The server's own words are kept apart from the statement, and the single message must
    // contain both.
    QVERIFY(!creacion.respuestaServidor().isEmpty());
    QCOMPARE(rechazada.count(), 1);
    QCOMPARE(rechazada.first().at(0).toString(), rota);

    // The first table had already been created, so the database existed at the moment of the error
    // and must have been dropped since.
    QVERIFY2(!existe(nombre), qPrintable(nombre + QStringLiteral(" was left on the server")));
    QCOMPARE(e.mensajes().count(), 1);
    const QString texto = e.mensajes().last().text;
    QVERIFY2(texto.startsWith(QStringLiteral("Error al crear la base de datos: ")), qPrintable(texto));
    QVERIFY2(texto.contains(rota) && texto.contains(creacion.respuestaServidor()), qPrintable(texto));
    // Neither the INI nor the main connection may point to the database that was dropped.
    QCOMPARE(e.claveIni(), QStringLiteral("ERROR"));
    QCOMPARE(e.principal().BaseDatos_NombreBaseDatos, QStringLiteral("template1"));
}

void TestCreacionBaseDatos::existingDatabaseIsLeftAlone()
{
    REQUIERE_SERVIDOR();
    Entorno e;
    e.escribirScript(scriptBueno());
    const QString nombre = nuevoNombre();
    {
        QSqlQuery q(mantenimiento());
        // PostgreSQL copies template1 by default and refuses while other sessions are connected to
        // it. Naming template0 keeps this step independent of those sessions.
        QVERIFY2(q.exec(QStringLiteral("CREATE DATABASE ") + nombre
                        + (esMySQL() ? QString() : QStringLiteral(" TEMPLATE template0"))),
                 qPrintable(q.lastError().text()));
    }
    {
        QSqlDatabase db = conectarA(nombre);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE marca (x INT)")));
        // A known value in a table the script does not have. It shows later that the database is
        // still the same one and was not dropped and made again.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO marca VALUES (42)")));
        // Ends this session before the creation runs. The connection stays registered, and
        // conectarA opens it again for the checks further down.
        db.close();
    }

    CreacionBaseDatos creacion(e.principal());
    // The name is given in capitals. It must be turned to lower case before the check for an
    // existing database, or the match could be missed.
    QCOMPARE(creacion.ejecutar(nombre.toUpper()), Resultado::YaExiste);

    QCOMPARE(e.mensajes().count(), 1);
    QCOMPARE(e.mensajes().last().text, CreacionBaseDatos::mensajeYaExiste(nombre));
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Information);
    QCOMPARE(e.mensajes().last().buttons, common::MessageButtons::OkOnly);
    QVERIFY(existe(nombre));
    QSqlQuery q(conectarA(nombre));
    QVERIFY(q.exec(QStringLiteral("SELECT x FROM marca")) && q.next());
    QCOMPARE(q.value(0).toInt(), 42);
    QSqlQuery tablas(conectarA(nombre));
    // The query has to fail: if usuarios existed, the script would have been run on somebody's
    // existing database.
    QVERIFY(!tablas.exec(QStringLiteral("SELECT 1 FROM usuarios")));
    QCOMPARE(e.claveIni(), QStringLiteral("ERROR"));
    QCOMPARE(e.principal().BaseDatos_NombreBaseDatos, QStringLiteral("template1"));
}

// Entorno creates the installation folder but no script in it. The run must fail with one message
// and leave neither a database nor a stored name.
void TestCreacionBaseDatos::missingScriptIsAnError()
{
    REQUIERE_SERVIDOR();
    Entorno e;
    const QString nombre = nuevoNombre();
    CreacionBaseDatos creacion(e.principal());
    QCOMPARE(creacion.ejecutar(nombre), Resultado::Fallo);
    QVERIFY(!existe(nombre));
    QCOMPARE(e.mensajes().count(), 1);
    QVERIFY2(e.mensajes().last().text.startsWith(QStringLiteral("Error al crear la base de datos: ")),
             qPrintable(e.mensajes().last().text));
    QCOMPARE(e.claveIni(), QStringLiteral("ERROR"));
}

// The rows of the program's own content follow the tables; another
// program's content stays out.
void TestCreacionBaseDatos::addsTheProgramsContent()
{
    REQUIERE_SERVIDOR();
    Entorno e;
    e.escribirScript(scriptBueno());
    // This content belongs to the running program, but the creation is told to use another one
    // below, so row 10 must not turn up.
    e.escribirContenido(QStringLiteral("halvex"),
                        QStringLiteral("INSERT INTO notas (id, texto) VALUES (10, 'de halvex');\n"));
    e.escribirContenido(
        QStringLiteral("merovane"),
        QStringLiteral("-- merovane's rows; the comment does not cut\n"
                       "INSERT INTO notas (id, texto) VALUES (20, 'de merovane');\n"
                       "INSERT INTO notas (id, texto) VALUES (21, 'texto con ;\ny línea');\n"));
    const QString nombre = nuevoNombre();
    CreacionBaseDatos creacion(e.principal());
    QCOMPARE(creacion.programa(), QStringLiteral("halvex")); // the running program's
    // Set before ejecutar, which picks the content by this name. Without it the running program's
    // content would be loaded.
    creacion.setPrograma(QStringLiteral("merovane"));
    QVERIFY2(creacion.ejecutar(nombre) == Resultado::Creada, qPrintable(e.mensajes().texts().join(u'\n')));
    QSqlQuery q(conectarA(nombre));
    // The script's own notes have ids 1 and 2, so starting at 10 leaves just the rows that come
    // from content files.
    QVERIFY(q.exec(QStringLiteral("SELECT id FROM notas WHERE id >= 10 ORDER BY id")));
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    QCOMPARE(ids, QList<int>({ 20, 21 }));

    // A content row the server refuses undoes the whole run.
    e.escribirContenido(QStringLiteral("merovane"),
                        QStringLiteral("INSERT INTO notas (id, texto) VALUES (1, 'clave repetida');\n"));
    // The content now repeats id 1, which the script's first note already uses, so the server
    // refuses it on the primary key. A new name keeps this run apart from the database made above.
    const QString otro = nuevoNombre();
    CreacionBaseDatos rota(e.principal());
    rota.setPrograma(QStringLiteral("merovane"));
    QCOMPARE(rota.ejecutar(otro), Resultado::Fallo);
    QVERIFY(rota.instruccionFallida().contains(QStringLiteral("clave repetida")));
    // The error comes after all the tables were made, and still nothing may stay on the server.
    QVERIFY(!existe(otro));
}

// The program's files of rows load after its content statements, in name
// order, each counted as one step, and before the administrator.
void TestCreacionBaseDatos::loadsTheProgramsRowFiles()
{
    REQUIERE_SERVIDOR();
    Entorno e;
    e.escribirScript(scriptBueno());
    e.escribirContenido(QStringLiteral("halvex"),
                        QStringLiteral("INSERT INTO notas (id, texto) VALUES (10, 'de halvex');\n"));
    // b.filas is written before a.filas on purpose, so the expected order can come from the names
    // and not from the order of creation. Its texto column has the type fichero, so the value is
    // the path of a file whose contents go into the table.
    e.escribirFilas(
        QStringLiteral("halvex"), QStringLiteral("b.filas"),
        QStringLiteral("tabla notas\ncolumnas id:entero texto:fichero\n\nid: 31\ntexto: bloques/uno.html\n")
            .toUtf8());
    // The text mixes accents, quotation marks, the euro sign and "𝔸", which takes four bytes in
    // UTF-8. A connection limited to three-byte characters would damage or refuse it.
    e.escribirFilas(QStringLiteral("halvex"), QStringLiteral("bloques/uno.html"),
                    QStringLiteral("<p>Año N+1: 1.234,56 € «ñ» 𝔸</p>\n").toUtf8());
    e.escribirFilas(
        QStringLiteral("halvex"), QStringLiteral("a.filas"),
        QByteArrayLiteral("tabla notas\ncolumnas id:entero texto:texto\n\nid: 30\ntexto: primera\n"));
    // The rows of a program that is not being installed. They must add neither a step nor row 40.
    e.escribirFilas(QStringLiteral("merovane"), QStringLiteral("c.filas"),
                    QByteArrayLiteral("tabla notas\ncolumnas id:entero\n\nid: 40\n"));
    const QString nombre = nuevoNombre();
    CreacionBaseDatos creacion(e.principal());
    QSignalSpy total(&creacion, &CreacionBaseDatos::totalInstrucciones);
    QSignalSpy enviadas(&creacion, &CreacionBaseDatos::enviando);
    QSignalSpy hechas(&creacion, &CreacionBaseDatos::progreso);
    QVERIFY2(creacion.ejecutar(nombre) == Resultado::Creada, qPrintable(e.mensajes().texts().join(u'\n')));

    // The script's 5 or 7 statements plus the one content INSERT. With one step for each of the
    // two row files, the total is 8 for PostgreSQL and 10 for MySQL.
    const int sentencias = (esMySQL() ? 7 : 5) + 1;
    QCOMPARE(total.first().first().toInt(), sentencias + 2);
    QCOMPARE(hechas.count(), sentencias + 2);
    // progreso carries the running count, so its last value has to reach the announced total.
    QCOMPARE(hechas.last().first().toInt(), sentencias + 2);
    const QStringList ficheros = CreacionBaseDatos::ficherosFilas(e.installDir(), QStringLiteral("halvex"));
    // The folder also holds uno.html in a subfolder, but just the two .filas files are listed.
    QCOMPARE(ficheros.size(), 2);
    QVERIFY(ficheros.at(0).endsWith(QStringLiteral("/a.filas")));
    // Positions start at 0, so index sentencias is the first step after all the statements. The
    // second argument of enviando is the text shown for that step, here a description of the row
    // file.
    QCOMPARE(enviadas.at(sentencias).at(1).toString(), CreacionBaseDatos::descripcionFilas(ficheros.at(0)));
    QCOMPARE(enviadas.at(sentencias + 1).at(1).toString(),
             CreacionBaseDatos::descripcionFilas(ficheros.at(1)));

    QSqlQuery q(conectarA(nombre));
    QVERIFY(q.exec(QStringLiteral("SELECT id, texto FROM notas WHERE id >= 10 ORDER BY id")));
    QStringList filas;
    while (q.next())
        filas << q.value(0).toString() + u'=' + q.value(1).toString();
    // Row 31 holds the contents of uno.html and not its path, down to the final line end.
    QCOMPARE(filas,
             QStringList({ QStringLiteral("10=de halvex"), QStringLiteral("30=primera"),
                           QStringLiteral("31=<p>Año N+1: 1.234,56 € «ñ» 𝔸</p>\n") }));
    QSqlQuery admin(conectarA(nombre));
    QVERIFY(admin.exec(QStringLiteral("SELECT COUNT(*) FROM usuarios")) && admin.next());
    QCOMPARE(admin.value(0).toInt(), 1);
}

void TestCreacionBaseDatos::faultyRowFileStopsTheRun_data()
{
    QTest::addColumn<QByteArray>("filas");
    QTest::addColumn<bool>("antesDeCrear"); // refused when read, before the database is made
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("row the server refuses")
        << QByteArrayLiteral("tabla notas\ncolumnas id:entero texto:texto\n\nid: 40\ntexto: bien\n\n"
                             "id: 1\ntexto: clave repetida\n")
        << false << QStringLiteral("línea 7: tabla «notas»");
    QTest::newRow("file the reader refuses") << QByteArrayLiteral(
        "tabla notas\ncolumnas id:entero texto:fichero\n\nid: 40\ntexto: ../fuera.html\n")
                                             << true << QStringLiteral("línea 5: el fichero «../fuera.html»");
}

// A file of rows that fails undoes the whole run like a failed statement;
// one the reader refuses stops it before anything is made.
void TestCreacionBaseDatos::faultyRowFileStopsTheRun()
{
    REQUIERE_SERVIDOR();
    QFETCH(QByteArray, filas);
    QFETCH(bool, antesDeCrear);
    QFETCH(QString, mensaje);
    Entorno e;
    e.escribirScript(scriptBueno());
    e.escribirFilas(QStringLiteral("halvex"), QStringLiteral("bloques.filas"), filas);
    const QString nombre = nuevoNombre();
    CreacionBaseDatos creacion(e.principal());
    QSignalSpy enviadas(&creacion, &CreacionBaseDatos::enviando);
    QCOMPARE(creacion.ejecutar(nombre), Resultado::Fallo);

    QVERIFY2(!existe(nombre), qPrintable(nombre + QStringLiteral(" was left on the server")));
    // When the reader refuses the file, not even the first CREATE TABLE may have been sent. In the
    // other case statements were sent and the database had to be undone.
    QCOMPARE(enviadas.isEmpty(), antesDeCrear);
    QCOMPARE(e.mensajes().count(), 1);
    const QString texto = e.mensajes().last().text;
    QVERIFY2(texto.startsWith(QStringLiteral("Error al crear la base de datos: ")), qPrintable(texto));
    QVERIFY2(texto.contains(mensaje), qPrintable(texto));
    if (!antesDeCrear) {
        // A row file has no single SQL statement to show, so the failed step is named by a
        // description in parentheses, which the message must repeat.
        QVERIFY(creacion.instruccionFallida().startsWith(QStringLiteral("(filas de contenido")));
        QVERIFY2(texto.contains(creacion.instruccionFallida()), qPrintable(texto));
    }
    QCOMPARE(e.claveIni(), QStringLiteral("ERROR"));
}

namespace {

// The scratch installation given the schema script, the program's content
// and its files of rows as the build installs them.
void copiarInstalacionEnviada(Entorno &e, const QString &programa = QStringLiteral("halvex"))
{
    // The build directory comes from the environment. If the variable is missing, the path does
    // not lead to the build's files and the first open() fails with the file name in the report.
    const QString instalada = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
    QFile contenido(CreacionBaseDatos::ficheroContenido(instalada, programa));
    QVERIFY2(contenido.open(QIODevice::ReadOnly), qPrintable(contenido.fileName()));
    e.escribirContenido(programa, QString::fromUtf8(contenido.readAll()));
    QFile enviado(instalada + u'/' + OConexionBasedatos::CarpetaEsquemas + u'/'
                  + (esMySQL() ? OConexionBasedatos::EsquemaMySQL : OConexionBasedatos::EsquemaPostgreSQL));
    QVERIFY2(enviado.open(QIODevice::ReadOnly), qPrintable(enviado.fileName()));
    // The shipped text is passed on without the CRLF option, so its line ends stay as the build
    // wrote them.
    e.escribirScript(QString::fromUtf8(enviado.readAll()));
    const QString informe = instalada + u'/' + OConexionBasedatos::CarpetaEsquemas + u'/' + programa
        + QStringLiteral("/informe");
    // Subfolders are included because a row file can refer to texts kept beside it.
    QDirIterator it(informe, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Keeping the path relative to "informe" preserves the subfolders, so those references
        // still lead to the copied texts.
        e.escribirFilas(programa, QDir(informe).relativeFilePath(f.fileName()), f.readAll());
    }
}

// A value of a content file of rows as the server gives it back: a mark is
// stored -1 or 0.
QString comoLeido(data::TipoColumnaFilas tipo, const QVariant &v)
{
    // Used on both the file's value and the server's, so that equal data gives equal text whatever
    // type the driver returns. A mark read from the file as true becomes "-1", the same as the
    // number -1 that comes back from the table.
    switch (tipo) {
    case data::TipoColumnaFilas::Entero:
        return QString::number(v.toLongLong());
    case data::TipoColumnaFilas::Decimal:
        // Seventeen significant digits are enough to tell any two doubles apart, so a loss of
        // precision in the table shows as a different text.
        return QString::number(v.toDouble(), 'g', 17);
    case data::TipoColumnaFilas::Marca:
        return QString::number(v.typeId() == QMetaType::Bool ? (v.toBool() ? -1 : 0) : v.toLongLong());
    default:
        return v.toString();
    }
}

} // namespace

// The schema script and the program's content that the installation carries
// run whole on the server.
void TestCreacionBaseDatos::shippedSchemaRuns()
{
    REQUIERE_SERVIDOR();
    Entorno e;
    copiarInstalacionEnviada(e);
    // A QVERIFY that fails inside copiarInstalacionEnviada returns from that helper alone. Without
    // this check the test would go on with half an installation and report a misleading second
    // error.
    if (QTest::currentTestFailed())
        return;
    const QString nombre = nuevoNombre();
    CreacionBaseDatos creacion(e.principal());
    QVERIFY2(creacion.ejecutar(nombre) == Resultado::Creada, qPrintable(e.mensajes().texts().join(u'\n')));
    QSqlDatabase db = conectarA(nombre);
    QSqlQuery admin(db);
    QVERIFY(admin.exec(QStringLiteral("SELECT idusuario, contrasena, imagen FROM usuarios")));
    QVERIFY(admin.next());
    // With the shipped schema in place of the test's own, the administrator must still be stored
    // with a password that verifies and be linked to a person.
    QVERIFY(common::verifyPassword(admin.value(1).toString(), common::normalizarContrasena(kContrasena)));
    QCOMPARE(admin.value(2).toInt(), 1);
    verificarEnlace(db, admin.value(0).toLongLong());
}

// One data row for each program, file and table. A file that feeds two tables, such as plan.filas,
// appears twice, so each table is reported by itself.
void TestCreacionBaseDatos::shippedReportBlocksLoad_data()
{
    QTest::addColumn<QString>("programa");
    QTest::addColumn<QString>("fichero");
    QTest::addColumn<QString>("tabla");
    QTest::newRow("halvex") << QStringLiteral("halvex") << QStringLiteral("bloques.filas")
                            << QStringLiteral("cuerpoanalisis");
    QTest::newRow("quintara") << QStringLiteral("quintara") << QStringLiteral("bloques.filas")
                              << QStringLiteral("cuerpoanalisis");
    QTest::newRow("merovane expense concepts") << QStringLiteral("merovane") << QStringLiteral("plan.filas")
                                               << QStringLiteral("mobe_otros_gastos_tipos");
    QTest::newRow("merovane model texts")
        << QStringLiteral("merovane") << QStringLiteral("plan.filas") << QStringLiteral("cuerpoanalisis");
    QTest::newRow("merovane report blocks")
        << QStringLiteral("merovane") << QStringLiteral("bloques.filas") << QStringLiteral("cuerpoanalisis");
    QTest::newRow("merovane profitability blocks")
        << QStringLiteral("merovane") << QStringLiteral("rentabilidad.filas") << QStringLiteral("cuerpoanalisis");
    QTest::newRow("merovane contents") << QStringLiteral("merovane") << QStringLiteral("toc.filas")
                                       << QStringLiteral("toc");
}

// The program's rows files, as the build stages them, load on the server
// and read back equal to their files, every column of every row of the
// table (the texts in full: accents, signs and symbols whole), and the table
// holds no row that no file gives. A table's first column is its key.
void TestCreacionBaseDatos::shippedReportBlocksLoad()
{
    QFETCH(QString, programa);
    QFETCH(QString, fichero);
    QFETCH(QString, tabla);
    REQUIERE_SERVIDOR();
    Entorno e;
    copiarInstalacionEnviada(e, programa);
    if (QTest::currentTestFailed())
        return;
    const QStringList ficheros = CreacionBaseDatos::ficherosFilas(e.installDir(), programa);
    // The slash before the name makes the whole file name match, so a file whose name merely ends
    // the same way is not taken.
    const auto manifiesto = std::find_if(ficheros.begin(), ficheros.end(),
                                         [&](const QString &f) { return f.endsWith(u'/' + fichero); });
    if (manifiesto == ficheros.end())
        QSKIP(qPrintable(programa + QStringLiteral("'s ") + fichero
                         + QStringLiteral(" is not written yet: the build stages none")));
    QList<data::TablaFilas> tablas;
    QString error;
    // The expected values come from the same reader the creation uses, so this test is about what
    // happens between the reader and the table. It does not check the reading itself.
    QVERIFY2(data::leerFilas(*manifiesto, &tablas, &error), qPrintable(error));
    const auto bloques = std::find_if(tablas.cbegin(), tablas.cend(),
                                      [&](const data::TablaFilas &t) { return t.nombre == tabla; });
    QVERIFY(bloques != tablas.cend());
    if (bloques->registros.isEmpty())
        QSKIP(qPrintable(programa + QStringLiteral("'s rows of ") + tabla
                         + QStringLiteral(" are not written yet")));
    const qsizetype clave = 0;
    // The rows are matched by the first column, so that column has to be an integer for toLongLong
    // to give a usable key.
    QCOMPARE(bloques->columnas.at(clave).tipo, data::TipoColumnaFilas::Entero);
    QStringList columnas;
    for (const data::ColumnaFilas &c : bloques->columnas)
        columnas << c.nombre;

    const QString nombre = nuevoNombre();
    CreacionBaseDatos creacion(e.principal());
    // The context belongs to halvex, so the program under test has to be chosen before the run.
    creacion.setPrograma(programa);
    QVERIFY2(creacion.ejecutar(nombre) == Resultado::Creada, qPrintable(e.mensajes().texts().join(u'\n')));
    QSqlQuery q(conectarA(nombre));
    // The columns are selected in the file's order, so index i means the same column in the file
    // and in the result.
    QVERIFY2(q.exec(QStringLiteral("SELECT %1 FROM %2").arg(columnas.join(QStringLiteral(", ")), tabla)),
             qPrintable(q.lastError().text()));
    // Indexed by key, so the order in which the server returns the rows does not matter.
    QMap<qint64, QStringList> leidos;
    while (q.next()) {
        QStringList fila;
        for (qsizetype i = 0; i < columnas.size(); ++i)
            fila << comoLeido(bloques->columnas.at(i).tipo, q.value(int(i)));
        leidos.insert(q.value(int(clave)).toLongLong(), fila);
    }
    for (const data::RegistroFilas &r : bloques->registros) {
        const qint64 id = r.valores.at(clave).toLongLong();
        QStringList esperada;
        for (qsizetype i = 0; i < columnas.size(); ++i)
            esperada << comoLeido(bloques->columnas.at(i).tipo, r.valores.at(i));
        // A key missing from the table gives an empty list. The size check below turns that into a
        // failure on its first column and prevents reading past the end.
        const QStringList leida = leidos.value(id);
        for (qsizetype i = 0; i < columnas.size(); ++i)
            QVERIFY2(i < leida.size() && leida.at(i) == esperada.at(i),
                     qPrintable(QStringLiteral("row %1 (line %2): %3 reads back otherwise")
                                    .arg(id)
                                    .arg(r.linea)
                                    .arg(columnas.at(i))));
    }
    // No other row: those of the table in every file of the program.
    qsizetype todos = 0;
    // Several files of one program can fill the same table, as merovane's plan, bloques and
    // rentabilidad files do with cuerpoanalisis, so their rows are added up over all the files.
    for (const QString &f : ficheros) {
        QList<data::TablaFilas> deOtro;
        QVERIFY2(data::leerFilas(f, &deOtro, &error), qPrintable(error));
        for (const data::TablaFilas &t : deOtro)
            if (t.nombre == tabla)
                todos += t.registros.size();
    }
    // The loop above proves that no row of the chosen file is missing. Equal counts add that the
    // table has no rows beyond those the files give.
    QCOMPARE(leidos.size(), todos);
}

VENNICK_TEST_MAIN(TestCreacionBaseDatos)
#include "tst_creacionbasedatos.moc"
