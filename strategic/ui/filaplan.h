#pragma once

#include <QtGlobal>

namespace data {
class OConexionBasedatos;
}

namespace strategic {

// The model's plan row of mobe_datos: its key, made with the defaults of a
// new row when the model has none (Experimentos 500, TestStress, both terms
// "Contado", Probabilidad_Maxima_Default 10, plan type 0, EmpresaValorada
// the company's name, text columns empty). The one routine for a new row:
// the policies window and the statements entry both call it. Throws
// std::runtime_error with a Spanish description on a database failure.
qint64 asegurarFilaPlan(data::OConexionBasedatos &empresa, qint64 idano, qint64 idempresa);

} // namespace strategic
