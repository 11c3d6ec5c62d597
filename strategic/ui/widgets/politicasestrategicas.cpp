#include "strategic/ui/widgets/politicasestrategicas.h"

namespace strategic {

struct PoliticasEstrategicas::Datos
{
};

PoliticasEstrategicas::PoliticasEstrategicas(data::OConexionBasedatos &, QWidget *propietario)
    : QWidget(propietario)
    , d(std::make_unique<Datos>())
{ }

PoliticasEstrategicas::~PoliticasEstrategicas() = default;

void PoliticasEstrategicas::Inicializar(qint64, qint64)
{ }

} // namespace strategic
