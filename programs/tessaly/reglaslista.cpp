/*
 * Keeps the list window's rules and wording apart from its widgets: creating a connection from the
 * template, asking about and deleting the selected one, and the notice and help texts. EstadoLista
 * words its question from NombreSeleccionado but deletes FicheroSeleccionado, so both must be set
 * for the same connection.
 */
#include "programs/tessaly/reglaslista.h"

#include "data/connectionfile.h"
#include "data/xelcia4.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tessaly {

CreacionConexion crearFicheroConexion(data::XelCIA4 &store, const QString &plantilla, const QString &carpeta,
                                      const QDateTime &ahora)
{
    // The caller tells three outcomes apart: creada with ruta, a mensaje to show, or neither,
    // which means nothing was made and nothing is said.
    CreacionConexion creacion;
    // A missing template or folder is the failed copy: nothing, silently.
    if (!QFileInfo(plantilla).isFile() || !QFileInfo(carpeta).isDir())
        return creacion;
    const QString ruta = QDir::cleanPath(carpeta) + u'/' + data::ConnectionFile::newFileName(ahora);
    QString porque;
    switch (data::ConnectionFile::createFromTemplate(store, plantilla, ruta, &porque)) {
    case data::ConnectionFile::Creation::Created:
        creacion.creada = true;
        creacion.ruta = ruta;
        break;
    // A file already under the new name ends like a missing template: creada stays false and
    // mensaje empty.
    case data::ConnectionFile::Creation::Existing:
        break;
    case data::ConnectionFile::Creation::Failed:
        creacion.mensaje = QStringLiteral("Error al crear el fichero de conexión: ") + porque;
        break;
    }
    return creacion;
}

QString EstadoLista::preguntaEliminar() const
{
    return QStringLiteral("¿Eliminar la conexión '") + NombreSeleccionado + QStringLiteral("'?");
}

QString EstadoLista::preguntaCrearStandar()
{
    return QStringLiteral("No existen conexiones definidas. ¿Desea crear una conexión estándar?");
}

QString EstadoLista::direccionSeleccion(const QString &carpeta) const
{
    // Built from the connection's name, not its file name: "/x/" and "Uno" give "/x/Uno". It is no
    // path to open or delete; FicheroSeleccionado is.
    return QDir::cleanPath(carpeta) + u'/' + NombreSeleccionado;
}

bool EstadoLista::eliminarSeleccionado() const
{
    // isFile() follows links, so a link to a regular file passes, and remove() then takes away the
    // link, not its target. False covers both nothing to delete and a failed removal.
    const QFileInfo fichero(FicheroSeleccionado);
    if (FicheroSeleccionado.isEmpty() || !fichero.isFile())
        return false;
    return QFile::remove(FicheroSeleccionado);
}

QString encabezadoAviso(const QString &nombreAplicacion)
{
    return QStringLiteral("tessaly a Servidores de @nombreaplicacion@")
        .replace(QStringLiteral("@nombreaplicacion@"), nombreAplicacion);
}

QString textoAyuda(const QString &nombreAplicacion)
{
    // The name stands directly before the comma that opens the second piece, so no blank is added
    // after it.
    return QStringLiteral("Esta carpeta contiene el conjunto de conexiones autentificadas con los distintos "
                          "servidores de ")
        + nombreAplicacion
        + QStringLiteral(
               ", también contiene las cuentas de autentificación de usuarios. Pulse sobre Acepto para "
               "poder crear conexiones y cuentas de usuarios autentificados.");
}

QString consejoAyuda(const QString &nombreAplicacion)
{
    return QStringLiteral("Ayuda tessaly de ") + nombreAplicacion;
}

} // namespace tessaly
