#include "report/documentoinforme.h"

#include "report/documentoinforme_p.h"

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

void DocumentoInforme::CambiarMargenes(float, float, float, float)
{ }

void DocumentoInforme::Apaisado()
{ }

void DocumentoInforme::PrimeraPagina()
{ }

void DocumentoInforme::UltimaPagina()
{ }

} // namespace report
