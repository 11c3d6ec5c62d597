// Draws the background of quintara's forecast window into the file given
// (the installation's "datoslocales/mask/calgra/front.xel"), PNG data under
// the name the window loads, at the window's size (7665 x 1725 twips, 511 x
// 115 px at 15 twips a pixel): a dark-blue band with the status "Calculando..."
// in white, the colours of the progress window of the other programs, over a
// light ground, and the groove of the progress bar at (28, 64), 455 x 23 px.

#include "bandaventana.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

namespace {

using namespace ventanas;

QImage drawForecastBackground()
{
    const QSize size(511, 115);
    QImage image = ventanas::fondoClaro(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRect band(0, 0, size.width(), 38);
    bandaAzul(p, band);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, QStringLiteral("Calculando..."));

    // The bar's groove.
    p.setPen(QPen(kRule, 1));
    p.setBrush(QColor(0xF3, 0xF5, 0xFB));
    p.drawRoundedRect(QRectF(24.5, 60.5, 462, 30), 5, 5);
    bordeFino(p, size);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeforecastpicture <picture file>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && drawForecastBackground().save(path, "PNG"))
        return 0;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return 1;
}
