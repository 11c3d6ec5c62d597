#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;

namespace common {
class MessageService;
class NumberBox;
} // namespace common

namespace data {
class RejillaRegistros;
}

namespace businessplan {

class EntradaPlan;

// The page of the wizard's step "Paso 1: Estructura de Costes": the inner
// tab control TabControl3 ("Sueldos y Salarios", "Servicios Exteriores",
// "Tributos") with the grids sueldosgrid, otrosGastosGrid and TributosGrid
// over the entry's data sources, the staff buttons and editing notice
// Label37, the totals, and the boxes margen_contribucion and
// stock_seguridad, which the window binds. The arithmetic is the entry's.
class PasoCostes : public QWidget
{
    Q_OBJECT

public:
    PasoCostes(EntradaPlan &entrada, common::MessageService &mensajes, QWidget *parent = nullptr);
    ~PasoCostes() override;

    QTabWidget *TabControl3() const;
    data::RejillaRegistros *sueldosgrid() const;
    data::RejillaRegistros *otrosGastosGrid() const;
    data::RejillaRegistros *TributosGrid() const;
    common::NumberBox *margen_contribucion() const;
    common::NumberBox *stock_seguridad() const;
    QLabel *Label37() const;
    QPushButton *anadirTrabajador() const;
    QPushButton *EliminarTrabajdor() const;
    common::NumberBox *Total_Servicios_Exteriores() const;
    common::NumberBox *total_iva_mensual() const;
    common::NumberBox *TDBNumber5() const;
    common::NumberBox *Total_tributos() const;
    // The money editors of the grids' columns (BImask services, Bimask1
    // staff, Bimask3 taxes) and the VAT editor IVAMask: not shown, they
    // carry the editors' formats.
    common::NumberBox *caja(const QString &nombre) const;
    // The page's background picture (the window loads "paso1" + sub-tab + 1).
    QWidget *fondo() const;
    // The sub-tab pages' backgrounds ("p1f1").
    QList<QWidget *> fondosSubpaginas() const;

    // After the entry's Inicializar: the grids and the total boxes on the
    // model's rows.
    void enlazar();
    // This page's part of InicializarCasillasp5: the money boxes, the money
    // columns of its grids; each statement on its own.
    void InicializarCasillas(const QString &simboloMoneda);
    // The editing notice Label37 shows (a change of step is refused).
    bool avisoEdicionVisible() const;
    // The backgrounds take the size of their pages.
    void ajustarFondos();

    // The buttons' work ("Añadir ", "Eliminar" with its question).
    void anadirTrabajadorClick();
    void eliminarTrabajadorClick();

Q_SIGNALS:
    // TabControl3 is about to show sub-tab `destino`.
    void subpasoCambiando(int destino);
    // A recomputation changed the totals of the plan row.
    void totalesCambiados();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void recalcularSueldos();
    void recalcularServicios();
    void recalcularTributos();
    void mostrarTotales();

    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace businessplan
