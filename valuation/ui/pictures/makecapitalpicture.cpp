// Draws the background of quintara's working-capital window into the file
// given (the installation's "datoslocales/mask/cc/front.xel"), PNG data under
// the name the window loads, at the window's size (11370 x 7890 twips, 758 x
// 526 px at 15 twips a pixel): a dark-blue band along the top, where the
// company's name stands in white from x 364, a side panel left of the chart
// area with the window's subject, and a light ground under the buttons.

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

QImage drawCapitalBackground()
{
    const QSize size(758, 526);
    QImage image = ventanas::fondoClaro(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRect band(0, 0, size.width(), 28);
    bandaAzul(p, band);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(band.adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Análisis Patrimonial"));

    // The side panel, left of the chart area (which starts at x 122).
    const QRectF panel(8.5, 36.5, 104, 420);
    QLinearGradient side(0, panel.top(), 0, panel.bottom());
    side.setColorAt(0, QColor(0xF3, 0xF5, 0xFB));
    side.setColorAt(1, QColor(0xDC, 0xE2, 0xF2));
    p.setPen(QPen(kRule, 1));
    p.setBrush(side);
    p.drawRoundedRect(panel, 6, 6);
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(kBlueDark);
    p.drawText(panel.adjusted(6, 12, -6, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Capital\ncirculante"));
    font.setBold(false);
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(QColor(0x30, 0x30, 0x50));
    p.drawText(panel.adjusted(8, 60, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Las masas del balance en proporción a su importe.\n\n"
                              "El capital circulante es la diferencia entre el activo circulante y "
                              "el pasivo circulante: la parte del activo circulante financiada con "
                              "recursos permanentes."));

    bordeFino(p, size);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makecapitalpicture <picture file>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && drawCapitalBackground().save(path, "PNG"))
        return 0;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return 1;
}
