#pragma once

#include <QString>
#include <QtGlobal>

namespace common {
class DrawingSurface;
}

namespace breakeven {

// One value label of the break-even chart, drawn on the drawing surface the
// break-even object lends it. Placed by chart values (x, y in the axes'
// units, turned into twips by Dibujar) or, once ModificadaPosicion is set,
// fixed at a surface position that later values leave alone.
class XelLabel
{
public:
    // `dibujoSelector`: the selector picture, LocalPath +
    // "/datoslocales/mask/pm/sel.xel" as the break-even objects give it.
    explicit XelLabel(const QString &dibujoSelector = QString());

    float X1 = 0.0f; // right edge of the label box
    float Y1 = 0.0f; // bottom edge
    float AnchoTexto = 0.0f;
    float AltoTexto = 0.0f;
    float angulo = 0.0f; // degrees
    bool Visible = true;
    bool Moviendo = false; // while dragged by a host: Text and Dibujar do nothing
    bool ModificadaPosicion = false; // fixed at a surface position
    qint32 FontSize = 150; // twips
    qint16 AnchoSelector = 300;
    qint16 AltoSelector = 300;
    bool MostrarSelector = true;
    qint32 Ancho = 0; // chart width in centimetres
    qint32 Alto = 0; // chart height in centimetres
    QString DibujoSelector;
    qint32 ColorTexto = 0;

    // The chart's axis maxima and its size in centimetres.
    void InicializarVMax(double maxX, double MaxY, qint32 alto, qint32 ancho);

    void setVD(common::DrawingSurface *surface) { m_vd = surface; }
    common::DrawingSurface *VD() const { return m_vd; }

    // The setters of x and y measure the text box (VbError without a
    // surface); a fixed label ignores them.
    void setX(float value);
    float x() const { return m_x; }
    void setY(float value);
    float y() const { return m_y; }
    void setText(const QString &text);
    QString text() const { return m_text; }

    // Hit test at a surface point.
    bool Seleccionado(float xm, float ym) const;
    // Moves the label to a mouse point and fixes it there.
    void DibujarPosicionMouse(float xm, float ym);
    void Dibujar();

private:
    void DibujarEnPosicion();
    // The text's width or height at the label's font size.
    float medida(bool ancho) const;
    void dibujarSelector();
    void dibujarTexto();

    float m_x = 0.0f;
    float m_y = 0.0f;
    QString m_text;
    common::DrawingSurface *m_vd = nullptr;
    double m_maxX = 0.0;
    double m_maxY = 0.0;
};

} // namespace breakeven
