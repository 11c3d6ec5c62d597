#pragma once

#include "report/documentoinforme.h"
#include "report/editortexto.h"

#include "common/drawingsurface.h"
#include "common/reportvariables.h"

#include <QString>

namespace report {

// Helpers the document operations share.
namespace detalle {

// Red of the negative values written into the document.
inline constexpr common::OleColor RojoNegativo = common::rgbColor(255, 0, 0);
// The editor's error number for a picture file that does not exist.
inline constexpr int ErrorImagenNoEncontrada = 53;

// VB's Trim: blanks only, at both ends.
QString recortar(const QString &texto);
// A numeric text whose leading number (read with ".") is below zero; the
// report's minus sign reads as "-".
bool esNegativo(const QString &valor);
// Replaces `longitud` characters at `posicion` by `texto`, in red when asked;
// a figure keeps its unit (the blank between it and a "€" or "%" behind
// becomes a no-break space); the caret ends after the text written.
void escribirSeleccion(EditorTexto &editor, int posicion, int longitud, const QString &texto, bool rojo);
// The row's value (or `valor` for it) in the row's format; a count ("E")
// from its stored text.
QString textoFormateado(const common::ReportVariableRow &fila, const common::Currency &valor,
                        common::ProgramId programa, common::MessageService &mensajes);
// Whether a table cell shows a zero amount ("0,00", signed or not), which the
// zero-row pass takes for an empty value.
bool esCeroEnCelda(const QString &celda);
// Empties the system clipboard (nothing without a Gui application).
void vaciarPortapapeles();
// The progress line while the variables are gone through: a count, never the
// variables' own names, which mean nothing to the reader.
QString textoProgresoIndices(int hechas, int total);

} // namespace detalle

struct DocumentoInforme::Privado
{
    Privado(Entradas e, VentanaInforme *v)
        : entradas(std::move(e))
        , ventana(v)
    {
        // Stored HTML takes pictures from the installation's and the user's folders only.
        for (EditorTexto *editor : { &texto, &oculto, &textoCampo })
            editor->setCarpetasRecursos(entradas.carpetaInstalacion, entradas.carpetaUsuario);
    }

    Entradas entradas;
    VentanaInforme *ventana;
    EditorTexto texto;
    EditorTexto oculto; // TXHidden
    EditorTexto textoCampo; // TXTtexto
    QList<BloqueTexto> bloques;
    // The text last put on the progress panel by the merges.
    QString textoProgreso = QStringLiteral("Procesando Información...");

    // --- table of contents
    int paginasToc = 0;
    // The pages and contents passes of CrearToc; false when it failed.
    bool crearToc();
};

} // namespace report
