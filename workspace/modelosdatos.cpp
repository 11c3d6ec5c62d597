#include "workspace/modelosdatos.h"

#include "common/nodisponible.h"

namespace workspace {

namespace {
// Until the rule is built.
QString pendiente()
{
    return common::TextoNoDisponible.toString();
}
} // namespace

ConsultaSql consultaModelos(qint64, int)
{
    return {};
}

std::optional<qint64> CrearRegistroModelo(data::OConexionBasedatos &, qint64, int, int, const QVariant &,
                                          const QVariant &, const QVariant &, QString *error)
{
    if (error)
        *error = pendiente();
    return std::nullopt;
}

std::optional<qint64> DuplicarModelo(data::OConexionBasedatos &, qint64, QString *error)
{
    if (error)
        *error = pendiente();
    return std::nullopt;
}

bool EliminarModelo(data::OConexionBasedatos &, qint64, QString *error)
{
    if (error)
        *error = pendiente();
    return false;
}

} // namespace workspace
