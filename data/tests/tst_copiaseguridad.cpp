// Backup and restore of the program database on the engine under test: real
// round trips, failed dumps that keep the earlier backup, the password file
// of the PostgreSQL tools, and the refusals before a restore.
#include "common/installationsettings.h"
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/connectionfile.h"
#include "data/copiaseguridad.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"
#include "data/xelcia4.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using common::MessageAnswer;
using common::MessageIcon;
using data::ConnectionFile;
using data::CopiaSeguridad;
using data::OConexionBasedatos;
using data::XelCIA4;
using testsupport::Engine;

namespace {

using datatest::sourceFile;

// The date prepararDatos stores in the version table. The INI writes dates day first, so
// "01/02/2008" is this same 1 February and lets a restore go ahead, while "15/06/2009" does not
// match it.
const QDate kVersion { 2008, 2, 1 };

// One test's world: scratch folders, a program context with the shipped
// installation settings and template, the program's INI with the expected
// schema version, and a message recorder.
class Entorno
{
public:
    // The context is filled with paths and settings before it becomes the current one, so code
    // that looks up the current program finds it complete.
    Entorno()
        : m_contexto(common::ProgramId::Halvex)
    {
        datatest::prepararPrograma(m_contexto, m_carpetas);
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
    }
    // Puts the earlier context back while m_contexto still exists. The members are destroyed after
    // this body, so the current pointer is not left on a dead object.
    ~Entorno() { common::ProgramContext::setCurrent(m_previo); }

    const testsupport::ScratchFolders &carpetas() const { return m_carpetas; }
    common::ProgramContext &contexto() { return m_contexto; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }

    // Writes the schema version a restore compares with the one inside the backup. A test that
    // does not call it works with an INI in which this helper has set no such key.
    void versionEsperada(const QString &valor)
    {
        m_contexto.variablesEntorno().GuardarClave(QStringLiteral("backup"),
                                                   QStringLiteral("VersionBasedatos"), valor);
    }

    // Loads the object from a connection file for the test database; SQLite
    // objects are desktop objects on the test file.
    bool cargar(OConexionBasedatos &o, const testsupport::TestDatabase &t)
    {
        return datatest::cargarConexion(o, t, m_carpetas, QStringLiteral("copia.locon"));
    }

private:
    // Declared first and so destroyed last: the folders outlive the context, whose files are kept
    // in them.
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    common::ScopedMessageRecorder m_mensajes;
};

// Statements without values run directly and the others are prepared with positional "?" values
// bound in list order. A failure is logged with the driver's text and returned as false, so
// callers wrap the call in QVERIFY.
bool ejecutar(QSqlDatabase db, const QString &sql, const QVariantList &valores = {})
{
    QSqlQuery q(db);
    bool ok = false;
    if (valores.isEmpty()) {
        ok = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant &v : valores)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// The version table and one data table with one row.
bool prepararDatos(QSqlDatabase db)
{
    // The chain stops at the first statement that fails. The version text carries an accent and
    // quotes, which a dump has to escape properly. The client's key, 3000000001, lies above
    // 2147483647, so a copy that narrowed keys to signed 32 bits would lose the row that
    // nombreCliente looks for.
    return ejecutar(db, QStringLiteral("CREATE TABLE version (fechaversion DATE, version VARCHAR(50))"))
        && ejecutar(db, QStringLiteral("INSERT INTO version (fechaversion, version) VALUES (?, ?)"),
                    { kVersion, QStringLiteral("Versión 'uno'") })
        && ejecutar(
               db, QStringLiteral("CREATE TABLE clientes (idcliente BIGINT PRIMARY KEY, nombre VARCHAR(50))"))
        && ejecutar(db, QStringLiteral("INSERT INTO clientes (idcliente, nombre) VALUES (?, ?)"),
                    { qint64(3000000001), QStringLiteral("original") });
}

// Gives the one client's name, or a marker with the error text when the query fails or finds no
// row. The marker equals none of the expected names, so a comparison fails and shows the reason.
QString nombreCliente(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT nombre FROM clientes WHERE idcliente = 3000000001")) || !q.next())
        return QStringLiteral("<sin fila: %1>").arg(q.lastError().text());
    return q.value(0).toString();
}

// A file that cannot be opened reads as empty, which a comparison with expected contents then
// reports.
QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Tells whether one of the messages claims success, with or without the accent. The tests of
// failures use it to prove that no such message slipped in beside the error.
bool hayExito(const QStringList &textos)
{
    for (const QString &t : textos)
        if (t.contains(QStringLiteral("éxito"), Qt::CaseInsensitive) || t.contains(QStringLiteral("exito")))
            return true;
    return false;
}

// What the test sees of the password file while the program runs.
struct VistaClaves
{
    QString ruta;
    // Permissions and existence are copied while the program runs, because the file must be gone
    // by the time the test looks at the list.
    QFileDevice::Permissions permisos;
    bool existia = false;
    QStringList argumentos;
};

} // namespace

class TestCopiaSeguridad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripBringsRowBack();
    void failedBackupKeepsEarlierFile_data();
    void failedBackupKeepsEarlierFile();
    void restoreRefusals_data();
    void restoreRefusals();
    void mysqlInstallation();
    void mysqlBackupCopiesTablesIntoDesktopFile();
};

void TestCopiaSeguridad::roundTripBringsRowBack()
{
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(prepararDatos(t->database()));
    e.versionEsperada(QStringLiteral("01/02/2008"));
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    CopiaSeguridad copia(o);
    QList<VistaClaves> vistas;
    // The slot looks at the file at the moment the signal arrives. Keeping just the path and
    // looking later would find nothing, since the test also requires that the file is removed
    // afterwards.
    connect(&copia, &CopiaSeguridad::programaIniciado, this,
            [&vistas](const QString &, const QStringList &argumentos, const QString &ruta) {
                const QFileInfo info(ruta);
                vistas.append({ ruta, info.permissions(), info.exists(), argumentos });
            });

    const QString destino = e.carpetas().home() + QStringLiteral("/Copia_halvex.tarxel");
    QCOMPARE(copia.RealizarCopia(destino), CopiaSeguridad::Resultado::Exito);
    QVERIFY2(QFileInfo(destino).size() > 0, qPrintable(e.mensajes().texts().join(u'|')));
    // The backup must be the one visible file in the folder, so a temporary file left beside it
    // fails here.
    QCOMPARE(QDir(e.carpetas().home()).entryList(QDir::Files),
             QStringList { QStringLiteral("Copia_halvex.tarxel") });
    // SQLite reports a fixed sentence, while the PostgreSQL text is built from the destination
    // path.
    const QString exito = t->engine() == Engine::SQLite
        ? QStringLiteral("Copia de seguridad realizada con éxito")
        : CopiaSeguridad::textoExitoPostgres(destino);
    QCOMPARE(e.mensajes().last().text, exito);
    QCOMPARE(e.mensajes().last().icon, MessageIcon::Information);

    QString version;
    // Reads date and name out of the backup file itself. The name comes back with its accent and
    // quotes whole.
    QCOMPARE(copia.DameVersionCopia(destino, version), kVersion);
    QCOMPARE(version, QStringLiteral("Versión 'uno'"));

    // The row is changed after the backup, so a restore that did nothing would leave "cambiado"
    // and be noticed below.
    QVERIFY(ejecutar(o.ConexionPersistente(),
                     QStringLiteral("UPDATE clientes SET nombre = ? WHERE idcliente = ?"),
                     { QStringLiteral("cambiado"), qint64(3000000001) }));
    QCOMPARE(nombreCliente(o.ConexionPersistente()), QStringLiteral("cambiado"));

    e.mensajes().clear();
    // The answer is queued before the call because the restore asks for confirmation while it
    // runs.
    e.mensajes().queueAnswer(MessageAnswer::Yes);
    QCOMPARE(copia.RestaurarCopia(destino), CopiaSeguridad::Resultado::Exito);
    QCOMPARE(e.mensajes().texts().last(), QStringLiteral("Copia de Seguridad Restaurada con éxito"));
    QCOMPARE(nombreCliente(o.ConexionPersistente()), QStringLiteral("original"));
    // On a server the row is read again through the test's own connection, which shows that the
    // restored data is there for other sessions too.
    if (t->engine() != Engine::SQLite)
        QCOMPARE(nombreCliente(t->database()), QStringLiteral("original"));

    // For SQLite no external program may have been started, so there is no password file to
    // examine and the test ends here.
    if (t->engine() == Engine::SQLite) {
        QVERIFY(vistas.isEmpty());
        return;
    }
    // pg_dump; pg_restore for the version (the test's read and the restore's
    // check); pg_restore for the data.
    QCOMPARE(vistas.size(), 4);
    const QString clave = t->server()->password;
    for (const VistaClaves &v : vistas) {
        QVERIFY2(v.existia, qPrintable(v.ruta));
        // Mode 0600: the owner (who is the user) reads and writes, nobody else.
        QCOMPARE(v.permisos,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                     | QFileDevice::WriteUser);
        // Each password file must be deleted once its program has finished.
        QVERIFY2(!QFile::exists(v.ruta), qPrintable(v.ruta));
        for (const QString &a : v.argumentos) {
            // The empty password is let through first, because contains() with an empty string is
            // true for any argument and would fail the check for no reason.
            QVERIFY2(clave.isEmpty() || !a.contains(clave), qPrintable(a));
            // Each argument is either a long option or an absolute path, so no bare word goes to
            // the tools.
            QVERIFY2(a.startsWith(QStringLiteral("--")) || a.startsWith(u'/'), qPrintable(a));
        }
    }
    // The views are in the order the programs started: the first is the dump and the last is the
    // restore of the data.
    QVERIFY(vistas.first().argumentos.contains(QStringLiteral("--inserts")));
    QVERIFY(vistas.last().argumentos.contains(QStringLiteral("--single-transaction")));
}

void TestCopiaSeguridad::failedBackupKeepsEarlierFile_data()
{
    QTest::addColumn<bool>("verProceso");
    QTest::newRow("quiet program") << false;
    QTest::newRow("program reporting its steps") << true;
}

// Makes the dump fail by pointing a loaded connection at something unreachable, then checks that a
// file already at the destination keeps its bytes. Both data rows expect the same outcome, so
// reporting the steps must not add messages.
void TestCopiaSeguridad::failedBackupKeepsEarlierFile()
{
    QFETCH(bool, verProceso);
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(prepararDatos(t->database()));
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    QString prefijo;
    if (t->engine() == Engine::SQLite) {
        // The database file is gone.
        o.BaseDatos_NombreBaseDatos = e.carpetas().root() + QStringLiteral("/no_existe.sqlite");
        prefijo = QStringLiteral("Error al realizar la copia de seguridad\n");
    } else {
        // Nothing listens on port 1.
        o.BaseDatos_Puerto = 1;
        prefijo = QStringLiteral("Error al crear la copia de seguridad de la base de datos: ");
    }
    const QString carpeta = e.carpetas().home() + QStringLiteral("/copias");
    QDir().mkpath(carpeta);
    const QString destino = carpeta + QStringLiteral("/anterior.tarxel");
    {
        // The inner block closes the file, and so flushes it, before the backup runs against the
        // same path.
        QFile f(destino);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("copia anterior");
    }
    CopiaSeguridad copia(o);
    copia.setVerProceso(verProceso);
    QCOMPARE(copia.RealizarCopia(destino), CopiaSeguridad::Resultado::Fallo);
    const QStringList textos = e.mensajes().texts();
    QCOMPARE(textos.size(), 1);
    // More than five characters must follow the prefix, so the message has to give a reason and
    // not just announce the error.
    QVERIFY2(textos.first().startsWith(prefijo) && textos.first().size() > prefijo.size() + 5,
             qPrintable(textos.first()));
    QVERIFY2(!hayExito(textos), qPrintable(textos.join(u'|')));
    QCOMPARE(leer(destino), QByteArray("copia anterior"));
    // No partial dump or renamed copy may stay beside the earlier backup.
    QCOMPARE(QDir(carpeta).entryList(QDir::Files), QStringList { QStringLiteral("anterior.tarxel") });
}

void TestCopiaSeguridad::restoreRefusals_data()
{
    QTest::addColumn<QString>("iniVersion");
    QTest::addColumn<bool>("ficheroBasura");
    QTest::addColumn<bool>("responderSi");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("answer No cancels") << QStringLiteral("01/02/2008") << false << false
                                       << QStringLiteral("Restauración cancelada por el usuario");
    // The backup is dated 1 February 2008 and the INI asks for 15 June 2009. The message has to
    // name both dates and the version text stored in the backup.
    QTest::newRow("older backup than the installation")
        << QStringLiteral("15/06/2009") << false << true
        << CopiaSeguridad::textoVersionDistinta(QStringLiteral("halvex"), QStringLiteral("Versión 'uno'"),
                                                kVersion, QDate(2009, 6, 15));
    // The file holds 4096 "x" characters. No version can be read from it, so the name is empty and
    // the date is 30/12/1899, which differs from the expected one and leads to the same refusal as
    // an old backup.
    QTest::newRow("file that is no backup reads as the zero date")
        << QStringLiteral("01/02/2008") << true << true
        << CopiaSeguridad::textoVersionDistinta(QStringLiteral("halvex"), QString(), QDate(1899, 12, 30),
                                                kVersion);
    QTest::newRow("INI without the expected version")
        << QString() << false << true
        << QStringLiteral("Error al restaurar la base de datos: No coinciden los tipos");
}

void TestCopiaSeguridad::restoreRefusals()
{
    QFETCH(QString, iniVersion);
    QFETCH(bool, ficheroBasura);
    QFETCH(bool, responderSi);
    QFETCH(QString, esperado);

    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(prepararDatos(t->database()));
    // An empty data value leaves the key out of the INI, which is a different case from writing an
    // empty one.
    if (!iniVersion.isEmpty())
        e.versionEsperada(iniVersion);
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    CopiaSeguridad copia(o);
    const QString destino = e.carpetas().home() + QStringLiteral("/copia.tarxel");
    if (ficheroBasura) {
        QFile f(destino);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    } else {
        QCOMPARE(copia.RealizarCopia(destino), CopiaSeguridad::Resultado::Exito);
    }
    // The database now differs from the backup. If a refused restore touched the data, the name
    // would turn back to "original" and the last check would fail.
    QVERIFY(ejecutar(o.ConexionPersistente(),
                     QStringLiteral("UPDATE clientes SET nombre = ? WHERE idcliente = ?"),
                     { QStringLiteral("cambiado"), qint64(3000000001) }));

    e.mensajes().clear();
    e.mensajes().queueAnswer(responderSi ? MessageAnswer::Yes : MessageAnswer::No);
    const CopiaSeguridad::Resultado r = copia.RestaurarCopia(destino);
    // The data rows may end in different results, so this asks just for anything but success; the
    // exact message tells the cases apart.
    QVERIFY2(r != CopiaSeguridad::Resultado::Exito, qPrintable(e.mensajes().texts().join(u'|')));
    QCOMPARE(e.mensajes().texts().last(), esperado);
    QVERIFY2(!hayExito(e.mensajes().texts()), qPrintable(e.mensajes().texts().join(u'|')));
    QCOMPARE(nombreCliente(o.ConexionPersistente()), QStringLiteral("cambiado"));
}

void TestCopiaSeguridad::mysqlInstallation()
{
    // Nothing here reaches a server: both refusals come first.
    Entorno e;
    OConexionBasedatos o;
    o.MySQL = true;
    o.BaseDatos_NombreBaseDatos = QStringLiteral("programa");
    CopiaSeguridad copia(o);

    // The restore is refused on the MySQL flag alone, with no answer queued, and the one message
    // recorded is the refusal.
    QCOMPARE(copia.RestaurarCopia(QStringLiteral("/tmp/cualquiera.tarxel")),
             CopiaSeguridad::Resultado::Cancelado);
    QCOMPARE(
        e.mensajes().texts(),
        QStringList { QStringLiteral("En la versión en red, sólo se pueden sincronizar los datos. Seleccione "
                                     "'Sincronizar Base de Datos'") });

    e.mensajes().clear();
    const QString destino = e.carpetas().home() + QStringLiteral("/mysql.tarxel");
    // The backup needs the desktop schema script to build its file. This test does not write
    // esquema_sqlite.sql, so the run stops there, the message names it and no destination file
    // appears.
    QCOMPARE(copia.RealizarCopia(destino), CopiaSeguridad::Resultado::Fallo);
    QCOMPARE(e.mensajes().count(), 1);
    QVERIFY2(e.mensajes().last().text.startsWith(QStringLiteral("Error al crear el archivo temporal\n")),
             qPrintable(e.mensajes().last().text));
    QVERIFY(e.mensajes().last().text.contains(QStringLiteral("esquema_sqlite.sql")));
    QVERIFY(!QFile::exists(destino));
}

void TestCopiaSeguridad::mysqlBackupCopiesTablesIntoDesktopFile()
{
    // Runs once, in the SQLite executable, on the MariaDB test server.
    if (testsupport::engineUnderTest() != Engine::SQLite)
        QSKIP("runs in the SQLite executable only");
    Entorno e;
    QString why;
    auto t = testsupport::TestDatabase::create(Engine::MariaDB, &why);
    if (!t)
        QSKIP(qPrintable(why));
    QVERIFY(prepararDatos(t->database()));
    // A table whose name starts with "~" must not reach the copy, which is checked below when the
    // file is opened.
    QVERIFY(ejecutar(t->database(), QStringLiteral("CREATE TABLE `~borrador` (x INTEGER)")));
    // The desktop schema: its own version row and an empty copy of the table.
    const QString carpeta = e.carpetas().installDir() + QStringLiteral("/datoslocales/BBDD");
    QVERIFY(QDir().mkpath(carpeta));
    {
        QFile f(carpeta + QStringLiteral("/esquema_sqlite.sql"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script mixes CRLF and LF line ends and has a ";" inside quoted text. Cutting at that
        // ";" would break the INSERT and lose the version row.
        f.write("CREATE TABLE version (fechaversion DATE, version VARCHAR(50));\r\n"
                "INSERT INTO version VALUES ('2008-02-01', 'escritorio; uno');\r\n"
                "CREATE TABLE clientes (idcliente BIGINT PRIMARY KEY, nombre VARCHAR(50));\n");
    }
    OConexionBasedatos o;
    QVERIFY(e.cargar(o, *t));
    QVERIFY(o.MySQL);
    CopiaSeguridad copia(o);
    const QString destino = e.carpetas().home() + QStringLiteral("/mysql.tarxel");
    QCOMPARE(copia.RealizarCopia(destino), CopiaSeguridad::Resultado::Exito);
    QCOMPARE(e.mensajes().texts(),
             QStringList { QStringLiteral("Copia de Seguridad Realizada con éxito en el fichero: '") + destino
                           + QLatin1Char('\n') });

    const QString nombre = QStringLiteral("leer-copia-mysql");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(destino);
        // Opened read-only, SQLite does not create a missing file, so a backup that was never
        // written fails at open() and not later as an empty database.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.open());
        QCOMPARE(nombreCliente(db), QStringLiteral("original"));
        QVERIFY(!db.tables().contains(QStringLiteral("~borrador")));
        QSqlQuery q(db);
        // The single version row is the desktop script's "escritorio; uno" and not the server's
        // "Versión 'uno'": that table keeps the schema's own row while the clients come from the
        // server.
        QVERIFY(q.exec(QStringLiteral("SELECT version FROM version")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("escritorio; uno"));
        QVERIFY(!q.next());
    }
    // Called after the block, when the QSqlDatabase and its query are gone. Qt warns that a
    // connection is still in use if handles to it remain.
    QSqlDatabase::removeDatabase(nombre);
}

// The Q_OBJECT class is defined in a .cpp, so its generated moc code has to be included after it,
// as the next line does.
VENNICK_TEST_MAIN(TestCopiaSeguridad)
#include "tst_copiaseguridad.moc"
