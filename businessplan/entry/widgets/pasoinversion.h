#pragma once

#include <QWidget>

#include <memory>

namespace common {
class MessageService;
class NumberBox;
} // namespace common

namespace data {
class RejillaRegistros;
}

namespace businessplan {

class EntradaPlan;

// The page of the wizard's step "Paso 2: Presupuesto de Inversión": the
// budget grid TDBGrid1 with its columns, formats and the drop-down list
// Elemento over the investment elements, the column editors and the total
// boxes. The grid's behaviour comes with the funding.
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
    QWidget *TDBText1() const;
    QWidget *frame2() const;
    QWidget *fondo() const;
    void ajustarFondos();

    void enlazar();
    // This page's part of InicializarCasillasp5 (BiMask4 and the boxes
    // that copy its formats, the grid's formats), then anosmask hidden.
    void InicializarCasillas(const QString &simboloMoneda);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace businessplan
