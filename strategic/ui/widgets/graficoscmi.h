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

    void CargarComboGraficos();

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace strategic
