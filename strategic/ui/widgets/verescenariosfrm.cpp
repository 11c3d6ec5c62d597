#include "strategic/ui/widgets/verescenariosfrm.h"

namespace strategic {

struct VerEscenariosFRM::Datos
{
};

VerEscenariosFRM::VerEscenariosFRM(data::OConexionBasedatos &, QWidget *propietario)
    : QWidget(propietario)
    , d(std::make_unique<Datos>())
{ }

VerEscenariosFRM::~VerEscenariosFRM() = default;

void VerEscenariosFRM::CargarComboAños(const QDate &)
{ }

} // namespace strategic
