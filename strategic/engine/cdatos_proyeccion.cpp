#include "strategic/engine/cdatos.h"

#include "strategic/engine/cdatos_p.h"

namespace strategic {

void CDatos::prepararProyeccionPYG()
{ }

void CDatos::Calcular_Proyecciones(qint32)
{ }

void CDatos::Calcular_Proyecciones_PYG(qint32)
{ }

double CDatos::ImpuestosBeneficios(qint16)
{
    return 0.0;
}

double CDatos::Epigrafe_Proyeccion_Gastos_financieros(qint16, const QString &)
{
    return 0.0;
}

double CDatos::Epigrafe_Proyeccion_ingresos_Financieros(qint16, const QString &)
{
    return 0.0;
}

double CDatos::Epigrafe_Proyeccion(qint16, const QString &)
{
    return 0.0;
}

double CDatos::Importe_neto_de_la_cifra_de_negocios_P(qint16)
{
    return 0.0;
}

void CDatos::Analisis_Punto_Muerto()
{ }

double CDatos::RentabilidadMedia()
{
    return 0.0;
}

} // namespace strategic
