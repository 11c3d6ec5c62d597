#include "ventanasquintara.h"

#include "valuation/ui/widgets/capitalcirculante.h"

namespace quintara {

VentanaCapitalQuintara::~VentanaCapitalQuintara()
{
    // Shown, the workspace owns it; never shown, nobody else would free it.
    if (m_ventana && !m_ventana->parentWidget())
        delete m_ventana.data();
}

valuation::CapitalCirculante &VentanaCapitalQuintara::crear()
{
    if (!m_ventana) {
        m_ventana = new valuation::CapitalCirculante();
        m_ventana->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *m_ventana;
}

void VentanaCapitalQuintara::setTitulo(const QString &NombreEmpresaGrafico, const QString &AnoEmpresaGrafico)
{
    crear().setTitulo(NombreEmpresaGrafico, AnoEmpresaGrafico);
}

void VentanaCapitalQuintara::Grafico_Click()
{
    crear().Grafico_Click();
}

void VentanaCapitalQuintara::setLabelempresa(const QString &texto)
{
    crear().setLabelempresa(texto);
}

void VentanaCapitalQuintara::mostrar(QWidget *owner)
{
    crear().mostrar(owner);
}

} // namespace quintara
