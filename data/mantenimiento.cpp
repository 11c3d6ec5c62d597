/*
 * Compacts or checks one SQLite file per call. Both entry points create a ConexionPropia, let
 * abrir point it at the file and open it, and then run a single statement taken from SqlDialect.
 * Where they give false they first write the reason through fallo, which therefore must not be
 * null. The query is declared after the connection, so it is destroyed before it.
 */
#include "data/mantenimiento.h"

#include "data/conexionpropia.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace data {

namespace {

constexpr int kProblemasMostrados = 5;

QString descripcion(const QSqlError &error)
{
    return textoFalloUsuario(SqlDialect::Engine::SQLite, error);
}

const SqlDialect &sqlite()
{
    return SqlDialect::forEngine(SqlDialect::Engine::SQLite);
}

bool abrir(const ConexionPropia &conexion, const QString &fichero, QString *fallo)
{
    // Has to come before open(): SQLite by default creates a database that does not exist, and a
    // mistyped path would then pass as a sound, empty file.
    if (fichero.isEmpty() || !QFileInfo(fichero).isFile()) {
        *fallo = QStringLiteral("No se encuentra el fichero de la base de datos '%1'").arg(fichero);
        return false;
    }
    QSqlDatabase db = conexion.db();
    db.setDatabaseName(fichero);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!db.open()) {
        *fallo = descripcion(db.lastError());
        return false;
    }
    return true;
}

} // namespace

bool compactarFicheroSQLite(const QString &fichero, QString *fallo)
{
    const ConexionPropia conexion;
    if (!abrir(conexion, fichero, fallo))
        return false;
    QSqlQuery q(conexion.db());
    if (!q.exec(sqlite().vacuumStatement().value_or(QString()))) {
        *fallo = descripcion(q.lastError());
        return false;
    }
    return true;
}

bool comprobarFicheroSQLite(const QString &fichero, QString *fallo)
{
    const ConexionPropia conexion;
    if (!abrir(conexion, fichero, fallo))
        return false;
    QSqlQuery q(conexion.db());
    q.setForwardOnly(true);
    if (!q.exec(sqlite().integrityCheckStatement().value_or(QString()))) {
        *fallo = descripcion(q.lastError());
        return false;
    }
    QStringList problemas;
    // The size is tested before next(), so with five rows held no sixth is fetched.
    while (problemas.size() < kProblemasMostrados && q.next())
        problemas << q.value(0).toString();
    // next() gives false both at the end of the rows and on a read error; lastError() tells them
    // apart, so a check cut short is not judged by its partial answer.
    if (q.lastError().isValid()) {
        *fallo = descripcion(q.lastError());
        return false;
    }
    // The pass mark has to be the sole row; with another line beside it the check fails.
    if (problemas == QStringList { SqlDialect::integrityCheckPassed() })
        return true;
    *fallo = problemas.isEmpty() ? QStringLiteral("la comprobación de integridad no ha dado respuesta")
                                 : problemas.join(QStringLiteral("; "));
    return false;
}

} // namespace data
