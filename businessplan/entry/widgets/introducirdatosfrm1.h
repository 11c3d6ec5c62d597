#pragma once

#include "businessplan/entry/widgets/informeplan.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace businessplan {

class CDatos;
class EntradaPlan;
class PasoCostes;
class PasoInversion;

// merovane's business-plan wizard "IntroducirDatosFRM1": the six steps of a
// model's plan in one tab control, over an EntradaPlan. One window per
// process; every opening binds it again to the model given.
class IntroducirDatosFRM1 : public QWidget
{
    Q_OBJECT

public:
    // Takes the entry (its databases) for its life.
    IntroducirDatosFRM1(std::unique_ptr<EntradaPlan> entrada, QWidget *propietario);
    ~IntroducirDatosFRM1() override;

    EntradaPlan &entrada();
    PasoCostes &pasoCostes();
    PasoInversion &pasoInversion();

    // Set by the opener before the first Inicializar: the installation
    // folder (pictures) and the user's folder (the preview pictures a text
    // may show), the currency symbol of the formats, and the right to
    // store step help with Ctrl+G (help writing on, or an administrator).
    void setCarpetas(const QString &instalacion, const QString &usuario);
    void setSimboloMoneda(const QString &simbolo);
    void setDerechoAyuda(std::function<bool()> derecho);
    // The right of the program's signed-in user: help writing is on or the
    // user is an administrator.
    static bool derechoAyudaPrograma();
    // The calculation objects of the wizard's runs, made by the opener (the
    // program's databases, data checks, report variables and charts).
    // Without one the window makes them over the entry's program database
    // and message service, with the program's data checks and nothing more.
    using FabricaCalculo = std::function<std::unique_ptr<CDatos>()>;
    void setFabricaCalculo(FabricaCalculo fabrica);
    // The calculation object of the last run; null before the first.
    CDatos *calculo() const;

    // Binds the window to the model; false after "Error en Inicializar: " +
    // the description (critical icon): the opener then does not show it.
    bool Inicializar(qint64 idempresa, qint64 idano);
    // The help text of step `index` and sub-step `paso` into the help
    // editor, which becomes visible.
    void PonerTextoAyuda(int index, int paso);
    void GuardarTextoAyuda(int index, int paso);
    void InicializarReglas();
    void InicializarCasillasp5();

    // --- step 5: the plan run, the scorecard and the preliminary report
    // "Calcular Gráfico" (also the workspace's "paso3"): refused without an
    // investment budget; else, under the program's run guard, the funding
    // and the plan twice on the forecast window, the scorecard drawn and
    // shown in Image8, "Informe para el Emprendedor" enabled; then the
    // question whether to compose the preliminary report now.
    void CalcularGrafico_Click();
    // Selects step `index` of the step tabs, as the user's click does.
    void seleccionarPaso(int index);
    // "Informe para el Emprendedor": the report variables of the last run,
    // then the report unless the data check lists errors.
    void InformeCliente_Click();
    // The preliminary report on the report window.
    void GenerarInformeEmprendedor();
    void AñadirTextoInicial();
    void SeleccionarTextosCMI();
    // A report of model `idano` started outside the window (the
    // workspace's "4. Generar Informe"): while the window is open on that
    // model, what it shows stored and the funding run on it, so that the
    // report computes from the rows as they are now. False, having said why,
    // while a run is in progress or when what was typed cannot be stored;
    // the window then keeps it. True at once when it is closed or on
    // another model.
    bool guardarParaInforme(qint64 idano);
    // The data-check window's decisions.
    void Errores_Continuar();
    void Errores_descargado();
    void Errores_SaliryRevisar();
    // Makes the report window of a composition; without one, the program's
    // (crearInformePlan).
    void setCreadorInforme(CreadorInformePlan creador);
    // The report window of the last composition; null before the first.
    InformePlan *informe() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace businessplan
