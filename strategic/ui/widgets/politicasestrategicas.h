#pragma once

#include <QWidget>

#include <memory>

namespace data {
class OConexionBasedatos;
}

namespace strategic {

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

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace strategic
