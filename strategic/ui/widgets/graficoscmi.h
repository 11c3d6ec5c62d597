#pragma once

#include <QWidget>

#include <memory>

namespace strategic {

// The viewer of the eight scenario charts of the last run (the ".bmp"
// pictures of the preview folder). One per program.
class GraficosCMI : public QWidget
{
    Q_OBJECT

public:
    // carpetaPreview: LocalPath_UAC + "/preview".
    GraficosCMI(const QString &carpetaPreview, QWidget *propietario);
    ~GraficosCMI() override;

    // Fills the chart list and shows the first chart. Opening the window
    // does it too, unless it was done since the window last closed.
    void CargarComboGraficos();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void mostrarGrafico(int indice);

    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace strategic
