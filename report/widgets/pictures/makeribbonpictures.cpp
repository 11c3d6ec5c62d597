// Draws the report window's ribbon pictures: the icon strips and the export
// buttons' pictures under <data root template>/xel/res/, and the system
// button's picture as <datoslocales>/res/shiny-gear.png.
//   makeribbonpictures <res folder> <datoslocales folder>
// Strips are rows of square cells on magenta (the transparent colour), in
// the identifier order the window loads them with.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

const QColor kMagenta(255, 0, 255);
const QColor kTinta(0x2B, 0x3A, 0x55);
const QColor kAzul(0x1F, 0x5F, 0xB8);
const QColor kRojo(0xC8, 0x2A, 0x2A);

QFont letra(double pixeles, bool negrita = true, bool cursiva = false, bool subrayada = false)
{
    QFont f(QStringLiteral("DejaVu Serif"));
    // Small cells would ask for unreadable type: the list numbers in a 16 px cell want 4.8, which
    // becomes 4 and is raised to 6.
    f.setPixelSize(qMax(6, int(pixeles)));
    f.setBold(negrita);
    f.setItalic(cursiva);
    f.setUnderline(subrayada);
    return f;
}

void hoja(QPainter &p, const QRectF &r, const QColor &color)
{
    p.setPen(QPen(color.darker(140), 1));
    p.setBrush(Qt::white);
    QPainterPath path;
    // The top right corner is cut off diagonally over 30 % of the width, so a sheet 30 wide loses
    // 9 px each way.
    const double pliegue = r.width() * 0.3;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - pliegue, r.top());
    path.lineTo(r.right(), r.top() + pliegue);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.drawPath(path);
}

// Like the other icon drawings, it places its parts in fractions of the cell side s, so the same
// code serves the 16 px and the 32 px strips.
void portapapeles(QPainter &p, double s)
{
    p.setPen(QPen(QColor(0x7A, 0x52, 0x20), s / 16));
    p.setBrush(QColor(0xC8, 0x92, 0x4A));
    p.drawRoundedRect(QRectF(s * 0.15, s * 0.12, s * 0.6, s * 0.8), s * 0.06, s * 0.06);
    p.setBrush(QColor(0xB0, 0xB8, 0xC4));
    p.drawRect(QRectF(s * 0.3, s * 0.05, s * 0.3, s * 0.15));
    // Drawn last, so that the white sheet lies over the board's lower right corner.
    hoja(p, QRectF(s * 0.42, s * 0.38, s * 0.5, s * 0.58), kAzul);
}

void tijeras(QPainter &p, double s)
{
    p.setPen(QPen(kTinta, s / 12));
    p.drawLine(QPointF(s * 0.3, s * 0.1), QPointF(s * 0.62, s * 0.62));
    p.drawLine(QPointF(s * 0.7, s * 0.1), QPointF(s * 0.38, s * 0.62));
    // Without a brush the rings stay open; the brush left by an earlier drawing would fill them
    // and hide the ends of the blades.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kRojo, s / 12));
    p.drawEllipse(QRectF(s * 0.12, s * 0.6, s * 0.3, s * 0.3));
    p.drawEllipse(QRectF(s * 0.58, s * 0.6, s * 0.3, s * 0.3));
}

void copiar(QPainter &p, double s)
{
    hoja(p, QRectF(s * 0.1, s * 0.08, s * 0.5, s * 0.62), kAzul);
    // The second sheet is filled with white and covers part of the first, which puts the first one
    // behind.
    hoja(p, QRectF(s * 0.4, s * 0.32, s * 0.5, s * 0.62), kAzul);
}

void textoCentrado(QPainter &p, const QRectF &r, const QString &t, const QFont &f, const QColor &c)
{
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, t);
}

void alinear(QPainter &p, double s, int modo)
{
    const double largo[] = { 0.8, 0.55, 0.8, 0.55, 0.8 };
    // Flat caps end each line exactly at its computed length, so the aligned edges stay straight.
    p.setPen(QPen(kTinta, s / 14, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 5; ++i) {
        double w = modo == 3 ? 0.8 : largo[i];
        double x = 0.1;
        if (modo == 1)
            x = 0.9 - w;
        else if (modo == 2)
            x = 0.5 - w / 2;
        const double y = 0.18 + i * 0.16;
        p.drawLine(QPointF(x * s, y * s), QPointF((x + w) * s, y * s));
    }
}

void lista(QPainter &p, double s, bool numerada)
{
    for (int i = 0; i < 3; ++i) {
        const double y = 0.22 + i * 0.28;
        if (numerada) {
            // The box reaches 0.14 above and below the row's y, which centres the number on the
            // line drawn beside it.
            textoCentrado(p, QRectF(0, (y - 0.14) * s, s * 0.32, s * 0.28), QString::number(i + 1),
                          letra(s * 0.3), kAzul);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(kAzul);
            p.drawEllipse(QPointF(s * 0.16, y * s), s * 0.07, s * 0.07);
        }
        // Set again in each row, because drawing the marker leaves the number's pen or no pen at
        // all.
        p.setPen(QPen(kTinta, s / 14, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(s * 0.36, y * s), QPointF(s * 0.9, y * s));
    }
}

void sangria(QPainter &p, double s, bool aumentar)
{
    // Right alignment leaves the left side free beside the short lines. The arrow is painted
    // afterwards because it covers the start of the long middle line.
    alinear(p, s, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(kAzul);
    QPolygonF flecha;
    // To increase, the tip is at x = 0.3 and points right into the text; to decrease, it is at
    // 0.05 and points left.
    if (aumentar)
        flecha << QPointF(s * 0.05, s * 0.35) << QPointF(s * 0.3, s * 0.5) << QPointF(s * 0.05, s * 0.65);
    else
        flecha << QPointF(s * 0.3, s * 0.35) << QPointF(s * 0.05, s * 0.5) << QPointF(s * 0.3, s * 0.65);
    p.drawPolygon(flecha);
}

void cerrar(QPainter &p, double s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD9, 0x4A, 0x3A));
    p.drawRoundedRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8), s * 0.15, s * 0.15);
    p.setPen(QPen(Qt::white, s / 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
    p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
}

void barraColor(QPainter &p, double s, const QColor &c)
{
    // Lies across the bottom of the cell from 0.78 to 0.96 of its height; callers draw it after
    // the main shape so that the colour stays on top.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(s * 0.08, s * 0.78, s * 0.84, s * 0.18));
}

// One icon, by command identifier, in a square of s pixels.
void icono(QPainter &p, int id, double s)
{
    // The hints are set for each icon, since tira() saves and restores the painter around the call
    // and the restore undoes them.
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    switch (id) {
    case 4001:
    case 5001:
        portapapeles(p, s);
        return;
    case 4004:
        tijeras(p, s);
        return;
    case 4003:
        copiar(p, s);
        return;
    case 2792:
    case 2793: {
        textoCentrado(p, QRectF(0, s * 0.1, s * 0.7, s * 0.9), QStringLiteral("A"), letra(s * 0.75), kTinta);
        p.setPen(Qt::NoPen);
        p.setBrush(kAzul);
        QPolygonF t;
        // In picture coordinates y grows downwards, so a tip at 0.1 above a base at 0.4 points up
        // for 2792; 2793 has them the other way round.
        if (id == 2792)
            t << QPointF(s * 0.62, s * 0.4) << QPointF(s * 0.95, s * 0.4) << QPointF(s * 0.785, s * 0.1);
        else
            t << QPointF(s * 0.62, s * 0.1) << QPointF(s * 0.95, s * 0.1) << QPointF(s * 0.785, s * 0.4);
        p.drawPolygon(t);
        return;
    }
    case 2794:
        textoCentrado(p, QRectF(0, 0, s * 0.8, s * 0.8), QStringLiteral("A"), letra(s * 0.7), kTinta);
        p.setPen(QPen(QColor(0xC0, 0x40, 0x80), 1));
        p.setBrush(QColor(0xF0, 0x9C, 0xC8));
        p.drawRoundedRect(QRectF(s * 0.45, s * 0.55, s * 0.5, s * 0.35), 2, 2);
        return;
    case 7608:
        textoCentrado(p, QRectF(0, 0, s, s), QStringLiteral("N"), letra(s * 0.8, true), kTinta);
        return;
    case 7610:
        textoCentrado(p, QRectF(0, 0, s, s), QStringLiteral("K"), letra(s * 0.8, false, true), kTinta);
        return;
    case 7611:
        textoCentrado(p, QRectF(0, 0, s, s * 0.9), QStringLiteral("S"), letra(s * 0.8, false, false, true),
                      kTinta);
        return;
    case 7621:
    case 7622: {
        textoCentrado(p, QRectF(0, 0, s * 0.65, s), QStringLiteral("x"), letra(s * 0.75, false), kTinta);
        // 7621 puts the small 2 in the lower half as a subscript, 7622 in the upper half as a
        // superscript.
        const double y = id == 7621 ? s * 0.5 : 0.0;
        textoCentrado(p, QRectF(s * 0.55, y, s * 0.45, s * 0.5), QStringLiteral("2"), letra(s * 0.45), kAzul);
        return;
    }
    case 2806:
        p.setPen(QPen(kTinta, 1));
        p.setBrush(QColor(0xE8, 0xE8, 0xE8));
        // The move and the turn apply to this one rectangle; without the restore, the colour bar
        // that follows would be tilted and displaced too.
        p.save();
        p.translate(s * 0.5, s * 0.4);
        p.rotate(40);
        p.drawRect(QRectF(-s * 0.12, -s * 0.35, s * 0.24, s * 0.55));
        p.restore();
        barraColor(p, s, QColor(0xFF, 0xE6, 0x00));
        return;
    case 7623:
    case 5002:
        // The letter's box ends at 0.82 of the height, so its foot stays clear of most of the bar,
        // which starts at 0.78.
        textoCentrado(p, QRectF(0, 0, s, s * 0.82), QStringLiteral("A"), letra(s * 0.72), kTinta);
        barraColor(p, s, kRojo);
        return;
    case 32777:
        lista(p, s, false);
        return;
    case 2796:
        lista(p, s, true);
        return;
    case 2798:
        sangria(p, s, false);
        return;
    case 2799:
        sangria(p, s, true);
        return;
    case 2802:
    case 5000:
        textoCentrado(p, QRectF(0, 0, s, s), QString(QChar(0x00B6)), letra(s * 0.85), kAzul);
        return;
    case 32803:
        alinear(p, s, 0);
        return;
    // The identifiers do not follow the order of alinear()'s modes: 32804 is the centred one (2)
    // and 32805 the right-aligned one (1).
    case 32804:
        alinear(p, s, 2);
        return;
    case 32805:
        alinear(p, s, 1);
        return;
    case 2801:
        alinear(p, s, 3);
        return;
    case 1233:
        cerrar(p, s);
        return;
    case 4008:
        hoja(p, QRectF(s * 0.2, s * 0.1, s * 0.6, s * 0.8), kAzul);
        return;
    case 4009:
        p.setPen(QPen(QColor(0x9A, 0x74, 0x20), 1));
        p.setBrush(QColor(0xF2, 0xC8, 0x5A));
        p.drawRect(QRectF(s * 0.1, s * 0.3, s * 0.8, s * 0.55));
        return;
    case 4010:
        p.setPen(Qt::NoPen);
        p.setBrush(kAzul);
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76), 2, 2);
        // The white rectangle starts at the same top edge as the blue body, so it reads as a notch
        // in it.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.28, s * 0.12, s * 0.44, s * 0.3));
        return;
    // An identifier without a drawing, such as 5003, 2797 or 7616, still fills its cell, so the
    // cells after it keep their positions in the strip.
    default: {
        // A cell no control shows: a quiet dot.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xA0, 0xA8, 0xB8));
        p.drawEllipse(QPointF(s / 2, s / 2), s * 0.12, s * 0.12);
        return;
    }
    }
}

bool guardar(const QImage &imagen, const QString &ruta)
{
    // The result is not tested here, because a folder that could not be created makes the save
    // below fail and report the path.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    // No format is passed, so Qt takes it from the ending: .bmp for most strips, .png for the
    // other pictures.
    if (imagen.save(ruta))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(ruta));
    return false;
}

bool tira(const QString &ruta, const QList<int> &ids, int celda, bool alfa)
{
    // One cell for each identifier in a single row: four identifiers at 32 px give 128 x 32.
    QImage imagen(celda * int(ids.size()), celda, QImage::Format_ARGB32);
    // The image starts with undefined pixels; the clear background is also what the conversion
    // below turns into magenta.
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    for (int i = 0; i < ids.size(); ++i) {
        p.save();
        // After the move, icono() can draw as if its cell began at 0: cell 2 of a 16 px strip
        // lands at x = 32. The clip is set in the moved coordinates and keeps strokes from running
        // into the next cell.
        p.translate(i * celda, 0);
        p.setClipRect(0, 0, celda, celda);
        icono(p, ids.at(i), celda);
        p.restore();
    }
    // Painting has to be finished before the pixels are read or the image is saved.
    p.end();
    if (!alfa) {
        // No alpha in the file: a pixel is either drawn, in its own colour,
        // or magenta, so no edge takes a magenta tint.
        QImage opaca(imagen.size(), QImage::Format_RGB32);
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x) {
                const QColor c = imagen.pixelColor(x, y);
                QColor sin = c;
                sin.setAlpha(255);
                // Smoothed edges are decided by their alpha: at 100 a pixel becomes fully opaque
                // in its own colour, at 80 it becomes magenta. A lower limit would thicken the
                // shapes, a higher one would thin them.
                opaca.setPixelColor(x, y, c.alpha() >= 96 ? sin : kMagenta);
            }
        return guardar(opaca, ruta);
    }
    return guardar(imagen, ruta);
}

// The five pictures of the export group, 48 px.
QImage documento(const QColor &color, const QString &marca)
{
    QImage imagen(48, 48, QImage::Format_ARGB32);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    hoja(p, QRectF(10, 3, 30, 40), QColor(0x6A, 0x78, 0x90));
    p.setPen(QPen(QColor(0xB8, 0xC2, 0xD2), 2));
    // Lines are drawn at 14, 19, 24, 29, 34 and 39. The badge painted next covers most of those
    // from 24 on, so the first two remain as the visible text.
    for (int y = 14; y < 40; y += 5)
        p.drawLine(16, y, 34, y);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(3, 20, 30, 20), 3, 3);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // Marks longer than one letter get the smaller type: "PDF" at 11 px has to fit the 30 px
    // badge, while "W" can take 16.
    f.setPixelSize(marca.size() > 1 ? 11 : 16);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 20, 30, 20), Qt::AlignCenter, marca);
    return imagen;
}

QImage correo()
{
    QImage imagen(48, 48, QImage::Format_ARGB32);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 10, 0, 40);
    g.setColorAt(0, QColor(0xFF, 0xF4, 0xD6));
    g.setColorAt(1, QColor(0xF0, 0xD8, 0x9A));
    p.setBrush(g);
    p.setPen(QPen(QColor(0xA0, 0x80, 0x40), 1.5));
    p.drawRoundedRect(QRectF(4, 11, 40, 28), 3, 3);
    // The two flap lines meet at x = 24, halfway across the envelope, which runs from 4 to 44.
    p.drawLine(QPointF(5, 12), QPointF(24, 28));
    p.drawLine(QPointF(43, 12), QPointF(24, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(kAzul);
    // Centre and radius keep the disc inside the 48 px picture: it reaches x = 46 and y = 44.
    p.drawEllipse(QPointF(38, 36), 8, 8);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(34, 36), QPointF(42, 36));
    p.drawLine(QPointF(39, 33), QPointF(42, 36));
    p.drawLine(QPointF(39, 39), QPointF(42, 36));
    return imagen;
}

QImage impresora()
{
    QImage imagen(48, 48, QImage::Format_ARGB32);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x70, 0x78, 0x88), 1));
    p.setBrush(Qt::white);
    // The order of drawing gives the depth: this sheet goes first and the body hides its foot from
    // y = 18 down, while the printed sheet is drawn after the body and lies over its front.
    p.drawRect(QRectF(14, 4, 20, 16));
    QLinearGradient g(0, 18, 0, 36);
    g.setColorAt(0, QColor(0xA8, 0xB2, 0xC4));
    g.setColorAt(1, QColor(0x60, 0x6A, 0x80));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(4, 18, 40, 18), 4, 4);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(13, 30, 22, 14));
    p.setPen(QPen(QColor(0xB8, 0xC2, 0xD2), 1.5));
    p.drawLine(17, 36, 31, 36);
    p.drawLine(17, 40, 28, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0xD0, 0x60));
    p.drawEllipse(QPointF(38, 24), 2, 2);
    return imagen;
}

QImage disco()
{
    QImage imagen(48, 48, QImage::Format_ARGB32);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2C, 0x55, 0x9A));
    QPainterPath cuerpo;
    cuerpo.moveTo(6, 6);
    cuerpo.lineTo(36, 6);
    // The top right corner is bevelled by 6 px, from (36, 6) to (42, 12).
    cuerpo.lineTo(42, 12);
    cuerpo.lineTo(42, 42);
    cuerpo.lineTo(6, 42);
    cuerpo.closeSubpath();
    p.drawPath(cuerpo);
    p.setBrush(QColor(0xDD, 0xE4, 0xEE));
    p.drawRect(QRectF(13, 6, 20, 13));
    // The same blue as the body, so this small rectangle looks like an opening in the light plate.
    p.setBrush(QColor(0x2C, 0x55, 0x9A));
    p.drawRect(QRectF(26, 8, 4, 9));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(11, 25, 26, 17), 2, 2);
    return imagen;
}

QImage marca()
{
    QImage imagen(150, 56, QImage::Format_ARGB32);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Three rising bars and the name.
    const QColor colores[] = { QColor(0x5B, 0x8F, 0xD0), QColor(0x2F, 0x6C, 0xB8), QColor(0x1F, 0x4E, 0x8C) };
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(colores[i]);
        // Heights are 14, 23 and 32. Subtracting them from 46 puts all three bars on one base
        // line, with their tops at 32, 23 and 14.
        const double h = 14 + i * 9;
        p.drawRoundedRect(QRectF(6 + i * 10, 46 - h, 7, h), 2, 2);
    }
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(22);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    p.setFont(f);
    p.setPen(QColor(0x1F, 0x3A, 0x60));
    // Starts at x = 40, clear of the last bar, which ends at 33.
    p.drawText(QRectF(40, 4, 108, 40), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("vorenta"));
    QFont g(QStringLiteral("DejaVu Sans"));
    g.setPixelSize(9);
    p.setFont(g);
    p.setPen(QColor(0x6A, 0x78, 0x90));
    p.drawText(QRectF(41, 38, 108, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("análisis financiero"));
    return imagen;
}

QImage engranaje()
{
    const int s = 64;
    QImage imagen(s, s, QImage::Format_ARGB32);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath rueda;
    const int dientes = 10;
    const QPointF c(s / 2.0, s / 2.0);
    // Goes round in 20 steps of 18 degrees, alternating radius 30 for a tooth and 24 for a gap.
    // Each step adds its two end points; the line from one step's end to the next one's start, at
    // the same angle, forms the side of a tooth.
    for (int i = 0; i < dientes * 2; ++i) {
        const double a0 = M_PI * 2 * i / (dientes * 2);
        const double a1 = M_PI * 2 * (i + 1) / (dientes * 2);
        const double r = (i % 2 == 0) ? 30 : 24;
        const QPointF p0 = c + QPointF(std::cos(a0) * r, std::sin(a0) * r);
        const QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
        // The path has to begin with moveTo(); otherwise the first line would start at the
        // picture's corner (0, 0).
        if (i == 0)
            rueda.moveTo(p0);
        else
            rueda.lineTo(p0);
        rueda.lineTo(p1);
    }
    rueda.closeSubpath();
    QPainterPath hueco;
    hueco.addEllipse(c, 9, 9);
    // The centre of the gradient is moved 8 px left and 10 px up, so the wheel looks lit from the
    // upper left.
    QRadialGradient g(c - QPointF(8, 10), 40);
    g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    g.setColorAt(0.35, QColor(0xB8, 0xC8, 0xE0));
    g.setColorAt(1, QColor(0x3A, 0x5A, 0x8C));
    p.setPen(QPen(QColor(0x2A, 0x40, 0x68), 1.5));
    p.setBrush(g);
    // The hole is taken out of the shape instead of being painted over, so it stays transparent
    // and gets an outline of its own.
    p.drawPath(rueda.subtracted(hueco));
    return imagen;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to exist before any text is drawn, because the font system depends on it.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: makeribbonpictures <res folder> <datoslocales folder>\n");
        return 2;
    }
    const QString res = QString::fromLocal8Bit(argv[1]);
    const QString locales = QString::fromLocal8Bit(argv[2]);
    // Each result below is combined as "call && ok" with the call first, so a failed file does not
    // stop the remaining ones. With ok in front, the first failure would skip all the later calls.
    // One failure is enough for exit code 1.
    bool ok = true;
    ok = tira(res + QStringLiteral("/GroupIcons.bmp"), { 5001, 5002, 5000, 5003 }, 32, false) && ok;
    ok = tira(res + QStringLiteral("/GroupParagraph.bmp"),
              { 32777, 2796, 2797, 2798, 2799, 2800, 2802, 32803, 32804, 32805, 2801, 2803, 2804, 2805 }, 16,
              false)
        && ok;
    ok = tira(res + QStringLiteral("/GroupClipboard.bmp"), { 4001, 4004, 4003, 7616 }, 16, false) && ok;
    ok = tira(res + QStringLiteral("/GroupFont.bmp"),
              { 2792, 2793, 2794, 7608, 7610, 7611, 7620, 7621, 7622, 2795, 7623, 2806 }, 16, false)
        && ok;
    ok = tira(res + QStringLiteral("/SmallIcons.bmp"), { 4008, 4009, 4010, 4004, 4003, 4001, 4011, 4000 }, 16,
              false)
        && ok;
    // Eighteen cells make a strip 576 px wide. Of these identifiers only 4001 has a drawing in
    // icono(); the others show the dot and hold their places.
    ok = tira(res + QStringLiteral("/LargeIcons.bmp"),
              { 4001, 57636, 2772, 2789, 2774, 2775, 2776, 2777, 2778, 2780, 2781, 2782, 2783, 2784, 2785,
                2786, 2787, 2788 },
              32, false)
        && ok;
    // The one strip saved with alpha: its edges keep their partial transparency, so no magenta is
    // written.
    ok = tira(res + QStringLiteral("/SystemMenuLarge.png"),
              { 4008, 4009, 4010, 57604, 4011, 57606, 57609, 1230, 1235, 1233, 1231, 1234 }, 32, true)
        && ok;
    ok = guardar(documento(kAzul, QStringLiteral("W")), res + QStringLiteral("/word.png")) && ok;
    ok = guardar(documento(kRojo, QStringLiteral("PDF")), res + QStringLiteral("/PDF.png")) && ok;
    ok = guardar(correo(), res + QStringLiteral("/MAIL.png")) && ok;
    ok = guardar(impresora(), res + QStringLiteral("/PRINT.png")) && ok;
    ok = guardar(disco(), res + QStringLiteral("/save.png")) && ok;
    ok = guardar(marca(), res + QStringLiteral("/vorenta.png")) && ok;
    // Goes under the second folder of the command line, unlike the other pictures, which go into
    // the first.
    ok = guardar(engranaje(), locales + QStringLiteral("/res/shiny-gear.png")) && ok;
    return ok ? 0 : 1;
}
