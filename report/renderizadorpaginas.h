#pragma once

#include <QPageLayout>
#include <QRectF>

class QPagedPaintDevice;
class QPainter;

namespace report {

class EditorTexto;

// Paints an editor's pages as its paginator lays them out, on any paged
// device (PDF writer, printer) or into a rectangle of a painter. The output
// of the report goes only through it, so what the paginator says is what
// comes out.
class RenderizadorPaginas
{
public:
    explicit RenderizadorPaginas(const EditorTexto &editor);

    int paginas() const;
    // The page's size and orientation, without margins (the page's own
    // margins are inside what is painted).
    QPageLayout disposicion(int pagina) const;
    // Paints the page scaled into destino, with its number in the footer.
    void pintarPagina(QPainter &painter, int pagina, const QRectF &destino) const;
    // Every page but the first (the cover) carries its number.
    static bool llevaNumero(int pagina);
    // Where the number is centred: the bottom margin within the side
    // margins, in twips of the page.
    QRectF rectanguloPie(int pagina) const;
    // The number's type size in twips (9 points).
    static constexpr int TamanoNumero = 180;
    // Writes pages desde to hasta (-1: the last), each with its own size and
    // orientation set before its page starts. False when the device could
    // not be painted on or refused a page layout.
    bool imprimir(QPagedPaintDevice &dispositivo, int desde = 1, int hasta = -1) const;

private:
    const EditorTexto &m_editor;
};

} // namespace report
