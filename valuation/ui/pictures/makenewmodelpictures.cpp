// Draws the pictures of quintara's new-model dialog into the folder given
// (the installation's "datoslocales/mask/cremo/"), PNG data under the names
// the dialog loads, in lower case, at the dialog's size (5400 x 3900 twips,
// 360 x 260 px): the backgrounds of an accounting model ("modcon.xel") and
// of any other model ("mod201.xel"), a title band over a light ground with a
// white card behind the period, year and dates, and the plan choice panel
// that covers the dialog ("selmodcon.xel").

#include "common/pictures/maskpainting.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

namespace {

using namespace common::pictures;

const QColor kNavy(0x00, 0x00, 0x7A);
const QColor kBlue(0x1F, 0x3F, 0xB0);
const QColor kGroundTop(0xF4, 0xF7, 0xFD);
const QColor kGroundBottom(0xDC, 0xE4, 0xF4);
const QColor kRule(0xB8, 0xC2, 0xDE);
const QSize kSize(360, 260);

QImage picture(const QString &title, const QString &aside, bool card)
{
    QImage image(kSize, QImage::Format_RGB32);
    QPainter p(&image);
    antialiased(p);
    verticalGradient(p, image.rect(), kGroundTop, kGroundBottom);
    const QRect band(0, 0, kSize.width(), 32);
    verticalGradient(p, band, kBlue, kNavy);
    const QRect inner = band.adjusted(12, 0, -12, 0);
    p.setPen(Qt::white);
    p.setFont(pixelFont(14, true));
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, title);
    p.setPen(QColor(0xD5, 0xDE, 0xF4));
    p.setFont(pixelFont(11));
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignRight, aside);
    if (card)
        roundedPanel(p, QRectF(10.5, 36.5, 339, 166), Qt::white, kRule, 6);
    return image;
}

bool draw(const QDir &dir)
{
    bool ok = savePng(picture(QStringLiteral("Crear Nuevo Modelo"), QStringLiteral("Modelo contable"), true),
                      dir.filePath(QStringLiteral("modcon.xel")));
    ok = savePng(picture(QStringLiteral("Crear Nuevo Modelo"), QStringLiteral("Modelo de valoración"), true),
                 dir.filePath(QStringLiteral("mod201.xel")))
        && ok;
    ok = savePng(picture(QStringLiteral("Plan General Contable"), QStringLiteral("Modelo contable"), false),
                 dir.filePath(QStringLiteral("selmodcon.xel")))
        && ok;
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    return runGenerator(argc, argv, draw);
}
