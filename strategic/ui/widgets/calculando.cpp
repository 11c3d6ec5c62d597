#include "strategic/ui/widgets/calculando.h"

namespace strategic {

struct Calculando::Datos
{
};

Calculando::Calculando(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Datos>())
{ }

Calculando::~Calculando() = default;

void Calculando::mostrar()
{ }
void Calculando::ocultar()
{ }
void Calculando::setTextoSuperior(const QString &)
{ }
void Calculando::setTextoInferior(const QString &)
{ }
void Calculando::setMaximo(int)
{ }
void Calculando::setValor(int)
{ }
int Calculando::maximo() const
{
    return 0;
}
int Calculando::valor() const
{
    return 0;
}
void Calculando::processEvents()
{ }

} // namespace strategic
