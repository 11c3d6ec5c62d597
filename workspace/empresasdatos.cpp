#include "workspace/empresasdatos.h"

#include "common/nodisponible.h"

namespace workspace {

namespace {
// Until the rule is built.
QString pendiente()
{
    return common::TextoNoDisponible.toString();
}
} // namespace

QStringList columnasFiltroEmpresas()
{
    return {};
}

std::optional<ConsultaSql> consultaEmpresas(const QSqlDatabase &, const QList<QPair<QString, QString>> &,
                                            QString *error)
{
    if (error)
        *error = pendiente();
    return std::nullopt;
}

std::optional<EmpresaCreada> CrearEmpresaConModelo(common::ProgramId, data::OConexionBasedatos &,
                                                   const NuevaEmpresa &, QString *error)
{
    if (error)
        *error = pendiente();
    return std::nullopt;
}

bool EliminarDatosEmpresa(common::ProgramId, data::OConexionBasedatos &, qint64, QString *error)
{
    if (error)
        *error = pendiente();
    return false;
}

} // namespace workspace
