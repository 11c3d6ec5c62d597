#include "workspace/evolucionmodelos.h"

#include "data/oconexionbasedatos.h"

namespace workspace {

bool CargarModelosEvolucion(data::OConexionBasedatos &, const ModeloInforme &, QString *)
{
    return false;
}

ConsultaSql consultaEvolucion(const ModeloInforme &)
{
    return {};
}

std::optional<QList<FilaEvolucion>> leerEvolucion(data::OConexionBasedatos &, const ModeloInforme &,
                                                  QString *)
{
    return std::nullopt;
}

bool AsegurarModeloActual(data::OConexionBasedatos &, const ModeloInforme &, bool *, QString *)
{
    return false;
}

ConsultaSql consultaAnadirPeriodo(const ModeloInforme &)
{
    return {};
}

bool AnadirPeriodo(data::OConexionBasedatos &, qint64, qint64, int, const QDate &, bool *, QString *)
{
    return false;
}

bool QuitarPeriodo(data::OConexionBasedatos &, qint64, QString *)
{
    return false;
}

QString ES_BPGC(data::OConexionBasedatos &, qint64, EstadoBpgc *, QString *)
{
    return {};
}

QString idmodelos(const QList<FilaEvolucion> &, bool, const ModeloInforme &,
                  const std::function<QString(qint64)> &)
{
    return {};
}

} // namespace workspace
