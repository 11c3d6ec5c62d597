#include "strategic/ui/widgets/politicasestrategicasdpsfrm.h"

namespace strategic {

struct PoliticasEstrategicasDPS_FRM::Datos
{
};

PoliticasEstrategicasDPS_FRM::PoliticasEstrategicasDPS_FRM(data::OConexionBasedatos &, QWidget *propietario)
    : QWidget(propietario)
    , d(std::make_unique<Datos>())
{ }

PoliticasEstrategicasDPS_FRM::~PoliticasEstrategicasDPS_FRM() = default;

void PoliticasEstrategicasDPS_FRM::Inicializar(double, qint64, const QString &, const QString &, qint16)
{ }

} // namespace strategic
