// Draws the updater's pictures into each folder given (the installation's
// "vennickupdate/<program>" folders, beside each copy of the updater):
//   frontupdate.xel   the window's background, a PNG of 552 x 187 px (the
//                     client area of 8280 x 2805 twips): a light field for
//                     the texts, a navy band on the left with the update
//                     emblem, and a navy strip along the bottom for the white
//                     version line
//   cserv.xel         the animation played while the update check runs (top
//                     right of the field), an animated GIF of 110 x 26 px: a
//                     row of dots with a moving highlight, on the field's
//                     colour there
//
//   vennick-makevennickupdatepictures <folder>...
//
// Qt reads GIF but does not write it: the frames are written here, each
// with the global palette and its pixels as LZW codes of fixed width (a
// clear code before the table would grow), which every reader decodes.

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 552;
constexpr int kHeight = 187;
constexpr int kBand = 150; // the navy band on the left
constexpr int kStrip = 164; // the top of the bottom strip
// The animation's place on the window (6450, 120, 1650 x 390 twips).
const QRect kAnimation(430, 8, 110, 26);

const QColor kNavyTop(0x1D, 0x45, 0x7E);
const QColor kNavyBottom(0x0B, 0x21, 0x42);
const QColor kAccent(0x86, 0xB0, 0xE4);
const QColor kFieldTop(0xFA, 0xFC, 0xFF);
const QColor kFieldBottom(0xDD, 0xE9, 0xF6);
// The field's colour at the animation's height.
const QColor kFieldAtAnimation(0xF6, 0xFA, 0xFE);
const QColor kDot(0x00, 0x54, 0xE3);

// The emblem: two arrows turning round a circle, and an arrow down into a
// tray, in the accent colours.
void drawEmblem(QPainter &p, const QPointF &centre, qreal radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(centre, radius * 1.4);
    glow.setColorAt(0, QColor(0xFF, 0xFF, 0xFF, 60));
    glow.setColorAt(1, QColor(0xFF, 0xFF, 0xFF, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius * 1.4, radius * 1.4);

    QPen arc(kAccent, radius * 0.16, Qt::SolidLine, Qt::RoundCap);
    p.setPen(arc);
    p.setBrush(Qt::NoBrush);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
    p.drawArc(circle, 30 * 16, 140 * 16);
    p.drawArc(circle, 210 * 16, 140 * 16);
    // The heads at the arcs' ends.
    auto head = [&](qreal degrees, qreal direction) {
        const qreal a = qDegreesToRadians(degrees);
        const QPointF tip(centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a));
        const qreal s = radius * 0.32;
        const QPointF along(std::sin(a) * direction, std::cos(a) * direction);
        const QPointF out(std::cos(a), -std::sin(a));
        QPainterPath path;
        path.moveTo(tip + along * s);
        path.lineTo(tip + out * s * 0.7);
        path.lineTo(tip - out * s * 0.7);
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawPath(path);
    };
    head(30, 1);
    head(210, 1);

    // The arrow down into the tray.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal w = radius * 0.28;
    QPainterPath arrow;
    arrow.moveTo(centre.x() - w / 2, centre.y() - radius * 0.5);
    arrow.lineTo(centre.x() + w / 2, centre.y() - radius * 0.5);
    arrow.lineTo(centre.x() + w / 2, centre.y() + radius * 0.05);
    arrow.lineTo(centre.x() + w * 1.3, centre.y() + radius * 0.05);
    arrow.lineTo(centre.x(), centre.y() + radius * 0.5);
    arrow.lineTo(centre.x() - w * 1.3, centre.y() + radius * 0.05);
    arrow.lineTo(centre.x() - w / 2, centre.y() + radius * 0.05);
    arrow.closeSubpath();
    p.drawPath(arrow);
    p.restore();
}

QImage background()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient field(0, 0, 0, kStrip);
    field.setColorAt(0, kFieldTop);
    field.setColorAt(1, kFieldBottom);
    p.fillRect(QRect(0, 0, kWidth, kStrip), field);
    // Soft circles in the field's right corner.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 90));
    p.drawEllipse(QPointF(kWidth - 40, 20), 90, 90);
    p.setBrush(QColor(0xC9, 0xDA, 0xEE, 70));
    p.drawEllipse(QPointF(kWidth - 10, kStrip - 10), 70, 70);

    QLinearGradient band(0, 0, 0, kHeight);
    band.setColorAt(0, kNavyTop);
    band.setColorAt(1, kNavyBottom);
    p.fillRect(QRect(0, 0, kBand, kHeight), band);
    p.fillRect(QRect(kBand, 0, 2, kStrip), kAccent);

    drawEmblem(p, QPointF(kBand / 2.0, kStrip / 2.0), 44);

    // The strip of the version line.
    p.fillRect(QRect(0, kStrip, kWidth, kHeight - kStrip), kNavyBottom);
    p.fillRect(QRect(0, kStrip, kWidth, 1), kAccent);
    p.end();
    return image;
}

// --- The animated GIF -----------------------------------------------------------

constexpr int kFrames = 8;
constexpr int kDots = 8;
constexpr int kDelayHundredths = 9;
// Four bits a pixel: the codes are five bits wide between clear codes.
constexpr int kMinCodeSize = 4;
constexpr int kPaletteSize = 1 << kMinCodeSize;
// Literals between clear codes: the decoder's table stays below 32 entries.
constexpr int kRunLength = kPaletteSize - 4;

QList<QRgb> palette()
{
    QList<QRgb> colours;
    // The field's colour, then the dot blended over it from faint to full.
    for (int i = 0; i < kPaletteSize; ++i) {
        const qreal t = qreal(i) / (kPaletteSize - 1);
        colours << qRgb(int(kFieldAtAnimation.red() + (kDot.red() - kFieldAtAnimation.red()) * t + 0.5),
                        int(kFieldAtAnimation.green() + (kDot.green() - kFieldAtAnimation.green()) * t + 0.5),
                        int(kFieldAtAnimation.blue() + (kDot.blue() - kFieldAtAnimation.blue()) * t + 0.5));
    }
    return colours;
}

QImage frame(int step)
{
    QImage image(kAnimation.size(), QImage::Format_RGB32);
    image.fill(kFieldAtAnimation);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF area = QRectF(QPointF(0, 0), QSizeF(kAnimation.size())).adjusted(4, 4, -4, -4);
    const qreal spacing = area.width() / kDots;
    const qreal radius = qMin(area.height() / 2.6, spacing / 2.6);
    for (int i = 0; i < kDots; ++i) {
        const int distance = (i - step + kDots) % kDots;
        QColor c = kDot;
        c.setAlpha(255 - distance * (200 / kDots));
        p.setBrush(c);
        const qreal r = distance == 0 ? radius * 1.3 : radius;
        p.drawEllipse(QPointF(area.left() + spacing * (i + 0.5), area.center().y()), r, r);
    }
    p.end();
    return image.convertToFormat(QImage::Format_Indexed8, palette(), Qt::ThresholdDither);
}

void put16(QByteArray &out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// The pixels as LZW codes of kMinCodeSize + 1 bits, LSB first, in
// sub-blocks of at most 255 bytes.
QByteArray lzw(const QImage &indexed)
{
    const int clear = kPaletteSize;
    const int end = clear + 1;
    const int width = kMinCodeSize + 1;
    QByteArray bytes;
    quint32 bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += width;
        while (count >= 8) {
            bytes.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    int run = 0;
    put(clear);
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar *line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            if (run == kRunLength) {
                put(clear);
                run = 0;
            }
            put(line[x]);
            ++run;
        }
    }
    put(end);
    if (count > 0)
        bytes.append(char(bits & 0xff));

    QByteArray out;
    out.append(char(kMinCodeSize));
    for (qsizetype i = 0; i < bytes.size(); i += 255) {
        const QByteArray block = bytes.mid(i, 255);
        out.append(char(block.size()));
        out += block;
    }
    out.append(char(0));
    return out;
}

QByteArray animation()
{
    QByteArray gif("GIF89a");
    put16(gif, kAnimation.width());
    put16(gif, kAnimation.height());
    // A global palette of kPaletteSize entries, 8 bits a channel.
    gif.append(char(0x80 | 0x70 | (kMinCodeSize - 1)));
    gif.append(char(0));
    gif.append(char(0));
    for (QRgb c : palette()) {
        gif.append(char(qRed(c)));
        gif.append(char(qGreen(c)));
        gif.append(char(qBlue(c)));
    }
    // Loop for ever.
    gif.append("\x21\xff\x0b", 3);
    gif.append("NETSCAPE2.0");
    gif.append("\x03\x01\x00\x00\x00", 5);
    for (int step = 0; step < kFrames; ++step) {
        // Each frame replaces the one before it.
        gif.append("\x21\xf9\x04", 3);
        gif.append(char(1 << 2));
        put16(gif, kDelayHundredths);
        gif.append(char(0));
        gif.append(char(0));
        gif.append(char(0x2c));
        put16(gif, 0);
        put16(gif, 0);
        put16(gif, kAnimation.width());
        put16(gif, kAnimation.height());
        gif.append(char(0));
        gif += lzw(frame(step));
    }
    gif.append(char(0x3b));
    return gif;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        std::fprintf(stderr, "vennick-makevennickupdatepictures: %s: %s\n", qPrintable(path),
                     qPrintable(f.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList folders = app.arguments().mid(1);
    if (folders.isEmpty()) {
        std::fprintf(stderr, "usage: vennick-makevennickupdatepictures <folder>...\n");
        return 2;
    }
    const QImage image = background();
    const QByteArray gif = animation();
    for (const QString &folder : folders) {
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "vennick-makevennickupdatepictures: cannot make %s\n", qPrintable(folder));
            return 1;
        }
        // The background keeps its PNG content under the name the window
        // reads by content.
        QSaveFile f(folder + QStringLiteral("/frontupdate.xel"));
        if (!f.open(QIODevice::WriteOnly) || !image.save(&f, "PNG") || !f.commit()) {
            std::fprintf(stderr, "vennick-makevennickupdatepictures: %s/frontupdate.xel: %s\n",
                         qPrintable(folder), qPrintable(f.errorString()));
            return 1;
        }
        if (!write(folder + QStringLiteral("/cserv.xel"), gif))
            return 1;
    }
    return 0;
}
