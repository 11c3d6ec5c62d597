#pragma once

#include "valuation/ui/widgets/capitalcirculante.h"
#include "valuation/ui/widgets/finalidadinformefrm.h"
#include "valuation/ui/widgets/introducirdatosfrm.h"
#include "workspace/widgets/caminoinforme.h"
#include "workspace/widgets/ventanasmodelo.h"

#include <QPointer>

namespace quintara {

// The data-entry windows of quintara's workspace steps: "paso2" the report
// purpose (finalidadInforme) and "paso3" the historical data
// (datosHistoricos), one of each, kept, modeless and owned by the
// workspace. A member without its window answers false, and the workspace
// shows its not-available message.
class VentanasQuintara final : public workspace::VentanasModelo
{
public:
    // The forecast window the historical data window's hidden chart button
    // loads and shows.
    void setVentanaPrevision(valuation::GraficoFRM1 *ventana) { m_prevision = ventana; }

    bool politicasEstrategicas(QWidget *, const workspace::ModeloSeleccionado &) override { return false; }
    bool introducirDatos(QWidget *, const workspace::ModeloSeleccionado &) override { return false; }
    bool cuadroDeMando(QWidget *, const workspace::ModeloSeleccionado &) override { return false; }
    // "paso2": the report-purpose window on the selected model; alCerrar
    // runs when it closes.
    bool finalidadInforme(QWidget *propietario, const workspace::ModeloSeleccionado &modelo,
                          std::function<void()> alCerrar) override;
    // "paso3": the historical data window on the selected model.
    bool datosHistoricos(QWidget *propietario, const workspace::ModeloSeleccionado &modelo) override;

private:
    valuation::GraficoFRM1 *m_prevision = nullptr;
    QPointer<valuation::IntroducirdatosFRM> m_historico;
    QPointer<valuation::FinalidadInformeFRM> m_finalidad;
    QMetaObject::Connection m_alCerrarFinalidad;
};

// The workspace's working-capital window over valuation::CapitalCirculante:
// made at the first chart, kept until the user closes it (the next
// "Análisis Patrimonial" makes it again), owned by the workspace once shown.
class VentanaCapitalQuintara final : public workspace::VentanaCapitalCirculante
{
public:
    ~VentanaCapitalQuintara() override;

    void setTitulo(const QString &NombreEmpresaGrafico, const QString &AnoEmpresaGrafico) override;
    void Grafico_Click() override;
    void setLabelempresa(const QString &texto) override;
    void mostrar(QWidget *owner) override;

    valuation::CapitalCirculante *ventana() const { return m_ventana; }

private:
    valuation::CapitalCirculante &crear();

    QPointer<valuation::CapitalCirculante> m_ventana;
};

} // namespace quintara
