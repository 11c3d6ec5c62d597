#include "report/documentoinforme.h"

#include "report/documentoinforme_p.h"

#include "common/errortrap.h"

namespace report {

DocumentoInforme::DocumentoInforme(Entradas entradas, VentanaInforme *ventana)
    : d(std::make_unique<Privado>(std::move(entradas), ventana))
{ }

DocumentoInforme::~DocumentoInforme() = default;

EditorTexto &DocumentoInforme::Texto()
{
    return d->texto;
}

EditorTexto &DocumentoInforme::TXHidden()
{
    return d->oculto;
}

EditorTexto &DocumentoInforme::TXTtexto()
{
    return d->textoCampo;
}

bool DocumentoInforme::cargarTextos(QString *)
{
    return false;
}

const QList<BloqueTexto> &DocumentoInforme::textos() const
{
    return d->bloques;
}

namespace {

// Centimetres to twips in single precision: 0.5 cm is 283.5 twips.
double twipsSimples(float centimetros)
{
    return double(centimetros * 567.0f);
}

} // namespace

void DocumentoInforme::CambiarMargenes(float Superior, float inferior, float izquierdo, float Derecho)
{
    try {
        EditorTexto &t = d->texto;
        t.setPageMarginT(twipsSimples(Superior));
        t.setPageMarginB(twipsSimples(inferior));
        t.setPageMarginL(twipsSimples(izquierdo));
        t.setPageMarginR(twipsSimples(Derecho));
    } catch (...) {
        // The margins stay as far as they got.
    }
}

void DocumentoInforme::Apaisado()
{
    try {
        EditorTexto &t = d->texto;
        const int ancho = t.PageWidth();
        const int alto = t.PageHeight();
        t.setPageWidth(alto);
        t.setPageHeight(ancho);
        t.setZoom(50);
        ApaisadoInt = true;
    } catch (...) {
        common::showError(d->entradas.mensajes, u"Apaisado", common::currentErrorDescription());
    }
}

void DocumentoInforme::PrimeraPagina()
{
    try {
        d->texto.setPosicionEntrada(PosicionPagina { 1, 1, 0 });
    } catch (...) {
        // The caret stays where it was.
    }
}

// Only the caret moves: no keystroke that could delete text.
void DocumentoInforme::UltimaPagina()
{
    try {
        EditorTexto &t = d->texto;
        t.setPosicionEntrada(PosicionPagina { t.paginas(), 1, 0 });
    } catch (...) {
        // The caret stays where it was.
    }
}

} // namespace report
