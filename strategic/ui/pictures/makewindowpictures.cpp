// Draws the pictures of the strategic-plan windows into the folder given (the
// installation's "datoslocales/mask"), PNG data under the names the windows
// load, in the suite's purple (82, 0, 74 and 165, 0, 115, the grid's heading
// colours) over light grounds. Sizes are the windows' own at 15 twips a pixel:
//   mod/dps_off.xel, dps_2.xel, dps_3.xel  the grid's line markers at rest:
//                          no data of the line's own, data stored, data
//                          changed by the user; 16 x 16 px, transparent
//   mod/dps_on.xel, dps_over.xel  the marker pressed and under the pointer
//   mod/indat.xel          statements window background, 1026 x 507 px; the
//                          controls' band on top (45 px), the grid below it
//   mod/proyecc.xel        the white panel over the projected columns,
//                          293 x 429 px; a drawing and a note above the run
//                          button (at y = 160)
//   pe/front.xel           policies window background, 967 x 482 px
//   dps/fondo.xel          projection-data dialog background, 783 x 500 px
//   dps/fondo1.xel         accrual dialog background, 550 x 279 px
//   cp/front.xel           progress window background, 554 x 143 px, a
//                          card with no title bar; the bar's groove at
//                          (45, 71), 472 x 23 px
//   dat/cab1.gif           the grid's header-cell picture, 16 x 16 px; GIF
//                          when Qt can write it, else PNG data under that
//                          name (Qt reads a picture by its content)

#include "common/pictures/maskpainting.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

using namespace common::pictures;

const QColor kPurpleDark(82, 0, 74);
const QColor kPurple(165, 0, 115);
const QColor kBodyTop(0xFA, 0xF8, 0xFB);
const QColor kBodyBottom(0xEC, 0xE6, 0xEF);
const QColor kBand(0xF3, 0xEC, 0xF5);
const QColor kRule(0xD9, 0xC6, 0xDF);
const QColor kInk(0x4A, 0x3B, 0x4E);

// --- the markers ---------------------------------------------------------------

enum class Marker { Off, Stored, Changed, Pressed, Over };

QImage drawMarker(Marker m)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    antialiased(p);
    const QRectF box(1.5, 1.5, 13, 13);
    QLinearGradient fill(0, 1, 0, 15);
    QColor edge;
    switch (m) {
    case Marker::Off:
        fill.setColorAt(0, QColor(0xF4, 0xF4, 0xF4));
        fill.setColorAt(1, QColor(0xDC, 0xDC, 0xDC));
        edge = QColor(0xA6, 0xA6, 0xA6);
        break;
    case Marker::Stored:
        fill.setColorAt(0, Qt::white);
        fill.setColorAt(1, QColor(0xF6, 0xE1, 0xEF));
        edge = kPurple;
        break;
    case Marker::Changed:
        fill.setColorAt(0, kPurple.lighter(125));
        fill.setColorAt(1, kPurple);
        edge = kPurpleDark;
        break;
    case Marker::Pressed:
        fill.setColorAt(0, kPurpleDark.darker(130));
        fill.setColorAt(1, kPurpleDark);
        edge = kPurpleDark.darker(150);
        break;
    case Marker::Over:
        fill.setColorAt(0, QColor(0xFF, 0xF2, 0xFA));
        fill.setColorAt(1, QColor(0xF9, 0xC8, 0xE6));
        edge = kPurple;
        break;
    }
    if (m == Marker::Over) {
        // A soft ring around the box.
        p.setPen(QPen(QColor(165, 0, 115, 90), 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 4.5, 4.5);
    }
    p.setPen(QPen(edge, m == Marker::Over ? 1.4 : 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(box, 3, 3);

    switch (m) {
    case Marker::Off:
        // An empty slot: a short grey dash.
        p.setPen(QPen(QColor(0x9A, 0x9A, 0x9A), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        break;
    case Marker::Stored:
        p.setPen(Qt::NoPen);
        p.setBrush(kPurple);
        p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
        break;
    case Marker::Changed: {
        // A white tick.
        QPainterPath tick;
        tick.moveTo(4.6, 8.2);
        tick.lineTo(7.0, 10.6);
        tick.lineTo(11.4, 5.4);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
        break;
    }
    case Marker::Pressed:
        // Pushed in: the dot one pixel down and right.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF6, 0xE1, 0xEF));
        p.drawEllipse(QPointF(8.6, 8.6), 2.4, 2.4);
        break;
    case Marker::Over:
        p.setPen(Qt::NoPen);
        p.setBrush(kPurple);
        p.drawEllipse(QPointF(8, 8), 3.0, 3.0);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(7.2, 7.2), 0.9, 0.9);
        break;
    }
    return image;
}

// --- window backgrounds --------------------------------------------------------

// A light body; a band of bandHeight on top, ruled in purple below.
QImage drawBackground(QSize size, int bandHeight)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    antialiased(p);
    QLinearGradient body(0, 0, 0, size.height());
    body.setColorAt(0, kBodyTop);
    body.setColorAt(1, kBodyBottom);
    p.fillRect(image.rect(), body);
    if (bandHeight > 0) {
        QLinearGradient band(0, 0, size.width(), 0);
        band.setColorAt(0, kBand);
        band.setColorAt(1, kBodyTop);
        p.fillRect(QRect(0, 0, size.width(), bandHeight), band);
        p.fillRect(QRect(0, bandHeight - 2, size.width(), 1), kRule);
        QLinearGradient rule(0, 0, size.width(), 0);
        rule.setColorAt(0, kPurpleDark);
        rule.setColorAt(0.6, kPurple);
        rule.setColorAt(1, QColor(165, 0, 115, 0));
        p.fillRect(QRect(0, bandHeight - 1, size.width(), 1), rule);
    }
    // The accent line along the top edge.
    QLinearGradient top(0, 0, size.width(), 0);
    top.setColorAt(0, kPurpleDark);
    top.setColorAt(1, kPurple);
    p.fillRect(QRect(0, 0, size.width(), 3), top);
    // A thin rule at the bottom edge.
    p.fillRect(QRect(0, size.height() - 1, size.width(), 1), kRule);
    return image;
}

// Statements window: the band of the year box and the buttons, a title in
// the free stretch between them (x 175 to 555).
QImage drawStatementsBackground()
{
    QImage image = drawBackground(QSize(1026, 507), 45);
    QPainter p(&image);
    antialiased(p);
    const QString titulo = QStringLiteral("Estados financieros");
    p.setFont(pixelFont(15, true));
    p.setPen(kPurpleDark);
    p.drawText(QRect(200, 3, 350, 40), Qt::AlignVCenter | Qt::AlignLeft, titulo);
    const int despues = 200 + QFontMetrics(pixelFont(15, true)).horizontalAdvance(titulo) + 10;
    p.setFont(pixelFont(11));
    p.setPen(kInk);
    p.drawText(QRect(despues, 3, 555 - despues, 40), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("y proyección a tres años"));
    return image;
}

// The white panel over the projected columns: a framed card, a small chart
// of projected bars and a note above the run button.
QImage drawProjectionCover()
{
    const QSize size(293, 429);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    antialiased(p);
    p.setPen(QPen(kRule, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 6, 6);

    // Two entered years and three projected ones, the latter dashed.
    const qreal base = 92;
    const qreal heights[] = { 30, 38, 46, 52, 60 };
    for (int i = 0; i < 5; ++i) {
        const QRectF bar(76 + i * 30, base - heights[i], 20, heights[i]);
        if (i < 2) {
            QLinearGradient g(bar.topLeft(), bar.bottomLeft());
            g.setColorAt(0, kPurple);
            g.setColorAt(1, kPurpleDark);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
        } else {
            p.setPen(QPen(kPurple, 1.2, Qt::DashLine));
            p.setBrush(QColor(0xF6, 0xE1, 0xEF));
        }
        p.drawRoundedRect(bar, 2, 2);
    }
    p.setPen(QPen(kRule.darker(115), 1));
    p.drawLine(QPointF(66, base + 0.5), QPointF(226, base + 0.5));

    p.setFont(pixelFont(13, true));
    p.setPen(kPurpleDark);
    p.drawText(QRect(10, 102, size.width() - 20, 20), Qt::AlignCenter,
               QStringLiteral("Proyecciones sin calcular"));
    p.setFont(pixelFont(11));
    p.setPen(kInk);
    p.drawText(QRect(20, 122, size.width() - 40, 34), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Calcule las proyecciones para ver los años N+1 a N+3."));

    // A faint rule under the run settings.
    p.setPen(QPen(kRule, 1));
    p.drawLine(QPointF(24, 290.5), QPointF(size.width() - 24, 290.5));
    return image;
}

// Progress window: a card with a purple edge (the window has no title bar)
// and a groove behind the progress bar.
QImage drawProgressBackground()
{
    const QSize size(554, 143);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    antialiased(p);
    QLinearGradient body(0, 0, 0, size.height());
    body.setColorAt(0, Qt::white);
    body.setColorAt(1, kBodyBottom);
    p.fillRect(image.rect(), body);
    QLinearGradient top(0, 0, size.width(), 0);
    top.setColorAt(0, kPurpleDark);
    top.setColorAt(1, kPurple);
    p.fillRect(QRect(0, 0, size.width(), 6), top);
    p.setPen(QPen(kPurpleDark, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    // The bar's groove.
    p.setPen(QPen(kRule, 1));
    p.setBrush(QColor(0xF4, 0xEF, 0xF6));
    p.drawRoundedRect(QRectF(42.5, 68.5, 478, 29), 5, 5);
    return image;
}

// The grid's header-cell picture: a small purple bullet.
QImage drawHeaderPicture()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    antialiased(p);
    QLinearGradient fill(0, 3, 0, 13);
    fill.setColorAt(0, kPurple);
    fill.setColorAt(1, kPurpleDark);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(3, 3, 10, 10), 2.5, 2.5);
    QPainterPath arrow;
    arrow.moveTo(6.5, 5.5);
    arrow.lineTo(10, 8);
    arrow.lineTo(6.5, 10.5);
    arrow.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    return image;
}

bool save(const QImage &image, const QDir &folder, const QString &name, const char *format = "PNG")
{
    const QString path = folder.filePath(name);
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, format))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makewindowpictures <mask folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    const struct
    {
        Marker marker;
        const char *name;
    } markers[] = { { Marker::Off, "mod/dps_off.xel" },
                    { Marker::Stored, "mod/dps_2.xel" },
                    { Marker::Changed, "mod/dps_3.xel" },
                    { Marker::Pressed, "mod/dps_on.xel" },
                    { Marker::Over, "mod/dps_over.xel" } };
    for (const auto &m : markers)
        ok = save(drawMarker(m.marker), folder, QString::fromLatin1(m.name)) && ok;
    ok = save(drawStatementsBackground(), folder, QStringLiteral("mod/indat.xel")) && ok;
    ok = save(drawProjectionCover(), folder, QStringLiteral("mod/proyecc.xel")) && ok;
    ok = save(drawBackground(QSize(967, 482), 64), folder, QStringLiteral("pe/front.xel")) && ok;
    ok = save(drawBackground(QSize(783, 500), 44), folder, QStringLiteral("dps/fondo.xel")) && ok;
    ok = save(drawBackground(QSize(550, 279), 40), folder, QStringLiteral("dps/fondo1.xel")) && ok;
    ok = save(drawProgressBackground(), folder, QStringLiteral("cp/front.xel")) && ok;
    // Qt reads GIF but may have no writer for it.
    const bool gif = QImageWriter::supportedImageFormats().contains("gif");
    ok = save(drawHeaderPicture(), folder, QStringLiteral("dat/cab1.gif"), gif ? "GIF" : "PNG") && ok;
    return ok ? 0 : 1;
}
