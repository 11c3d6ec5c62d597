#pragma once

#include <QByteArray>

namespace report {

class EditorTexto;

// The six page attributes written into a saved file, in twips: the page of
// the caret's section taken upright (the shorter side as width, the longer
// as height: the saved pages are the PDF's, so that both break alike) and
// the editor's four margins.
struct AtributosPagina
{
    int ancho = 0;
    int alto = 0;
    double izquierdo = 0;
    double superior = 0;
    double derecho = 0;
    double inferior = 0;
};

AtributosPagina atributosPagina(const EditorTexto &editor);

// The document as a flat OpenDocument text (.fodt, one XML file): paragraphs,
// character formats, lists, tables, page breaks and pictures (PNG, base64).
// Two master pages, "Vertical" (ancho x alto) and "Horizontal" (the same pair
// swapped), both with the four margins; each section's first paragraph names
// the master page of its orientation. Lengths are written in points.
// For RTF (marcasCabecera) each header row's first cell of its own starts
// with the row's mark (cabecerasrtf.h), which the converter's RTF needs, and
// the cover's master page passes on to the first section's; otherwise (DOC)
// the cover's master page numbers every page but its first.
QByteArray odfPlano(const EditorTexto &editor, const AtributosPagina &pagina, bool marcasCabecera = false);

} // namespace report
