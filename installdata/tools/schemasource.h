#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace installdata {

// The one description of the suite's tables (installdata/schema/esquema.txt;
// its header explains the form) and the SQL scripts made from it.

struct SchemaColumn
{
    QString name;
    QString type; // key, integer, smallint, flag, double, text, memo, date, blob, serial
    int length = 0; // text(n): n; 0 otherwise
    bool notNull = false; // also set for a column primary key
    bool noCase = false;
    bool oneLine = false; // a single-line name: no line breaks or control characters
    QString defaultValue; // an SQL literal; empty: none
    bool primaryKey = false; // the column alone is the key
};

struct SchemaIndex
{
    QStringList columns; // one, or several in order for "index (a, b, c)"
    QStringList databases; // empty: every database of the table
    bool unique = false; // "unique": no two rows with the same values in these columns

    // "<table>_<column>_<column>...", "..._unique" for a unique key.
    QString name(const QString &table) const
    {
        return table + u'_' + columns.join(u'_') + (unique ? QStringLiteral("_unique") : QString());
    }
};

struct SchemaTable
{
    QString name;
    QStringList databases;
    QList<SchemaColumn> columns;
    QStringList primaryKey; // a key of several columns
    QList<SchemaIndex> indexes;
    QStringList rows; // the values of each fixed row, as written

    bool holds(const QString &database) const { return databases.contains(database); }
    // The columns of the primary key, whichever way it is written.
    QStringList keyColumns() const;
    const SchemaColumn *column(const QString &name) const;
};

struct Schema
{
    QList<SchemaTable> tables;

    // The tables of one database, in the order of the source.
    QList<SchemaTable> tablesOf(const QString &database) const;
};

// The databases a table may name.
const QStringList &schemaDatabases();

// Reads the source text; false with the line and the reason in *error.
bool parseSchema(const QString &text, Schema *schema, QString *error);

enum class SqlForm { SQLite, PostgreSQL, MySQL };

// The script that makes the tables of one database and inserts their fixed
// rows, in the statement layout the engine's runner expects (SQLite: ";" at
// the end of a line; PostgreSQL: every statement ends in ");" at the end of a
// line; MySQL: table definitions end in ") ENGINE=InnoDB;", each row is
// followed by COMMIT). The same schema always gives the same bytes.
QString schemaScript(const Schema &schema, const QString &database, SqlForm form);

} // namespace installdata
