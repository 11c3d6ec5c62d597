#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace data {

// The differences between the three engines, in one place: identifier
// quoting, the case-insensitive prefix match, boolean values, LIMIT, the
// table-exists test, MariaDB's table options, the column catalogue, the
// server's databases and the whole-database upkeep. One instance per engine.
class SqlDialect
{
public:
    enum class Engine { SQLite, PostgreSQL, MySQL };

    virtual ~SqlDialect() = default;
    SqlDialect(const SqlDialect &) = delete;
    SqlDialect &operator=(const SqlDialect &) = delete;

    // By the connection's driver: QSQLITE, QPSQL, QMYSQL or QMARIADB. Any
    // other driver gets the SQLite dialect.
    static const SqlDialect &forDatabase(const QSqlDatabase &db);
    static const SqlDialect &forEngine(Engine engine);

    virtual Engine engine() const = 0;

    // The name between the engine's identifier quotes ("x" or `x`), a quote
    // inside it doubled. No check: for names this code owns.
    virtual QString quoteIdentifier(QStringView name) const = 0;

    // [A-Za-z_][A-Za-z0-9_]*
    static bool isPlainIdentifier(QStringView name);

    // A table or column name that came from a code list or from data, ready to
    // go into a statement, or nothing when it is refused. A name equal to one
    // of `known` (without regard to case) is written as `known` spells it;
    // otherwise only a plain identifier is accepted, written in lower case, as
    // the schema's unquoted names are stored.
    std::optional<QString> checkedIdentifier(QStringView name, const QStringList &known = {}) const;

    // "Begins with" as an SQL condition with one placeholder for the value of
    // prefixPattern(): case is ignored the same way on every engine (non-ASCII
    // letters included, accents not), and "%", "_" and "\" in the prefix match
    // themselves. `quotedColumn` is an identifier from checkedIdentifier.
    // On SQLite the connection gets the folding function it needs.
    QString prefixCondition(const QSqlDatabase &db, const QString &quotedColumn) const;
    // The value to bind for prefixCondition(): the prefix folded, its "%",
    // "_" and "\" escaped with "\", and anyText() appended.
    static QString prefixPattern(QStringView prefix);
    // LIKE's wildcard for any ending.
    static QString anyText() { return QStringLiteral("%"); }
    // The column as text, for a prefix match on a number: CAST(x AS TEXT),
    // CAST(x AS CHAR) on MySQL. `quotedColumn` as for prefixCondition().
    virtual QString castToText(const QString &quotedColumn) const;

    // Booleans are SMALLINT -1 and 0 on every engine.
    static QVariant booleanValue(bool value) { return QVariant(value ? -1 : 0); }
    static QVariant trueValue() { return booleanValue(true); }
    static QVariant falseValue() { return booleanValue(false); }

    // " LIMIT n" (and " OFFSET m" when offset > 0), the same on the three.
    QString limitClause(qint64 count, qint64 offset = 0) const;

    // Options written after the column list of CREATE TABLE: InnoDB and
    // utf8mb4 on MySQL/MariaDB (rollback needs InnoDB), nothing elsewhere.
    virtual QString tableOptions() const = 0;

    // A query with one placeholder (the table name in lower case) that gives
    // a row when the table exists in the connection's database.
    virtual QString tableExistsQuery() const = 0;
    bool tableExists(const QSqlDatabase &db, const QString &table) const;

    // Column types of the schema: BIGINT keys, SMALLINT booleans, dates as
    // DATE/TIMESTAMP (text on SQLite, which keeps the declared name).
    virtual QString doubleType() const = 0;
    virtual QString dateTimeType() const = 0;

    // INSERT of a row that takes every column's default.
    virtual QString insertDefaultsStatement(const QString &quotedTable) const;

    // Advances a key counter (a one-row table: id 1, ultimaclave) by a block
    // of keys in one atomic statement. Binds, in order: the floor, the floor
    // again, the block size; the counter first rises to the floor when below
    // it. The statement gives the block's last key as its one result row,
    // or, where lastKeyQuery() is not empty, that query on the same
    // connection gives it.
    virtual QString keyBlockStatement(const QString &quotedTable) const;
    virtual QString lastKeyQuery() const { return QString(); }

    // Keys made by the server come back through QSqlQuery::lastInsertId() on
    // the three drivers (lastval() on PostgreSQL), so no form differs there.

    // A column as the table's declaration gives it: the declared type as
    // written (SQLite keeps any name), the declared length of a text when the
    // catalogue gives it apart (0 otherwise), the default as the catalogue
    // writes it.
    struct DeclaredColumn
    {
        QString name;
        QString type;
        int length = 0;
        QString defaultText;
    };
    // A query with one placeholder (the table name) giving, in table order,
    // one row per column: name, declared type, declared length
    // (or NULL), default (or NULL).
    virtual QString columnCatalogueQuery() const = 0;
    // The columns of the table in the connection's database, in table order;
    // empty when the table does not exist there. A failed catalogue query
    // gives none either, its user text in *error (left empty otherwise), so
    // that a caller tells a failure from a missing table.
    QList<DeclaredColumn> declaredColumns(const QSqlDatabase &db, const QString &table,
                                          QString *error = nullptr) const;

    // A query with one placeholder (the name) that gives a row when the
    // server has a database of that name, also one that refuses connections.
    // Nothing on SQLite, whose databases are files.
    virtual std::optional<QString> databaseExistsQuery() const { return std::nullopt; }
    // CREATE DATABASE of a name the caller quoted, holding UTF-8 text.
    // Nothing on SQLite.
    virtual std::optional<QString> createDatabaseStatement(const QString &quotedName) const;

    // The statement that compacts the whole database: VACUUM on SQLite and
    // PostgreSQL; nothing on MySQL, where OPTIMIZE TABLE goes table by table.
    virtual std::optional<QString> vacuumStatement() const { return QStringLiteral("VACUUM"); }
    // The check of the whole database, answering rows of findings, or the
    // one row "ok" when it is sound: PRAGMA integrity_check on SQLite;
    // nothing on the servers (MySQL's CHECK TABLE goes table by table).
    virtual std::optional<QString> integrityCheckStatement() const { return std::nullopt; }
    // The answer of integrityCheckStatement() for a sound database.
    static QString integrityCheckPassed() { return QStringLiteral("ok"); }

protected:
    SqlDialect() = default;
    // The column folded to lower case, for prefixCondition().
    virtual QString foldedColumn(const QSqlDatabase &db, const QString &quotedColumn) const = 0;
    // The text of the escape character as an SQL literal.
    virtual QString escapeLiteral() const { return QStringLiteral("'\\'"); }
};

} // namespace data
