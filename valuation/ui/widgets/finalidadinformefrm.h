#pragma once

#include "valuation/ui/parametrosvaloracion.h"

#include <QWidget>

#include <memory>

namespace common {
class MessageService;
}

namespace data {
class OConexionBasedatos;
}

namespace valuation {

// quintara's window "Finalidad y opciones del Informe": the purpose of a
// valuation report and the valuation parameters of one model, sixteen
// controls bound by their tag (the anomodelo column, as objectName gives the
// control's name: "T1", "c5(0)") to a ParametrosValoracion, which holds the
// values, the defaults, the checks when a field is left, the load and the
// save. Modeless and kept by its opener: Confirmar_Click loads the model of
// IdanoModelo; closing ("Salir", the close box or Escape) saves it and
// raises Descargado.
class FinalidadInformeFRM : public QWidget
{
    Q_OBJECT

public:
    // `carpeta`: the installation folder (LocalPath) of the background.
    FinalidadInformeFRM(data::OConexionBasedatos &empresa, common::MessageService &mensajes,
                        const QString &carpeta, QWidget *propietario = nullptr);
    ~FinalidadInformeFRM() override;

    ParametrosValoracion &parametros();

    void setIdanoModelo(qint64 idano);
    qint64 IdanoModelo() const;
    qint64 idempresa = 0; // set by the opener, not read here

    // Loads the row into the controls; errors are reported, never raised.
    void CargarDatos();
    // The opener's entry point: CargarDatos, then the background again.
    void Confirmar_Click();

    // The control bound to a field.
    QWidget *control(Campo campo) const;

Q_SIGNALS:
    // Raised by no control of this window (the other windows' convention).
    void Aceptar();
    // The window unloaded, after the save.
    void Descargado();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace valuation
