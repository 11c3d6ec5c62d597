#include "strategic/ui/widgets/introducirdatosfrm1.h"

#include "strategic/ui/entradaestados.h"

namespace strategic {

struct IntroducirDatosFRM1::Datos
{
    std::unique_ptr<EntradaEstados> entrada;
};

IntroducirDatosFRM1::IntroducirDatosFRM1(std::unique_ptr<EntradaEstados> entrada, QWidget *propietario)
    : QWidget(propietario)
    , d(std::make_unique<Datos>())
{
    d->entrada = std::move(entrada);
}

IntroducirDatosFRM1::~IntroducirDatosFRM1() = default;

EntradaEstados &IntroducirDatosFRM1::entrada()
{
    return *d->entrada;
}

void IntroducirDatosFRM1::abrirModelo(qint64, qint64, const QDate &, const QDate &)
{ }
void IntroducirDatosFRM1::Confirmar_Click()
{ }

} // namespace strategic
