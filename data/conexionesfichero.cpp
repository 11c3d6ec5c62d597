/*
 * Frees a SQLite file by closing the open connections to it, and opens them again by name.
 * cerrarConexionesA returns just the names it closed; passing that list to reabrirConexiones
 * leaves connections that were already closed as they were.
 */
#include "data/conexionesfichero.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>

namespace data {

Q_LOGGING_CATEGORY(lcConexionesFichero, "vennick.data.conexionesfichero")

namespace {

// The file a SQLite connection names: a "file:" URI (with its query), as
// the database objects open theirs, or a path.
QString ficheroDeConexion(const QSqlDatabase &db)
{
    const QString nombre = db.databaseName();
    if (nombre.startsWith(QLatin1String("file:"))) {
        const QUrl url(nombre);
        return url.isLocalFile() ? url.toLocalFile() : QString();
    }
    return nombre;
}

// canonicalFilePath resolves links, so two names of one file compare equal. It is empty when the
// file does not exist, and the absolute path then stands in.
QString rutaNormalizada(const QString &ruta)
{
    const QFileInfo info(ruta);
    const QString canonica = info.canonicalFilePath();
    return canonica.isEmpty() ? info.absoluteFilePath() : canonica;
}

} // namespace

QStringList cerrarConexionesA(const QString &fichero)
{
    const QString objetivo = rutaNormalizada(fichero);
    QStringList cerradas;
    for (const QString &nombre : QSqlDatabase::connectionNames()) {
        // The false keeps the lookup from opening a closed connection.
        QSqlDatabase db = QSqlDatabase::database(nombre, false);
        if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen())
            continue;
        const QString suyo = ficheroDeConexion(db);
        if (suyo.isEmpty() || rutaNormalizada(suyo) != objetivo)
            continue;
        db.close();
        cerradas << nombre;
    }
    return cerradas;
}

void reabrirConexiones(const QStringList &nombres)
{
    for (const QString &nombre : nombres) {
        QSqlDatabase db = QSqlDatabase::database(nombre, false);
        if (!db.open())
            qCWarning(lcConexionesFichero) << "reopening" << nombre << ":" << db.lastError().text();
    }
}

} // namespace data
