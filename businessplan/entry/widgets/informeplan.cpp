/*
 * Lets the wizard drive the report window through the InformePlan interface without depending on
 * the window's class. crearInformePlan takes the connection and report variables from the current
 * program context, builds the window and hands back a wrapper around it. Each call on the wrapper
 * is passed to the window while that exists; afterwards it does nothing, or returns false where a
 * result is expected, so a composition can run on after the user closes the report.
 */
#include "businessplan/entry/widgets/informeplan.h"

#include "common/programcontext.h"
#include "data/recordset.h"
#include "report/editortexto.h"
#include "report/widgets/corvane_analisisfrm.h"

#include <QFrame>
#include <QPointer>

namespace businessplan {

namespace {

class InformeVentana final : public InformePlan
{
public:
    explicit InformeVentana(report::Corvane_AnalisisFRM *ventana)
        : m_ventana(ventana)
    { }

    // True until the window object is destroyed; a window that is merely hidden still counts as
    // open.
    bool abierta() const override { return m_ventana; }
    bool cargarCabecera(const QString &fichero) override
    {
        return m_ventana && m_ventana->cargarCabecera(fichero);
    }
    void setMargenDerecho(double twips) override
    {
        if (m_ventana)
            m_ventana->Texto().setPageMarginR(twips);
    }
    void setTipoActividad(int tipo) override
    {
        if (m_ventana)
            m_ventana->documento().TipoActividad = qint16(tipo);
    }
    void mostrarPanel() override
    {
        if (!m_ventana)
            return;
        m_ventana->mostrarPanel(true);
        // The panel pointer may be null, so it is tested before being raised.
        if (QFrame *panel = m_ventana->CalculandoPeli())
            panel->raise();
    }
    void mostrar(QWidget *propietario) override
    {
        if (!m_ventana)
            return;
        // setParent resets the window flags and hides the widget: Qt::Window keeps it a separate
        // window, and show() must come after. An unchanged owner skips this.
        if (propietario && m_ventana->parentWidget() != propietario)
            m_ventana->setParent(propietario, Qt::Window);
        m_ventana->show();
        m_ventana->raise();
    }
    void IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis) override
    {
        if (m_ventana)
            m_ventana->IncluirTextoenInforme(epigrafe, idanalisis);
    }
    void CombinarVariasTablas(bool PornerPrimeraPagina) override
    {
        if (!m_ventana)
            return;
        data::Recordset sinAnos;
        m_ventana->CombinarVariasTablas(sinAnos, PornerPrimeraPagina);
    }
    void Combinar_Click(bool PonerSaltosdePagina) override
    {
        if (m_ventana)
            m_ventana->Combinar_Click(PonerSaltosdePagina);
    }
    void InsertarFotografia(const QString &Posicion, const QString &NombreDibujo, qint16 ScaleX,
                            qint16 Scaley) override
    {
        if (m_ventana)
            m_ventana->InsertarFotografia(Posicion, NombreDibujo, ScaleX, Scaley);
    }
    bool reemplazar(const QString &texto, const QString &treemplazar) override
    {
        return m_ventana && m_ventana->reemplazar(m_ventana->Texto(), texto, treemplazar);
    }
    void setZoom(int porcentaje) override
    {
        if (!m_ventana)
            return;
        m_ventana->setFactorZoom(porcentaje);
        m_ventana->Texto().setZoom(porcentaje);
    }
    void Combinar_Finalizado(bool CrearTocV) override
    {
        if (m_ventana)
            m_ventana->Combinar_Finalizado(CrearTocV);
    }
    void maximizar() override
    {
        if (m_ventana)
            m_ventana->showMaximized();
    }

private:
    // Becomes null by itself when Qt destroys the window, which is what the tests above rely on.
    // It does not own the window: deleting the wrapper leaves the report on screen.
    QPointer<report::Corvane_AnalisisFRM> m_ventana;
};

} // namespace

std::unique_ptr<InformePlan> crearInformePlan(QWidget *propietario)
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    if (!contexto.Miconexion || !contexto.variablesInformes)
        return nullptr;
    auto *ventana = new report::Corvane_AnalisisFRM(*contexto.Miconexion, *contexto.Miconexion,
                                                    *contexto.variablesInformes, propietario);
    // Without this flag a widget with a parent would be drawn inside it.
    ventana->setWindowFlag(Qt::Window);
    return std::make_unique<InformeVentana>(ventana);
}

} // namespace businessplan
