#include "strategic/engine/cdatos.h"

#include "strategic/engine/cdatos_p.h"

namespace strategic {

CDatos::CDatos(Entradas entradas)
    : m_entradas(std::move(entradas))
    , m_mensajes(m_entradas.mensajes)
    , Politicas_Estrategicas(m_entradas.empresa, m_mensajes, m_entradas.carpetaInstalacion)
    , LabelMoneda(QStringLiteral("{value|2.,} ") + m_entradas.simboloMoneda)
    , LabelPorcentaje(QStringLiteral("{value|2.,} %"))
{
    for (int i = 1; i <= 5; ++i)
        Analisis_PM.Add(std::make_shared<C_AnalisisPM>(), QStringLiteral("Año %1").arg(i));
}

CDatos::~CDatos() = default;

void CDatos::CargarDatos(qint64, qint64, const QDate &, bool)
{ }

void CDatos::cargarDatos(qint64, qint64, const QDate &)
{ }

void CDatos::CargarPoliticasEstrategicas(qint64, qint32)
{ }

} // namespace strategic
