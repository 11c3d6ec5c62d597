#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace charts {
class SurfaceView;
}

namespace valuation {

// "Análisis Financiero Patrimonial": the working-capital chart of the
// selected model, drawn from the report variables of its last valuation on
// the surface `VD`, with the company's name, a copy to the clipboard and
// "Salir". Escape closes it whatever control has the focus. The program
// hands it to the workspace's "Análisis Patrimonial".
class CapitalCirculante : public QWidget
{
    Q_OBJECT

public:
    explicit CapitalCirculante(QWidget *parent = nullptr);

    void setTitulo(const QString &NombreEmpresaGrafico, const QString &AnoEmpresaGrafico);
    // The chart drawn again from the context's store and shown, the view at
    // zoom offset 0; a failure ends it silently (the drawing reports its own).
    void Grafico_Click();
    void setLabelempresa(const QString &texto);
    // Centred on the screen at its first show, owned by `owner`, the focus
    // on "Salir".
    void mostrar(QWidget *owner);

    // "Copiar al portapapeles": the drawing as a picture on the clipboard.
    void Command12_Click();

    charts::SurfaceView *VD() const { return m_vd; }

private:
    void cargar();

    charts::SurfaceView *m_vd = nullptr;
    QLabel *m_fondo = nullptr;
    QLabel *m_labelempresa = nullptr;
    QPushButton *m_salir = nullptr;
    QString m_nombreEmpresa;
    QString m_anoEmpresa;
    bool m_cargado = false;
};

} // namespace valuation
