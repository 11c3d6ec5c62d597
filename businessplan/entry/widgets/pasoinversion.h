#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace common {
class MessageService;
class NumberBox;
} // namespace common

namespace data {
class RejillaRegistros;
}

namespace businessplan {

class EntradaPlan;
struct ResultadoFinanciacion;

// The page of the wizard's step "Paso 2: Presupuesto de Inversión": the
// budget grid TDBGrid1 with its columns, formats and the drop-down list
// Elemento over the investment elements, the column editors, the buttons
// "Añadir" and "Eliminar", the editing notice Label38, the total boxes
// (shown from the entry's totalesCalculados), the description box TDBText1
// under its heading frame2, and the funding inputs mmp, gastos_generales,
// TDBNumber3 and TDBNumber1 (read-only) bound to the plan row. The rows'
// work is businessplan/entry/presupuestoplan's; the totals are the window's.
class PasoInversion : public QWidget
{
    Q_OBJECT

public:
    PasoInversion(EntradaPlan &entrada, common::MessageService &mensajes, QWidget *parent = nullptr);
    ~PasoInversion() override;

    data::RejillaRegistros *TDBGrid1() const;
    common::NumberBox *TotalIVA() const;
    common::NumberBox *TotalBI() const;
    common::NumberBox *TotalDotacion() const;
    common::NumberBox *BiMask4() const;
    common::NumberBox *IVAMask1() const;
    common::NumberBox *anosmask() const;
    // The description box under the grid, bound to the row's descripcion,
    // and its heading frame2.
    QPlainTextEdit *TDBText1() const;
    QLabel *frame2() const;
    QLabel *Label38() const;
    QPushButton *AnadirActivoFijo() const;
    QPushButton *EliminarActivoFijo() const;
    // The funding inputs: months of stock, of running expenses and of loan
    // instalments held in cash, and the start-up expenses.
    common::NumberBox *mmp() const;
    common::NumberBox *gastos_generales() const;
    common::NumberBox *TDBNumber3() const;
    common::NumberBox *TDBNumber1() const;
    QWidget *fondo() const;
    void ajustarFondos();

    void enlazar();
    // This page's part of InicializarCasillasp5 (BiMask4 and the boxes
    // that copy its formats, the grid's formats), then anosmask hidden.
    void InicializarCasillas(const QString &simboloMoneda);

    // The buttons' work: "Añadir" (not computed, no totals), "Eliminar" (no
    // question; the totals follow).
    void AnadirActivoFijo_Click();
    void EliminarActivoFijo_Click();
    // The current row computed and saved, then the totals asked for; the
    // notice hidden. Also run by the window's closing.
    void CalcularPresupuestoInversion_Fila();
    // The element of the list's row `filaElemento` chosen for the current row.
    void elegirElemento(int filaElemento);
    // The three totals of a run of the budget totals.
    void mostrarTotales(const businessplan::ResultadoFinanciacion &resultado);

Q_SIGNALS:
    // A row was computed or deleted: the window runs the budget totals.
    void totalesPedidos();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void despuesDeEditar(int columna);
    void filaActualCambiada();

    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace businessplan
