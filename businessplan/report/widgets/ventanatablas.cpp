/*
 * Two adapters give the table builders one interface over two kinds of report window, each holding
 * its window in a QPointer that Qt clears on destruction, so that calls test it before passing on.
 */
#include "businessplan/report/widgets/ventanatablas.h"

#include "report/editortexto.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "workspace/widgets/caminoinforme.h"

namespace informenegocio {

VentanaTablasAnalisis::VentanaTablasAnalisis(report::Corvane_AnalisisFRM &ventana)
    : m_ventana(&ventana)
{ }

common::TextEditor *VentanaTablasAnalisis::Texto()
{
    return m_ventana ? &m_ventana->Texto() : nullptr;
}

bool VentanaTablasAnalisis::reemplazar(const QString &texto, const QString &treemplazar)
{
    return m_ventana && m_ventana->reemplazar(m_ventana->Texto(), texto, treemplazar);
}

workspace::BloquesInforme *VentanaTablasAnalisis::bloques()
{
    // Not null even when the window is gone: the test is made later, on each append.
    return this;
}

void VentanaTablasAnalisis::IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis)
{
    if (m_ventana)
        m_ventana->IncluirTextoenInforme(epigrafe, idanalisis);
}

VentanaTablasCamino::VentanaTablasCamino(workspace::InformeCamino &informe)
    : m_informe(&informe)
{ }

common::TextEditor *VentanaTablasCamino::Texto()
{
    return m_informe ? m_informe->Texto() : nullptr;
}

bool VentanaTablasCamino::reemplazar(const QString &texto, const QString &treemplazar)
{
    return m_informe && m_informe->reemplazar(texto, treemplazar);
}

workspace::BloquesInforme *VentanaTablasCamino::bloques()
{
    // Null once the window is gone, unlike the other adapter.
    return m_informe.data();
}

} // namespace informenegocio
