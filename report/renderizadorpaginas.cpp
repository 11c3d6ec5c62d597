/*
 * Paints an editor's pages to fit a given rectangle and sends them to a paged device. The
 * paginator supplies the page sizes and the drawing in twips; pintarPagina scales that to the
 * target and adds the page number, and imprimir repeats it page by page with the layout that
 * disposicion gives.
 */
#include "report/renderizadorpaginas.h"

#include "report/editortexto.h"
#include "report/paginador.h"

#include <QFont>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>

namespace report {

RenderizadorPaginas::RenderizadorPaginas(const EditorTexto &editor)
    : m_editor(editor)
{ }

int RenderizadorPaginas::paginas() const
{
    return m_editor.paginador().paginas();
}

QPageLayout RenderizadorPaginas::disposicion(int pagina) const
{
    const QSizeF twips = m_editor.paginador().tamanoPagina(pagina);
    // Twenty twips make a point. QPageSize describes the upright sheet and the orientation turns
    // it, so a page of 15840 by 12240 twips (792 by 612 points) goes in as 612 by 792 with
    // Landscape.
    const QSizeF puntos = twips / 20.0;
    const bool apaisada = puntos.width() > puntos.height();
    const QSizeF vertical = apaisada ? puntos.transposed() : puntos;
    return QPageLayout(QPageSize(vertical, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                       apaisada ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Point, QMarginsF());
}

bool RenderizadorPaginas::llevaNumero(int pagina)
{
    return pagina > 1;
}

QRectF RenderizadorPaginas::rectanguloPie(int pagina) const
{
    const QSizeF twips = m_editor.paginador().tamanoPagina(pagina);
    // The bottom margin, or a band of the number's height when there is none.
    const double alto = std::max<double>(m_editor.PageMarginB(), 2.5 * TamanoNumero);
    const double izquierdo = m_editor.PageMarginL();
    // Side margins wider than the page give a band of width 0, not a negative one.
    const double ancho = std::max(0.0, twips.width() - izquierdo - m_editor.PageMarginR());
    return QRectF(izquierdo, twips.height() - alto, ancho, alto);
}

void RenderizadorPaginas::pintarPagina(QPainter &painter, int pagina, const QRectF &destino) const
{
    const QSizeF twips = m_editor.paginador().tamanoPagina(pagina);
    painter.save();
    painter.translate(destino.topLeft());
    painter.scale(destino.width() / twips.width(), destino.height() / twips.height());
    m_editor.paginador().pintarPagina(painter, pagina);
    if (llevaNumero(pagina)) {
        // The page's number, centred in the bottom margin, in the body's type.
        QFont letra = m_editor.documento()->defaultFont();
        // A pixel size counts in painter units, twips here, so the number scales with the page; a
        // point size would also depend on the device's resolution.
        letra.setPixelSize(TamanoNumero);
        letra.setBold(false);
        letra.setItalic(false);
        painter.setFont(letra);
        painter.setPen(Qt::black);
        painter.drawText(rectanguloPie(pagina), Qt::AlignHCenter | Qt::AlignVCenter, QString::number(pagina));
    }
    painter.restore();
}

bool RenderizadorPaginas::imprimir(QPagedPaintDevice &dispositivo, int desde, int hasta) const
{
    const int total = paginas();
    // Below 0 or past the end means the last page; 0 stays and fails the next test.
    if (hasta < 0 || hasta > total)
        hasta = total;
    if (desde < 1 || desde > hasta)
        return false;
    if (!dispositivo.setPageLayout(disposicion(desde)))
        return false;
    QPainter painter;
    if (!painter.begin(&dispositivo))
        return false;
    for (int i = desde; i <= hasta; ++i) {
        if (i > desde) {
            // The layout has to be set before newPage, which starts the sheet with it.
            if (!dispositivo.setPageLayout(disposicion(i)) || !dispositivo.newPage()) {
                painter.end();
                return false;
            }
        }
        const QRectF pagina = dispositivo.pageLayout().fullRectPixels(dispositivo.logicalDpiX());
        pintarPagina(painter, i, QRectF(QPointF(0, 0), pagina.size()));
    }
    return painter.end();
}

} // namespace report
