// Draws the selector picture of the break-even chart's value labels into the
// folder given: "sel.xel", a small four-way drag handle (PNG data).

#include "onepicture.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

QImage drawSelector()
{
    const int width = 11; // drawn 167.7 x 208.6 twips: about 11 x 14 pixels
    const int height = 14;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(QColor(0xE8, 0xF0, 0xFF));
    painter.setPen(QPen(QColor(0x30, 0x50, 0x90), 1));
    painter.drawRoundedRect(box, 2, 2);
    const QPointF c = box.center();
    painter.setPen(QPen(QColor(0x30, 0x50, 0x90), 1.2));
    painter.drawLine(QPointF(c.x(), box.top() + 2), QPointF(c.x(), box.bottom() - 2));
    painter.drawLine(QPointF(box.left() + 2, c.y()), QPointF(box.right() - 2, c.y()));
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    return drawOnePicture(argc, argv, "sel.xel", drawSelector);
}
