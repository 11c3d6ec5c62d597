/*
 * Holds a pointer to the plan's data and hands it, with the report's text values, to the analysis
 * text step when RedactarInforme is called. setDatos therefore comes before RedactarInforme.
 */
#include "report/strategic/corvane2008.h"

namespace informeplan {

std::optional<AjustesPlan> ajustesPlan(const strategic::CDatos *)
{
    // No settings whatever the data, so callers have to handle the empty optional.
    return std::nullopt;
}

Corvane2008::Corvane2008() = default;

Corvane2008::Corvane2008(Entradas entradas)
    : m_entradas(entradas)
{ }

Corvane2008::~Corvane2008() = default;

void Corvane2008::setDatos(const strategic::CDatos *datos)
{
    // Keeps the address only: the caller owns the data and must keep it alive while it is used
    // here.
    m_datos = datos;
}

const strategic::CDatos *Corvane2008::datos() const
{
    return m_datos;
}

void Corvane2008::RedactarInforme(const workspace::ValoresTextoInforme &valores)
{
    ImponerTextoAnalisis2008(m_datos, valores);
}

void Corvane2008::ImponerTextoAnalisis2008(const strategic::CDatos *, const workspace::ValoresTextoInforme &) { }

void Corvane2008::SeleccionarTextosPlanEstrategico(const std::optional<AjustesPlan> &, common::ReportVariableTable &,
                                                   workspace::BloquesInforme *)
{ }

void Corvane2008::RellenarTablaOperacionesContinuadas(common::TextEditor *, const strategic::CDatos *) { }

QString Corvane2008::CadenaConexionMdb(const QString &, const QString &)
{
    return QString();
}

} // namespace informeplan
