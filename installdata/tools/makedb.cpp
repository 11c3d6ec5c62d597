// Build tool: makes one SQLite file from SQL text files of installdata/ (the
// tables, then a program's content rows), run in order in one transaction,
// and for a program database inserts the initial administrator of the
// installation settings with the password hashed; for a local report
// database, inserts one program's rows of the report-variable list, and the
// variables of the statements grid's lines its layout holds, into the six
// variable tables. Content files of rows (".filas", data/cargafilas.h) load
// after the scripts, each in its own transaction.
//
//   vennick-makedb <output file> <script.sql>... [--filas <file.filas>]...
//                  [--administrador <instalacion.ini>] [--variables <variables.txt> <program>]

#include "common/inifile.h"
#include "common/installationsettings.h"
#include "common/passwordhash.h"
#include "data/cargafilas.h"
#include "data/sqldialect.h"
#include "installdata/tools/sqlscript.h"
#include "installdata/tools/variablelist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace {

using common::InstallationSettings;

void fail(const QString &text)
{
    std::fprintf(stderr, "vennick-makedb: %s\n", qPrintable(text));
}

// The administrator row and its person and link rows, which sign-in needs.
// The keys lie far below those of the record-key counter.
bool insertAdministrator(QSqlDatabase &db, const QString &iniPath, QString *error)
{
    const common::IniFile ini(iniPath);
    const QString user = ini.value(InstallationSettings::SectionAdministrator, InstallationSettings::KeyUser);
    const QString password
        = ini.value(InstallationSettings::SectionAdministrator, InstallationSettings::KeyPassword);
    if (user.isEmpty() || password.isEmpty()) {
        *error = QStringLiteral("%1 has no initial administrator").arg(iniPath);
        return false;
    }
    const QString hash = common::hashPassword(common::normalizarContrasena(password));
    if (hash.isEmpty()) {
        *error = QStringLiteral("the password hash cannot be made");
        return false;
    }
    const qint64 key = 1;
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO usuarios (idusuario, usuario, contrasena, imagen) VALUES (?, ?, ?, 1)"));
    q.addBindValue(key);
    q.addBindValue(user);
    q.addBindValue(hash);
    bool ok = q.exec();
    if (ok) {
        q.prepare(QStringLiteral("INSERT INTO agentes (idagente, nombre) VALUES (?, ?)"));
        q.addBindValue(key);
        q.addBindValue(user);
        ok = q.exec();
    }
    if (ok) {
        q.prepare(QStringLiteral(
            "INSERT INTO usuarios2agentes (idusuarios2agentes, idusuario, idagente) VALUES (?, ?, ?)"));
        q.addBindValue(key);
        q.addBindValue(key);
        q.addBindValue(key);
        ok = q.exec();
    }
    if (!ok)
        *error = q.lastError().text();
    return ok;
}

struct VariableRows
{
    QString listPath;
    QString program;
};

// The program's rows of the list, the same in each of the six tables: the
// format, and valor 0 with every mark false; a text row ("T") holds an empty
// text, which reads as "" where a Null would read 0. In one transaction.
bool insertVariables(QSqlDatabase &db, const VariableRows &variables, QString *error)
{
    QFile file(variables.listPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(variables.listPath);
        return false;
    }
    QList<installdata::VariableListEntry> entries;
    if (!installdata::parseVariableList(QString::fromUtf8(file.readAll()), &entries, error)) {
        *error = variables.listPath + QStringLiteral(", ") + *error;
        return false;
    }
    if (!installdata::variablePrograms().contains(variables.program)) {
        *error = QStringLiteral("unknown program %1").arg(variables.program);
        return false;
    }
    QList<installdata::VariableRow> rows = installdata::variablesOf(entries, variables.program);
    const data::SqlDialect &dialect = data::SqlDialect::forDatabase(db);
    // The lines of the statements grid write their own variables: the
    // layout the scripts put into this file is their one source.
    if (dialect.tableExists(db, QStringLiteral("karn_griddatos"))) {
        QSqlQuery layout(db);
        if (!layout.exec(QStringLiteral("SELECT campo FROM karn_griddatos ORDER BY posicion, id"))) {
            *error = QStringLiteral("karn_griddatos: %1").arg(layout.lastError().text());
            return false;
        }
        QStringList codes;
        while (layout.next())
            codes << layout.value(0).toString();
        if (!installdata::appendGridLineVariables(&rows, codes, error))
            return false;
    }
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    bool ok = true;
    for (const QString &name : installdata::variableTables()) {
        // checked and quoted by the dialect
        const std::optional<QString> table = dialect.checkedIdentifier(name, installdata::variableTables());
        QSqlQuery q(db);
        ok = table.has_value()
            && q.prepare(QStringLiteral("INSERT INTO %1 (nombre, formato, valor, valortexto, err, rellena, "
                                        "pastel) VALUES (?, ?, 0, ?, ?, ?, ?)")
                             .arg(*table));
        for (qsizetype i = 0; ok && i < rows.size(); ++i) {
            q.addBindValue(rows.at(i).name);
            q.addBindValue(rows.at(i).format);
            q.addBindValue(rows.at(i).format == u"T" ? QVariant(QStringLiteral(""))
                                                     : QVariant(QMetaType::fromType<QString>()));
            q.addBindValue(data::SqlDialect::falseValue());
            q.addBindValue(data::SqlDialect::falseValue());
            q.addBindValue(data::SqlDialect::falseValue());
            ok = q.exec();
        }
        if (!ok) {
            *error = QStringLiteral("%1: %2").arg(name, q.lastError().text());
            break;
        }
    }
    if (ok && !db.commit()) {
        *error = db.lastError().text();
        ok = false;
    }
    if (!ok)
        db.rollback();
    return ok;
}

bool makeDatabase(const QString &output, const QStringList &scriptPaths, const QStringList &rowFiles,
                  const QString &iniPath, const VariableRows &variables)
{
    // One text, each file starting on a line of its own.
    QString text;
    for (const QString &scriptPath : scriptPaths) {
        QFile script(scriptPath);
        if (!script.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot read %1").arg(scriptPath));
            return false;
        }
        text += QString::fromUtf8(script.readAll()) + u'\n';
    }
    QString source = scriptPaths.join(QStringLiteral(" + "));

    // Made beside the target and renamed over it, so that a failed run leaves
    // no half-made file behind.
    const QFileInfo target(output);
    if (!QDir().mkpath(target.absolutePath())) {
        fail(QStringLiteral("cannot create %1").arg(target.absolutePath()));
        return false;
    }
    const QString temporary = target.absoluteFilePath() + QStringLiteral(".new");
    QFile::remove(temporary);

    bool ok = false;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("makedb"));
        db.setDatabaseName(temporary);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            ok = installdata::runSqlScript(db, text, &error);
            // a content file's message names the file and the line itself
            for (qsizetype i = 0; ok && i < rowFiles.size(); ++i) {
                ok = data::cargarFilas(db, rowFiles.at(i), &error);
                if (!ok)
                    source.clear();
            }
            if (ok && !iniPath.isEmpty())
                ok = insertAdministrator(db, iniPath, &error);
            if (ok && !variables.listPath.isEmpty())
                ok = insertVariables(db, variables, &error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("makedb"));
    if (ok) {
        QFile::remove(target.absoluteFilePath());
        ok = QFile::rename(temporary, target.absoluteFilePath());
        if (!ok)
            error = QStringLiteral("cannot write %1").arg(target.absoluteFilePath());
    }
    if (!ok) {
        QFile::remove(temporary);
        fail(source.isEmpty() ? error : QStringLiteral("%1: %2").arg(source, error));
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QStringList files;
    QStringList rowFiles;
    QString iniPath;
    VariableRows variables;
    bool ok = true;
    for (qsizetype i = 0; ok && i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--administrador")) {
            ok = i + 1 < args.size() && iniPath.isEmpty();
            if (ok)
                iniPath = args.at(++i);
        } else if (arg == QLatin1String("--filas")) {
            ok = i + 1 < args.size();
            if (ok)
                rowFiles << args.at(++i);
        } else if (arg == QLatin1String("--variables")) {
            ok = i + 2 < args.size() && variables.listPath.isEmpty();
            if (ok) {
                variables.listPath = args.at(++i);
                variables.program = args.at(++i);
            }
        } else {
            files << arg;
        }
    }
    if (!ok || files.size() < 2) {
        fail(QStringLiteral("usage: vennick-makedb <output> <script.sql>... [--filas <file.filas>]... "
                            "[--administrador <instalacion.ini>] [--variables <variables.txt> <program>]"));
        return 2;
    }
    return makeDatabase(files.at(0), files.mid(1), rowFiles, iniPath, variables) ? 0 : 1;
}
