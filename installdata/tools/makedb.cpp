// Build tool: makes one SQLite file from SQL text files of installdata/ (the
// tables, then a program's content rows), run in order in one transaction,
// and for a program database inserts the initial administrator of the
// installation settings with the password hashed.
//
//   vennick-makedb <output file> <script.sql>... [--administrador <instalacion.ini>]

#include "common/inifile.h"
#include "common/installationsettings.h"
#include "common/passwordhash.h"
#include "installdata/tools/sqlscript.h"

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

bool makeDatabase(const QString &output, const QStringList &scriptPaths, const QString &iniPath)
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
    const QString scriptPath = scriptPaths.join(QStringLiteral(" + "));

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
            if (ok && !iniPath.isEmpty())
                ok = insertAdministrator(db, iniPath, &error);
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
        fail(QStringLiteral("%1: %2").arg(scriptPath, error));
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString iniPath;
    const qsizetype option = args.indexOf(QStringLiteral("--administrador"));
    if (option >= 0 && option == args.size() - 2) {
        iniPath = args.last();
        args = args.mid(0, option);
    }
    if (args.size() < 2 || args.contains(QStringLiteral("--administrador"))) {
        fail(QStringLiteral(
            "usage: vennick-makedb <output> <script.sql>... [--administrador <instalacion.ini>]"));
        return 2;
    }
    return makeDatabase(args.at(0), args.mid(1), iniPath) ? 0 : 1;
}
