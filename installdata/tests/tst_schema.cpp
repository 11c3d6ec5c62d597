// The installation data: the scripts made from the one description of the
// tables (the same bytes on every run), each form of the program database's
// script run on a fresh database of its engine, split the way the creation
// run splits them, giving the tables and columns of the description with
// 64-bit keys; the columns of the business plan's tables as its code names
// them; the SQL splitter of the build tool; and the SQLite files the build
// makes for each program.
#include "common/inifile.h"
#include "common/installationsettings.h"
#include "common/passwordhash.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"
#include "installdata/tests/builtfile.h"
#include "installdata/tools/schemasource.h"
#include "installdata/tools/sqlscript.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

// Returns an empty string when the variable is unset, so the paths built from it then start at
// "/installation" or "/installdata" and the first file opened there fails the test.
QString buildDir()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR");
}

// A file that cannot be opened gives an empty string, the same as an empty file, so callers that
// depend on the content check for emptiness first. The file is opened without the text flag: CRLF
// line ends arrive unchanged, which the connection template test compares byte for byte and
// creationStatements allows for.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The tables that a program's row files (*.filas, beside its content files)
// fill: their rows are compared with those files by tst_contenido.
QStringList rowFileTables(const QString &contentFolder)
{
    // The folder is searched with its subfolders, and the result follows the order of the
    // directory walk. The caller asks it for membership, so neither order nor duplicates matter.
    QStringList tables;
    QDirIterator it(contentFolder, { QStringLiteral("*.filas") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // With the multiline option ^ matches at the start of each line, so one row file may name
        // several tables. A line "tabla  ayuda x" gives "ayuda": the capture stops at the first
        // blank.
        static const QRegularExpression tabla(QStringLiteral("^tabla\\s+(\\S+)"),
                                              QRegularExpression::MultilineOption);
        auto m = tabla.globalMatch(readText(it.next()));
        while (m.hasNext())
            tables << m.next().captured(1);
    }
    return tables;
}

// The one description of the tables, read once.
const installdata::Schema &schemaSource()
{
    // The lambda runs on the first call and the result is shared by all later ones. A parse error
    // only warns here and returns what the parser had filled in so far, so a test that depends on
    // the description has to check it; scriptMatchesSchemaSource does so by requiring at least one
    // table.
    static const installdata::Schema schema = [] {
        installdata::Schema s;
        QString error;
        const QString path
            = qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/installdata/schema/esquema.txt");
        if (!installdata::parseSchema(readText(path), &s, &error))
            qWarning("%s: %s", qPrintable(path), qPrintable(error));
        return s;
    }();
    return schema;
}

// The names of the tables the description puts in one database, sorted, because callers compare
// the list directly with the sorted table names read from a catalogue.
QStringList tablesOf(const QString &database)
{
    QStringList names;
    for (const installdata::SchemaTable &t : schemaSource().tablesOf(database))
        names << t.name;
    names.sort();
    return names;
}

QStringList programTables()
{
    return tablesOf(QStringLiteral("programa"));
}

// Columns named id... that hold no record key: a help icon index, type codes,
// the code of an element of the local amortization catalogue.
bool holdsRecordKey(const QString &table, const QString &column)
{
    // A column counts as a record key by its prefix alone, less the exceptions listed as
    // "table.column". So analisis.idtipoanalisis is refused while another id... column of analisis
    // is accepted. The answer decides both which columns must be 64 bits wide and which ones
    // scriptBuildsProgramDatabase fills with large values, so a new id... column holding a code
    // has to be added to the list.
    if (!column.startsWith(QLatin1String("id")))
        return false;
    static const QStringList codes { QStringLiteral("contadorclaves.id"), QStringLiteral("ayuda.idayuda"),
                                     QStringLiteral("tipomodelos.idtipomodelo"),
                                     QStringLiteral("analisis.idtipoanalisis"),
                                     QStringLiteral("mobe_presupuesto_activo_fijo.idelemento_inversion") };
    return !codes.contains(table + u'.' + column);
}

// INTEGER is 64 bits on SQLite only.
bool is64Bit(Engine engine, const QString &type)
{
    // SQLite stores an integer in up to eight bytes whatever the declared type, and a numbered key
    // has to be declared INTEGER there to be the rowid. On PostgreSQL "integer" is 32 bits, so the
    // same word is refused for it.
    return type == QLatin1String("bigint") || (engine == Engine::SQLite && type == QLatin1String("integer"));
}

QString installationDir()
{
    return buildDir() + QStringLiteral("/installation");
}

// The installed script of an engine, the copy that the creation run reads, as opposed to the build
// tree's copy given by generatedScript. Any engine other than PostgreSQL and MariaDB gets the
// SQLite script.
QString schemaPath(Engine engine)
{
    const QString name = engine == Engine::PostgreSQL ? OConexionBasedatos::EsquemaPostgreSQL.toString()
        : engine == Engine::MariaDB                   ? OConexionBasedatos::EsquemaMySQL.toString()
                                                      : OConexionBasedatos::EsquemaSQLite.toString();
    return installationDir() + u'/' + OConexionBasedatos::CarpetaEsquemas + u'/' + name;
}

// The statements as the creation run sends them: PostgreSQL pieces cut at
// ");" ending a line, the text after the last one not run; MySQL table
// definitions cut at ") ENGINE=InnoDB;" ending a line, and the block after
// the last one cut at "COMMIT;". SQLite: the build tool's splitter.
QStringList creationStatements(Engine engine, const QString &text, QString *leftOver)
{
    // *leftOver is written for PostgreSQL alone; on the other two engines the caller's string
    // keeps the value it had. Callers pass an empty one, so a check on it passes there without
    // saying anything about the script.
    QStringList statements;
    if (engine == Engine::SQLite)
        return installdata::splitSqlStatements(text);
    // The terminator has to be escaped, as ")" is special in a pattern. Splitting removes the
    // terminator together with its line end, so the loop below puts the terminator back. On
    // PostgreSQL "A);\nB);\nrest" gives the pieces "A", "B" and "rest", hence the statements "A);"
    // and "B);" with "rest" left over.
    const QString terminator
        = engine == Engine::PostgreSQL ? QStringLiteral(");") : QStringLiteral(") ENGINE=InnoDB;");
    const QStringList pieces
        = text.split(QRegularExpression(QRegularExpression::escape(terminator) + QStringLiteral("\\r?\\n")));
    // The last piece is left out because no terminator followed it. A script whose final ");" has
    // no line end is not cut there, and that statement stays in the last piece.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        statements << pieces.at(i) + terminator;
    if (engine == Engine::PostgreSQL) {
        *leftOver = pieces.last();
    } else {
        // The COMMIT; markers are dropped and each chunk between them is sent as one string.
        const QStringList chunks = pieces.last().split(QStringLiteral("COMMIT;"));
        for (const QString &chunk : chunks) {
            // The text after the last COMMIT; is usually just a line end, and MySQL answers an
            // empty query with an error, so chunks without a statement are not sent.
            if (installdata::holdsStatement(chunk))
                statements << chunk;
        }
    }
    return statements;
}

// Stops at the first statement that fails, with its text and the engine's message in *error, which
// is left alone on success. Statements that ran before the failure are not undone here, so the
// database is then half made and of no further use to the test.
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

// Declared ahead of its definition because the constructor of ReferenceDatabase calls it, while
// the definition needs readDetail, which comes further down.
Catalogue readCatalogue(QSqlDatabase db, Engine engine);

// The SQLite script run into a scratch file, as the reference catalogue.
class ReferenceDatabase
{
public:
    // The connection is registered under the fixed name in m_name, so only one object of this
    // class may be alive at a time: a second one would replace the connection of the first. The
    // local handle ends with the constructor, and the destructor finds the connection again by
    // name.
    explicit ReferenceDatabase(const QString &folder)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(folder + QStringLiteral("/referencia.sqlite"));
        QString error;
        // When the file does not open, the script is not run and error stays empty; the message
        // then comes from the connection. When a statement fails, error holds what the script
        // runner reported. Both are joined for that reason.
        m_ok = db.open() && installdata::runSqlScript(db, readText(schemaPath(Engine::SQLite)), &error);
        if (m_ok)
            m_catalogue = readCatalogue(db, Engine::SQLite);
        else
            m_error = error + db.lastError().text();
    }
    ~ReferenceDatabase()
    {
        // The false keeps a closed connection from being opened again just to close it. The
        // temporary handle is gone at the end of this statement, which removeDatabase needs: Qt
        // warns that a connection is still in use when a handle to it exists.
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
    // Read once in the constructor and kept as a value, so it stays empty when ok() is false.
    // Check ok() first, or every table seems to be missing.
    Catalogue m_catalogue;
};

// table -> column -> "type|nullable|default|key|extra" as the engine's
// catalogue gives them; extra: SQLite "nocase", PostgreSQL "identity", MySQL
// "auto_increment" and the collation of text columns.
using Detail = QMap<QString, QMap<QString, QString>>;

// Both the catalogue read from an engine and the one expected from the description are written
// through here, so comparing two columns is comparing two strings. Empty parts keep their place: a
// numbered key on PostgreSQL is "bigint|not null||key|identity". The type has to stay first, since
// readCatalogue takes it from there.
QString describe(const QString &type, bool nullable, const QString &defaultValue, bool key,
                 const QString &extra)
{
    return QStringList { type, nullable ? QStringLiteral("null") : QStringLiteral("not null"), defaultValue,
                         key ? QStringLiteral("key") : QString(), extra }
        .join(u'|');
}

// The three queries return their columns in one order, so the loop below can read them alike:
// table, column, type, whether null is refused, default and whether it is in the key. From
// position 6 on the meaning depends on the engine.
Detail readDetail(QSqlDatabase db, Engine engine)
{
    QString sql;
    switch (engine) {
    case Engine::SQLite:
        sql = QStringLiteral("SELECT m.name, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk, m.sql"
                             " FROM sqlite_master m, pragma_table_info(m.name) p"
                             " WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        break;
    case Engine::PostgreSQL:
        // PostgreSQL constraint names are unique within a table, not within a schema, so the key
        // lookup matches schema and table as well as the name. As an EXISTS it yields a yes or no
        // per column and cannot multiply the rows.
        sql = QStringLiteral(
            "SELECT c.table_name, c.column_name, c.data_type, c.is_nullable = 'NO', c.column_default,"
            " EXISTS (SELECT 1 FROM information_schema.table_constraints t"
            "   JOIN information_schema.key_column_usage k ON k.constraint_name = t.constraint_name"
            "   AND k.table_schema = t.table_schema AND k.table_name = t.table_name"
            "   WHERE t.constraint_type = 'PRIMARY KEY' AND t.table_schema = c.table_schema"
            "   AND t.table_name = c.table_name AND k.column_name = c.column_name),"
            " c.is_identity, c.character_maximum_length"
            " FROM information_schema.columns c WHERE c.table_schema = current_schema()");
        break;
    case Engine::MariaDB:
        // column_type is read rather than data_type because it carries the length, as in
        // "varchar(50)", which the comparison with the description needs.
        sql = QStringLiteral(
            "SELECT table_name, column_name, column_type, is_nullable = 'NO', column_default,"
            " column_key = 'PRI', extra, collation_name"
            " FROM information_schema.columns WHERE table_schema = DATABASE()");
        break;
    }
    Detail d;
    QSqlQuery q(db);
    // A failed query only warns and leaves the result empty. The tests notice it through the
    // comparison, where each expected column then shows as "(missing)".
    if (!q.exec(sql))
        qWarning("catalogue: %s", qPrintable(q.lastError().text()));
    // These servers may report integer types with a display width, which says nothing about their
    // range. It is cut so that "bigint(20)" reads "bigint", while "varchar(50)" does not match and
    // keeps its length.
    static const QRegularExpression width(QStringLiteral("^(bigint|int|smallint)\\(\\d+\\)"));
    while (q.next()) {
        const QString table = q.value(0).toString();
        const QString column = q.value(1).toString();
        QString type = q.value(2).toString().toLower();
        QString defaultValue = q.value(4).toString();
        QString extra;
        if (engine == Engine::SQLite) {
            const QRegularExpression nocase(
                QStringLiteral("\\b%1\\s+[^,\\n]*COLLATE NOCASE").arg(QRegularExpression::escape(column)));
            if (nocase.match(q.value(6).toString()).hasMatch())
                extra = QStringLiteral("nocase");
        } else if (engine == Engine::PostgreSQL) {
            // data_type says just "character varying"; the length is in its own column, null for
            // types without one. Joined, a column of 50 characters reads "character varying(50)",
            // as expectedColumn writes it.
            if (!q.value(7).isNull())
                type += QStringLiteral("(%1)").arg(q.value(7).toInt());
            if (q.value(6).toString() == QLatin1String("YES"))
                extra = QStringLiteral("identity");
        } else {
            type.replace(width, QStringLiteral("\\1"));
            // MariaDB reports the default of a nullable column without one as the word NULL. It is
            // emptied so that it equals a column for which the description gives no default.
            if (defaultValue == QLatin1String("NULL"))
                defaultValue.clear();
            // A numbered key has no collation and a text column no extra, so one of the two parts
            // is usually empty; trimming removes the blank that joins them. The results are
            // "auto_increment" and "utf8mb4_unicode_ci".
            extra = QStringList { q.value(6).toString(), q.value(7).toString() }.join(u' ').trimmed();
        }
        // The query says whether null is refused and describe wants whether it is allowed, hence
        // the negation. SQLite gives the position in the key, 1 for the first column and 2 for the
        // second, and the other engines a yes or no, so the test is for more than zero.
        d[table][column] = describe(type, !q.value(3).toBool(), defaultValue, q.value(5).toInt() > 0, extra);
    }
    return d;
}

// The column types alone, without sizes ("varchar(50)" -> "varchar").
Catalogue readCatalogue(QSqlDatabase db, Engine engine)
{
    // The type is the first part of the description, cut at its parenthesis. Without a parenthesis
    // indexOf gives -1, and left(-1) returns the whole string, so "bigint" passes unchanged.
    Catalogue c;
    const Detail detail = readDetail(db, engine);
    for (auto table = detail.cbegin(); table != detail.cend(); ++table) {
        for (auto column = table->cbegin(); column != table->cend(); ++column) {
            const QString type = column->section(u'|', 0, 0);
            c[table.key()][column.key()] = type.left(type.indexOf(u'(')).trimmed();
        }
    }
    return c;
}

// The secondary indexes as "table.name(column)".
// One column of an index as the tests list them: "table.index(column)",
// " unique" after a unique key's.
QString indexEntry(const QString &table, const QString &index, const QString &column, bool unique)
{
    // The names read from an engine and those expected from the description both go through here,
    // so the lists compare as text. An index over two columns gives two entries with the same
    // table and index name; the position of a column within the index is not part of the entry.
    return QStringLiteral("%1.%2(%3)%4")
        .arg(table, index, column, unique ? QStringLiteral(" unique") : QString());
}

QStringList readIndexes(QSqlDatabase db, Engine engine)
{
    QString sql;
    switch (engine) {
    case Engine::SQLite:
        sql = QStringLiteral("SELECT m.tbl_name, m.name, i.name, l.\"unique\" FROM sqlite_master m, "
                             "pragma_index_info(m.name) i,"
                             " pragma_index_list(m.tbl_name) l WHERE m.type = 'index' AND l.name = m.name"
                             " AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        break;
    case Engine::PostgreSQL:
        // indkey holds the numbers of the indexed columns, so ANY gives one row for each of them.
        // The index of the primary key is left out, as on the other engines: keys are compared
        // through readDetail.
        sql = QStringLiteral("SELECT t.relname, c.relname, a.attname, x.indisunique FROM pg_index x"
                             " JOIN pg_class c ON c.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid"
                             " JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = ANY(x.indkey)"
                             " JOIN pg_namespace n ON n.oid = t.relnamespace"
                             " WHERE n.nspname = current_schema() AND NOT x.indisprimary");
        break;
    case Engine::MariaDB:
        // The index of a primary key is named PRIMARY on this engine, so the name is enough to
        // leave it out.
        sql = QStringLiteral("SELECT table_name, index_name, column_name, non_unique = 0"
                             " FROM information_schema.statistics"
                             " WHERE table_schema = DATABASE() AND index_name <> 'PRIMARY'");
        break;
    }
    QStringList list;
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning("indexes: %s", qPrintable(q.lastError().text()));
    while (q.next())
        list << indexEntry(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toBool());
    // Engines return the indexes in no agreed order; expectedIndexes sorts its list too, and the
    // two are compared as they are.
    list.sort();
    return list;
}

// Every row of a table, each as its values joined, sorted.
QStringList readRows(QSqlDatabase db, const QString &table)
{
    QStringList rows;
    QSqlQuery q(db);
    // A table that cannot be read gives one line saying so instead of an empty list, so it does
    // not pass for a table without rows. That line also counts as one row for callers that look at
    // the size alone.
    if (!q.exec(QStringLiteral("SELECT * FROM ") + table))
        return { QStringLiteral("(no table %1)").arg(table) };
    while (q.next()) {
        QStringList values;
        // A null shows as an empty text, the same as an empty string. A row of four columns with
        // the last one null therefore ends in "|".
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        rows << values.join(u'|');
    }
    rows.sort();
    return rows;
}

// The differences between two catalogues, one line each; empty when equal.
QStringList differences(const Detail &got, const Detail &expected)
{
    // Tables and columns are gathered from both sides, so one that exists on a single side is
    // reported whichever side it is. A table missing altogether gives a line for each of its
    // columns: "t.a: (missing), expected bigint|null|||".
    QStringList lines;
    QStringList tables = got.keys() + expected.keys();
    tables.removeDuplicates();
    for (const QString &table : tables) {
        QStringList columns = got.value(table).keys() + expected.value(table).keys();
        columns.removeDuplicates();
        for (const QString &column : columns) {
            const QString a = got.value(table).value(column, QStringLiteral("(missing)"));
            const QString b = expected.value(table).value(column, QStringLiteral("(missing)"));
            if (a != b)
                lines << QStringLiteral("%1.%2: %3, expected %4").arg(table, column, a, b);
        }
    }
    return lines;
}

// What the catalogue of an engine shows for a column of the description.
QString expectedColumn(const installdata::SchemaTable &table, const installdata::SchemaColumn &c,
                       Engine engine)
{
    // The mapping from the description's type words to what each catalogue reports. A serial is
    // "integer" on SQLite and "bigint" elsewhere, a key is "bigint" everywhere, and text(50)
    // becomes "character varying(50)" on PostgreSQL and "varchar(50)" on the others, while text
    // without a length stays "text". A word matched by no branch ends up as text too, so a new
    // type needs a branch here.
    const QString &t = c.type;
    const bool serial = t == QLatin1String("serial");
    const bool textual = t == QLatin1String("text") || t == QLatin1String("memo");
    QString type;
    if (t == QLatin1String("key") || serial)
        type = engine == Engine::SQLite && serial ? QStringLiteral("integer") : QStringLiteral("bigint");
    else if (t == QLatin1String("integer"))
        type = engine == Engine::MariaDB ? QStringLiteral("int") : QStringLiteral("integer");
    else if (t == QLatin1String("smallint") || t == QLatin1String("flag"))
        type = QStringLiteral("smallint");
    else if (t == QLatin1String("double"))
        type = engine == Engine::MariaDB ? QStringLiteral("double") : QStringLiteral("double precision");
    else if (t == QLatin1String("date"))
        type = QStringLiteral("date");
    else if (t == QLatin1String("blob"))
        type = engine == Engine::PostgreSQL ? QStringLiteral("bytea")
            : engine == Engine::MariaDB     ? QStringLiteral("longblob")
                                            : QStringLiteral("blob");
    else if (t == QLatin1String("memo"))
        type = engine == Engine::MariaDB ? QStringLiteral("mediumtext") : QStringLiteral("text");
    else if (c.length > 0)
        type = (engine == Engine::PostgreSQL ? QStringLiteral("character varying(%1)")
                                             : QStringLiteral("varchar(%1)"))
                   .arg(c.length);
    else
        type = QStringLiteral("text");
    // SQLite's key column of a numbered key may hold null in the catalogue.
    const bool nullable = serial ? engine == Engine::SQLite : !c.notNull;
    // Set in the spelling readDetail produces, or equal columns would be reported as different.
    // MariaDB has a collation on its text columns alone, so numbers and dates expect nothing
    // there.
    QString extra;
    if (engine == Engine::SQLite && c.noCase)
        extra = QStringLiteral("nocase");
    else if (engine == Engine::PostgreSQL && serial)
        extra = QStringLiteral("identity");
    else if (engine == Engine::MariaDB)
        extra = serial ? QStringLiteral("auto_increment")
            : textual  ? QStringLiteral("utf8mb4_unicode_ci")
                       : QString();
    return describe(type, nullable, c.defaultValue, table.keyColumns().contains(c.name), extra);
}

// The counterpart of readDetail: the same nested map, filled from the description instead of an
// engine, so that differences can compare the two.
Detail expectedDetail(const QString &database, Engine engine)
{
    Detail d;
    for (const installdata::SchemaTable &t : schemaSource().tablesOf(database)) {
        for (const installdata::SchemaColumn &c : t.columns)
            d[t.name][c.name] = expectedColumn(t, c, engine);
    }
    return d;
}

QStringList expectedIndexes(const QString &database)
{
    QStringList list;
    for (const installdata::SchemaTable &t : schemaSource().tablesOf(database)) {
        for (const installdata::SchemaIndex &i : t.indexes) {
            // An index without a list of databases belongs wherever its table is; one with a list
            // belongs only in those named. This matters for a table that is held by several
            // databases with different indexes.
            if (i.databases.isEmpty() || i.databases.contains(database)) {
                for (const QString &column : i.columns)
                    list << indexEntry(t.name, i.name(t.name), column, i.unique);
            }
        }
    }
    list.sort();
    return list;
}

// Runs a build tool of installdata/ ("vennick-makedb"); its exit code, -1
// when it did not finish, with what it wrote to stderr in *errors.
int runTool(const QString &name, const QStringList &arguments, QString *errors)
{
    // A tool that cannot be started, crashes or runs past 30 seconds gives -1 and leaves *errors
    // as it was, so a test can tell this from a refusal by the tool itself, such as the exit code
    // 1 that makedbAddsContentAfterTables expects. The process object kills a tool still running
    // when it goes out of scope.
    QProcess p;
    p.start(buildDir() + QStringLiteral("/installdata/") + name, arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    *errors = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}

// The generated scripts of the build tree.
QString generatedScript(const QString &file)
{
    return buildDir() + QStringLiteral("/installdata/schema/") + file;
}

QString names(const QStringList &list)
{
    return list.join(QStringLiteral(", "));
}

// The local report database's tables that installdata/localdb/v2008.sql
// creates after those of the description (the statements grid's layout).
QString localReportScript()
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/installdata/localdb/v2008.sql");
}

const QStringList &localReportTables()
{
    // These two tables are not in esquema.txt, so tablesOf("v2008") does not return them.
    // builtFileHoldsItsTables adds them to the names it expects and takes them out before
    // comparing with the description.
    static const QStringList tables { QStringLiteral("karn_definiciongriddatos"),
                                      QStringLiteral("karn_griddatos") };
    return tables;
}

// Lines of a table in the form of esquema.txt: a column of the type given for
// each of the names.
QString columnLines(const char *names, const char *type)
{
    // The names are separated by blanks: "min max" with "double" gives the two lines "    min
    // double" and "    max double". The type is copied as given, so it may carry further words, as
    // "text(50) oneline" and "key primary key" do.
    QString lines;
    for (const QString &name : QString::fromLatin1(names).split(u' ', Qt::SkipEmptyParts))
        lines += QStringLiteral("    %1 %2\n").arg(name, QLatin1String(type));
    return lines;
}

// A table of a model's plan in the program database: its key, the company
// and the model, each of these two indexed, and the columns given.
QString planTable(const char *name, const QString &columns)
{
    // Each %1 is replaced, so "mobe_datos" has the key column idmobe_datos. The columns are added
    // after the replacement and before the index lines, as the parser refuses an index over a
    // column it does not find. The text ends inside the table's block, so a caller can append
    // further index or unique lines.
    return QStringLiteral(
               "table %1 in programa\n    id%1 key primary key\n    idempresa key\n    idano key\n")
               .arg(QLatin1String(name))
        + columns + QStringLiteral("    index idempresa\n    index idano\n");
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot ending in _data
// first to fill the rows that the slot of the same name then fetches one by one. The object has no
// fields: what a test needs it opens for itself, so no test depends on an earlier one. Tests that
// involve no server, or only files the build made, skip themselves unless the engine under test is
// SQLite.
class TestSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitterCutsAtLineEndsOutsideQuotes_data();
    void splitterCutsAtLineEndsOutsideQuotes();
    void generatorGivesTheSameBytes();
    void sourceErrorsAreRefused_data();
    void sourceErrorsAreRefused();
    void scriptMatchesSchemaSource();
    void planTablesHoldTheirColumns_data();
    void planTablesHoldTheirColumns();
    void scriptBuildsProgramDatabase();
    void modeloKeepsTheValuationColumns();
    void builtFileHoldsItsTables_data();
    void builtFileHoldsItsTables();
    void makedbAddsContentAfterTables();
    void programTemplateNamesItsDatabase_data();
    void programTemplateNamesItsDatabase();
    void builtProgramDatabaseHoldsAdministrator_data();
    void builtProgramDatabaseHoldsAdministrator();
};

// Each row pairs a script with the statements expected from it. Together they fix the splitter's
// rule: a cut falls at a semicolon that ends a line, outside quoted text and comments.
void TestSchema::splitterCutsAtLineEndsOutsideQuotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("statements");

    QTest::newRow("LF line ends") << QStringLiteral(
        "CREATE TABLE a (x INTEGER);\nINSERT INTO a VALUES (1);\n")
                                  << QStringList { QStringLiteral("CREATE TABLE a (x INTEGER);"),
                                                   QStringLiteral("INSERT INTO a VALUES (1);") };
    // The blank between the semicolon and the line end does not prevent the cut, and neither it
    // nor the carriage return stays in the statement.
    QTest::newRow("CRLF line ends and trailing blanks")
        << QStringLiteral("SELECT 1; \r\nSELECT 2;\r\n")
        << QStringList { QStringLiteral("SELECT 1;"), QStringLiteral("SELECT 2;") };
    QTest::newRow("semicolon inside a line is no cut")
        << QStringLiteral("SELECT 1; SELECT 2;\n") << QStringList { QStringLiteral("SELECT 1; SELECT 2;") };
    // Two semicolons end a line inside the quotes here. The doubled quote in 'it''s' stands for
    // one quote within the text; a splitter that took it for the end of the text would cut at the
    // semicolon after it.
    QTest::newRow("semicolon ending a line inside quoted text")
        << QStringLiteral("INSERT INTO a VALUES ('uno;\ndos', 'it''s;\n');\n")
        << QStringList { QStringLiteral("INSERT INTO a VALUES ('uno;\ndos', 'it''s;\n');") };
    // Taken as a quote, the apostrophe of "don't" would open a text that runs on through the rest
    // of the script. A comment ahead of a statement stays with it, while one after the last
    // statement gives no statement of its own.
    QTest::newRow("comments: their semicolons and quotes do not count")
        << QStringLiteral("-- don't cut here;\nSELECT 1;\n-- the end;\n")
        << QStringList { QStringLiteral("-- don't cut here;\nSELECT 1;") };
    // The end of the text closes a statement as a line end does. The content file written by
    // makedbAddsContentAfterTables relies on this.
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

// Runs the schema generator twice into separate folders and compares each script with the other
// run's and with the one the build left, so a build tree older than the description or the
// generator shows up here too.
void TestSchema::generatorGivesTheSameBytes()
{
    if (testsupport::engineUnderTest() != Engine::SQLite)
        QSKIP("no database involved: checked once, in the SQLite run");
    testsupport::ScratchFolders scratch;
    const QString source
        = qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/installdata/schema/esquema.txt");
    const QStringList files { QStringLiteral("esquema_sqlite.sql"), QStringLiteral("esquema_postgresql.sql"),
                              QStringLiteral("esquema_mysql.sql"),  QStringLiteral("v2008.sql"),
                              QStringLiteral("h2008.sql"),          QStringLiteral("a2008.sql") };
    QStringList runs;
    // Two separate processes, not two calls in one: Qt seeds its hashes anew in each process, so
    // output that followed the order of a QHash could agree within one process and differ between
    // two.
    for (const char *run : { "uno", "dos" }) {
        const QString folder = scratch.root() + u'/' + QLatin1String(run);
        QString errors;
        QVERIFY2(runTool(QStringLiteral("vennick-makeschema"), { source, folder }, &errors) == 0,
                 qPrintable(errors));
        runs << folder;
    }
    for (const QString &file : files) {
        const QString first = readText(runs.at(0) + u'/' + file);
        // Checked before comparing, as readText gives an empty string for a missing file and two
        // missing files would count as equal.
        QVERIFY2(!first.isEmpty(), qPrintable(file));
        QVERIFY2(first == readText(runs.at(1) + u'/' + file),
                 qPrintable(file + QStringLiteral(" differs between runs")));
        QVERIFY2(first == readText(generatedScript(file)),
                 qPrintable(file + QStringLiteral(" differs from the build's")));
    }
    // The installed program scripts are the generated ones.
    QCOMPARE(readText(schemaPath(Engine::PostgreSQL)),
             readText(runs.at(0) + QStringLiteral("/esquema_postgresql.sql")));
}

void TestSchema::sourceErrorsAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown type") << "table t in programa\n    a money\n"
                                  << "line 2: unknown type money";
    QTest::newRow("unknown database") << "table t in otra\n    a key\n"
                                      << "line 1: unknown database otra";
    QTest::newRow("column twice") << "table t in programa\n    a key\n    a integer\n"
                                  << "line 3: column a twice";
    QTest::newRow("index of a missing column") << "table t in programa\n    a key\n    index b\n"
                                               << "line 3: index column b is not in t";
    // Of the three columns the first two exist; the message has to name the one that does not, not
    // merely the line.
    QTest::newRow("index of several with a missing column")
        << "table t in programa\n    a key\n    c integer\n    index (a, c, b)\n"
        << "line 4: index column b is not in t";
    // "like" takes its columns from a table already read, so the table named has to stand earlier
    // in the text.
    QTest::newRow("like a table not above") << "table t in programa like u\n"
                                            << "line 1: like: no table u above";
    QTest::newRow("name in capitals") << "table t in programa\n    Nombre text(10)\n"
                                      << "line 2: bad column name Nombre";
    QTest::newRow("unique key of a missing column") << "table t in programa\n    a key\n    unique (a, b)\n"
                                                    << "line 3: unique column b is not in t";
    QTest::newRow("unique key naming a column twice")
        << "table t in programa\n    a key\n    b key\n    unique (a, b, a)\n"
        << "line 4: unique column a twice";
    // "unique a" and "unique (a)" are two spellings of one key. The key's name is made from the
    // table and the column, t_a_unique, and the clash is found by that name.
    QTest::newRow("unique key twice") << "table t in programa\n    a key\n    unique a\n    unique (a)\n"
                                      << "line 4: unique t_a_unique twice";
    QTest::newRow("unique key without columns") << "table t in programa\n    a key\n    unique\n"
                                                << "line 3: expected: unique <column> [in <database>...]";
    // The key given on the column's own line and the separate primary key line exclude each other,
    // even though the second one includes the same column.
    QTest::newRow("two keys")
        << "table t in programa\n    a key primary key\n    b key\n    primary key (a, b)\n"
        << "line 4: t has a key already";
}

void TestSchema::sourceErrorsAreRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    installdata::Schema schema;
    QString error;
    // Refusal alone is not enough: the comparison below also makes sure that the text was refused
    // for the fault meant and not for another one in the same few lines.
    QVERIFY(!installdata::parseSchema(text, &schema, &error));
    QCOMPARE(error, reason);
}

// The program database made from its script has the tables, columns, types,
// nullability, defaults, keys and indexes of the description.
void TestSchema::scriptMatchesSchemaSource()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    const Engine engine = t->engine();
    // schemaSource only warns when the file cannot be parsed. Without this check an unreadable
    // description would surface as a long list of unexpected columns instead of its cause.
    QVERIFY2(!schemaSource().tables.isEmpty(), "the description of the tables cannot be read");
    QString leftOver;
    QString error;
    QVERIFY2(runStatements(t->database(), creationStatements(engine, readText(schemaPath(engine)), &leftOver),
                           &error),
             qPrintable(error));
    // The comparison goes both ways, so a column the script has and the description lacks is
    // reported as well as the reverse.
    const QStringList diff
        = differences(readDetail(t->database(), engine), expectedDetail(QStringLiteral("programa"), engine));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(u'\n')));
    QCOMPARE(readIndexes(t->database(), engine), expectedIndexes(QStringLiteral("programa")));
    // The fixed rows, one row each.
    for (const installdata::SchemaTable &table : schemaSource().tablesOf(QStringLiteral("programa")))
        QCOMPARE(readRows(t->database(), table.name).size(), table.rows.size());
}

// The columns are written in the description's own notation so that the test can parse them with
// the same parser and compare types through expectedColumn on any engine.
void TestSchema::planTablesHoldTheirColumns_data()
{
    QTest::addColumn<QString>("expected"); // the table in the form of esquema.txt

    // The unique key on idano allows one row of totals for a model. It comes on top of the plain
    // index on idano that planTable adds, and the test looks for both under their own names.
    QTest::newRow("mobe_datos")
        << planTable(
               "mobe_datos",
               columnLines(
                   "ventas1 ventas2 ventas3 ventas4 mmpp1 mmpp2 mmpp3 mmpp4 personal1 personal2 personal3 "
                   "personal4 generales1 generales2 generales3 generales4",
                   "double")
                   + columnLines("activo_no_corriente_financiada mmp gastos_generales deudas_financieras "
                                 "tesoreria_gastos_iniciales servicios_exteriores_total tributos_total "
                                 "total_iva_mensual gastos_sys_anual_total ss_mensual_total",
                                 "double")
                   + columnLines(
                       "aplicaciones_activo_no_corriente tesoreria_inicial_mmpp "
                       "tesoreria_inicial_ciclo_explotacion tesoreria_inicial_pago_prestamo "
                       "total_aplicaciones_de_fondos fondos_propios total_origenes prestamos_corto_plazo "
                       "prestamos_largo_plazo proveedores_corto_plazo proveedores_largo_plazo iva_inversion "
                       "total_dotacion_mensual",
                       "double"))
            + QStringLiteral("    unique idano\n");
    QTest::newRow("mobe_sueldos_y_salarios") << planTable(
        "mobe_sueldos_y_salarios",
        columnLines("tipo", "integer") + columnLines("cargo", "text(50) oneline")
            + columnLines("prorrateo", "flag")
            + columnLines("personas sueldo_liquido_mensual sueldo_bruto_mensual porcentaje_irpf irpf_mensual "
                          "irpf_anual gastos_sys_mensual gastos_sys_anual ss_mensual ss_anual",
                          "double"));
    // The last line adds an index over two columns to the two single ones of planTable; the test
    // looks for one entry per column of it.
    QTest::newRow("mobe_otros_gastos") << planTable(
        "mobe_otros_gastos",
        columnLines("idgasto", "key") + columnLines("concepto", "text(250)")
            + columnLines("tipogasto periodicidad", "smallint")
            + columnLines("importe iva cuotaiva prorrateo_mensual_bi prorrateo_mensual_iva total_anual_bi "
                          "total_con_iva",
                          "double")
            + QStringLiteral("    index (idano, tipogasto)\n"));
    // idelemento_inversion is a plain integer although its name starts with "id". It is one of the
    // exceptions in holdsRecordKey, which would otherwise ask 64 bits of it.
    QTest::newRow("mobe_presupuesto_activo_fijo") << planTable(
        "mobe_presupuesto_activo_fijo",
        columnLines("idelemento_inversion", "integer") + columnLines("concepto descripcion", "text(250)")
            + columnLines("cantidad bi iva periodo_amortizacion cuotaiva total dotacion_amortizacion "
                          "amortizacion_mensual min max",
                          "double"));
    QTest::newRow("mobe_descripciones") << planTable(
        "mobe_descripciones", columnLines("tipo", "integer") + columnLines("descripcion", "memo"));
    // Written out without planTable because these two tables belong to no company or model: they
    // have neither idempresa nor idano, and their keys are not named after the table.
    QTest::newRow("mobe_otros_gastos_tipos") << QStringLiteral("table mobe_otros_gastos_tipos in programa\n")
            + columnLines("idgasto", "key primary key") + columnLines("concepto", "text(250)")
            + columnLines("tipogasto", "smallint");
    QTest::newRow("mobe_formascobroypago") << QStringLiteral("table mobe_formascobroypago in programa\n")
            + columnLines("dias", "smallint primary key") + columnLines("descripcion", "text(50)");

    if (testsupport::engineUnderTest() != Engine::SQLite)
        return; // merovane's local report tables: its built SQLite file
    // The words "in v2008" decide where the test looks: a table that is not in "programa" is read
    // from merovane's built file instead of a database made for the test.
    QTest::newRow("sys_constantes") << QStringLiteral("table sys_constantes in v2008\n")
            + columnLines("idconstantes", "key primary key")
            + columnLines("minimo_personal cuota_autonomos porcentaje_ss_trabajador porcentaje_ss_empresa",
                          "double");
    QTest::newRow("mobe_sys_cuotas") << QStringLiteral("table mobe_sys_cuotas in v2008\n")
            + columnLines("idcuota", "key primary key") + columnLines("desde hasta cuota", "double");
    QTest::newRow("mobe_elementos_inversion") << QStringLiteral("table mobe_elementos_inversion in v2008\n")
            + columnLines("idamortizacion", "integer primary key") + columnLines("descripcion", "text(150)")
            + columnLines("min max", "double") + columnLines("se_amortiza", "flag");
}

// The plan tables hold the columns merovane's plan reads and writes, written
// out here rather than taken from the description: each table made from the
// engine's script (the local report tables: merovane's built file) has every
// one of them with its type, nullability and key, and its indexes; the
// description marks the same single-line names.
void TestSchema::planTablesHoldTheirColumns()
{
    QFETCH(QString, expected);
    installdata::Schema wanted;
    QString error;
    QVERIFY2(installdata::parseSchema(expected, &wanted, &error), qPrintable(error));
    const installdata::SchemaTable &table = wanted.tables.first();
    QStringList faults;
    // The single-line mark is kept in no engine's catalogue, so it is compared between the two
    // descriptions. A column absent from esquema.txt is passed over here.
    for (const installdata::SchemaTable &described : schemaSource().tables) {
        if (described.name != table.name)
            continue;
        for (const installdata::SchemaColumn &c : table.columns) {
            const installdata::SchemaColumn *d = described.column(c.name);
            if (d && d->oneLine != c.oneLine)
                faults << QStringLiteral("%1.%2: oneline is %3").arg(table.name, c.name).arg(d->oneLine);
        }
    }

    testsupport::ScratchFolders scratch;
    // Not constant, since the tables of the report database are read from an SQLite file and
    // expectedColumn below has to use that engine's spelling.
    Engine engine = testsupport::engineUnderTest();
    Detail detail;
    QStringList indexes;
    if (table.holds(QStringLiteral("programa"))) {
        // The database lives until the end of this block, so the columns and indexes are copied
        // out into the variables above before it closes.
        VENNICK_OPEN_TEST_DATABASE(t);
        QString why;
        // Creates this one table rather than the whole script, which keeps a fault in another
        // table from failing this row.
        QVERIFY2(datatest::crearTablaEsquema(t->database(), engine, table.name, &why), qPrintable(why));
        detail = readDetail(t->database(), engine);
        indexes = readIndexes(t->database(), engine);
    } else {
        engine = Engine::SQLite;
        BuiltFile built(installationDir() + QStringLiteral("/datoslocales/merovane/v2008.xel"));
        QVERIFY2(built.ok(), "merovane's v2008.xel is not built");
        detail = readDetail(built.db(), engine);
        indexes = readIndexes(built.db(), engine);
    }
    // Only the columns listed in the row are looked up; others the table may have are not
    // reported. That comparison, in both directions, is made against esquema.txt by
    // scriptMatchesSchemaSource.
    for (const installdata::SchemaColumn &c : table.columns) {
        const QString got = detail.value(table.name).value(c.name, QStringLiteral("(missing)"));
        const QString want = expectedColumn(table, c, engine);
        if (got != want)
            faults << QStringLiteral("%1.%2: %3, expected %4").arg(table.name, c.name, got, want);
    }
    for (const installdata::SchemaIndex &i : table.indexes) {
        for (const QString &column : i.columns) {
            const QString index = indexEntry(table.name, i.name(table.name), column, i.unique);
            if (!indexes.contains(index))
                faults << QStringLiteral("no index %1").arg(index);
        }
    }
    // The faults are gathered and shown together, so one run lists all the columns that need
    // attention in the table.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// Runs the engine's script as the creation run does and checks the result step by step: the
// tables, their columns against the SQLite form, the types that code depends on, the starting
// rows, and keys written and read back. The rows are checked before the large keys are inserted,
// since those inserts add a row to nearly every table.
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
    // Each table takes a statement and the starting rows take more, so a count no higher than the
    // number of tables means that the text was cut in the wrong places.
    QVERIFY2(statements.size() > programTables().size(),
             qPrintable(QStringLiteral("%1 gave only %2 statements").arg(path).arg(statements.size())));
    // Only PostgreSQL fills this string. A statement added at the end of its script without a
    // closing ");" and line end would never reach the server, and this check is what tells.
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
    // The reference is made from the SQLite script in a file of its own, whatever the engine under
    // test, so it does not touch the database being examined.
    QVERIFY2(reference.ok(), qPrintable(reference.error()));
    const Catalogue sqlite = reference.catalogue();
    for (const QString &table : expected) {
        // The keys of a QMap come out sorted, so the two lists can be compared without regard to
        // the order of the columns in the scripts.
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
    // Columns picked by table, name and expected type. These types read the same on the three
    // engines, which is why no engine is named; types such as "double" could not be listed this
    // way.
    const QStringList typed[] = {
        { QStringLiteral("empresas"), QStringLiteral("observacion"), QStringLiteral("smallint") },
        { QStringLiteral("anomodelo"), QStringLiteral("validado"), QStringLiteral("smallint") },
        { QStringLiteral("cuerpoanalisis"), QStringLiteral("apaisado"), QStringLiteral("smallint") },
        { QStringLiteral("usuarios"), QStringLiteral("imagen"), QStringLiteral("smallint") },
        { QStringLiteral("estructuracostesvariables2008"), QStringLiteral("guardado"),
          QStringLiteral("smallint") },
        { QStringLiteral("estructuradecostesvariables"), QStringLiteral("eliminado"),
          QStringLiteral("smallint") },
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
    // The date is fixed in the test, so a change of the version row's date has to be made here as
    // well, and in builtProgramDatabaseHoldsAdministrator.
    QCOMPARE(q.value(0).toDate(), QDate(2026, 12, 15));
    QVERIFY(!q.value(1).toString().isEmpty());
    QVERIFY2(!q.next(), "version holds more than one row");
    // Ends the open result before the same query object is used again and before other statements
    // run on the connection; SQLite keeps a read lock while a result is open.
    q.finish();

    // The record-key counter: one row at the floor of the installation keys.
    QVERIFY(q.exec(QStringLiteral("SELECT id, ultimaclave FROM contadorclaves")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // Compared with the constant of the program itself, so the script and the code cannot drift
    // apart on where the counter starts.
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
        // A table without record keys would give an INSERT with an empty column list, so it is
        // passed over.
        if (keys.isEmpty())
            continue;
        QSqlQuery ins(db);
        // For two keys a and b of a table t this builds "INSERT INTO t (a,b) VALUES (?,?)". No
        // other column is given a value, so the insert also fails when a column outside the keys
        // refuses null and has no default.
        ins.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + keys.join(u',')
                    + QStringLiteral(") VALUES (") + QStringList(keys.size(), QStringLiteral("?")).join(u',')
                    + u')');
        // Each column gets a different number, 2^62 + 1, 2^62 + 2 and so on, so two columns
        // exchanged on the way would show as well as a value cut short.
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
        // A table of an engine without transactions would accept a ROLLBACK and keep the rows, so
        // the engine is asked of each table.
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
        // Counted so that the check below fails if the query returns nothing; the loop by itself
        // would pass without having looked at a column.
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
        // The last character takes four bytes in UTF-8, one more than MySQL's three-byte "utf8"
        // can store. The name therefore comes back whole only if the connection and the column
        // both use utf8mb4.
        const QString name = QStringLiteral("Compañía 😀");
        w.prepare(QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (7, ?)"));
        w.addBindValue(name);
        QVERIFY2(w.exec(), qPrintable(w.lastError().text()));
        QVERIFY(w.exec(QStringLiteral("SELECT nombre FROM empresas WHERE idempresa = 7")));
        QVERIFY(w.next());
        QCOMPARE(w.value(0).toString(), name);
    }
}

// The yearly history of a valuation model on every engine: the amounts the
// history window stores and the columns the valuation derives, read back by
// the valuation's own selection (model, years, visible rows).
void TestSchema::modeloKeepsTheValuationColumns()
{
    testsupport::ScratchFolders scratch;
    VENNICK_OPEN_TEST_DATABASE(t);
    const Engine engine = t->engine();
    QSqlDatabase db = t->database();
    QString leftOver;
    QString error;
    QVERIFY2(runStatements(db, creationStatements(engine, readText(schemaPath(engine)), &leftOver), &error),
             qPrintable(error));

    // One list serves the type check, the INSERT, the SELECT and the expected values, and the
    // position of a name in it fixes the value stored. Names can be added or moved without
    // touching the rest.
    const QStringList amounts {
        QStringLiteral("activofijofuncionalneto"),
        QStringLiteral("activofijointangible"),
        QStringLiteral("aaactivointangible"),
        QStringLiteral("activofijomaterial"),
        QStringLiteral("aaactivomaterial"),
        QStringLiteral("inversionescontrol"),
        QStringLiteral("acexplotacion"),
        QStringLiteral("ext"),
        QStringLiteral("cli"),
        QStringLiteral("neto"),
        QStringLiteral("resultado"),
        QStringLiteral("prestamos"),
        QStringLiteral("pcexplotacion"),
        QStringLiteral("acreedores"),
        QStringLiteral("dai"),
        QStringLiteral("intereses"),
        QStringLiteral("cc_explotacion"),
        QStringLiteral("amortizacion"),
        QStringLiteral("ahorrointereses"),
        QStringLiteral("activofijofuncionalbruto"),
        QStringLiteral("pr_factorcorreccion"),
        QStringLiteral("nof"),
        QStringLiteral("variacionactivofijofuncional"),
        QStringLiteral("flte"),
        QStringLiteral("mediaponderada_flte"),
        QStringLiteral("mediaponderada_resultado"),
        QStringLiteral("mediaponderada_dai"),
        QStringLiteral("mediaponderada_ahorrointereses"),
        QStringLiteral("mediaponderada_nof"),
        QStringLiteral("mediaponderada_variacionactivofijofuncional"),
        QStringLiteral("mediaaritmetica_flte"),
        QStringLiteral("mediaaritmetica_resultado"),
        QStringLiteral("mediaaritmetica_dai"),
        QStringLiteral("mediaaritmetica_ahorrointereses"),
        QStringLiteral("mediaaritmetica_nof"),
        QStringLiteral("mediaaritmetica_variacionactivofijofuncional"),
    };
    // A column the table lacks has an empty type in this map, so the message shows modelo.x is ''.
    const QMap<QString, QString> columns = readCatalogue(db, engine).value(QStringLiteral("modelo"));
    const QString doubleType
        = engine == Engine::MariaDB ? QStringLiteral("double") : QStringLiteral("double precision");
    for (const QString &column : amounts)
        QVERIFY2(columns.value(column) == doubleType,
                 qPrintable(QStringLiteral("modelo.%1 is '%2'").arg(column, columns.value(column))));
    QCOMPARE(columns.value(QStringLiteral("ano")),
             engine == Engine::MariaDB ? QStringLiteral("int") : QStringLiteral("integer"));
    QCOMPARE(columns.value(QStringLiteral("visible")), QStringLiteral("smallint"));

    // Two years of one model, the second one hidden; keys beyond 32 bits.
    const qint64 model = (qint64(1) << 40) + 7;
    // Returns an empty string when the row went in and the engine's message otherwise. A QVERIFY
    // inside the lambda would only leave the lambda, so the callers do the checking.
    const auto insert = [&](qint64 key, int year, int visible, double base) {
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo, idempresa, ano, visible, %1) VALUES "
                           "(?, ?, ?, ?, ?, %2)")
                .arg(amounts.join(QStringLiteral(", ")),
                     QStringList(amounts.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
        // The five values have to follow the order of the first five columns in the INSERT, as
        // they are bound by position; the amounts come after them.
        for (const QVariant &v : QVariantList { key, model, qint64(3) << 33, year, visible })
            q.addBindValue(v);
        // An eighth is exact in binary, so the values can later be compared with ==. With the base
        // of -1.0e9 the first amount is -999999999.875, which needs more digits than single
        // precision has: a column of type float would give back another number.
        for (qsizetype i = 0; i < amounts.size(); ++i)
            q.addBindValue(base + double(i) + 0.125);
        return q.exec() ? QString() : q.lastError().text();
    };
    // The visible year carries -1 and the hidden one 0, as the selection asks for visible <> 0 and
    // not for 1.
    QString failure = insert((qint64(1) << 41) + 1, 2008, -1, -1.0e9);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    failure = insert((qint64(1) << 41) + 2, 2009, 0, 0.0);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QSqlQuery q(db);
    // Both years lie within the range asked for, bounds included, so the visible column is the one
    // thing that can keep 2009 out of the result.
    q.prepare(
        QStringLiteral("SELECT idmodelo, ano, %1 FROM modelo WHERE idanomodelo = ? AND ano >= ? AND ano <= ? "
                       "AND visible <> 0 ORDER BY ano")
            .arg(amounts.join(QStringLiteral(", "))));
    q.addBindValue(model);
    q.addBindValue(2008);
    q.addBindValue(2009);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), (qint64(1) << 41) + 1);
    QCOMPARE(q.value(1).toInt(), 2008);
    // The amounts start at position 2, after idmodelo and ano. For the second amount the value due
    // is -1.0e9 + 1 + 0.125.
    for (qsizetype i = 0; i < amounts.size(); ++i)
        QVERIFY2(q.value(int(i) + 2).toDouble() == -1.0e9 + double(i) + 0.125,
                 qPrintable(
                     QStringLiteral("modelo.%1 gave %2").arg(amounts.at(i), q.value(int(i) + 2).toString())));
    QVERIFY2(!q.next(), "the hidden year was selected");
}

void TestSchema::builtFileHoldsItsTables_data()
{
    // A skip in the _data slot skips the whole test, so its body is not run for the other engines.
    if (testsupport::engineUnderTest() != Engine::SQLite)
        QSKIP("the built files are SQLite files: checked once, in the SQLite run");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("database"); // of the description; empty: none
    QTest::addColumn<QString>("schema"); // generated script of the tables; empty: none
    QTest::addColumn<QString>("content"); // the program's content file; empty: none
    QTest::addColumn<QStringList>("generated"); // the build's scripts run after the content
    QTest::addColumn<QStringList>("tables");

    // This file is not in the description and has no content script, so the empty texts turn off
    // those comparisons and its table names are all that is checked.
    QTest::newRow("reference tables")
        << QStringLiteral("datoslocales/data/tablas.mdb") << QString() << QString() << QString()
        << QStringList() << QStringList { QStringLiteral("deduccioneshipoteca") };
    // %1 stands for the program. The a2007 file has the tables of a2008 with content of its own,
    // which is why database and content are separate fields.
    const struct
    {
        const char *file;
        const char *database;
        const char *content;
    } sets[] = {
        { "datoslocales/%1/v2008.xel", "v2008", "v2008" }, { "datoslocales/%1/h2008", "h2008", "h2008" },
        { "datoslocales/%1/a2008.xel", "a2008", "a2008" }, { "datoslocales/%1/a2007.xel", "a2008", "a2007" },
        { "datos/%1vista", "programa", "programa" },
    };
    // Three programs with five files each give fifteen rows, sixteen with the reference tables.
    // The path serves as the name of the row, so a failure says which file it is about.
    for (const char *program : { "halvex", "merovane", "quintara" }) {
        for (const auto &set : sets) {
            const QString file = QString::fromLatin1(set.file).arg(QLatin1String(program));
            const QString database = QLatin1String(set.database);
            QStringList tables = tablesOf(database);
            // The two tables that the local report script adds are appended, so the list has to be
            // sorted again before it is compared with the sorted names of the file.
            if (database == QLatin1String("v2008")) {
                tables << localReportTables();
                tables.sort();
            }
            // quintara's report database: the rows of Student's t
            QStringList generated;
            if (database == QLatin1String("v2008") && qstrcmp(program, "quintara") == 0)
                generated << generatedScript(QStringLiteral("tstudent.sql"));
            QTest::newRow(qPrintable(file)) << file << database
                                            << generatedScript(database == QLatin1String("programa")
                                                                   ? QStringLiteral("esquema_sqlite.sql")
                                                                   : database + QStringLiteral(".sql"))
                                            << QStringLiteral("%1/installdata/content/%2/%3.sql")
                                                   .arg(qEnvironmentVariable("VENNICK_SOURCE_DIR"),
                                                        QLatin1String(program), QLatin1String(set.content))
                                            << generated << tables;
        }
    }
}

// Each program's file holds the tables, columns, keys and indexes of its
// database and exactly the fixed rows and that program's content rows.
void TestSchema::builtFileHoldsItsTables()
{
    QFETCH(QString, file);
    QFETCH(QString, database);
    QFETCH(QString, schema);
    QFETCH(QString, content);
    QFETCH(QStringList, generated);
    QFETCH(QStringList, tables);
    testsupport::ScratchFolders scratch;
    const QString path = installationDir() + u'/' + file;
    BuiltFile built(path);
    QVERIFY2(built.ok(), qPrintable(QStringLiteral("cannot open %1").arg(path)));
    QStringList got = readCatalogue(built.db(), Engine::SQLite).keys();
    got.sort();
    QVERIFY2(got == tables, qPrintable(QStringLiteral("%1: [%2]").arg(file, names(got))));
    const bool localReport = database == QLatin1String("v2008");
    if (!database.isEmpty()) {
        // Not constant, because the tables unknown to the description are taken out of it first;
        // left in, they would be reported as unexpected. remove returns 1 only if the table was
        // there, so the same step proves that it exists.
        Detail detail = readDetail(built.db(), Engine::SQLite);
        for (const QString &table : localReportTables()) {
            if (localReport)
                QVERIFY2(detail.remove(table) == 1, qPrintable(table)); // compared row by row below
        }
        const QStringList diff = differences(detail, expectedDetail(database, Engine::SQLite));
        QVERIFY2(diff.isEmpty(), qPrintable(diff.join(u'\n')));
        QCOMPARE(readIndexes(built.db(), Engine::SQLite), expectedIndexes(database));
    }

    if (!content.isEmpty()) {
        QVERIFY2(QFile::exists(content), qPrintable(content));
        // The expected rows come from a second database made here from the same scripts. The inner
        // braces end the handle db before removeDatabase is called with this name further down; Qt
        // warns about a connection in use otherwise.
        const QString name = QStringLiteral("esperado");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(scratch.root() + QStringLiteral("/esperado.sqlite"));
            QVERIFY(db.open());
            QString error;
            // Tables first, then the rows that need them. The line end between two scripts
            // matters: the splitter cuts only at a semicolon that ends a line, so a script whose
            // last line is not closed would otherwise run into the first statement of the next
            // one.
            QString script = readText(schema)
                + (localReport ? u'\n' + readText(localReportScript()) : QString()) + u'\n'
                + readText(content);
            for (const QString &path : generated) {
                QVERIFY2(QFile::exists(path), qPrintable(path));
                script += u'\n' + readText(path);
            }
            QVERIFY2(installdata::runSqlScript(db, script, &error), qPrintable(error));
            // This table is not in the description, so its columns are compared with those the
            // local report script gives in the second database.
            if (localReport)
                QCOMPARE(readDetail(built.db(), Engine::SQLite).value(QStringLiteral("karn_griddatos")),
                         readDetail(db, Engine::SQLite).value(QStringLiteral("karn_griddatos")));
            // The rows of these tables come from the *.filas files, which the script run here does
            // not include, so the two databases differ there by design.
            const QStringList fromRowFiles = rowFileTables(QFileInfo(content).absolutePath());
            for (const QString &table : tables) {
                if (fromRowFiles.contains(table))
                    continue;
                if (table == QLatin1String("usuarios") || table == QLatin1String("agentes")
                    || table == QLatin1String("usuarios2agentes"))
                    continue; // the administrator: checked below
                if (table.startsWith(QLatin1String("variables")))
                    continue; // the report variables: tst_variables
                QVERIFY2(readRows(built.db(), table) == readRows(db, table),
                         qPrintable(QStringLiteral("%1: rows of %2").arg(file, table)));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // The path ends in v2008.xel for the three programs' report databases, so these checks run for
    // three of the rows.
    if (file.endsWith(QLatin1String("v2008.xel"))) {
        // The record-key counter, at the floor of the installation keys: the
        // valuation's working rows draw their keys from it.
        QSqlQuery q(built.db());
        QVERIFY2(q.exec(QStringLiteral("SELECT id, ultimaclave FROM contadorclaves")),
                 qPrintable(file + QStringLiteral(" lacks the key counter: ") + q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toLongLong(), OConexionBasedatos::SueloClavesInstalacion);
        QVERIFY(!q.next());
        q.finish();

        // The seven period codes, the date range under its name.
        QVERIFY(q.exec(QStringLiteral("SELECT valor, nombre FROM tipotrimestres ORDER BY valor")));
        QStringList periods;
        // The codes are joined with their names, "5=Año Completo", so one comparison covers the
        // number of periods, their order and their names.
        while (q.next())
            periods << q.value(0).toString() + u'=' + q.value(1).toString();
        QCOMPARE(periods,
                 QStringList({ QStringLiteral("0=Trimestre Inicial"), QStringLiteral("1=1º Trimestre"),
                               QStringLiteral("2=2º Trimestre"), QStringLiteral("3=3º Trimestre"),
                               QStringLiteral("4=4º Trimestre"), QStringLiteral("5=Año Completo"),
                               QStringLiteral("6=Entre Fechas") }));
    }
}

// The build tool runs the tables, then a program's content, in one file.
void TestSchema::makedbAddsContentAfterTables()
{
    if (testsupport::engineUnderTest() != Engine::SQLite)
        QSKIP("the built files are SQLite files: checked once, in the SQLite run");
    testsupport::ScratchFolders scratch;
    const QString content = scratch.root() + QStringLiteral("/contenido.sql");
    {
        // The braces close the file, and so write it out, before the tool is started to read it.
        QFile f(content);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The statement has a semicolon inside its text and no line end after the last one, the
        // two cases in which a simpler way of cutting the script would go wrong.
        f.write("-- una comprobación\nINSERT INTO tipoerrores (idtipoerror, tipoerror, descripcion) VALUES "
                "(7, 1, "
                "'Balance descuadrado; revíselo');");
    }
    const QString output = scratch.root() + QStringLiteral("/v2008.xel");
    QString errors;
    // The output file comes first and the scripts after it, in the order they are to run: the
    // content inserts into a table that the first script creates.
    QVERIFY2(runTool(QStringLiteral("vennick-makedb"),
                     { output, generatedScript(QStringLiteral("v2008.sql")), content }, &errors)
                 == 0,
             qPrintable(errors));
    BuiltFile built(output);
    QVERIFY(built.ok());
    // The "|" at the end is a fourth column that the INSERT leaves null.
    QCOMPARE(readRows(built.db(), QStringLiteral("tipoerrores")),
             QStringList { QStringLiteral("7|1|Balance descuadrado; revíselo|") });
    // These seven rows come from the script of the tables, not from the content file, so they show
    // that both ran.
    QCOMPARE(readRows(built.db(), QStringLiteral("tipotrimestres")).size(), 7);

    // A content row that breaks leaves no file behind.
    {
        QFile f(content);
        QVERIFY(f.open(QIODevice::Append));
        // The line end in front closes the earlier statement, which had none, so this becomes a
        // statement of its own. It repeats the key 7, which the table refuses.
        f.write("\nINSERT INTO tipoerrores (idtipoerror) VALUES (7);\n");
    }
    const QString broken = scratch.root() + QStringLiteral("/roto.xel");
    // Exactly 1 is asked for: the tool has to report the failure itself, as runTool gives -1 for a
    // tool that crashed or did not finish.
    QCOMPARE(runTool(QStringLiteral("vennick-makedb"),
                     { broken, generatedScript(QStringLiteral("v2008.sql")), content }, &errors),
             1);
    QVERIFY(!QFile::exists(broken));
}

void TestSchema::programTemplateNamesItsDatabase_data()
{
    if (testsupport::engineUnderTest() != Engine::SQLite)
        QSKIP("no database involved: checked once, in the SQLite run");
    QTest::addColumn<QString>("program");
    for (const char *program : { "halvex", "merovane", "quintara" })
        QTest::newRow(program) << QString::fromLatin1(program);
}

// Each program's connection template is the common one naming the program's
// own database, so programs sharing a server keep their content apart.
void TestSchema::programTemplateNamesItsDatabase()
{
    QFETCH(QString, program);
    const QString common = readText(installationDir() + QStringLiteral("/conexiones/standar.loconb"));
    const QString own
        = readText(installationDir() + QStringLiteral("/conexiones/") + program + QStringLiteral(".loconb"));
    // Each text to be replaced is first looked for in the common template. Without that, replace
    // would change nothing when the wording there changes, and the comparison at the end would
    // fail without showing why.
    QVERIFY(common.contains(QStringLiteral("[catalogo]=vennick#\r\n")));
    QString expected = common;
    expected.replace(QStringLiteral("[catalogo]=vennick#"), QStringLiteral("[catalogo]=%1#").arg(program));
    // The suite's one connection folder holds every program's connections:
    // each template names its connection after its program.
    const QString nombre = QStringLiteral("Conexión local de ") + program.at(0).toUpper() + program.mid(1);
    // The name is the program's with a capital first letter: halvex gives "Conexión local de
    // Halvex".
    QVERIFY(common.contains(QStringLiteral("[nombre]=Conexión local#\r\n")));
    QVERIFY(common.contains(QStringLiteral("[Nombreultimaconexion]=Conexión local#\r\n")));
    // The closing # is part of the text sought, so the value has to match whole and not just in
    // its first words. The line becomes "[nombre]=Conexión local de Halvex#".
    expected.replace(QStringLiteral("[nombre]=Conexión local#"), QStringLiteral("[nombre]=") + nombre + u'#');
    expected.replace(QStringLiteral("[Nombreultimaconexion]=Conexión local#"),
                     QStringLiteral("[Nombreultimaconexion]=") + nombre + u'#');
    // The whole text is compared, so a template may differ from the common one in these three
    // values and in nothing else, line ends included.
    QCOMPARE(own, expected);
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
    // The expected user and password are read from the settings file of the installation, not
    // written in the test, so they follow what that file says.
    const common::IniFile ini(installationDir() + u'/' + common::InstallationSettings::FileName);
    const QString user = ini.value(common::InstallationSettings::SectionAdministrator,
                                   common::InstallationSettings::KeyUser);
    const QString password = ini.value(common::InstallationSettings::SectionAdministrator,
                                       common::InstallationSettings::KeyPassword);
    // With an empty user or password in the settings the comparisons below could be met by an
    // empty row, so both have to be filled.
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
    // One row is expected from the join: a user linked to two persons would appear twice and fail
    // the check after the columns.
    QVERIFY2(q.next(), "no administrator row");
    QCOMPARE(q.value(0).toString(), user);
    const QString hash = q.value(1).toString();
    QVERIFY2(common::isPasswordHash(hash), "the password is not stored as a hash");
    QVERIFY2(hash != password, "the password is stored in the clear");
    QVERIFY2(common::verifyPassword(hash, password), "the stored hash does not verify");
    // The same password with one character more has to be refused; without this a check that
    // accepted everything would pass the line above.
    QVERIFY(!common::verifyPassword(hash, password + u'x'));
    QCOMPARE(q.value(2).toInt(), 1);
    QVERIFY2(!q.next(), "more than one user");
    q.finish();

    QVERIFY(q.exec(QStringLiteral("SELECT fechaversion FROM version")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDate(), QDate(2026, 12, 15));
}

// The class with Q_OBJECT is defined in this source and not in a header, so the moc output has to
// be included here, after the class, for its slots to be known to Qt Test.
VENNICK_TEST_MAIN(TestSchema)

#include "tst_schema.moc"
