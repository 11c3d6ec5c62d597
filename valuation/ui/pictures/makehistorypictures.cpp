// Draws the pictures of quintara's historical data window, PNG data under
// the names the window loads, at 15 twips a pixel:
//   <mask>/dat/par.gif, parneg.gif, parsel.gif, parselneg.gif  an input
//                     cell's ground: at rest or current, zero or positive
//                     or negative; 107 x 17 px (stretched to the cell)
//   <mask>/dat/cab.gif, cabsel.gif  the year heading's ground, 107 x 33 px
//   <mask>/dat/line.gif  the separator rows' ground
//   <program>/mask/mod/indat.xel  the window's background, 941 x 624 px:
//                     the heading, the two year boxes' captions and the
//                     row captions beside the grid's rows, read from the
//                     caption list given
// Qt has no GIF writer; it reads a picture by its content.
//
// Arguments: the shared mask folder, the background's file, the caption list.

#include "common/pictures/maskpainting.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace common::pictures;

const QColor kTeal(0, 96, 112);
const QColor kTealLight(0xE6, 0xF2, 0xF4);
const QColor kInk(0x2E, 0x3B, 0x40);
const QColor kRed(0xB0, 0x20, 0x20);

constexpr double Twips = 15.0;
int px(double twips)
{
    return int(twips / Twips + 0.5);
}

// The layout of the window (twips), as the window places its controls.
constexpr int GridLeft = 3945;
constexpr int GridTop = 3240;
constexpr int AltoCabecera = 500;
constexpr int AltoFila = 255;
constexpr int AltoGrid = 5445;

QImage cell(bool current, bool negative)
{
    QImage image(107, 17, QImage::Format_ARGB32_Premultiplied);
    image.fill(current ? QColor(0xFF, 0xF6, 0xD5) : Qt::white);
    QPainter p(&image);
    if (negative) {
        p.fillRect(QRect(0, 0, 3, 17), kRed);
    }
    p.setPen(current ? kTeal : QColor(0xDD, 0xE4, 0xE6));
    p.drawLine(0, 16, 106, 16);
    return image;
}

QImage heading(bool current)
{
    QImage image(107, 33, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&image);
        verticalGradient(p, QRectF(image.rect()), current ? QColor(0x9F, 0xD4, 0xDC) : kTealLight,
                         current ? QColor(0x5C, 0xAE, 0xBA) : QColor(0xC5, 0xDE, 0xE2));
        p.setPen(kTeal);
        p.drawLine(0, 32, 106, 32);
    }
    return image;
}

QImage line()
{
    QImage image(107, 17, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(kTeal, 1));
    p.drawLine(0, 8, 106, 8);
    return image;
}

// The caption list: "<key>|<text>" lines, "#" comments.
QHash<QString, QString> readCaptions(const QString &path, bool *ok)
{
    QHash<QString, QString> captions;
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly | QIODevice::Text);
    if (!*ok) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return captions;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString l = in.readLine().trimmed();
        if (l.isEmpty() || l.startsWith(u'#'))
            continue;
        const qsizetype bar = l.indexOf(u'|');
        if (bar > 0)
            captions.insert(l.left(bar).trimmed(), l.mid(bar + 1).trimmed());
    }
    return captions;
}

QImage background(const QHash<QString, QString> &captions)
{
    QImage image(px(14115), px(9360), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    antialiased(p);
    // The heading band.
    verticalGradient(p, QRectF(0, 0, image.width(), 90), kTealLight, Qt::white);
    p.setPen(kTeal);
    p.setFont(pixelFont(22, true));
    p.drawText(QRectF(25, 18, 700, 40), Qt::AlignLeft | Qt::AlignVCenter,
               captions.value(QStringLiteral("titulo")));
    // The two year boxes' captions, above them.
    p.setFont(pixelFont(12, true));
    p.setPen(kInk);
    p.drawText(QRectF(px(4185), px(1785) - 20, 140, 18), Qt::AlignLeft | Qt::AlignBottom,
               captions.value(QStringLiteral("desde")));
    p.drawText(QRectF(px(6945), px(1770) - 20, 140, 18), Qt::AlignLeft | Qt::AlignBottom,
               captions.value(QStringLiteral("hasta")));
    // The caption column beside the grid.
    const QRectF column(px(300), px(GridTop), px(GridLeft) - px(300) - 6, px(AltoGrid));
    roundedPanel(p, column, QColor(0xF7, 0xFA, 0xFB), QColor(0xC5, 0xDE, 0xE2), 6);
    for (int row = 1; row < 20; ++row) {
        const QString text = captions.value(QString::number(row));
        if (text.isEmpty())
            continue;
        const QRectF r(px(660), px(GridTop + AltoCabecera + (row - 1) * AltoFila) + 1,
                       px(GridLeft) - px(660) - 10, px(AltoFila));
        const bool computed = row == 1 || row == 7 || row == 13 || row == 15;
        // The largest face that fits, narrowed for the long captions.
        QFont f = pixelFont(11, computed);
        for (int size = 11; size >= 9; --size) {
            f = pixelFont(size, computed);
            if (size == 9)
                f.setStretch(86);
            if (QFontMetricsF(f).horizontalAdvance(text) <= r.width())
                break;
        }
        p.setFont(f);
        p.setPen(computed ? kTeal : kInk);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(text, Qt::ElideRight, r.width()));
    }
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <mask folder> <background file> <caption list>\n", argv[0]);
        return 2;
    }
    const QDir mask(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    const QHash<QString, QString> captions = readCaptions(QString::fromLocal8Bit(argv[3]), &ok);
    ok = ok && savePng(background(captions), QString::fromLocal8Bit(argv[2]));
    ok = savePng(cell(false, false), mask.filePath(QStringLiteral("dat/par.gif"))) && ok;
    ok = savePng(cell(false, true), mask.filePath(QStringLiteral("dat/parneg.gif"))) && ok;
    ok = savePng(cell(true, false), mask.filePath(QStringLiteral("dat/parsel.gif"))) && ok;
    ok = savePng(cell(true, true), mask.filePath(QStringLiteral("dat/parselneg.gif"))) && ok;
    ok = savePng(heading(false), mask.filePath(QStringLiteral("dat/cab.gif"))) && ok;
    ok = savePng(heading(true), mask.filePath(QStringLiteral("dat/cabsel.gif"))) && ok;
    ok = savePng(line(), mask.filePath(QStringLiteral("dat/line.gif"))) && ok;
    return ok ? 0 : 1;
}
