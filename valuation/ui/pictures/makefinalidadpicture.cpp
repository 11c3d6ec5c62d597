// Draws the background of quintara's report-purpose window into the folder
// given (the installation's "datoslocales/mask"), PNG data under the name the
// window loads, obj/front.xel, at the window's size (12480 x 7470 twips, 832
// x 498 px at 15 twips a pixel): a dark-blue band with the window's title
// (the button "Salir" stands on its right end), three light panels behind the
// rows of fields (the report, the percentages, the amounts) and the heading
// of the description box, which fills the lower third.

#include "bandaventana.h"
#include "common/pictures/maskpainting.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

using namespace common::pictures;

using ventanas::kRule;

const QColor kPanel(0xF3, 0xF5, 0xFB);
const QColor kInk(0x1F, 0x2A, 0x5C);

QImage drawBackground()
{
    const QSize size(832, 498);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    antialiased(p);

    const QRectF band(0, 0, size.width(), 44);
    ventanas::bandaAzul(p, band, 0.6);
    p.setFont(pixelFont(17, true));
    p.setPen(Qt::white);
    p.drawText(band.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Finalidad y opciones del Informe"));

    // The panels behind the rows: captions at 52, 112, 172 and 232 px, each
    // with its box 18 px below.
    const QRectF paneles[] = {
        { 12, 47, 808, 56 },
        { 12, 107, 808, 116 },
        { 12, 227, 808, 56 },
    };
    for (const QRectF &r : paneles)
        roundedPanel(p, r, kPanel, kRule, 6);

    p.setFont(pixelFont(13, true));
    p.setPen(kInk);
    p.drawText(QRectF(20, 288, 792, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Descripción de la empresa y de la finalidad del informe"));
    p.setPen(QPen(kRule, 1));
    p.drawLine(QPointF(20, 307.5), QPointF(812, 307.5));

    ventanas::bordeFino(p, size);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    return runGenerator(argc, argv, [](const QDir &folder) {
        return savePng(drawBackground(), folder.filePath(QStringLiteral("obj/front.xel")));
    });
}
