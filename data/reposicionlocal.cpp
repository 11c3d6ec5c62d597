/*
 * Puts a fresh copy of an installed database file in place of the one in use. The program's
 * connections to that file are closed first, the copy is written to a temporary file and committed
 * over the old one, and the connections are reopened whatever the outcome.
 */
#include "data/reposicionlocal.h"

#include "common/programcontext.h"
#include "common/reportvariables.h"
#include "data/conexionesfichero.h"
#include "data/oconexionbasedatos.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStringList>

namespace data {

Q_LOGGING_CATEGORY(lcReposicion, "vennick.data.reposicion")

namespace {

void poner(QString *motivo, const QString &texto)
{
    if (motivo)
        *motivo = texto;
}

} // namespace

QString carpetaLocalesInstalada(const QString &localPath, common::ProgramId programa)
{
    return localPath + u'/' + common::ProgramContext::LocalDataFolder + u'/'
        + common::programIdName(programa);
}

bool reponerFichero(const QString &origen, const QString &destino, QString *motivo)
{
    QFile fuente(origen);
    if (!QFileInfo(origen).isFile() || !fuente.open(QIODevice::ReadOnly)) {
        poner(motivo, QStringLiteral("no se puede leer la copia instalada '%1'").arg(origen));
        return false;
    }
    if (QFileInfo(destino).isDir()) {
        poner(motivo, QStringLiteral("'%1' es una carpeta").arg(destino));
        return false;
    }
    QSaveFile copia(destino);
    // With the fallback on, QSaveFile could write straight into the old file when no temporary
    // file can be created, and a failed copy would then damage it.
    copia.setDirectWriteFallback(false);
    if (!copia.open(QIODevice::WriteOnly)) {
        poner(motivo, QStringLiteral("no se puede escribir '%1'").arg(destino));
        qCWarning(lcReposicion) << "opening" << destino << ":" << copia.errorString();
        return false;
    }
    constexpr qint64 Bloque = 1 << 20;
    while (!fuente.atEnd()) {
        const QByteArray trozo = fuente.read(Bloque);
        if (trozo.isEmpty() && fuente.error() != QFileDevice::NoError) {
            // A cancelled save makes commit() return false, so read and write failures are both
            // reported below and the old file stays.
            copia.cancelWriting();
            break;
        }
        if (copia.write(trozo) != trozo.size()) {
            copia.cancelWriting();
            break;
        }
    }
    if (!copia.commit()) {
        poner(motivo, QStringLiteral("no se ha podido copiar '%1' en '%2'").arg(origen, destino));
        qCWarning(lcReposicion) << "writing" << destino << ":" << copia.errorString();
        return false;
    }
    // The journals of the old file must not meet the new one.
    for (const char *sufijo : { "-journal", "-wal", "-shm" })
        QFile::remove(destino + QLatin1String(sufijo));
    // Adds the owner's bits to those the file has; a failure here does not change the result.
    QFile::setPermissions(destino,
                          QFile::permissions(destino) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool reponerBaseDatosLocal(OConexionBasedatos &base, const QString &origen,
                           common::ReportVariableStore *variables, QString *motivo)
{
    QString nombre;
    QString destino;
    // CadenaConexion fills destino, so destino can be tested only after that call.
    if (!base.Access() || base.CadenaConexion(nombre, destino).isEmpty() || destino.isEmpty()) {
        poner(motivo, QStringLiteral("la base de datos no es un fichero local"));
        return false;
    }
    // The names are kept because reopening needs them, after a failed copy as well.
    const QStringList abiertas = cerrarConexionesA(destino);
    const bool hecho = reponerFichero(origen, destino, motivo);
    reabrirConexiones(abiertas);
    if (hecho && variables)
        variables->dropIndexes();
    return hecho;
}

} // namespace data
