// Build tool: turns the one description of the tables into the SQL scripts
// of the installation: the program database's script for each engine and the
// schema part of each local SQLite database.
//
//   vennick-makeschema <esquema.txt> <output folder>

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        fail(QStringLiteral("usage: vennick-makeschema <esquema.txt> <output folder>"));
        return 2;
    }
    QFile source(args.at(0));
    if (!source.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1").arg(args.at(0)));
        return 1;
    }
    installdata::Schema schema;
    QString error;
    if (!installdata::parseSchema(QString::fromUtf8(source.readAll()), &schema, &error)) {
        fail(args.at(0) + QStringLiteral(": ") + error);
        return 1;
    }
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
