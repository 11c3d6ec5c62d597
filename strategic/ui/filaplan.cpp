#include "strategic/ui/filaplan.h"

namespace strategic {

qint64 asegurarFilaPlan(data::OConexionBasedatos &, qint64, qint64)
{
    return 0;
}

} // namespace strategic
