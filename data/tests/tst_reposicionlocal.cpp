// The replacement of a local database by its installed copy: the file
// written beside the target and renamed over it, a failed copy leaving the
// old file whole, and a database object whose named connections (and the
// recordsets that look them up) read the new file afterwards.
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/reposicionlocal.h"
#include "data/tests/support/programfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// A SQLite file holding table prueba with one row `marca`.
bool crearBase(const QString &ruta, const QString &marca, QString *why)
{
    // SQLite creates a missing database file on open but not its folder, so the folder has to be
    // there first.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    // A file left from an earlier call would already hold the table and make CREATE TABLE fail.
    QFile::remove(ruta);
    const QString nombre = QStringLiteral("tst-reposicion-crear");
    bool ok = false;
    {
        // The handle and the query live in this inner block so that both are gone before
        // removeDatabase below; Qt warns about a connection still in use when a handle outlives
        // it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(ruta);
        ok = db.open();
        QSqlQuery q(db);
        // Each step runs only if the ones before it succeeded, so ok ends up false at the first
        // failure and the later statements are skipped.
        ok = ok && q.exec(QStringLiteral("CREATE TABLE prueba (marca VARCHAR(20))"));
        ok = ok && q.prepare(QStringLiteral("INSERT INTO prueba (marca) VALUES (?)"));
        q.addBindValue(marca);
        ok = ok && q.exec();
        // The reason is written on failure alone. It joins the query's and the connection's texts,
        // because a failed open shows in the second and a failed statement in the first.
        if (!ok)
            *why = q.lastError().text() + db.lastError().text();
        q.finish();
        db.close();
    }
    // Taking the connection out of Qt's list frees its fixed name, which the next call uses again:
    // preparar() calls this function twice in a row.
    QSqlDatabase::removeDatabase(nombre);
    return ok;
}

// Gives an empty string both when the query fails and when the table has no row, so a comparison
// with "viejo" or "nuevo" fails in either case.
QString marcaDe(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT marca FROM prueba")) && q.next() ? q.value(0).toString() : QString();
}

// The marker text for a file that cannot be opened keeps a missing file apart from an empty one in
// the comparisons.
QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ninguno>");
}

// Creates the folder as needed and cuts an existing file to nothing before writing. A short write
// counts as a failure, since the byte count must match the whole content.
bool escribir(const QString &ruta, const QByteArray &contenido)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenido) == contenido.size();
}

// A store that tells how often its indexes were dropped.
class AlmacenContado final : public common::MemoryReportVariables
{
public:
    AlmacenContado()
        : common::MemoryReportVariables(common::ProgramId::Halvex)
    { }
    // Counts the call instead of doing any work, so a test can tell a replacement that dropped the
    // indexes once (veces 1) from a refused one (veces 0).
    void dropIndexes() override { ++veces; }
    int veces = 0;
};

// halvex's program context on scratch folders, its report database object
// on "v2008.xel" (holding "viejo") and the installed copy (holding "nuevo").
struct Entorno
{
    // Declared first, so the folders exist before the context and the database objects are built
    // and are destroyed after them.
    testsupport::ScratchFolders carpetas;
    common::ProgramContext contexto { common::ProgramId::Halvex };
    data::OConexionBasedatos informes;
    data::OConexionBasedatos ayuda;
    QString destino;
    QString origen;

    // Must run before any other use of the struct, as it fills destino and origen. A false result
    // with an empty reason means that the database object gave no file path.
    bool preparar(QString *why)
    {
        // The program context has to be set up on the scratch folders before the database objects
        // are prepared from it.
        datatest::prepararPrograma(contexto, carpetas);
        data::prepararBasesDatosLocales(contexto, informes, ayuda);
        informes.Eventos = false;
        QString nombre;
        // Both arguments are filled by the call. Only the second matters here: the test uses it as
        // the full path of the file that the object opens.
        informes.CadenaConexion(nombre, destino);
        origen = data::carpetaLocalesInstalada(carpetas.installDir(), common::ProgramId::Halvex)
            + QStringLiteral("/v2008.xel");
        return !destino.isEmpty() && crearBase(destino, QStringLiteral("viejo"), why)
            && crearBase(origen, QStringLiteral("nuevo"), why);
    }
};

} // namespace

// The first tests work on plain files through reponerFichero; the later ones go through
// reponerBaseDatosLocal with real SQLite files and open connections, which Entorno sets up.
class TstReposicionLocal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void carpetaInstalada()
    {
        QCOMPARE(data::carpetaLocalesInstalada(QStringLiteral("/inst"), common::ProgramId::Halvex),
                 QStringLiteral("/inst/datoslocales/halvex"));
        QCOMPARE(data::carpetaLocalesInstalada(QStringLiteral("/inst"), common::ProgramId::Quintara),
                 QStringLiteral("/inst/datoslocales/quintara"));
    }

    // A new or existing target gets the copy; the old file's journals go,
    // the copy is writable and no temporary file stays beside it.
    void ficheroRepuesto_data()
    {
        // The row "origen de solo lectura" also has an old target, so it covers replacing a file
        // from a source without write permission.
        QTest::addColumn<bool>("existia");
        QTest::addColumn<bool>("soloLectura");
        QTest::newRow("nuevo") << false << false;
        QTest::newRow("sustituido") << true << false;
        QTest::newRow("origen de solo lectura") << true << true;
    }
    void ficheroRepuesto()
    {
        QFETCH(bool, existia);
        QFETCH(bool, soloLectura);
        testsupport::ScratchFolders carpetas;
        const QString origen = carpetas.installDir() + QStringLiteral("/datoslocales/halvex/v2008.xel");
        const QString destino = carpetas.dataRoot() + QStringLiteral("/halvex/datoslocales/v2008.xel");
        QVERIFY(escribir(origen, "instalado"));
        // A plain file copy in Qt takes over the permissions of its source, so a read-only source
        // could leave a database that nobody can write to. The WriteOwner check below guards
        // against that.
        if (soloLectura)
            QVERIFY(QFile::setPermissions(origen, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        if (existia) {
            // The old content is longer than the nine bytes of "instalado", so overwriting in
            // place without cutting the file would leave a tail and fail the comparison.
            QVERIFY(escribir(destino, "del usuario, más largo que la copia"));
            // SQLite takes a "-journal" file beside a database as belonging to it and may roll it
            // back into the file. One left from the old database could therefore damage the new
            // copy.
            QVERIFY(escribir(destino + QStringLiteral("-journal"), "diario viejo"));
        } else {
            // The folder is made even when no target exists: reponerFichero does not create it, as
            // the case "sincarpeta" of copiaFallida shows.
            QDir().mkpath(QFileInfo(destino).absolutePath());
        }
        QString motivo;
        QVERIFY2(data::reponerFichero(origen, destino, &motivo), qPrintable(motivo));
        QCOMPARE(leer(destino), QByteArray("instalado"));
        QVERIFY(!QFileInfo::exists(destino + QStringLiteral("-journal")));
        QVERIFY(QFileInfo(destino).permissions().testFlag(QFileDevice::WriteOwner));
        QCOMPARE(QDir(QFileInfo(destino).absolutePath()).entryList(QDir::Files),
                 QStringList { QStringLiteral("v2008.xel") });
    }

    // A copy that cannot be made leaves the old file as it was, with a reason.
    void copiaFallida_data()
    {
        // caso selects how the source and the target are laid out below; enElMotivo is a part of
        // the reason that the refusal must give.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("enElMotivo");
        QTest::newRow("sin copia instalada")
            << QStringLiteral("sinorigen") << QStringLiteral("copia instalada");
        QTest::newRow("el origen es una carpeta")
            << QStringLiteral("origencarpeta") << QStringLiteral("copia instalada");
        QTest::newRow("el destino es una carpeta")
            << QStringLiteral("destinocarpeta") << QStringLiteral("es una carpeta");
        QTest::newRow("sin carpeta de destino")
            << QStringLiteral("sincarpeta") << QStringLiteral("no se puede escribir");
    }
    void copiaFallida()
    {
        QFETCH(QString, caso);
        QFETCH(QString, enElMotivo);
        testsupport::ScratchFolders carpetas;
        const QString origen = carpetas.installDir() + QStringLiteral("/datoslocales/halvex/v2008.xel");
        QString destino = carpetas.dataRoot() + QStringLiteral("/halvex/datoslocales/v2008.xel");
        // A folder is created under the file's own name here, so the source path exists but is no
        // file. For "sinorigen" neither branch runs and nothing is written.
        if (caso == u"origencarpeta")
            QVERIFY(QDir().mkpath(origen));
        else if (caso != u"sinorigen")
            QVERIFY(escribir(origen, "instalado"));
        // Only the last branch leaves an old file at the target. The others put a folder in its
        // place or point to a path whose parent folder does not exist.
        if (caso == u"destinocarpeta")
            QVERIFY(QDir().mkpath(destino));
        else if (caso == u"sincarpeta")
            destino = carpetas.dataRoot() + QStringLiteral("/no/existe/v2008.xel");
        else
            QVERIFY(escribir(destino, "del usuario"));
        QString motivo;
        QVERIFY(!data::reponerFichero(origen, destino, &motivo));
        QVERIFY2(motivo.contains(enElMotivo), qPrintable(motivo));
        // In the two cases left out there was no old file, so there is no content to compare.
        if (caso != u"destinocarpeta" && caso != u"sincarpeta")
            QCOMPARE(leer(destino), QByteArray("del usuario"));
    }

    // Every connection of the program to the file reads the new one under its
    // own name: the object's shared connection, a recordset opened before
    // (requery), another object's connection; a closed one stays closed.
    void conexionesLeenElNuevo()
    {
        common::ScopedMessageRecorder mensajes;
        Entorno e;
        QString why;
        QVERIFY2(e.preparar(&why), qPrintable(why));

        QSqlDatabase compartida = e.informes.ConexionPersistente();
        QVERIFY(compartida.isOpen());
        // The name is kept because the checks after the replacement look the connection up again
        // by name, as other code of the program would.
        const QString nombreCompartida = compartida.connectionName();
        QCOMPARE(marcaDe(compartida), QStringLiteral("viejo"));
        data::Recordset rs;
        // Opened before the replacement on purpose: the requery below has to reach the new file
        // without the recordset being opened again.
        QVERIFY(rs.open(compartida, QStringLiteral("SELECT marca FROM prueba")));
        QCOMPARE(rs.value(u"marca").toString(), QStringLiteral("viejo"));

        // Another object on the same file, and a closed connection.
        const QString otra = QStringLiteral("tst-reposicion-otra");
        const QString cerrada = QStringLiteral("tst-reposicion-cerrada");
        for (const QString &n : { otra, cerrada }) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), n);
            db.setDatabaseName(e.destino);
            QVERIFY(db.open());
            QCOMPARE(marcaDe(db), QStringLiteral("viejo"));
        }
        // The second argument false returns the connection without opening it. With the default
        // true, the lookups in this test could open a closed connection and hide its real state.
        QSqlDatabase::database(cerrada, false).close();

        AlmacenContado almacen;
        QString motivo;
        QVERIFY2(data::reponerBaseDatosLocal(e.informes, e.origen, &almacen, &motivo), qPrintable(motivo));
        QCOMPARE(almacen.veces, 1);

        QVERIFY(rs.requery());
        QCOMPARE(rs.value(u"marca").toString(), QStringLiteral("nuevo"));
        QCOMPARE(e.informes.ConexionPersistente().connectionName(), nombreCompartida);
        QCOMPARE(marcaDe(QSqlDatabase::database(nombreCompartida, false)), QStringLiteral("nuevo"));
        // isOpen comes before the query so that a connection left closed shows up as such and not
        // as an empty mark.
        QVERIFY(QSqlDatabase::database(otra, false).isOpen());
        QCOMPARE(marcaDe(QSqlDatabase::database(otra, false)), QStringLiteral("nuevo"));
        QVERIFY(!QSqlDatabase::database(cerrada, false).isOpen());
        QCOMPARE(mensajes.count(), 0);

        // The replaced file takes writes.
        QSqlQuery q(QSqlDatabase::database(nombreCompartida, false));
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO prueba (marca) VALUES ('x')")),
                 qPrintable(q.lastError().text()));
        q.finish();
        // Connections are global to the process, so the two added here are removed by hand. The
        // handles are temporaries that end with their own statements, so none is alive when
        // removeDatabase runs.
        for (const QString &n : { otra, cerrada }) {
            QSqlDatabase::database(n, false).close();
            QSqlDatabase::removeDatabase(n);
        }
    }

    // A failed copy keeps the old file and its connections; the index stays.
    void fallidaConservaElViejo()
    {
        common::ScopedMessageRecorder mensajes;
        Entorno e;
        QString why;
        QVERIFY2(e.preparar(&why), qPrintable(why));
        QSqlDatabase compartida = e.informes.ConexionPersistente();
        data::Recordset rs;
        QVERIFY(rs.open(compartida, QStringLiteral("SELECT marca FROM prueba")));
        // Without the installed copy the replacement has to fail, while the shared connection and
        // the recordset are still open on the old file.
        QVERIFY(QFile::remove(e.origen));

        AlmacenContado almacen;
        QString motivo;
        QVERIFY(!data::reponerBaseDatosLocal(e.informes, e.origen, &almacen, &motivo));
        // The reason has to name the path of the copy that could not be read.
        QVERIFY2(motivo.contains(e.origen), qPrintable(motivo));
        QCOMPARE(almacen.veces, 0);
        // The requery shows that the recordset's connection still works after the failure, not
        // merely that the old file is on disk.
        QVERIFY(rs.requery());
        QCOMPARE(rs.value(u"marca").toString(), QStringLiteral("viejo"));
        QVERIFY(QSqlDatabase::database(compartida.connectionName(), false).isOpen());
    }

    // An object that opens no local file is refused, nothing touched.
    void objetoDeServidor()
    {
        Entorno e;
        QString why;
        QVERIFY2(e.preparar(&why), qPrintable(why));
        data::OConexionBasedatos servidor;
        servidor.Eventos = false;
        // With Access off the object stands for a server database, which has no local file to
        // replace.
        servidor.setAccess(false);
        QString motivo;
        // No index store is passed, so the refusal has to work without one.
        QVERIFY(!data::reponerBaseDatosLocal(servidor, e.origen, nullptr, &motivo));
        QCOMPARE(motivo, QStringLiteral("la base de datos no es un fichero local"));
    }
};

VENNICK_TEST_MAIN(TstReposicionLocal)
#include "tst_reposicionlocal.moc"
