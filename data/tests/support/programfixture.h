#pragma once

// Shared set-up of the data tests that need a program context and a database
// object pointed at a test database.
#include "common/installationsettings.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "common/variants.h"
#include "data/connectionfile.h"
#include "data/oconexionbasedatos.h"
#include "data/sqlfailure.h"
#include "data/xelcia4.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QVariantList>

namespace datatest {

inline QString sourceFile(const QString &relative)
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + u'/' + relative;
}

// The schema script of an engine as the build installs it, as text; empty
// when unreadable.
inline QString esquemaPrograma(testsupport::Engine engine)
{
    using testsupport::Engine;
    const QString nombre = engine == Engine::PostgreSQL ? QStringLiteral("esquema_postgresql.sql")
        : engine == Engine::MariaDB                     ? QStringLiteral("esquema_mysql.sql")
                                                        : QStringLiteral("esquema_sqlite.sql");
    QFile f(qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation/")
            + data::OConexionBasedatos::CarpetaEsquemas + u'/' + nombre);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs one statement with the values bound; a statement without values runs
// as it is (PostgreSQL prepares no DDL). False, with the statement and the
// engine's answer in *why (or the log when why is null), and the engine's
// error in *error, when it fails.
inline bool ejecutar(const QSqlDatabase &db, const QString &sql, const QVariantList &valores = {},
                     QString *why = nullptr, QSqlError *error = nullptr)
{
    QSqlQuery q(db);
    bool ok = valores.isEmpty() ? q.exec(sql) : q.prepare(sql);
    if (ok && !valores.isEmpty()) {
        for (const QVariant &v : valores)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        if (error)
            *error = q.lastError();
        const QString texto = sql + QStringLiteral(": ") + q.lastError().text();
        if (why)
            *why = texto;
        else
            qWarning("%s", qPrintable(texto));
    }
    return ok;
}

// A write that the engine refuses as a repeated unique or primary key;
// false (logged) when it is written or fails otherwise.
inline bool rechazaClaveRepetida(const QSqlDatabase &db, const QString &sql, const QVariantList &valores)
{
    QSqlError error;
    QString why;
    if (ejecutar(db, sql, valores, &why, &error)) {
        qWarning("written: %s", qPrintable(sql));
        return false;
    }
    if (data::clasificarFalloSql(db, error) != data::FalloSql::ClaveDuplicada) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    return true;
}

// Drops an index of the shipped schema: a database made before it.
inline bool quitarIndice(const QSqlDatabase &db, testsupport::Engine engine, const QString &tabla,
                         const QString &indice)
{
    return ejecutar(db,
                    engine == testsupport::Engine::MariaDB
                        ? QStringLiteral("DROP INDEX %1 ON %2").arg(indice, tabla)
                        : QStringLiteral("DROP INDEX %1").arg(indice));
}

// The first value of the first row of a query with the values bound; an
// invalid value when it gives no row or fails (the failure is logged).
inline QVariant primerValor(const QSqlDatabase &db, const QString &sql, const QVariantList &valores = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return ok && q.next() ? q.value(0) : QVariant();
}

// Every row of a table ordered by its first column, as text (Null marked,
// dates as yyyy-MM-dd whatever the engine hands back).
inline QStringList contenido(const QSqlDatabase &db, const QString &tabla)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(tabla)))
        return { q.lastError().text() };
    QStringList filas;
    while (q.next()) {
        QStringList valores;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            if (common::isNullValue(v))
                valores << QStringLiteral("NULL");
            else if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
                valores << v.toDate().toString(Qt::ISODate);
            else
                valores << v.toString();
        }
        filas << valores.join(u'|');
    }
    return filas;
}

// One row by a bound query, its columns by lower-case name; empty when none.
inline QVariantMap unaFila(const QSqlDatabase &db, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    QVariantMap fila;
    if (q.exec() && q.next()) {
        for (int i = 0; i < q.record().count(); ++i)
            fila.insert(q.record().fieldName(i).toLower(), q.value(i));
    }
    return fila;
}

// The statements of a script (each ending in ";" at the end of a line), run
// one by one; false at the first failure (see ejecutar).
inline bool ejecutarSentencias(const QSqlDatabase &db, const QString &script, QString *why = nullptr)
{
    static const QRegularExpression fin(QStringLiteral(";\\s*(\\n|$)"));
    for (const QString &sentencia : script.split(fin)) {
        if (!sentencia.trimmed().isEmpty() && !ejecutar(db, sentencia, {}, why))
            return false;
    }
    return true;
}

// One table of the shipped schema: its block of the engine's script (the
// CREATE TABLE and what follows it up to the next blank line), run statement
// by statement.
inline bool crearTablaEsquema(const QSqlDatabase &db, testsupport::Engine engine, const QString &tabla,
                              QString *why = nullptr)
{
    const QString texto = esquemaPrograma(engine);
    const qsizetype inicio = texto.indexOf(QStringLiteral("CREATE TABLE %1 (").arg(tabla));
    if (inicio < 0) {
        if (why)
            *why = QStringLiteral("the schema has no table %1").arg(tabla);
        return false;
    }
    return ejecutarSentencias(db, texto.mid(inicio, texto.indexOf(QStringLiteral("\n\n"), inicio) - inicio),
                              why);
}

// Fills the program object of `contexto` for halvex on the scratch folders,
// copies the shipped installation settings and connection template into the
// scratch installation folder and names the program's INI file.
inline void prepararPrograma(common::ProgramContext &contexto, const testsupport::ScratchFolders &carpetas)
{
    common::OMiPrograma &p = contexto.programa();
    p.LocalPath = carpetas.installDir();
    p.VennickData_Path = carpetas.dataRoot();
    p.NombreAplicacion = QStringLiteral("halvex");
    p.LocalPath_UAC = carpetas.dataRoot() + QStringLiteral("/halvex");
    QDir().mkpath(carpetas.installDir() + QStringLiteral("/conexiones"));
    QFile::copy(sourceFile(QStringLiteral("installdata/instalacion.ini")),
                carpetas.installDir() + QStringLiteral("/instalacion.ini"));
    QFile::copy(sourceFile(QStringLiteral("installdata/conexiones/standar.loconb")),
                data::ConnectionFile::templatePath(carpetas.installDir()));
    contexto.variablesEntorno().FicheroINI = carpetas.root() + QStringLiteral("/halvex.ini");
}

// A connection file `nombreFichero` in the scratch connections folder, made
// from the installed template with the keys given; its full path.
inline QString escribirFicheroConexion(const testsupport::ScratchFolders &carpetas,
                                       const QString &nombreFichero,
                                       const QList<QPair<QString, QString>> &claves)
{
    const QString ruta = data::ConnectionFile::connectionsFolder(carpetas.dataRoot()) + u'/' + nombreFichero;
    data::XelCIA4 almacen;
    data::ConnectionFile::prepareStore(
        almacen, common::InstallationSettings(carpetas.installDir(), carpetas.dataRoot()));
    data::ConnectionFile::createFromTemplate(almacen,
                                             data::ConnectionFile::templatePath(carpetas.installDir()), ruta);
    almacen.Abrir(ruta, 0);
    for (const auto &[clave, valor] : claves)
        almacen.Escribir(clave, valor);
    almacen.Cerrar();
    return ruta;
}

// Loads `o` from a connection file (named `nombreFichero` in the scratch
// connections folder) for the test database; SQLite objects are desktop
// objects on the test file.
inline bool cargarConexion(data::OConexionBasedatos &o, const testsupport::TestDatabase &t,
                           const testsupport::ScratchFolders &carpetas, const QString &nombreFichero)
{
    using testsupport::Engine;
    QList<QPair<QString, QString>> claves { { QStringLiteral("cluster"), QString() } };
    if (t.engine() == Engine::SQLite) {
        claves << qMakePair(QStringLiteral("servidor"), QStringLiteral("127.0.0.1"));
        o.setAccess(true);
    } else {
        const testsupport::ServerSettings s = *t.server();
        claves << qMakePair(QStringLiteral("servidor"), s.host)
               << qMakePair(QStringLiteral("puerto"), QString::number(s.port))
               << qMakePair(QStringLiteral("UID"), s.user) << qMakePair(QStringLiteral("PWD"), s.password)
               << qMakePair(QStringLiteral("catalogo"), t.databaseName())
               << qMakePair(QStringLiteral("sgbd"),
                            t.engine() == Engine::MariaDB ? QStringLiteral("MySQL") : QString());
    }
    QString fichero = escribirFicheroConexion(carpetas, nombreFichero, claves);
    data::XelCIA4 lector;
    if (!o.AbrirConexion(fichero, lector, QString()))
        return false;
    if (t.engine() == Engine::SQLite) {
        o.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        o.BaseDatos_NombreBaseDatos = t.filePath();
    }
    return true;
}

// --- workstations at once: child processes on the test database ------------

// What a child process needs to reach the database of `o` (loaded by
// cargarConexion): the program's installation folder and data root, the
// connection file and the SQLite file ("-" on a server).
inline QStringList argumentosPuesto(const data::OConexionBasedatos &o)
{
    const common::OMiPrograma &p = common::ProgramContext::current().programa();
    return { p.LocalPath, p.VennickData_Path, o.ficheroConexion,
             o.Access() ? o.BaseDatos_NombreBaseDatos : QStringLiteral("-") };
}

// In the child: `contexto` made current for the parent's folders and `o`
// loaded from the parent's connection file, as argumentosPuesto gave them
// (taken off the front of `args`); then the wait for the moment that
// aLaVez gave (the last argument, taken off too). False when the connection
// cannot be loaded.
inline bool abrirPuesto(common::ProgramContext &contexto, data::OConexionBasedatos &o, QStringList &args)
{
    if (args.size() < 5)
        return false;
    common::OMiPrograma &p = contexto.programa();
    p.LocalPath = args.takeFirst();
    p.VennickData_Path = args.takeFirst();
    p.NombreAplicacion = QStringLiteral("halvex");
    p.LocalPath_UAC = p.VennickData_Path + QStringLiteral("/halvex");
    common::ProgramContext::setCurrent(&contexto);
    o.Eventos = false;
    QString fichero = args.takeFirst();
    const QString sqlite = args.takeFirst();
    if (sqlite != QLatin1String("-"))
        o.setAccess(true);
    data::XelCIA4 lector;
    if (!o.AbrirConexion(fichero, lector, QString()))
        return false;
    if (sqlite != QLatin1String("-")) {
        o.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        o.BaseDatos_NombreBaseDatos = sqlite;
    }
    const qint64 inicio = args.takeLast().toLongLong();
    while (QDateTime::currentMSecsSinceEpoch() < inicio)
        QThread::msleep(5);
    return o.ConexionPersistente().isOpen();
}

// Runs `programa` once per list of arguments, all at once; each is told (as
// its last argument) a moment a second and a half ahead, at which they all
// start their work, so that it overlaps. What each printed, in order; a
// child that failed or did not end within two minutes is named in *fallos.
inline QStringList aLaVez(const QString &programa, const QList<QStringList> &argumentos, QString *fallos)
{
    const QString inicio = QString::number(QDateTime::currentMSecsSinceEpoch() + 1500);
    QList<QProcess *> hijos;
    for (const QStringList &a : argumentos) {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(programa, a + QStringList { inicio });
        hijos << p;
    }
    QStringList salidas;
    for (int i = 0; i < hijos.size(); ++i) {
        QProcess *p = hijos.at(i);
        if (!p->waitForFinished(120000)) {
            p->kill();
            p->waitForFinished();
            *fallos += QStringLiteral("child %1 did not end; ").arg(i);
        } else if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            *fallos += QStringLiteral("child %1 ended with %2; ").arg(i).arg(p->exitCode());
        }
        salidas << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        delete p;
    }
    return salidas;
}

} // namespace datatest
