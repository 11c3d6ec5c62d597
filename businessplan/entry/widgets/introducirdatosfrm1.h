#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace businessplan {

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

    // Binds the window to the model; false after "Error en Inicializar: " +
    // the description (critical icon): the opener then does not show it.
    bool Inicializar(qint64 idempresa, qint64 idano);
    // The help text of step `index` and sub-step `paso` into the help
    // editor, which becomes visible.
    void PonerTextoAyuda(int index, int paso);
    void GuardarTextoAyuda(int index, int paso);
    void InicializarReglas();
    void InicializarCasillasp5();
    // "Calcular Gráfico": the plan run is not in this version.
    void CalcularGrafico_Click();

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
