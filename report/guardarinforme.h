#pragma once

#include <QString>

class QIODevice;

namespace common {
class MessageService;
} // namespace common

namespace report {

// Refusal of an output command while another one runs on the report.
QString textoSalidaEnCurso();

class ConversorResidente;
class EditorTexto;

// The formats a report is saved in, with the codes the save command hands on.
enum class FormatoGuardado {
    Editor = 0, // no known extension: the editor's own format (Qt HTML)
    Texto = 1,
    Html = 4,
    Rtf = 5,
    Doc = 9,
    Pdf = 12,
};

// The format of a file name (trimmed) by its last three characters in capitals;
// a name ending in "HTML" counts as HTML.
FormatoGuardado formatoDeNombre(const QString &nombre);

// The writers below paint or write the whole document. Each one writes to a
// device, or to a file through a temporary file beside it that replaces the
// file only once complete, so that a failure leaves an earlier file as it was.
// They answer false with the reason in error.

// The report's title: the document's own, else its first line of text
// (the cover's title).
QString tituloInforme(const EditorTexto &editor);

// The editor's pages through the page renderer, each in its own size and
// orientation, the title in the PDF's Title.
bool escribirPdf(const EditorTexto &editor, QIODevice &destino, QString *error = nullptr);
bool guardarPdf(const EditorTexto &editor, const QString &fichero, QString *error = nullptr);

// Qt HTML whose pictures are data:image/png;base64 addresses, so that the file
// shows them wherever it goes.
QString htmlAutonomo(const EditorTexto &editor);
bool guardarHtml(const EditorTexto &editor, const QString &fichero, QString *error = nullptr);

// The plain text in UTF-8.
bool guardarTexto(const EditorTexto &editor, const QString &fichero, QString *error = nullptr);

// Why a report cannot be saved at fichero, as the end of a Spanish sentence:
// the folder missing, no permission, no space left; empty when nothing
// stands in the way before writing (RTF and DOC check it before converting).
QString causaEscrituraPrevista(const QString &fichero);
// The same after a write failed with the system's `razon` (a full disk, a
// file over the size limit); never empty.
QString causaEscritura(const QString &fichero, const QString &razon);

// Writes datos to fichero through a temporary file beside it.
bool guardarBytes(const QString &fichero, const QByteArray &datos, QString *error = nullptr);

// How RTF and DOC are converted.
struct OpcionesConversor
{
    QString programa; // the `conversor` setting; empty: soffice on PATH
    QString carpeta; // empty: ConversorDocumentos::carpetaPorDefecto()
    int limiteMs = 120000;
    bool procesarEventos = false; // pending events run during a conversion
    bool mantener = false; // an office is left running for the next conversion
    ConversorResidente *residente = nullptr; // an office kept ready, tried first
};

// Saves the document to fichero (trimmed in place) in the format of its name:
// RTF and DOC through the converter from the flat ODF, HTML (and any other
// name) as Qt HTML with embedded pictures, TXT as UTF-8, PDF through the page
// renderer. Every failure is told through mensajes; false then, and an
// earlier file of that name is left as it was.
bool guardarInforme(const EditorTexto &editor, QString &fichero, common::MessageService &mensajes,
                    const OpcionesConversor &opciones = {});

} // namespace report
