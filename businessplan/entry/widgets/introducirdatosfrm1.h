#pragma once

#include <QWidget>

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

    // Binds the window to the model; false after "Error en Inicializar: " +
    // the description (critical icon): the opener then does not show it.
    bool Inicializar(qint64 idempresa, qint64 idano);
    // The help text of step `index` and sub-step `paso` into the help
    // editor, which becomes visible.
    void PonerTextoAyuda(int index, int paso);
    void GuardarTextoAyuda(int index, int paso);
    void InicializarReglas();
    void InicializarCasillasp5();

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
