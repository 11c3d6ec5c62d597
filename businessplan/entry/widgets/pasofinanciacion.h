#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace common {
class MessageService;
class NumberBox;
} // namespace common

namespace loans {
class CPrestamos;
class FinancieroAnadirPrestamoFRM;
} // namespace loans

namespace businessplan {

class EntradaPlan;
struct ResultadoFinanciacion;

// The clock of the wait after a saved loan: one tick every `ms` until it
// is stopped. A QTimer on the page unless a test gives its own.
class RelojEspera
{
public:
    virtual ~RelojEspera();
    virtual void iniciar(int ms, std::function<void()> tic) = 0;
    virtual void parar() = 0;
    virtual bool activo() const = 0;
};

// The page of the wizard's step "Paso 4: Estructura Financiera": the
// own-funds share Porcentaje_fondos_propios with the others' share and the
// total c51(21), the supplier share activo_no_corriente_financiada, both
// principals as the funding computed them, the buttons of the two plan
// loans with the loan panel, and the note. The window runs the funding
// when the page asks (financiacionPedida): when a share changes, when the
// own-funds box is left, when a loan button is pressed (before its panel
// opens) and after a loan is saved and found stored.
class PasoFinanciacion : public QWidget
{
    Q_OBJECT

public:
    PasoFinanciacion(EntradaPlan &entrada, common::MessageService &mensajes, QWidget *parent = nullptr);
    ~PasoFinanciacion() override;

    common::NumberBox *Porcentaje_fondos_propios() const;
    common::NumberBox *porcentajes_fondos_ajenos() const;
    common::NumberBox *c51() const; // element 21: the total, 100
    common::NumberBox *activo_no_corriente_financiada() const;
    QLabel *etiquetaFinanciada() const; // the supplier share's caption
    common::NumberBox *PrincipalProveedores() const;
    common::NumberBox *PrincipalBancos() const;
    QPushButton *PrestamosProveedores() const;
    QPushButton *PrestamosBancarios() const;
    QWidget *fondo() const;
    // The open loan panel; null while none is open.
    loans::FinancieroAnadirPrestamoFRM *anadirPrestamo() const;

    // After the entry's Inicializar: the two share boxes on the plan row.
    void enlazar();
    // This page's part of InicializarCasillasp5: the principals take the
    // money formats of the budget's editor.
    void InicializarCasillas(const common::NumberBox &modelo);
    // The clock of the wait after a saved loan (a test's own).
    void setReloj(std::unique_ptr<RelojEspera> reloj);
    RelojEspera &reloj() const;

    // The open loan panel closed (the wizard closes).
    void cerrarPanel();
    void PrestamosBancarios_Click();
    void PrestamosProveedores_Click();
    // The panel's events: a loan saved, the panel closed (raised more than
    // once; the first releases it).
    void anadirPrestamo_GuardarPrestamo(loans::CPrestamos *prestamo);
    void anadirPrestamo_Descargado();

Q_SIGNALS:
    // The window runs CalcularPresupuestoInversion_Totales.
    void financiacionPedida();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fondosPropiosCambiados();
    void salirFondosPropios();
    void financiadaCambiada();
    void mostrarFinanciacion(const ResultadoFinanciacion &resultado);
    bool abrirPrestamo(const QString &nombre, bool proveedores);
    void intentarCuota();

    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace businessplan
