#include "strategic/ui/widgets/definirdpsfrm.h"

namespace strategic {

struct DefinirDPS_FRM::Datos
{
};

DefinirDPS_FRM::DefinirDPS_FRM(data::OConexionBasedatos &, QWidget *propietario)
    : QWidget(propietario)
    , d(std::make_unique<Datos>())
{ }

DefinirDPS_FRM::~DefinirDPS_FRM() = default;

void DefinirDPS_FRM::Inicializar(qint64, const QString &, const QString &, qint16, qint16)
{ }

} // namespace strategic
