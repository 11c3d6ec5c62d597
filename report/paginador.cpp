#include "report/paginador.h"

namespace report {

struct Paginador::Privado
{
};

Paginador::Paginador(const EditorTexto &)
    : d(std::make_unique<Privado>())
{ }
Paginador::~Paginador() = default;
int Paginador::paginas() const
{
    return 1;
}
PosicionPagina Paginador::posicionDe(int) const
{
    return {};
}
int Paginador::offsetDe(const PosicionPagina &) const
{
    return 0;
}
QSizeF Paginador::tamanoPagina(int) const
{
    return { 11906, 16837 };
}
int Paginador::seccionDePagina(int) const
{
    return 1;
}
int Paginador::primeraPaginaDeSeccion(int) const
{
    return 1;
}
QRectF Paginador::rectanguloCaret(int, int *) const
{
    return {};
}
int Paginador::offsetEn(int, const QPointF &) const
{
    return 0;
}
void Paginador::pintarPagina(QPainter &, int) const
{ }
int Paginador::maquetaciones() const
{
    return 0;
}
void Paginador::invalidar()
{ }

} // namespace report
