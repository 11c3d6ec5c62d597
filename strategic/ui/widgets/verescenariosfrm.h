#pragma once

#include <QDate>
#include <QWidget>

#include <memory>

namespace data {
class OConexionBasedatos;
}

namespace strategic {

// The scenario finder: the experiment at a percentile of one variable over
// the run rows of the local report database. One per program. While it is
// open it says which scenario the data window shows; once it closes the data
// window goes back to the most probable one.
class VerEscenariosFRM : public QWidget
{
    Q_OBJECT

public:
    VerEscenariosFRM(data::OConexionBasedatos &informes, QWidget *propietario);
    ~VerEscenariosFRM() override;

    void CargarComboAños(const QDate &desde);

    // The search over the year chosen in the years list (0: all of them).
    qint64 IDExperimento_Percentil_X(double PorcentajePercentil, const QString &variable,
                                     bool *fallo = nullptr);

Q_SIGNALS:
    void Descargado();
    void MostrarEscenario(qint64 idexperimento);
    // Closed after showing a scenario: the most probable one again.
    void MostrarMasProbable();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Command1_Click();
    void Command2_Click();
    void estadoInicial();

    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace strategic
