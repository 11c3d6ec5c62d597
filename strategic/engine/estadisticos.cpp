#include "strategic/engine/estadisticos.h"

namespace strategic {

void c_analisis_Por_Añoses::Add(const Pointer &item, const QString &key)
{
    m_items.Add(item, key);
    item->Año = key;
}

common::Currency c_analisis_Por_Añoses::Minimo_Absoluto() const
{
    return {};
}

common::Currency c_analisis_Por_Añoses::Maximo_Absoluto() const
{
    return {};
}

void c_Estadistico::Percentil_X(double, const QDate &, double &, double &, double &,
                                data::OConexionBasedatos &) const
{ }

void c_estadisticos::Add(const Pointer &item, const QString &key)
{
    item->variable = key;
    m_items.Add(item, key);
}

} // namespace strategic
