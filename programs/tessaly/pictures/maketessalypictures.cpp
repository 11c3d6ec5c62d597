// Draws the pictures of the connection manager's list window into the folder
// given (the installation's "datoslocales/mask/tessaly"), PNG files under the
// names the window loads:
//   conexion.png           list icon of a connection, 48 x 48 px
//   conexionsistema.png    list icon of a hosted-service (system) connection,
//                          and of a file whose kind is unknown, 48 x 48 px
//   grupoconexiones.png    title picture of the task group "Administrar
//                          Conexiones", 32 x 32 px
//   grupoayuda.png         title picture of the task group "Ayuda", 32 x 32 px
//   tarea.png              the picture of every task, 16 x 16 px
//   aviso.png              the notice panel's corner picture, 128 x 128 px
//   carpeta.png            the folder before the address line, 24 x 24 px
//   cabeceraizquierda.png  the header band: its left end, 16 x 44 px,
//   cabeceracentro.png     its middle, stretched to fill, 64 x 44 px,
//   cabeceraderecha.png    and its right end with the name, 180 x 44 px
//
//   vennick-maketessalypictures <folder>

#include "common/pictures/maskpainting.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

const QColor kBlue(0x1F, 0x4E, 0x8C);
const QColor kBlueLight(0x5B, 0x8F, 0xD0);
const QColor kBluePale(0xC6, 0xD3, 0xF7);
const QColor kGreen(0x2E, 0x9E, 0x4F);
const QColor kGreenLight(0x7E, 0xD6, 0x8E);
const QColor kAmber(0xE0, 0x8A, 0x1E);
const QColor kAmberLight(0xF8, 0xC8, 0x6A);
const QColor kInk(0x0B, 0x25, 0x45);

QImage transparent(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A database drum: a cylinder with two rings, lit from the left.
void drawDrum(QPainter &p, const QRectF &box, const QColor &body, const QColor &light)
{
    const qreal ry = box.height() * 0.14;
    const QRectF top(box.left(), box.top(), box.width(), 2 * ry);
    const QRectF bottom(box.left(), box.bottom() - 2 * ry, box.width(), 2 * ry);
    QPainterPath shape;
    shape.moveTo(box.left(), box.top() + ry);
    shape.lineTo(box.left(), box.bottom() - ry);
    shape.arcTo(bottom, 180, 180);
    shape.lineTo(box.right(), box.top() + ry);
    shape.arcTo(top, 0, -180);
    QLinearGradient side(box.left(), 0, box.right(), 0);
    side.setColorAt(0, light);
    side.setColorAt(0.45, body.lighter(115));
    side.setColorAt(1, body.darker(135));
    p.setPen(QPen(body.darker(170), 1));
    p.setBrush(side);
    p.drawPath(shape);
    // The rings between the drum's plates.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(body.darker(150), 1));
    for (const qreal f : { 0.36, 0.64 }) {
        const qreal y = box.top() + (box.height() - 2 * ry) * f;
        p.drawArc(QRectF(box.left(), y, box.width(), 2 * ry), 180 * 16, 180 * 16);
    }
    QLinearGradient lid(box.left(), 0, box.right(), 0);
    lid.setColorAt(0, Qt::white);
    lid.setColorAt(1, light);
    p.setBrush(lid);
    p.setPen(QPen(body.darker(150), 1));
    p.drawEllipse(top);
}

// A round badge with a soft shine.
void drawBadge(QPainter &p, const QPointF &centre, qreal radius, const QColor &base, const QColor &light)
{
    QRadialGradient fill(centre - QPointF(radius * 0.35, radius * 0.4), radius * 1.4);
    fill.setColorAt(0, light);
    fill.setColorAt(1, base);
    p.setPen(QPen(Qt::white, std::max(1.0, radius / 6)));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

// The two plugs of a connection, joined.
void drawPlug(QPainter &p, const QPointF &centre, qreal size)
{
    p.save();
    p.translate(centre);
    p.rotate(-45);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal w = size * 0.42;
    p.drawRoundedRect(QRectF(-w / 2, -size * 0.52, w, size * 0.42), 1.5, 1.5);
    p.drawRoundedRect(QRectF(-w / 2, size * 0.10, w, size * 0.42), 1.5, 1.5);
    p.setPen(QPen(Qt::white, std::max(1.2, size / 9), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-w / 4, -size * 0.10), QPointF(-w / 4, size * 0.10));
    p.drawLine(QPointF(w / 4, -size * 0.10), QPointF(w / 4, size * 0.10));
    p.restore();
}

// A globe: the hosted service on the Internet.
void drawGlobe(QPainter &p, const QPointF &centre, qreal radius)
{
    p.save();
    p.setPen(QPen(Qt::white, std::max(1.0, radius / 6)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius * 0.62, radius * 0.62);
    p.drawEllipse(centre, radius * 0.28, radius * 0.62);
    p.drawLine(QPointF(centre.x() - radius * 0.62, centre.y()),
               QPointF(centre.x() + radius * 0.62, centre.y()));
    p.drawLine(QPointF(centre.x(), centre.y() - radius * 0.62),
               QPointF(centre.x(), centre.y() + radius * 0.62));
    p.restore();
}

QImage drawConnection(bool system)
{
    QImage image = transparent(48, 48);
    QPainter p(&image);
    common::pictures::antialiased(p);
    drawDrum(p, QRectF(5.5, 3.5, 30, 38), kBlue, kBlueLight.lighter(140));
    if (system) {
        drawBadge(p, QPointF(35, 34), 11, kAmber, kAmberLight);
        drawGlobe(p, QPointF(35, 34), 11);
    } else {
        drawBadge(p, QPointF(35, 34), 11, kGreen, kGreenLight);
        drawPlug(p, QPointF(35, 34), 13);
    }
    return image;
}

QImage drawConnectionsGroup()
{
    QImage image = transparent(32, 32);
    QPainter p(&image);
    common::pictures::antialiased(p);
    drawDrum(p, QRectF(3.5, 2.5, 18, 24), kBlue, kBlueLight.lighter(140));
    drawDrum(p, QRectF(12.5, 7.5, 16, 22), kBlueLight, QColor(0xE8, 0xF0, 0xFC));
    return image;
}

QImage drawHelpGroup()
{
    QImage image = transparent(32, 32);
    QPainter p(&image);
    common::pictures::antialiased(p);
    drawBadge(p, QPointF(16, 16), 13.5, kBlue, kBlueLight.lighter(130));
    p.setPen(Qt::white);
    p.setFont(common::pictures::pixelFont(19, true));
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
    return image;
}

QImage drawTask()
{
    QImage image = transparent(16, 16);
    QPainter p(&image);
    common::pictures::antialiased(p);
    drawBadge(p, QPointF(8, 8), 6.5, kGreen, kGreenLight);
    QPainterPath arrow;
    arrow.moveTo(6.2, 4.8);
    arrow.lineTo(10.2, 8);
    arrow.lineTo(6.2, 11.2);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
    return image;
}

// The notice's picture: a brick wall (the firewall) with the connection
// passing through it to the server.
QImage drawNotice()
{
    QImage image = transparent(128, 128);
    QPainter p(&image);
    common::pictures::antialiased(p);
    QRadialGradient glow(QPointF(64, 70), 60);
    glow.setColorAt(0, QColor(0xC6, 0xD3, 0xF7, 150));
    glow.setColorAt(1, QColor(0xC6, 0xD3, 0xF7, 0));
    p.fillRect(image.rect(), glow);

    const QRectF wall(30, 40, 44, 64);
    p.setPen(QPen(QColor(0x8A, 0x3B, 0x1E), 1));
    const qreal brickH = 10.6;
    for (int row = 0; row < 6; ++row) {
        const qreal y = wall.top() + row * brickH;
        const qreal offset = row % 2 ? -11 : 0;
        for (qreal x = wall.left() + offset; x < wall.right(); x += 22) {
            const QRectF brick = QRectF(x, y, 22, brickH).intersected(wall);
            QLinearGradient fill(brick.topLeft(), brick.bottomLeft());
            fill.setColorAt(0, QColor(0xE0, 0x7A, 0x4C));
            fill.setColorAt(1, QColor(0xB5, 0x4E, 0x2A));
            p.setBrush(fill);
            p.drawRect(brick);
        }
    }
    drawDrum(p, QRectF(82.5, 46.5, 34, 46), kBlue, kBlueLight.lighter(140));
    // The connection line from the computer through the wall.
    p.setPen(QPen(kGreen, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 72), QPointF(92, 72));
    p.setPen(QPen(kGreenLight, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 71), QPointF(92, 71));
    drawBadge(p, QPointF(52, 72), 12, kGreen, kGreenLight);
    drawPlug(p, QPointF(52, 72), 14);
    // The computer at the left.
    p.setPen(QPen(kInk, 1));
    QLinearGradient screen(0, 56, 0, 80);
    screen.setColorAt(0, QColor(0xE8, 0xF0, 0xFC));
    screen.setColorAt(1, kBlueLight);
    p.setBrush(screen);
    p.drawRoundedRect(QRectF(4.5, 58.5, 22, 17), 2, 2);
    p.setBrush(kInk);
    p.drawRect(QRectF(12.5, 75.5, 6, 4));
    p.drawRoundedRect(QRectF(7.5, 79.5, 16, 3), 1, 1);
    return image;
}

QImage drawFolder()
{
    QImage image = transparent(24, 24);
    QPainter p(&image);
    common::pictures::antialiased(p);
    QPainterPath back;
    back.moveTo(2.5, 5.5);
    back.lineTo(9, 5.5);
    back.lineTo(11, 7.5);
    back.lineTo(21.5, 7.5);
    back.lineTo(21.5, 19.5);
    back.lineTo(2.5, 19.5);
    back.closeSubpath();
    p.setPen(QPen(QColor(0xA0, 0x70, 0x10), 1));
    p.setBrush(QColor(0xF0, 0xC0, 0x50));
    p.drawPath(back);
    QLinearGradient front(0, 10, 0, 20);
    front.setColorAt(0, QColor(0xFF, 0xE4, 0x8A));
    front.setColorAt(1, QColor(0xF2, 0xB8, 0x3C));
    p.setBrush(front);
    p.drawRoundedRect(QRectF(2.5, 10.5, 19, 9), 1, 1);
    return image;
}

// The band's colour from the top down: a deep blue with a light edge.
QLinearGradient bandFill(qreal height)
{
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0, kBlueLight);
    fill.setColorAt(0.5, QColor(0x2D, 0x62, 0xAE));
    fill.setColorAt(1, kBlue);
    return fill;
}

QImage drawBandLeft()
{
    QImage image = transparent(16, 44);
    QPainter p(&image);
    common::pictures::antialiased(p);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, 32, 44), 7, 7);
    p.fillPath(shape, bandFill(44));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.drawLine(QPointF(7, 1.5), QPointF(16, 1.5));
    return image;
}

QImage drawBandMiddle()
{
    QImage image(64, 44, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.fillRect(image.rect(), bandFill(44));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.drawLine(QPointF(0, 1.5), QPointF(64, 1.5));
    return image;
}

QImage drawBandRight()
{
    QImage image = transparent(180, 44);
    QPainter p(&image);
    common::pictures::antialiased(p);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(-20, 0, 200, 44), 7, 7);
    p.fillPath(shape, bandFill(44));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.drawLine(QPointF(0, 1.5), QPointF(173, 1.5));
    // A faint drum and the program's name at the right end.
    p.setOpacity(0.35);
    drawDrum(p, QRectF(150.5, 7.5, 20, 29), Qt::white, Qt::white);
    p.setOpacity(1);
    p.setPen(Qt::white);
    p.setFont(common::pictures::pixelFont(17, true));
    p.drawText(QRectF(40, 0, 104, 44), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("tessaly"));
    return image;
}

bool save(const QDir &out, const char *name, const QImage &image)
{
    return common::pictures::savePng(image, out.filePath(QString::fromLatin1(name)));
}

} // namespace

int main(int argc, char *argv[])
{
    return common::pictures::runGenerator(argc, argv, [](const QDir &out) {
        return save(out, "conexion.png", drawConnection(false))
            && save(out, "conexionsistema.png", drawConnection(true))
            && save(out, "grupoconexiones.png", drawConnectionsGroup())
            && save(out, "grupoayuda.png", drawHelpGroup()) && save(out, "tarea.png", drawTask())
            && save(out, "aviso.png", drawNotice()) && save(out, "carpeta.png", drawFolder())
            && save(out, "cabeceraizquierda.png", drawBandLeft())
            && save(out, "cabeceracentro.png", drawBandMiddle())
            && save(out, "cabeceraderecha.png", drawBandRight());
    });
}
