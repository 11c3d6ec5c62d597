#include "strategic/ui/widgets/graficoscmi.h"

namespace strategic {

struct GraficosCMI::Datos
{
};

GraficosCMI::GraficosCMI(const QString &, QWidget *propietario)
    : QWidget(propietario)
    , d(std::make_unique<Datos>())
{ }

GraficosCMI::~GraficosCMI() = default;

void GraficosCMI::CargarComboGraficos()
{ }

} // namespace strategic
