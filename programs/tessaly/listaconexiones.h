#pragma once

#include <QList>
#include <QString>

namespace data {
class XelCIA4;
}

namespace tessaly {

// One connection file as the connection list shows it.
struct ConexionListada
{
    // The running number of the file in the listing, from 1.
    int posicion = 0;
    // "XelCIA" followed by the running number.
    QString clave;
    // The file's "nombre" ("#Error#" when missing or unreadable).
    QString nombre;
    // True when the file's "sistema" is exactly "N": the plain connection
    // picture; any other value (a missing key too) the system one.
    bool sistemaN = false;
    // Folder and file name.
    QString ruta;
    // The analysis program whose database the file names ("halvex"...);
    // empty for another database or an unreadable file.
    QString programa;
    // Why the store could not read the file, in a few words ("dañado o
    // cifrado con otras claves", "no es un fichero normal", "demasiado
    // grande", "no se puede leer"), and the store's own sentence; empty
    // for a file read.
    QString motivo;
    QString detalle;
};

// The few words of ConexionListada::motivo for a file at ruta that the
// store refused with resultado (data::XelCIA4::ResultadoAbrir).
QString motivoIlegible(const QString &ruta, qint32 resultado);

// What one listing of the connections folder found.
struct ListadoConexiones
{
    QList<ConexionListada> conexiones;
    // 0, or the number of the error that stopped the listing (52: the folder
    // cannot be read); the connections found before it stay.
    int error = 0;
    QString descripcion;

    // The message box of a failed listing: its title and its text.
    QString tituloError() const;
    QString textoError() const;
};

// Lists the connection files of carpeta whose names match patron ("*.locon")
// without regard to case, hidden ones included, in the order the file
// system gives them (no sorting). Each file is opened with the store, which
// the caller has prepared (pass phrase and second key), in mode 2, and its
// "nombre" and "sistema" read; a file the store cannot read (a FIFO or a
// device too) is listed as one without those keys, with the reason.
// Folders are passed over.
ListadoConexiones listarConexiones(data::XelCIA4 &store, const QString &carpeta,
                                   const QString &patron = QStringLiteral("*.locon"));

// What the command line asks: the program's arguments joined with blanks
// are split at single blanks and the first word at "@"; "editar" (in any
// case) before the first "@" asks to open the path after it (up to a second
// "@") in the editor. "editar" without "@" hides the summary and opens
// nothing; any other first word asks nothing.
struct PeticionLineaComandos
{
    // The first word is "editar": the editor's summary panel is hidden.
    bool ocultarResumen = false;
    // The path named after "@", as given.
    QString ruta;
    // That path when it is an existing regular file: the one to open; empty
    // otherwise (the request is then dropped).
    QString abrir;
    // An "editar@" request was carried out (or dropped): the stored command
    // line is cleared, so that it is carried out once.
    bool atendida = false;
};
PeticionLineaComandos interpretarLineaComandos(const QString &linea);

} // namespace tessaly
