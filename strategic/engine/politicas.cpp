#include "strategic/engine/politicas.h"

#include "loans/cprestamos.h"

namespace strategic {

c_datosExtra::c_datosExtra() = default;
c_datosExtra::~c_datosExtra() = default;

common::Currency c_datosExtra::Base_imponible_inversion() const
{
    return {};
}

common::Currency c_datosExtra::Cuota_Amortizacion() const
{
    return {};
}

common::Currency c_datosExtra::InteresAnuales(qint16) const
{
    return {};
}

C_politicasEstrategicas::C_politicasEstrategicas(data::OConexionBasedatos &empresa,
                                                 common::MessageService &mensajes, QString carpetaInstalacion)
    : m_empresa(empresa)
    , m_mensajes(mensajes)
    , m_carpetaInstalacion(std::move(carpetaInstalacion))
{
    for (int i = 1; i <= 5; ++i) {
        Politicas_Pasivo.Add(std::make_shared<C_NADPNCB>(), QStringLiteral("Año %1").arg(i));
        Politicas_Activo_corriente.Add(std::make_shared<C_ANC>(), QStringLiteral("Año %1").arg(i));
    }
    for (int i = 1; i <= 3; ++i)
        Indicadores_Estrategicos.Add(std::make_shared<C_Indicador_Estrategico>(), QString::number(i));
}

C_politicasEstrategicas::~C_politicasEstrategicas() = default;

void C_politicasEstrategicas::CargarPoliticasEstrategicas(qint64, qint32)
{ }

common::Currency C_politicasEstrategicas::CuentasCredito_Remanente() const
{
    return {};
}

} // namespace strategic
