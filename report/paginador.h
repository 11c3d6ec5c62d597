#pragma once

#include "report/editortexto.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>

class QImage;
class QTextBlock;
class QPainter;

namespace report {

// The device layouts are made for: 96 dots per inch, whatever the screen.
QImage &dispositivo96();

// The caption of a picture paragraph of the main text: the centred paragraph
// of text right after it, or after the few paragraphs typed beside the
// picture; invalid when it has none. The pages and the saved documents keep
// the picture on the page where its caption starts.
QTextBlock pieDeImagen(const QTextBlock &b);
// A picture paragraph with a caption, or a paragraph typed between the two:
// it keeps with the next one in the saved documents too.
bool antesDeSuPie(const QTextBlock &b);

// The pages of an editor's document: each section laid out at its own text
// width and page height, with its page breaks. The layout is made on the
// first question after a change and kept until the document, its sections
// or its margins change again; after an edit only the pages from the page
// top before it to one that starts as it did (at a page break, a paragraph
// or a floated picture) are laid out again.
// Pages, lines and sections from 1; sizes and points in twips.
class Paginador
{
public:
    ~Paginador();
    Paginador(const Paginador &) = delete;
    Paginador &operator=(const Paginador &) = delete;

    int paginas() const;
    PosicionPagina posicionDe(int offset) const;
    // A line 0 counts as 1; a line or column past the end gives the last.
    int offsetDe(const PosicionPagina &posicion) const;
    QSizeF tamanoPagina(int pagina) const;
    int seccionDePagina(int pagina) const;
    int primeraPaginaDeSeccion(int seccion) const;
    // The caret's rectangle at offset on its page (*pagina when given).
    QRectF rectanguloCaret(int offset, int *pagina = nullptr) const;
    // The offset nearest to a point of a page.
    int offsetEn(int pagina, const QPointF &punto) const;
    // Paints the page with the painter's origin at its top left corner and
    // one unit a twip (the caller scales to its device).
    void pintarPagina(QPainter &painter, int pagina) const;
    // The widths of the columns of the table at offset as laid out, in
    // pixels at 96 dpi; empty when no table is there.
    QList<double> anchosColumnas(int offset) const;
    // A picture paragraph (with its caption) that the pages show after the
    // body paragraphs that follow it in the text: [imagen, texto) the
    // picture's paragraphs, [texto, fin) those shown before it; offsets.
    struct Flotado
    {
        int imagen = 0;
        int texto = 0;
        int fin = 0;
    };
    QList<Flotado> flotados() const;
    // How many times the document was laid out (wholly or in part) so far.
    int maquetaciones() const;

    // While one is in scope, the questions after an edit are answered without
    // laying out the whole rest of the section: the pages the edit reached
    // and a few after them are laid out again, the later ones are shown as
    // they were (a typed line that wraps moves every page top after it) until
    // avanzar lays them out, or a question outside any such scope (printing,
    // saving, the page count of a report) lays out all of them. For the page
    // view and its status line while the user types. GUI thread only.
    class Provisional
    {
    public:
        explicit Provisional(const Paginador &paginador);
        ~Provisional();
        Provisional(const Provisional &) = delete;
        Provisional &operator=(const Provisional &) = delete;

    private:
        const Paginador &m_paginador;
    };
    // Some pages are still shown as they were before an edit.
    bool pendiente() const;
    // Lays out the next few of those pages; true while some are left.
    bool avanzar() const;

private:
    friend class EditorTexto;
    explicit Paginador(const EditorTexto &editor);
    // Everything is laid out again (margins, the first section's size).
    void invalidar();
    // The characters [pos, pos + quitados) became puestos new ones.
    void cambio(int pos, int quitados, int puestos);
    struct Privado;
    std::unique_ptr<Privado> d;
};

} // namespace report
