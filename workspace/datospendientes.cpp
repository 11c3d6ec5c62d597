#include "workspace/datospendientes.h"

#include "common/nodisponible.h"

namespace workspace {

namespace {
// Until the rule is built.
QString pendiente()
{
    return common::TextoNoDisponible.toString();
}
} // namespace

bool HayDatosPendientes(common::CVariablesEntorno &)
{
    return false;
}

QString FicheroDatosPendientes(common::CVariablesEntorno &)
{
    return QString();
}

bool ImportarDatosPendientes(common::CVariablesEntorno &, data::OConexionBasedatos &, QString *error)
{
    if (error)
        *error = pendiente();
    return false;
}

} // namespace workspace
