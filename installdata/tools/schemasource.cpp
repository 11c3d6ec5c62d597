/*
 * Turns the line-based description of the tables into SQL in two steps that meet in a Schema.
 * parseSchema hands the text to Parser, which reads it once from top to bottom, adds each indented
 * line to the last table opened and stops at the first error. schemaScript then selects one
 * database's tables and writes a header, the table definitions with their indexes, and last the
 * rows, with columnType and quotedName settling what differs between engines. The parser checks
 * names, types and references, while default values and rows pass into the SQL as written. Since
 * lines refer only to what stands above them, the order of the source matters.
 */
#include "installdata/tools/schemasource.h"

#include <QRegularExpression>

namespace installdata {

namespace {

// The type words a column line may use as they stand; the sized form text(n) is matched separately
// in columnLine. A type added here also needs its own branch in columnType, whose last branch
// writes whatever is left as text.
const QStringList &columnTypes()
{
    static const QStringList types { QStringLiteral("key"),      QStringLiteral("integer"),
                                     QStringLiteral("smallint"), QStringLiteral("flag"),
                                     QStringLiteral("double"),   QStringLiteral("text"),
                                     QStringLiteral("memo"),     QStringLiteral("date"),
                                     QStringLiteral("blob"),     QStringLiteral("serial") };
    return types;
}

// Lower-case letters, digits and "_": the names need no quoting on any
// engine, unless they start with a digit.
bool isName(const QString &name)
{
    if (name.isEmpty())
        return false;
    // Names are pasted into the SQL without escaping, so blanks, quotes, hyphens and capitals have
    // to be stopped here: "fecha_2" passes, "Fecha" and "fecha-2" do not.
    for (const QChar c : name) {
        if (!(c.isDigit() || c == u'_' || (c.isLetter() && c == c.toLower())))
            return false;
    }
    return true;
}

// Runs of blanks count as one separator and give no empty words, so a line that is not blank
// yields at least one word and run() can call first() on the result.
QStringList words(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// The state of one reading. Both pointers must be valid for the whole run, and the line count
// starts at 0 and is not reset, so each text needs a new Parser.
struct Parser
{
    Schema *schema;
    QString *error;
    int lineNumber = 0;

    // Returns false so that a check can report and leave in one statement. The number is that of
    // the line run() is reading at the moment.
    bool fail(const QString &reason)
    {
        *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(reason);
        return false;
    }

    bool checkDatabases(const QStringList &databases)
    {
        // Reached by a line such as "table b in like a", which has enough words but leaves no
        // database once the like part is cut off.
        if (databases.isEmpty())
            return fail(QStringLiteral("no database named"));
        for (const QString &d : databases) {
            if (!schemaDatabases().contains(d))
                return fail(QStringLiteral("unknown database %1").arg(d));
        }
        return true;
    }

    // Looks among all tables read so far, whatever their databases. The pointer leads into
    // schema->tables and must not be kept across an append to that list.
    const SchemaTable *table(const QString &name) const
    {
        for (const SchemaTable &t : schema->tables) {
            if (t.name == name)
                return &t;
        }
        return nullptr;
    }

    bool tableLine(const QStringList &w)
    {
        // table <name> in <database>... [like <table>]
        if (w.size() < 4 || w.at(2) != QLatin1String("in"))
            return fail(QStringLiteral("expected: table <name> in <database>..."));
        SchemaTable t;
        t.name = w.at(1);
        if (!isName(t.name))
            return fail(QStringLiteral("bad table name %1").arg(t.name));
        // A table name is unique in the whole source, even between tables of different databases.
        if (table(t.name))
            return fail(QStringLiteral("table %1 twice").arg(t.name));
        // For "table b in v2008 h2008 like a" the rest is "v2008 h2008 like a": like is at 2,
        // which is the size 4 less 2, and the first two words remain as databases.
        QStringList rest = w.mid(3);
        const qsizetype like = rest.indexOf(QStringLiteral("like"));
        if (like >= 0) {
            if (like != rest.size() - 2)
                return fail(QStringLiteral("expected: like <table>"));
            const SchemaTable *model = table(rest.last());
            if (!model)
                return fail(QStringLiteral("like: no table %1 above").arg(rest.last()));
            // The model's block is complete by now, because a new table line ended it. Columns,
            // key and indexes are copied and the table's own lines add to them; rows are not
            // copied. A copied key also counts as the table's key, so a second one is refused.
            t.columns = model->columns;
            t.primaryKey = model->primaryKey;
            t.indexes = model->indexes;
            rest = rest.mid(0, like);
        }
        if (!checkDatabases(rest))
            return false;
        t.databases = rest;
        // Added only after every check of the line has passed; the indented lines that follow then
        // go to this table.
        schema->tables.append(t);
        return true;
    }

    bool columnLine(SchemaTable &t, const QStringList &w)
    {
        SchemaColumn c;
        c.name = w.at(0);
        if (!isName(c.name))
            return fail(QStringLiteral("bad column name %1").arg(c.name));
        if (t.column(c.name))
            return fail(QStringLiteral("column %1 twice").arg(c.name));
        if (w.size() < 2)
            return fail(QStringLiteral("column %1 has no type").arg(c.name));
        static const QRegularExpression sized(QStringLiteral("^text\\((\\d+)\\)$"));
        // The sized form is tried before the plain words. Both text(0) and a number too large for
        // int, for which toInt gives 0, fail the length check.
        const QRegularExpressionMatch m = sized.match(w.at(1));
        if (m.hasMatch()) {
            c.type = QStringLiteral("text");
            c.length = m.captured(1).toInt();
            if (c.length <= 0)
                return fail(QStringLiteral("bad length of %1").arg(c.name));
        } else if (columnTypes().contains(w.at(1))) {
            c.type = w.at(1);
        } else {
            return fail(QStringLiteral("unknown type %1").arg(w.at(1)));
        }
        // Options may come in any order. Those of two words advance i once more: in "n integer not
        // null default 0" the loop sees "not" at 2, "default" at 4, and ends.
        for (qsizetype i = 2; i < w.size(); ++i) {
            const QString &o = w.at(i);
            // Empty after the last word, so a closing "default" or "not" without its second word
            // falls through to the unknown option error.
            const QString next = i + 1 < w.size() ? w.at(i + 1) : QString();
            if (o == QLatin1String("not") && next == QLatin1String("null")) {
                c.notNull = true;
                ++i;
            } else if (o == QLatin1String("primary") && next == QLatin1String("key")) {
                c.primaryKey = true;
                c.notNull = true;
                ++i;
            } else if (o == QLatin1String("nocase")) {
                c.noCase = true;
            } else if (o == QLatin1String("oneline")) {
                c.oneLine = true;
            } else if (o == QLatin1String("default") && !next.isEmpty()) {
                // One word only, copied unchanged into the DEFAULT clause. A quoted text with a
                // blank in it would be split, and its second part read as an option.
                c.defaultValue = next;
                ++i;
            } else {
                return fail(QStringLiteral("unknown option %1 of %2").arg(o, c.name));
            }
        }
        // columnType writes the complete definition of a serial column and returns before it looks
        // at these options, so they would be lost without notice.
        if (c.type == QLatin1String("serial") && (c.primaryKey || c.noCase || !c.defaultValue.isEmpty()))
            return fail(QStringLiteral("serial column %1 takes no options").arg(c.name));
        // keyColumns also reports a serial column, so a column marked primary key is refused after
        // a serial one, after another marked column and after a primary key line.
        if (c.primaryKey && (!t.primaryKey.isEmpty() || !t.keyColumns().isEmpty()))
            return fail(QStringLiteral("%1 has a key already").arg(t.name));
        t.columns.append(c);
        return true;
    }

    bool keyLine(SchemaTable &t, const QString &line)
    {
        static const QRegularExpression key(QStringLiteral("^primary\\s+key\\s*\\(([^)]*)\\)$"));
        const QRegularExpressionMatch m = key.match(line);
        if (!m.hasMatch())
            return fail(QStringLiteral("expected: primary key (<column>, ...)"));
        // Tested before the loop, since the loop itself fills primaryKey and keyColumns would then
        // find a key.
        if (!t.keyColumns().isEmpty())
            return fail(QStringLiteral("%1 has a key already").arg(t.name));
        // Empty parts are kept, so "primary key ()" or a trailing comma gives an empty name, which
        // matches no column and is refused. The columns must stand above this line, and their
        // order here is their order in the SQL.
        for (const QString &part : m.captured(1).split(u',')) {
            const QString name = part.trimmed();
            if (!t.column(name))
                return fail(QStringLiteral("key column %1 is not in %2").arg(name, t.name));
            t.primaryKey << name;
        }
        return true;
    }

    bool indexLine(SchemaTable &t, const QString &line)
    {
        // index|unique <column> [in <database>...] or index|unique (<column>, <column>...) [in <database>...]
        static const QRegularExpression form(
            QStringLiteral("^(index|unique)\\s+(?:\\(([^)]*)\\)|(\\S+))(?:\\s+in\\s+(.+))?$"));
        const QRegularExpressionMatch m = form.match(line);
        const QString kind = line.section(u' ', 0, 0);
        if (!m.hasMatch())
            return fail(QStringLiteral("expected: %1 <column> [in <database>...]").arg(kind));
        SchemaIndex index;
        index.unique = m.captured(1) == QLatin1String("unique");
        // Group 2 holds the list in parentheses, group 3 a single bare column. With empty
        // parentheses both are empty, and the lookup below refuses the empty name.
        const QStringList columns
            = m.capturedLength(2) > 0 ? m.captured(2).split(u',') : QStringList { m.captured(3) };
        for (const QString &c : columns) {
            const QString name = c.trimmed();
            if (!t.column(name))
                return fail(QStringLiteral("%1 column %2 is not in %3").arg(kind, name, t.name));
            if (index.columns.contains(name))
                return fail(QStringLiteral("%1 column %2 twice").arg(kind, name));
            index.columns << name;
        }
        // Compared by the name that goes into the SQL, so two indexes with equal names are refused
        // even if they are meant for different databases.
        for (const SchemaIndex &other : std::as_const(t.indexes)) {
            if (other.name(t.name) == index.name(t.name))
                return fail(QStringLiteral("%1 %2 twice").arg(kind, index.name(t.name)));
        }
        // Without an "in" part the list stays empty, which schemaScript takes as every database of
        // the table.
        if (m.capturedLength(4) > 0) {
            index.databases = m.captured(4).split(u' ', Qt::SkipEmptyParts);
            if (!checkDatabases(index.databases))
                return false;
            // An index limited to a database that lacks the table would never be written, so it is
            // reported here.
            for (const QString &d : index.databases) {
                if (!t.holds(d))
                    return fail(QStringLiteral("%1 is not in %2").arg(t.name, d));
            }
        }
        t.indexes.append(index);
        return true;
    }

    // On failure the schema keeps the tables read up to the error, so the caller must use it only
    // when this returns true.
    bool run(const QString &text)
    {
        schema->tables.clear();
        const QStringList lines = text.split(u'\n');
        for (const QString &raw : lines) {
            ++lineNumber;
            QString line = raw;
            if (line.endsWith(u'\r'))
                line.chop(1);
            const QString trimmed = line.trimmed();
            // Blank and "#" lines do not end a table's block. They are counted before being
            // skipped, so that reported numbers match the source.
            if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
                continue;
            const QStringList w = words(trimmed);
            // Indentation alone tells a table line from a line of its block, so the untrimmed line
            // is tested; it cannot be empty here.
            if (!line.at(0).isSpace()) {
                if (w.first() != QLatin1String("table"))
                    return fail(QStringLiteral("expected a table line"));
                if (!tableLine(w))
                    return false;
                continue;
            }
            if (schema->tables.isEmpty())
                return fail(QStringLiteral("indented line outside a table"));
            // Taken anew for each line, because appending a table may move the list's elements.
            SchemaTable &t = schema->tables.last();
            bool ok = true;
            // These first words are tried before columns, so no column can be called index, unique
            // or row. A row is cut from the trimmed line, not from the words, which keeps the
            // blanks inside its quoted texts.
            if (w.first() == QLatin1String("primary") && trimmed.contains(u'('))
                ok = keyLine(t, trimmed);
            else if (w.first() == QLatin1String("index") || w.first() == QLatin1String("unique"))
                ok = indexLine(t, trimmed);
            else if (w.first() == QLatin1String("row"))
                t.rows << trimmed.mid(3).trimmed();
            else
                ok = columnLine(t, w);
            if (!ok)
                return false;
        }
        // Only at the end is it known that a table got no columns of its own or through like. The
        // message names the table, as the current line number would mislead.
        for (const SchemaTable &t : schema->tables) {
            if (t.columns.isEmpty()) {
                *error = QStringLiteral("table %1 has no columns").arg(t.name);
                return false;
            }
        }
        return true;
    }
};

// Only a leading digit calls for quotes, in MySQL's backticks or the standard double quotes. The
// name must not be empty, which isName ensures for parsed ones.
QString quotedName(const QString &name, SqlForm form)
{
    if (!name.at(0).isDigit())
        return name;
    return form == SqlForm::MySQL ? u'`' + name + u'`' : u'"' + name + u'"';
}

QString columnType(const SchemaColumn &c, SqlForm form)
{
    const QString &t = c.type;
    // Each engine's automatic key carries its own PRIMARY KEY, and SQLite accepts AUTOINCREMENT
    // only in exactly this form, so nothing may be added to it.
    if (t == QLatin1String("serial")) {
        switch (form) {
        case SqlForm::SQLite:
            return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        case SqlForm::PostgreSQL:
            return QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        case SqlForm::MySQL:
            return QStringLiteral("BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY");
        }
    }
    QString sql;
    bool textual = false;
    // Gives a 64-bit integer for record numbers; the type does not by itself make the column a
    // primary key.
    if (t == QLatin1String("key")) {
        sql = QStringLiteral("BIGINT");
    } else if (t == QLatin1String("integer")) {
        sql = QStringLiteral("INTEGER");
    } else if (t == QLatin1String("smallint") || t == QLatin1String("flag")) {
        sql = QStringLiteral("SMALLINT");
    } else if (t == QLatin1String("double")) {
        sql = form == SqlForm::MySQL ? QStringLiteral("DOUBLE") : QStringLiteral("DOUBLE PRECISION");
    } else if (t == QLatin1String("date")) {
        sql = QStringLiteral("DATE");
    } else if (t == QLatin1String("blob")) {
        // MySQL's plain BLOB ends at 65535 bytes and PostgreSQL has no BLOB type, hence the
        // separate names.
        sql = form == SqlForm::PostgreSQL ? QStringLiteral("BYTEA")
            : form == SqlForm::MySQL      ? QStringLiteral("LONGBLOB")
                                          : QStringLiteral("BLOB");
    } else if (t == QLatin1String("memo")) {
        sql = form == SqlForm::MySQL ? QStringLiteral("MEDIUMTEXT") : QStringLiteral("TEXT");
        textual = true;
    } else {
        sql = c.length > 0 ? QStringLiteral("VARCHAR(%1)").arg(c.length) : QStringLiteral("TEXT");
        textual = true;
    }
    // MySQL takes CHARACTER SET as part of the data type, so it has to come before NOT NULL and
    // DEFAULT.
    if (textual && form == SqlForm::MySQL)
        sql += QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    if (c.notNull)
        sql += QStringLiteral(" NOT NULL");
    // The nocase option has effect only in the SQLite form; in MySQL the collation above already
    // ignores case.
    if (c.noCase && form == SqlForm::SQLite)
        sql += QStringLiteral(" COLLATE NOCASE");
    if (!c.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + c.defaultValue;
    if (c.primaryKey)
        sql += QStringLiteral(" PRIMARY KEY");
    return sql;
}

// The texts for "programa" describe how statements end in each form. They must be kept in step
// with the line endings that schemaScript writes.
QString header(const QString &database, SqlForm form)
{
    QString h
        = QStringLiteral("-- Made at build time from installdata/schema/esquema.txt: edit that file.\n");
    if (database == QLatin1String("programa")) {
        switch (form) {
        case SqlForm::SQLite:
            h += QStringLiteral(
                "-- Program database of the analysis programs: SQLite form (desktop mode).\n"
                "-- Statements end with \";\" at the end of a line.\n"
                "-- The initial administrator is not here: the build step that makes the file\n"
                "-- inserts it.\n");
            break;
        case SqlForm::PostgreSQL:
            h += QStringLiteral(
                "-- Program database of the analysis programs: PostgreSQL form.\n"
                "-- Every statement ends with a closing parenthesis and a semicolon at the end\n"
                "-- of its line; whatever follows the last one is not run.\n"
                "-- The initial administrator is not here: the creation run inserts it.\n");
            break;
        case SqlForm::MySQL:
            h += QStringLiteral("-- Program database of the analysis programs: MySQL (MariaDB) form.\n"
                                "-- Every table definition ends with its closing parenthesis and the InnoDB\n"
                                "-- engine option at the end of its line; after the last one come the rows,\n"
                                "-- each followed by a COMMIT statement. Text columns are utf8mb4.\n"
                                "-- The initial administrator is not here: the creation run inserts it.\n");
            break;
        }
    } else {
        h += QStringLiteral("-- The tables of the local database \"%1\" (SQLite); each program's content\n"
                            "-- rows are added from installdata/content/<program>/.\n")
                 .arg(database);
    }
    h += QStringLiteral("-- Table and column names are lower case; record keys and the columns that hold\n"
                        "-- them are 64-bit integers; yes/no columns are SMALLINT holding -1 (true) and 0\n"
                        "-- (false).\n\n");
    return h;
}

} // namespace

// A key comes either from a primary key line, kept in primaryKey, or from a single column that is
// marked or serial. The two are kept apart because schemaScript writes a PRIMARY KEY clause for
// the first only, columnType having written the second.
QStringList SchemaTable::keyColumns() const
{
    if (!primaryKey.isEmpty())
        return primaryKey;
    for (const SchemaColumn &c : columns) {
        if (c.primaryKey || c.type == QLatin1String("serial"))
            return { c.name };
    }
    return {};
}

// The pointer leads into columns and is good only until that list changes; null means there is no
// such column.
const SchemaColumn *SchemaTable::column(const QString &name) const
{
    for (const SchemaColumn &c : columns) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

QList<SchemaTable> Schema::tablesOf(const QString &database) const
{
    QList<SchemaTable> list;
    for (const SchemaTable &t : tables) {
        if (t.holds(database))
            list << t;
    }
    return list;
}

// The words accepted after "in". A database added here gets no script until main lists an output
// for it.
const QStringList &schemaDatabases()
{
    static const QStringList databases { QStringLiteral("programa"), QStringLiteral("v2008"),
                                         QStringLiteral("h2008"), QStringLiteral("a2008") };
    return databases;
}

bool parseSchema(const QString &text, Schema *schema, QString *error)
{
    Parser parser { schema, error };
    return parser.run(text);
}

QString schemaScript(const Schema &schema, const QString &database, SqlForm form)
{
    QString out = header(database, form);
    const QList<SchemaTable> tables = schema.tablesOf(database);
    for (const SchemaTable &t : tables) {
        QList<SchemaIndex> indexes;
        for (const SchemaIndex &i : t.indexes) {
            if (i.databases.isEmpty() || i.databases.contains(database))
                indexes << i;
        }
        // Pads names to the longest one, quotes included, so that the types line up: with "id" and
        // "nombre" the width is 6.
        qsizetype width = 0;
        for (const SchemaColumn &c : t.columns)
            width = qMax(width, quotedName(c.name, form).size());
        QStringList lines;
        for (const SchemaColumn &c : t.columns)
            lines << QStringLiteral("    ") + quotedName(c.name, form).leftJustified(width) + u' '
                    + columnType(c, form);
        if (!t.primaryKey.isEmpty())
            lines << QStringLiteral("    PRIMARY KEY (") + t.primaryKey.join(QStringLiteral(", ")) + u')';
        // MySQL takes indexes inside CREATE TABLE. SQLite and PostgreSQL do not accept INDEX
        // there, so theirs follow as separate statements once the table exists.
        if (form == SqlForm::MySQL) {
            for (const SchemaIndex &i : indexes)
                lines << QStringLiteral("    %1 %2 (%3)")
                             .arg(i.unique ? QStringLiteral("UNIQUE INDEX") : QStringLiteral("INDEX"),
                                  i.name(t.name), i.columns.join(QStringLiteral(", ")));
        }
        out += QStringLiteral("CREATE TABLE ") + t.name + QStringLiteral(" (\n")
            + lines.join(QStringLiteral(",\n"))
            + (form == SqlForm::MySQL ? QStringLiteral("\n) ENGINE=InnoDB;\n") : QStringLiteral("\n);\n"));
        if (form != SqlForm::MySQL) {
            for (const SchemaIndex &i : indexes)
                out += QStringLiteral("CREATE %1 %2 ON %3 (%4);\n")
                           .arg(i.unique ? QStringLiteral("UNIQUE INDEX") : QStringLiteral("INDEX"),
                                i.name(t.name), t.name, i.columns.join(QStringLiteral(", ")));
        }
        out += u'\n';
    }
    // A second pass, so that the rows come after the last table definition, as the MySQL header
    // states.
    for (const SchemaTable &t : tables) {
        QStringList names;
        for (const SchemaColumn &c : t.columns)
            names << quotedName(c.name, form);
        for (const QString &row : t.rows) {
            // The columns are named in their declared order, which a row's values must follow. All
            // three texts are put in together, so a "%1" within a row stays as it is.
            out += QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\n")
                       .arg(t.name, names.join(QStringLiteral(", ")), row);
            if (form == SqlForm::MySQL)
                out += QStringLiteral("COMMIT;\n");
        }
    }
    return out;
}

} // namespace installdata
