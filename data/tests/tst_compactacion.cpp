// Compaction of desktop files and table copies between a desktop file and the
// server engine under test: real files, real servers, real duplicate errors.
#include "common/cvariablesentorno.h"
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/compactacion.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using common::MessageIcon;
using data::Compactacion;
using data::OConexionBasedatos;
using testsupport::Engine;

namespace {

// Scratch folders, a program context on them and a message recorder.
class Entorno
{
public:
    // The paths are filled in before the context is made current, so code that asks for the
    // current context finds it complete. The one it replaces is kept for the destructor.
    Entorno()
        : m_contexto(common::ProgramId::Halvex)
    {
        common::OMiPrograma &p = m_contexto.programa();
        p.LocalPath = m_carpetas.installDir();
        p.VennickData_Path = m_carpetas.dataRoot();
        p.LocalPath_UAC = m_carpetas.dataRoot() + QStringLiteral("/halvex");
        p.NombreAplicacion = QStringLiteral("halvex");
        m_contexto.variablesEntorno().FicheroINI = m_carpetas.root() + QStringLiteral("/halvex.ini");
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
    }
    // The body runs before the members are destroyed, so the current context does not point at a
    // dead object.
    ~Entorno() { common::ProgramContext::setCurrent(m_previo); }

    const testsupport::ScratchFolders &carpetas() const { return m_carpetas; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }

private:
    // Members are destroyed in reverse order: the recorder and the context go first, and the
    // folders their paths point into go last.
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    // Not owned; it is just put back when the object ends.
    common::ProgramContext *m_previo = nullptr;
    common::ScopedMessageRecorder m_mensajes;
};

// A SQLite file of the test's own, with a named connection removed at the end.
class FicheroEscritorio
{
public:
    // The connection name comes from the file name without its folder, such as
    // "escritorio-destino.xel". Two objects alive at once therefore need different file names, or
    // the second takes over the first one's connection. SQLite creates the file on opening if it
    // is not there.
    explicit FicheroEscritorio(const QString &ruta)
        : m_ruta(ruta)
        , m_nombre(QStringLiteral("escritorio-") + QFileInfo(ruta).fileName())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nombre);
        db.setDatabaseName(ruta);
        db.open();
    }
    ~FicheroEscritorio()
    {
        // The handle is a temporary that ends with this statement, so the destructor holds none
        // when the connection is removed. The false keeps Qt from opening a closed connection just
        // to close it.
        QSqlDatabase::database(m_nombre, false).close();
        QSqlDatabase::removeDatabase(m_nombre);
    }
    // Callers get a handle on the one named connection, not a new one. They must not keep it
    // beyond this object's life.
    QSqlDatabase db() const { return QSqlDatabase::database(m_nombre, false); }
    QString ruta() const { return m_ruta; }

private:
    QString m_ruta;
    QString m_nombre;
};

// Values are bound to the question marks in order. A caller that passes error expects that the
// statement may fail: it gets the driver's error and nothing is logged. Without it, a failure is
// written as a warning with the SQL.
bool ejecutar(QSqlDatabase db, const QString &sql, const QVariantList &valores = {},
              QSqlError *error = nullptr)
{
    QSqlQuery q(db);
    bool ok = false;
    // SQL without values is run directly, with no prepare step.
    if (valores.isEmpty()) {
        ok = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant &v : valores)
            q.addBindValue(v);
        ok = q.exec();
    }
    // This is set after success too, so a reused variable does not keep the error of an earlier
    // statement.
    if (error)
        *error = q.lastError();
    if (!ok && !error)
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return ok;
}

// The rows of a query, each as the values joined by "|" (Null shown as "<null>").
QStringList filas(QSqlDatabase db, const QString &sql)
{
    QStringList resultado;
    QSqlQuery q(db);
    // A failed query comes back as one row holding the error, so a comparison fails with the cause
    // in its output and cannot pass as an empty result.
    if (!q.exec(sql))
        return { QStringLiteral("<error: %1>").arg(q.lastError().text()) };
    while (q.next()) {
        QStringList valores;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Null and empty text stay apart: the row 9, Null, "" gives "9|<null>|". Dates are
            // written in ISO form because a server driver may give a QDate where SQLite gives the
            // stored text, and one expected string must serve both.
            valores << (v.isNull()                                  ? QStringLiteral("<null>")
                            : v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                                    : v.toString());
        }
        resultado << valores.join(u'|');
    }
    return resultado;
}

// The same two tables on both sides; the desktop side may declare other
// text sizes and may leave out the key (so that it can hold a duplicate).
bool crearTablas(QSqlDatabase db, int largoNombre, bool conClave)
{
    // The same key clause serves the first column of both tables. Without it a column accepts
    // repeated values and Null.
    const QString clave = conClave ? QStringLiteral(" NOT NULL PRIMARY KEY") : QString();
    // The second table is tried only when the first was created, so true means that both exist.
    return ejecutar(db,
                    QStringLiteral("CREATE TABLE clientes (idcliente BIGINT%1, nombre VARCHAR(%2), "
                                   "activo SMALLINT DEFAULT 0, alta DATE, notas TEXT, tipo SMALLINT)")
                        .arg(clave)
                        .arg(largoNombre))
        && ejecutar(
               db,
               QStringLiteral("CREATE TABLE cuentas (idcuenta BIGINT%1, saldo DOUBLE PRECISION)").arg(clave));
}

// The main object on the server database of the test.
void cargarServidor(OConexionBasedatos &o, const testsupport::TestDatabase &t)
{
    // The server settings are dereferenced without a test, so the database must belong to a server
    // engine. The tests that call this skip SQLite first.
    const testsupport::ServerSettings s = *t.server();
    o.setAccess(false);
    // With Access off, this flag chooses between the two servers: true for MariaDB, false for
    // PostgreSQL.
    o.MySQL = t.engine() == Engine::MariaDB;
    o.BaseDatos_Servidor = s.host;
    o.BaseDatos_Puerto = s.port;
    o.BaseDatos_Usuario = s.user;
    o.BaseDatos_PassWord = s.password;
    o.BaseDatos_NombreBaseDatos = t.databaseName();
}

} // namespace

// Each test builds its own Entorno and reads failures from its recorder, since the class under
// test reports them as messages as well as by its result.
class TestCompactacion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compactionShrinksFileAndKeepsRows();
    void compactionOfMissingFileFails();
    void copyServerToDesktop();
    void copyDesktopToServer();
    void failedTableRollsBackAndNextIsCopied();
    void lostTargetIsNoMissingTable();
    void recordsBarMovesEveryHundredRows();
    void copyToMissingServerDatabaseCreatesMainOnly();
    void pictureIsSavedIntoCurrentRow();
    void duplicateErrorsOfEachEngine();
    void duplicateProviderNumbers_data();
    void duplicateProviderNumbers();
};

void TestCompactacion::compactionShrinksFileAndKeepsRows()
{
    if (testsupport::engineUnderTest() != Engine::SQLite)
        QSKIP("desktop files only");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QVERIFY(ejecutar(db, QStringLiteral("CREATE TABLE notas (idnota BIGINT PRIMARY KEY, texto TEXT)")));
    // One transaction around the 400 inserts spares a commit to disk for each row.
    QVERIFY(db.transaction());
    // Each text is 2000 letters of two bytes in UTF-8, so the table holds about 1.6 MB. The keys
    // lie above the 32-bit range, so a narrowed key would show.
    for (qint64 i = 0; i < 400; ++i)
        QVERIFY(ejecutar(db, QStringLiteral("INSERT INTO notas VALUES (?, ?)"),
                         { qint64(5000000000) + i, QString(2000, QChar(u'ñ')) }));
    QVERIFY(db.commit());
    QVERIFY(ejecutar(db, QStringLiteral("DELETE FROM notas WHERE idnota >= ?"), { qint64(5000000010) }));
    // The size is taken after the delete. SQLite by default keeps the freed pages in the file, so
    // the 390 deleted rows still take up space here.
    const qint64 antes = QFileInfo(t->filePath()).size();

    OConexionBasedatos o;
    Compactacion c(o);
    QVERIFY2(c.Compactar(t->filePath()), qPrintable(e.mensajes().texts().join(u'|')));
    const qint64 despues = QFileInfo(t->filePath()).size();
    // Ten rows of about 4 kB are left from 400, roughly a fortieth, so a factor of four leaves
    // ample room for SQLite's own pages.
    QVERIFY2(despues * 4 < antes, qPrintable(QStringLiteral("%1 -> %2").arg(antes).arg(despues)));
    QVERIFY(e.mensajes().texts().isEmpty());
    // The connection that was open on the file is open again and sees the rows.
    QVERIFY(t->database().isOpen());
    // The kept keys are 5000000000 to 5000000009, which gives the count of 10 and the lowest key.
    QCOMPARE(filas(t->database(), QStringLiteral("SELECT COUNT(*), MIN(idnota) FROM notas")),
             QStringList { QStringLiteral("10|5000000000") });
    // No temporary file may stay beside the compacted one.
    QCOMPARE(
        QDir(QFileInfo(t->filePath()).absolutePath()).entryList({ QStringLiteral("*.tmp") }, QDir::Files),
        QStringList());
}

void TestCompactacion::compactionOfMissingFileFails()
{
    Entorno e;
    OConexionBasedatos o;
    Compactacion c(o);
    // The folder exists and just the file is absent, so the failure is about the file itself.
    QVERIFY(!c.Compactar(e.carpetas().root() + QStringLiteral("/no_existe.xel")));
    QCOMPARE(e.mensajes().count(), 1);
    const auto &m = e.mensajes().last();
    QCOMPARE(m.title, QStringLiteral("Error al compactar la base de datos"));
    QCOMPARE(m.icon, MessageIcon::Exclamation);
    // Just the start is compared, up to the number; the description after it is left open.
    QVERIFY2(m.text.startsWith(QStringLiteral("Error al compactar la base de datos:\n53 ")),
             qPrintable(m.text));
}

void TestCompactacion::copyServerToDesktop()
{
    if (testsupport::engineUnderTest() == Engine::SQLite)
        QSKIP("needs a server engine");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(crearTablas(t->database(), 50, true));
    // The name is longer than the five characters the desktop column declares, and its accents
    // tell a cut by characters from one by bytes: "Peñís" is five characters but seven bytes in
    // UTF-8.
    QVERIFY(ejecutar(t->database(), QStringLiteral("INSERT INTO clientes VALUES (?, ?, ?, ?, ?, ?)"),
                     { qint64(3000000001), QStringLiteral("Peñíscola del Maestrazgo"), -1, QDate(2024, 2, 29),
                       QStringLiteral("acentos: áéíóú"), 7 }));
    // All columns but the key are Null. The expected results differ by column: nombre becomes a
    // blank and activo 0, while alta, notas and tipo stay Null.
    QVERIFY(ejecutar(t->database(), QStringLiteral("INSERT INTO clientes VALUES (?, ?, ?, ?, ?, ?)"),
                     { qint64(3000000002), QVariant(), QVariant(), QVariant(), QVariant(), QVariant() }));
    // Empty text in both text columns: nombre is expected as a blank, but notas stays empty and
    // must not turn into Null.
    QVERIFY(
        ejecutar(t->database(), QStringLiteral("INSERT INTO clientes VALUES (?, ?, ?, ?, ?, ?)"),
                 { qint64(3000000003), QStringLiteral(""), 0, QDate(1999, 12, 31), QStringLiteral(""), 0 }));
    // The key is 1099511627776, beyond 32 bits, and 12.5 is exact in binary, so both can be
    // compared as text.
    QVERIFY(ejecutar(t->database(), QStringLiteral("INSERT INTO cuentas VALUES (?, ?)"),
                     { qint64(1) << 40, 12.5 }));

    // Declared after the environment, so the connection is closed before the folders holding the
    // file are let go.
    FicheroEscritorio f(e.carpetas().root() + QStringLiteral("/destino.xel"));
    // SQLite does not enforce a VARCHAR length, so a name of five characters in the result can
    // only come from the copy, not from the engine.
    QVERIFY(crearTablas(f.db(), 5, true));
    // This row must be gone afterwards: a copy replaces the target's rows and does not add to
    // them.
    QVERIFY(ejecutar(f.db(), QStringLiteral("INSERT INTO cuentas VALUES (1, 0)")));

    OConexionBasedatos o;
    cargarServidor(o, *t);
    Compactacion c(o);
    QVERIFY2(c.CopiarMySQL2Access(t->databaseName(), f.ruta()), qPrintable(e.mensajes().texts().join(u'|')));
    QVERIFY(!c.ventanaCopia().visible());
    // The bar's maximum is the number of tables to copy, here clientes and cuentas. It can still
    // be read once the window is hidden.
    QCOMPARE(c.ventanaCopia().ProgresoTabla.maximo, 2);
    QCOMPARE(c.ventanaCopia().LabelBaseDatos, QStringLiteral("Copiando Base de Datos: ") + t->databaseName());

    // Text cut to the desktop size, Null and empty text as one blank, a Null
    // yes/no column as false, other columns as they were.
    QCOMPARE(filas(f.db(),
                   QStringLiteral("SELECT idcliente, nombre, activo, alta, notas, tipo FROM clientes "
                                  "ORDER BY idcliente")),
             (QStringList { QStringLiteral("3000000001|Peñís|-1|2024-02-29|acentos: áéíóú|7"),
                            QStringLiteral("3000000002| |0|<null>|<null>|<null>"),
                            QStringLiteral("3000000003| |0|1999-12-31||0") }));
    QCOMPARE(filas(f.db(), QStringLiteral("SELECT idcuenta, saldo FROM cuentas")),
             QStringList { QStringLiteral("1099511627776|12.5") });
}

void TestCompactacion::copyDesktopToServer()
{
    if (testsupport::engineUnderTest() == Engine::SQLite)
        QSKIP("needs a server engine");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(crearTablas(t->database(), 50, true));
    // A row that the source lacks, to show that the target table is emptied before it is filled.
    QVERIFY(ejecutar(t->database(), QStringLiteral("INSERT INTO clientes (idcliente, nombre) VALUES (?, ?)"),
                     { qint64(9), QStringLiteral("borrado por la copia") }));

    FicheroEscritorio f(e.carpetas().root() + QStringLiteral("/origen.xel"));
    QVERIFY(crearTablas(f.db(), 50, true));
    // The desktop file holds the date as ISO text, and the server must end up with a real date in
    // its DATE column. The Null in activo is expected as 0, the one in tipo as Null.
    QVERIFY(ejecutar(f.db(), QStringLiteral("INSERT INTO clientes VALUES (?, ?, ?, ?, ?, ?)"),
                     { qint64(4000000001), QStringLiteral("Ángel Muñoz"), QVariant(),
                       QStringLiteral("2023-12-31"), QVariant(), QVariant() }));
    // Empty text stays empty in this direction, whereas the copy to the desktop turns an empty
    // nombre into a blank.
    QVERIFY(ejecutar(f.db(), QStringLiteral("INSERT INTO clientes VALUES (?, ?, ?, ?, ?, ?)"),
                     { qint64(4000000002), QStringLiteral(""), -1, QVariant(), QStringLiteral("€ y ü"), 3 }));
    QVERIFY(
        ejecutar(f.db(), QStringLiteral("INSERT INTO cuentas VALUES (?, ?)"), { qint64(4000000003), -1.25 }));

    OConexionBasedatos o;
    cargarServidor(o, *t);
    Compactacion c(o);
    QVERIFY2(c.CopiarAcces2Mysql(t->databaseName(), f.ruta()), qPrintable(e.mensajes().texts().join(u'|')));
    QCOMPARE(filas(t->database(),
                   QStringLiteral("SELECT idcliente, nombre, activo, alta, notas, tipo FROM clientes "
                                  "ORDER BY idcliente")),
             (QStringList { QStringLiteral("4000000001|Ángel Muñoz|0|2023-12-31|<null>|<null>"),
                            QStringLiteral("4000000002||-1|<null>|€ y ü|3") }));
    QCOMPARE(filas(t->database(), QStringLiteral("SELECT idcuenta, saldo FROM cuentas")),
             QStringList { QStringLiteral("4000000003|-1.25") });
    QVERIFY(e.mensajes().texts().isEmpty());
}

void TestCompactacion::failedTableRollsBackAndNextIsCopied()
{
    if (testsupport::engineUnderTest() == Engine::SQLite)
        QSKIP("needs a server engine");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(crearTablas(t->database(), 50, true));
    // This row has to survive. The copy empties the table before filling it, so it can only be
    // there afterwards if the emptying is undone together with the failed inserts.
    QVERIFY(ejecutar(t->database(), QStringLiteral("INSERT INTO clientes (idcliente, nombre) VALUES (?, ?)"),
                     { qint64(9), QStringLiteral("previo") }));

    // The desktop tables have no key: clientes holds the same key twice.
    FicheroEscritorio f(e.carpetas().root() + QStringLiteral("/duplicado.xel"));
    QVERIFY(crearTablas(f.db(), 50, false));
    // The first of the two rows fits the server's key and the second breaks it, so the failure
    // comes when part of the table is already written.
    for (const QString &nombre : { QStringLiteral("uno"), QStringLiteral("dos") })
        QVERIFY(ejecutar(f.db(), QStringLiteral("INSERT INTO clientes (idcliente, nombre) VALUES (?, ?)"),
                         { qint64(4000000001), nombre }));
    QVERIFY(
        ejecutar(f.db(), QStringLiteral("INSERT INTO cuentas VALUES (?, ?)"), { qint64(4000000003), 2.0 }));

    OConexionBasedatos o;
    cargarServidor(o, *t);
    Compactacion c(o);
    // One failed table makes the whole result false, even though the other table is copied.
    QVERIFY(!c.CopiarAcces2Mysql(t->databaseName(), f.ruta()));
    QCOMPARE(filas(t->database(), QStringLiteral("SELECT idcliente, nombre FROM clientes")),
             QStringList { QStringLiteral("9|previo") });
    // Each table stands on its own: cuentas is stored although clientes was rolled back. The value
    // 2.0 reads back as "2".
    QCOMPARE(filas(t->database(), QStringLiteral("SELECT idcuenta, saldo FROM cuentas")),
             QStringList { QStringLiteral("4000000003|2") });
    // One failed table gives one message; the table that was copied adds none.
    QCOMPARE(e.mensajes().count(), 1);
    QCOMPARE(e.mensajes().last().icon, MessageIcon::Critical);
    QVERIFY2(e.mensajes().last().text.startsWith(QStringLiteral("Error en CopiarAccess_Tabla2MySQL_Tabla: ")),
             qPrintable(e.mensajes().last().text));

    // The other way the same: the desktop table keeps its rows.
    e.mensajes().clear();
    // The first desktop file is still open, so this one needs another file name to get a
    // connection of its own.
    FicheroEscritorio g(e.carpetas().root() + QStringLiteral("/conclave.xel"));
    QVERIFY(crearTablas(g.db(), 50, true));
    // The desktop row has key 1 and the server's has key 9, so the check below can tell which
    // side's rows are in the table.
    QVERIFY(
        ejecutar(g.db(), QStringLiteral("INSERT INTO clientes (idcliente, nombre) VALUES (1, 'previo')")));
    // The server's table now has a column that the desktop's lacks, and this is what makes
    // clientes fail in this direction.
    QVERIFY(ejecutar(t->database(), QStringLiteral("ALTER TABLE clientes ADD COLUMN sobrante INTEGER")));
    QVERIFY(!c.CopiarMySQL2Access(t->databaseName(), g.ruta()));
    QCOMPARE(filas(g.db(), QStringLiteral("SELECT idcliente, nombre FROM clientes")),
             QStringList { QStringLiteral("1|previo") });
    // The row comes from the first half of the test, which left it in the server's cuentas; that
    // table still copies after the failure of clientes.
    QCOMPARE(filas(g.db(), QStringLiteral("SELECT idcuenta, saldo FROM cuentas")),
             QStringList { QStringLiteral("4000000003|2") });
    QCOMPARE(e.mensajes().count(), 1);
    QVERIFY2(e.mensajes().last().text.startsWith(QStringLiteral(
                 "Error en CopiarMySQL_Tabla2Access_Tabla: En la tabla 'clientes'. Descripción del Error: ")),
             qPrintable(e.mensajes().last().text));
}

// A target whose link is lost before the copy is told as a failed read of
// the table's columns, with its cause, not as a table it lacks; its rows stay.
void TestCompactacion::lostTargetIsNoMissingTable()
{
    // This test has no skip: it calls the row copy directly with two connections, so it needs no
    // server settings and runs on SQLite too.
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(crearTablas(t->database(), 50, true));
    QVERIFY(ejecutar(t->database(), QStringLiteral("INSERT INTO clientes (idcliente, nombre) VALUES (9, 'previo')")));
    FicheroEscritorio f(e.carpetas().root() + QStringLiteral("/origen.xel"));
    QVERIFY(crearTablas(f.db(), 50, true));
    QVERIFY(ejecutar(f.db(), QStringLiteral("INSERT INTO clientes (idcliente, nombre) VALUES (1, 'nuevo')")));

    // QSqlDatabase handles share one connection, so closing this copy closes the test database's
    // connection as well.
    QSqlDatabase destino = t->database();
    destino.close();
    QString error;
    const bool copiado
        = data::copiarFilasTabla(f.db(), destino, QStringLiteral("clientes"), data::OpcionesCopiaTabla(), &error);
    // The link is opened again before the results are checked, because the last check reads the
    // rows through it.
    QVERIFY(destino.open());
    QVERIFY(!copiado);
    const QString prefijo = QStringLiteral("no se pueden leer las columnas de la tabla clientes: ");
    // The message must go on after the prefix: the prefix alone would hide the cause.
    QVERIFY2(error.startsWith(prefijo) && error.size() > prefijo.size(), qPrintable(error));
    QCOMPARE(filas(destino, QStringLiteral("SELECT idcliente, nombre FROM clientes")),
             QStringList { QStringLiteral("9|previo") });
}

void TestCompactacion::recordsBarMovesEveryHundredRows()
{
    if (testsupport::engineUnderTest() == Engine::SQLite)
        QSKIP("needs a server engine");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(ejecutar(t->database(),
                     QStringLiteral("CREATE TABLE cuentas (idcuenta BIGINT NOT NULL PRIMARY KEY, "
                                    "saldo DOUBLE PRECISION)")));
    QVERIFY(t->database().transaction());
    // The halves are exact in binary, and 250 rows are two full steps of a hundred and a rest of
    // fifty.
    for (int i = 0; i < 250; ++i)
        QVERIFY(ejecutar(t->database(), QStringLiteral("INSERT INTO cuentas VALUES (?, ?)"),
                         { qint64(6000000000) + i, i * 0.5 }));
    QVERIFY(t->database().commit());
    FicheroEscritorio f(e.carpetas().root() + QStringLiteral("/barras.xel"));
    QVERIFY(ejecutar(f.db(),
                     QStringLiteral("CREATE TABLE cuentas (idcuenta BIGINT NOT NULL PRIMARY KEY, "
                                    "saldo DOUBLE PRECISION)")));
    OConexionBasedatos o;
    cargarServidor(o, *t);
    Compactacion c(o);
    QVERIFY(c.CopiarMySQL2Access(t->databaseName(), f.ruta()));
    QCOMPARE(c.ventanaCopia().ProgresoRegistros.maximo, 250);
    // The bar moves at rows 100 and 200. The last 50 rows do not fill a step, so it ends at 200
    // while its maximum is 250.
    QCOMPARE(c.ventanaCopia().ProgresoRegistros.posicion, 200);
    // The label keeps the last column copied, and saldo is the second of the two.
    QCOMPARE(c.ventanaCopia().LabelCampo, QStringLiteral("Copiando Campo saldo"));
    QCOMPARE(filas(f.db(), QStringLiteral("SELECT COUNT(*) FROM cuentas")),
             QStringList { QStringLiteral("250") });
}

void TestCompactacion::copyToMissingServerDatabaseCreatesMainOnly()
{
    if (testsupport::engineUnderTest() == Engine::SQLite)
        QSKIP("needs a server engine");
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    const bool mysql = t->engine() == Engine::MariaDB;
    // The installation: the administrator's settings and the program schema.
    const QString instalacion = e.carpetas().installDir();
    const QString esquemas = instalacion + u'/' + OConexionBasedatos::CarpetaEsquemas;
    // The folder must exist before the schema is copied into it, since QFile::copy does not create
    // folders.
    QVERIFY(QDir().mkpath(esquemas));
    {
        // The block ends the QFile's life, which flushes and closes the settings before the copy
        // reads them.
        QFile ini(instalacion + QStringLiteral("/instalacion.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[administrador]\nusuario=gestorprueba\ncontrasena=Clave-de-prueba 7\n");
    }
    const QString esquema = mysql ? OConexionBasedatos::EsquemaMySQL.toString()
                                  : OConexionBasedatos::EsquemaPostgreSQL.toString();
    // The schema comes from the build folder named by the environment variable. If the file is not
    // found there, the copy fails and the test stops before it touches the server.
    QVERIFY(QFile::copy(qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation/")
                            + OConexionBasedatos::CarpetaEsquemas + u'/' + esquema,
                        esquemas + u'/' + esquema));

    FicheroEscritorio f(e.carpetas().root() + QStringLiteral("/nueva.xel"));
    QVERIFY(ejecutar(f.db(),
                     QStringLiteral("CREATE TABLE agentes (idagente BIGINT NOT NULL PRIMARY KEY, "
                                    "nombre VARCHAR(150))")));
    QVERIFY(ejecutar(f.db(), QStringLiteral("INSERT INTO agentes VALUES (?, ?)"),
                     { qint64(7000000001), QStringLiteral("Agente Ibáñez") }));

    const QString nombre = t->databaseName() + QStringLiteral("_nueva");
    // The main database comes first and its two companions after it, so mid(1) below means the
    // companions.
    const QStringList nombres { nombre, QStringLiteral("fot") + nombre, QStringLiteral("disfact") + nombre };
    QSqlDatabase db = t->database();
    // MariaDB lists its databases in information_schema, PostgreSQL in pg_database. A query that
    // fails counts as "not there".
    const auto existe = [&](const QString &base) {
        QSqlQuery q(db);
        q.prepare(mysql ? QStringLiteral("SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?")
                        : QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
        q.addBindValue(base);
        return q.exec() && q.next();
    };
    // None of the names may be taken beforehand. This shows that the copy made the database found
    // later, and it keeps the clean-up from dropping one that was there before.
    for (const QString &base : nombres)
        QVERIFY2(!existe(base), qPrintable(base));

    OConexionBasedatos o;
    cargarServidor(o, *t);
    Compactacion c(o);
    // The outcome is stored and not checked here, because a failed QVERIFY leaves the function at
    // once and would skip the DROP statements below.
    const bool copiado = c.CopiarAcces2Mysql(nombre, f.ruta());
    const bool creada = existe(nombre);
    QStringList companeras;
    for (const QString &base : nombres.mid(1))
        if (existe(base))
            companeras << base;
    QString leido;
    if (creada) {
        OConexionBasedatos nueva;
        cargarServidor(nueva, *t);
        nueva.BaseDatos_NombreBaseDatos = nombre;
        // The string from CadenaConexion serves as the name of a registered connection, and
        // database() opens it if it is closed.
        QSqlDatabase n = QSqlDatabase::database(nueva.CadenaConexion());
        leido = filas(n, QStringLiteral("SELECT idagente, nombre FROM agentes")).join(u',');
        // PostgreSQL refuses to drop a database while a session is connected to it, so this one is
        // closed before the clean-up.
        n.close();
    }
    // The test removes what the run made, whatever the outcome.
    for (const QString &base : nombres)
        if (existe(base))
            ejecutar(db,
                     QStringLiteral("DROP DATABASE ") + (mysql ? u'`' + base + u'`' : u'"' + base + u'"'));

    // The checks start here, once the server is clean again. The recorded messages are shown if
    // the copy failed.
    QVERIFY2(copiado, qPrintable(e.mensajes().texts().join(u'|')));
    QVERIFY(creada);
    // Neither companion may exist: the copy creates just the main database.
    QCOMPARE(companeras, QStringList());
    QCOMPARE(leido, QStringLiteral("7000000001|Agente Ibáñez"));
}

void TestCompactacion::pictureIsSavedIntoCurrentRow()
{
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    // The three engines have no binary column type name in common, so the test picks one for each.
    const QString binario = t->engine() == Engine::PostgreSQL ? QStringLiteral("BYTEA")
        : t->engine() == Engine::MariaDB                      ? QStringLiteral("LONGBLOB")
                                                              : QStringLiteral("BLOB");
    QSqlDatabase db = t->database();
    QVERIFY(ejecutar(
        db, QStringLiteral("CREATE TABLE fotos (idfoto BIGINT NOT NULL PRIMARY KEY, foto %1)").arg(binario)));
    // The picture is left out and starts as Null, so bytes found later were written by the save.
    QVERIFY(ejecutar(db, QStringLiteral("INSERT INTO fotos (idfoto) VALUES (?)"), { qint64(8000000001) }));
    data::Recordset rs;
    QVERIFY(rs.open(db, QStringLiteral("SELECT idfoto, foto FROM fotos")));
    // The picture is written through this recordset, so a read-only one would make the rest of the
    // test meaningless.
    QVERIFY(rs.isUpdatable());
    OConexionBasedatos o;
    Compactacion c(o);

    // A Null picture leaves the row as it was.
    c.GuardarFoto(QVariant(), rs, QStringLiteral("foto"));
    // No edit may have been started; one left open would make a later update write to this row.
    QCOMPARE(rs.editMode(), data::Recordset::EditMode::None);

    QByteArray imagen("\xff\xd8\xff\xe0JFIF");
    // The zero byte is appended on its own because the constructor from a C string stops at the
    // first zero. The picture has 8 + 1 + 3000 = 3009 bytes, and one handled as text would end
    // after the eighth.
    imagen.append('\0').append(QByteArray(3000, '\x7f'));
    c.GuardarFoto(imagen, rs, QStringLiteral("foto"));
    QVERIFY2(e.mensajes().texts().isEmpty(), qPrintable(e.mensajes().texts().join(u'|')));
    // A fresh query reads the stored bytes from the database, not the recordset's own copy.
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT foto FROM fotos")) && q.next());
    QCOMPARE(q.value(0).toByteArray(), imagen);
    // The temporary file is expected to stay after the save.
    QVERIFY(QFile::exists(c.ficheroFotoTemporal()));
}

void TestCompactacion::duplicateErrorsOfEachEngine()
{
    Entorno e;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    // A primary key and a separate unique column, so that both ways of repeating a value can be
    // tried.
    QVERIFY(ejecutar(db,
                     QStringLiteral("CREATE TABLE claves (id BIGINT NOT NULL PRIMARY KEY, codigo VARCHAR(10) "
                                    "NOT NULL, UNIQUE (codigo))")));
    QVERIFY(ejecutar(db, QStringLiteral("INSERT INTO claves VALUES (5000000001, 'a')")));
    QSqlError error;
    // The key is repeated but the code is new, so just the primary key is broken. Passing error
    // keeps the expected failure out of the log.
    QVERIFY(!ejecutar(db, QStringLiteral("INSERT INTO claves VALUES (?, ?)"),
                      { qint64(5000000001), QStringLiteral("b") }, &error));
    QVERIFY2(Compactacion::Error_ExisteRegistro(error),
             qPrintable(error.nativeErrorCode() + u' ' + error.text()));
    // Now the key is new and the code "a" is repeated, so the unique column alone refuses the row.
    QVERIFY(!ejecutar(db, QStringLiteral("INSERT INTO claves VALUES (?, ?)"),
                      { qint64(5000000002), QStringLiteral("a") }, &error));
    QVERIFY2(Compactacion::Error_ExisteRegistro(error),
             qPrintable(error.nativeErrorCode() + u' ' + error.text()));
    // Other failures are no duplicates.
    QVERIFY(!ejecutar(db, QStringLiteral("INSERT INTO claves VALUES (?, ?)"),
                      { qint64(5000000003), QVariant() }, &error));
    // Null in a NOT NULL column also breaks a constraint, so the test for duplicates must look
    // closer than the general class of the error.
    QVERIFY2(!Compactacion::Error_ExisteRegistro(error),
             qPrintable(error.nativeErrorCode() + u' ' + error.text()));
    // A table that does not exist is a failure of the statement itself, with no constraint
    // involved.
    QVERIFY(!ejecutar(db, QStringLiteral("INSERT INTO no_existe VALUES (1)"), {}, &error));
    QVERIFY2(!Compactacion::Error_ExisteRegistro(error),
             qPrintable(error.nativeErrorCode() + u' ' + error.text()));
    // An empty error, as left by a statement that succeeded, is no duplicate either.
    QVERIFY(!Compactacion::Error_ExisteRegistro(QSqlError()));
}

void TestCompactacion::duplicateProviderNumbers_data()
{
    QTest::addColumn<qint64>("numero");
    QTest::addColumn<bool>("duplicado");
    // The numbers are the hexadecimal codes of the row names read as signed 32-bit values:
    // 80040E2F is 2147749423, and less 4294967296 it gives -2147217873.
    QTest::newRow("integrity violation 80040E2F") << qint64(-2147217873) << true;
    // This general failure code is expected to count as a duplicate too, so a true result for it
    // does not prove that a key was repeated.
    QTest::newRow("provider failure 80004005") << qint64(-2147467259) << true;
    QTest::newRow("conversion failure 80040E07") << qint64(-2147217913) << false;
    QTest::newRow("no error") << qint64(0) << false;
}

void TestCompactacion::duplicateProviderNumbers()
{
    QFETCH(qint64, numero);
    QFETCH(bool, duplicado);
    // This overload takes the bare number, so it needs no database and gives the same results
    // under each engine.
    QCOMPARE(Compactacion::Error_ExisteRegistro(numero), duplicado);
}

VENNICK_TEST_MAIN(TestCompactacion)
#include "tst_compactacion.moc"
