// Draws the background of the clean-up window of orphan model rows into the
// folder given: "rep.xel" (PNG data), the window's client area of 6915 x
// 2715 twips at 15 twips a pixel: a pale gradient with a thin frame and a
// small database drum in the free corner at the lower left.

#include "onepicture.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

void tambor(QPainter &painter, const QRectF &caja)
{
    const qreal alto = caja.height() / 5;
    const QColor borde(0x5A, 0x7F, 0xB0);
    QLinearGradient relleno(caja.topLeft(), caja.topRight());
    relleno.setColorAt(0, QColor(0xD6, 0xE4, 0xF5));
    relleno.setColorAt(0.5, QColor(0xF4, 0xF8, 0xFD));
    relleno.setColorAt(1, QColor(0xB9, 0xCD, 0xE8));
    painter.setPen(QPen(borde, 1));
    painter.setBrush(relleno);
    for (int i = 2; i >= 0; --i) {
        const QRectF parte(caja.left(), caja.top() + i * (caja.height() - alto) / 3, caja.width(),
                           (caja.height() - alto) / 3 + alto);
        QPainterPath cuerpo;
        cuerpo.moveTo(parte.left(), parte.top() + alto / 2);
        cuerpo.lineTo(parte.left(), parte.bottom() - alto / 2);
        cuerpo.arcTo(QRectF(parte.left(), parte.bottom() - alto, parte.width(), alto), 180, 180);
        cuerpo.lineTo(parte.right(), parte.top() + alto / 2);
        cuerpo.arcTo(QRectF(parte.left(), parte.top(), parte.width(), alto), 0, -180);
        painter.drawPath(cuerpo);
        painter.drawEllipse(QRectF(parte.left(), parte.top(), parte.width(), alto));
    }
}

QImage dibujarFondo()
{
    const int ancho = 461;
    const int alto = 181;
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    QPainter painter(&imagen);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fondo(0, 0, 0, alto);
    fondo.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    fondo.setColorAt(0.55, QColor(0xF1, 0xF5, 0xFB));
    fondo.setColorAt(1, QColor(0xDC, 0xE6, 0xF3));
    painter.fillRect(imagen.rect(), fondo);
    // A band along the top and a thin frame.
    painter.fillRect(QRect(0, 0, ancho, 4), QColor(0x3D, 0x6A, 0xA8));
    painter.setPen(QPen(QColor(0xA9, 0xBE, 0xDB), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0.5, 0.5, ancho - 1, alto - 1));
    painter.setOpacity(0.85);
    tambor(painter, QRectF(8, 128, 20, 40));
    return imagen;
}

} // namespace

int main(int argc, char *argv[])
{
    return drawOnePicture(argc, argv, "rep.xel", dibujarFondo);
}
