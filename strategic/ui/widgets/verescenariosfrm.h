#pragma once

#include <QDate>
#include <QWidget>

#include <memory>

namespace data {
class OConexionBasedatos;
}

namespace strategic {

// The scenario finder: the experiment at a percentile of one variable over
// the run rows of the local report database. One per program.
class VerEscenariosFRM : public QWidget
{
    Q_OBJECT

public:
    VerEscenariosFRM(data::OConexionBasedatos &informes, QWidget *propietario);
    ~VerEscenariosFRM() override;

    void CargarComboAños(const QDate &desde);

Q_SIGNALS:
    void Descargado();
    void MostrarEscenario(qint64 idexperimento);

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace strategic
