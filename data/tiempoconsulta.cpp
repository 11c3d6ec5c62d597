/*
 * Turns the text of a connection file's time-out key into whole seconds, with the default standing
 * in for a missing or refused value.
 */
#include "data/tiempoconsulta.h"

#include "data/connectionfile.h"

namespace data {

std::optional<int> tiempoConsultaAdmitido(const QString &valor)
{
    if (valor.trimmed().isEmpty())
        return TiempoConsultaPorDefecto;
    bool ok = false;
    const int segundos = valor.trimmed().toInt(&ok);
    // toInt clears ok for "10s"; "0" and "301" parse but fall outside the range.
    if (!ok || segundos < 1 || segundos > TiempoConsultaMaximo)
        return std::nullopt;
    return segundos;
}

int tiempoConsulta(const QString &valor)
{
    return tiempoConsultaAdmitido(valor).value_or(TiempoConsultaPorDefecto);
}

int tiempoConsulta(const ConnectionFile &fichero)
{
    return tiempoConsulta(fichero.contains(ClaveTiempoConsulta) ? fichero.value(ClaveTiempoConsulta) : QString());
}

} // namespace data
