#pragma once

#include "report/documentoinforme.h"
#include "report/editortexto.h"

#include "common/drawingsurface.h"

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
// A numeric text whose leading number (read with ".") is below zero.
bool esNegativo(const QString &valor);
// Replaces `longitud` characters at `posicion` by `texto`, in red when asked;
// the caret ends after the text written.
void escribirSeleccion(EditorTexto &editor, int posicion, int longitud, const QString &texto, bool rojo);
// Empties the system clipboard (nothing without a Gui application).
void vaciarPortapapeles();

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
