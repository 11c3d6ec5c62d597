// The engine differences of SqlDialect on each engine: the column catalogue,
// the server's databases, the whole-database statements; and the upkeep of a
// desktop file (compaction and integrity check) with their real outcome.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/mantenimiento.h"
#include "data/sqldialect.h"
#include "data/tests/support/programfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using data::SqlDialect;
using testsupport::Engine;

namespace {

using datatest::ejecutar;
using datatest::primerValor;

// A desktop file with a table of `filas` rows of 200 characters.
bool ficheroConFilas(const QString &fichero, int filas)
{
    // The connection name is kept in a variable because the same name must be given to
    // removeDatabase at the end.
    const QString nombre = QStringLiteral("relleno");
    // The result lives outside the inner block, which exists to destroy the QSqlDatabase and
    // QSqlQuery handles before the connection is removed. Qt warns about a connection still in use
    // otherwise.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(fichero);
        // The steps are chained, so the first failure skips the rest and reaches the return as
        // false. The transaction spans all the inserts, which spares SQLite a commit to disk for
        // each row.
        ok = db.open()
            && ejecutar(db, QStringLiteral("CREATE TABLE notas (id BIGINT PRIMARY KEY, texto VARCHAR(200))"))
            && db.transaction();
        QSqlQuery q(db);
        ok = ok && q.prepare(QStringLiteral("INSERT INTO notas (id, texto) VALUES (?, ?)"));
        // Ids run from 1 to `filas`. The fill letter changes with the row: row 1 is all 'b', row
        // 25 all 'z', row 26 all 'a'.
        for (int i = 1; ok && i <= filas; ++i) {
            q.addBindValue(qint64(i));
            q.addBindValue(QString(200, QLatin1Char('a' + i % 26)));
            ok = q.exec();
        }
        // Commit is reached only when each insert worked; after a failure the open transaction is
        // dropped when the connection closes.
        ok = ok && db.commit();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    return ok;
}

} // namespace

// QtTest runs the private slots in the order declared and pairs each `_data` slot with the test of
// the same name, calling that test once per row. Every test builds its own tables or file, so none
// depends on what another left behind. With Q_OBJECT inside a .cpp, the .moc include at the end is
// required.
class TstSqlDialect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columnasDeclaradas();
    void basesDeDatosDelServidor();
    void sentenciasDeLaBaseEntera();
    void claveComoTexto_data();
    void claveComoTexto();
    void compactacionDelFichero();
    void comprobacionDelFichero_data();
    void comprobacionDelFichero();
};

void TstSqlDialect::columnasDeclaradas()
{
    // Declared first so that it is destroyed last, after the database handles declared below it.
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    const SqlDialect &d = SqlDialect::forDatabase(db);
    // The engine's own date-time type replaces %1, and the table options go after the closing
    // bracket. They are appended after arg() has run, so they take no part in the substitution.
    QVERIFY(ejecutar(
        db,
        QStringLiteral("CREATE TABLE fichas (idficha BIGINT NOT NULL PRIMARY KEY, nombre VARCHAR(40), "
                       "activa SMALLINT DEFAULT -1, alta DATE, cambio %1)")
                .arg(d.dateTimeType())
            + d.tableOptions()));
    // The name in any case finds the table.
    const QList<SqlDialect::DeclaredColumn> columnas = d.declaredColumns(db, QStringLiteral("Fichas"));
    // Names are lowercased before comparing, so only the spelling and the declaration order count.
    // A matching list also proves there are five columns, which makes the at() calls below valid.
    QStringList nombres;
    for (const SqlDialect::DeclaredColumn &c : columnas)
        nombres << c.name.toLower();
    QCOMPARE(nombres, QStringList({ "idficha", "nombre", "activa", "alta", "cambio" }));
    const SqlDialect::DeclaredColumn &texto = columnas.at(1);
    // The length may come as a number or inside the type text, as in "varchar(40)"; either form is
    // accepted.
    QVERIFY2(texto.length == 40 || texto.type.contains(QLatin1String("(40)")), qPrintable(texto.type));
    QVERIFY2(columnas.at(2).type.toLower() == QLatin1String("smallint"), qPrintable(columnas.at(2).type));
    // Looking for "-1" inside the text allows for engines that dress the default up, such as
    // PostgreSQL's '-1'::integer.
    QVERIFY2(columnas.at(2).defaultText.contains(QLatin1String("-1")),
             qPrintable(columnas.at(2).defaultText));
    QVERIFY2(columnas.at(0).defaultText.isEmpty(), qPrintable(columnas.at(0).defaultText));
    QCOMPARE(columnas.at(3).type.toLower(), QStringLiteral("date"));

    // Starts with an old message so the next call has to clear it: a missing table gives an empty
    // list and no error.
    QString fallo = QStringLiteral("anterior");
    QVERIFY(d.declaredColumns(db, QStringLiteral("no_existe"), &fallo).isEmpty());
    QCOMPARE(fallo, QString());
    // A name that is no identifier is only a value here.
    QVERIFY(d.declaredColumns(db, QStringLiteral("fichas'); DROP TABLE fichas; --")).isEmpty());
    QVERIFY(d.tableExists(db, QStringLiteral("fichas")));

    // A catalogue query that fails is told as a failure, not as a missing table.
    db.close();
    // The list is empty here too, as for a missing table, so the message is the only thing that
    // tells the two cases apart.
    QVERIFY(d.declaredColumns(db, QStringLiteral("fichas"), &fallo).isEmpty());
    QVERIFY(!fallo.isEmpty());
}

void TstSqlDialect::basesDeDatosDelServidor()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    const SqlDialect &d = SqlDialect::forDatabase(db);
    const auto existe = d.databaseExistsQuery();
    const auto crear = d.createDatabaseStatement(d.quoteIdentifier(QStringLiteral("x")));
    // SQLite has no server holding several databases, so both statements must be absent and the
    // rest does not apply.
    if (t->engine() == Engine::SQLite) {
        QVERIFY(!existe);
        QVERIFY(!crear);
        return;
    }
    QVERIFY(existe && crear);
    // A valid value means the query returned a row, so the database exists. The name is bound as a
    // plain value, while CREATE and DROP below need it as a quoted identifier.
    const auto hay = [&](const QString &nombre) {
        return primerValor(db, *existe, { nombre }).isValid();
    };
    QVERIFY(hay(t->databaseName()));
    const QString nueva = t->databaseName() + QStringLiteral("_nueva");
    QVERIFY(!hay(nueva));

    QVERIFY(ejecutar(db, *d.createDatabaseStatement(d.quoteIdentifier(nueva))));
    QVERIFY(hay(nueva));
    // The new database holds UTF-8 text.
    const QVariant codificacion = primerValor(
        db,
        t->engine() == Engine::PostgreSQL
            ? QStringLiteral("SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = ?")
            : QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA "
                             "WHERE SCHEMA_NAME = ?"),
        { nueva });
    // Lowercased because PostgreSQL reports UTF8 in capitals. For MariaDB only utf8mb4 passes, the
    // character set that covers four-byte characters.
    QCOMPARE(codificacion.toString().toLower(),
             t->engine() == Engine::PostgreSQL ? QStringLiteral("utf8") : QStringLiteral("utf8mb4"));
    QVERIFY(ejecutar(db, QStringLiteral("DROP DATABASE ") + d.quoteIdentifier(nueva)));
    QVERIFY(!hay(nueva));
}

void TstSqlDialect::sentenciasDeLaBaseEntera()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    const SqlDialect &d = SqlDialect::forDatabase(db);
    QVERIFY(ejecutar(db, QStringLiteral("CREATE TABLE notas (id BIGINT PRIMARY KEY)") + d.tableOptions()));
    const auto vacuum = d.vacuumStatement();
    // The optional is empty on MariaDB alone. Where there is a statement it is also run, outside
    // any transaction begun here, since SQLite and PostgreSQL refuse VACUUM inside one.
    QCOMPARE(bool(vacuum), t->engine() != Engine::MariaDB);
    if (vacuum)
        QVERIFY(ejecutar(db, *vacuum));
    const auto comprobacion = d.integrityCheckStatement();
    QCOMPARE(bool(comprobacion), t->engine() == Engine::SQLite);
    if (comprobacion) {
        QCOMPARE(primerValor(db, *comprobacion).toString(), SqlDialect::integrityCheckPassed());
    }
}

void TstSqlDialect::claveComoTexto_data()
{
    QTest::addColumn<QString>("prefijo");
    QTest::addColumn<QList<qint64>>("claves");
    // Key 212 contains "12" but does not start with it, so it must stay out.
    QTest::newRow("two digits") << QStringLiteral("12") << QList<qint64> { 12, 123 };
    // 3000000001 is above 2147483647, the largest signed 32-bit value, so a cast through a
    // narrower integer would show.
    QTest::newRow("a 64-bit key") << QStringLiteral("30000000") << QList<qint64> { 3000000001 };
    QTest::newRow("whole key") << QStringLiteral("7") << QList<qint64> { 7 };
    // Taken as a wildcard, "%" would match all five keys; the expected list is empty.
    QTest::newRow("wildcard is plain") << QStringLiteral("%") << QList<qint64> {};
    QTest::newRow("not a number") << QStringLiteral("1a") << QList<qint64> {};
}

// A number column matched by prefix as text, the same on the three engines.
void TstSqlDialect::claveComoTexto()
{
    QFETCH(QString, prefijo);
    QFETCH(QList<qint64>, claves);
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    const SqlDialect &d = SqlDialect::forDatabase(db);
    QVERIFY(ejecutar(
        db, QStringLiteral("CREATE TABLE fichas (idficha BIGINT NOT NULL PRIMARY KEY)") + d.tableOptions()));
    for (const qint64 clave : { qint64(7), qint64(12), qint64(123), qint64(212), qint64(3000000001) })
        QVERIFY(ejecutar(db, QStringLiteral("INSERT INTO fichas (idficha) VALUES (?)"), { clave }));
    const QString condicion = d.prefixCondition(db, d.castToText(d.quoteIdentifier(u"idficha")));
    QSqlQuery q(db);
    QVERIFY(q.prepare(QStringLiteral("SELECT idficha FROM fichas WHERE ") + condicion
                      + QStringLiteral(" ORDER BY idficha")));
    // Fills the single placeholder that the condition brings into the SELECT.
    q.addBindValue(SqlDialect::prefixPattern(prefijo));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QList<qint64> halladas;
    while (q.next())
        halladas << q.value(0).toLongLong();
    // The lists are compared in order, which is why the query sorts by key and the expected keys
    // are written ascending.
    QCOMPARE(halladas, claves);
}

void TstSqlDialect::compactacionDelFichero()
{
    if (testsupport::engineUnderTest() != Engine::SQLite)
        QSKIP("desktop files only");
    testsupport::ScratchFolders scratch;
    const QString fichero = scratch.dataRoot() + QStringLiteral("/compactar.db");
    QVERIFY(ficheroConFilas(fichero, 2000));
    {
        const QString nombre = QStringLiteral("vaciar");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
            db.setDatabaseName(fichero);
            QVERIFY(db.open());
            // SQLite keeps the freed pages inside the file, so deleting 1990 of the 2000 rows does
            // not by itself make it smaller.
            QVERIFY(ejecutar(db, QStringLiteral("DELETE FROM notas WHERE id > 10")));
            db.close();
        }
        QSqlDatabase::removeDatabase(nombre);
    }
    const qint64 antes = QFileInfo(fichero).size();
    QString fallo;
    QVERIFY2(data::compactarFicheroSQLite(fichero, &fallo), qPrintable(fallo));
    const qint64 despues = QFileInfo(fichero).size();
    // The file must fall below a tenth of its size. It held some 400,000 bytes of text and keeps
    // about 2,000; with 4096-byte pages that is around three pages, 12,288 bytes, and ten times
    // that is still well under the start.
    QVERIFY2(despues * 10 < antes, qPrintable(QStringLiteral("%1 -> %2").arg(antes).arg(despues)));
    QVERIFY2(data::comprobarFicheroSQLite(fichero, &fallo), qPrintable(fallo));

    // A missing file is reported and not made.
    const QString falta = scratch.dataRoot() + QStringLiteral("/no-existe.db");
    fallo.clear();
    QVERIFY(!data::compactarFicheroSQLite(falta, &fallo));
    QVERIFY(fallo.contains(falta));
    // SQLite creates a missing file on opening by default, so a plain open would leave one here.
    QVERIFY(!QFileInfo::exists(falta));

    // A file that is no database.
    QFile basura(fichero);
    QVERIFY(basura.open(QIODevice::WriteOnly | QIODevice::Truncate));
    basura.write(QByteArray(8192, '\x5a'));
    basura.close();
    fallo.clear();
    QVERIFY(!data::compactarFicheroSQLite(fichero, &fallo));
    QVERIFY(!fallo.isEmpty());
}

void TstSqlDialect::comprobacionDelFichero_data()
{
    QTest::addColumn<QString>("dano"); // what is done to the file
    QTest::addColumn<bool>("sana");
    QTest::newRow("sound file") << QString() << true;
    QTest::newRow("a page of the table overwritten") << QStringLiteral("pagina") << false;
    QTest::newRow("no database at all") << QStringLiteral("basura") << false;
    QTest::newRow("missing file") << QStringLiteral("falta") << false;
}

void TstSqlDialect::comprobacionDelFichero()
{
    QFETCH(QString, dano);
    QFETCH(bool, sana);
    if (testsupport::engineUnderTest() != Engine::SQLite)
        QSKIP("desktop files only");
    testsupport::ScratchFolders scratch;
    const QString fichero = scratch.dataRoot() + QStringLiteral("/comprobar.db");
    QVERIFY(ficheroConFilas(fichero, 500));
    QFile f(fichero);
    if (dano == u"pagina") {
        // The page size is in the header (bytes 16 and 17, big-endian).
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray cabecera = f.read(100);
        // The quint8 casts stop a byte above 127 from turning negative before the shift. Bytes
        // 0x10 and 0x00 give 16 * 256 + 0 = 4096.
        const int pagina = (quint8(cabecera.at(16)) << 8) | quint8(cabecera.at(17));
        QVERIFY(f.size() > 6 * pagina);
        // Offset 4 * pagina is the start of the fifth page. The size check above guarantees that
        // it lies within the file, so the write replaces existing content, leaving the header and
        // the file length as they were.
        QVERIFY(f.seek(4 * pagina));
        f.write(QByteArray(pagina, '\x5a'));
        f.close();
    } else if (dano == u"basura") {
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, '\x5a'));
        f.close();
    } else if (dano == u"falta") {
        QVERIFY(f.remove());
    }
    QString fallo;
    QCOMPARE(data::comprobarFicheroSQLite(fichero, &fallo), sana);
    // The message must be empty exactly when the file is sound, so each failure also has to
    // explain itself.
    QVERIFY2(sana == fallo.isEmpty(), qPrintable(fallo));
    // The check neither creates a missing file nor removes a damaged one.
    QCOMPARE(QFileInfo::exists(fichero), dano != u"falta");
}

VENNICK_TEST_MAIN(TstSqlDialect)
#include "tst_sqldialect.moc"
