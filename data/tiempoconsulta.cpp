#include "data/tiempoconsulta.h"

#include "data/connectionfile.h"

namespace data {

int tiempoConsulta(const QString &valor)
{
    bool ok = false;
    const int segundos = valor.trimmed().toInt(&ok);
    if (!ok || segundos <= 0)
        return TiempoConsultaPorDefecto;
    return qMin(segundos, 86400);
}

int tiempoConsulta(const ConnectionFile &fichero)
{
    return tiempoConsulta(fichero.contains(ClaveTiempoConsulta) ? fichero.value(ClaveTiempoConsulta) : QString());
}

} // namespace data
