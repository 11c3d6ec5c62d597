#pragma once

// What the backgrounds of quintara's windows share: the colours of the
// suite's progress window, a light ground, a dark-blue band and a thin edge.
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>

namespace ventanas {

inline const QColor kBlueDark(0x00, 0x00, 0x7A);
inline const QColor kBlue(0x00, 0x00, 0xC0);
inline const QColor kGroundBottom(0xE6, 0xEA, 0xF5);
inline const QColor kRule(0xB8, 0xC2, 0xDE);

// An opaque picture of `size` on a ground from white to kGroundBottom.
inline QImage fondoClaro(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, Qt::white);
    ground.setColorAt(1, kGroundBottom);
    p.fillRect(image.rect(), ground);
    return image;
}

// The dark-blue band across `band`, lightest at `medio` of its width.
inline void bandaAzul(QPainter &p, const QRectF &band, qreal medio = 0.5)
{
    QLinearGradient blue(0, 0, band.width(), 0);
    blue.setColorAt(0, kBlueDark);
    blue.setColorAt(medio, kBlue);
    blue.setColorAt(1, kBlueDark);
    p.fillRect(band, blue);
}

// A thin edge round the whole picture.
inline void bordeFino(QPainter &p, QSize size)
{
    p.setPen(QPen(kRule, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
}

} // namespace ventanas
