#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QComboBox;

namespace data {
class OConexionBasedatos;
}

namespace loans {
class CPrestamos;
}

namespace strategic {

struct CambioCantidad;

// The strategic policies window of a model: the plan row of mobe_datos,
// the loan of the investment, the market analysis. One per program,
// re-initialised by every Inicializar.
class PoliticasEstrategicas : public QWidget
{
    Q_OBJECT

public:
    PoliticasEstrategicas(data::OConexionBasedatos &empresa, QWidget *propietario);
    ~PoliticasEstrategicas() override;

    // The model (and its company, whose name a new plan row takes).
    void Inicializar(qint64 idano1, qint64 idempresa);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *vigilado, QEvent *evento) override;

private:
    using Enlazar = std::function<void(QWidget *, const QString &)>;
    using Ayuda = std::function<void(QWidget *, int, int, int)>;

    void construir();
    void construirAnalisisInterno(const Enlazar &enlazar, const Ayuda &ayuda);
    void construirAnalisisExterno();
    void construirDatosExtra(const Enlazar &enlazar, const Ayuda &ayuda);
    void conectarControles();

    void ConectarDAtos(qint64 idano1, qint64 idempresa);
    void seleccionarPlazos();
    void CargarAnalisisExterno();
    std::array<CambioCantidad, 3> analisisMostrado() const;

    void Combo2_Click(int posicion);
    void Combo1_Click(QComboBox *lista, int indice);
    void Check1_Click(bool marcado);
    void Prestamos_Click();
    void anadirPrestamo_GuardarPrestamo(loans::CPrestamos *prestamo);
    void anadirPrestamo_Descargado();
    void intentarCuota();
    void AjustarCantidades(int k);
    void Command1_Click();
    // The saves of an unload: market analysis, stress-test flag, plan row.
    [[nodiscard]] bool descargar();
    void mostrarAyuda(int indice);

    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace strategic
