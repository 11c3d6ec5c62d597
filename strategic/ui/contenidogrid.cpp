#include "strategic/ui/contenidogrid.h"

namespace strategic {

struct ContenidoGrid::Datos
{
    Cabecera cabecera;
    AspectoFila aspectoVacio;
    QString tag;
};

QString textoImporte(double, const QString &)
{
    return {};
}

std::optional<double> leerImporte(const QString &, const QString &)
{
    return std::nullopt;
}

ContenidoGrid::ContenidoGrid(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Datos>())
{ }

ContenidoGrid::~ContenidoGrid() = default;

int ContenidoGrid::rowCount() const
{
    return 1;
}

QString ContenidoGrid::text(int, int) const
{
    return {};
}

int ContenidoGrid::columnCount() const
{
    return columna::Total;
}

void ContenidoGrid::setText(int, int, const QString &)
{ }

const Cabecera &ContenidoGrid::cabecera() const
{
    return d->cabecera;
}

void ContenidoGrid::setTituloColumna(int, const QString &)
{ }

const AspectoFila &ContenidoGrid::aspecto(int) const
{
    return d->aspectoVacio;
}

int ContenidoGrid::marca(int) const
{
    return marca::Ninguna;
}

void ContenidoGrid::setMarca(int, int)
{ }
void ContenidoGrid::setImagenMarca(int, const QString &)
{ }

int ContenidoGrid::nivel(int) const
{
    return 0;
}

bool ContenidoGrid::esNodo(int) const
{
    return false;
}

bool ContenidoGrid::oculta(int) const
{
    return false;
}

void ContenidoGrid::mostrarNivel(int)
{ }

bool ContenidoGrid::FilaEditable(int) const
{
    return false;
}

int ContenidoGrid::filaDeCampo(const QString &) const
{
    return 0;
}

void ContenidoGrid::FormatoGrid(data::OConexionBasedatos &, const QString &)
{ }
void ContenidoGrid::calcularFormulas(bool, const QString &)
{ }

QString ContenidoGrid::tag() const
{
    return d->tag;
}

void ContenidoGrid::setTag(const QString &tag)
{
    d->tag = tag;
}

} // namespace strategic
