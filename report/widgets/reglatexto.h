#pragma once

#include <QWidget>

namespace report {

// The ruler over the report text (TXRuler1): a band as wide as the current
// section's text width, marked in centimetres, with the current paragraph's
// indents. The window feeds it whenever the caret moves; the ruler itself
// knows nothing of the document.
class ReglaTexto : public QWidget
{
    Q_OBJECT

public:
    // Lengths in twips; indents measured from the left and right margins.
    struct Medidas
    {
        double anchoTexto = 0.0;
        double sangriaIzquierda = 0.0;
        double sangriaPrimeraLinea = 0.0; // relative to the left indent
        double sangriaDerecha = 0.0;

        bool operator==(const Medidas &) const = default;
    };

    explicit ReglaTexto(QWidget *parent = nullptr);

    void setMedidas(const Medidas &medidas);
    const Medidas &medidas() const { return m_medidas; }
    // The text width in whole and part centimetres, as the scale shows it.
    double anchoTextoCm() const;

    // Where the text starts in the ruler (pixels from its left edge) and the
    // zoom of the view below, so the scale lines up with the text.
    void setOrigen(int pixeles);
    int origen() const { return m_origen; }
    void setZoom(int porcentaje);
    int zoom() const { return m_zoom; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double aPixeles(double twips) const;

    Medidas m_medidas;
    int m_origen = 0;
    int m_zoom = 100;
};

} // namespace report
