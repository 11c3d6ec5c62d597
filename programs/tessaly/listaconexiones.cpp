/*
 * Turns a folder of connection files into list entries, words the errors, and reads the request on
 * the command line. One store serves the whole listing: each file is opened in it, its keys are
 * taken into an entry, and the next Abrir moves on. A refused file still gets an entry, with its
 * reason from motivoIlegible; only an unusable folder stops the listing.
 */
#include "programs/tessaly/listaconexiones.h"

#include "common/settingsfile.h"
#include "data/connectionfile.h"
#include "data/xelcia4.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tessaly {

QString ListadoConexiones::tituloError() const
{
    if (error == 52)
        return QStringLiteral("Error en acceso al servidor de Fotografías");
    return QStringLiteral("Unexpected Error");
}

QString ListadoConexiones::textoError() const
{
    if (error == 52)
        return QStringLiteral("Error: No hay conexión con el servidor de fotografías, compruebe que está "
                              "encendido. Código de error: ")
            + QString::number(error) + QStringLiteral(" - ") + descripcion;
    return QStringLiteral("Error: ") + QString::number(error) + QStringLiteral(" - ") + descripcion;
}

QString motivoIlegible(const QString &ruta, qint32 resultado)
{
    // The store's own result decides first; the tests below look at the disk again, so they
    // describe the file as it is after the failed open.
    if (resultado == data::XelCIA4::NoDescifrable)
        return QStringLiteral("dañado o cifrado con otras claves");
    const QFileInfo info(ruta);
    // A missing file or a dangling link fails exists() and falls through to the last, general
    // reason.
    if (info.exists() && !info.isFile())
        return QStringLiteral("no es un fichero normal");
    if (info.isFile() && info.size() > common::MaxSettingsFileBytes)
        return QStringLiteral("demasiado grande");
    return QStringLiteral("no se puede leer");
}

ListadoConexiones listarConexiones(data::XelCIA4 &store, const QString &carpeta, const QString &patron)
{
    ListadoConexiones listado;
    const QDir dir(carpeta);
    // An empty carpeta is tested apart because QDir takes an empty path as the current folder,
    // which would then be listed.
    if (carpeta.isEmpty() || !dir.exists() || !dir.isReadable()) {
        // tituloError and textoError compare with this same number, so the three must change
        // together.
        listado.error = 52;
        listado.descripcion = QStringLiteral("Nombre o número de archivo incorrecto");
        return listado;
    }
    // The converted pattern is anchored: "*.locon" takes "A.LOCON" but not "a.locon.bak".
    const QRegularExpression nombres(QRegularExpression::wildcardToRegularExpression(patron),
                                     QRegularExpression::CaseInsensitiveOption);
    // QDir::System is what brings in FIFOs, devices and dangling links, which QDir::Files alone
    // leaves out.
    const QFileInfoList entradas
        = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entrada : entradas) {
        // A FIFO or a device named like a connection file is listed with
        // the reason it cannot be read, so that it can be replaced.
        if (!nombres.match(entrada.fileName()).hasMatch() || entrada.isDir())
            continue;
        ConexionListada conexion;
        // Counted from the entries already kept, so a skipped name takes no number: after two
        // entries the next is 3, with clave "XelCIA3".
        conexion.posicion = int(listado.conexiones.size()) + 1;
        conexion.clave = QStringLiteral("XelCIA") + QString::number(conexion.posicion);
        conexion.ruta = QDir::cleanPath(carpeta) + u'/' + entrada.fileName();
        // A file the store cannot read shows as one without the keys, never
        // with the values of the file opened before it.
        const qint32 resultado = store.Abrir(conexion.ruta, 2);
        if (resultado == data::XelCIA4::Abierto) {
            conexion.nombre = store.Leer(QStringLiteral("nombre"));
            conexion.sistemaN = store.Leer(QStringLiteral("sistema")) == u"N";
            conexion.programa = data::ConnectionFile::programOfDatabase(data::ConnectionFile(store).catalogue());
        } else {
            conexion.nombre = data::XelCIA4::missingValue();
            conexion.motivo = motivoIlegible(conexion.ruta, resultado);
            conexion.detalle = store.lastError();
        }
        listado.conexiones.append(conexion);
    }
    // Reached even when nothing matched; the early return above leaves the store untouched.
    store.Cerrar();
    return listado;
}

PeticionLineaComandos interpretarLineaComandos(const QString &linea)
{
    PeticionLineaComandos peticion;
    // "Editar@/a/b.locon x" gives "Editar" and "/a/b.locon"; a leading blank makes the first word
    // empty, which asks nothing.
    const QStringList partes = linea.split(u' ').value(0).split(u'@');
    if (partes.value(0).toLower() != u"editar")
        return peticion;
    peticion.ocultarResumen = true;
    // "editar" without "@" names nothing: the request stays stored.
    if (partes.size() < 2)
        return peticion;
    peticion.ruta = partes.at(1);
    // Set before the file is tested, so "editar@" with an empty or missing path also counts as
    // attended.
    peticion.atendida = true;
    // Only an existing regular file is opened; anything else is dropped.
    if (QFileInfo(peticion.ruta).isFile())
        peticion.abrir = peticion.ruta;
    return peticion;
}

} // namespace tessaly
