#pragma once

#include <QDateTime>
#include <QString>

namespace data {
class XelCIA4;
}

namespace tessaly {

// Making a new connection file for the list window's "Crear Conexion".
struct CreacionConexion
{
    // The file was made now: its full path is ruta.
    bool creada = false;
    QString ruta;
    // Set when the file could not be written (the critical-error box of the
    // list window); empty when the creation simply did not happen: no
    // template, no folder, or a file of that name already there.
    QString mensaje;
};

// Makes <carpeta>/<ConnectionFile::newFileName(ahora)> from plantilla through
// the store (prepared by the caller), so the new file is enciphered from the
// start; never a byte copy, never over an existing file.
CreacionConexion crearFicheroConexion(data::XelCIA4 &store, const QString &plantilla, const QString &carpeta,
                                      const QDateTime &ahora);

// The list window's state between events, with the names of its variables.
struct EstadoLista
{
    int NumeroConexiones = 0;
    // Set at load: a listing that finds no file creates one.
    bool CrearSiVacia = true;
    // The item last selected; neither deleting nor listing clears them.
    QString FicheroSeleccionado;
    QString NombreSeleccionado;
    // The command line, until an edit request in it has been carried out.
    QString LineaComandos;

    // The deletion's first question.
    QString preguntaEliminar() const;
    // The question after deleting the last connection.
    static QString preguntaCrearStandar();
    // The address line after a selection: the connections folder and the
    // selected connection's name.
    QString direccionSeleccion(const QString &carpeta) const;
    // Deletes FicheroSeleccionado; false, deleting nothing, when no item was
    // ever selected or the file is gone (the deletion then ends silently).
    bool eliminarSeleccionado() const;
};

// Label2's heading with the served program's name in place of its
// placeholder; the help item's text; the help group's tooltip.
QString encabezadoAviso(const QString &nombreAplicacion);
QString textoAyuda(const QString &nombreAplicacion);
QString consejoAyuda(const QString &nombreAplicacion);

} // namespace tessaly
