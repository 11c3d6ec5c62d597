#include "report/editortexto.h"

#include "report/paginador.h"

#include <QTextDocument>

namespace report {

struct EditorTexto::Privado
{
    QTextDocument documento;
    QTextCursor cursor { &documento };
};

EditorTexto::EditorTexto(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Privado>())
{ }

EditorTexto::~EditorTexto() = default;

void EditorTexto::setCarpetasRecursos(const QString &, const QString &)
{ }
QTextDocument *EditorTexto::documento()
{
    return &d->documento;
}
const QTextDocument *EditorTexto::documento() const
{
    return &d->documento;
}
QTextCursor EditorTexto::cursor() const
{
    return d->cursor;
}
void EditorTexto::setCursor(const QTextCursor &c)
{
    d->cursor = c;
}
int EditorTexto::find(const QString &text, int from)
{
    return buscar(text, from, false);
}
int EditorTexto::buscar(const QString &, int, bool)
{
    return -1;
}
void EditorTexto::deleteSelection()
{ }
void EditorTexto::setSelectedText(const QString &)
{ }
void EditorTexto::paste()
{ }
int EditorTexto::selectionStart() const
{
    return 0;
}
void EditorTexto::setSelectionStart(int)
{ }
int EditorTexto::selectionLength() const
{
    return 0;
}
void EditorTexto::setSelectionLength(int)
{ }
QString EditorTexto::selectedText() const
{
    return {};
}
common::OleColor EditorTexto::selectionColor() const
{
    return 0;
}
void EditorTexto::setSelectionColor(common::OleColor)
{ }
bool EditorTexto::caretInTable() const
{
    return false;
}
void EditorTexto::deleteTableRowAtCaret()
{ }
QString EditorTexto::texto() const
{
    return {};
}
int EditorTexto::longitud() const
{
    return 0;
}
void EditorTexto::limpiar()
{ }
Fragmento EditorTexto::fragmento() const
{
    return {};
}
Fragmento EditorTexto::fragmentoSeleccion() const
{
    return {};
}
void EditorTexto::insertarFragmento(const Fragmento &)
{ }
void EditorTexto::insertarHtml(const QString &)
{ }
void EditorTexto::insertarTextoPlano(const QString &)
{ }
void EditorTexto::cargarHtml(const QString &)
{ }
QString EditorTexto::html() const
{
    return {};
}
bool EditorTexto::puedeCopiar() const
{
    return false;
}
bool EditorTexto::puedePegar() const
{
    return false;
}
void EditorTexto::accionPortapapeles(int)
{ }
int EditorTexto::insertarImagen(const QString &, int, int)
{
    return 0;
}
int EditorTexto::insertarImagen(const QImage &, int, int)
{
    return 0;
}
int EditorTexto::numeroImagenes() const
{
    return 0;
}
int EditorTexto::numeroSecciones() const
{
    return 1;
}
QList<SeccionTexto> EditorTexto::secciones() const
{
    return { SeccionTexto {} };
}
int EditorTexto::seccionActual() const
{
    return 1;
}
void EditorTexto::setSeccionActual(int)
{ }
void EditorTexto::insertarSaltoSeccion(int)
{ }
int EditorTexto::orientacion() const
{
    return 0;
}
void EditorTexto::setOrientacion(int)
{ }
int EditorTexto::PageWidth() const
{
    return 11906;
}
void EditorTexto::setPageWidth(int)
{ }
int EditorTexto::PageHeight() const
{
    return 16837;
}
void EditorTexto::setPageHeight(int)
{ }
double EditorTexto::PageMarginL() const
{
    return 1440;
}
double EditorTexto::PageMarginT() const
{
    return 1440;
}
double EditorTexto::PageMarginR() const
{
    return 1440;
}
double EditorTexto::PageMarginB() const
{
    return 1440;
}
void EditorTexto::setPageMarginL(double)
{ }
void EditorTexto::setPageMarginT(double)
{ }
void EditorTexto::setPageMarginR(double)
{ }
void EditorTexto::setPageMarginB(double)
{ }
double EditorTexto::anchoTexto() const
{
    return 0;
}
SangriasParrafo EditorTexto::sangriasParrafo() const
{
    return {};
}
void EditorTexto::insertarSaltoPagina()
{ }
void EditorTexto::insertarTabla(int, int)
{ }
int EditorTexto::numeroTablas() const
{
    return 0;
}
int EditorTexto::tablaEnCaret() const
{
    return 0;
}
int EditorTexto::filaEnCaret() const
{
    return 0;
}
int EditorTexto::columnaEnCaret() const
{
    return 0;
}
QString EditorTexto::textoCelda(int, int, int) const
{
    return {};
}
void EditorTexto::setTextoCelda(int, int, int, const QString &)
{ }
void EditorTexto::irACelda(int, int, int)
{ }
const Paginador &EditorTexto::paginador() const
{
    static Paginador p(*this);
    return p;
}
int EditorTexto::paginas() const
{
    return 1;
}
PosicionPagina EditorTexto::posicionDe(int) const
{
    return {};
}
int EditorTexto::offsetDe(const PosicionPagina &) const
{
    return 0;
}
PosicionPagina EditorTexto::posicionEntrada() const
{
    return {};
}
void EditorTexto::setPosicionEntrada(const PosicionPagina &)
{ }
int EditorTexto::zoom() const
{
    return 100;
}
void EditorTexto::setZoom(int)
{ }
bool EditorTexto::marcasFormato() const
{
    return false;
}
void EditorTexto::setMarcasFormato(bool)
{ }
bool EditorTexto::redibujoSuspendido() const
{
    return false;
}
void EditorTexto::setRedibujoSuspendido(bool)
{ }
void EditorTexto::notificarFallo()
{ }

} // namespace report
