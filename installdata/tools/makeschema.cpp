// Build tool: turns the one description of the tables into the SQL scripts
// of the installation: the program database's script for each engine and the
// schema part of each local SQLite database.
//
//   vennick-makeschema <esquema.txt> <output folder>
//   vennick-makeschema --anchos <esquema.txt> <source file>
//
// The second form writes the widths of the program database's text columns
// as a C++ source of the data library (data::anchosDelEsquema), so that the
// data layer refuses on SQLite the texts that the servers refuse.

#include "installdata/tools/schemasource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

using installdata::SqlForm;

void fail(const QString &text)
{
    std::fprintf(stderr, "vennick-makeschema: %s\n", qPrintable(text));
}

bool writeFile(const QString &path, const QString &text)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        fail(QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    return true;
}

// text(n): n characters; text and memo: the bytes of MySQL's TEXT and
// MEDIUMTEXT, which hold them there.
QString widthsSource(const installdata::Schema &schema)
{
    QString out
        = QStringLiteral("// Made at build time from installdata/schema/esquema.txt: edit that file.\n"
                         "#include \"data/comprobacionvalores.h\"\n\n"
                         "namespace data {\n\n"
                         "namespace {\n\n"
                         "const AnchoDeclarado anchos[] = {\n");
    int count = 0;
    for (const installdata::SchemaTable &table : schema.tablesOf(QStringLiteral("programa"))) {
        for (const installdata::SchemaColumn &c : table.columns) {
            qint64 characters = 0;
            qint64 bytes = 0;
            if (c.type == QLatin1String("text") && c.length > 0)
                characters = c.length;
            else if (c.type == QLatin1String("text"))
                bytes = 65535;
            else if (c.type == QLatin1String("memo"))
                bytes = 16777215;
            else
                continue;
            out += QStringLiteral("    { u\"%1\", u\"%2\", %3, %4, %5 },\n")
                       .arg(table.name, c.name)
                       .arg(characters)
                       .arg(bytes)
                       .arg(c.oneLine ? QStringLiteral("true") : QStringLiteral("false"));
            ++count;
        }
    }
    if (count == 0)
        out += QStringLiteral("    { u\"\", u\"\", 0, 0, false },\n");
    out += QStringLiteral("};\n\n"
                          "} // namespace\n\n"
                          "std::span<const AnchoDeclarado> anchosDelEsquema()\n"
                          "{\n"
                          "    return anchos;\n"
                          "}\n\n"
                          "} // namespace data\n");
    return out;
}

bool readSchema(const QString &path, installdata::Schema *schema)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1").arg(path));
        return false;
    }
    QString error;
    if (!installdata::parseSchema(QString::fromUtf8(source.readAll()), schema, &error)) {
        fail(path + QStringLiteral(": ") + error);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    installdata::Schema schema;
    if (args.size() == 3 && args.at(0) == QLatin1String("--anchos")) {
        if (!readSchema(args.at(1), &schema))
            return 1;
        return writeFile(args.at(2), widthsSource(schema)) ? 0 : 1;
    }
    if (args.size() != 2) {
        fail(QStringLiteral("usage: vennick-makeschema <esquema.txt> <output folder>\n"
                            "       vennick-makeschema --anchos <esquema.txt> <source file>"));
        return 2;
    }
    if (!readSchema(args.at(0), &schema))
        return 1;
    const QString folder = args.at(1);
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("cannot create %1").arg(folder));
        return 1;
    }
    const struct
    {
        const char *file;
        const char *database;
        SqlForm form;
    } outputs[] = {
        { "esquema_sqlite.sql", "programa", SqlForm::SQLite },
        { "esquema_postgresql.sql", "programa", SqlForm::PostgreSQL },
        { "esquema_mysql.sql", "programa", SqlForm::MySQL },
        { "v2008.sql", "v2008", SqlForm::SQLite },
        { "h2008.sql", "h2008", SqlForm::SQLite },
        { "a2008.sql", "a2008", SqlForm::SQLite },
    };
    for (const auto &o : outputs) {
        const QString text = installdata::schemaScript(schema, QLatin1String(o.database), o.form);
        if (!writeFile(folder + u'/' + QLatin1String(o.file), text))
            return 1;
    }
    return 0;
}
