/*
 * Builds the SQL text that differs between SQLite, PostgreSQL and MySQL or MariaDB, and runs a few
 * catalogue queries with it. The Qt driver name of a connection selects one of three shared
 * dialect objects; the base class gives the common form of a statement and a dialect overrides
 * what its engine writes differently. A prefix search has two halves that belong together:
 * prefixCondition folds the column in SQL and leaves one placeholder, and prefixPattern folds and
 * escapes the text to bind there. What is learnt about a connection is kept as a property on its
 * QSqlDriver, so the dialect objects hold no state.
 */
#include "data/sqldialect.h"

#include "common/textcompare.h"
#include "data/sqlfailure.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <dlfcn.h>

namespace data {

namespace {

// SQLite folds only ASCII letters, so on SQLite the prefix match calls a
// function of ours, registered on each connection through the SQLite library
// that the Qt driver already loaded. The few entry points are declared here.
using SqliteFunc = void (*)(void *context, int argc, void **argv);
using SqliteCreateFunction
    = int (*)(void *db, const char *name, int argc, int textRep, void *app, SqliteFunc func, SqliteFunc step,
              void (*final)(void *), void (*destroy)(void *));
using SqliteValueType = int (*)(void *value);
using SqliteValueText16 = const void *(*)(void *value);
using SqliteValueBytes16 = int (*)(void *value);
using SqliteResultText16 = void (*)(void *context, const void *text, int bytes, void (*destroy)(void *));
using SqliteResultNull = void (*)(void *context);

// These repeat values of SQLite's C interface, whose header is not included here, so they must
// stay equal to SQLITE_OK, SQLITE_NULL, SQLITE_UTF16 and SQLITE_DETERMINISTIC.
constexpr int sqliteOk = 0;
constexpr int sqliteNull = 5;
constexpr int sqliteUtf16 = 4;
constexpr int sqliteDeterministic = 0x800;

// Entry points looked up at run time; each stays null until its symbol is found.
struct SqliteApi
{
    SqliteCreateFunction createFunction = nullptr;
    SqliteValueType valueType = nullptr;
    SqliteValueText16 valueText16 = nullptr;
    SqliteValueBytes16 valueBytes16 = nullptr;
    SqliteResultText16 resultText16 = nullptr;
    SqliteResultNull resultNull = nullptr;

    // All six are required together, because sqliteFold calls them without checking for null.
    bool usable() const
    {
        return createFunction && valueType && valueText16 && valueBytes16 && resultText16 && resultNull;
    }
};

// The lookup runs once, on the first call, and its result is kept for the whole process even when
// it failed. The driver must therefore have loaded SQLite before that call; ensureSqliteFold sees
// to this by asking only after the connection is open.
const SqliteApi &sqliteApi()
{
    static const SqliteApi api = [] {
        SqliteApi a;
        // Only a library already loaded by the driver: a driver with its own
        // built-in SQLite must not get another library's calls.
        void *lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        // With every pointer still null, usable() is false and the SQLite dialect falls back on
        // the built-in lower().
        if (!lib)
            return a;
        a.createFunction = reinterpret_cast<SqliteCreateFunction>(dlsym(lib, "sqlite3_create_function_v2"));
        a.valueType = reinterpret_cast<SqliteValueType>(dlsym(lib, "sqlite3_value_type"));
        a.valueText16 = reinterpret_cast<SqliteValueText16>(dlsym(lib, "sqlite3_value_text16"));
        a.valueBytes16 = reinterpret_cast<SqliteValueBytes16>(dlsym(lib, "sqlite3_value_bytes16"));
        a.resultText16 = reinterpret_cast<SqliteResultText16>(dlsym(lib, "sqlite3_result_text16"));
        a.resultNull = reinterpret_cast<SqliteResultNull>(dlsym(lib, "sqlite3_result_null"));
        // The library handle is deliberately left open here: RTLD_NOLOAD still takes a reference,
        // which keeps the library loaded while the pointers are in use.
        return a;
    }();
    return api;
}

// The body of the SQL function. NULL gives NULL, so a row without a value does not match a LIKE
// condition. Other values are folded with common::foldCase, the same call prefixPattern uses, so
// that column and pattern agree.
void sqliteFold(void *context, int argc, void **argv)
{
    const SqliteApi &api = sqliteApi();
    if (argc != 1 || api.valueType(argv[0]) == sqliteNull) {
        api.resultNull(context);
        return;
    }
    // The text must be fetched before its length: the first call may convert the value to UTF-16,
    // and the byte count then describes that converted text. Three UTF-16 units are 6 bytes, hence
    // the division by 2.
    const auto *text = static_cast<const char16_t *>(api.valueText16(argv[0]));
    const int bytes = api.valueBytes16(argv[0]);
    const QString folded = common::foldCase(QStringView(text, bytes / 2));
    // SQLITE_TRANSIENT: SQLite copies the text.
    api.resultText16(context, folded.utf16(), int(folded.size() * 2), reinterpret_cast<void (*)(void *)>(-1));
}

constexpr char foldFunctionName[] = "vennick_fold";
// Both properties live on the driver object. The first holds the address of the SQLite handle that
// has the function, not a yes or no; the second holds a bool and is unset until the server was
// asked.
constexpr char foldReadyProperty[] = "vennickFoldReady";
constexpr char icuCollationProperty[] = "vennickIcuCollation";

// Registers vennick_fold() on the connection's SQLite handle once (a reopened
// connection has a new handle); false when it cannot.
bool ensureSqliteFold(const QSqlDatabase &db)
{
    QSqlDriver *driver = db.driver();
    if (!driver || !db.isOpen())
        return false;
    // The type name is compared first because the cast below reads the variant's storage as a
    // sqlite3 pointer, which is valid only when it holds exactly that type.
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    void *sqlite = *static_cast<void *const *>(handle.constData());
    if (!sqlite)
        return false;
    const auto key = quintptr(sqlite);
    // An unset property reads as 0, which cannot equal the key, since a null handle was turned
    // away above.
    if (driver->property(foldReadyProperty).value<quintptr>() == key)
        return true;
    const SqliteApi &api = sqliteApi();
    // usable() is tested first, so a null createFunction is never called. The deterministic flag
    // promises SQLite that equal input gives equal output; sqliteFold must keep that promise.
    const bool ok = api.usable()
        && api.createFunction(sqlite, foldFunctionName, 1, sqliteUtf16 | sqliteDeterministic, nullptr,
                              &sqliteFold, nullptr, nullptr, nullptr)
            == sqliteOk;
    // Only success is remembered; after a failure the next call tries again.
    if (ok)
        driver->setProperty(foldReadyProperty, QVariant::fromValue(key));
    return ok;
}

class SqliteDialect final : public SqlDialect
{
public:
    Engine engine() const override { return Engine::SQLite; }
    QString quoteIdentifier(QStringView name) const override
    {
        return QLatin1Char('"') + name.toString().replace(QLatin1Char('"'), QStringLiteral("\"\""))
            + QLatin1Char('"');
    }
    QString tableOptions() const override { return QString(); }
    QString tableExistsQuery() const override
    {
        // sqlite_master keeps a name as it was written in CREATE TABLE, so it is lowered to meet
        // the lower-case name that tableExists binds.
        return QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = ?");
    }
    QString doubleType() const override { return QStringLiteral("DOUBLE PRECISION"); }
    QString dateTimeType() const override { return QStringLiteral("TIMESTAMP"); }
    // The declared length stays inside the type ("VARCHAR(40)").
    QString columnCatalogueQuery() const override
    {
        // The constant NULL fills the place of the length, because declaredColumns reads name,
        // type, length and default by position for every engine. It arrives there as 0.
        return QStringLiteral("SELECT name, type, NULL, dflt_value FROM pragma_table_info(?) ORDER BY cid");
    }
    std::optional<QString> integrityCheckStatement() const override
    {
        return QStringLiteral("PRAGMA integrity_check");
    }

protected:
    // The returned text may name a function that exists only on this connection's handle, so it
    // must not be kept and run on another connection.
    QString foldedColumn(const QSqlDatabase &db, const QString &quotedColumn) const override
    {
        if (ensureSqliteFold(db))
            return QLatin1String(foldFunctionName) + QLatin1Char('(') + quotedColumn + QLatin1Char(')');
        return QStringLiteral("lower(") + quotedColumn + QLatin1Char(')');
    }
};

class PostgresDialect final : public SqlDialect
{
public:
    Engine engine() const override { return Engine::PostgreSQL; }
    QString quoteIdentifier(QStringView name) const override
    {
        return QLatin1Char('"') + name.toString().replace(QLatin1Char('"'), QStringLiteral("\"\""))
            + QLatin1Char('"');
    }
    QString tableOptions() const override { return QString(); }
    QString tableExistsQuery() const override
    {
        // The catalogue comparison is case-sensitive, and tableExists binds lower case; a table
        // created with capitals in a quoted name is not found.
        return QStringLiteral("SELECT 1 FROM information_schema.tables"
                              " WHERE table_schema = current_schema() AND table_name = ?");
    }
    QString doubleType() const override { return QStringLiteral("DOUBLE PRECISION"); }
    QString dateTimeType() const override { return QStringLiteral("TIMESTAMP"); }
    QString columnCatalogueQuery() const override
    {
        return QStringLiteral("SELECT column_name, data_type, character_maximum_length, column_default "
                              "FROM information_schema.columns WHERE table_schema = current_schema() "
                              "AND table_name = ? ORDER BY ordinal_position");
    }
    std::optional<QString> databaseExistsQuery() const override
    {
        return QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?");
    }
    // template0: nobody is connected to it, and it takes any encoding.
    std::optional<QString> createDatabaseStatement(const QString &quotedName) const override
    {
        return QStringLiteral("CREATE DATABASE ") + quotedName
            + QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0");
    }

protected:
    // lower() follows the collation: a cluster made without a locale folds
    // only ASCII, so the ICU root collation does the folding where it exists.
    QString foldedColumn(const QSqlDatabase &db, const QString &quotedColumn) const override
    {
        bool icu = false;
        if (QSqlDriver *driver = db.driver()) {
            // An invalid variant means the server was not asked yet, which differs from a stored
            // false; the query thus runs once per driver object instead of once per condition.
            const QVariant known = driver->property(icuCollationProperty);
            if (known.isValid()) {
                icu = known.toBool();
            } else {
                QSqlQuery q(db);
                icu = q.exec(QStringLiteral("SELECT 1 FROM pg_collation WHERE collname = 'und-x-icu'"))
                    && q.next();
                // On a closed connection the query fails for that reason alone, so its answer is
                // not stored and the collation is looked for again later.
                if (db.isOpen())
                    driver->setProperty(icuCollationProperty, icu);
            }
        }
        // The cast lets lower() and the collation also work on columns that are not text, such as
        // numbers.
        if (icu)
            return QStringLiteral("lower(CAST(") + quotedColumn
                + QStringLiteral(" AS TEXT) COLLATE \"und-x-icu\")");
        return QStringLiteral("lower(CAST(") + quotedColumn + QStringLiteral(" AS TEXT))");
    }
};

class MysqlDialect final : public SqlDialect
{
public:
    Engine engine() const override { return Engine::MySQL; }
    QString quoteIdentifier(QStringView name) const override
    {
        // In MySQL's default mode double quotes delimit strings, so names take backticks; a
        // backtick inside the name is doubled.
        return QLatin1Char('`') + name.toString().replace(QLatin1Char('`'), QStringLiteral("``"))
            + QLatin1Char('`');
    }
    QString tableOptions() const override { return QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"); }
    QString tableExistsQuery() const override
    {
        return QStringLiteral("SELECT 1 FROM information_schema.tables"
                              " WHERE table_schema = DATABASE() AND table_name = ?");
    }
    QString doubleType() const override { return QStringLiteral("DOUBLE"); }
    QString dateTimeType() const override { return QStringLiteral("DATETIME"); }
    QString insertDefaultsStatement(const QString &quotedTable) const override
    {
        // MySQL has no DEFAULT VALUES form; empty column and value lists do the same.
        return QStringLiteral("INSERT INTO ") + quotedTable + QStringLiteral(" () VALUES ()");
    }
    QString columnCatalogueQuery() const override
    {
        return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, COLUMN_DEFAULT "
                              "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                              "AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION");
    }
    std::optional<QString> databaseExistsQuery() const override
    {
        return QStringLiteral("SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?");
    }
    std::optional<QString> createDatabaseStatement(const QString &quotedName) const override
    {
        return QStringLiteral("CREATE DATABASE ") + quotedName
            + QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    }
    std::optional<QString> vacuumStatement() const override { return std::nullopt; }
    QString castToText(const QString &quotedColumn) const override
    {
        // MySQL's CAST does not accept TEXT as a target type.
        return QStringLiteral("CAST(") + quotedColumn + QStringLiteral(" AS CHAR)");
    }
    // LAST_INSERT_ID(expr) keeps the new value for this connection alone.
    QString keyBlockStatement(const QString &quotedTable) const override
    {
        // Takes the same three values in the same order as the base form, but gives no row back,
        // so lastKeyQuery has to follow on the same connection. With ultimaclave at 7 and 100,
        // 100, 5 bound, the new value is 100 + 5 = 105; with ultimaclave at 250 it is 255.
        return QStringLiteral("UPDATE ") + quotedTable
            + QStringLiteral(" SET ultimaclave = LAST_INSERT_ID(CASE WHEN ultimaclave < ? THEN ? ELSE"
                             " ultimaclave END + ?) WHERE id = 1");
    }
    // Read this straight after a key block update that changed a row: an update that matched none
    // leaves an earlier value in place, and a later insert into an auto-increment table replaces
    // it.
    QString lastKeyQuery() const override { return QStringLiteral("SELECT LAST_INSERT_ID()"); }

protected:
    // The server's collations ignore accents as well as case; the binary
    // collation on the lowered text ignores case only, as the others do.
    QString foldedColumn(const QSqlDatabase &, const QString &quotedColumn) const override
    {
        // CONVERT comes first because utf8mb4_bin can be applied only to utf8mb4 text, and because
        // LOWER has no effect on binary strings.
        return QStringLiteral("LOWER(CONVERT(") + quotedColumn
            + QStringLiteral(" USING utf8mb4)) COLLATE utf8mb4_bin");
    }
    // A backslash is an escape inside MySQL string literals.
    QString escapeLiteral() const override { return QStringLiteral("'\\\\'"); }
};

} // namespace

// The three objects are made on first use and live until the program ends, so callers may keep the
// reference.
const SqlDialect &SqlDialect::forEngine(Engine engine)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    static const MysqlDialect mysql;
    switch (engine) {
    case Engine::PostgreSQL:
        return postgres;
    case Engine::MySQL:
        return mysql;
    case Engine::SQLite:
        break;
    }
    return sqlite;
}

// The driver name is compared in upper case. Any name other than the PostgreSQL and MySQL ones, an
// empty one included, gets the SQLite dialect.
const SqlDialect &SqlDialect::forDatabase(const QSqlDatabase &db)
{
    const QString driver = db.driverName().toUpper();
    if (driver == QLatin1String("QPSQL"))
        return forEngine(Engine::PostgreSQL);
    if (driver == QLatin1String("QMYSQL") || driver == QLatin1String("QMARIADB"))
        return forEngine(Engine::MySQL);
    return forEngine(Engine::SQLite);
}

// Accepts ASCII letters, digits and underscores with no leading digit: "a1" and "_x" pass, while
// "1a", "a b", "año" and an empty name do not.
bool SqlDialect::isPlainIdentifier(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// A match in known wins and is quoted in the spelling of the list, not the caller's, which is how
// a name with spaces or capitals can get through. Any other name must be plain and is lowered:
// "Clientes" becomes a quoted clientes, while "mi tabla" gives nullopt, which the caller has to
// handle.
std::optional<QString> SqlDialect::checkedIdentifier(QStringView name, const QStringList &known) const
{
    for (const QString &k : known) {
        if (common::textEquals(k, name))
            return quoteIdentifier(k);
    }
    if (!isPlainIdentifier(name))
        return std::nullopt;
    return quoteIdentifier(name.toString().toLower());
}

// Expects a column that is already quoted and pastes it in unchanged. The placeholder must be
// bound to the result of prefixPattern. ESCAPE is spelled out because SQLite has no default escape
// character for LIKE.
QString SqlDialect::prefixCondition(const QSqlDatabase &db, const QString &quotedColumn) const
{
    return foldedColumn(db, quotedColumn) + QStringLiteral(" LIKE ? ESCAPE ") + escapeLiteral();
}

QString SqlDialect::castToText(const QString &quotedColumn) const
{
    return QStringLiteral("CAST(") + quotedColumn + QStringLiteral(" AS TEXT)");
}

// Folding comes before escaping, so the added backslashes are not part of the folded text. The
// prefix 10%_2 becomes 10\%\_2, followed by anyText(); a backslash in the prefix is doubled, so it
// too matches only itself.
QString SqlDialect::prefixPattern(QStringView prefix)
{
    const QString folded = common::foldCase(prefix);
    QString pattern;
    pattern.reserve(folded.size() + 4);
    for (const QChar c : folded) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + anyText();
}

// Starts with a space so that it can be appended to a statement. A count of 20 with offset 40
// gives " LIMIT 20 OFFSET 40"; an offset of 0 or less is left out. The count is written as given,
// without a range check.
QString SqlDialect::limitClause(qint64 count, qint64 offset) const
{
    QString text = QStringLiteral(" LIMIT ") + QString::number(count);
    if (offset > 0)
        text += QStringLiteral(" OFFSET ") + QString::number(offset);
    return text;
}

QString SqlDialect::insertDefaultsStatement(const QString &quotedTable) const
{
    return QStringLiteral("INSERT INTO ") + quotedTable + QStringLiteral(" DEFAULT VALUES");
}

// Raises the counter and returns its new value in one statement, so two connections cannot read
// the same old value in between. The first two parameters are the floor, bound twice, and the
// third is the step. Without a row whose id is 1, nothing changes and no row comes back.
QString SqlDialect::keyBlockStatement(const QString &quotedTable) const
{
    return QStringLiteral("UPDATE ") + quotedTable
        + QStringLiteral(" SET ultimaclave = CASE WHEN ultimaclave < ? THEN ? ELSE ultimaclave END + ?"
                         " WHERE id = 1 RETURNING ultimaclave");
}

// False also covers a query that could not be prepared or run, so it does not prove that the table
// is missing.
bool SqlDialect::tableExists(const QSqlDatabase &db, const QString &table) const
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(tableExistsQuery()))
        return false;
    q.addBindValue(table.toLower());
    return q.exec() && q.next();
}

std::optional<QString> SqlDialect::createDatabaseStatement(const QString &) const
{
    return std::nullopt;
}

// An empty list can mean a failure or a table without catalogue entries; only the error text tells
// them apart. It is cleared at the start and filled on failure, so pass a pointer when the
// difference matters.
QList<SqlDialect::DeclaredColumn> SqlDialect::declaredColumns(const QSqlDatabase &db, const QString &table,
                                                              QString *error) const
{
    QList<DeclaredColumn> columns;
    if (error)
        error->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const auto fallo = [&] {
        if (error)
            *error = textoFalloUsuario(q);
        return QList<DeclaredColumn>();
    };
    if (!q.prepare(columnCatalogueQuery()))
        return fallo();
    // SQLite matches names without regard to ASCII case only, so it gets the
    // name as the caller has it; the servers' catalogues hold lower case.
    q.addBindValue(engine() == Engine::SQLite ? table : table.toLower());
    if (!q.exec())
        return fallo();
    while (q.next())
        columns.append(
            { q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString() });
    // next() also returns false when fetching fails midway; the columns read so far are then
    // dropped rather than returned as if complete.
    if (q.lastError().isValid())
        return fallo();
    return columns;
}

} // namespace data
