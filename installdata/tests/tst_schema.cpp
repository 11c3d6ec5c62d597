// The installation data: the three forms of the program database's schema
// script run on a fresh database of their engine, split the way the creation
// run splits them, and define the same tables and columns with 64-bit keys;
// the SQL splitter of the build tool; and the SQLite files the build makes.
#include "common/inifile.h"
#include "common/installationsettings.h"
#include "common/passwordhash.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "installdata/tools/sqlscript.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using data::OConexionBasedatos;
using testsupport::Engine;

namespace {

// table -> column -> type as the engine's catalogue names it (lower case)
using Catalogue = QMap<QString, QMap<QString, QString>>;

const QStringList &programTables()
{
    static const QStringList tables {
        QStringLiteral("contadorclaves"),
        QStringLiteral("version"),
        QStringLiteral("usuarios"),
        QStringLiteral("agentes"),
        QStringLiteral("usuarios2agentes"),
        QStringLiteral("accesos"),
        QStringLiteral("formularios"),
        QStringLiteral("grupos2accesos"),
        QStringLiteral("empresas"),
        QStringLiteral("tipomodelos"),
        QStringLiteral("tipotrimestres"),
        QStringLiteral("anomodelo"),
        QStringLiteral("modelo"),
        QStringLiteral("contablebpgc"),
        QStringLiteral("contablebalance"),
        QStringLiteral("contablepyg"),
        QStringLiteral("mod201p4"),
        QStringLiteral("mod201p5"),
        QStringLiteral("dinamico"),
        QStringLiteral("graficos"),
        QStringLiteral("graficosevolucion"),
        QStringLiteral("estructuradecostesvariables"),
        QStringLiteral("analisis"),
        QStringLiteral("cuerpoanalisis"),
        QStringLiteral("toc"),
        QStringLiteral("tipoerrores"),
        QStringLiteral("errores"),
        QStringLiteral("ayuda"),
        QStringLiteral("karn_politicas_estrategicas"),
        QStringLiteral("karn_definicion_proyecciones"),
        QStringLiteral("karn_griddatos"),
        QStringLiteral("karn_definiciongriddatos"),
        QStringLiteral("mobe_datos"),
        QStringLiteral("mobe_descripciones"),
        QStringLiteral("mobe_otros_gastos"),
        QStringLiteral("mobe_prestamoshipotecarios"),
        QStringLiteral("mobe_presupuesto_activo_fijo"),
        QStringLiteral("mobe_sueldos_y_salarios"),
    };
    return tables;
}

// Columns named id... that hold no record key: a help icon index, type codes.
bool holdsRecordKey(const QString &table, const QString &column)
{
    if (!column.startsWith(QLatin1String("id")))
        return false;
    static const QStringList codes { QStringLiteral("contadorclaves.id"), QStringLiteral("ayuda.idayuda"),
                                     QStringLiteral("tipomodelos.idtipomodelo"),
                                     QStringLiteral("analisis.idtipoanalisis") };
    return !codes.contains(table + u'.' + column);
}

// INTEGER is 64 bits on SQLite only.
bool is64Bit(Engine engine, const QString &type)
{
    return type == QLatin1String("bigint") || (engine == Engine::SQLite && type == QLatin1String("integer"));
}

QString buildDir()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR");
}

QString installationDir()
{
    return buildDir() + QStringLiteral("/installation");
}

QString schemaPath(Engine engine)
{
    const QString name = engine == Engine::PostgreSQL ? OConexionBasedatos::EsquemaPostgreSQL.toString()
        : engine == Engine::MariaDB                   ? OConexionBasedatos::EsquemaMySQL.toString()
                                                      : OConexionBasedatos::EsquemaSQLite.toString();
    return installationDir() + u'/' + OConexionBasedatos::CarpetaEsquemas + u'/' + name;
}

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The statements as the creation run sends them: PostgreSQL pieces cut at
// ");" ending a line, the text after the last one not run; MySQL table
// definitions cut at ") ENGINE=InnoDB;" ending a line, and the block after
// the last one cut at "COMMIT;". SQLite: the build tool's splitter.
QStringList creationStatements(Engine engine, const QString &text, QString *leftOver)
{
    QStringList statements;
    if (engine == Engine::SQLite)
        return installdata::splitSqlStatements(text);
    const QString terminator
        = engine == Engine::PostgreSQL ? QStringLiteral(");") : QStringLiteral(") ENGINE=InnoDB;");
    const QStringList pieces
        = text.split(QRegularExpression(QRegularExpression::escape(terminator) + QStringLiteral("\\r?\\n")));
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        statements << pieces.at(i) + terminator;
    if (engine == Engine::PostgreSQL) {
        *leftOver = pieces.last();
    } else {
        const QStringList chunks = pieces.last().split(QStringLiteral("COMMIT;"));
        for (const QString &chunk : chunks) {
            if (installdata::holdsStatement(chunk))
                statements << chunk;
        }
    }
    return statements;
}

bool runStatements(QSqlDatabase db, const QStringList &statements, QString *error)
{
    for (const QString &s : statements) {
        QSqlQuery q(db);
        if (!q.exec(s)) {
            *error = s + QStringLiteral("\n-> ") + q.lastError().text();
            return false;
        }
    }
    return true;
}

Catalogue readCatalogue(QSqlDatabase db, Engine engine)
{
    QString sql;
    switch (engine) {
    case Engine::SQLite:
        sql = QStringLiteral("SELECT m.name, p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p"
                             " WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        break;
    case Engine::PostgreSQL:
        sql = QStringLiteral("SELECT table_name, column_name, data_type FROM information_schema.columns"
                             " WHERE table_schema = current_schema()");
        break;
    case Engine::MariaDB:
        sql = QStringLiteral("SELECT table_name, column_name, data_type FROM information_schema.columns"
                             " WHERE table_schema = DATABASE()");
        break;
    }
    Catalogue c;
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning("catalogue: %s", qPrintable(q.lastError().text()));
    while (q.next()) {
        QString type = q.value(2).toString().toLower();
        type = type.left(type.indexOf(u'(')).trimmed(); // "varchar(50)" -> "varchar"
        c[q.value(0).toString()][q.value(1).toString()] = type;
    }
    return c;
}

// The SQLite script run into a scratch file, as the reference catalogue.
class ReferenceDatabase
{
public:
    explicit ReferenceDatabase(const QString &folder)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(folder + QStringLiteral("/referencia.sqlite"));
        QString error;
        m_ok = db.open() && installdata::runSqlScript(db, readText(schemaPath(Engine::SQLite)), &error);
        if (m_ok)
            m_catalogue = readCatalogue(db, Engine::SQLite);
        else
            m_error = error + db.lastError().text();
    }
    ~ReferenceDatabase()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    Catalogue catalogue() const { return m_catalogue; }

private:
    QString m_name = QStringLiteral("referencia");
    bool m_ok = false;
    QString m_error;
    Catalogue m_catalogue;
};

// A read-only connection to one built file, removed when it goes.
class BuiltFile
{
public:
    explicit BuiltFile(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_ok = QFile::exists(path) && db.open();
    }
    ~BuiltFile()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name = QStringLiteral("construido");
    bool m_ok = false;
};

QString names(const QStringList &list)
{
    return list.join(QStringLiteral(", "));
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitterCutsAtLineEndsOutsideQuotes_data();
    void splitterCutsAtLineEndsOutsideQuotes();
    void scriptBuildsProgramDatabase();
    void builtFileHoldsItsTables_data();
    void builtFileHoldsItsTables();
    void builtProgramDatabaseHoldsAdministrator_data();
    void builtProgramDatabaseHoldsAdministrator();
};

void TestSchema::splitterCutsAtLineEndsOutsideQuotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("statements");

    QTest::newRow("LF line ends") << QStringLiteral(
        "CREATE TABLE a (x INTEGER);\nINSERT INTO a VALUES (1);\n")
                                  << QStringList { QStringLiteral("CREATE TABLE a (x INTEGER);"),
                                                   QStringLiteral("INSERT INTO a VALUES (1);") };
    QTest::newRow("CRLF line ends and trailing blanks")
        << QStringLiteral("SELECT 1; \r\nSELECT 2;\r\n")
        << QStringList { QStringLiteral("SELECT 1;"), QStringLiteral("SELECT 2;") };
    QTest::newRow("semicolon inside a line is no cut")
        << QStringLiteral("SELECT 1; SELECT 2;\n") << QStringList { QStringLiteral("SELECT 1; SELECT 2;") };
    QTest::newRow("semicolon ending a line inside quoted text")
        << QStringLiteral("INSERT INTO a VALUES ('uno;\ndos', 'it''s;\n');\n")
        << QStringList { QStringLiteral("INSERT INTO a VALUES ('uno;\ndos', 'it''s;\n');") };
    QTest::newRow("comments: their semicolons and quotes do not count")
        << QStringLiteral("-- don't cut here;\nSELECT 1;\n-- the end;\n")
        << QStringList { QStringLiteral("-- don't cut here;\nSELECT 1;") };
    QTest::newRow("last statement without line end")
        << QStringLiteral("SELECT 1;\nSELECT 2;")
        << QStringList { QStringLiteral("SELECT 1;"), QStringLiteral("SELECT 2;") };
    QTest::newRow("only blanks and comments") << QStringLiteral("\n-- nada\n  \n") << QStringList {};
}

void TestSchema::splitterCutsAtLineEndsOutsideQuotes()
{
    QFETCH(QString, text);
    QFETCH(QStringList, statements);
    const QStringList got = installdata::splitSqlStatements(text);
    QVERIFY2(got == statements, qPrintable(QStringLiteral("text %1 gave [%2]").arg(text, names(got))));
}

void TestSchema::scriptBuildsProgramDatabase()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    const Engine engine = t->engine();
    QSqlDatabase db = t->database();

    const QString path = schemaPath(engine);
    const QString text = readText(path);
    QVERIFY2(!text.isEmpty(), qPrintable(QStringLiteral("no script at %1").arg(path)));

    // Run exactly as the creation run splits it.
    QString leftOver;
    const QStringList statements = creationStatements(engine, text, &leftOver);
    QVERIFY2(statements.size() > programTables().size(),
             qPrintable(QStringLiteral("%1 gave only %2 statements").arg(path).arg(statements.size())));
    QVERIFY2(!installdata::holdsStatement(leftOver),
             qPrintable(QStringLiteral("text after the last terminator is never run: %1").arg(leftOver)));
    QString error;
    QVERIFY2(runStatements(db, statements, &error), qPrintable(error));

    // Every table, spelt in lower case, and no other.
    const Catalogue catalogue = readCatalogue(db, engine);
    QStringList expected = programTables();
    expected.sort();
    QStringList got = catalogue.keys();
    got.sort();
    QVERIFY2(got == expected,
             qPrintable(QStringLiteral("%1 tables: [%2]\nexpected: [%3]")
                            .arg(testsupport::engineName(engine), names(got), names(expected))));

    // The same columns as the SQLite form; keys, yes/no columns and dates
    // with their types.
    ReferenceDatabase reference(scratch.dataRoot());
    QVERIFY2(reference.ok(), qPrintable(reference.error()));
    const Catalogue sqlite = reference.catalogue();
    for (const QString &table : expected) {
        const QStringList columns = catalogue.value(table).keys();
        const QStringList sqliteColumns = sqlite.value(table).keys();
        QVERIFY2(columns == sqliteColumns,
                 qPrintable(
                     QStringLiteral("%1.%2: [%3]\nSQLite form: [%4]")
                         .arg(testsupport::engineName(engine), table, names(columns), names(sqliteColumns))));
        for (const QString &column : columns) {
            const QString type = catalogue.value(table).value(column);
            if (holdsRecordKey(table, column))
                QVERIFY2(is64Bit(engine, type),
                         qPrintable(QStringLiteral("key column %1.%2 is %3").arg(table, column, type)));
        }
    }
    const QStringList typed[] = {
        { QStringLiteral("empresas"), QStringLiteral("observacion"), QStringLiteral("smallint") },
        { QStringLiteral("anomodelo"), QStringLiteral("validado"), QStringLiteral("smallint") },
        { QStringLiteral("cuerpoanalisis"), QStringLiteral("apaisado"), QStringLiteral("smallint") },
        { QStringLiteral("usuarios"), QStringLiteral("imagen"), QStringLiteral("smallint") },
        { QStringLiteral("anomodelo"), QStringLiteral("ano"), QStringLiteral("date") },
        { QStringLiteral("version"), QStringLiteral("fechaversion"), QStringLiteral("date") },
        { QStringLiteral("contadorclaves"), QStringLiteral("ultimaclave"), QStringLiteral("bigint") },
    };
    for (const QStringList &c : typed) {
        const QString type = catalogue.value(c.at(0)).value(c.at(1));
        QVERIFY2(type == c.at(2),
                 qPrintable(QStringLiteral("%1.%2 is %3, not %4").arg(c.at(0), c.at(1), type, c.at(2))));
    }

    // One version row, dated as the schema.
    QSqlQuery q(db);
    QVERIFY2(q.exec(QStringLiteral("SELECT fechaversion, version FROM version")),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDate(), QDate(2026, 12, 15));
    QVERIFY(!q.value(1).toString().isEmpty());
    QVERIFY2(!q.next(), "version holds more than one row");
    q.finish();

    // The record-key counter: one row at the floor of the installation keys.
    QVERIFY(q.exec(QStringLiteral("SELECT id, ultimaclave FROM contadorclaves")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toLongLong(), OConexionBasedatos::SueloClavesInstalacion);
    QVERIFY(!q.next());
    q.finish();

    // No administrator: the creation run inserts it.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM usuarios")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    q.finish();

    // Keys are 64 bits end to end: every key column of every table with a
    // one-column key takes a value above 2^62 and gives it back.
    const qint64 big = qint64(1) << 62;
    for (const QString &table : expected) {
        if (table == QLatin1String("contadorclaves") || table == QLatin1String("ayuda"))
            continue;
        QStringList keys;
        for (const QString &column : catalogue.value(table).keys()) {
            if (holdsRecordKey(table, column))
                keys << column;
        }
        if (keys.isEmpty())
            continue;
        QSqlQuery ins(db);
        ins.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + keys.join(u',')
                    + QStringLiteral(") VALUES (") + QStringList(keys.size(), QStringLiteral("?")).join(u',')
                    + u')');
        for (qsizetype i = 0; i < keys.size(); ++i)
            ins.addBindValue(big + 1 + i);
        QVERIFY2(ins.exec(), qPrintable(table + QStringLiteral(": ") + ins.lastError().text()));
        QSqlQuery sel(db);
        QVERIFY2(sel.exec(QStringLiteral("SELECT ") + keys.join(u',') + QStringLiteral(" FROM ") + table),
                 qPrintable(sel.lastError().text()));
        QVERIFY(sel.next());
        for (qsizetype i = 0; i < keys.size(); ++i)
            QVERIFY2(
                sel.value(int(i)).toLongLong() == big + 1 + i,
                qPrintable(
                    QStringLiteral("%1.%2 gave %3").arg(table, keys.at(i), sel.value(int(i)).toString())));
    }

    if (engine == Engine::MariaDB) {
        // InnoDB for rollback; text columns in utf8mb4.
        QSqlQuery m(db);
        QVERIFY(m.exec(QStringLiteral("SELECT table_name, engine FROM information_schema.tables"
                                      " WHERE table_schema = DATABASE()")));
        while (m.next())
            QVERIFY2(
                m.value(1).toString().compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0,
                qPrintable(QStringLiteral("%1 uses %2").arg(m.value(0).toString(), m.value(1).toString())));
        m.finish();
        QVERIFY(m.exec(QStringLiteral(
            "SELECT table_name, column_name, character_set_name FROM information_schema.columns"
            " WHERE table_schema = DATABASE() AND character_set_name IS NOT NULL")));
        int textColumns = 0;
        while (m.next()) {
            ++textColumns;
            QVERIFY2(
                m.value(2).toString() == QLatin1String("utf8mb4"),
                qPrintable(QStringLiteral("%1.%2 is %3")
                               .arg(m.value(0).toString(), m.value(1).toString(), m.value(2).toString())));
        }
        QVERIFY(textColumns > 0);

        // Text beyond the basic plane is kept.
        QSqlQuery w(db);
        const QString name = QStringLiteral("Compañía 😀");
        w.prepare(QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (7, ?)"));
        w.addBindValue(name);
        QVERIFY2(w.exec(), qPrintable(w.lastError().text()));
        QVERIFY(w.exec(QStringLiteral("SELECT nombre FROM empresas WHERE idempresa = 7")));
        QVERIFY(w.next());
        QCOMPARE(w.value(0).toString(), name);
    }
}

void TestSchema::builtFileHoldsItsTables_data()
{
    if (testsupport::engineUnderTest() != Engine::SQLite)
        QSKIP("the built files are SQLite files: checked once, in the SQLite run");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("tables");

    const QStringList catalogue { QStringLiteral("analisis"), QStringLiteral("analisis_a_realizar"),
                                  QStringLiteral("contadorclaves"), QStringLiteral("grupoanalisis"),
                                  QStringLiteral("grupoanalisis2analisis") };
    QTest::newRow("report variables and data checks")
        << QStringLiteral("datoslocales/v2008.xel")
        << QStringList { QStringLiteral("contablebpgc"),   QStringLiteral("errores"),
                         QStringLiteral("tipoerrores"),
                         QStringLiteral("tipotrimestres"), QStringLiteral("variables"),
                         QStringLiteral("variablesn_1"),   QStringLiteral("variablesn_2"),
                         QStringLiteral("variablesn_3"),   QStringLiteral("variablesn_4"),
                         QStringLiteral("variablesn_5") };
    QTest::newRow("help texts") << QStringLiteral("datoslocales/h2008")
                                << QStringList { QStringLiteral("ayuda") };
    QTest::newRow("analyses catalogue, 2007 plan") << QStringLiteral("datoslocales/a2008.xel") << catalogue;
    QTest::newRow("analyses catalogue, 1990 plan") << QStringLiteral("datoslocales/a2007.xel") << catalogue;
    QTest::newRow("reference tables") << QStringLiteral("datoslocales/data/tablas.mdb")
                                      << QStringList { QStringLiteral("deduccioneshipoteca") };
    for (const char *database : { "halvex", "merovane", "quintara" }) {
        QStringList tables = programTables();
        tables.sort();
        QTest::newRow(qPrintable(QStringLiteral("desktop program database %1").arg(QLatin1String(database))))
            << QStringLiteral("datos/%1vista").arg(QLatin1String(database)) << tables;
    }
}

void TestSchema::builtFileHoldsItsTables()
{
    QFETCH(QString, file);
    QFETCH(QStringList, tables);
    const QString path = installationDir() + u'/' + file;
    BuiltFile built(path);
    QVERIFY2(built.ok(), qPrintable(QStringLiteral("cannot open %1").arg(path)));
    QStringList got = readCatalogue(built.db(), Engine::SQLite).keys();
    got.sort();
    QVERIFY2(got == tables, qPrintable(QStringLiteral("%1: [%2]").arg(file, names(got))));

    if (file.endsWith(QLatin1String("v2008.xel"))) {
        // The seven period codes, the date range under its name.
        QSqlQuery q(built.db());
        QVERIFY(q.exec(QStringLiteral("SELECT valor, nombre FROM tipotrimestres ORDER BY valor")));
        QStringList periods;
        while (q.next())
            periods << q.value(0).toString() + u'=' + q.value(1).toString();
        QCOMPARE(periods,
                 QStringList({ QStringLiteral("0=Trimestre Inicial"), QStringLiteral("1=1º Trimestre"),
                               QStringLiteral("2=2º Trimestre"), QStringLiteral("3=3º Trimestre"),
                               QStringLiteral("4=4º Trimestre"), QStringLiteral("5=Año Completo"),
                               QStringLiteral("6=Entre Fechas") }));
    }
}

void TestSchema::builtProgramDatabaseHoldsAdministrator_data()
{
    if (testsupport::engineUnderTest() != Engine::SQLite)
        QSKIP("the built files are SQLite files: checked once, in the SQLite run");
    QTest::addColumn<QString>("file");
    for (const char *database : { "halvex", "merovane", "quintara" })
        QTest::newRow(database) << QStringLiteral("datos/%1vista").arg(QLatin1String(database));
}

void TestSchema::builtProgramDatabaseHoldsAdministrator()
{
    QFETCH(QString, file);
    const common::IniFile ini(installationDir() + u'/' + common::InstallationSettings::FileName);
    const QString user = ini.value(common::InstallationSettings::SectionAdministrator,
                                   common::InstallationSettings::KeyUser);
    const QString password = ini.value(common::InstallationSettings::SectionAdministrator,
                                       common::InstallationSettings::KeyPassword);
    QVERIFY(!user.isEmpty() && !password.isEmpty());

    BuiltFile built(installationDir() + u'/' + file);
    QVERIFY2(built.ok(), qPrintable(file));
    // The same join as the sign-in: a user without person and link rows
    // could not sign in.
    QSqlQuery q(built.db());
    QVERIFY2(
        q.exec(QStringLiteral("SELECT usuarios.usuario, usuarios.contrasena, usuarios.imagen, agentes.nombre"
                              " FROM usuarios2agentes"
                              " INNER JOIN usuarios ON usuarios2agentes.idusuario = usuarios.idusuario"
                              " INNER JOIN agentes ON usuarios2agentes.idagente = agentes.idagente")),
        qPrintable(q.lastError().text()));
    QVERIFY2(q.next(), "no administrator row");
    QCOMPARE(q.value(0).toString(), user);
    const QString hash = q.value(1).toString();
    QVERIFY2(common::isPasswordHash(hash), "the password is not stored as a hash");
    QVERIFY2(hash != password, "the password is stored in the clear");
    QVERIFY2(common::verifyPassword(hash, password), "the stored hash does not verify");
    QVERIFY(!common::verifyPassword(hash, password + u'x'));
    QCOMPARE(q.value(2).toInt(), 1);
    QVERIFY2(!q.next(), "more than one user");
    q.finish();

    QVERIFY(q.exec(QStringLiteral("SELECT fechaversion FROM version")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDate(), QDate(2026, 12, 15));
}

VENNICK_TEST_MAIN(TestSchema)

#include "tst_schema.moc"
