#include "report/renderizadorpaginas.h"

#include "report/editortexto.h"

namespace report {

RenderizadorPaginas::RenderizadorPaginas(const EditorTexto &editor)
    : m_editor(editor)
{ }
int RenderizadorPaginas::paginas() const
{
    return 1;
}
QPageLayout RenderizadorPaginas::disposicion(int) const
{
    return {};
}
void RenderizadorPaginas::pintarPagina(QPainter &, int, const QRectF &) const
{ }
bool RenderizadorPaginas::imprimir(QPagedPaintDevice &, int, int) const
{
    return false;
}

} // namespace report
