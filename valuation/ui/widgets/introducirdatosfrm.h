#pragma once

#include <QWidget>

#include <memory>

namespace common {
class MessageService;
}

namespace data {
class OConexionBasedatos;
}

namespace valuation {

class GraficoFRM1;
class HistoricoModelo;

// quintara's window "Datos Históricos de la Empresa": one grid column per
// year of the model's period, the two year boxes that move it, the hidden
// panel of valuation parameters. It shows and drives a HistoricoModelo;
// every commit of the cell editor stores its year at once.
class IntroducirdatosFRM : public QWidget
{
    Q_OBJECT

public:
    // `carpetaInstalacion` is LocalPath (the background and the pictures).
    IntroducirdatosFRM(data::OConexionBasedatos &empresa, common::MessageService &mensajes,
                       const QString &carpetaInstalacion, QWidget *propietario = nullptr);
    ~IntroducirdatosFRM() override;

    HistoricoModelo &historico();
    // The program's forecast window, which GrficosPM loads and shows.
    void setVentanaPrevision(GraficoFRM1 *ventana);

    // The opener's four settings, then Confirmar_Click.
    void abrirModelo(qint64 IdanoModelo, qint64 idempresa, const QDate &desde, const QDate &hasta);
    // Sizes the grid to the period, loads it and lays it out.
    void Confirmar_Click();
    // Saves every year and opens the forecast window on the model.
    void GrficosPM_Click();

Q_SIGNALS:
    void Descargado();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace valuation
