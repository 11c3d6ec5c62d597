// Draws the pictures of the launcher panel (pellora) into the folder given
// (the installation's "datoslocales/mask"), JPEG files under the names the
// panel loads, fitted to the crest outline read from the table given:
//   fondo0.jpg          background while the start page loads, 1007 x 845 px
//   fondo1.jpg          background of the start view: the browser's frame
//   webizquierdo.jpg    the strip over the frame's right edge, 20 x 289 px
//   op<N>_off/_over/_on/_off_ni.jpg  program button N (0 to 3), 110 x 110 px:
//                       normal, hover, pressed, normal while not installed
//   op<N>_fondo.jpg     background of program N's view
//   menu<N>.jpg         the caption strip of program N's view, 648 x 100 px
//   x_off/_over/_on.jpg the close button, 44 x 44 px
//   web_, buzon_, ayuda_ with off, over, on: the bottom buttons, 80 x 80 px
// Every button and strip is drawn over a copy of the crest beneath its place,
// so the rectangular pictures blend into the background around them.
//
//   vennick-makepellorapictures <mask folder> <outline table>
//
// The outline table has one rectangle a line, "left, top, right, bottom" in
// pixels (right and bottom exclusive); lines starting with "#" are comments.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

namespace {

// --- Places on the window (pixels, 15 twips a pixel) ----------------------------

constexpr int kWidth = 1007;
constexpr int kHeight = 845;
const QRect kBrowser(237, 343, 505, 271);
const QRect kRightStrip(722, 343, 20, 289);
// The white card of the start view: the browser and the white strips over it.
const QRect kCard(236, 343, 506, 289);
constexpr int kProgramLefts[] = { 238, 357, 487, 618 };
constexpr int kProgramTop = 209;
constexpr int kProgramSize = 110;
const QRect kMenu(179, 632, 648, 100);
const QRect kClose(773, 640, 44, 44);
const QRect kSuggestions(288, 632, 80, 80);
const QRect kWeb(386, 632, 80, 80);
const QRect kHelp(577, 632, 80, 80);
constexpr qreal kCentre = 490; // the crest's axis, between the arch's top and the tip

// --- Colours --------------------------------------------------------------------

const QColor kNavyTop(0x1D, 0x45, 0x7E);
const QColor kNavyBottom(0x0B, 0x21, 0x42);
const QColor kEdge(0x07, 0x13, 0x25);
const QColor kMetal(0xC6, 0xD1, 0xDF);
const QColor kAccent(0x86, 0xB0, 0xE4);
const QColor kInk(0x17, 0x3A, 0x6B);
const QColor kSoftText(0xC9, 0xDA, 0xEE);

enum class Look { Normal, Over, Pressed };

QFont font(int pixelSize, bool bold = false, const char *family = "DejaVu Sans")
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// --- The outline table ----------------------------------------------------------

std::optional<QRegion> readOutline(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read the outline table %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QTextStream in(&file);
    QRegion outline;
    int lineNumber = 0;
    int count = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        int v[4] = {};
        bool ok = fields.size() == 4;
        for (int i = 0; ok && i < 4; ++i)
            v[i] = fields[i].trimmed().toInt(&ok);
        const auto where = [&] {
            return QStringLiteral("%1:%2: ").arg(path).arg(lineNumber);
        };
        if (!ok) {
            error = where() + QStringLiteral("expected \"left, top, right, bottom\" in whole pixels");
            return std::nullopt;
        }
        if (v[0] >= v[2] || v[1] >= v[3]) {
            error = where() + QStringLiteral("an empty rectangle (left < right and top < bottom)");
            return std::nullopt;
        }
        if (v[0] < 0 || v[1] < 0 || v[2] > kWidth || v[3] > kHeight) {
            error = where()
                + QStringLiteral("a rectangle outside the window of %1 x %2 px").arg(kWidth).arg(kHeight);
            return std::nullopt;
        }
        outline += QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
        ++count;
    }
    if (count == 0) {
        error = QStringLiteral("the outline table %1 holds no rectangle").arg(path);
        return std::nullopt;
    }
    return outline;
}

// --- Masks and distance fields --------------------------------------------------

using Mask = std::vector<unsigned char>;

Mask maskOf(const QRegion &region)
{
    Mask mask(std::size_t(kWidth) * kHeight, 0);
    for (const QRect &r : region) {
        const QRect c = r.intersected(QRect(0, 0, kWidth, kHeight));
        for (int y = c.top(); y <= c.bottom(); ++y)
            std::fill_n(mask.begin() + std::ptrdiff_t(y) * kWidth + c.left(), c.width(), 1);
    }
    return mask;
}

// Squared distances along one line (lower envelope of parabolas).
void distance1d(std::vector<float> &f, int n)
{
    std::vector<float> d(n);
    std::vector<int> v(n);
    std::vector<float> z(n + 1);
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<float>::infinity();
    z[1] = std::numeric_limits<float>::infinity();
    for (int q = 1; q < n; ++q) {
        float s;
        for (;;) {
            const int p = v[k];
            s = ((f[q] + float(q) * q) - (f[p] + float(p) * p)) / (2.0f * (q - p));
            if (s > z[k] || k == 0)
                break;
            --k;
        }
        if (s <= z[k]) {
            v[0] = q;
            z[0] = -std::numeric_limits<float>::infinity();
            z[1] = std::numeric_limits<float>::infinity();
            k = 0;
            continue;
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = std::numeric_limits<float>::infinity();
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q)
            ++k;
        const float dq = float(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
    f.assign(d.begin(), d.end());
}

// The Euclidean distance of every pixel to the nearest pixel where `mask`
// is not `inside`; the picture's surroundings count as such pixels.
std::vector<float> distanceTo(const Mask &mask, bool inside)
{
    const float far = 1e12f;
    const int w = kWidth + 2;
    const int h = kHeight + 2;
    std::vector<float> grid(std::size_t(w) * h, 0.0f);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (bool(mask[std::size_t(y) * kWidth + x]) == inside)
                grid[std::size_t(y + 1) * w + x + 1] = far;
    if (!inside) {
        // Outside the picture is never a pixel of the mask.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                    grid[std::size_t(y) * w + x] = far;
    }
    std::vector<float> line;
    for (int x = 0; x < w; ++x) {
        line.resize(h);
        for (int y = 0; y < h; ++y)
            line[y] = grid[std::size_t(y) * w + x];
        distance1d(line, h);
        for (int y = 0; y < h; ++y)
            grid[std::size_t(y) * w + x] = line[y];
    }
    for (int y = 0; y < h; ++y) {
        line.assign(grid.begin() + std::ptrdiff_t(y) * w, grid.begin() + std::ptrdiff_t(y + 1) * w);
        distance1d(line, w);
        std::copy(line.begin(), line.end(), grid.begin() + std::ptrdiff_t(y) * w);
    }
    std::vector<float> out(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            out[std::size_t(y) * kWidth + x] = std::sqrt(grid[std::size_t(y + 1) * w + x + 1]);
    return out;
}

// A box blur of a field, to round off the steps of a pixel outline.
std::vector<float> smoothed(const std::vector<float> &field, int radius)
{
    std::vector<float> a = field;
    std::vector<float> b(a.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                float s = 0;
                int n = 0;
                for (int i = std::max(0, x - radius); i <= std::min(kWidth - 1, x + radius); ++i, ++n)
                    s += a[std::size_t(y) * kWidth + i];
                b[std::size_t(y) * kWidth + x] = s / n;
            }
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                float s = 0;
                int n = 0;
                for (int j = std::max(0, y - radius); j <= std::min(kHeight - 1, y + radius); ++j, ++n)
                    s += b[std::size_t(j) * kWidth + x];
                a[std::size_t(y) * kWidth + x] = s / n;
            }
    }
    return a;
}

// --- The crest's parts, found on the outline ------------------------------------

// A straight edge through a point, as y = y0 + slope (x - x0).
struct Slant
{
    qreal x0 = 0, y0 = 0, slope = 0;
    qreal at(qreal x) const { return y0 + slope * (x - x0); }
    // How far a point lies above the edge, across it.
    qreal above(qreal x, qreal y) const { return (at(x) - y) / std::sqrt(1 + slope * slope); }
};

struct Crest
{
    QRegion outline;
    int bandTop = 648;
    int bandBottom = 734;
    // Below its ends the band's lower edge slants down towards the middle.
    bool slanted = false;
    Slant left, right;
    qreal tipTop = 734; // where the two slants meet
    int bottom = 840;

    // How far a point (a pixel's centre) lies above the band's foot; below
    // it, the negative distance.
    qreal aboveFoot(qreal x, qreal y) const
    {
        const qreal level = bandBottom - y;
        return slanted ? std::max(level, std::min(left.above(x, y), right.above(x, y))) : level;
    }
};

// The first and the last column of the outline on a row; an empty row gives
// an invalid pair.
std::pair<int, int> rowSpan(const QRegion &outline, int y)
{
    const QRect r = outline.intersected(QRect(0, y, kWidth, 1)).boundingRect();
    return r.isEmpty() ? std::pair(-1, -1) : std::pair(r.left(), r.right());
}

Crest findCrest(const QRegion &outline)
{
    Crest crest;
    crest.outline = outline;
    crest.bottom = outline.boundingRect().bottom();

    // The band sticks out of the body's sides: its top is where the left edge
    // jumps outwards, its foot at the ends where the edge jumps back in.
    for (int y = 560; y < 720; ++y) {
        const auto above = rowSpan(outline, y - 1);
        const auto row = rowSpan(outline, y);
        if (above.first >= 0 && row.first >= 0 && row.first <= above.first - 8) {
            crest.bandTop = y;
            break;
        }
    }
    crest.bandBottom = crest.bandTop + 86;
    for (int y = crest.bandTop + 20; y < crest.bandTop + 120 && y < kHeight; ++y) {
        const auto above = rowSpan(outline, y - 1);
        const auto row = rowSpan(outline, y);
        if (row.first < 0 || row.first >= above.first + 4) {
            crest.bandBottom = y;
            break;
        }
    }
    crest.tipTop = crest.bandBottom;

    // The slants, taken from the outline's edges just below the band's ends
    // and carried on to where they meet above the tip.
    const int y1 = crest.bandBottom + 2;
    const int y2 = crest.bandBottom + 14;
    const auto a = rowSpan(outline, y1);
    const auto b = rowSpan(outline, y2);
    if (a.first >= 0 && b.first > a.first && b.second < a.second) {
        crest.slanted = true;
        crest.left = { a.first + 0.5, y1 + 0.5, qreal(y2 - y1) / (b.first - a.first) };
        crest.right = { a.second + 0.5, y1 + 0.5, -qreal(y2 - y1) / (a.second - b.second) };
        const qreal x = (crest.right.y0 - crest.left.y0 + crest.left.slope * crest.left.x0
                         - crest.right.slope * crest.right.x0)
            / (crest.left.slope - crest.right.slope);
        crest.tipTop = crest.left.at(x);
    }
    return crest;
}

// --- Relief: a bevelled rim lit from the top left --------------------------------

struct Light
{
    qreal x = -0.42, y = -0.58, z = 0.70;
};

// Shades a rim of the field's distances: `profile` gives for a distance from
// the edge the slope of the surface and the colour and opacity there.
struct RimSample
{
    qreal slope;
    QColor colour;
    qreal opacity;
    bool lit; // metal lit by the light, or a flat colour
};

template<typename Profile>
void shadeRim(QImage &image, const std::vector<float> &distance, const std::vector<float> &coverage,
              qreal width, Profile profile)
{
    const std::vector<float> soft = smoothed(distance, 1);
    const std::vector<float> rounded = smoothed(distance, 3);
    const Light light;
    const qreal hx = light.x, hy = light.y, hz = light.z + 1.0;
    const qreal hn = std::sqrt(hx * hx + hy * hy + hz * hz);
    for (int y = 1; y < kHeight - 1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 1; x < kWidth - 1; ++x) {
            const std::size_t i = std::size_t(y) * kWidth + x;
            if (coverage[i] <= 0 || distance[i] >= width)
                continue;
            // The outer edge keeps to the pixels of the cut; the lines
            // within follow the smoothed field, without the cut's steps.
            const qreal raw = distance[i];
            const qreal t = std::clamp<qreal>((raw - 1.5) / 3.0, 0, 1);
            const RimSample s = profile(raw + (qreal(rounded[i]) - raw) * t);
            if (s.opacity <= 0)
                continue;
            QColor c = s.colour;
            if (s.lit) {
                // The gradient of the distance points away from the edge.
                qreal gx = (soft[i + 1] - soft[i - 1]) / 2.0;
                qreal gy = (soft[i + kWidth] - soft[i - kWidth]) / 2.0;
                const qreal gl = std::hypot(gx, gy);
                if (gl > 1e-6) {
                    gx /= gl;
                    gy /= gl;
                }
                qreal nx = -s.slope * gx, ny = -s.slope * gy, nz = 1.0;
                const qreal nl = std::sqrt(nx * nx + ny * ny + nz * nz);
                nx /= nl;
                ny /= nl;
                nz /= nl;
                const qreal diffuse = std::max<qreal>(0, nx * light.x + ny * light.y + nz * light.z);
                const qreal glint
                    = std::pow(std::max<qreal>(0, (nx * hx + ny * hy + nz * hz) / hn), 30) * 0.55;
                const qreal f = 0.30 + 0.95 * diffuse;
                c = QColor::fromRgbF(std::min<qreal>(1, c.redF() * f + glint),
                                     std::min<qreal>(1, c.greenF() * f + glint),
                                     std::min<qreal>(1, c.blueF() * f + glint));
            }
            line[x] = mix(QColor(line[x]), c, s.opacity * coverage[i]).rgb();
        }
    }
}

// The shield's rim: a dark edge, a rounded metal bevel, a groove and a thin
// light fillet, then a soft shadow falling onto the body.
RimSample bodyRim(qreal d)
{
    constexpr qreal pi = 3.14159265358979;
    if (d < 1.5)
        return { 0, kEdge, 1, false };
    if (d < 11.5) {
        const qreal u = (d - 1.5) / 10.0;
        return { 1.5 * std::cos(pi * u), kMetal, 1, true };
    }
    if (d < 13)
        return { 0, QColor(0x09, 0x18, 0x2E), 1, false };
    if (d < 14.5)
        return { 0, kAccent, 0.75, false };
    if (d < 30) {
        const qreal t = 1 - (d - 14.5) / 15.5;
        return { 0, QColor(0x04, 0x0C, 0x1A), 0.40 * t * t, false };
    }
    return { 0, Qt::black, 0, false };
}

// The band's rim: narrower, the same metal.
RimSample bandRim(qreal d)
{
    constexpr qreal pi = 3.14159265358979;
    if (d < 1.2)
        return { 0, kEdge, 1, false };
    if (d < 7.5) {
        const qreal u = (d - 1.2) / 6.3;
        return { 1.3 * std::cos(pi * u), kMetal, 1, true };
    }
    if (d < 8.5)
        return { 0, QColor(0x51, 0x62, 0x7A), 0.8, false };
    if (d < 16) {
        const qreal t = 1 - (d - 8.5) / 7.5;
        return { 0, QColor(0x5A, 0x6E, 0x8A), 0.22 * t * t, false };
    }
    return { 0, Qt::black, 0, false };
}

// --- The crest every picture shares ----------------------------------------------

// A small shield on a 100 x 100 square, the suite's mark.
QPainterPath shieldPath()
{
    QPainterPath shield;
    shield.moveTo(50, 6);
    shield.cubicTo(66, 14, 80, 14, 88, 12);
    shield.cubicTo(90, 50, 76, 78, 50, 94);
    shield.cubicTo(24, 78, 10, 50, 12, 12);
    shield.cubicTo(20, 14, 34, 14, 50, 6);
    return shield;
}

// A four-pointed star of silver, lit from the top left.
void drawStar(QPainter &p, const QPointF &centre, qreal radius)
{
    constexpr qreal pi = 3.14159265358979;
    QPainterPath star;
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * pi / 4;
        const qreal r = i % 2 == 0 ? radius : radius * 0.32;
        const QPointF point = centre + QPointF(std::sin(a), -std::cos(a)) * r;
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    QLinearGradient fill(centre - QPointF(radius, radius), centre + QPointF(radius, radius));
    fill.setColorAt(0, QColor(0xF2, 0xF5, 0xFA));
    fill.setColorAt(1, QColor(0x8C, 0x9C, 0xB2));
    p.setPen(QPen(kEdge, 1));
    p.setBrush(fill);
    p.drawPath(star);
}

QImage drawCrest(const Crest &crest)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(kEdge);
    const Mask outline = maskOf(crest.outline);
    const std::vector<float> fromEdge = distanceTo(outline, true);
    const QRect box = crest.outline.boundingRect();
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRegion(crest.outline);
        QLinearGradient body(0, box.top(), 0, box.bottom());
        body.setColorAt(0, kNavyTop);
        body.setColorAt(0.55, mix(kNavyTop, kNavyBottom, 0.6));
        body.setColorAt(1, kNavyBottom);
        p.fillRect(box, body);
        // A soft light behind the title.
        QRadialGradient glow(QPointF(kCentre, 150), 430);
        glow.setColorAt(0, QColor(0x6E, 0xA4, 0xE6, 90));
        glow.setColorAt(0.6, QColor(0x6E, 0xA4, 0xE6, 20));
        glow.setColorAt(1, QColor(0x6E, 0xA4, 0xE6, 0));
        p.fillRect(box, glow);
        // Fine diagonal lines, barely there, give the shield a texture.
        p.setPen(QPen(QColor(255, 255, 255, 7), 1));
        for (int x = box.left() - box.height(); x < box.right(); x += 6)
            p.drawLine(QPointF(x, box.bottom()), QPointF(x + box.height(), box.top()));
    }
    std::vector<float> inside(outline.begin(), outline.end());
    shadeRim(image, fromEdge, inside, 30, bodyRim);

    // The band lies over the shield. How much of each pixel it covers, and
    // how far the pixel lies from its edges: the outline's at its ends, its
    // top and its slanting foot, both taken straight, not in pixel steps.
    std::vector<float> bandCover(outline.size(), 0.0f);
    std::vector<float> fromBandEdge(outline.size(), 0.0f);
    QImage bandFill(kWidth, kHeight, QImage::Format_RGB32);
    {
        QPainter p(&bandFill);
        QLinearGradient fill(0, crest.bandTop, 0, crest.tipTop);
        fill.setColorAt(0, QColor(0xF4, 0xF7, 0xFB));
        fill.setColorAt(0.4, QColor(0xDE, 0xE6, 0xF0));
        fill.setColorAt(1, QColor(0xB0, 0xBE, 0xD1));
        p.fillRect(bandFill.rect(), fill);
        QLinearGradient sheen(0, crest.bandTop + 8, 0, crest.bandTop + 34);
        sheen.setColorAt(0, QColor(255, 255, 255, 120));
        sheen.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(QRect(0, crest.bandTop + 8, kWidth, 26), sheen);
    }
    for (int y = 0; y < kHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const auto *fill = reinterpret_cast<const QRgb *>(bandFill.constScanLine(y));
        const qreal cy = y + 0.5;
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t i = std::size_t(y) * kWidth + x;
            if (!outline[i])
                continue;
            const qreal foot = crest.aboveFoot(x + 0.5, cy);
            const qreal top = cy - crest.bandTop;
            const qreal cover = y >= crest.bandTop ? std::clamp<qreal>(foot + 0.5, 0, 1) : 0;
            // The band's shadow on the shield, longer below it than above.
            if (cover < 1) {
                const qreal d = y < crest.bandTop ? -top : -foot;
                const qreal reach = y < crest.bandTop ? 6 : 11;
                if (d < reach) {
                    const qreal t = 1 - std::max<qreal>(0, d) / reach;
                    const qreal strength = y < crest.bandTop ? 0.45 : 0.65;
                    line[x] = mix(QColor(line[x]), QColor(0x02, 0x08, 0x12), strength * t * t).rgb();
                }
            }
            if (cover > 0) {
                line[x] = mix(QColor(line[x]), QColor(fill[x]), cover).rgb();
                bandCover[i] = float(cover);
                fromBandEdge[i]
                    = float(std::max<qreal>(0, std::min({ qreal(fromEdge[i]), top, foot + 0.5 })));
            }
        }
    }
    shadeRim(image, fromBandEdge, bandCover, 16, bandRim);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRegion(crest.outline);

    // A star in the tip, below the band.
    const qreal tipMiddle = crest.tipTop + (crest.bottom - crest.tipTop) * 0.34;
    drawStar(p, QPointF(kCentre, tipMiddle), 13);

    // The suite's mark, its name and the panel's title, under the arch.
    {
        p.save();
        p.translate(kCentre - 16, 52);
        p.scale(0.32, 0.34);
        QLinearGradient fill(0, 0, 0, 100);
        fill.setColorAt(0, QColor(0xE9, 0xEF, 0xF7));
        fill.setColorAt(1, QColor(0x9A, 0xAB, 0xC2));
        p.setPen(QPen(kEdge, 3));
        p.setBrush(fill);
        p.drawPath(shieldPath());
        p.setPen(QPen(kNavyTop, 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({ QPointF(32, 30), QPointF(50, 68), QPointF(68, 30) }));
        p.restore();
    }
    p.setFont(font(36, true));
    p.setPen(QColor(0, 0, 0, 110));
    const QRectF title(kCentre - 300, 98, 600, 46);
    p.drawText(title.translated(0, 2), Qt::AlignCenter, QStringLiteral("Vennick Kelvane"));
    p.setPen(Qt::white);
    p.drawText(title, Qt::AlignCenter, QStringLiteral("Vennick Kelvane"));
    QFont subtitle = font(17);
    subtitle.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(subtitle);
    p.setPen(QColor(0xA9, 0xCB, 0xF2));
    const QRectF sub(kCentre - 300, 148, 600, 26);
    p.drawText(sub, Qt::AlignCenter, QStringLiteral("Panel de Control Pellora"));
    const int textWidth
        = QFontMetrics(subtitle).horizontalAdvance(QStringLiteral("Panel de Control Pellora"));
    QLinearGradient rule(0, 0, 1, 0);
    rule.setCoordinateMode(QGradient::ObjectMode);
    rule.setColorAt(0, QColor(0x86, 0xB0, 0xE4, 0));
    rule.setColorAt(1, QColor(0x86, 0xB0, 0xE4, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(rule);
    p.drawRect(QRectF(kCentre - textWidth / 2.0 - 110, sub.center().y(), 90, 1.2));
    rule.setColorAt(0, QColor(0x86, 0xB0, 0xE4, 200));
    rule.setColorAt(1, QColor(0x86, 0xB0, 0xE4, 0));
    p.setBrush(rule);
    p.drawRect(QRectF(kCentre + textWidth / 2.0 + 20, sub.center().y(), 90, 1.2));
    return image;
}

// --- The programs ----------------------------------------------------------------

using Symbol = void (*)(QPainter &, const QColor &);

// The symbols draw on a 100 x 100 square.
void strategySymbol(QPainter &p, const QColor &c)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({ QPointF(10, 12), QPointF(10, 88), QPointF(92, 88) }));
    // The range of the simulated paths, widening with the years.
    QPainterPath fan;
    fan.moveTo(22, 70);
    fan.cubicTo(50, 60, 70, 36, 90, 14);
    fan.lineTo(90, 62);
    fan.cubicTo(70, 64, 50, 70, 22, 70);
    QColor soft = c;
    soft.setAlphaF(0.28);
    p.setPen(Qt::NoPen);
    p.setBrush(soft);
    p.drawPath(fan);
    QColor thin = c;
    thin.setAlphaF(0.6);
    p.setPen(QPen(thin, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(
        QPolygonF({ QPointF(22, 70), QPointF(40, 60), QPointF(56, 50), QPointF(72, 30), QPointF(88, 22) }));
    p.drawPolyline(
        QPolygonF({ QPointF(22, 70), QPointF(40, 66), QPointF(56, 62), QPointF(72, 58), QPointF(88, 54) }));
    p.setPen(QPen(c, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(
        QPolygonF({ QPointF(22, 70), QPointF(40, 62), QPointF(56, 58), QPointF(72, 44), QPointF(86, 38) }));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({ QPointF(94, 34), QPointF(82, 31), QPointF(87, 44) }));
}

void planSymbol(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal heights[] = { 20, 30, 41, 53, 66 };
    for (int i = 0; i < 5; ++i)
        p.drawRoundedRect(QRectF(12 + i * 16, 84 - heights[i], 11, heights[i]), 2, 2);
    p.setPen(QPen(c, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 89), QPointF(94, 89));
    // The goal's flag over the fifth year.
    p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(86, 16), QPointF(86, 4));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({ QPointF(86, 4), QPointF(98, 8), QPointF(86, 12) }));
}

void valuationSymbol(QPainter &p, const QColor &c)
{
    // The future cash flows, smaller for each year they lie ahead, brought
    // back to one present value.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal heights[] = { 46, 36, 28, 21 };
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(52 + i * 12, 84 - heights[i], 8, heights[i]), 1.5, 1.5);
    p.setPen(QPen(c, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(48, 89), QPointF(98, 89));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 4.5));
    p.drawEllipse(QPointF(24, 62), 19, 19);
    QPainterPath euro;
    QFont f = font(26, true);
    euro.addText(0, 0, f, QStringLiteral("€"));
    const QRectF r = euro.boundingRect();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(euro.translated(24 - r.center().x(), 62 - r.center().y()));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
    QPainterPath back;
    back.moveTo(84, 26);
    back.cubicTo(74, 6, 40, 6, 28, 34);
    p.drawPath(back);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({ QPointF(22, 40), QPointF(25, 27), QPointF(34, 35) }));
}

void suiteSymbol(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shieldPath());
    p.setPen(QPen(c, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({ QPointF(32, 32), QPointF(50, 70), QPointF(68, 32) }));
}

struct Program
{
    QString name;
    QString subtitle;
    QString description;
    QStringList tags;
    QColor colour;
    Symbol symbol;
};

const std::array<Program, 4> &programs()
{
    static const std::array<Program, 4> list = { {
        { QStringLiteral("Halvex"),
          QStringLiteral("Plan estratégico a tres años"),
          QStringLiteral("Elabore el plan estratégico de su empresa para los próximos tres años y "
                         "compruebe su solidez con una prueba de estrés de Monte Carlo sobre sus "
                         "previsiones."),
          { QStringLiteral("Tres ejercicios"), QStringLiteral("Monte Carlo"),
            QStringLiteral("Informe del plan") },
          QColor(0x2F, 0x74, 0xC0),
          strategySymbol },
        { QStringLiteral("Merovane"),
          QStringLiteral("Plan de negocio a cinco años"),
          QStringLiteral("Prepare el plan de negocio de un proyecto a cinco años: inversiones, "
                         "financiación, ventas, gastos y cuentas previsionales."),
          { QStringLiteral("Cinco ejercicios"), QStringLiteral("Cuentas previsionales"),
            QStringLiteral("Cuadro de mando") },
          QColor(0x2E, 0x8B, 0x57),
          planSymbol },
        { QStringLiteral("Quintara"),
          QStringLiteral("Valoración de empresas"),
          QStringLiteral("Calcule el valor de una empresa por el descuento de sus flujos de caja "
                         "futuros al coste de su capital y obtenga el informe completo de la valoración."),
          { QStringLiteral("Flujos descontados"), QStringLiteral("Coste del capital"),
            QStringLiteral("Informe de valoración") },
          QColor(0xC9, 0x73, 0x1C),
          valuationSymbol },
        { QStringLiteral("Vennick"),
          QStringLiteral("Análisis financiero de la empresa"),
          QStringLiteral("Los programas de Vennick Kelvane para el análisis económico y financiero "
                         "de la empresa, reunidos en un solo panel: elija uno en la fila superior."),
          { QStringLiteral("Halvex"), QStringLiteral("Merovane"), QStringLiteral("Quintara") },
          QColor(0x5B, 0x6C, 0x86),
          suiteSymbol },
    } };
    return list;
}

QRect programRect(int n)
{
    return QRect(kProgramLefts[n], kProgramTop, kProgramSize, kProgramSize);
}

void drawSymbol(QPainter &p, Symbol symbol, const QRectF &box, const QColor &colour)
{
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 100.0, box.height() / 100.0);
    symbol(p, colour);
    p.restore();
}

// A program button: a coloured tile with program n's symbol and name, over
// the crest beneath the button place `place`.
QImage drawProgramButton(const QImage &crest, int place, int n, Look look, bool installed)
{
    const Program &program = programs()[n];
    QImage image = crest.copy(programRect(place));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QColor base = installed ? program.colour : QColor(0x6B, 0x73, 0x7E);
    if (!installed)
        base = mix(base, QColor(0x3A, 0x44, 0x52), 0.35);
    if (look == Look::Over)
        base = base.lighter(122);
    else if (look == Look::Pressed)
        base = base.darker(125);

    // The pressed look keeps the size: the button itself shows it smaller.
    const QRectF tile(7, 6, 96, 96);
    // Its shadow.
    p.setPen(Qt::NoPen);
    for (int i = 6; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, look == Look::Pressed ? 10 : 16));
        p.drawRoundedRect(tile.adjusted(-i / 2.0, i / 2.0 + 1, i / 2.0, i + 1), 18 + i / 2.0, 18 + i / 2.0);
    }
    if (look == Look::Over) {
        QRadialGradient halo(tile.center(), 62);
        halo.setColorAt(0.7, QColor(0xA9, 0xCB, 0xF2, 120));
        halo.setColorAt(1, QColor(0xA9, 0xCB, 0xF2, 0));
        p.setBrush(halo);
        p.drawRoundedRect(tile.adjusted(-5, -5, 5, 5), 22, 22);
    }
    QLinearGradient fill(0, tile.top(), 0, tile.bottom());
    fill.setColorAt(0, look == Look::Pressed ? base : base.lighter(130));
    fill.setColorAt(1, look == Look::Pressed ? base.lighter(110) : base.darker(112));
    p.setBrush(fill);
    p.setPen(QPen(look == Look::Over ? QColor(255, 255, 255, 230) : base.darker(150),
                  look == Look::Over ? 2 : 1.2));
    p.drawRoundedRect(tile, 18, 18);
    // A gloss over the top half, none when pressed in.
    if (look != Look::Pressed) {
        QPainterPath gloss;
        gloss.addRoundedRect(tile.adjusted(2, 2, -2, -tile.height() / 2), 16, 16);
        QLinearGradient g(0, tile.top(), 0, tile.center().y());
        g.setColorAt(0, QColor(255, 255, 255, 70));
        g.setColorAt(1, QColor(255, 255, 255, 8));
        p.fillPath(gloss, g);
    }

    const QColor ink = installed ? QColor(Qt::white) : QColor(0xC4, 0xCA, 0xD2);
    const qreal symbolTop = installed ? tile.top() + 12 : tile.top() + 9;
    const qreal side = installed ? 50 : 44;
    drawSymbol(p, program.symbol, QRectF(tile.center().x() - side / 2, symbolTop, side, side), ink);
    p.setFont(font(installed ? 15 : 14, true));
    p.setPen(QColor(0, 0, 0, 80));
    const QRectF nameBox(tile.left(), tile.top() + (installed ? 66 : 56), tile.width(), 20);
    p.drawText(nameBox.translated(0, 1), Qt::AlignCenter, program.name);
    p.setPen(ink);
    p.drawText(nameBox, Qt::AlignCenter, program.name);
    if (!installed) {
        const QRectF badge(tile.left() + 8, tile.top() + 77, tile.width() - 16, 15);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1E, 0x24, 0x2C, 170));
        p.drawRoundedRect(badge, 7.5, 7.5);
        p.setFont(font(10, true));
        p.setPen(QColor(0xF0, 0xD0, 0x8A));
        p.drawText(badge, Qt::AlignCenter, QStringLiteral("No instalado"));
    }
    return image;
}

// --- The backgrounds -------------------------------------------------------------

// A dim glass panel over the shield.
void glassPanel(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(0xA9, 0xCB, 0xF2, 60), 1));
    QLinearGradient g(0, r.top(), 0, r.bottom());
    g.setColorAt(0, QColor(255, 255, 255, 26));
    g.setColorAt(1, QColor(255, 255, 255, 8));
    p.setBrush(g);
    p.drawRoundedRect(r, 12, 12);
}

QImage drawLoading(const QImage &crest, const Crest &shape)
{
    QImage image = crest.copy();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRegion(shape.outline);
    const QRectF panel = QRectF(kCard).adjusted(0.5, 0.5, -0.5, -12.5);
    glassPanel(p, panel);
    // A ring of dots fading round, as if turning.
    const QPointF centre(panel.center().x(), panel.top() + 100);
    constexpr qreal pi = 3.14159265358979;
    for (int i = 0; i < 12; ++i) {
        const qreal a = i * pi / 6;
        const QPointF dot = centre + QPointF(std::sin(a), -std::cos(a)) * 26;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xA9, 0xCB, 0xF2, 40 + i * 18));
        p.drawEllipse(dot, 2.2 + i * 0.22, 2.2 + i * 0.22);
    }
    p.setFont(font(17));
    p.setPen(Qt::white);
    p.drawText(QRectF(panel.left(), centre.y() + 44, panel.width(), 26), Qt::AlignCenter,
               QStringLiteral("Cargando la página de inicio..."));
    p.setFont(font(13));
    p.setPen(kSoftText);
    p.drawText(QRectF(panel.left(), centre.y() + 74, panel.width(), 22), Qt::AlignCenter,
               QStringLiteral("Mientras tanto, puede elegir un programa en la fila superior."));
    return image;
}

QImage drawStartView(const QImage &crest, const Crest &shape)
{
    QImage image = crest.copy();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The card's shadow stays above the bottom buttons' row (they begin at
    // the card's foot) so that their pictures meet the background there.
    p.setClipRegion(shape.outline.intersected(QRect(0, 0, kWidth, kCard.bottom() + 1)));
    p.setPen(Qt::NoPen);
    for (int i = 8; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 14));
        p.drawRoundedRect(QRectF(kCard).adjusted(-i, -i + 2, i, i + 2), 4 + i, 4 + i);
    }
    p.setClipping(false);
    p.fillRect(kCard, Qt::white);
    p.fillRect(QRect(kCard.left() - 1, kCard.top() - 1, kCard.width() + 2, 1), QColor(0x9D, 0xB4, 0xD2));
    p.fillRect(QRect(kCard.left() - 1, kCard.top(), 1, kCard.height()), QColor(0x9D, 0xB4, 0xD2));
    p.fillRect(QRect(kCard.right() + 1, kCard.top() - 1, 1, kCard.height() + 1), QColor(0x9D, 0xB4, 0xD2));
    // The card's foot below the page: a light strip with the page's name.
    const QRect foot(kCard.left(), kBrowser.bottom() + 1, kCard.width(), kCard.bottom() - kBrowser.bottom());
    QLinearGradient g(0, foot.top(), 0, foot.bottom());
    g.setColorAt(0, QColor(0xF3, 0xF6, 0xFA));
    g.setColorAt(1, QColor(0xE3, 0xEA, 0xF3));
    p.fillRect(foot, g);
    p.fillRect(QRect(foot.left(), foot.top(), foot.width(), 1), QColor(0xD3, 0xDD, 0xEA));
    p.fillRect(QRect(foot.left(), foot.bottom(), foot.width(), 1), QColor(0x9D, 0xB4, 0xD2));
    p.setFont(font(10));
    p.setPen(QColor(0x5A, 0x6E, 0x8A));
    p.drawText(QRectF(foot).adjusted(10, 0, -30, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Vennick Kelvane · Página de inicio"));
    return image;
}

// The strip over the frame's right edge: white over the page's right edge
// (where its scroll bar would show), and the card's foot below it.
QImage drawRightStrip(const QImage &startView)
{
    QImage image = startView.copy(kRightStrip);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, kRightStrip.width(), kBrowser.bottom() + 1 - kRightStrip.top()), Qt::white);
    return image;
}

QImage drawProgramView(const QImage &crest, const Crest &shape, int n)
{
    const Program &program = programs()[n];
    QImage image = crest.copy();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRegion(shape.outline);
    const QRectF panel = QRectF(kCard).adjusted(0.5, 0.5, -0.5, -12.5);
    glassPanel(p, panel);
    // The program's colour along the panel's left edge.
    QPainterPath edge;
    edge.addRoundedRect(panel, 12, 12);
    p.save();
    p.setClipPath(edge, Qt::IntersectClip);
    p.fillRect(QRectF(panel.left(), panel.top(), 6, panel.height()), program.colour.lighter(115));
    p.restore();

    // Its symbol on a tile, its name large and what it does.
    const QRectF tile(panel.left() + 28, panel.top() + 26, 86, 86);
    QLinearGradient fill(0, tile.top(), 0, tile.bottom());
    fill.setColorAt(0, program.colour.lighter(130));
    fill.setColorAt(1, program.colour.darker(112));
    p.setPen(QPen(program.colour.darker(150), 1.2));
    p.setBrush(fill);
    p.drawRoundedRect(tile, 16, 16);
    drawSymbol(p, program.symbol, tile.adjusted(17, 15, -17, -19), Qt::white);

    const qreal textLeft = tile.right() + 24;
    const qreal textWidth = panel.right() - 24 - textLeft;
    p.setFont(font(44, true));
    p.setPen(QColor(0, 0, 0, 110));
    const QRectF name(textLeft, tile.top() - 4, textWidth, 56);
    p.drawText(name.translated(0, 2), Qt::AlignLeft | Qt::AlignVCenter, program.name);
    p.setPen(Qt::white);
    p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, program.name);
    p.setFont(font(18));
    p.setPen(program.colour.lighter(170));
    p.drawText(QRectF(textLeft, name.bottom() + 2, textWidth, 28), Qt::AlignLeft | Qt::AlignVCenter,
               program.subtitle);

    const qreal ruleY = tile.bottom() + 20;
    p.fillRect(QRectF(panel.left() + 28, ruleY, panel.width() - 56, 1), QColor(0xA9, 0xCB, 0xF2, 70));
    p.setFont(font(15));
    p.setPen(kSoftText);
    p.drawText(QRectF(panel.left() + 28, ruleY + 14, panel.width() - 56, 80),
               Qt::AlignLeft | Qt::TextWordWrap, program.description);

    // What it offers, in small tags along the panel's foot.
    // Smaller when they do not fit; one that still does not is left out.
    const qreal tagsRight = panel.right() - 28;
    int tagSize = 12;
    for (; tagSize > 10; --tagSize) {
        const QFontMetrics m(font(tagSize, true));
        qreal total = -10;
        for (const QString &tag : program.tags)
            total += m.horizontalAdvance(tag) + 24 + 10;
        if (panel.left() + 28 + total <= tagsRight)
            break;
    }
    p.setFont(font(tagSize, true));
    const QFontMetrics tagMetrics(p.font());
    qreal tagLeft = panel.left() + 28;
    for (const QString &tag : program.tags) {
        const QRectF r(tagLeft, panel.bottom() - 44, tagMetrics.horizontalAdvance(tag) + 24, 24);
        if (r.right() > tagsRight)
            break;
        p.setPen(QPen(program.colour.lighter(150), 1));
        QColor fillTag = program.colour;
        fillTag.setAlpha(70);
        p.setBrush(fillTag);
        p.drawRoundedRect(r, 12, 12);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, tag);
        tagLeft = r.right() + 10;
    }

    // Under its button, between the button's row and the panel: the hint,
    // kept within the shield.
    const QRect button = programRect(n);
    const qreal hintTop = button.bottom() + 4;
    p.setFont(font(13, true));
    const QString text = QStringLiteral("Pulse para iniciar el programa");
    const qreal width = QFontMetrics(p.font()).horizontalAdvance(text) + 18;
    const auto span = rowSpan(shape.outline, int(hintTop) + 10);
    const qreal margin = 34;
    const qreal left = std::clamp<qreal>(button.center().x() + 0.5 - width / 2, span.first + margin,
                                         std::max<qreal>(span.first + margin, span.second - margin - width));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF0, 0xD0, 0x8A));
    p.drawPolygon(QPolygonF(
        { QPointF(left + 6, hintTop + 4), QPointF(left, hintTop + 14), QPointF(left + 12, hintTop + 14) }));
    p.setPen(QColor(0xF0, 0xD0, 0x8A));
    p.drawText(QRectF(left + 18, hintTop, width, 20), Qt::AlignLeft | Qt::AlignVCenter, text);
    return image;
}

// --- The band's buttons ----------------------------------------------------------

void globeSymbol(QPainter &p, const QColor &c)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 6));
    p.drawEllipse(QPointF(50, 50), 40, 40);
    p.setPen(QPen(c, 4.5));
    p.drawEllipse(QPointF(50, 50), 17, 40);
    p.drawLine(QPointF(50, 10), QPointF(50, 90));
    p.drawLine(QPointF(10, 50), QPointF(90, 50));
    QPainterPath north;
    north.moveTo(18, 28);
    north.quadTo(50, 38, 82, 28);
    QPainterPath south;
    south.moveTo(18, 72);
    south.quadTo(50, 62, 82, 72);
    p.drawPath(north);
    p.drawPath(south);
}

void envelopeSymbol(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(10, 22, 80, 56), 6, 6);
    p.drawPolyline(QPolygonF({ QPointF(13, 26), QPointF(50, 55), QPointF(87, 26) }));
    p.setPen(QPen(c, 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 74), QPointF(38, 50));
    p.drawLine(QPointF(86, 74), QPointF(62, 50));
}

void questionSymbol(QPainter &p, const QColor &c)
{
    QPainterPath mark;
    mark.moveTo(28, 34);
    mark.cubicTo(28, 6, 74, 4, 74, 32);
    mark.cubicTo(74, 48, 50, 50, 50, 66);
    p.setPen(QPen(c, 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(50, 86), 7.5, 7.5);
}

void crossSymbol(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 13, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(26, 26), QPointF(74, 74));
    p.drawLine(QPointF(74, 26), QPointF(26, 74));
}

// A round badge on the band with a white symbol; the hover light reaches
// `glow` beyond it (within the picture: it must not be cut at its edge).
void drawBadge(QPainter &p, const QPointF &centre, qreal radius, qreal glow, Look look, Symbol symbol,
               const QColor &base)
{
    QColor colour = base;
    if (look == Look::Over)
        colour = base.lighter(135);
    else if (look == Look::Pressed)
        colour = base.darker(125);
    const qreal r = look == Look::Pressed ? radius - 1 : radius;
    const QPointF c = look == Look::Pressed ? centre + QPointF(0, 1) : centre;
    p.setPen(Qt::NoPen);
    for (int i = 4; i >= 1; --i) {
        p.setBrush(QColor(0x10, 0x22, 0x3C, look == Look::Pressed ? 12 : 22));
        p.drawEllipse(c + QPointF(0, 1.5), r + i * 0.8, r + i * 0.8);
    }
    if (look == Look::Over) {
        QRadialGradient halo(c, r + glow);
        halo.setColorAt(r / (r + glow), QColor(0x5B, 0x9B, 0xF0, 140));
        halo.setColorAt(1, QColor(0x5B, 0x9B, 0xF0, 0));
        p.setBrush(halo);
        p.drawEllipse(c, r + glow, r + glow);
    }
    QLinearGradient fill(0, c.y() - r, 0, c.y() + r);
    fill.setColorAt(0, look == Look::Pressed ? colour : colour.lighter(140));
    fill.setColorAt(1, look == Look::Pressed ? colour.lighter(115) : colour);
    p.setBrush(fill);
    p.setPen(QPen(look == Look::Over ? QColor(Qt::white) : colour.darker(140), 1.5));
    p.drawEllipse(c, r, r);
    if (look != Look::Pressed) {
        QRadialGradient gloss(c - QPointF(0, r * 0.55), r * 0.9);
        gloss.setColorAt(0, QColor(255, 255, 255, 80));
        gloss.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(gloss);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, r - 1, r - 1);
    }
    const qreal s = r * 1.2;
    drawSymbol(p, symbol, QRectF(c.x() - s / 2, c.y() - s / 2, s, s), Qt::white);
}

const QColor kBadge(0x1E, 0x4B, 0x88);

QImage drawBandButton(const QImage &crest, const QRect &place, Look look, Symbol symbol,
                      const QString &caption)
{
    QImage image = crest.copy(place);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Below the band's top rim, the caption under it.
    drawBadge(p, QPointF(40, 43), 18, 9, look, symbol, kBadge);
    p.setFont(font(11, true));
    p.setPen(look == Look::Over ? QColor(0x1F, 0x5F, 0xB0) : kInk);
    p.drawText(QRectF(0, 63, 80, 16), Qt::AlignCenter, caption);
    return image;
}

// Below the band's rim, where the button's place lies within the band.
QPointF closeCentre()
{
    return QPointF(22, 27);
}

QImage drawCloseButton(const QImage &crest, Look look)
{
    QImage image = crest.copy(kClose);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawBadge(p, closeCentre(), 12, 5, look, crossSymbol, QColor(0x9E, 0x2F, 0x2A));
    return image;
}

// The caption strip of a program's view: its name on the band, the way back
// to the panel, and the close button's normal look at its place (the strip
// covers it).
QImage drawMenu(const QImage &crest, const Crest &shape, int n)
{
    const Program &program = programs()[n];
    QImage image = crest.copy(kMenu);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal top = shape.bandTop - kMenu.top();
    const qreal middle = top + (shape.bandBottom - shape.bandTop) / 2.0;

    // Back: an arrow and its words at the left.
    const qreal left = 44;
    p.setPen(Qt::NoPen);
    p.setBrush(kBadge);
    p.drawEllipse(QPointF(left + 14, middle), 14, 14);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF(
        { QPointF(left + 17, middle - 7), QPointF(left + 10, middle), QPointF(left + 17, middle + 7) }));
    p.setFont(font(13, true));
    p.setPen(kInk);
    p.drawText(QRectF(left + 36, middle - 12, 160, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Volver al panel"));

    // The program's name in the middle, what it does under it, and its
    // colour beside them.
    p.setFont(font(28, true));
    const qreal width = QFontMetrics(p.font()).horizontalAdvance(program.name);
    const qreal centre = kCentre - kMenu.left() + 44;
    const QRectF name(centre - width / 2, middle - 27, width + 4, 36);
    const QRectF tile(name.left() - 40, name.center().y() - 16, 32, 32);
    QLinearGradient tileFill(0, tile.top(), 0, tile.bottom());
    tileFill.setColorAt(0, program.colour.lighter(130));
    tileFill.setColorAt(1, program.colour.darker(112));
    p.setPen(QPen(program.colour.darker(150), 1));
    p.setBrush(tileFill);
    p.drawRoundedRect(tile, 7, 7);
    drawSymbol(p, program.symbol, tile.adjusted(6, 5, -6, -7), Qt::white);
    p.setPen(QColor(255, 255, 255, 170));
    p.drawText(name.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, program.name);
    p.setPen(kInk);
    p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, program.name);
    p.setFont(font(12));
    p.setPen(QColor(0x4A, 0x60, 0x80));
    p.drawText(QRectF(centre - 160, name.bottom() - 1, 320, 20), Qt::AlignCenter, program.subtitle);

    p.translate(kClose.topLeft() - kMenu.topLeft());
    drawBadge(p, closeCentre(), 12, 5, Look::Normal, crossSymbol, QColor(0x9E, 0x2F, 0x2A));
    return image;
}

// --- Writing ---------------------------------------------------------------------

bool save(const QDir &out, const QString &name, const QImage &image)
{
    const QString path = out.filePath(name + QStringLiteral(".jpg"));
    if (!image.convertToFormat(QImage::Format_RGB32).save(path, "JPG", 90)) {
        std::fprintf(stderr, "vennick-makepellorapictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <mask folder> <outline table>\n", argv[0]);
        return 2;
    }
    QString error;
    const std::optional<QRegion> outline = readOutline(QString::fromLocal8Bit(argv[2]), error);
    if (!outline) {
        std::fprintf(stderr, "vennick-makepellorapictures: %s\n", qPrintable(error));
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "vennick-makepellorapictures: cannot make %s\n", qPrintable(out.path()));
        return 1;
    }

    const Crest shape = findCrest(*outline);
    const QImage crest = drawCrest(shape);
    const QImage startView = drawStartView(crest, shape);
    bool ok = save(out, QStringLiteral("fondo0"), drawLoading(crest, shape))
        && save(out, QStringLiteral("fondo1"), startView)
        && save(out, QStringLiteral("webizquierdo"), drawRightStrip(startView));
    // The buttons of place n: its own program's as "op<n>", each of the
    // three programs' at another place as "op<n>_p<k>", so that a list
    // naming the programs in another order shows each button's program.
    const auto botones = [&](const QString &op, int place, int n) {
        return save(out, op + QStringLiteral("_off"), drawProgramButton(crest, place, n, Look::Normal, true))
            && save(out, op + QStringLiteral("_over"), drawProgramButton(crest, place, n, Look::Over, true))
            && save(out, op + QStringLiteral("_on"), drawProgramButton(crest, place, n, Look::Pressed, true))
            && save(out, op + QStringLiteral("_off_ni"),
                    drawProgramButton(crest, place, n, Look::Normal, false));
    };
    for (int n = 0; ok && n < 4; ++n) {
        const QString op = QStringLiteral("op%1").arg(n);
        ok = botones(op, n, n) && save(out, op + QStringLiteral("_fondo"), drawProgramView(crest, shape, n))
            && save(out, QStringLiteral("menu%1").arg(n), drawMenu(crest, shape, n));
        for (int k = 0; ok && k < 3; ++k) {
            if (k != n)
                ok = botones(op + QStringLiteral("_p%1").arg(k), n, k);
        }
    }
    const struct
    {
        const char *name;
        Look look;
    } looks[] = { { "off", Look::Normal }, { "over", Look::Over }, { "on", Look::Pressed } };
    for (const auto &look : looks) {
        const QString suffix = QString::fromLatin1(look.name);
        ok = ok && save(out, QStringLiteral("x_") + suffix, drawCloseButton(crest, look.look))
            && save(out, QStringLiteral("web_") + suffix,
                    drawBandButton(crest, kWeb, look.look, globeSymbol, QStringLiteral("Web")))
            && save(out, QStringLiteral("buzon_") + suffix,
                    drawBandButton(crest, kSuggestions, look.look, envelopeSymbol,
                                   QStringLiteral("Sugerencias")))
            && save(out, QStringLiteral("ayuda_") + suffix,
                    drawBandButton(crest, kHelp, look.look, questionSymbol, QStringLiteral("Ayuda")));
    }
    return ok ? 0 : 1;
}
